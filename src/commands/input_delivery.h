// Input from the drawing window and the main window into the command state
// machine: the event record at the head of every request, arming the active
// drawing window with the request the next event fills, delivering mouse and
// key events to the current state, the command path through which a menu,
// toolbar or key chooses a command, and the key-state tests.
//
// Nothing here lets an exception out: a database error raised by a state is
// reported, the stack is reset to the root, and the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/point.h"
#include "display/drawing_surface.h"

namespace krvn {

// The head of every request record; the delivery fills it.
#pragma pack(push, 1)
struct DrawAreaInput {
  uint8_t kind;   // 1 a point event, 0 a key or code event
  int32_t value;  // the key or command code; 0 for point events
  point pt;       // the snapped cursor point, drawing units
  int32_t code;   // the event code as delivered
};
#pragma pack(pop)
static_assert(sizeof(DrawAreaInput) == 33);
static_assert(offsetof(DrawAreaInput, value) == 1 && offsetof(DrawAreaInput, pt) == 5);
static_assert(offsetof(DrawAreaInput, code) == 29);

inline constexpr uint8_t kInputKey = 0;
inline constexpr uint8_t kInputPoint = 1;

// Event codes of the drawing window.
inline constexpr int32_t kEvCtrlClick = 0;      // Ctrl + left; any left click in menu 2
inline constexpr int32_t kEvClick = 1;          // plain left click
inline constexpr int32_t kEvKey = 2;
inline constexpr int32_t kEvCommand = 4;        // keys, command codes, right button as 349
inline constexpr int32_t kEvShiftClick = 12;    // Shift + left; middle
inline constexpr int32_t kEvReserved = 15;
inline constexpr int32_t kEvCtrlShiftClick = 22;  // Ctrl + Shift + left; Ctrl + middle
inline constexpr int32_t kEvAltClick = 32;
inline constexpr int32_t kEvCtrlRightClick = 42;
inline constexpr int32_t kEvSnapPopup = 50;
inline constexpr int32_t kEvInputFieldClick = 100;  // left click while the input field shows

// Key and command codes.
inline constexpr int32_t kKeyF1 = 315;
inline constexpr int32_t kKeyF10 = 324;
inline constexpr int32_t kKeyShiftF1 = 340;
inline constexpr int32_t kKeyExitCode = 349;  // Shift+F10, the right button
inline constexpr int32_t kKeyTab = 9;
inline constexpr int32_t kKeyShiftTab = 271;
inline constexpr int32_t kKeyPageUp = 329;
inline constexpr int32_t kKeyPageDown = 337;
inline constexpr int32_t kKeyCtrlPageUp = 388;
inline constexpr int32_t kKeyF11 = 393;
inline constexpr int32_t kKeyWheelBack = 6600;
inline constexpr int32_t kKeyWheelForward = 6601;
inline constexpr int32_t kKeyEnter = 13;
inline constexpr int32_t kKeyEscape = 27;
inline constexpr int32_t kKeyInputFieldClick = -10;
inline constexpr int32_t kCodeCursorRefresh = 360;    // refreshes the cursor, calls no state
inline constexpr int32_t kCodeRefresh = 1234567;      // a drawing window became ready or active
inline constexpr int32_t kCodeLayersChanged = 123457;

// 1..10 for F1..F10 (315..324), 11..20 for Shift+F1..Shift+F10 (340..349),
// -1 for every other code.
int32_t FnKeyConv(int32_t code);
bool isFnKey(int32_t code);

// The snapped cursor point that every event carries and its unsnapped copy;
// the cursor snap sets them as the mouse moves.
extern point cursor_point;
extern point cursor_point_raw;

// Per drawing window: the two text-preview font flags that commands set,
// and the font index input_wait looks up while one is set.
struct InputGlobals {
  uint8_t text_preview_font1 = 0;
  uint8_t text_preview_font2 = 0;
  int32_t text_preview_font_index = 0;
};
InputGlobals& InputState();

// A drawing window is active, ready, and the sun-shading library is not
// loaded: the active surface answers, so a surface without a window takes
// input too.
bool IsDrawingWindowActive();

void input_wait(void* request);
void DrawAreaEvent(int32_t value, int32_t code, int32_t unused1 = 0, int32_t unused2 = 0, int32_t unused3 = 0,
                   int32_t unused4 = 0);
void input_cmd(int32_t& code);
// Runs deliver as input_cmd runs its delivery: the cursor taken again from
// the last mouse position, the window's drawing rectangle selected, and a
// fault shown and the stack set back to the root. For a code that goes to a
// state other than the top one.
void input_cmd_guarded(const std::function<void()>& deliver);
void input_enter(int32_t& number);
void input_refresh();

// What the commands leave for the rubber-band preview, cleared when the
// stack unwinds.
void clear_preview_requests();

bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
bool IsCtrlAltDown();
// The key is held (Shift, Ctrl and Alt; no other key state is known).
bool KeyDown(int32_t virtualKey);

// The normal-input flag: while on, the wheel gives 6600/6601 and the
// dynamic-snap hover runs; while off, the page-key codes 7106/7107. Sets it
// to the inverse of pageKeys and returns the previous value in the same
// sense. On at start and after every reset.
bool WheelPanMode(bool pageKeys);
bool NormalInputMode();

}  // namespace krvn

// The queue of key codes that macros, toolbar buttons, command aliases and
// the interruption poll fill ahead of the command loop, its macro comments,
// and the poll that long loops call to learn whether the user wants to stop.
//
// Key codes: below 256 characters or virtual keys; F1-F10 315-324,
// Shift+F1-F10 340-349 (349 the exit key), Home 327, Up 328, PgUp 329,
// Left 331, Right 333, Down 336, PgDn 337, wheel 6600 backward and 6601
// forward. Inside the queue 170 marks a macro comment (the next entry is its
// index) and 2 ends typed-ahead input. Everything here runs on the GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int32_t kKeyQueueSize = 1024;  // a ring: at most 1023 keys
inline constexpr int32_t kKeyCommentMarker = 170;
inline constexpr int32_t kKeyTypedAheadEnd = 2;
inline constexpr int32_t kKeyExit = 349;
inline constexpr int32_t kDefaultCommentMessage = 6288;

struct TMacroKeyBuffer {
  bool HasKeys = false;
  bool CommentShowing = false;
  uint8_t SavedInputFlag = 0;
  std::vector<std::string> Comments;
  int32_t Head = 0;
  int32_t Tail = 0;
  std::array<int32_t, kKeyQueueSize> Keys{};
};
extern TMacroKeyBuffer MacroKeyBuffer;

// The typed-ahead flag of the input states, saved while a comment shows.
uint8_t InputTypedAheadFlag();
void SetInputTypedAheadFlag(uint8_t flag);

bool keyqueue_put(int32_t key);
bool keyqueue_push(int32_t key);
int32_t keyqueue_get();
int32_t keyqueue_peek(int32_t k);
bool keyqueue_empty();
bool keyqueue_haskeys();
bool keyqueue_iscomment();
int32_t keyqueue_addcomment(const std::string& text);
bool keyqueue_putcomment(const std::string& text);
void keyqueue_showcomment(uint8_t& state);
void keyqueue_endcomment(uint8_t& state);
void keyqueue_clear();
bool keyqueue_readstr(std::string& dest);

// Takes one pending key into the front of the queue (F-keys as codes).
bool keypress();
// 0 go on, 1 the End key, -1 interrupt.
int32_t brkpoll();
int32_t brkchk();
// Whether brkpoll would now take input or let the window's events run,
// rather than only look at an empty queue.
bool brkpoll_due();
// While one lives, the polls above look at nothing and say go on: work the
// window does out of sight while it waits for input (the display's idle
// listing) leaves every click and key to the window, which would otherwise
// drop the clicks and take the keys as breaks.
class PollsOff {
 public:
  PollsOff();
  ~PollsOff();
  PollsOff(const PollsOff&) = delete;
  PollsOff& operator=(const PollsOff&) = delete;
};
int32_t brkprss();
bool endpressed();
bool keypending();
void waitmouseup();
// True when keys may be queued: no modal dialog of the program is open.
bool keyfocuswnd();
// 517 counts only while the display list is off; no display list exists yet.
bool IsDisplayKey(int32_t key);
bool keyForceExit(int32_t key);

// Set by the drawing window when it is created: wheel turns then reach the
// poll as keys 6600 and 6601.
void SetDrawingWindowsTakeWheel(bool on);
// INI General/"CTRL_SCROLL_WHEEL_ZOOM", read at program start: the wheel
// zooms only with Ctrl held.
void SetCtrlScrollWheelZoom(bool on);

}  // namespace krvn

// Keyboard and command input of the main window. One application event
// filter turns keys, a few mouse events and typed characters into key codes
// and feeds each to the command state machine of the active drawing window
// through DispatchKey, the one entry that menu items, toolbar and
// function-key buttons and the drawing window's clicks use too.
//
// The filter has two modes: the drawing mode while commands are driven from
// the drawing, and the input-field mode while the message line's one-line
// input field takes a typed value. Before the first drawing window
// activates no filter is installed.
#pragma once

#include <cstdint>
#include <string>

class QObject;
class QEvent;

namespace krvn {

// What the shell does outside the command state machine: 0 idle, 1 a modal
// window from a menu shows (also while DispatchKey delivers codes), 2 another
// subsystem runs a modal step, 3 a file dialog is open, 10 an import or
// export runs. Whoever sets it puts back what it found.
int32_t CommandProgressState();
void SetCommandProgressState(int32_t state);

// The progress state held at a value for the life of the object and put
// back, as found, on every way out.
class ProgressStateHeld {
 public:
  explicit ProgressStateHeld(int32_t state) : found_(CommandProgressState()) { SetCommandProgressState(state); }
  ~ProgressStateHeld() { SetCommandProgressState(found_); }
  ProgressStateHeld(const ProgressStateHeld&) = delete;
  ProgressStateHeld& operator=(const ProgressStateHeld&) = delete;

 private:
  int32_t found_;
};

// The active drawing window as the key input sees it. The drawing window
// installs itself while it is the active MDI child; without one every code
// is dropped.
class KeyInputTarget {
 public:
  virtual ~KeyInputTarget() = default;
  // The window is in its ready state and no outside sun-shading library runs.
  virtual bool readyForInput() = 0;
  // Delivers a key event (event code 4) to the current state.
  virtual void deliverKey(int32_t code) = 0;
  // The command state machine's current menu number (2 waits for one key,
  // 3 for a point, -100 the root has exited).
  virtual int32_t currentMenuNumber() = 0;
  virtual void redrawCursorAndDrag(bool /*show*/) {}
  virtual bool cursorMarkerShown() { return false; }
  // Hides and shows the cursor so that it follows Shift and Ctrl.
  virtual void redrawCursor() {}
  // A modifier-dependent cursor is active (cursor modes 112, 113, 1003 with
  // the drawing's modifier-cursor setting on).
  virtual bool modifierCursorActive() { return false; }
  // Key code 3 first clears the drawing's pending-selection flag.
  virtual void clearPendingSelection() {}
  // The deleted printer settings of Ctrl+Shift+C.
  virtual void clearSavedPrinterSettings() {}
  // The New command of Alt+N.
  virtual void newDrawingCommand() {}
};
// nullptr: no drawing window is active. The caller keeps ownership.
void SetKeyInputTarget(KeyInputTarget* target);
KeyInputTarget* CurrentKeyInputTarget();

// Delivers one code, then the queued codes while the state waits for keys.
void DispatchKey(int32_t code);

// The shading subsystem's image of a finished shade run. A key dispatched
// while it exists ends it: the key queue is emptied and, once the dispatch
// has returned to the event loop, the image shows in its own window when a
// drawing window is active, the function-key labels are cleared and the
// image is freed. The main window's shader file items reach the shade
// windows through it too.
class ShadeHandoff {
 public:
  virtual ~ShadeHandoff() = default;
  virtual bool Exists() = 0;
  virtual void ShowAndFree() = 0;
  // Save (quiet) or Save As on the active shade window; Save on every one.
  virtual void SaveActive(bool /*quiet*/) {}
  virtual void SaveAll() {}
};
// The caller keeps ownership; null removes it, as the global reset does.
void SetShadeHandoff(ShadeHandoff* handoff);
ShadeHandoff* CurrentShadeHandoff();

// The code of Tab, Page Up, Page Down and F1-F10 with the modifier bits of
// platform/virtual_keys.h; 0 when the key has none.
int32_t key_to_code(int32_t virtualKey, int32_t modifiers);

// The text-entry flag that commands set while they ask for text.
bool TextEntryFlag();
void SetTextEntryFlag(bool on);

// A typed character after the drawing's capital-letters setting.
int32_t TransformChar(int32_t ch);

// Installs the drawing-mode filter (true) or the input-field filter (false)
// as the application's filter; RemoveAppMessageHook installs none.
void SetAppMessageHook(bool drawingMode);
void RemoveAppMessageHook();
// 0 none, 1 drawing mode, 2 input-field mode.
int AppMessageHookMode();

// The main window's part of the input-field mode: the field, whether it is
// shown and has the focus. The main window installs it.
class InputFieldHost {
 public:
  virtual ~InputFieldHost() = default;
  virtual bool inputFieldVisible() = 0;
  virtual QObject* inputField() = 0;  // receives typed characters
  virtual std::string inputFieldText() = 0;
  virtual void takeFocus() {}
  // The function-key column is under the cursor; the label-paging flag.
  virtual bool cursorOverFunctionKeys() { return false; }
  virtual bool labelPagingAvailable(bool /*forward*/) { return false; }
};
void SetInputFieldHost(InputFieldHost* host);

}  // namespace krvn

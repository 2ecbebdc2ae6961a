// Modal questions and reports that core services ask without knowing the
// window system. The shell installs its message dialog; without one (tests,
// the headless program) the answerer decides, by default the safe answer.
//
// One numbering serves every caller, the one the program's message dialog
// and the macro API use: a dialog type, a set of buttons as bits, and the
// modal result of the button chosen.
#pragma once

#include <functional>
#include <string>

namespace krvn::platform {

// Dialog types; each shows its own caption and icon.
enum MsgDlgType : int { kMtWarning = 0, kMtError = 1, kMtInformation = 2, kMtConfirmation = 3 };

// Buttons, one bit each, shown in this order.
enum MsgDlgButton : int {
  kMbYes = 1,
  kMbNo = 2,
  kMbOK = 4,
  kMbCancel = 8,
  kMbAbort = 16,
  kMbRetry = 32,
  kMbIgnore = 64,
  kMbAll = 128,
  kMbNoToAll = 256,
  kMbYesToAll = 512,
  kMbHelp = 1024,
};
inline constexpr int kMbYesNo = kMbYes | kMbNo;
inline constexpr int kMbYesNoCancel = kMbYes | kMbNo | kMbCancel;

// Modal results, as the program's callers compare them.
enum ModalResult : int {
  kMrNone = 0,
  kMrOk = 1,
  kMrCancel = 2,
  kMrAbort = 3,
  kMrRetry = 4,
  kMrIgnore = 5,
  kMrYes = 6,
  kMrNo = 7,
  kMrAll = 8,
  kMrNoToAll = 9,
  kMrYesToAll = 10,
};

using MessageDialogHandler = std::function<int(const std::string& text, int type, int buttons)>;

int ShowMessageDialog(const std::string& text, int type, int buttons);
// nullptr restores the headless answerer (HeadlessAnswer).
void SetMessageDialogHandler(MessageDialogHandler handler);
// The safe answer to a button set: No when offered, else Cancel, else OK,
// else the first button offered; Cancel for no buttons at all.
int HeadlessAnswer(int buttons);

// The system beep of a kind (1 information, 2 warning, 3 error, 4 question).
void Beep(int kind);

// The busy cursor for the life of the object; nothing without a window
// system (tests, the headless program).
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool on_ = false;
};

}  // namespace krvn::platform

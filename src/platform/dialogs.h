// Modal questions and reports that core services ask without knowing the
// window system. The shell installs a Qt implementation; without one (tests,
// the headless program) the answerer decides, by default the safe answer.
#pragma once

#include <functional>
#include <string>

namespace krvn::platform {

// Modal results, as the program's callers compare them.
enum ModalResult : int { kMrNone = 0, kMrOk = 1, kMrCancel = 2, kMrYes = 6, kMrNo = 7 };

// kind: 0 question, 1 error, 2 report. buttons: 1 OK, 3 Yes/No, 4 OK.
using MessageDialogHandler = std::function<int(const std::string& text, int kind, int buttons)>;

int ShowMessageDialog(const std::string& text, int kind, int buttons);
// nullptr restores the headless answerer: No to questions, OK otherwise.
void SetMessageDialogHandler(MessageDialogHandler handler);

// The system beep of a kind (1 information, 2 warning, 3 error, 4 question).
void Beep(int kind);

}  // namespace krvn::platform

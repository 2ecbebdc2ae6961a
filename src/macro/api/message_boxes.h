// Small modal message boxes used all over the program, and the modeless
// Macro Output windows that macro libraries fill.
//
// Dialog types: 0 warning, 1 error, 2 information, 3 confirmation, 4 custom.
// Button sets: bit 0 Yes, 1 No, 2 OK, 3 Cancel, 4 Abort, 5 Retry, 6 Ignore,
// 7 All, 8 No to all, 9 Yes to all, 10 Help. Results: 1 OK, 2 Cancel,
// 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All, 9 No to all, 10 Yes to all.
// While a box is open the application's key hook is off, so that the main
// window's key handling does not take the box's keys; it is put back as it
// was whatever the answer.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace krvn {

// The program's message dialog at (left, top) in screen pixels, centred on
// the screen when either is negative.
int32_t msgdlgpos(const std::string& text, int32_t type, int32_t buttons, int32_t top, int32_t left,
                  int32_t helpContext);
int32_t msgdlg(const std::string& text, int32_t type, int32_t buttons, int32_t helpContext);
// A confirmation with Yes and No; true for Yes.
bool msgyesno(const std::string& text, int32_t helpContext);
// The platform's standard message dialog; an empty caption keeps the
// default caption of the type.
int32_t msgdlgcaption(const std::string& caption, const std::string& text, int32_t type, int32_t buttons);
// The platform's message box with message-box flags (low four bits the
// buttons: 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No,
// 5 Retry Cancel; 0x10 stop, 0x20 question, 0x30 warning, 0x40 information
// icon); true when the answer is the expected result.
bool MsgBoxTextCompare(const std::string& text, const std::string& caption, int32_t flags, int32_t expected);
void ShowMessageText(const std::string& text);
// Message n of the message files, shown with ShowMessageText.
void ShowMessageNum(int32_t n);

// Opens a further Macro Output window showing the text, each "+nl" (in any
// case) a line break; returns at once. Closing a window hides it; all of them
// are freed when the application ends.
QWidget* ShowMacroOutput(const std::string& text);
// The exported form: the first 255 characters of a zero-terminated text.
void wrtMacroOutput_C(const char* text);
// The Macro Output windows made so far, for the tests; and freeing them.
int MacroOutputWindowCount();
void FreeMacroOutputWindows();

void RegisterMessageBoxExports();

}  // namespace krvn

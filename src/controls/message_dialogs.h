// The program's message box and one-line text query, built in code so that
// every caption and button text comes from the message files and every size
// from the dialog font and the monitor.
#pragma once

#include <string>

namespace krvn {

// type 0 warning, 1 error, 2 information, 3 confirmation; buttons and the
// result as platform/dialogs.h numbers them. A negative left or top centres
// the dialog on the screen.
int BuildMessageDialog(const std::string& text, int type, int buttons, int left, int top, int helpContext);

// True and the new value when the user confirms with OK.
bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value);

// Shows an exception that reached the event dispatch (error type, OK). The
// drawing windows stay as they are: closing one would throw away the
// user's unsaved work for an error that may have nothing to do with it.
void ShowApplicationException(const std::string& text);

}  // namespace krvn

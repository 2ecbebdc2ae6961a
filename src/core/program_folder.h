// The program folder: the folder of the running executable, in program form
// with a trailing backslash. The main INI file lives there.
#pragma once

#include <string>

namespace krvn {

std::string ExeFolder();
// Tests and embedders point the program at another folder; "" restores the
// executable's own folder.
void SetProgramFolder(const std::string& folder);

// At start-up, before the main INI file is first named: an installed program
// moves its program folder to the user's copy of the support tree (made or
// completed here). A folder set by SetProgramFolder is kept. False, with a
// message for the user, when the user's copy cannot be made.
bool SettleProgramFolder(std::string& error);

// The user's documents folder, where drawings go unless the user chose
// another folder; "" when the system names none.
std::string UserDocumentsFolder();
// Tests point it at a folder of their own; "" restores the user's.
void SetUserDocumentsFolder(const std::string& folder);

}  // namespace krvn

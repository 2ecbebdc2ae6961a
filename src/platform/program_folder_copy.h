// Where the program keeps its main INI file, `INSTALL_DIR` and the files it
// writes. A build tree or a copied portable folder is used in place, as the
// program has always been run; an installed program (executable in P/bin,
// support tree in P/share/krvnwin, neither writable by the user) runs from
// the user's own copy of the support tree, so nothing is ever written into
// the installed tree.
#pragma once

#include <string>

namespace krvn::platform {

// The installed support tree that belongs to an executable folder (native
// path, no trailing '/'): P/share/krvnwin for P/bin; "" when there is none.
std::string InstalledSupportTree(const std::string& exeFolderNative);

// The user's copy: $XDG_DATA_HOME/krvnwin, else ~/.local/share/krvnwin
// (native path, no trailing '/'); "" when the system names no home folder.
std::string UserProgramFolder();

// Copies every file of the tree that the target does not hold yet, making
// folders on the way. Files already there are kept (the user's INI survives
// an upgrade); each file is written under a temporary name and renamed, so
// a start killed half-way leaves only whole files, and the next start
// copies the rest. False with a message naming the path that failed.
bool CopyMissingFiles(const std::string& fromNative, const std::string& toNative, std::string& error);

// The program folder for an executable folder (both native): the executable
// folder itself when it holds "Support Files" and may be written, else the
// user's copy of the installed tree (completed here), else the executable
// folder (the installation check then names what is missing). False, with
// a message, when the user's copy cannot be made.
bool ChooseProgramFolder(const std::string& exeFolderNative, std::string& folderNative, std::string& error);

}  // namespace krvn::platform

// The account and the machine the program runs under, as the system's
// account database and host name give them.
#pragma once

#include <string>

namespace krvn::platform {

// The login name of the effective user; false when the account database
// has no entry for it.
bool AccountName(std::string& name);
// The home folder the account database names for the real user (native
// form); "" when it names none.
std::string AccountHomeFolder();
// The machine's host name; false when the system gives none.
bool HostName(std::string& name);
// The running process's id.
int ProcessId();

}  // namespace krvn::platform

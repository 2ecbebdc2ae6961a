// The start-up check of the installation: the main INI file, the support
// folders and the message files must be there before any window exists.
#pragma once

#include <string>

namespace krvn {

// Runs the checks in order and stops at the first missing file; on failure
// `missing` holds the full name followed by " does not exist.".
bool CheckSupportFiles(std::string& missing);

// The session switches read at start-up: logging level, message numbers.
void ReadShellSwitches();

}  // namespace krvn

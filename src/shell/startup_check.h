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

// After the support files: the preferences, the palette with its display
// push, and the default vector font. False when no vector font can be
// loaded; `missing` then names the font file that was looked for.
bool LoadStartupData(std::string& missing);

}  // namespace krvn

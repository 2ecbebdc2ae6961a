// The program's entry sequence: single instance, installation check, splash
// screen, the long-lived forms, the process's own arguments, the update
// check, and the message loop until the main window closes.
#pragma once

#include <string>
#include <vector>

namespace krvn {

// Runs the program; the process's exit code.
int RunProgram(int argc, char** argv);

// The services and command states of every subsystem, installed once after
// a reset of the global state: by the program before it runs, and by the
// tests that drive the real windows.
void InstallProgramServices();

// The installation checked and the session's settings, messages, palette
// and font loaded. False when the installation cannot be used: `missing`
// then says what is missing.
bool PrepareSession(std::string& missing);

// The arguments as they travel to the running instance: relative names are
// made absolute against this process's working folder, which the running
// instance does not share.
std::vector<std::string> HandOverArguments(int argc, char** argv);

// The working files an earlier run left behind when it ended without
// closing its drawings: the usable ones are kept as recovered copies and
// opened when the user wants them, the others removed, and the user is told
// what was found (files/work_file_recovery.h). Runs once the main window
// shows.
void OpenRecoveredDrawings();

// When INI Update/"Initial 14" is empty: reads the address that "update.ini"
// in the installation folder names, starts one background fetch of it when
// there is one, and writes today's date to "Initial 14". True when a fetch
// started.
bool PrepareUpdateCheck();

// Set by a test run: the program closes its main window as soon as the
// message loop runs, after reporting its menu mode on standard output.
inline constexpr const char* kCloseAfterShowVariable = "KRVNWIN_TEST_CLOSE_AFTER_SHOW";

}  // namespace krvn

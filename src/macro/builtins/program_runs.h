// Starting other programs for macros and plug-ins. The command line is
// split into the program and its arguments the way a shell would quote
// them, but no shell runs it: the program is started directly, so nothing
// in the text is interpreted beyond the quoting.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// Starts folder\program with the arguments and does not wait; true when it
// started.
bool StartProgram(const std::string& folder, const std::string& program, const std::string& arguments);
// Starts the command line and waits until the program ends; its exit code,
// or -1 when it could not be started. While it runs, the window repaints
// and the break keys are noted; other input is held.
int32_t RunProgramAndWait(const std::string& commandLine);

// The exports: short strings, and their zero-terminated twins.
int32_t ExecProg(const uint8_t* folder, const uint8_t* program, const uint8_t* arguments, int32_t& result);
int32_t WinExecAndWait(const uint8_t* commandLine, int32_t show);
void RegisterProgramRunExports();

}  // namespace krvn

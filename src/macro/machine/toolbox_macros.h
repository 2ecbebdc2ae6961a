// The macros of the tool box: the main INI file's section "ToolBox" names
// them (keys "MCR_01" to "MCR_09", then "MCR_10" and on, in menu order), and
// an entry chosen from the ToolBox menu waits here for the macro run
// command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace krvn {

inline constexpr const char* kToolBoxSection = "ToolBox";
// The dialog command that runs a pending macro, and the key that starts it:
// the command loop binds the pending command to 6198 only (6200 to 6301 are
// main commands of their own there, so 6202 would start nothing).
inline constexpr int kMacroRunCommand = 116;
inline constexpr int kMacroRunKey = 6198;
// The most macro names the run command holds waiting.
inline constexpr size_t kPendingMacroLimit = 10;

// The key of entry n (from 1): "MCR_0" + n below 10, "MCR_" + n from 10 on.
std::string ToolBoxKey(int n);

// The names waiting for the macro run command, oldest first. A push beyond
// kPendingMacroLimit is dropped (false).
bool PushPendingMacro(const std::string& file);
std::vector<std::string>& PendingMacros();
// Set when a macro was asked for from the tool box; the run command clears it.
bool& MacroRunRequested();

}  // namespace krvn

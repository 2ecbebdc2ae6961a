// The macro tool box: the ToolBox menu lists the macros named in the main
// INI file's section "ToolBox" (keys "MCR_01" to "MCR_09", then "MCR_10"
// and on, in menu order). The main window builds the list when it is
// created and after the tool-box page of the configuration dialog changed
// it; choosing an entry hands its macro to the macro run command.
#pragma once

#include <string>
#include <vector>

class QAction;

namespace krvn {

inline constexpr const char* kToolBoxSection = "ToolBox";
// The dialog command that runs a pending macro, and the key that starts it:
// the command loop binds the pending command to 6198 only (6200 to 6301 are
// main commands of their own there, so 6202 would start nothing).
inline constexpr int kMacroRunCommand = 116;
inline constexpr int kMacroRunKey = 6198;
// Every 20th entry starts a new column of the menu.
inline constexpr int kToolBoxColumnLength = 20;
// The most macro names the run command holds waiting.
inline constexpr size_t kPendingMacroLimit = 10;

// The key of entry n (from 1): "MCR_0" + n below 10, "MCR_" + n from 10 on.
std::string ToolBoxKey(int n);

// Empties the ToolBox menu below its configuration item and separator and
// lists the section's macros again; an older section keyed "MCR_1",
// "MCR_2", ... is rewritten with the two-digit keys first, values in order.
// Nothing happens without the main window or its ToolBox menu.
void RebuildToolboxMenu();

// An entry was chosen: when its macro file (the item's hint) exists and no
// macro runs, the name waits for the macro run command, which is started.
void RunToolBoxMacro(QAction* item);

// The names waiting for the macro run command, oldest first. A push beyond
// kPendingMacroLimit is dropped (false).
bool PushPendingMacro(const std::string& file);
std::vector<std::string>& PendingMacros();
// Set when a macro was asked for from the tool box; the run command clears it.
bool& MacroRunRequested();

}  // namespace krvn

// The macro tool box: the ToolBox menu lists the macros named in the main
// INI file's section "ToolBox" (keys "MCR_01" to "MCR_09", then "MCR_10"
// and on, in menu order). The main window builds the list when it is
// created and after the tool-box page of the configuration dialog changed
// it; choosing an entry hands its macro to the macro run command.
#pragma once

#include "macro/machine/toolbox_macros.h"

class QAction;

namespace krvn {

// Every 20th entry starts a new column of the menu.
inline constexpr int kToolBoxColumnLength = 20;

// Empties the ToolBox menu below its configuration item and separator and
// lists the section's macros again; an older section keyed "MCR_1",
// "MCR_2", ... is rewritten with the two-digit keys first, values in order.
// Nothing happens without the main window or its ToolBox menu.
void RebuildToolboxMenu();

// An entry was chosen: when its macro file (the item's hint) exists and no
// macro runs, the name waits for the macro run command, which is started.
void RunToolBoxMacro(QAction* item);

}  // namespace krvn

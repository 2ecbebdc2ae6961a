#pragma once

namespace krvn {

// The plotting subsystem's commands: the PDF pages and tools of the dialog
// command dispatcher.
void RegisterPlottingCommands();

}  // namespace krvn

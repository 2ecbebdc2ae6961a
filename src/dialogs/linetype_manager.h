// The line-type manager: the user line types of the drawing beside the
// line-type files, loaded, reloaded, saved, purged and retuned; changes
// reach the drawing only on Apply or OK.
#pragma once

namespace krvn {

// Key 18 of the line-type chooser: the manager, modally, on the active
// drawing.
void RunLineTypeManager();

}  // namespace krvn

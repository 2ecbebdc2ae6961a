// Whether the line-type and hatch choosers also list the definitions of
// the support files besides the drawing's: LineTypes/"ShowExternal" and
// HatchPatterns/"ShowExternal" (default on), read at first use; the
// configuration dialog changes them for the running program.
#pragma once

namespace krvn {

bool ShowExternalLineTypes();
void SetShowExternalLineTypes(bool on);
bool ShowExternalHatchPatterns();
void SetShowExternalHatchPatterns(bool on);

}  // namespace krvn

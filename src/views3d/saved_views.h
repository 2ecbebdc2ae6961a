// Storing the current display as a new named view, as the 3D viewing
// commands and the saved-view menu do: the view takes the projection, the
// window and the layers that are on, and carries the drawing's plot scale
// (and, while tangents are on, the tangent settings) in its attributes.
#pragma once

#include <string>

#include "core/lgl_addr.h"

namespace krvn {

inline constexpr int32_t kMsgViewAddedBefore = -335;
inline constexpr int32_t kMsgViewAddedAfter = -405;

// False, and nothing stored, when view_new refuses the name (used already,
// or not a usable name). A nil first view takes the new one.
bool ViewAddCurrent(const std::string& name, lgl_addr& first);
bool AddNamedView(const std::string& name);

struct ViewRecord;
// The plot scale, and while tangents are on the tangent settings, replace
// what the view carried.
void ViewPutScaleAttributes(ViewRecord& v);

}  // namespace krvn

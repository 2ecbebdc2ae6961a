// The rubber-band anchor by the names the input states use: states that
// hand the cursor to another state for a while (a symbol placement, a side
// pick) keep the anchor and give it back afterwards.
#pragma once

#include "commands/cursor_snap.h"
#include "core/point.h"

namespace krvn {

inline point getrubpnt() { return Cursor().ref_point; }
inline void setrubpnt(point p) { Cursor().ref_point = p; }

}  // namespace krvn

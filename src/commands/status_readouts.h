// The status readouts: the texts of the view and plot scale, the active
// selection set, the toggles, the line type, the layer, the current view and
// the Z base and height, written to whichever displays exist. Commands call
// them after changing a setting; wrtall refreshes every one.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

struct LyrRecord;

void wrtscl();
void wrtplotscl();
void wrtss();
void wrtstat();
void wrtltype();
void wrtlyr();
void wrtlyrrec(const LyrRecord& layer);
void wrtview();
void wrtcoords();
void TypesToolbarRefresh(int32_t entry);
void wrtall();

// The drawing window's XOR cursor at a drawing point: drawing it twice
// takes it off again.
void cursor_toggle(point at);
void ShowSnapHint(point at, int32_t snapKind);
void ShowSnapOutline(const point corners[4], const char* hint);
void DrawCrossMark(double x, double y);

}  // namespace krvn

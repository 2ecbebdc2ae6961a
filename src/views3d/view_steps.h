// View steps, key panning and the view history: PgUp/PgDn through the named
// scales of the scale table, arrow-key and Home pans, the two-button drag
// pan, and the short history of earlier views that commands go back to.
// These step the view of the active drawing window and redraw it, so they
// sit with the view commands rather than with the core services.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// The history holds at most this many views, newest first.
inline constexpr int32_t kViewHistorySize = 25;

void ViewHistoryPush(int32_t index, double y, double x, double scale);
bool ViewHistoryPop(int32_t& index, double& scale, double& x, double& y);
void ZoomStep(int32_t step);
int32_t NearestZoomStep();
bool KeyPanView(int32_t key, double& x, double& y, double scale);
void KeyPan(int32_t key);
void DragPan(point cursor, int32_t dx, int32_t dy);
void RefreshCursor();
void plotscale_step(int32_t step);

}  // namespace krvn

#include "views3d/view_steps.h"

namespace krvn {

void ViewHistoryPush(int32_t, double, double, double) {}
bool ViewHistoryPop(int32_t&, double&, double&, double&) { return false; }
void ZoomStep(int32_t) {}
int32_t NearestZoomStep() { return 0; }
bool KeyPanView(int32_t, double&, double&, double) { return false; }
void KeyPan(int32_t) {}
void DragPan(point, int32_t, int32_t) {}
void RefreshCursor() {}
void plotscale_step(int32_t) {}

}  // namespace krvn

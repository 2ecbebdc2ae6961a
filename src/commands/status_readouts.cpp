#include "commands/status_readouts.h"

namespace krvn {

void wrtscl() {}
void wrtplotscl() {}
void wrtss() {}
void wrtstat() {}
void wrtltype() {}
void wrtlyr() {}
void wrtlyrrec(const LyrRecord&) {}
void wrtview() {}
void wrtcoords() {}
void TypesToolbarRefresh(int32_t) {}
void wrtall() {}
void cursor_toggle(point) {}
void ShowSnapHint(point, int32_t) {}
void ShowSnapOutline(const point[4], const char*) {}
void DrawCrossMark(double, double) {}

}  // namespace krvn

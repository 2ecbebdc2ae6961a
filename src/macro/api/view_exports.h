// The export forms of the drawing window, zoom history and view display
// that the macro built-ins run as they are.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn::exports {

void currwndw(point& first, point& second);
void pushview();
void popview();
void extents(point& min, point& max, bool recompute);
void redraw();
void regen();
void view_setmode(int32_t mode, bool flag);
int32_t scale_curr();
void view_modedisp(int32_t mode);
void ScreenSize(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
void topix(double x, double y, int32_t& column, int32_t& row);
// The clip-cube switch handed back, then set to on.
void setclipactive(bool on, bool& previous);
// The drawing's dimension scale value handed back; the answer is the
// dimension-scaling switch.
bool dodimscale(int32_t& value);

}  // namespace krvn::exports

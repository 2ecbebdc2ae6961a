#include "views3d/compass.h"

#include <cmath>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/math_constants.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/views.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "views3d/view_settings.h"

namespace krvn {

namespace {

constexpr double kCompassArm = 1.1;       // the cross lines reach past the rim by a tenth
constexpr double kMarkerHalf = 0.1;       // half a pick marker, in radii
constexpr int32_t kParallelMarkColour = 10;
constexpr int32_t kPerspMarkColour = 11;

bool g_compassShown = false;
int32_t g_compassColour = 0;

void ResetCompass() {
  g_compassShown = false;
  g_compassColour = 0;
}
KRVN_GLOBAL_RESET(&ResetCompass);

void Segment(point a, point b, int32_t colour, int32_t mode) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.color = colour;
  e.ltype = 1;
  e.line.p1 = a;
  e.line.p2 = b;
  ent_draw_2d(e, mode);
}

void Circle(double cx, double cy, double r, int32_t colour, int32_t mode) {
  EntRecord e;
  ent_init(e, kEntCircle);
  e.color = colour;
  e.ltype = 1;
  e.circle.centre = point{cx, cy, 0};
  e.circle.radius = r;
  e.circle.startang = 0;
  e.circle.endang = kTwoPi;
  ent_draw_2d(e, mode);
}

void Marker(double fx, double fy, double half, int32_t colour, int32_t mode) {
  // No pick is stored as 0 or less.
  if (!(fx > 0) || !std::isfinite(fy)) return;
  point at;
  win_fromfraction(point{fx, fy, 0}, at);
  Segment(point{at.x - half, at.y, 0}, point{at.x + half, at.y, 0}, colour, mode);
  Segment(point{at.x, at.y - half, 0}, point{at.x, at.y + half, 0}, colour, mode);
}

double Width() { return ScreenBox.right - ScreenBox.left; }
double Height() { return ScreenBox.top - ScreenBox.bottom; }

}  // namespace

CompassPlace CompassGeometry() {
  double fx = SvCompassX(), fy = SvCompassY(), fr = SvCompassRadius();
  if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fr) || !(fr > 0)) {
    fx = kCompassDefaultX;
    fy = kCompassDefaultY;
    fr = kCompassDefaultRadius;
  }
  return CompassPlace{ScreenBox.left + Width() * fx, ScreenBox.bottom + Height() * fy, Width() * fr};
}

void win_tofraction(point p, point& out) {
  const double w = Width(), h = Height();
  out = point{w != 0 ? (p.x - ScreenBox.left) / w : 0, h != 0 ? (p.y - ScreenBox.bottom) / h : 0, 0};
}

void win_fromfraction(point f, point& out) {
  out = point{ScreenBox.left + Width() * f.x, ScreenBox.bottom + Height() * f.y, 0};
}

bool DialPick(point p, double& rotation, double& tilt) {
  const CompassPlace c = CompassGeometry();
  const double d = c.r;
  const double dist = std::hypot(p.x - c.cx, p.y - c.cy);
  if (!(dist < d)) return false;
  rotation = 0;
  tilt = 0;
  if (dist >= 1e-12) {
    rotation = std::atan2(p.y - c.cy, p.x - c.cx);
    tilt = ((d / 2 - dist) / (d / 2)) * kHalfPi - kHalfPi;
  }
  return true;
}

void CompassDraw(int32_t mode) {
  const CompassPlace c = CompassGeometry();
  const int32_t colour = g_compassColour;
  Circle(c.cx, c.cy, c.r, colour, mode);
  Circle(c.cx, c.cy, c.r * 0.5, colour, mode);
  Segment(point{c.cx - kCompassArm * c.r, c.cy, 0}, point{c.cx + kCompassArm * c.r, c.cy, 0}, colour, mode);
  Segment(point{c.cx, c.cy - kCompassArm * c.r, 0}, point{c.cx, c.cy + kCompassArm * c.r, 0}, colour, mode);
  const double half = c.r * kMarkerHalf;
  if (SvViewMode() == kViewPerspective)
    Marker(SavevarDialPerspX(), SavevarDialPerspY(), half, kPerspMarkColour, mode);
  else if (ParallelProjection(SvViewMode()))
    Marker(SavevarDialParallelX(), SavevarDialParallelY(), half, kParallelMarkColour, mode);
}

void CompassShow(bool on) {
  if (on == g_compassShown) return;
  if (on) g_compassColour = StateRec.props.color;
  CompassDraw(on ? 1 : 0);
  g_compassShown = on;
}

bool CompassShown() { return g_compassShown; }

void CompassForget() { g_compassShown = false; }

void CompassRedrawn() {
  if (g_compassShown) CompassDraw(1);
}

}  // namespace krvn

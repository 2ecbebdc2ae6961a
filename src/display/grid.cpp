#include "display/grid.h"

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/single_entity_draw.h"
#include "display/view_window.h"

namespace krvn {

DevCoordScale dev_coord{1.0, 0.0, 0.0, 32767, 32767};

namespace {

constexpr int32_t kMsgGridTooDense = 103;


bool IsParallelView() {
  const int32_t m = SvViewMode();
  return m == 1 || (m >= 5 && m <= 8);
}

// The grid origin of the current view: the viewing point in parallel views,
// else the layer's origin in plan.
point GridOrigin(const point& layerOrigin) {
  point o;
  if (IsParallelView()) {
    pnt_xform(SvViewingPoint(), o, view_matrix2);
  } else {
    o = point{layerOrigin.x, layerOrigin.y, 0};
  }
  return o;
}

double Snap(double v, double spacing) {
  if (spacing == 0 || !std::isfinite(spacing)) return v;
  return spacing * std::nearbyint(v / spacing);  // the default rounding mode: halves to even
}

}  // namespace

void gridCalc(const point& origin, double angle, mat4& inverse, mat4& matrix) {
  setrotate(matrix, angle, 2);
  cattran(matrix, origin.x, origin.y, 0);
  bool singular = false;
  double det = 0;
  mat_invert_det(matrix, inverse, det, singular);
  if (singular) setident(inverse);
}

void gridsnapto(point& p, const point& spacing, const mat4& inverse, const mat4& matrix) {
  const bool snapX = spacing.x != 0 && std::isfinite(spacing.x);
  const bool snapY = spacing.y != 0 && std::isfinite(spacing.y);
  if (!snapX && !snapY) return;
  point g;
  pnt_xform(p, g, inverse);
  g.x = Snap(g.x, spacing.x);
  g.y = Snap(g.y, spacing.y);
  pnt_xform(g, p, matrix);
}

void grid_snap_pt(point& p, const point& spacing, const point& origin, double angle) {
  mat4 inverse, matrix;
  gridCalc(GridOrigin(origin), angle, inverse, matrix);
  gridsnapto(p, spacing, inverse, matrix);
}

int32_t snap_divisions(const LyrRecord& r) {
  const int32_t n = r.sint;
  return n <= 0 ? 4 : n;
}

bool grid_draw_one(int32_t mode, int32_t which) {
  LyrRecord r;
  lyr_fetchcurr(r);
  if (isnil(r.addr)) return false;
  const bool grid1 = which == 0;
  if (!(grid1 ? r.sflag2 : r.sflag3)) return false;
  // Copies out of the packed record, never references into it.
  const point spacing1 = r.settingC;
  const point spacing2 = r.settingD;
  const point spacing = grid1 ? spacing1 : spacing2;
  const point layerOrigin = r.settingA;
  double angle = r.sreal;
  if (!std::isfinite(angle)) angle = 0;

  const ScreenBoxRec& box = ScreenBox;
  const double pixel = box.pixel;
  // A minimum below one pixel would let a grid fill the window pixel by pixel.
  const int32_t minPx = std::max<int32_t>(SavevarGridMinPixels(), 1);
  const double m = minPx * pixel;
  if (!(spacing.x > m) || !(spacing.y > m) || !std::isfinite(spacing.x) || !std::isfinite(spacing.y) ||
      !pnt_finite(layerOrigin)) {
    if (grid1) wrterri(kMsgGridTooDense, true);
    return false;
  }

  const double k = SavevarGrid2CrossHalf() * pixel;
  const double ca = std::cos(angle), sa = std::sin(angle);
  const point armX{k * ca, k * sa, 0};
  const point armY{-k * sa, k * ca, 0};

  // The window's corners in grid coordinates bound the rows and columns.
  mat4 inverse, matrix;
  const point origin = GridOrigin(layerOrigin);
  gridCalc(origin, angle, inverse, matrix);
  const point corners[4] = {{box.left, box.bottom, 0}, {box.right, box.bottom, 0}, {box.left, box.top, 0},
                            {box.right, box.top, 0}};
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  for (const point& c : corners) {
    point g;
    pnt_xform(c, g, inverse);
    umin = std::min(umin, g.x);
    umax = std::max(umax, g.x);
    vmin = std::min(vmin, g.y);
    vmax = std::max(vmax, g.y);
  }
  const double i0 = std::floor(umin / spacing.x), i1 = std::ceil(umax / spacing.x);
  const double j0 = std::floor(vmin / spacing.y), j1 = std::ceil(vmax / spacing.y);
  if (!std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) || !std::isfinite(j1)) return false;

  const int32_t colour = grid1 ? SavevarGrid1Colour() : SavevarGrid2Colour();
  const bool skipOrigin = !grid1 && r.sflag2;
  const point colStep{spacing.x * ca, spacing.x * sa, 0};
  const point rowStep{-spacing.y * sa, spacing.y * ca, 0};
  for (double j = j0; j <= j1; ++j) {
    if (brkpoll() != 0) return true;
    point p{origin.x + i0 * colStep.x + j * rowStep.x, origin.y + i0 * colStep.y + j * rowStep.y, 0};
    for (double i = i0; i <= i1; ++i, p.x += colStep.x, p.y += colStep.y) {
      if (p.x < box.left || p.x > box.right || p.y < box.bottom || p.y > box.top) continue;
      if (grid1) {
        dev_line_out(p.x, p.y, p.x, p.y, colour, mode, 1);
      } else if (!(skipOrigin && i == 0 && j == 0)) {
        dev_line_out(p.x - armX.x, p.y - armX.y, p.x + armX.x, p.y + armX.y, colour, mode, 1);
        dev_line_out(p.x - armY.x, p.y - armY.y, p.x + armY.x, p.y + armY.y, colour, mode, 1);
      }
    }
  }
  return false;
}

void abs_zero_draw(int32_t mode) {
  EntRecord e;
  ent_init(e, kEntCircle);
  e.ltype = 1;
  e.weight = 1;
  e.color = SavevarGrid2Colour();
  point centre;
  pnt_xform(point{0, 0, 0}, centre, view_matrix2);
  e.circle.centre = centre;
  e.circle.radius = SavevarGrid2CrossHalf() * ScreenBox.pixel * 2;
  e.circle.z1 = e.circle.z2 = centre.z;
  ent_draw_2d(e, mode);
}

void grid_draw(int32_t mode) {
  if (grid_draw_one(mode, 0)) return;
  if (grid_draw_one(mode, 1)) return;
  if (Prefs.ShowAbsoluteZero) abs_zero_draw(mode);
}

void dev_coord_scale(double xmax, double ymax, double xmin, double ymin) {
  const double dx = xmax - xmin;
  const double dy = ymax - ymin;
  DevCoordScale d = dev_coord;
  // An empty or damaged box keeps the previous mapping rather than dividing
  // by zero.
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx <= 0 && dy <= 0)) return;
  if (dx >= dy) {
    d.scale = 32767 / dx;
    d.width = 32767;
    d.height = static_cast<int32_t>(std::nearbyint(dy * 32767 / dx));
  } else {
    d.scale = 32767 / dy;
    d.height = 32767;
    d.width = static_cast<int32_t>(std::nearbyint(dx * 32767 / dy));
  }
  d.y_offset = d.height - ymax * d.scale;
  d.x_offset = d.width - xmax * d.scale;
  dev_coord = d;
}

}  // namespace krvn

#include "draw2d/curve_drag.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "display/redraw.h"

namespace krvn {

namespace {

// Previews are never listed, and XOR: drawing twice takes them off.
constexpr int32_t kRubberBand = -1;

CurveDragData g_curve{};

}  // namespace

CurveDragData& CurveDrag() { return g_curve; }

void CurveDragStart(const point* pts, int32_t param, int32_t kind, int32_t count) {
  if (pts)
    std::memcpy(g_curve.pts, pts, sizeof g_curve.pts);
  else
    std::memset(g_curve.pts, 0, sizeof g_curve.pts);
  g_curve.param = param;
  g_curve.kind = kind;
  g_curve.count = count;
  pipe_ctx_drag(g_curve.ctx);
  drag_mode_set(kDragCtlCurve, 0);
}

void CurveDragDraw(const point& cursor, uint8_t /*draw*/) {
  const int32_t kind = g_curve.kind;
  if (kind != kEntBezier && kind != kEntBSpline) return;
  if (!std::isfinite(cursor.x) || !std::isfinite(cursor.y)) return;
  // The cursor takes the slot after the points given; a count that leaves
  // no slot for it (or a negative one) has nothing to preview.
  const int32_t given = g_curve.count;
  if (given < 0 || given >= kCurveMaxPoints) return;
  EntRecord e;
  EntInitDefault(e, kind, 0);
  EntCurve curve{};
  curve.order = g_curve.param;
  curve.npts = given + 1;
  for (int32_t i = 0; i < given; ++i) curve.pts[i] = g_curve.pts[i];
  curve.pts[given] = cursor;
  curve.z1 = SavevarZBase();
  curve.z2 = SavevarZHeight();
  e.curve = curve;
  draw_ent_pipe(g_curve.ctx, e, kRubberBand, false);
}

void RegisterCurveDrag() { set_drag_routine(kDragCtlCurve, &CurveDragDraw); }

}  // namespace krvn

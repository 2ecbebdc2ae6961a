#include "commands/drag_sets.h"

#include <cmath>
#include <algorithm>

#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/drag_shapes.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "platform/input_pump.h"

namespace krvn {

namespace {

// Previews are never listed; above drag mode 1000 the device draws this
// mode in plain colour on the window image, never on the clean image.
constexpr int32_t kDragDrawMode = -1;

DragWalk g_walk{};

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool WalkPointsFinite() {
  return Finite(g_walk.base) && Finite(g_walk.shift) && Finite(g_walk.pivot) && std::isfinite(g_walk.base_angle);
}

// A key the user pressed while the preview is drawn ends the walk: the
// next mouse move or the key itself is more urgent than the rest of a long
// preview.
bool KeyWaiting() { return platform::HasPendingInput(); }

// The restore-mode drags draw on the window image, which the widget shows;
// the window is told to show it. (Copying the back buffer here would wipe
// the preview off again.)
void ShowWindowImage() {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  if (SurfaceOwner* owner = s->Owner()) owner->Repaint(DevRect{0, 0, s->Width(), s->Height()});
}

// The plan view followed by t.
mat4 ViewThen(const mat4& t) {
  mat4 m = view_matrix;
  catmat(m, t);
  return m;
}

void DrawOne(PipeCtx& c, const EntRecord& e, const mat4& m) {
  // Instances with an active clip draw unclipped for now; drawing the
  // record with m is the transformed copy, and nothing is written back.
  draw_ent(c, e, kDragDrawMode, false, m, &pipe_line, &pipe_poly_cb);
}

void StoreWalk(const ModeRecord& mode, point base, point shift, point pivot, double baseAngle) {
  g_walk.mode = mode;
  g_walk.base = base;
  g_walk.shift = shift;
  g_walk.pivot = pivot;
  g_walk.base_angle = baseAngle;
}

// ---- draw routines, by mode -------------------------------------------------------

void DrawModeMove(const point& c, uint8_t) {
  if (!Finite(c) || !WalkPointsFinite()) return;
  const point base = g_walk.base;
  mat4 t;
  settran(t, c.x - base.x, c.y - base.y, 0.0);
  ModeRecord m = g_walk.mode;
  drag_walk_draw(Drag().drag_ctx, m, t, 0, 0, 0);
  ShowWindowImage();
}

void DrawModeRot(const point& c, uint8_t) {
  if (!Finite(c) || !WalkPointsFinite()) return;
  mat4 t;
  drag_xform_pivot(c, g_walk.base, g_walk.base_angle, g_walk.shift, g_walk.pivot, t);
  ModeRecord m = g_walk.mode;
  // Texts turn with the entities only when the drawing's rotate-text
  // option says so; the option is not kept yet, so they keep their angle.
  drag_walk_draw(Drag().drag_ctx, m, t, 0, 1, 0);
  ShowWindowImage();
}

void DrawModeRotEach(const point& c, uint8_t) {
  if (!Finite(c) || !WalkPointsFinite()) return;
  PipeCtx& ctx = Drag().drag_ctx;
  ModeRecord m = g_walk.mode;
  ++ctx.xform_depth;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    if (KeyWaiting()) break;
    ent_next(a, e, m);
    point lo{}, hi{};
    if (!ent_extent(e, lo, hi, false)) continue;
    const point centre{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, 0.0};
    if (!Finite(centre)) continue;
    g_walk.base = centre;
    mat4 t;
    drag_xform_pivot(c, centre, g_walk.base_angle, g_walk.shift, g_walk.pivot, t);
    DrawOne(ctx, e, ViewThen(t));
  }
  --ctx.xform_depth;
  drag_line2(c, Cursor().ref_point);
  ShowWindowImage();
}

void DrawLayoutMove(const point& c, uint8_t) {
  if (!Finite(c) || !WalkPointsFinite()) return;
  const point base = g_walk.base;
  // The drawing's layout rotation is not kept yet: the layout moves only.
  mat4 t;
  settran(t, c.x - base.x, c.y - base.y, 0.0);
  PipeCtx& ctx = Drag().drag_ctx;
  const point cubeMin = ctx.cube_min, cubeMax = ctx.cube_max;
  if (ctx.clip_cube) {
    point lo = cubeMin, hi = cubeMax;
    pnt_xform_xy(lo, lo, t);
    pnt_xform_xy(hi, hi, t);
    point mn{std::min(lo.x, hi.x), std::min(lo.y, hi.y), lo.z};
    point mx{std::max(lo.x, hi.x), std::max(lo.y, hi.y), hi.z};
    ctx.cube_min = mn;
    ctx.cube_max = mx;
  }
  ModeRecord m = g_walk.mode;
  drag_walk_draw(ctx, m, t, 1, 0, 0);
  ctx.cube_min = cubeMin;
  ctx.cube_max = cubeMax;
  ShowWindowImage();
}

// The set-ups of the move and the rotations: the context first, then the
// mode.
void StartWalk(int32_t mode) {
  pipe_ctx_drag(Drag().drag_ctx);
  Drag().drag_ctx.seg_override = 0;
  drag_mode_set(mode, 1);
}

}  // namespace

DragWalk& DragWalkRec() { return g_walk; }

void drag_walk_draw(PipeCtx& c, ModeRecord& mode, const mat4& t, uint8_t /*rotateOption*/, uint8_t /*rotating*/,
                    uint8_t /*skipOpenings*/) {
  // The text objects' own rotation and the openings that follow their wall
  // come with those objects; until then every entity is drawn with m.
  const mat4 m = ViewThen(t);
  ++c.xform_depth;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    if (KeyWaiting()) break;
    ent_next(a, e, mode);
    DrawOne(c, e, m);
  }
  --c.xform_depth;
}

void dragModeMove(ModeRecord& mode, point base) {
  StoreWalk(mode, base, point{0.0, 0.0, 0.0}, point{0.0, 0.0, 0.0}, 0.0);
  StartWalk(kDragModeMove);
}

void dragModeRot(ModeRecord& mode, point centre, point shift, point pivot, double baseAngle) {
  StoreWalk(mode, centre, shift, pivot, baseAngle);
  StartWalk(kDragModeRot);
}

void dragModeRotEach(ModeRecord& mode, point centre, point shift, point pivot, double baseAngle) {
  StoreWalk(mode, centre, shift, pivot, baseAngle);
  StartWalk(kDragModeRotEach);
}

void drag_layout_move(const ModeRecord& mode, point base) {
  StoreWalk(mode, base, point{0.0, 0.0, 0.0}, point{0.0, 0.0, 0.0}, 0.0);
  PipeCtx& c = Drag().drag_ctx;
  pipe_ctx_drag(c);
  c.show_hatch = 0;
  c.boxed_text = 1;
  c.seg_override = 0;
  c.clip_cube = SvClipCubeOn() ? 1 : 0;
  drag_mode = kDragLayoutMove;
}

void RegisterDragSets() {
  set_drag_routine(kDragModeMove, &DrawModeMove);
  set_drag_routine(kDragModeRot, &DrawModeRot);
  set_drag_routine(kDragModeRotEach, &DrawModeRotEach);
  set_drag_routine(kDragLayoutMove, &DrawLayoutMove);
  RegisterDragObjects();

  KRVN_REGISTER_EXPORT("dragModeMove", &dragModeMove, "void dragModeMove(ModeRecord& mode, point base)");
  KRVN_REGISTER_EXPORT("dragModeRot", &dragModeRot,
                       "void dragModeRot(ModeRecord& mode, point centre, point shift, point pivot, "
                       "double baseAngle)");
}

}  // namespace krvn

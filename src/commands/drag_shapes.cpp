#include "commands/drag_shapes.h"

#include <cmath>

#include "commands/cursor_snap.h"
#include "commands/symbol_place.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "database/object_entities.h"
#include "database/object_registry.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kTiny = 1e-12;

// Previews are never listed; at the device this mode XORs while
// |drag_mode| <= 1000 and copies above.
constexpr int32_t kDragDrawMode = -1;

// Symbol placement settings of the drawing (positions in Savevar).
constexpr size_t kSymFixedAngle = 396;  // double, radians
constexpr size_t kSymScaleX = 462;      // double
constexpr size_t kSymScaleY = 470;      // double
constexpr size_t kSymRotate = 1351;     // byte: the angle comes from a second point
constexpr size_t kSymScaleFlag = 1815;  // byte: one uniform scale
constexpr size_t kSymScaleFactor = 1816;  // double
constexpr size_t kSymMirrorKeys = 1891;   // byte: Ctrl and Shift mirror
// The tripod's axis letters (position in Sv).
constexpr size_t kSvAxisLetters = 984;

DragState g_drag{};

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double Dist2d(const point& a, const point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

int32_t CurrentColour() {
  const EntProps props = StateRec.props;
  return props.color;
}

bool In3dView() { return SvViewMode() != 0; }

// Shape storage by role.
point& P1() { return g_drag.drag_pts[1]; }
point& P2() { return g_drag.drag_pts[2]; }
double& A1() { return g_drag.drag_pts[2].x; }
double& A2() { return g_drag.drag_pts[2].y; }
double& A3() { return g_drag.drag_pts[2].z; }
double& A4() { return g_drag.drag_pts[3].x; }
// The ellipse's radius b, reference direction and squared distance.
double& EllB() { return g_drag.drag_pts[3].y; }
double& EllRefAngle() { return g_drag.drag_pts[4].x; }
double& EllRefDistSq() { return g_drag.drag_pts[4].y; }

void Seg(const point& a, const point& b, int32_t colour) {
  ent_pipe_line(colour, 1, kDragDrawMode, a.x, a.y, b.x, b.y);
}

// Every set-up ends here: the context, then the mode.
void Finish(int32_t mode, uint8_t variant) {
  pipe_ctx_drag(g_drag.drag_ctx);
  drag_mode_set(mode, variant);
}

void DrawEnt(EntRecord& e, const mat4& m, PipeLineFn line) {
  draw_ent(g_drag.drag_ctx, e, kDragDrawMode, false, m, line, &pipe_poly_cb);
}

// Arcs and circles. The circle record draws whole circles only, so partial
// arcs go in an arc record.
void ArcDraw(point centre, double r, double a1, double a2, int32_t colour, bool full = false) {
  if (!Finite(centre) || !std::isfinite(r) || !std::isfinite(a1) || !std::isfinite(a2)) return;
  EntRecord e;
  EntInitDefault(e, full ? kEntCircle : kEntArc, 0);
  EntCircle c{};
  c.centre = centre;
  c.radius = r;
  c.startang = a1;
  c.endang = a2;
  c.z1 = c.z2 = centre.z;
  e.circle = c;
  e.color = colour;
  g_drag.drag_ctx.drag_mode = 1;  // the plan path
  DrawEnt(e, Ident(), &pipe_line);
}

void CircleDraw(point centre, double r, int32_t colour) { ArcDraw(centre, r, 0.0, 2.0 * kPi, colour, true); }

// The table range in use when it lies within the table and every entry of
// it is finite; false draws nothing.
bool TableRange(int32_t& first, int32_t& last) {
  first = g_drag.drag_first;
  last = g_drag.drag_last;
  if (first < 1 || last > kDragTableSize || last < first) return false;
  for (int32_t i = first; i <= last; ++i)
    if (!Finite(g_drag.drag_pts[i])) return false;
  return true;
}

// The table mapped with m (x and y), joined in order, closed when asked.
void TableDraw(const mat4& m, int32_t colour) {
  int32_t first, last;
  if (!TableRange(first, last)) return;
  point prev{}, start{};
  for (int32_t i = first; i <= last; ++i) {
    point p = g_drag.drag_pts[i];
    pnt_xform_xy(p, p, m);
    if (i == first) start = p;
    else Seg(prev, p, colour);
    prev = p;
  }
  if (g_drag.drag_closed && last > first) Seg(prev, start, colour);
}

// Stores the table's entries first..last; indices outside the table leave
// an empty range, which draws nothing.
void StoreTable(const point* table, int32_t first, int32_t last, const point* offset) {
  g_drag.drag_first = first;
  g_drag.drag_last = last;
  if (table == nullptr || first < 1 || last > kDragTableSize || first > kDragTableSize || last < 1) {
    g_drag.drag_first = 1;
    g_drag.drag_last = 0;
    return;
  }
  for (int32_t i = first; i <= last; ++i) {
    const point t = table[i - 1];
    g_drag.drag_pts[i] = offset ? point{t.x - offset->x, t.y - offset->y, 0.0} : t;
  }
}

void StoreRot(const point* table, int32_t first, int32_t last, point centre, point shift, point pivot, uint8_t closed,
              uint8_t showLine, int32_t colour, double baseAngle) {
  StoreTable(table, first, last, nullptr);
  g_drag.drag_centre = centre;
  g_drag.drag_shift = shift;
  g_drag.drag_pivot = pivot;
  g_drag.drag_closed = closed;
  g_drag.drag_show_line = showLine;
  g_drag.drag_base_angle = baseAngle;
  g_drag.drag_pen = colour;
}

// The offset that carries P1-P2 through C (step 1 and 2 of the offsets).
bool OffsetVector(const point& c, point& v) {
  const point p1 = P1(), p2 = P2();
  if (!Finite(p1) || !Finite(p2) || !Finite(c)) return false;
  point f = c;
  project(p1, p2, f);
  const double t = atan2_snap(c.x - f.x, c.y - f.y);
  const double d = Dist2d(f, c);
  v = point{d * std::cos(t), d * std::sin(t), 0.0};
  return true;
}

// ---- draw routines, by mode -------------------------------------------------------

void DrawArcCtr(const point& c, uint8_t) { ArcDraw(P1(), Dist2d(P1(), c), A1(), A2(), g_drag.drag_pen); }

void DrawCircleCtr(const point& c, uint8_t) { CircleDraw(P1(), Dist2d(P1(), c), g_drag.drag_pen); }

void DrawOffsetLine(const point& c, uint8_t) {
  point v;
  if (!OffsetVector(c, v)) return;
  const point p1 = P1(), p2 = P2();
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line = EntLine{point{p1.x + v.x, p1.y + v.y, 0.0}, point{p2.x + v.x, p2.y + v.y, 0.0}};
  DrawEnt(e, view_matrix, &pipe_line);
}

void DrawOffsetXLine(const point& c, uint8_t) {
  point v;
  if (!OffsetVector(c, v)) return;
  const point p1 = P1(), p2 = P2();
  point a{p1.x + v.x, p1.y + v.y, 0.0}, b{p2.x + v.x, p2.y + v.y, 0.0};
  const point ref{ScreenBox.left, ScreenBox.bottom, 0.0};
  if (!infline_clip(a, b, ref, ScreenBox.right - ScreenBox.left, view_window.min, view_window.max)) return;
  EntRecord e;
  EntInitDefault(e, kEntConstLine, 0);
  e.line = EntLine{a, b};
  DrawEnt(e, view_matrix, &pipe_line);
}

void DrawArcSide(const point& c, uint8_t) {
  const point p1 = P1();
  if (!Finite(c)) return;
  const double phi = angle(p1, c);
  double s = A1(), e = A2();
  if (!betweenang(phi, s, e) && betweenang(phi, e, s)) std::swap(s, e);
  fixangs(s, e);
  ArcDraw(p1, Dist2d(p1, c), s, e, CurrentColour());
}

void DrawAxes(const point& c, uint8_t) {
  const point p1 = P1();
  const double a = A1();
  if (!Finite(c) || !Finite(p1) || !std::isfinite(a)) return;
  const point ax{p1.x + (c.x - p1.x) * std::cos(a), p1.y + (c.x - p1.x) * std::sin(a), 0.0};
  const point ay{p1.x + (c.y - p1.y) * std::cos(a + kPi / 2.0), p1.y + (c.y - p1.y) * std::sin(a + kPi / 2.0), 0.0};
  drag_arrow(p1, ax, g_drag.drag_pen);
  drag_arrow(p1, ay, g_drag.drag_pen);
}

void DrawEllipse(const point& c, uint8_t) {
  const point centre = P1();
  const double d0sq = EllRefDistSq(), t0 = EllRefAngle();
  if (!Finite(c) || !Finite(centre) || !(d0sq > 0.0) || !std::isfinite(d0sq) || !std::isfinite(t0)) return;
  point a{};
  pnt_polar(centre, 100.0, t0, a.x, a.y);
  point f = c;
  project(centre, a, f);
  const double s = std::sqrt(((f.x - centre.x) * (f.x - centre.x) + (f.y - centre.y) * (f.y - centre.y)) / d0sq);
  EntRecord e;
  EntInitDefault(e, kEntEllipse, 0);
  EntEllipse el{};
  el.centre = centre;
  el.xrad = A4() * s;
  el.yrad = EllB() * s;
  el.startang = A1();
  el.endang = A2();
  el.rotang = A3();
  e.ellipse = el;
  DrawEnt(e, view_matrix, &pipe_line);
  drag_arrow(centre, f, CurrentColour());
}

void Draw2Pt(const point& c, uint8_t) {
  const point p1 = P1(), p2 = P2();
  if (!Finite(c) || !Finite(p1) || !Finite(p2)) return;
  Seg(p1, c, g_drag.drag_pen);
  Seg(p2, c, g_drag.drag_pen);
}

void DrawDia(const point& c, uint8_t) {
  const point p1 = P1();
  if (!Finite(c) || !Finite(p1)) return;
  const point centre{(p1.x + c.x) / 2.0, (p1.y + c.y) / 2.0, 0.0};
  CircleDraw(centre, Dist2d(centre, c), g_drag.drag_pen);
  if (A1() != 0.0) Seg(p1, c, g_drag.drag_pen);
}

void DrawRad(const point& c, uint8_t) {
  const point p1 = P1();
  if (!Finite(c) || !Finite(p1)) return;
  CircleDraw(p1, Dist2d(p1, c), g_drag.drag_pen);
  if (A1() != 0.0) Seg(p1, c, g_drag.drag_pen);
}

void DrawCrc3(const point& c, uint8_t) {
  const point p1 = P1(), p2 = P2();
  if (!Finite(c) || !Finite(p1) || !Finite(p2)) return;
  point centre{};
  double r = 0.0;
  if (circ3pt(point{p1.x, p1.y, 0.0}, point{p2.x, p2.y, 0.0}, point{c.x, c.y, 0.0}, centre, r) == 1 && r > kTiny)
    CircleDraw(centre, r, g_drag.drag_pen);
  if (A4() != 0.0) Seg(p1, p2, g_drag.drag_pen);
}

void DrawPly(const point& c, uint8_t) {
  if (!Finite(c)) return;
  g_drag.drag_pen = CurrentColour();
  mat4 m;
  settran(m, c.x, c.y, 0.0);
  TableDraw(m, g_drag.drag_pen);
}

void DrawPlyRot(const point& c, uint8_t) {
  g_drag.drag_pen = CurrentColour();
  const point pivot = g_drag.drag_pivot, centre = g_drag.drag_centre, shift = g_drag.drag_shift;
  const double base = g_drag.drag_base_angle;
  if (!Finite(c) || !Finite(pivot) || !Finite(centre) || !Finite(shift) || !std::isfinite(base)) return;
  if (g_drag.drag_show_line) Seg(pivot, c, g_drag.drag_pen);
  mat4 m;
  drag_xform_pivot(c, centre, base, shift, pivot, m);
  TableDraw(m, g_drag.drag_pen);
}

void DrawBar(const point& c, uint8_t) {
  const point p1 = P1();
  const double a1 = A1(), a2 = A2(), a3 = A3(), a4 = A4();
  if (!Finite(c) || !Finite(p1) || !std::isfinite(a1 + a2 + a3 + a4)) return;
  const double len = Dist2d(p1, c);
  if (!(len > kTiny)) return;
  point k[4] = {{-a3, -a2, 0.0}, {-a3, a1, 0.0}, {len + a4, a1, 0.0}, {len + a4, -a2, 0.0}};
  mat4 m;
  setrotate(m, angle(p1, c), 2);
  cattran(m, p1.x, p1.y, 0.0);
  for (point& p : k) pnt_xform_xy(p, p, m);
  for (int i = 0; i < 4; ++i) Seg(k[i], k[(i + 1) % 4], g_drag.drag_pen);
}

// Symbol placement outline: the table at the cursor, scaled, mirrored and
// turned as the drawing's symbol settings place a symbol.
void DrawPlyPlace(const point& c, uint8_t) {
  if (!Finite(c)) return;
  const bool in3d = In3dView();
  if (in3d) drag_axis_tripod(c);
  mat4 m;
  settran(m, c.x, c.y, c.z);
  if (Savevar.Flag(kSymScaleFlag)) {
    const double k = Savevar.Get<double>(kSymScaleFactor);
    mat_catscaleabout(m, c, k, k, 0.0);
  } else {
    mat_catscaleabout(m, c, Savevar.Get<double>(kSymScaleX), Savevar.Get<double>(kSymScaleY), 0.0);
  }
  if (Savevar.Flag(kSymMirrorKeys)) {
    if (IsCtrlDown()) mat_catscaleabout(m, c, -1.0, 1.0, 1.0);
    if (IsShiftDown()) mat_catscaleabout(m, c, 1.0, -1.0, 1.0);
  }
  if (!Savevar.Flag(kSymRotate)) catrotabout(m, c, 2, Savevar.Get<double>(kSymFixedAngle));
  g_drag.drag_pen = CurrentColour();
  if (in3d) {
    mat4 v = view_matrix;
    catmat(v, m);
    m = v;
  }
  TableDraw(m, g_drag.drag_pen);
}

// Symbol rotation outline: the table turned about the reference point by
// the cursor's direction, as a symbol is placed at drag_shift.
void DrawPlyTurn(const point& c, uint8_t) {
  if (!Finite(c)) return;
  const bool in3d = In3dView();
  if (in3d) drag_axis_tripod(c);
  g_drag.drag_pen = CurrentColour();
  const point ref = Cursor().ref_point;
  if (!Finite(ref)) return;
  if (g_drag.drag_show_line) Seg(ref, c, g_drag.drag_pen);
  const point base = g_drag.drag_centre, ins = g_drag.drag_shift;
  if (!Finite(base) || !Finite(ins)) return;
  mat4 m;
  sym_place_matrix(m, base, ins, 0, 1, angle(ref, c));
  if (in3d) catmat(m, view_matrix);
  TableDraw(m, g_drag.drag_pen);
}

// A wall parallel to P1-P2 through the cursor: a fresh wall object made
// from the template on every draw and freed again, so the template and the
// drawing's walls stay as they are.
void DrawOffsetWall(const point& c, uint8_t) {
  point v;
  if (!OffsetVector(c, v)) return;
  const double held = A4();
  if (!(held >= 1.0 && held <= 4294967295.0)) return;
  // The wall object's class is the one the registry holds for walls: the
  // architecture binds it there when the program loads.
  const TKVEntityObj* templ = ObjectFromId(static_cast<ObjectId>(held));
  const TKVEntClassRegObj* walls = EntClassForKind(EntClassRegistry(), kEntWall);
  if (!templ || templ->Kind() != kEntWall || !walls || walls->kind != kEntWall || !walls->entClass) return;
  EntRecord e;
  EntInitDefault(e, kEntWall, 0);
  std::unique_ptr<TKVEntityObj> made = EntClassCreate(*walls, &e);
  if (!made) return;
  TKVEntityObj* wall = made.release();
  if (wall->AssignFrom(*templ)) {
    EntObjectPart part = e.obj;
    part.obj = wall->Id();
    e.obj = part;
    wall->points.Clear();
    const point p1 = P1(), p2 = P2();
    wall->AddPoint(point{p1.x + v.x, p1.y + v.y, p1.z});
    wall->AddPoint(point{p2.x + v.x, p2.y + v.y, p2.z});
    ent_setprops(StateRec.props, e);
    wall->RebuildIfNeeded(e, true);
    DrawEnt(e, Ident(), &pipe_line_cb);
  }
  objent_free(wall);
}

}  // namespace

DragState& Drag() { return g_drag; }

void drag_mode_set(int32_t mode, uint8_t variant) { drag_mode = variant ? -mode : mode; }

// ---- set-ups ------------------------------------------------------------------------

void drag2Pt(point p1, point p2, uint8_t variant, int32_t colour) {
  P1() = p1;
  P2() = p2;
  g_drag.drag_pen = colour;
  Finish(kDrag2Pt, variant);
}

void dragDia(point p1, uint8_t showLine, uint8_t variant, int32_t colour) {
  P1() = p1;
  A1() = showLine ? 1.0 : 0.0;
  g_drag.drag_pen = colour;
  Finish(kDragDia, variant);
}

void dragRad(point p1, uint8_t showLine, uint8_t variant, int32_t colour) {
  P1() = p1;
  A1() = showLine ? 1.0 : 0.0;
  g_drag.drag_pen = colour;
  Finish(kDragRad, variant);
}

void dragCrc3(point p1, point p2, uint8_t showLine, uint8_t variant, int32_t colour) {
  P1() = p1;
  P2() = p2;
  A4() = showLine ? 1.0 : 0.0;
  g_drag.drag_pen = colour;
  Finish(kDragCrc3, variant);
}

void dragPly(const point* table, int32_t first, int32_t last, point offset, uint8_t closed, uint8_t variant,
             int32_t colour) {
  StoreTable(table, first, last, &offset);
  g_drag.drag_closed = closed;
  g_drag.drag_pen = colour;
  Finish(kDragPly, variant);
}

void dragPlyRot(const point* table, int32_t first, int32_t last, point centre, point shift, point pivot,
                uint8_t closed, uint8_t variant, uint8_t showLine, int32_t colour, double baseAngle) {
  StoreRot(table, first, last, centre, shift, pivot, closed, showLine, colour, baseAngle);
  Finish(kDragPlyRot, variant);
}

void dragBar(point p1, double left, double right, double back, double front, uint8_t variant, int32_t colour) {
  P1() = p1;
  A1() = left;
  A2() = right;
  A3() = back;
  A4() = front;
  g_drag.drag_pen = colour;
  Finish(kDragBar, variant);
}

void dragBoxMov(point anchor, point a, point b, int32_t colour, uint8_t variant) {
  const point corners[4] = {a, point{b.x, a.y, a.z}, b, point{a.x, b.y, b.z}};
  dragPly(corners, 1, 4, anchor, 1, variant, colour);
}

void drag_arc_ctr(point centre, double begin, double end) {
  P1() = centre;
  A1() = begin;
  A2() = end;
  g_drag.drag_pen = CurrentColour();
  Finish(kDragArcCtr, 0);
}

void drag_circle_ctr(point centre) {
  P1() = centre;
  g_drag.drag_pen = CurrentColour();
  Finish(kDragCircleCtr, 0);
}

void drag_offset_line(point p1, point p2) {
  P1() = p1;
  P2() = p2;
  g_drag.drag_pen = CurrentColour();
  Finish(kDragOffsetLine, 0);
}

void drag_offset_xline(point p1, point p2) {
  P1() = p1;
  P2() = p2;
  g_drag.drag_pen = CurrentColour();
  Finish(kDragOffsetXLine, 0);
}

void drag_offset_wall(point p1, point p2, ObjectId wall) {
  P1() = p1;
  P2() = p2;
  A4() = static_cast<double>(wall);
  g_drag.drag_pen = CurrentColour();
  Finish(kDragOffsetWall, 0);
}

void drag_ellipse(point centre, double& begin, double& end, double& rotation, double& a, double& b, point q,
                  double& refDistSq, double& refAngle) {
  P1() = centre;
  A1() = begin;
  A2() = end;
  A3() = rotation;
  A4() = a;
  EllB() = b;
  // The reference: where the direction from the centre to q meets the arc,
  // found in the ellipse's circle frame.
  if (Finite(centre) && Finite(q) && std::isfinite(rotation) && std::fabs(a) > kTiny && std::isfinite(b / a)) {
    mat4 m, inv;
    setscale(m, 1.0, b / a, 1.0);
    catrotate(m, rotation, 2);
    cattran(m, centre.x, centre.y, 0.0);
    mat_invert(m, inv);
    point c0{}, q0{};
    pnt_xform_plan(point{centre.x, centre.y, 0.0}, c0, inv);
    pnt_xform_plan(point{q.x, q.y, 0.0}, q0, inv);
    point i1{}, i2{};
    if (intr_linarc(point{0.0, 0.0, 0.0}, a, begin, end, c0, q0, i1, i2, false) > 0) {
      point r{};
      pnt_xform_plan(i1, r, m);
      EllRefAngle() = angle(centre, r);
      EllRefDistSq() = (r.x - centre.x) * (r.x - centre.x) + (r.y - centre.y) * (r.y - centre.y);
    }
  }
  refDistSq = EllRefDistSq();
  refAngle = EllRefAngle();
  g_drag.drag_pen = CurrentColour();
  Finish(kDragEllipse, 0);
}

void drag_arc_side(point centre, double angle1, double angle2) {
  P1() = centre;
  A1() = angle1;
  A2() = angle2;
  g_drag.drag_pen = CurrentColour();
  Finish(kDragArcSide, 0);
}

void drag_2pt_ent(point p1, point p2, uint8_t variant, int32_t colour) {
  P1() = p1;
  P2() = p2;
  g_drag.drag_pen = colour;
  Finish(kDrag2PtEnt, variant);
}

void drag_axes(point origin, double angle) {
  P1() = origin;
  A1() = angle;
  g_drag.drag_pen = CurrentColour();
  pipe_ctx_drag(g_drag.drag_ctx);
  drag_mode = kDragAxes;
}

void drag_ply_place(const point* table, int32_t first, int32_t last, point offset, uint8_t closed, uint8_t variant,
                    int32_t colour) {
  StoreTable(table, first, last, &offset);
  g_drag.drag_closed = closed;
  g_drag.drag_pen = colour;
  Finish(kDragPlyPlace, variant);
}

void drag_ply_turn(const point* table, int32_t first, int32_t last, point centre, point shift, point pivot,
                   uint8_t closed, uint8_t variant, uint8_t showLine, int32_t colour, double baseAngle) {
  StoreRot(table, first, last, centre, shift, pivot, closed, showLine, colour, baseAngle);
  Finish(kDragPlyTurn, variant);
}

// ---- drawing routines ---------------------------------------------------------------

void drag_line2(point p, point q) {
  if (!Finite(p) || !Finite(q)) return;
  Seg(p, q, CurrentColour());
}

void drag_arrow(point from, point to, int32_t colour) {
  if (!Finite(from) || !Finite(to)) return;
  Seg(from, to, colour);
  const double phi = angle(to, from);
  const double g = ScreenBox.pixel;
  const point u{5.0 * g * std::cos(phi), 5.0 * g * std::sin(phi), 0.0};
  const point b{to.x + 3.0 * u.x, to.y + 3.0 * u.y, to.z};
  Seg(to, point{b.x - u.y, b.y + u.x, to.z}, colour);
  Seg(to, point{b.x + u.y, b.y - u.x, to.z}, colour);
}

void drag_axis_tripod(point x) {
  if (!Finite(x)) return;
  PipeCtx& c = g_drag.drag_ctx;
  c.clip_cube = 0;
  c.view_mode = 0;
  const double h = view_window.max.y - view_window.min.y;
  const double len = 0.07 * h, hh = 0.005 * h, w = 2.0 * hh;
  point o{};
  pnt_xform(point{0.0, 0.0, 0.0}, o, view_matrix);
  mat4 m = view_matrix;
  cattran(m, x.x - o.x, x.y - o.y, x.z - o.z);
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  PipePen pen;
  pipe_pen_set(c, pen, e);
  // The segments are mapped here: a plan context takes its points as they
  // come.
  const mat4 id = Ident();
  point origin{};
  pnt_xform(point{0.0, 0.0, 0.0}, origin, m);
  const point ends[3] = {{len, 0.0, 0.0}, {0.0, len, 0.0}, {0.0, 0.0, len}};
  for (const point& end : ends) {
    point e2{};
    pnt_xform(end, e2, m);
    pipe_line(c, origin, e2, id, pen, kDragDrawMode, nullptr);
  }
  if (!Sv.Flag(kSvAxisLetters)) return;
  auto seg = [&](double x1, double y1, double x2, double y2) {
    pipe_line(c, point{x1, y1, 0.0}, point{x2, y2, 0.0}, id, pen, kDragDrawMode, nullptr);
  };
  point a[3];
  for (int i = 0; i < 3; ++i) pnt_xform(point{ends[i].x * 1.3, ends[i].y * 1.3, ends[i].z * 1.3}, a[i], m);
  seg(a[0].x + hh, a[0].y + w, a[0].x - hh, a[0].y - w);  // X
  seg(a[0].x + hh, a[0].y - w, a[0].x - hh, a[0].y + w);
  seg(a[1].x, a[1].y, a[1].x + hh, a[1].y + w);  // Y
  seg(a[1].x, a[1].y, a[1].x - hh, a[1].y + w);
  seg(a[1].x, a[1].y, a[1].x, a[1].y - w);
  seg(a[2].x - hh, a[2].y + w, a[2].x + hh, a[2].y + w);  // Z
  seg(a[2].x + hh, a[2].y + w, a[2].x - hh, a[2].y - w);
  seg(a[2].x - hh, a[2].y - w, a[2].x + hh, a[2].y - w);
}

void drag_xform_pivot(point cursor, point centre, double baseAngle, point shift, point pivot, mat4& m) {
  setrotabout(m, centre, 2, angle(pivot, cursor) - baseAngle);
  cattran(m, shift.x, shift.y, shift.z);
}

void sym_place_matrix(mat4& m, point base, point insertion, uint8_t placement, uint8_t unitScale, double rotation) {
  settran(m, -base.x, -base.y, -base.z);
  if (SymScaleFlag()) {
    // The uniform scale: with unitScale the caller scales through its
    // drawing context (paper units) instead.
    const double k = unitScale ? 1.0 : SymScaleFactor();
    catscale(m, k, k, k);
  } else {
    catscale(m, SavevarSymScaleX(), SavevarSymScaleY(), SavevarSymScaleZ());
  }
  if (SymMirrorKeys()) {
    if (IsCtrlDown()) catscale(m, -1.0, 1.0, 1.0);
    if (IsShiftDown()) catscale(m, 1.0, -1.0, 1.0);
  }
  catrotate(m, rotation, 2);
  // The edit plane's rotations: a placement in a parallel view lies in the
  // view's plane.
  if (placement && In3dView()) {
    mat4 rot = view_matrix, inv;
    rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0;
    double det = 0.0;
    bool singular = false;
    mat_invert_det(rot, inv, det, singular);
    if (!singular) catmat(m, inv);
  }
  cattran(m, insertion.x, insertion.y, insertion.z);
}

// ---- exports ------------------------------------------------------------------------

void RegisterDragShapes() {
  set_drag_routine(kDragArcCtr, &DrawArcCtr);
  set_drag_routine(kDragCircleCtr, &DrawCircleCtr);
  set_drag_routine(kDragOffsetLine, &DrawOffsetLine);
  set_drag_routine(kDragArcSide, &DrawArcSide);
  set_drag_routine(kDragAxes, &DrawAxes);
  set_drag_routine(kDragEllipse, &DrawEllipse);
  set_drag_routine(kDrag2Pt, &Draw2Pt);
  set_drag_routine(kDragDia, &DrawDia);
  set_drag_routine(kDragRad, &DrawRad);
  set_drag_routine(kDragCrc3, &DrawCrc3);
  set_drag_routine(kDragPly, &DrawPly);
  set_drag_routine(kDragPlyRot, &DrawPlyRot);
  set_drag_routine(kDragBar, &DrawBar);
  set_drag_routine(kDragPlyPlace, &DrawPlyPlace);
  set_drag_routine(kDragPlyTurn, &DrawPlyTurn);
  set_drag_routine(kDrag2PtEnt, &Draw2Pt);
  set_drag_routine(kDragOffsetWall, &DrawOffsetWall);
  set_drag_routine(kDragOffsetXLine, &DrawOffsetXLine);

  KRVN_REGISTER_EXPORT("drag2Pt", &drag2Pt, "void drag2Pt(point p1, point p2, uint8_t variant, int32_t colour)");
  KRVN_REGISTER_EXPORT("dragDia", &dragDia,
                       "void dragDia(point p1, uint8_t showLine, uint8_t variant, int32_t colour)");
  KRVN_REGISTER_EXPORT("dragRad", &dragRad,
                       "void dragRad(point p1, uint8_t showLine, uint8_t variant, int32_t colour)");
  KRVN_REGISTER_EXPORT("dragCrc3", &dragCrc3,
                       "void dragCrc3(point p1, point p2, uint8_t showLine, uint8_t variant, int32_t colour)");
  KRVN_REGISTER_EXPORT("dragPly", &dragPly,
                       "void dragPly(const point* table, int32_t first, int32_t last, point offset, uint8_t closed, "
                       "uint8_t variant, int32_t colour)");
  KRVN_REGISTER_EXPORT("dragPlyRot", &dragPlyRot,
                       "void dragPlyRot(const point* table, int32_t first, int32_t last, point centre, point shift, "
                       "point pivot, uint8_t closed, uint8_t variant, uint8_t showLine, int32_t colour, "
                       "double baseAngle)");
  KRVN_REGISTER_EXPORT("dragBar", &dragBar,
                       "void dragBar(point p1, double left, double right, double back, double front, "
                       "uint8_t variant, int32_t colour)");
  KRVN_REGISTER_EXPORT("dragBoxMov", &dragBoxMov,
                       "void dragBoxMov(point anchor, point a, point b, int32_t colour, uint8_t variant)");
}

}  // namespace krvn

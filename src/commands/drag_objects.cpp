#include "commands/drag_objects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/preferences.h"
#include "database/vertex_chain_offset.h"
#include "database/address_space.h"
#include "database/entity_planes.h"
#include "database/object_entities.h"
#include "database/object_registry.h"
#include "database/stored_entity.h"
#include "database/text_object_fields.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/view_routines.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kDragDrawMode = -1;

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

// ---- object entities (1004, 1006) -----------------------------------------------------

struct EntDrag {
  EntRecord* rec = nullptr;  // the caller's, read on every draw
  ObjectId obj = 0;          // its object at set-up
  int32_t words[3] = {0, 0, 0};
  mat4 inverse{};            // of the object's own matrix
};
EntDrag g_ent;

// A routine another command bound to mode 1004 before the first object
// drag took the mode over; it draws whenever no object drag is live.
DragRoutine g_prior1004 = nullptr;

// A throw-away object of the live one's class holding its data. It is made
// for a record without an address, so that rebuilding it never joins the
// drawing's edge network or finds the live object by address.
TKVEntityObj* ObjectCopy(const TKVEntityObj& live, EntRecord& e) {
  setnil(e.addr);
  const TKVEntClassRegObj* row = EntClassForKind(EntClassRegistry(), e.kind);
  std::unique_ptr<TKVEntityObj> made = row && row->entClass ? EntClassCreate(*row, &e)
                                                            : TKVEntityObj::NewObject(&e, e.kind);
  TKVEntityObj* copy = made.release();
  if (!copy->AssignFrom(live)) {
    objent_free(copy);
    return nullptr;
  }
  EntObjectPart part = e.obj;
  part.obj = copy->Id();
  e.obj = part;
  return copy;
}

void DrawObjectWithPoint(const point& c, bool first) {
  TKVEntityObj* live = ObjectFromId(g_ent.obj);
  if (!live || !g_ent.rec || !Finite(c)) return;
  EntRecord e = *g_ent.rec;
  const bool stored = !isnil(e.addr);
  TKVEntityObj* copy = ObjectCopy(*live, e);
  if (!copy) return;
  if (first) {
    copy->points.Insert(0, c);
  } else {
    point q = c;
    pnt_xform_xy(c, q, g_ent.inverse);
    copy->AddPoint(q);
  }
  if (first || !stored) ent_setprops(StateRec.props, e);
  // A paragraph text sized on paper lays out in drawing units only through
  // its stored owner; the copy has none, so its sizes are converted here
  // and the preview shows the text as large as it will be drawn.
  if ((e.kind == kEntPlainText || e.kind == kEntRtfText) && (e.scaledep & 1) != 0)
    ParaObjectConvertSizes(*copy, true, [](double v) { return cvpaperdis(false, false, v); });
  copy->RebuildIfNeeded(e, true);
  draw_ent(Drag().drag_ctx, e, kDragDrawMode, false, Ident(), &pipe_line_cb, &pipe_poly_cb);
  objent_free(copy);
}

void DrawEntNext(const point& c, uint8_t draw) {
  if (!ObjectFromId(g_ent.obj)) {
    if (g_prior1004) g_prior1004(c, draw);
    return;
  }
  DrawObjectWithPoint(c, false);
}

void DrawEntFirst(const point& c, uint8_t) { DrawObjectWithPoint(c, true); }

// ---- elevation (-1007) -------------------------------------------------------------------

struct HeightDrag {
  EntRecord rec;
  point base;
  uint8_t flag;
  mat4 inverse;
};
HeightDrag g_height{};

// The record's own base and top elevations, by kind; false for kinds that
// keep them elsewhere (vertices, objects), which the preview shows as they
// are.
bool GetElevations(const EntRecord& e, double& base, double& top) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: base = e.line.p1.z; top = e.line.p2.z; return true;
    case kEntCircle:
    case kEntArc: base = e.circle.z1; top = e.circle.z2; return true;
    case kEntBezier:
    case kEntBSpline: base = e.curve.z1; top = e.curve.z2; return true;
    case kEntEllipse: base = e.ellipse.z1; top = e.ellipse.z2; return true;
    case kEntText:
    case kEntAtrText: base = e.text.z1; top = e.text.z2; return true;
    case kEntDimension: base = e.dim.z1; top = e.dim.z2; return true;
    case kEntPolyline: base = e.pline.z1; top = e.pline.z2; return true;
    default: return false;
  }
}

void SetElevations(EntRecord& e, double base, double top) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: e.line.p1.z = base; e.line.p2.z = top; break;
    case kEntCircle:
    case kEntArc:
      e.circle.z1 = base;
      e.circle.z2 = top;
      e.circle.centre.z = base;
      break;
    case kEntBezier:
    case kEntBSpline: e.curve.z1 = base; e.curve.z2 = top; break;
    case kEntEllipse: e.ellipse.z1 = base; e.ellipse.z2 = top; break;
    case kEntText:
    case kEntAtrText: e.text.z1 = base; e.text.z2 = top; break;
    case kEntDimension: e.dim.z1 = base; e.dim.z2 = top; break;
    case kEntPolyline: e.pline.z1 = base; e.pline.z2 = top; break;
    default: break;
  }
}

void DrawEntHeight(const point& c, uint8_t) {
  const point b = g_height.base;
  if (!Finite(c) || !Finite(b)) return;
  point p{}, q{};
  pnt_xform(c, p, g_height.inverse);
  pnt_xform(b, q, g_height.inverse);
  const double d = q.z - p.z;
  if (!std::isfinite(d)) return;
  EntRecord e = g_height.rec;
  double base = 0.0, top = 0.0;
  if (GetElevations(e, base, top)) {
    if (g_height.flag) top -= d;
    else base -= d;
    SetElevations(e, base, top);
  }
  draw_ent(Drag().drag_ctx, e, kDragDrawMode, false, view_matrix, &pipe_line, &pipe_poly_cb);
}

// ---- polyline offset (69) -----------------------------------------------------------------

struct OffsetDrag {
  EntRecord rec;              // the source polyline's header (closed flag, matrix)
  PvertRecord segment;        // the picked segment
  std::vector<PvertRecord> chain;  // the source's vertices, read at set-up
};
OffsetDrag g_offset;

void Seg(const point& a, const point& b, const mat4& m, int32_t colour) {
  point p{}, q{};
  pnt_xform(a, p, m);
  pnt_xform(b, q, m);
  ent_pipe_line(colour, 1, kDragDrawMode, p.x, p.y, q.x, q.y);
}

// One segment of the offset chain, arcs as chords no longer than a
// twelfth of a quarter turn.
void DrawSegment(const point& a, const point& b, double bulge, const mat4& m, int32_t colour) {
  if (bulge == 0.0 || !std::isfinite(bulge)) {
    Seg(a, b, m, colour);
    return;
  }
  point centre{};
  double r = 0.0, s = 0.0, e = 0.0;
  bool ccw = true;
  bulgearc_calc(a, b, bulge, centre, r, s, e, ccw);
  if (!(r > 0.0) || !std::isfinite(r)) {
    Seg(a, b, m, colour);
    return;
  }
  double sweep = e - s;
  while (sweep <= 0.0) sweep += 2.0 * kPi;
  const int n = std::clamp(static_cast<int>(std::ceil(sweep / (kPi / 24.0))), 1, 96);
  // Chords from a towards b: counter-clockwise from s, clockwise from e.
  const double from = ccw ? s : e, step = (ccw ? sweep : -sweep) / n;
  point prev = a;
  for (int i = 1; i < n; ++i) {
    const double t = from + step * i;
    const point p{centre.x + r * std::cos(t), centre.y + r * std::sin(t), a.z};
    Seg(prev, p, m, colour);
    prev = p;
  }
  Seg(prev, b, m, colour);
}

void DrawPlyOffset(const point& c, uint8_t) {
  if (!Finite(c) || g_offset.chain.empty()) return;
  const double d = pvert_sdist(g_offset.segment, c);
  if (!std::isfinite(d)) return;
  const bool closed = g_offset.rec.kind == kEntPolyline && g_offset.rec.pline.closed != 0;
  std::vector<PvertRecord> result;
  pvchain_offset(d > 0.0, g_offset.chain, result, closed, std::fabs(d));
  if (result.empty()) return;
  mat4 m = g_offset.rec.matrix;
  catmat(m, view_matrix);
  const int32_t colour = Drag().drag_pen;
  for (size_t i = 0; i < result.size(); ++i) {
    const bool last = i + 1 == result.size();
    if (last && !closed) break;
    const point a = result[i].pnt;
    const point b = last ? point{result[0].pnt} : point{result[i + 1].pnt};
    DrawSegment(a, b, result[i].bulge, m, colour);
  }
}

}  // namespace

double pvert_sdist(const PvertRecord& segment, point c) {
  const point a = segment.pnt, b = segment.nextPnt;
  if (segment.shape == kPvertStraight || segment.bulge == 0.0) {
    point f = c;
    project(a, b, f);
    const double d = std::hypot(c.x - f.x, c.y - f.y);
    return crossz(a, b, c) < 0.0 ? -d : d;
  }
  if (segment.shape != kPvertArc) return 0.0;
  point centre{};
  double r = 0.0, s = 0.0, e = 0.0;
  bool ccw = true;
  bulgearc_calc(a, b, segment.bulge, centre, r, s, e, ccw);
  const double d = r - std::hypot(c.x - centre.x, c.y - centre.y);
  return ccw ? d : -d;
}

void drag_ent_start(EntRecord& e, uint8_t variant, int32_t mode, int32_t w1, int32_t w2, int32_t w3) {
  g_ent.rec = &e;
  g_ent.obj = ent_hasobj(e) ? EntObjectPart(e.obj).obj : 0;
  g_ent.words[0] = w1;
  g_ent.words[1] = w2;
  g_ent.words[2] = w3;
  setident(g_ent.inverse);
  if (TKVEntityObj* o = ObjectFromId(g_ent.obj)) {
    double det = 0.0;
    bool singular = false;
    mat4 inv;
    const mat4 m4 = o->header.matrix;
    mat_invert_det(m4, inv, det, singular);
    if (!singular) g_ent.inverse = inv;
  }
  const int32_t m = mode == kDragEntFirst ? kDragEntFirst : kDragEntNext;
  if (m == kDragEntNext && drag_routine(kDragEntNext) != &DrawEntNext) {
    g_prior1004 = drag_routine(kDragEntNext);
    set_drag_routine(kDragEntNext, &DrawEntNext);
  }
  // The mode first: the context carries it (the pipeline's plan path).
  drag_mode_set(m, variant);
  pipe_ctx_drag_ent(Drag().drag_ctx, true);
}

void drag_ent_height(const EntRecord& e, point base, uint8_t heightFlag) {
  g_height.rec = e;
  g_height.base = base;
  g_height.flag = heightFlag;
  mat4 m = e.matrix;
  catmat(m, view_matrix);
  double det = 0.0;
  bool singular = false;
  mat_invert_det(m, g_height.inverse, det, singular);
  if (singular) setident(g_height.inverse);
  drag_mode_set(kDragEntHeight, 1);
  pipe_ctx_drag(Drag().drag_ctx);
  Drag().drag_ctx.plan_simplify = 0;
}

void drag_ply_offset(const EntRecord& e, lgl_addr pline, uint8_t variant, const PvertRecord& segment) {
  Drag().drag_pen = StateRec.props.color;
  g_offset.rec = e;
  g_offset.segment = segment;
  g_offset.chain.clear();
  if (TKVAddrSpace* space = ActiveAddrSpace()) {
    EntRecord source;
    if (ReadEntityRecord(source, pline, space, false) && source.kind == kEntPolyline) {
      g_offset.rec = source;
      g_offset.chain = polyvert_readchain(space, source.pline.vfirst);
    }
  }
  pipe_ctx_drag(Drag().drag_ctx);
  Drag().drag_ctx.plan_simplify = pline_viewplane(g_offset.rec) ? 1 : 0;
  Drag().drag_ctx.drag_mode = kDragPlyOffset;
  drag_mode_set(kDragPlyOffset, variant);
}

void RegisterDragObjects() {
  // Mode 1004 is bound when the first object drag starts, so that a
  // command with a routine of its own for the mode keeps it meanwhile.
  set_drag_routine(kDragEntFirst, &DrawEntFirst);
  set_drag_routine(kDragEntHeight, &DrawEntHeight);
  set_drag_routine(kDragPlyOffset, &DrawPlyOffset);
}

}  // namespace krvn

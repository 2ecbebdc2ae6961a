#include "views3d/poly_edit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/rubber_band.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/math_constants.h"
#include "core/incline_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_planes.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "commands/active_drawing.h"
#include "core/numbers.h"
#include "views3d/modelling_common.h"
#include "views3d/poly_to_polyline.h"
#include "views3d/polygon_slope.h"

namespace krvn {

namespace {

constexpr double kFlat = 1e-5;

enum : int32_t {
  kDone = 0,
  kMain = 1,
  kViewer = 2,
  kPickEdge = 3,
  kNewVertex = 4,
  kPickVertex = 5,
  kNewPosition = 6,
  kEscape = 7,
  kAllEdges = 8,
  kReverse = 9,
  kConvert = 10,
  kSlopeValue = 11,
  kSlopeMenu = 12,
  kSlopeRun = 13,
  kFlatEntity = 14,
};

int32_t CountOf(const EntRecord& e) {
  const int32_t n = e.poly.nverts;
  return std::clamp<int32_t>(n, 0, kPolyMaxVerts);
}

bool IsPolygonKind(const EntRecord& e) { return e.kind == kEntPolygon || e.kind == kEntSlab; }

uint8_t EdgeFlag(const EntRecord& e, int32_t i) {
  const EntPolygon p = e.poly;
  return p.edgeflags[i];
}

void SetEdgeFlag(EntRecord& e, int32_t i, uint8_t v) {
  EntPolygon p = e.poly;
  p.edgeflags[i] = v;
  e.poly = p;
}

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

// Erased, written back and drawn again.
void Rewrite(EntRecord& e) {
  ent_draw_dl(e, 0, false);
  ent_update(e);
  ent_draw_dl(e, 1, false);
}

// The slope way of the settings: 0 ratio, 1 angle, 2 percent.
int32_t SlopeWay() {
  if (SavevarSlopeByPercent()) return 2;
  if (SavevarSlopeByAngle()) return 1;
  return 0;
}

void LoadValues(PolyEditRecord& r) {
  switch (SlopeWay()) {
    case 2: r.value1 = SlopePercentValue(); break;
    case 1:
      r.value1 = SlopeAngleValue();
      SetSavevarAngleType(3);
      break;
    default:
      r.value1 = SlopeRiseValue();
      r.value2 = SlopeRunValue();
      break;
  }
}

double SlopeOfSettings() {
  switch (SlopeWay()) {
    case 2: return SlopePercentValue() / 100.0;
    case 1: return std::tan(SlopeAngleValue());
    default: return SlopeRiseValue() / SlopeRunValue();
  }
}

// A numbered range message with the bound after it.
void RangeError(int32_t msg, const std::string& tail) {
  wrterri(msg, false);
  wrterr(msg_get(msg) + tail, true);
}

std::string RealText(double v) {
  std::string t;
  strcat_real(t, 255, v);
  return t;
}

void SlopeReadout() {
  std::string t;
  switch (SlopeWay()) {
    case 2:
      t = msg_get(-1870) + RealText(SlopePercentValue()) + "%.";
      break;
    case 1:
      t = msg_get(-1866) + cvangstx(true, false, SlopeAngleValue()) + ".";
      break;
    default:
      t = msg_get(-1865) + RealText(SlopeRiseValue()) + " / " + RealText(SlopeRunValue()) + ".";
      break;
  }
  wrterr(t, true);
}

// The walk of the slope pass up to the next flat entity: true and the entity
// highlighted in r.ent; false at the end.
bool NextFlat(PolyEditRecord& r) {
  EntRecord e;
  while (!isnil(r.nextEnt) && ent_get(e, r.nextEnt, false)) {
    ent_next(r.nextEnt, e, r.iter);
    if (!IsPolygonKind(e) || CountOf(e) < 3) continue;
    if (std::fabs(ent_slope(e)) < kFlat) {
      r.ent = e;
      hi_lite(true, r.ent, false, false);
      return true;
    }
  }
  return false;
}

void SlopePass(PolyEditRecord& r) {
  if (NextFlat(r)) {
    r.state = kFlatEntity;
    return;
  }
  PolySlopeAll(r.iter, SavevarSlopeKeepHigh(), SlopeOfSettings());
  r.state = kSlopeMenu;
}

// ---- picking ----------------------------------------------------------------------------------

bool PolyPickNear(PolyEditRecord& r, int32_t& number, point p, bool edge) {
  ModeRecord m;
  mode_init1(m);
  mode_enttype(m, kEntPolygon);
  mode_enttype(m, kEntSlab);
  mode_ignore(m);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, true)) {
    ss_clearunused();
    return false;
  }
  const bool found = edge ? PolyNearestEdge(e, number, p) : PolyNearestVertex(e, p, number);
  if (!found) {
    wrterri(kMsgPolyEditNoVisible, true);
    return false;
  }
  r.ent = e;
  return true;
}

void PolyEdgeMark(const EntRecord& e, int32_t edge, int32_t mode) {
  const int32_t n = CountOf(e);
  if (edge < 1 || edge > n) return;
  ent_draw_line(PolyVert(e, edge - 1), PolyVert(e, edge % n), mode);
}

// ---- labels and keys --------------------------------------------------------------------------

void PolyEditLabels(const PolyEditRecord& r) {
  Lblsinit();
  Lblseti(1, -207);
  Lblseti(2, -208);
  Lblseti(3, -209);
  Lblseti(5, -214);
  Lblseti(6, -282);
  Lblseti(7, -283);
  Lblseti(9, -540);
  Lblseti(10, -541);
  Lblseti(12, -543);
  if (!r.slabs) Lblseti(16, -531);
  Lblseti(17, -537);
  Lblseti(19, -49);
  lblson1();
}

void PolyEditKey(PolyEditRecord& r, int32_t key) {
  switch (key) {
    case 315: r.mode = 0; r.state = kPickEdge; return;
    case 316: r.mode = 1; r.state = kPickVertex; return;
    case 317: r.mode = 2; r.state = kPickVertex; return;
    case 319: r.mode = 3; r.state = kPickEdge; return;
    case 320: r.mode = 4; r.state = kAllEdges; return;
    case 321: r.mode = 5; r.state = kAllEdges; return;
    case 323: r.mode = 9; r.state = kPickEdge; return;
    case 324: r.mode = 10; r.state = kPickEdge; return;
    case 341: r.state = kSlopeMenu; return;
    case 345:
      if (!r.slabs) r.state = kReverse;
      return;
    case 346: r.state = kConvert; return;
    case 348:
      r.saved = kMain;
      r.state = kViewer;
      return;
    case 349: r.state = kDone; return;
    default: return;
  }
}

void PolyEditPickKey(PolyEditRecord& r, int32_t key) {
  if (key == 348) {
    r.saved = r.state;
    r.state = kViewer;
    return;
  }
  if (key == 349) {
    if (r.state == kNewVertex || r.state == kNewPosition) {
      if (r.state == kNewVertex) PolyEdgeMark(r.ent, r.edge, 1);
      hi_lite(false, r.ent, false, true);
      r.state = r.state == kNewVertex ? kPickEdge : kPickVertex;
    } else {
      r.state = kMain;
    }
    return;
  }
  if (isFnKey(key)) return;
  r.saved = r.state;
  r.escapeKey = key;
  r.state = kEscape;
}

void SlopeLabels() {
  const int32_t way = SlopeWay();
  Lblsinit();
  lblsetti(8, -546, !SavevarSlopeKeepHigh());
  lblsetti(9, -547, SavevarSlopeKeepHigh());
  Lblseti(11, way == 2 ? -549 : way == 1 ? -545 : -544);
  lblsetti(13, -551, way == 0);
  lblsetti(14, -550, way == 1);
  lblsetti(15, -548, way == 2);
  Lblseti(19, -49);
  lblson1();
}

void SlopeKey(PolyEditRecord& r, int32_t key) {
  switch (key) {
    case 322: SetSavevarSlopeKeepHigh(false); break;
    case 323: SetSavevarSlopeKeepHigh(true); break;
    case 340: r.state = kSlopeValue; break;
    case 342:
      SetSavevarSlopeByAngle(false);
      SetSavevarSlopeByPercent(false);
      break;
    case 343:
      SetSavevarSlopeByAngle(true);
      SetSavevarSlopeByPercent(false);
      break;
    case 344:
      SetSavevarSlopeByAngle(false);
      SetSavevarSlopeByPercent(true);
      break;
    case 349:
      ssClear(kSelSetHighlight);
      ss_clearunused();
      r.state = kMain;
      return;
    default: return;
  }
  LoadValues(r);
}

void TakeSlopeValue(PolyEditRecord& r) {
  const double v = r.value1, a = std::fabs(v);
  switch (SlopeWay()) {
    case 2:
      if (!(std::isfinite(v) && a > 0 && a <= kSlopePercentMax)) {
        RangeError(kMsgEditPercentRange, RealText(kSlopePercentMax) + "%.");
        return;
      }
      SetSavevarSlopePercent(v);
      break;
    case 1: {
      const double lo = kPi / 180.0, hi = 89.0 * kPi / 180.0;
      if (!(std::isfinite(v) && a >= lo * (1 - 1e-12) && a <= hi * (1 + 1e-12))) {
        std::string t = msg_get(kMsgEditAngleRange);
        strcat_ang(t, 255, true, lo);
        t += msg_get(-1864);
        strcat_ang(t, 255, true, hi);
        wrterri(kMsgEditAngleRange, false);
        wrterr(t + ".", true);
        return;
      }
      SetSavevarSlopeAngle(v);
      break;
    }
    default:
      if (!(std::isfinite(v) && a > 0 && a <= kSlopeRiseMax)) {
        RangeError(kMsgEditRiseRange, RealText(kSlopeRiseMax) + ".");
        return;
      }
      SetSavevarSlopeRise(v);
      clrerr();
      r.state = kSlopeRun;
      return;
  }
  clrerr();
  r.state = kSlopeMenu;
}

// ---- showing a step ---------------------------------------------------------------------------

int32_t Show(PolyEditRecord& r) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  switch (r.state) {
    case kMain:
      ss_clearunused();
      PolyEditLabels(r);
      wrtlvli(152);
      ShowMsgNo(427);
      callGetpoint(4, &r.pick, 0, &next);
      return next;
    case kPickEdge: {
      static constexpr int32_t kCaption[11] = {-207, 0, 0, -214, 0, 0, 0, 0, 0, -540, -541};
      static constexpr int32_t kPrompt[11] = {414, 0, 0, 626, 0, 0, 0, 0, 0, 1853, 1854};
      const int32_t m = std::clamp<int32_t>(r.mode, 0, 10);
      Lblsinit();
      Lblseti(19, -49);
      lblson1();
      wrtlvli(kCaption[m]);
      ShowMsgNo(kPrompt[m]);
      callGetpoint(4, &r.pick, 0, &next);
      return next;
    }
    case kNewVertex:
      wrtlvli(-207);
      ShowMsgNo(451);
      PolyEdgeMark(r.ent, r.edge, 0);
      Cursor().rubber_line = 1;
      setrubpnt(PolyVert(r.ent, r.edge - 1));
      callGetpoint(4, &r.pick, 0, &next);
      r.pick.callFlag = 0;
      return next;
    case kPickVertex:
      Lblsinit();
      Lblseti(19, -49);
      lblson1();
      wrtlvli(r.mode == 1 ? -208 : -209);
      ShowMsgNo(r.mode == 1 ? 429 : 430);
      callGetpoint(5, &r.pick, 0, &next);
      return next;
    case kNewPosition: {
      view_mode_set(4);
      const int32_t n = CountOf(r.ent);
      wrtlvli(-209);
      ShowMsgNo(454);
      PolyEdgeMark(r.ent, r.vertex, 0);
      PolyEdgeMark(r.ent, r.vertex == 1 ? n : r.vertex - 1, 0);
      Cursor().rubber_line = 1;
      setrubpnt(PolyVert(r.ent, r.vertex - 1));
      callGetpoint(4, &r.pick, 0, &next);
      r.pick.callFlag = 0;
      return next;
    }
    case kViewer: menuViewer(&next); return next;
    case kEscape: callGlobalesc(r.escapeKey, &r.esc, &next); return next;
    case kAllEdges:
      wrtlvli(r.mode == 4 ? -282 : -283);
      Lblsinit();
      Lblseti(19, -49);
      lblson1();
      mode_init1(r.iter);
      callSelEntsMsg(r.mode == 4 ? -759 : -760, &r.iter, r.fence, &r.sel, &next);
      return next;
    case kReverse:
      wrtlvli(-531);
      mode_init1(r.iter);
      callSelEntsMsg(-1821, &r.iter, r.fence, &r.sel, &next);
      return next;
    case kConvert:
      wrtlvli(-537);
      mode_init1(r.iter);
      callSelEntsMsg(-1834, &r.iter, r.fence, &r.sel, &next);
      return next;
    case kSlopeMenu:
      unhilite_all(true, true, false);
      SlopeLabels();
      wrtlvli(-543);
      if (ssLength(kSelSetHighlight) == 0) SlopeReadout();
      mode_init1(r.iter);
      callSelEntsMsg(SlopeWay() == 2 ? -1871 : -1860, &r.iter, r.fence, &r.sel, &next);
      return next;
    case kSlopeValue:
      wrtlvli(-543);
      switch (SlopeWay()) {
        case 2: callGetReal_r(-1869, 15, &r.value1, 0, &next, &r.real); return next;
        case 1: callGetang_r(-1863, &r.value1, 1, &next, &r.dis); return next;
        default: callGetReal_r(-1859, 15, &r.value1, 0, &next, &r.real); return next;
      }
    case kSlopeRun:
      callGetReal_r(-1876, 15, &r.value2, 1, &next, &r.real);
      return next;
    case kFlatEntity:
      ShowMsgNo(r.ent.kind == kEntSlab ? 1881 : 1879);
      callGetpoint(4, &r.pick, 0, &next);
      return next;
    default:
      unhilite_all(true, true, false);
      ss_clearunused();
      SetSavevarAngleType(r.savedAngleType);
      r.state = kDone;
      return kResultDone;
  }
}

void OnEdgePick(PolyEditRecord& r, point p) {
  int32_t edge = 0;
  if (!PolyPickNear(r, edge, p, true)) return;
  r.edge = edge;
  switch (r.mode) {
    case 0:
      if (CountOf(r.ent) >= kPolyMaxVerts) {
        wrterri(kMsgPolyEditFull, true);
        return;
      }
      hi_lite(true, r.ent, false, false);
      r.state = kNewVertex;
      return;
    case 3:
      ent_draw_dl(r.ent, 0, false);
      PolyEdgeToggle(r.ent, edge);
      break;
    case 9:
      ent_draw_dl(r.ent, 0, false);
      PolyEdgeSet(r.ent, edge, 1);
      break;
    case 10:
      ent_draw_dl(r.ent, 0, false);
      PolyEdgeSet(r.ent, edge, 0);
      break;
    default: return;
  }
  ent_update(r.ent);
  ent_draw_dl(r.ent, 1, false);
}

void OnVertexPick(PolyEditRecord& r, point p) {
  int32_t vertex = 0;
  if (!PolyPickNear(r, vertex, p, false)) return;
  r.vertex = vertex;
  if (r.mode == 1) {
    PolyDeleteVertex(r.ent, vertex);
    return;
  }
  hi_lite(true, r.ent, false, false);
  r.state = kNewPosition;
}

void OnSelection(PolyEditRecord& r) {
  switch (r.state) {
    case kAllEdges:
      mode_enttype(r.iter, kEntPolygon);
      mode_enttype(r.iter, kEntSlab);
      PolyEdgesSetAll(r.iter, r.mode == 4 ? 1 : 0);
      return;
    case kReverse: {
      mode_enttype(r.iter, kEntPolygon);
      const int32_t n = PolyReverseAll(r.iter);
      std::string t = msg_get(-1822);
      strcat_int(t, 255, n);
      t += msg_get(n < 2 ? -1823 : -1824);
      wrterr(t, true);
      return;
    }
    case kConvert:
      mode_enttype(r.iter, r.slabs ? kEntSlab : kEntPolygon);
      PolyToPolylineAll(r.iter, r.slabs != 0);
      return;
    case kSlopeMenu:
      mode_enttype(r.iter, kEntPolygon);
      mode_enttype(r.iter, kEntSlab);
      ent_first(r.nextEnt, r.iter);
      SlopePass(r);
      return;
    default: return;
  }
}

}  // namespace

// ---- the operations ---------------------------------------------------------------------------

bool PolyNearestVertex(const EntRecord& e, point p, int32_t& vertex) {
  PipeCtx ctx;
  pipe_ctx_reset(ctx);
  const int32_t n = CountOf(e);
  bool found = false;
  double best = 0;
  for (int32_t i = 0; i < n; ++i) {
    point q = PolyVert(e, i);
    if (!pipe_pt_xform(ctx, q, view_matrix, false, false)) continue;
    const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (!std::isfinite(d)) continue;
    if (!found || d < best) {
      best = d;
      vertex = i + 1;
      found = true;
    }
  }
  return found;
}

bool PolyNearestEdge(const EntRecord& e, int32_t& edge, point p) {
  PipeCtx ctx;
  pipe_ctx_reset(ctx);
  const int32_t n = CountOf(e);
  bool found = false;
  double best = 0;
  for (int32_t i = 0; i < n; ++i) {
    point a = PolyVert(e, i), b = PolyVert(e, (i + 1) % n);
    if (!pipe_seg_clip(ctx, a, b, false, view_matrix)) continue;
    const double d = dis_from_seg(a, b, p);
    if (!std::isfinite(d)) continue;
    if (!found || d < best) {
      best = d;
      edge = i + 1;
      found = true;
    }
  }
  return found;
}

bool PolyNearestEdgeCopy(EntRecord e, int32_t& edge, point p) { return PolyNearestEdge(e, edge, p); }

bool poly_viewray_hit(point p, const EntRecord& e, point& hit) {
  const int32_t n = CountOf(e);
  if (n < 3) return false;
  point v[kPolyMaxVerts];
  for (int32_t i = 0; i < n; ++i) v[i] = PolyVert(e, i);
  Plane plane;
  poly_plane(v, n, plane);
  mat4 inv;
  setident(inv);
  mat_invert(CurViewMat, inv);
  point a, b;
  pnt_xform(point{p.x, p.y, p.z}, a, inv);
  pnt_xform(point{p.x, p.y, p.z + 1000}, b, inv);
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double denom = plane.A * dx + plane.B * dy + plane.C * dz;
  if (!std::isfinite(denom) || std::fabs(denom) < 1e-12) return false;
  const double t = -(plane.A * a.x + plane.B * a.y + plane.C * a.z + plane.D) / denom;
  hit = point{a.x + t * dx, a.y + t * dy, a.z + t * dz};
  return std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z);
}

void PolyEdgeToggle(EntRecord& e, int32_t edge) {
  if (edge < 1 || edge > CountOf(e)) return;
  SetEdgeFlag(e, edge - 1, EdgeFlag(e, edge - 1) ? 0 : 1);
}

void PolyEdgeSet(EntRecord& e, int32_t edge, uint8_t value) {
  if (edge < 1 || edge > CountOf(e)) return;
  SetEdgeFlag(e, edge - 1, value);
}

bool PolyInsertVertex(EntRecord& e, point p, int32_t edge) {
  const int32_t n = CountOf(e);
  if (n >= kPolyMaxVerts || edge < 1 || edge > n) return false;
  point hit;
  if (!poly_viewray_hit(p, e, hit)) return false;
  EntPolygon poly = e.poly;
  for (int32_t k = n; k > edge; --k) {
    const point q = poly.verts[k - 1];  // copied out of the packed record
    poly.verts[k] = q;
    poly.edgeflags[k] = poly.edgeflags[k - 1];
  }
  poly.verts[edge] = hit;
  poly.edgeflags[edge] = 1;
  poly.nverts = n + 1;
  e.poly = poly;
  Rewrite(e);
  return true;
}

bool PolyDeleteVertex(EntRecord& e, int32_t v) {
  const int32_t n = CountOf(e);
  if (n < 4 || v < 1 || v > n) return false;
  EntPolygon poly = e.poly;
  if (e.kind == kEntSlab && v == 1) {
    const point top = poly.top, v1 = poly.verts[0], v2 = poly.verts[1];
    poly.top = point{top.x - v1.x + v2.x, top.y - v1.y + v2.y, top.z - v1.z + v2.z};
  }
  for (int32_t k = v - 1; k < n - 1; ++k) {
    const point q = poly.verts[k + 1];  // copied out of the packed record
    poly.verts[k] = q;
    poly.edgeflags[k] = poly.edgeflags[k + 1];
  }
  poly.nverts = n - 1;
  e.poly = poly;
  Rewrite(e);
  return true;
}

bool PolyMoveVertex(EntRecord& e, int32_t v, point p) {
  const int32_t n = CountOf(e);
  if (v < 1 || v > n) return false;
  point hit;
  if (!poly_viewray_hit(p, e, hit)) return false;
  EntPolygon poly = e.poly;
  const point old = poly.verts[v - 1];
  poly.verts[v - 1] = hit;
  if (e.kind == kEntSlab && v == 1) {
    const point top = poly.top;
    poly.top = point{top.x + hit.x - old.x, top.y + hit.y - old.y, top.z + hit.z - old.z};
  }
  e.poly = poly;
  Rewrite(e);
  return true;
}

void PolyEdgesSetAll(ModeRecord& mode, uint8_t value) {
  mode_lyrlocked(mode, false);
  TimeTrackStart();
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (!IsPolygonKind(e)) continue;
    ent_draw_dl(e, 0, false);
    const int32_t n = CountOf(e);
    for (int32_t i = 0; i < n; ++i) SetEdgeFlag(e, i, value);
    ent_update(e);
    ent_draw_dl(e, 1, false);
  }
  TimeTrackStop();
}

int32_t PolyReverseAll(ModeRecord& mode) {
  mode_lyrlocked(mode, false);
  TimeTrackStart();
  int32_t count = 0;
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (e.kind != kEntPolygon) continue;
    ent_draw_dl(e, 0, false);
    ent_reverse(e);
    ent_update(e);
    ent_draw_dl(e, 1, false);
    ++count;
  }
  TimeTrackStop();
  return count;
}

namespace views3d {

int32_t PolyEditState(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolyEditRecord);
    return kResultDone;
  }
  auto& r = *static_cast<PolyEditRecord*>(*record);
  if (action == kActionEnter) {
    uint8_t slabs = 0;
    if (args && *args) std::memcpy(&slabs, *args, 1);
    r.slabs = slabs ? 1 : 0;
    r.mode = 0;
    r.state = kMain;
    r.savedAngleType = SavevarAngleType();
    LoadValues(r);
    return Show(r);
  }
  if (action == kActionCancel) {
    if (r.state == kNewVertex) PolyEdgeMark(r.ent, r.edge, 1);
    unhilite_all(true, true, false);
    ss_clearunused();
    SetSavevarAngleType(r.savedAngleType);
    Cursor().rubber_line = 0;
    r.state = kDone;
    return kResultDone;
  }
  switch (r.state) {
    case kMain:
      if (r.pick.kind != 0) PolyEditKey(r, r.pick.key);
      break;
    case kPickEdge:
      if (r.pick.kind != 0)
        PolyEditPickKey(r, r.pick.key);
      else
        OnEdgePick(r, Picked(r.pick));
      break;
    case kNewVertex:
      if (r.pick.kind != 0) {
        PolyEditPickKey(r, r.pick.key);
        break;
      }
      PolyEdgeMark(r.ent, r.edge, 1);
      hi_lite(false, r.ent, false, true);
      if (ent_get(r.ent, r.ent.addr, false)) PolyInsertVertex(r.ent, Picked(r.pick), r.edge);
      r.state = kPickEdge;
      break;
    case kPickVertex:
      if (r.pick.kind != 0)
        PolyEditPickKey(r, r.pick.key);
      else
        OnVertexPick(r, Picked(r.pick));
      break;
    case kNewPosition:
      if (r.pick.kind != 0) {
        PolyEditPickKey(r, r.pick.key);
        break;
      }
      hi_lite(false, r.ent, false, true);
      if (ent_get(r.ent, r.ent.addr, false)) PolyMoveVertex(r.ent, r.vertex, Picked(r.pick));
      r.state = kPickVertex;
      break;
    case kViewer:
    case kEscape: r.state = r.saved; break;
    case kAllEdges:
    case kReverse:
    case kConvert:
      if (r.sel.result == 0) {
        OnSelection(r);
      } else if (r.sel.key == 349) {
        r.state = kMain;
      } else if (r.sel.key == 348) {
        r.saved = r.state;
        r.state = kViewer;
      }
      break;
    case kSlopeMenu:
      if (r.sel.result == 0)
        OnSelection(r);
      else
        SlopeKey(r, r.sel.key);
      break;
    case kSlopeValue: TakeSlopeValue(r); break;
    case kSlopeRun: {
      const double v = r.value2;
      if (std::isfinite(v) && std::fabs(v) > 0 && std::fabs(v) <= kSlopeRunMax) {
        SetSavevarSlopeRun(v);
        clrerr();
        r.state = kSlopeMenu;
      } else {
        RangeError(kMsgEditRunRange, RealText(kSlopeRunMax) + ".");
      }
      break;
    }
    case kFlatEntity: {
      if (r.pick.kind != 0) {
        if (r.pick.key == 349) {
          unhilite_all(true, true, false);
          MyBitBlast();
          r.state = kSlopeMenu;
        }
        break;
      }
      int32_t edge = 0;
      if (!PolyNearestEdgeCopy(r.ent, edge, Picked(r.pick))) {
        wrterri(kMsgPolyEditNoVisible, true);
        break;
      }
      hi_lite(false, r.ent, false, true);
      ent_tiltedge(r.ent, edge);
      SlopePass(r);
      break;
    }
    default: r.state = kDone; break;
  }
  return Show(r);
}

}  // namespace views3d

void RegisterPolyEditState() { RegisterStateProc(kMenuPolyEdit3D, &views3d::PolyEditState); }

}  // namespace krvn

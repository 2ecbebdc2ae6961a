// The stretch of one entity: which of its points move with the region and
// how each kind follows. The command that runs it over the drawing is in
// stretch.cpp.
#include <cmath>

#include "core/math_constants.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "display/entity_inside.h"
#include "display/redraw.h"
#include "edit2d/fence.h"
#include "edit2d/stretch.h"
#include "geometry/matrix.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
#include "display/hatch_records.h"

namespace krvn {

namespace {


mat4 Translation(const StretchState& s) {
  mat4 t;
  settran(t, s.disp.x, s.disp.y, 0.0);
  return t;
}

// Adds the displacement, or half of it, to x and y.
void stretch_add_offset(const StretchState& s, double& x, double& y) {
  x += s.disp.x;
  y += s.disp.y;
}
void stretch_add_half(const StretchState& s, double& x, double& y) {
  x += s.disp.x / 2;
  y += s.disp.y / 2;
}

point Moved(const StretchState& s, point p) {
  stretch_add_offset(s, p.x, p.y);
  return p;
}

bool XyIn(const StretchState& s, point p) { return stretch_xy_inside(s, p.x, p.y); }

void stretch_erase_once(StretchState& s, const EntRecord& e) {
  if (s.erased) return;
  ent_draw_dl(e, 0, true);
  s.erased = 1;
  ++s.count;
}

// Moves the point when the test passes; true when it moved.
template <typename Test>
bool MoveIf(StretchState& s, const EntRecord& e, point& p, Test inside) {
  if (!inside(p)) return false;
  stretch_erase_once(s, e);
  p = Moved(s, p);
  return true;
}

void StretchEllipse(StretchState& s, EntRecord& e) {
  EntEllipse el = e.ellipse;
  if (stretch_ent_inside(s, e)) {
    stretch_erase_once(s, e);
    el.centre = Moved(s, point{el.centre});
    e.ellipse = el;
    return;
  }
  const point c{el.centre};
  const double th = el.rotang, ca = std::cos(th), sa = std::sin(th);
  const point a{c.x + el.xrad * ca, c.y + el.xrad * sa, 0.0};
  const point b{c.x - el.xrad * ca, c.y - el.xrad * sa, 0.0};
  const point cc{c.x - el.yrad * sa, c.y + el.yrad * ca, 0.0};
  const point d{c.x + el.yrad * sa, c.y - el.yrad * ca, 0.0};
  // The displacement in the ellipse's own axes.
  const double dx = s.disp.x * ca + s.disp.y * sa, dy = -s.disp.x * sa + s.disp.y * ca;
  auto take = [&](auto change) {
    stretch_erase_once(s, e);
    change();
    point m = c;
    stretch_add_half(s, m.x, m.y);
    el.centre = m;
  };
  if (XyIn(s, a)) take([&] { el.xrad = std::fabs(el.xrad + dx / 2); });
  else if (XyIn(s, b)) take([&] { el.xrad = std::fabs(el.xrad - dx / 2); });
  else if (XyIn(s, cc)) take([&] { el.yrad = std::fabs(el.yrad + dy / 2); });
  else if (XyIn(s, d)) take([&] { el.yrad = std::fabs(el.yrad - dy / 2); });
  e.ellipse = el;
}

void stretch_arc(StretchState& s, EntRecord& e) {
  EntCircle c = e.circle;
  point st{}, en{};
  double bulge = 0.0;
  arc2bulge_calc(c.centre, c.radius, c.startang, c.endang, true, st, en, bulge);
  const bool ms = stretch_pt_inside(s, st), me = stretch_pt_inside(s, en);
  if (!ms && !me) return;
  stretch_erase_once(s, e);
  if (ms) st = Moved(s, st);
  if (me) en = Moved(s, en);
  point centre{};
  double radius = 0.0, a1 = 0.0, a2 = 0.0;
  bool ccw = true;
  bulgearc_calc(st, en, bulge, centre, radius, a1, a2, ccw);
  if (!ccw) std::swap(a1, a2);
  fixangs(a1, a2);
  c.centre = point{centre.x, centre.y, point{c.centre}.z};
  c.radius = radius;
  c.startang = a1;
  c.endang = a2;
  e.circle = c;
}

void StretchDimension(StretchState& s, EntRecord& e) {
  s.dimMoved = 0;
  const bool paper = e.scaledep == 1;
  if (paper) {
    e.scaledep = 0;
    ent_scaledep(e, false, true);
    e.scaledep = 0;
  }
  std::array<point, 10> box{};
  txt_box_pts(e, box, true, false);
  EntDimension d = e.dim;
  auto move = [&](point& p) {
    stretch_erase_once(s, e);
    p = Moved(s, p);
    s.dimMoved = 1;
  };
  point p1{d.p1}, p2{d.p2}, p3{d.p3}, p4{d.p4}, p5{d.p5};
  if (d.txtplaced && XyIn(s, p5)) move(p5);
  if (XyIn(s, p1)) move(p1);
  if (XyIn(s, p2)) move(p2);
  if (XyIn(s, box[2]) || XyIn(s, box[5]) || XyIn(s, box[3])) move(p3);
  if (XyIn(s, p4)) move(p4);
  d.p1 = p1;
  d.p2 = p2;
  d.p3 = p3;
  d.p4 = p4;
  d.p5 = p5;
  if (d.hasextra) {
    const int32_t n = std::min<int32_t>(d.nextra, kDimMaxExtra);
    for (int32_t i = 0; i < n; ++i) {
      point x{d.extrapts[i]};
      if (XyIn(s, x)) {
        move(x);
        d.extrapts[i] = x;
      }
    }
  }
  e.dim = d;
  if (Read_Ini_Bool("General", "New Dimension Visible Attribute Positioning", false)) {
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    lgl_addr at = e.atrfirst;
    AtrRecord a;
    for (int32_t guard = 0; !isnil(at) && guard < 100000 && ReadAttribRecord(a, space, at); ++guard) {
      const lgl_addr next = a.next;
      const point pos{a.dispPnt};
      if (a.visible && XyIn(s, pos)) {
        stretch_erase_once(s, e);
        a.dispPnt = Moved(s, pos);
        atr_update(a);
      }
      at = next;
    }
  }
  if (paper) {
    ent_scaledep(e, true, true);
    e.scaledep = 1;
  }
  if (s.dimMoved) {
    txt_box_pts(e, box, false, false);
    EntDimension m = e.dim;
    m.measlen = std::hypot(box[3].x - box[2].x, box[3].y - box[2].y);
    e.dim = m;
  }
}

// Vertices (and a slab's top point) inside become their image; true when
// any moved.
bool stretch_poly_points(StretchState& s, const EntRecord& owner, EntRecord& p, bool extra) {
  EntPolygon g = p.poly;
  bool moved = false;
  const int32_t n = std::clamp<int32_t>(g.nverts, 0, kPolyMaxVerts);
  for (int32_t i = 0; i < n; ++i) {
    point v{g.verts[i]};
    if (!stretch_pt_inside(s, v)) continue;
    stretch_erase_once(s, owner);
    g.verts[i] = Moved(s, v);
    moved = true;
  }
  if (extra) {
    point top{g.top};
    if (stretch_pt_inside(s, top)) {
      stretch_erase_once(s, owner);
      g.top = Moved(s, top);
      moved = true;
    }
  }
  p.poly = g;
  return moved;
}

bool stretch_poly_hits(const StretchState& s, const EntRecord& p, bool extra) {
  const EntPolygon g = p.poly;
  const int32_t n = std::clamp<int32_t>(int32_t{g.nverts}, 0, kPolyMaxVerts);
  for (int32_t i = 0; i < n; ++i)
    if (stretch_pt_inside(s, point{g.verts[i]})) return true;
  return extra && stretch_pt_inside(s, point{g.top});
}

// Every void of a polygon, in chain order, with a bound on its length.
template <typename Fn>
void ForEachVoid(const EntRecord& e, Fn&& fn) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr at = e.poly.voidfirst;
  EntRecord v;
  for (int32_t guard = 0; !isnil(at) && guard < 100000 && void_read(v, at, space); ++guard) {
    const lgl_addr next = v.next;
    if (!fn(v)) return;
    at = next;
  }
}

bool PolygonHits(StretchState& s, const EntRecord& e) {
  const bool slab = e.kind == kEntSlab;
  bool hit = stretch_poly_hits(s, e, slab);
  if (!hit) ForEachVoid(e, [&](EntRecord& v) { return !(hit = stretch_poly_hits(s, v, false)); });
  s.polygonHit = hit ? 1 : 0;
  return hit;
}

void StretchPolygon(StretchState& s, EntRecord& e) {
  if (!PolygonHits(s, e)) return;
  stretch_poly_points(s, e, e, e.kind == kEntSlab);
  ForEachVoid(e, [&](EntRecord& v) {
    if (stretch_poly_points(s, e, v, false)) void_update(v);
    return true;
  });
}

// Every vertex of every boundary of a polyline, read as stored.
template <typename Fn>
void ForEachVertex(const EntRecord& e, Fn&& fn) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  bool first = true;
  lgl_addr curVoid{}, lastVert{}, firstVert{};
  for (int32_t b = 0; b < 100000 && pline_nextbound(first, e, curVoid, lastVert, firstVert); ++b) {
    lgl_addr at = firstVert;
    PvertRecord v;
    for (int32_t guard = 0; !isnil(at) && guard < 1000000 && polyvert_read(v, at, firstVert, space); ++guard) {
      if (!fn(v)) return;
      if (v.isLast || isnil(v.next)) break;
      at = v.next;
    }
  }
}

bool IsIdentity(const EntRecord& e) {
  const mat4 m = e.matrix;
  return mat_isident(m);
}

// A turned polyline moves only as a whole: every vertex inside at both its
// elevations.
bool PolylineAllInside(const StretchState& s, const EntRecord& e) {
  const mat4 m = e.matrix;
  const double z1 = e.pline.z1, z2 = e.pline.z2;
  bool all = true;
  ForEachVertex(e, [&](const PvertRecord& v) {
    for (double z : {z1, z2}) {
      point p{v.pnt.x, v.pnt.y, z}, q{};
      pnt_xform(p, q, m);
      if (!stretch_pt_inside(s, q)) return all = false;
    }
    return true;
  });
  return all;
}

bool stretch_polyline_hits(const StretchState& s, const EntRecord& e) {
  if (!IsIdentity(e)) return PolylineAllInside(s, e);
  bool hit = false;
  ForEachVertex(e, [&](const PvertRecord& v) { return !(hit = stretch_pt_inside(s, point{v.pnt})); });
  return hit;
}

// True when the entity was moved through ent_tranmat with its hatch.
bool stretch_polyline(StretchState& s, EntRecord& e) {
  bool hatchFollowed = false;
  if (IsIdentity(e)) {
    ForEachVertex(e, [&](PvertRecord& v) {
      const point p{v.pnt};
      if (stretch_pt_inside(s, p)) {
        stretch_erase_once(s, e);
        v.pnt = Moved(s, p);
        polyvert_update(v);
      }
      return true;
    });
  } else if (PolylineAllInside(s, e)) {
    stretch_erase_once(s, e);
    ent_tranmat(e, Translation(s), true, true, true, true, true, false);
    hatchFollowed = true;
  }
  AtrRecord name, ins;
  if (atr_find(e.atrfirst, "PDF2BMPNAME", name) && atr_find(e.atrfirst, "PDF2BMPINSPT", ins)) {
    const point p{ins.value.pntVal};
    if (stretch_pt_inside(s, p)) {
      stretch_erase_once(s, e);
      ins.value.pntVal = Moved(s, p);
      atr_update(ins);
    }
  }
  return hatchFollowed;
}

// The hatch origin moves with the region when it follows and lies inside.
// An entity that ent_tranmat moved with its hatch has had its origin moved
// already: it moves once. The definition is written back in either case.
void HatchTail(StretchState& s, EntRecord& e, bool followed) {
  const uint8_t follow = e.hatchopts;
  HatchRec h;
  if (!e.hatched || follow == 0 || !GetEntHatchDef(e, h)) return;
  const point o = h.origin;
  if ((follow & kHatchFollowOrigin) && !followed && stretch_pt_inside(s, o)) {
    stretch_erase_once(s, e);
    h.origin = Moved(s, o);
  }
  SetEntHatch(e, h, false);
}

// Visible attributes whose text lies wholly inside move with the region.
void AttributeTail(StretchState& s, const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr at = e.atrfirst;
  AtrRecord a;
  for (int32_t guard = 0; !isnil(at) && guard < 100000 && ReadAttribRecord(a, space, at); ++guard) {
    const lgl_addr next = a.next;
    if (a.visible) {
      EntRecord t;
      atr2text(a, t);
      if (stretch_ent_inside(s, t)) {
        stretch_erase_once(s, e);
        a.dispPnt = Moved(s, point{a.dispPnt});
        atr_update(a);
      }
    }
    at = next;
  }
}

bool IsOpening(int32_t k) { return k == kEntDoor || k == kEntWindow || k == kEntCutOut; }

TKVEntityObj* ObjectOf(EntRecord& e) {
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  return obj ? obj : objent_attach(e, e.kind, true, false);
}

// An opening that moves whole: both of its first two points, as stored,
// inside.
bool OpeningHits(const StretchState& s, const TKVEntityObj& obj) {
  point p0, p1;
  return obj.points.Count() >= 2 && obj.points.GetPoint(0, p0) && obj.points.GetPoint(1, p1) &&
         stretch_pt_inside(s, p0) && stretch_pt_inside(s, p1);
}

// The first point of the object's list that lies inside where the object
// puts it; -1 for none.
int32_t FirstObjectPointInside(const StretchState& s, const TKVEntityObj& obj) {
  for (int32_t i = 0; i < obj.points.Count(); ++i) {
    point p, t;
    if (!obj.points.GetPoint(i, p)) continue;
    obj.TransformPoint(p, t);
    if (stretch_pt_inside(s, t)) return i;
  }
  return -1;
}

// Object entities: openings that answer yes move whole; any other object
// moves each point of its list that lies inside, a rich-text object moves
// whole at its first. True when ent_tranmat moved it with its hatch.
bool StretchObject(StretchState& s, EntRecord& e) {
  TKVEntityObj* obj = ObjectOf(e);
  if (!obj) return false;
  TKRVNPointList& pts = obj->points;
  if (IsOpening(e.kind) && obj->StretchesWhole()) {
    if (!OpeningHits(s, *obj)) return false;
    stretch_erase_once(s, e);
    for (int32_t i = 0; i < pts.Count(); ++i) {
      point p;
      if (pts.GetPoint(i, p)) pts.SetPoint(i, Moved(s, p));
    }
    return false;
  }
  for (int32_t i = FirstObjectPointInside(s, *obj); i >= 0 && i < pts.Count(); ++i) {
    point p, t;
    if (!pts.GetPoint(i, p)) continue;
    obj->TransformPoint(p, t);
    if (!stretch_pt_inside(s, t)) continue;
    stretch_erase_once(s, e);
    if (e.kind == kEntRtfText) {
      ent_tranmat(e, Translation(s), true, false, true, true, true, false);
      return true;
    }
    pts.SetPoint(i, Moved(s, p));
  }
  return false;
}

bool ObjectHits(StretchState& s, const EntRecord& e) {
  EntRecord r = e;
  TKVEntityObj* obj = ObjectOf(r);
  if (!obj) return false;
  if (IsOpening(e.kind) && obj->StretchesWhole()) return OpeningHits(s, *obj);
  return FirstObjectPointInside(s, *obj) >= 0;
}

bool IsObjectKind(int32_t k) { return k >= kEntObject && k <= kEntLastObject; }

bool WholeKind(int32_t k) {
  switch (k) {
    case kEntSymbol:
    case kEntXRef:
    case kEntArc3D:
    case kEntCylinder:
    case kEntCone:
    case kEntTorus:
    case kEntSphere:
    case kEntTruncCone:
    case kEntRevolution: return true;
    default: return false;
  }
}

}  // namespace

bool stretch_xy_inside(const StretchState& s, double x, double y) {
  if (s.runMode == kStretchFence) {
    const point p{x, y, 0.0};
    return pnt_in_poly(p, s.poly, std::clamp<int32_t>(s.polyCount, 0, kFenceMaxPoints), nullptr, nullptr) == 1;
  }
  return s.corner1.x <= x && x <= s.corner2.x && s.corner1.y <= y && y <= s.corner2.y;
}

bool stretch_pt_inside(const StretchState& s, point p) {
  if (s.runMode == kStretchFence) return stretch_xy_inside(s, p.x, p.y);
  return s.corner1.x < p.x && p.x < s.corner2.x && s.corner1.y < p.y && p.y < s.corner2.y;
}

bool stretch_ent_inside(const StretchState& s, const EntRecord& e) {
  if (s.runMode == kStretchFence)
    return ent_infence2(e, s.poly, std::clamp<int32_t>(s.polyCount, 0, kFenceMaxPoints), false, s.corner1,
                        s.corner2);
  return ent_inbox(e, s.corner1, s.corner2, false, false, true);
}

void stretch_entity(StretchState& s, EntRecord& e) {
  s.erased = 0;
  s.polygonHit = 0;
  bool hatchFollowed = false;
  auto xy = [&](const point& p) { return XyIn(s, p); };
  auto pt = [&](const point& p) { return stretch_pt_inside(s, p); };
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: {
      point p1{e.line.p1}, p2{e.line.p2};
      MoveIf(s, e, p1, xy);
      MoveIf(s, e, p2, xy);
      e.line.p1 = p1;
      e.line.p2 = p2;
      break;
    }
    case kEntPoint: {
      point p{e.marker.p1};
      MoveIf(s, e, p, xy);
      e.marker.p1 = p;
      break;
    }
    case kEntCircle:
      if (stretch_ent_inside(s, e)) {
        stretch_erase_once(s, e);
        e.circle.centre = Moved(s, point{e.circle.centre});
      }
      break;
    case kEntEllipse: StretchEllipse(s, e); break;
    case kEntArc: stretch_arc(s, e); break;
    case kEntDimension: StretchDimension(s, e); break;
    case kEntText:
    case kEntAtrText:
      if (stretch_ent_inside(s, e)) {
        stretch_erase_once(s, e);
        if (!IsIdentity(e)) {
          mat4 m = e.matrix;
          catmat(m, Translation(s));
          e.matrix = m;
        } else {
          e.text.p1 = Moved(s, point{e.text.p1});
          e.text.p2 = Moved(s, point{e.text.p2});
        }
      }
      break;
    case kEntBezier:
    case kEntBSpline: {
      EntCurve c = e.curve;
      const int32_t n = std::clamp<int32_t>(c.npts, 0, kCurveMaxPoints);
      for (int32_t i = 0; i < n; ++i) {
        point p{c.pts[i]};
        if (MoveIf(s, e, p, xy)) c.pts[i] = p;
      }
      e.curve = c;
      break;
    }
    case kEntPolygon:
    case kEntSlab: StretchPolygon(s, e); break;
    case kEntBox: {
      EntBox b = e.box;
      for (int i = 0; i < 4; ++i) {
        point p{b.corners[i]};
        if (MoveIf(s, e, p, pt)) b.corners[i] = p;
      }
      e.box = b;
      break;
    }
    case kEntSpline: {
      EntSpline sp = e.spline;
      const int32_t n = std::clamp<int32_t>(sp.npts, 0, kSplineMaxPoints);
      for (int32_t i = 0; i < n; ++i) {
        point p{sp.pts[i]};
        if (MoveIf(s, e, p, pt)) sp.pts[i] = p;
      }
      if (sp.endmode == 2) {
        point t1{sp.tan1}, t2{sp.tan2};
        if (MoveIf(s, e, t1, pt)) sp.tan1 = t1;
        if (MoveIf(s, e, t2, pt)) sp.tan2 = t2;
      }
      e.spline = sp;
      break;
    }
    case kEntPatch: {
      EntPatch pa = e.patch;
      for (int i = 0; i < 16; ++i) {
        point p{pa.cpts[i]};
        if (MoveIf(s, e, p, pt)) pa.cpts[i] = p;
      }
      e.patch = pa;
      break;
    }
    case kEntPolyline: hatchFollowed = stretch_polyline(s, e); break;
    default:
      if (IsObjectKind(e.kind)) {
        hatchFollowed = StretchObject(s, e);
      } else if (WholeKind(e.kind) && stretch_ent_inside(s, e)) {
        stretch_erase_once(s, e);
        ent_tranmat(e, Translation(s), true, false, true, true, true, false);
        hatchFollowed = true;
      }
      // Construction lines and voids never stretch.
      break;
  }
  HatchTail(s, e, hatchFollowed);
  if (e.kind != kEntDimension || !Read_Ini_Bool("General", "New Dimension Visible Attribute Positioning", false))
    AttributeTail(s, e);
  if (s.erased) {
    ent_update(e);
    ent_draw_dl(e, 1, true);
  }
}

bool stretch_hits(StretchState& s, const EntRecord& e) {
  auto xy = [&](const point& p) { return XyIn(s, p); };
  auto pt = [&](const point& p) { return stretch_pt_inside(s, p); };
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: return xy(point{e.line.p1}) || xy(point{e.line.p2});
    case kEntPoint: return xy(point{e.marker.p1});
    case kEntCircle:
    case kEntEllipse:
    case kEntText:
    case kEntAtrText: return stretch_ent_inside(s, e);
    case kEntArc: {
      const EntCircle c = e.circle;
      point st{}, en{};
      double b = 0.0;
      arc2bulge_calc(c.centre, c.radius, c.startang, c.endang, true, st, en, b);
      return pt(st) || pt(en);
    }
    case kEntDimension: {
      const EntDimension d = e.dim;
      if (xy(point{d.p1}) || xy(point{d.p2}) || xy(point{d.p3})) return true;
      if (e.scaledep == 1 && xy(ent_dimpointmove(e, false, false))) return true;
      if (xy(point{d.p4}) || xy(point{d.p5})) return true;
      if (d.hasextra)
        for (int32_t i = 0; i < std::min<int32_t>(int32_t{d.nextra}, kDimMaxExtra); ++i)
          if (xy(point{d.extrapts[i]})) return true;
      return false;
    }
    case kEntBezier:
    case kEntBSpline:
      for (int32_t i = 0; i < std::clamp<int32_t>(int32_t{e.curve.npts}, 0, kCurveMaxPoints); ++i)
        if (xy(point{e.curve.pts[i]})) return true;
      return false;
    case kEntPolygon:
    case kEntSlab: return PolygonHits(s, e);
    case kEntBox:
      for (int i = 0; i < 4; ++i)
        if (pt(point{e.box.corners[i]})) return true;
      return false;
    case kEntSpline:
      for (int32_t i = 0; i < std::clamp<int32_t>(int32_t{e.spline.npts}, 0, kSplineMaxPoints); ++i)
        if (pt(point{e.spline.pts[i]})) return true;
      return e.spline.endmode == 2 && (pt(point{e.spline.tan1}) || pt(point{e.spline.tan2}));
    case kEntPatch:
      for (int i = 0; i < 16; ++i)
        if (pt(point{e.patch.cpts[i]})) return true;
      return false;
    case kEntPolyline: return stretch_polyline_hits(s, e);
    default:
      if (IsObjectKind(e.kind)) return ObjectHits(s, e);
      return WholeKind(e.kind) && stretch_ent_inside(s, e);
  }
}

}  // namespace krvn

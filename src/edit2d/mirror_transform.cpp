#include "core/math_constants.h"
#include "edit2d/mirror_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/vectors.h"
#include "display/hatch_records.h"

namespace krvn {

namespace {

// Chains of attributes and vertices are walked at most this far, so a
// damaged chain that loops cannot hold the command.
constexpr int kChainGuard = 100000;

bool NewDimAtrPositioning() {
  return Read_Ini_Bool("General", "New Dimension Visible Attribute Positioning", false);
}

point Polar(point p, double a, double d) { return point{p.x + d * std::cos(a), p.y + d * std::sin(a), p.z}; }

// Each attribute of the entity's chain, read; fn returns true when it changed
// the record, which is then written back.
template <typename Fn>
void ForEachAtr(const EntRecord& e, Fn&& fn) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  AtrRecord a;
  int guard = 0;
  for (lgl_addr at = e.atrfirst; !isnil(at) && guard < kChainGuard && ReadAttribRecord(a, space, at); ++guard) {
    atr_next(at, a);
    if (fn(a)) atr_update(a);
  }
}

void MirrorAtrPoint(const EntRecord& e, const char* name, const MirrorRec& r) {
  ForEachAtr(e, [&](AtrRecord& a) {
    if (AtrName(a) != name) return false;
    const point p = a.value.pntVal;
    a.value.pntVal = mirror_point(p, r);
    return true;
  });
}

void MirrorArc(EntRecord& e, const MirrorRec& r) {
  const point c = e.circle.centre;
  const double rad = e.circle.radius;
  double s = e.circle.startang, en = e.circle.endang, m = (s + en) / 2.0;
  const point c2 = mirror_point(c, r);
  auto dir = [&](double a) {
    const point q = mirror_point(Polar(c, a, rad), r);
    return vec_angle(q.x - c2.x, q.y - c2.y);
  };
  s = dir(s);
  en = dir(en);
  m = dir(m);
  if (!betweenang(m, s, en)) std::swap(s, en);
  for (int guard = 0; en < s && guard < 4; ++guard) en += kTwoPi;
  e.circle.centre = c2;
  e.circle.startang = s;
  e.circle.endang = en;
}

void MirrorEllipse(EntRecord& e, const MirrorRec& r) {
  const point c = e.ellipse.centre;
  const point q = mirror_point(Polar(c, e.ellipse.rotang, e.ellipse.xrad), r);
  const point c2 = mirror_point(c, r);
  e.ellipse.centre = c2;
  e.ellipse.rotang = vec_angle(q.x - c2.x, q.y - c2.y);
  const double s = e.ellipse.startang, en = e.ellipse.endang;
  e.ellipse.startang = kTwoPi - en;
  e.ellipse.endang = kTwoPi - s;
}

void MirrorText(EntRecord& e, const MirrorRec& r) {
  const bool keep = SavevarKeepTextReadable();
  mat4 T = e.matrix;
  const double a = mat_rotang(T) + e.text.angle;
  mat4 ident;
  setident(ident);
  if (keep && !mat_mirror2d(T) && ang_leftward(a)) {
    e.readable = 1;
    ent_trantextb(e, T);
    e.matrix = ident;
  } else if (keep && mat_mirror2d(T)) {
    e.readable = 1;
    ent_trantext(e, T, false);
    e.matrix = ident;
  }
  e.readable = keep ? 1 : 0;
  if (!keep) {
    mat4 m = e.matrix;
    catmat(m, r.matrix);
    e.matrix = m;
  } else {
    ent_trantext(e, r.matrix, false);
  }
}

void MirrorDimension(EntRecord& e, const MirrorRec& r) {
  const bool paper = e.scaledep == 1;
  if (paper) ent_scaledep(e, false, true);
  if (e.dim.txtmode == 0) {
    std::array<point, 10> pts{};
    txt_box_pts(e, pts, false, false);
    double a = angle(pts[2], pts[3]) + kPi;
    angnormalize(a);
    if (a >= kTwoPi) a -= kTwoPi;
    e.dim.txtangle = a;
    e.dim.txtmode = 3;
  }
  e.dim.p1 = mirror_point(point(e.dim.p1), r);
  e.dim.p2 = mirror_point(point(e.dim.p2), r);
  e.dim.p3 = mirror_point(point(e.dim.p3), r);
  if (e.dim.txtplaced) dim_trantext(e, r.matrix);
  else e.dim.p4 = mirror_point(point(e.dim.p4), r);
  MirrorAtrPoint(e, kDimAtrFirstPoint1, r);
  MirrorAtrPoint(e, kDimAtrFirstPoint3, r);
  if (e.dim.txtmode == 3) {
    const point p0{0, 0, 0};
    const point p1 = Polar(p0, e.dim.txtangle, 100.0);
    e.dim.txtangle = angle(mirror_point(p0, r), mirror_point(p1, r));
  }
  if (e.dim.hasextra) {
    const int32_t extra = e.dim.nextra;  // a copy: the record is packed
    const int n = std::clamp<int>(extra, 0, kDimMaxExtra);
    for (int i = 0; i < n; ++i) e.dim.extrapts[i] = mirror_point(point(e.dim.extrapts[i]), r);
  }
  if (NewDimAtrPositioning()) {
    ForEachAtr(e, [&](AtrRecord& a) {
      if (!a.visible) return false;
      const point p = a.dispPnt;
      a.dispPnt = mirror_point(p, r);
      return true;
    });
  }
  if (paper) ent_scaledep(e, true, true);
  int32_t token = 0;
  UndoBeginNested(GetCurrentUndoBuf(), token);
  pipe_draw_ent(e);
  UndoEndNested(GetCurrentUndoBuf(), token);
}

// A PDF page placed as a bitmap keeps its insertion point at the upper left
// corner of its extent.
void PdfAnchorToExtent(const EntRecord& e) {
  AtrRecord name;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  if (!atr_findin(space, e.atrfirst, "PDF2BMPNAME", name)) return;
  AtrRecord ins;
  if (!atr_findin(space, e.atrfirst, "PDF2BMPINSPT", ins)) return;
  point lo, hi;
  if (!ent_extent_measure(e, lo, hi, 0, true)) return;
  const point old = ins.value.pntVal;
  ins.value.pntVal = point{lo.x, hi.y, old.z};
  atr_update(ins);
}

void MirrorPolyline(EntRecord& e, const MirrorRec& r) {
  mat4 m = e.matrix;
  if (!mat_isident(m)) {
    ent_tranmat(e, r.matrix, !isnil(e.addr), false, false, true, true, true);
    return;
  }
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  bool firstCall = true;
  lgl_addr curVoid{}, lastVert{}, firstVert{};
  int bounds = 0;
  while (bounds++ < kChainGuard && pline_nextbound(firstCall, e, curVoid, lastVert, firstVert)) {
    PvertRecord v;
    int guard = 0;
    for (lgl_addr at = firstVert; !isnil(at) && guard < kChainGuard && polyvert_read(v, at, firstVert, space);
         ++guard) {
      const lgl_addr next = v.next;
      v.pnt = mirror_point(point(v.pnt), r);
      if (v.shape == kPvertArc) v.bulge = -v.bulge;
      polyvert_update(v);
      if (eq_lgl_addr(at, lastVert)) break;
      at = next;
    }
  }
  PdfAnchorToExtent(e);
}

bool IsInstanceOrObject(int kind) {
  return kind == kEntSymbol || kind == kEntXRef || (kind >= kEntObject && kind <= kEntLastObject);
}

// Shown attributes are placed as texts would be: readable, at the reflected
// insertion point.
void MirrorShownAtrs(const EntRecord& e, const MirrorRec& r) {
  ForEachAtr(e, [&](AtrRecord& a) {
    if (!a.visible) return false;
    EntRecord t;
    EntInitDefault(t, kEntText, 0);
    atr2text(a, t);
    if (t.text.text.len == 0) t.text.text.set(" ");
    ent_trantext(t, r.matrix, true);
    a.dispPnt = t.text.p1;
    a.dispGeom[1] = t.text.angle;
    return true;
  });
}

// The hatch follows the reflection by its own follow bits: the origin is
// reflected, and the angle becomes the direction of the reflected origin
// and far point. The general transform left the hatch alone for this.
void MirrorHatch(EntRecord& e, const MirrorRec& r) {
  const uint8_t follow = e.hatchopts;
  HatchRec h;
  if (!e.hatched || follow == 0 || !GetEntHatchDef(e, h)) return;
  const point o = h.origin;
  const double a = h.angle;
  const point o2 = mirror_point(o, r);
  const point f2 = mirror_point(Polar(o, a, 100.0), r);
  if (follow & kHatchFollowOrigin) h.origin = o2;
  if (follow & kHatchFollowAngle) h.angle = angle(o2, f2);
  SetEntHatch(e, h, false);
}

}  // namespace

void mirror_matrix(mat4& M, point p1, point p2) {
  const double a = atan2_snap(p2.x - p1.x, p2.y - p1.y);
  settran(M, -p1.x, -p1.y, -p1.z);
  catrotate(M, -a, 2);
  catscale(M, 1.0, -1.0, 1.0);
  catrotate(M, a, 2);
  cattran(M, p1.x, p1.y, p1.z);
  for (auto& row : M.m)
    for (double& v : row)
      if (std::fabs(v) < 1e-6) v = 0.0;
}

bool mirror_rec_init(point p1, point p2, uint8_t textFlag, MirrorRec& r) {
  const double dx = p1.x - p2.x, dy = p1.y - p2.y;
  const double len = std::sqrt(std::fabs(dx * dx + dy * dy));
  if (!(len > kMirrorPointTol)) return false;  // also refuses coordinates that are not numbers
  r.first = p1;
  r.second = p2;
  r.length = len;
  r.angle = vec_angle(dx, dy);
  r.textFlag = textFlag;
  mirror_matrix(r.matrix, p1, p2);
  return true;
}

void mirror_pt(double& x, double& y, const MirrorRec& r) {
  const point a = r.first, b = r.second;
  const double t = ((a.x - b.x) * (x - b.x) + (a.y - b.y) * (y - b.y)) / r.length;
  const double fx = b.x + t * std::cos(r.angle), fy = b.y + t * std::sin(r.angle);
  x = 2.0 * fx - x;
  y = 2.0 * fy - y;
}

point mirror_point(point p, const MirrorRec& r) {
  mirror_pt(p.x, p.y, r);
  return p;
}

void mirror_ent(EntRecord& e, const MirrorRec& r) {
  const int kind = e.kind;
  const bool keep = SavevarKeepTextReadable();
  switch (kind) {
    case kEntLine:
    case kEntConstLine:
      e.line.p1 = mirror_point(point(e.line.p1), r);
      e.line.p2 = mirror_point(point(e.line.p2), r);
      break;
    case kEntCircle: e.circle.centre = mirror_point(point(e.circle.centre), r); break;
    case kEntBezier:
    case kEntBSpline: {
      const int32_t count = e.curve.npts;  // a copy: the record is packed
      const int n = std::clamp<int>(count, 0, kCurveMaxPoints);
      for (int i = 0; i < n; ++i) e.curve.pts[i] = mirror_point(point(e.curve.pts[i]), r);
      break;
    }
    case kEntArc: MirrorArc(e, r); break;
    case kEntEllipse: MirrorEllipse(e, r); break;
    case kEntText:
    case kEntAtrText: MirrorText(e, r); break;
    case kEntDimension: MirrorDimension(e, r); break;
    case kEntPolyline: MirrorPolyline(e, r); break;
    case kEntPlainText:
      if (keep) ent_trantext(e, r.matrix, false);
      else ent_tranmat(e, r.matrix, !isnil(e.addr), false, false, true, true, true);
      e.readable = keep ? 1 : 0;
      break;
    default:
      if (kind < kEntKindMin || kind > kEntKindMax) return;
      if (IsInstanceOrObject(kind)) e.readable = keep ? 1 : 0;
      ent_tranmat(e, r.matrix, !isnil(e.addr), false, false, true, true, true);
      break;
  }
  MirrorHatch(e, r);
  if (kind != kEntDimension || !NewDimAtrPositioning()) MirrorShownAtrs(e, r);
}

}  // namespace krvn

#include "core/math_constants.h"
#include "database/entity_transform.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "core/angles.h"
#include "core/distances.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/dimension_scale.h"
#include "database/entity_init.h"
#include "database/entity_planes.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/undo_control.h"
#include "database/upcalls.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "database/xref_clip_boundary.h"

namespace krvn {

namespace {


// Offsets of the point arrays of the record: the points of a packed record
// are not aligned, so they are copied as bytes.
constexpr size_t kCurvePts = offsetof(EntRecord, curve.pts);
constexpr size_t kPolyVerts = offsetof(EntRecord, poly.verts);
constexpr size_t kSplinePts = offsetof(EntRecord, spline.pts);
constexpr size_t kPatchPts = offsetof(EntRecord, patch.cpts);
constexpr size_t kBoxPts = offsetof(EntRecord, box.corners);
constexpr size_t kDimExtra = offsetof(EntRecord, dim.extrapts);

point PtAt(const EntRecord& e, size_t base, int i) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + base + static_cast<size_t>(i) * sizeof(point), sizeof p);
  return p;
}
void SetPtAt(EntRecord& e, size_t base, int i, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + base + static_cast<size_t>(i) * sizeof(point), &p, sizeof p);
}

int32_t CurveCount(const EntRecord& e) { return std::clamp<int32_t>(int32_t{e.curve.npts}, 0, kCurveMaxPoints); }
int32_t PolyCount(const EntRecord& e) { return std::clamp<int32_t>(int32_t{e.poly.nverts}, 0, kPolyMaxVerts); }
int32_t SplineCount(const EntRecord& e) { return std::clamp<int32_t>(int32_t{e.spline.npts}, 0, kSplineMaxPoints); }
int32_t DimExtraCount(const EntRecord& e) {
  return e.dim.hasextra ? std::clamp<int32_t>(int32_t{e.dim.nextra}, 0, kDimMaxExtra) : 0;
}

// Adds a to an angle, then takes 2 pi off while it is at least 2 pi.
// A stored angle far outside one turn (a damaged record) must not spin a
// subtracting loop: both go through the one normalisation that bounds it.
double AddAngle(double x, double a) {
  double r = x + a;
  if (r >= kTwoPi) angnorm2pi(r);
  return r;
}
double Norm2Pi(double a) {
  angnorm2pi(a);
  return a;
}

point RotPlan(point p, const RotRecord& r) {
  const double dx = p.x - r.centre.x, dy = p.y - r.centre.y;
  return point{r.centre.x + dx * r.cosa - dy * r.sina, r.centre.y + dx * r.sina + dy * r.cosa, p.z};
}
point ScalePlan(point p, point b, point s) { return point{b.x + (p.x - b.x) * s.x, b.y + (p.y - b.y) * s.y, p.z}; }
point Scale3(point p, point b, point s) {
  return point{b.x + (p.x - b.x) * s.x, b.y + (p.y - b.y) * s.y, b.z + (p.z - b.z) * s.z};
}
double ScaleZ(double z, point b, point s) { return b.z + (z - b.z) * s.z; }
point XformPlan(point p, const mat4& M) {
  point r = p;
  pnt_xform_xy(p, r, M);
  return r;
}
point Xform3(point p, const mat4& M) {
  point r;
  pnt_xform(p, r, M);
  return r;
}
// The z of M applied to (0, 0, z).
double XformZ(double z, const mat4& M) { return Xform3(point{0, 0, z}, M).z; }

bool finite3(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// ---- owned chains, read whole before anything is written -------------------------------------

// The owned records an operation may write, read before the record is
// changed. A chain counts as sound when every member could be read, no link
// loops and its last member is the one the owner names.
struct Owned {
  TKVAddrSpace* space = nullptr;
  std::vector<AtrRecord> atrs;
  std::vector<bool> atrChanged;
  std::vector<PvertRecord> verts;  // polyline outline, then each void's
  std::vector<EntRecord> voids;    // voids of polygons and slabs (kind 28)
};

bool ReadAtrChain(TKVAddrSpace* space, lgl_addr first, lgl_addr last, std::vector<AtrRecord>& out) {
  if (isnil(first)) return true;
  ChainWalkGuard guard;
  lgl_addr a = first;
  AtrRecord r;
  while (!isnil(a)) {
    if (!guard.Visit(a) || !ReadAttribRecord(r, space, a)) return false;
    out.push_back(r);
    a = r.next;
  }
  return eq_lgl_addr(out.back().addr, last);
}

bool ReadVertChain(TKVAddrSpace* space, lgl_addr first, lgl_addr last, std::vector<PvertRecord>& out) {
  if (isnil(first)) return true;
  std::vector<PvertRecord> c = polyvert_readchain(space, first);
  if (c.empty() || !isnil(c.back().next) || !eq_lgl_addr(c.back().addr, last)) return false;
  out.insert(out.end(), c.begin(), c.end());
  return true;
}

// Reads each void of the chain from first to last with read(void, addr),
// which takes what it needs of it.
template <typename F>
bool ReadVoidChain(TKVAddrSpace* space, lgl_addr first, lgl_addr last, F read) {
  if (isnil(first)) return true;
  const std::vector<lgl_addr> addrs = VoidChainAddrs(space, first);
  if (addrs.empty() || !eq_lgl_addr(addrs.back(), last)) return false;
  for (const lgl_addr& a : addrs) {
    EntRecord v;
    if (!read(v, a)) return false;
  }
  return true;
}

bool ReadPlineVoids(TKVAddrSpace* space, const EntRecord& e, std::vector<PvertRecord>& out) {
  return ReadVoidChain(space, e.pline.voidfirst, e.pline.voidlast, [&](EntRecord& v, lgl_addr a) {
    return plvoid_read(v, a, space) && ReadVertChain(space, v.pline.vfirst, v.pline.vlast, out);
  });
}

bool ReadPolyVoids(TKVAddrSpace* space, const EntRecord& e, std::vector<EntRecord>& out) {
  return ReadVoidChain(space, e.poly.voidfirst, e.poly.voidlast, [&](EntRecord& v, lgl_addr a) {
    if (!void_read(v, a, space)) return false;
    out.push_back(v);
    return true;
  });
}

enum OwnedParts { kOwnAtrs = 1, kOwnVerts = 2, kOwnVoids = 4 };

// Reads the parts asked for; false (reported) when one is damaged. A record
// of no live space owns nothing that could be read.
bool LoadOwned(const EntRecord& e, int parts, Owned& o) {
  o.space = AddrSpaceFromId(e.space);
  if (!o.space) return true;
  bool ok = true;
  if (parts & kOwnAtrs) ok = ok && ReadAtrChain(o.space, e.atrfirst, e.atrlast, o.atrs);
  if ((parts & kOwnVerts) && e.kind == kEntPolyline) {
    ok = ok && ReadVertChain(o.space, e.pline.vfirst, e.pline.vlast, o.verts) && ReadPlineVoids(o.space, e, o.verts);
  }
  if ((parts & kOwnVoids) && (e.kind == kEntPolygon || e.kind == kEntSlab)) {
    ok = ok && ReadPolyVoids(o.space, e, o.voids);
  }
  o.atrChanged.assign(o.atrs.size(), false);
  if (!ok) wrterri(kMsgTransformDamaged, true);
  return ok;
}

bool Refuse() {
  wrterri(kMsgTransformNotFinite, true);
  return false;
}

AtrRecord* FindAtr(Owned& o, const char* name, size_t* index = nullptr) {
  for (size_t i = 0; i < o.atrs.size(); ++i) {
    std::string n = AtrName(o.atrs[i]);
    if (n.size() == std::strlen(name) && strncasecmp(n.c_str(), name, n.size()) == 0) {
      if (index) *index = i;
      return &o.atrs[i];
    }
  }
  return nullptr;
}

// Changes the point value of a named attribute.
template <typename F>
void ChangeAtrPoint(Owned& o, const char* name, F f) {
  size_t i = 0;
  if (AtrRecord* a = FindAtr(o, name, &i)) {
    const point p = a->value.pntVal;
    a->value.pntVal = f(p);
    o.atrChanged[i] = true;
  }
}

// Every shown attribute: f changes it.
template <typename F>
void ChangeShownAtrs(Owned& o, F f) {
  for (size_t i = 0; i < o.atrs.size(); ++i) {
    if (!o.atrs[i].visible) continue;
    f(o.atrs[i]);
    o.atrChanged[i] = true;
  }
}

void WriteAtrs(Owned& o) {
  for (size_t i = 0; i < o.atrs.size(); ++i)
    if (o.atrChanged[i]) atr_update(o.atrs[i]);
}

template <typename F>
void WriteVerts(Owned& o, F f) {
  for (PvertRecord& v : o.verts) {
    f(v);
    polyvert_update(v);
  }
}

bool HasPdfImage(Owned& o) { return FindAtr(o, "PDF2BMPNAME") && FindAtr(o, "PDF2BMPINSPT"); }

// The image insertion point of a polyline carrying a PDF image becomes the
// left x and top y of its new extent.
void PdfImageToExtent(const EntRecord& e) {
  Owned o;
  if (!LoadOwned(e, kOwnAtrs, o) || !HasPdfImage(o)) return;
  point lo, hi;
  if (!ent_extent_measure(e, lo, hi, 0, true)) return;
  ChangeAtrPoint(o, "PDF2BMPINSPT", [&](point p) { return point{lo.x, hi.y, p.z}; });
  WriteAtrs(o);
}

// The arrow head size of an arrow polyline times f.
void ScaleArrow(const EntRecord& e, double f) {
  AtrRecord arrow;
  if (!ent_getarrow(e, arrow)) return;
  uint8_t* area = reinterpret_cast<uint8_t*>(&arrow) + offsetof(AtrRecord, dispPnt);
  Put(area, 4, Get<double>(area, 4) * f);
  atr_update(arrow);
}

void HatchStep(const EntRecord& e, bool hatch, const mat4& originM, double addAngle, double scaleFactor) {
  if (!hatch || !e.hatched || e.hatchopts == 0) return;
  const uint8_t opts = e.hatchopts;
  mat4 ident;
  setident(ident);
  Styles().HatchFollow(e, (opts & 2) ? originM : ident, (opts & 4) ? addAngle : 0.0,
                       (opts & 8) ? scaleFactor : 1.0);
}

bool IsIdentity(const EntRecord& e) {
  mat4 m = e.matrix;
  return mat_isident(m);
}

// M appended to the entity's own matrix.
void AppendMatrix(EntRecord& e, const mat4& M) {
  mat4 m = e.matrix;
  catmat(m, M);
  e.matrix = m;
}

bool IsRichTextObject(const EntRecord& /*e*/) {
  // Rich-text objects are not part of the store yet: a plain text object has
  // none, and its operations leave it alone as they do without one.
  return false;
}

// Dimension sizes to drawing units for the length of an operation.
class DimSizesInDrawingUnits {
 public:
  explicit DimSizesInDrawingUnits(EntRecord& e) : e_(e), on_(e.kind == kEntDimension && e.scaledep == 1) {
    if (on_) ent_scaledep(e_, false, true);
  }
  ~DimSizesInDrawingUnits() {
    if (on_) ent_scaledep(e_, true, true);
  }
  DimSizesInDrawingUnits(const DimSizesInDrawingUnits&) = delete;
  DimSizesInDrawingUnits& operator=(const DimSizesInDrawingUnits&) = delete;

 private:
  EntRecord& e_;
  bool on_;
};

// Applies f to p1..p5 and the extra points of a dimension.
template <typename F>
void DimPoints(EntRecord& e, F f, bool withP4 = true) {
  e.dim.p1 = f(point(e.dim.p1));
  e.dim.p2 = f(point(e.dim.p2));
  e.dim.p3 = f(point(e.dim.p3));
  if (withP4) e.dim.p4 = f(point(e.dim.p4));
  e.dim.p5 = f(point(e.dim.p5));
  for (int i = 0; i < DimExtraCount(e); ++i) SetPtAt(e, kDimExtra, i, f(PtAt(e, kDimExtra, i)));
}

// How a plan operation took an entity of the kinds it shares.
enum class Stepped { kRefused, kPoints, kMatrix };

// The steps move, rotate and scale share. plan maps the points of the kinds
// drawn in plan (whose elevations are fields of their own), space the points
// of lines and of a polyline's vertices, z each elevation; cat appends the
// operation to the matrix of an ellipse or a text placed by one, and M is
// the whole operation for the kinds that take it as a matrix. kPoints: the
// kind's own points changed, and the caller adds what the operation does to
// its angles and sizes.
template <typename Plan, typename Space, typename Z, typename Cat>
Stepped StepPlanKind(EntRecord& e, Owned& o, const mat4& M, Plan plan, Space space, Z z, Cat cat) {
  switch (e.kind) {
    case kEntLine:
    case kEntConstLine:
      e.line.p1 = space(point(e.line.p1));
      e.line.p2 = space(point(e.line.p2));
      return Stepped::kPoints;
    case kEntCircle:
    case kEntArc:
      e.circle.centre = plan(point(e.circle.centre));
      e.circle.z1 = z(e.circle.z1);
      e.circle.z2 = z(e.circle.z2);
      return Stepped::kPoints;
    case kEntBezier:
    case kEntBSpline:
      for (int i = 0; i < CurveCount(e); ++i) SetPtAt(e, kCurvePts, i, plan(PtAt(e, kCurvePts, i)));
      e.curve.z1 = z(e.curve.z1);
      e.curve.z2 = z(e.curve.z2);
      return Stepped::kPoints;
    case kEntEllipse:
    case kEntText: {
      mat4 m = e.matrix;
      mat_cleanup(m);
      e.matrix = m;
      if (!mat_isident(m)) {
        cat(m);
        e.matrix = m;
        return Stepped::kMatrix;
      }
      if (e.kind == kEntEllipse) {
        e.ellipse.centre = plan(point(e.ellipse.centre));
        e.ellipse.z1 = z(e.ellipse.z1);
        e.ellipse.z2 = z(e.ellipse.z2);
        return Stepped::kPoints;
      }
      [[fallthrough]];
    }
    case kEntAtrText:
      // Texts and attribute texts share the first fields of their records.
      e.text.p1 = plan(point(e.text.p1));
      e.text.p2 = plan(point(e.text.p2));
      e.text.z1 = z(e.text.z1);
      e.text.z2 = z(e.text.z2);
      return Stepped::kPoints;
    case kEntPolyline:
      if (IsIdentity(e)) {
        e.pline.z1 = z(e.pline.z1);
        e.pline.z2 = z(e.pline.z2);
        WriteVerts(o, [&](PvertRecord& pv) { pv.pnt = space(point(pv.pnt)); });
        return Stepped::kPoints;
      }
      [[fallthrough]];
    default:
      return ent_tranmat(e, M, false, false, false, true, true, false) ? Stepped::kMatrix : Stepped::kRefused;
  }
}

}  // namespace

RotRecord MakeRotRecord(point centre, double angle) {
  return RotRecord{std::cos(angle), std::sin(angle), centre, angle};
}

void mat_decompose(const mat4& M, MatParts& d) {
  d.origin = Xform3(point{0, 0, 0}, M);
  const point ex = Xform3(point{1, 0, 0}, M), ey = Xform3(point{0, 1, 0}, M), ez = Xform3(point{0, 0, 1}, M);
  d.scales = point{pnt_dist(ex, d.origin), pnt_dist(ey, d.origin), pnt_dist(ez, d.origin)};
  point z;
  mat_zaxis(M, z);
  const bool vertical = std::fabs(z.x) < 1e-12 && std::fabs(z.y) < 1e-12;
  d.turn = vertical ? Norm2Pi(std::atan2(ex.y - d.origin.y, ex.x - d.origin.x)) : 0.0;
}

bool mat_finite(const mat4& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(M.m[r][c])) return false;
  return true;
}

// ---- move --------------------------------------------------------------------------------------

bool ent_movein(EntRecord& e, point v, bool hatch) {
  if (!finite3(v)) return Refuse();
  if (e.kind == kEntPlainText && !IsRichTextObject(e)) return true;
  Owned o;
  if (!LoadOwned(e, kOwnAtrs | (e.kind == kEntPolyline && IsIdentity(e) ? kOwnVerts : 0), o)) return false;
  auto movePlan = [&](point p) { return point{p.x + v.x, p.y + v.y, p.z}; };
  mat4 T;
  settran(T, v.x, v.y, v.z);
  auto move3 = [&](point p) { return Xform3(p, T); };
  switch (e.kind) {
    case kEntDimension:
      DimPoints(e, movePlan);
      e.dim.z1 = e.dim.z1 + v.z;
      e.dim.z2 = e.dim.z2 + v.z;
      ChangeAtrPoint(o, kDimAtrFirstPoint1, movePlan);
      ChangeAtrPoint(o, kDimAtrFirstPoint3, movePlan);
      Display().EntRegenerate(e);
      break;
    case kEntPlainText:
      // The rich-text object's first point moves (IsRichTextObject).
      break;
    default:
      if (StepPlanKind(e, o, T, movePlan, move3, [&](double z) { return z + v.z; },
                       [&](mat4& m) { cattran(m, v.x, v.y, v.z); }) == Stepped::kRefused)
        return false;
      if (e.kind == kEntPolyline && HasPdfImage(o)) ChangeAtrPoint(o, "PDF2BMPINSPT", move3);
      break;
  }
  HatchStep(e, hatch, T, 0.0, 1.0);
  ChangeShownAtrs(o, [&](AtrRecord& a) {
    const point p = a.dispPnt;
    a.dispPnt = Xform3(p, T);
  });
  WriteAtrs(o);
  return true;
}

// ---- rotate ------------------------------------------------------------------------------------

bool ent_rotatein(EntRecord& e, RotRecord& r, bool hatch) {
  if (!std::isfinite(r.angle) || !std::isfinite(r.cosa) || !std::isfinite(r.sina) || !finite3(r.centre))
    return Refuse();
  r.centre.z = 0.0;
  if (e.kind == kEntPlainText && !IsRichTextObject(e)) return true;
  const int kind = e.kind;
  if (kind == kEntNone || kind == kEntVoid || kind == kEntUnused29 || kind == kEntObject) return true;
  Owned o;
  if (!LoadOwned(e, kOwnAtrs | (kind == kEntPolyline && IsIdentity(e) ? kOwnVerts : 0), o)) return false;
  const RotRecord rr = r;
  auto rot = [&](point p) { return RotPlan(p, rr); };
  mat4 R;
  setrotabout(R, r.centre, 2, r.angle);
  switch (kind) {
    case kEntDimension: {
      DimSizesInDrawingUnits inDrawing(e);
      if (e.dim.txtmode == 0 || e.dim.txtmode == 1) {
        // The dimension line's current direction: a right angle to the line
        // from the first measured point to its foot, or the mode's own angle
        // when the point lies on the line.
        std::array<point, 4> g;
        dim_geometry(e, g);
        const double a = pnt_dist(g[0], g[2]) > 1e-9
                             ? Norm2Pi(angle(g[0], g[2]) + M_PI / 2.0)
                             : dim_textangle(e.dim.txtmode, point(e.dim.p1), point(e.dim.p2), e.dim.txtangle);
        e.dim.txtangle = a;
        e.dim.txtmode = 3;
      }
      DimPoints(e, rot);
      ChangeAtrPoint(o, kDimAtrFirstPoint1, rot);
      ChangeAtrPoint(o, kDimAtrFirstPoint3, rot);
      e.dim.txtangle = AddAngle(e.dim.txtangle, r.angle);
      if (e.dim.txtplaced) e.dim.txtangle2 = AddAngle(e.dim.txtangle2, r.angle);
      dim_settxtmode(e);
      break;
    }
    case kEntPlainText:
      break;
    default: {
      const Stepped stepped = StepPlanKind(e, o, R, rot, rot, [](double z) { return z; },
                                           [&](mat4& m) { catrotabout(m, r.centre, 2, r.angle); });
      if (stepped == Stepped::kRefused) return false;
      if (stepped != Stepped::kPoints) break;
      if (kind == kEntArc) {
        e.circle.startang = AddAngle(e.circle.startang, r.angle);
        e.circle.endang = AddAngle(e.circle.endang, r.angle);
      } else if (kind == kEntEllipse) {
        e.ellipse.rotang = AddAngle(e.ellipse.rotang, r.angle);
      } else if (kind == kEntText) {
        e.text.angle = AddAngle(e.text.angle, r.angle);
      } else if (kind == kEntAtrText) {
        e.atext.angle = AddAngle(e.atext.angle, r.angle);
      }
      break;
    }
  }
  if (kind == kEntDimension) Display().EntRegenerate(e);
  HatchStep(e, hatch, R, r.angle, 1.0);
  ChangeShownAtrs(o, [&](AtrRecord& a) {
    a.dispPnt = rot(point(a.dispPnt));
    a.dispGeom[1] = AddAngle(a.dispGeom[1], r.angle);
  });
  WriteAtrs(o);
  if (kind == kEntPolyline) PdfImageToExtent(e);
  return true;
}

// ---- scale -------------------------------------------------------------------------------------

bool ent_scale(EntRecord& e, point b, point s, bool hatch) {
  if (!finite3(b) || !finite3(s)) return Refuse();
  const int kind = e.kind;
  if (kind == kEntPlainText && !IsRichTextObject(e)) return true;
  if (kind == kEntConstLine || kind == kEntVoid || kind == kEntUnused29 || kind == kEntObject) return true;
  Owned o;
  if (!LoadOwned(e, kOwnAtrs | (kind == kEntPolyline && IsIdentity(e) ? kOwnVerts : 0), o)) return false;
  const double meanPlan = (s.x + s.y) / 2.0;
  auto plan = [&](point p) { return ScalePlan(p, b, s); };
  auto scale3 = [&](point p) { return Scale3(p, b, s); };
  mat4 S;
  mat_setscaleabout(S, b, s.x, s.y, s.z);
  switch (kind) {
    case kEntDimension: {
      {
        DimSizesInDrawingUnits inDrawing(e);
        DimPoints(e, plan);
        ChangeAtrPoint(o, kDimAtrFirstPoint1, plan);
        ChangeAtrPoint(o, kDimAtrFirstPoint3, plan);
        e.dim.dimtxtsz = e.dim.dimtxtsz * meanPlan;
        e.dim.dimexo1 = e.dim.dimexo1 * meanPlan;
        e.dim.dimexo2 = e.dim.dimexo2 * meanPlan;
        e.dim.dimexe = e.dim.dimexe * meanPlan;
        e.dim.dimdli = e.dim.dimdli * meanPlan;
        e.dim.dimmovr = e.dim.dimmovr * meanPlan;
        e.dim.dmtxtoff = e.dim.dmtxtoff * meanPlan;
        std::array<point, 4> g;
        dim_geometry(e, g);
        e.dim.measlen = pnt_dist(g[2], g[3]);
      }
      const bool started = UndoStartTransaction();
      Display().EntRegenerate(e);
      if (started) UndoEndTransaction();
      break;
    }
    case kEntPlainText:
      break;
    default: {
      const Stepped stepped = StepPlanKind(e, o, S, plan, scale3, [&](double z) { return ScaleZ(z, b, s); },
                                           [&](mat4& m) { mat_catscaleabout(m, b, s.x, s.y, s.z); });
      if (stepped == Stepped::kRefused) return false;
      if (kind == kEntPolyline) {
        ScaleArrow(e, meanPlan);
        if (HasPdfImage(o)) ChangeAtrPoint(o, "PDF2BMPINSPT", scale3);
      }
      if (stepped != Stepped::kPoints) break;
      if (kind == kEntCircle || kind == kEntArc) {
        e.circle.radius = e.circle.radius * s.x;
      } else if (kind == kEntEllipse) {
        e.ellipse.xrad = e.ellipse.xrad * s.x;
        e.ellipse.yrad = e.ellipse.yrad * s.y;
      } else if (kind == kEntText) {
        e.text.size = e.text.size * s.x;
      } else if (kind == kEntAtrText) {
        e.atext.size = e.atext.size * s.x;
      }
      break;
    }
  }
  HatchStep(e, hatch, S, 0.0, meanPlan);
  ChangeShownAtrs(o, [&](AtrRecord& a) {
    a.dispPnt = plan(point(a.dispPnt));
    a.dispGeom[0] = a.dispGeom[0] * s.x;
  });
  WriteAtrs(o);
  return true;
}

// ---- matrix ------------------------------------------------------------------------------------

namespace {

// The clip box and the boundary chunks of an instance follow M.
void TransformClipBox(Owned& o, const mat4& M) {
  size_t iMin = 0, iMax = 0;
  AtrRecord* lo = FindAtr(o, "KV-XCLIP_MIN", &iMin);
  AtrRecord* hi = FindAtr(o, "KV-XCLIP_MAX", &iMax);
  if (!lo || !hi) return;
  point a = lo->value.pntVal, b = hi->value.pntVal;
  box_order(a, b);
  const double z = a.z;
  point ta = Xform3(point{a.x, a.y, z}, M), tb = Xform3(point{b.x, b.y, b.z}, M);
  box_order(ta, tb);
  lo->value.pntVal = ta;
  hi->value.pntVal = tb;
  o.atrChanged[iMin] = o.atrChanged[iMax] = true;
  // The boundary is kept in the holder's coordinates: it moves along.
  for (size_t i = 0; i < o.atrs.size(); ++i)
    if (xclipIsChunkName(AtrName(o.atrs[i])) && xclipChunkTransform(o.atrs[i], M)) o.atrChanged[i] = true;
}

}  // namespace

bool ent_tranmat(EntRecord& e, const mat4& M, bool update, bool attribute, bool hatch, bool matrix, bool clip,
                 bool object) {
  if (!mat_finite(M)) return Refuse();
  const int kind = e.kind;
  const bool instance = kind == kEntSymbol || kind == kEntXRef;
  int parts = 0;
  if (attribute || (instance && clip)) parts |= kOwnAtrs;
  if (kind == kEntPolyline) parts |= kOwnVerts | kOwnAtrs;
  if (kind == kEntPolygon || kind == kEntSlab) parts |= kOwnVoids;
  Owned o;
  if (!LoadOwned(e, parts, o)) return false;
  auto x3 = [&](point p) { return Xform3(p, M); };
  switch (kind) {
    case kEntPoint:
      e.marker.p1 = x3(point(e.marker.p1));
      break;
    case kEntLine3D:
      e.line.p1 = x3(point(e.line.p1));
      e.line.p2 = x3(point(e.line.p2));
      break;
    case kEntSymbol:
    case kEntXRef:
      if (matrix) AppendMatrix(e, M);
      if (clip) TransformClipBox(o, M);
      break;
    case kEntArc3D:
    case kEntCylinder:
    case kEntCone:
    case kEntTorus:
    case kEntSphere:
    case kEntTruncCone:
    case kEntRevolution:
      AppendMatrix(e, M);
      break;
    case kEntPolygon:
    case kEntSlab: {
      for (EntRecord& v : o.voids) {
        for (int i = 0; i < PolyCount(v); ++i) SetPtAt(v, kPolyVerts, i, x3(PtAt(v, kPolyVerts, i)));
        v.poly.top = x3(point(v.poly.top));
        void_update(v);
      }
      for (int i = 0; i < PolyCount(e); ++i) SetPtAt(e, kPolyVerts, i, x3(PtAt(e, kPolyVerts, i)));
      e.poly.top = x3(point(e.poly.top));
      if (kind == kEntPolygon && mat_mirror2d(M)) ent_reverse(e);
      break;
    }
    case kEntSpline:
      for (int i = 0; i < SplineCount(e); ++i) SetPtAt(e, kSplinePts, i, x3(PtAt(e, kSplinePts, i)));
      if (e.spline.endmode == 2) {
        e.spline.tan1 = x3(point(e.spline.tan1));
        e.spline.tan2 = x3(point(e.spline.tan2));
      }
      break;
    case kEntPatch:
      for (int i = 0; i < 16; ++i) SetPtAt(e, kPatchPts, i, x3(PtAt(e, kPatchPts, i)));
      break;
    case kEntBox:
      for (int i = 0; i < 4; ++i) SetPtAt(e, kBoxPts, i, x3(PtAt(e, kBoxPts, i)));
      break;
    case kEntPolyline:
      AppendMatrix(e, M);
      if (ent_isplan(e)) pline_bakematrix(e);
      break;
    default:
      if (kind >= kEntObject && kind <= kEntLastObject) {
        TKVEntityObj* obj = ObjectFromId(e.obj.obj);
        if (!obj) obj = objent_attach(e, kind, true, false);
        if (obj) {
          obj->Transform(M);
          (void)object;
        }
      }
      break;
  }
  if (update) ent_update(e);
  if (kind == kEntPolyline) PdfImageToExtent(e);
  MatParts d;
  mat_decompose(M, d);
  HatchStep(e, hatch, M, d.turn, (d.scales.x + d.scales.y) / 2.0);
  if (attribute) {
    ChangeShownAtrs(o, [&](AtrRecord& a) {
      const point p = a.dispPnt;
      a.dispPnt = x3(p);
    });
  }
  // The PDF image point was written by PdfImageToExtent: keep its record.
  if (kind == kEntPolyline) {
    size_t i = 0;
    if (FindAtr(o, "PDF2BMPINSPT", &i)) o.atrChanged[i] = false;
  }
  WriteAtrs(o);
  return true;
}

// ---- text --------------------------------------------------------------------------------------

namespace {

bool Opposed(double a, double b) {
  const double d = std::fabs(Norm2Pi(a) - Norm2Pi(b));
  return std::fabs(M_PI - d) <= M_PI / 2.0 - 1e-9;
}

// Readable placement of a transformed text. The text box's corners c are
// transformed; the new angle is the transformed baseline's, turned over when
// it would read upside down; the justification is chosen so that the
// insertion point names the same place of the box as before.
void TextReadable(EntRecord& e, const mat4& M, bool keepVertical) {
  MatParts d;
  mat_decompose(M, d);
  if (e.optbytes[1] == 1) {
    if (keepVertical) {
      e.text.angle = e.text.angle - d.turn;
      return;
    }
    e.text.angle = 0.0;
    ent_scale(e, point{0, 0, 0}, d.scales, true);
    ent_movein(e, d.origin, true);
    return;
  }
  std::array<point, 4> c;
  txt_extent(e, c);
  const double mean = (d.scales.x + d.scales.y) / 2.0;
  e.text.size = e.text.size * mean;
  e.text.z1 = e.text.z1 + d.origin.z;
  e.text.z2 = e.text.z2 + d.origin.z;
  e.text.angle = Norm2Pi(e.text.angle);
  for (point& p : c) p = XformPlan(p, M);
  const point p1 = XformPlan(point(e.text.p1), M), p2 = XformPlan(point(e.text.p2), M);
  double a = Norm2Pi(angle(c[0], c[1]));
  bool turned = false;
  if (a > M_PI / 2.0 + M_PI / 180.0 && a <= 3.0 * M_PI / 2.0 + M_PI / 180.0) {
    a = Norm2Pi(a + M_PI);
    turned = true;
  }
  // The box in the new frame.
  const double ux = std::cos(a), uy = std::sin(a);
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  for (const point& p : c) {
    const double u = (p.x - c[0].x) * ux + (p.y - c[0].y) * uy;
    const double v = -(p.x - c[0].x) * uy + (p.y - c[0].y) * ux;
    umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
  }
  // Whether the box's up direction now points down in the new frame.
  const bool upFlipped = Opposed(angle(c[0], c[3]), a + M_PI / 2.0);
  uint8_t h = e.text.halign, v = e.text.valign;
  if (turned) {
    if (h == 0) h = 2;
    else if (h == 2) h = 0;
  }
  if (!keepVertical && upFlipped) {
    if (v < 2) v = 3;
    else if (v == 3) v = 0;
  }
  auto boxPoint = [&](double fu, double fv) {
    const double u = umin + fu * (umax - umin), w = vmin + fv * (vmax - vmin);
    return point{c[0].x + u * ux - w * uy, c[0].y + u * uy + w * ux, point(e.text.p1).z};
  };
  const double fu = h == 2 ? 1.0 : (h == 1 || h == 4) ? 0.5 : 0.0;
  const double fv = v == 3 ? 1.0 : v == 2 ? 0.5 : 0.0;
  if (h == 3 || h == 5) {
    const bool swap = turned || (!keepVertical && upFlipped);
    e.text.p1 = swap ? p2 : p1;
    e.text.p2 = swap ? p1 : p2;
  } else {
    e.text.p1 = boxPoint(fu, fv);
    e.text.p2 = p2;
  }
  e.text.angle = a;
  e.text.halign = h;
  e.text.valign = v;
}

}  // namespace

void ent_trantext(EntRecord& e, const mat4& M, bool /*keepEnd*/) {
  if (e.kind != kEntText && e.kind != kEntAtrText) return;
  if (!mat_finite(M)) {
    Refuse();
    return;
  }
  TextReadable(e, M, false);
}

void ent_trantextb(EntRecord& e, const mat4& M) {
  if (e.kind != kEntText && e.kind != kEntAtrText) return;
  if (!mat_finite(M)) {
    Refuse();
    return;
  }
  TextReadable(e, M, true);
}

void dim_trantext(EntRecord& e, const mat4& M) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.p1 = point{e.dim.p4};
  t.text.size = e.dim.dimtxtsz;
  t.text.angle = e.dim.txtangle2;
  t.text.slant = e.dim.dmslant;
  t.text.aspect = e.dim.dmaspct;
  t.text.text.set(cvdisst(e.dim.measlen));
  t.text.z1 = e.dim.z1;
  t.text.z2 = e.dim.z2;
  t.text.font.set(e.dim.dimfont.str());
  t.text.fontkind = e.dim.fontkind;
  ent_trantext(t, M, true);
  e.dim.p4 = point{t.text.p1};
  e.dim.txtangle2 = t.text.angle;
}

int32_t ObjApplyXformToDependents(const EntRecord& /*wall*/, const mat4& /*M*/) { return 0; }

// ---- any kind -----------------------------------------------------------------------------------

namespace {

// Scale about the origin, rotate about it by the turn, move by the origin's
// image: the plan form of a transformation that does not mirror.
bool ScaleRotateMove(EntRecord& e, const MatParts& d) {
  if (!ent_scale(e, point{0, 0, 0}, d.scales, false)) return false;
  RotRecord r = MakeRotRecord(point{0, 0, 0}, d.turn);
  if (!ent_rotatein(e, r, false)) return false;
  return ent_movein(e, d.origin, false);
}

// An angle of an ellipse's own parameter for a point.
double EllipseParam(point p, point centre, double rot, double xr, double yr) {
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  const double c = std::cos(rot), s = std::sin(rot);
  const double u = dx * c + dy * s, v = -dx * s + dy * c;
  return Norm2Pi(std::atan2(yr != 0.0 ? v / yr : v, xr != 0.0 ? u / xr : u));
}

}  // namespace

bool ent_tranany(EntRecord& e, const mat4& M, bool r, bool k, uint8_t solid) {
  if (!mat_finite(M)) return Refuse();
  MatParts d;
  mat_decompose(M, d);
  const bool mirror = mat_mirror2d(M);
  const double mean = (d.scales.x + d.scales.y) / 2.0;
  const int kind = e.kind;
  if (ent_transable(kind)) {
    if (!ent_tranmat(e, M, false, true, false, true, true, k)) return false;
  } else {
    switch (kind) {
      case kEntLine:
        e.kind = kEntLine3D;
        {
          const bool ok = ent_tranmat(e, M, false, true, false, true, true, false);
          e.kind = kEntLine;
          if (!ok) return false;
        }
        break;
      case kEntText:
      case kEntAtrText: {
        const double newAngle = e.text.angle + d.turn;
        if (mirror && !k) {
          AppendMatrix(e, M);
        } else if (mirror && r && k) {
          ent_trantext(e, M, false);
        } else if (r && ((ang_leftward(Norm2Pi(newAngle)) && k) || (kind == kEntText && e.optbytes[1] == 1))) {
          ent_trantextb(e, M);
        } else {
          e.text.angle = Norm2Pi(e.text.angle);
          std::array<point, 4> c;
          txt_extent(e, c);
          for (point& p : c) p = XformPlan(p, M);
          e.text.p1 = XformPlan(point(e.text.p1), M);
          const bool boxMirrored = crossz(c[0], c[1], c[3]) <= -1e-10;
          e.text.angle = boxMirrored ? Norm2Pi(angle(c[1], c[0])) : Norm2Pi(angle(c[0], c[1]));
          e.text.size = e.text.size * mean;
          e.text.z1 = XformZ(e.text.z1, M);
          e.text.z2 = XformZ(e.text.z2, M);
          e.text.p2 = XformPlan(point(e.text.p2), M);
          if (boxMirrored && e.text.halign == 0) e.text.p1 = c[1];
          else if (boxMirrored && e.text.halign == 2) e.text.p1 = c[0];
        }
        break;
      }
      case kEntCircle:
      case kEntArc: {
        const point c0 = e.circle.centre;
        const double rad = e.circle.radius, s = e.circle.startang, en = e.circle.endang;
        auto at = [&](double a) { return point{c0.x + rad * std::cos(a), c0.y + rad * std::sin(a), c0.z}; };
        const point c1 = XformPlan(c0, M);
        const point ps = XformPlan(at(s), M), pe = XformPlan(at(en), M), pm = XformPlan(at((s + en) / 2.0), M);
        e.circle.centre = point{c1.x, c1.y, XformZ(e.circle.z1, M)};
        e.circle.radius = rad * mean;
        if (kind == kEntArc) {
          double a1 = angle(c1, ps), a2 = angle(c1, pe);
          const double am = Norm2Pi(angle(c1, pm));
          fixangs(a1, a2);
          // The mid point decides which way round the arc runs.
          double t = am;
          while (t < a1) t += kTwoPi;
          if (t > a2) {
            a1 = angle(c1, pe);
            a2 = angle(c1, ps);
            fixangs(a1, a2);
          }
          e.circle.startang = a1;
          e.circle.endang = a2;
        }
        e.circle.z1 = XformZ(e.circle.z1, M);
        e.circle.z2 = XformZ(e.circle.z2, M);
        break;
      }
      case kEntEllipse: {
        const point c0 = e.ellipse.centre;
        const double xr = e.ellipse.xrad, yr = e.ellipse.yrad, rot = e.ellipse.rotang;
        const double cr = std::cos(rot), sr = std::sin(rot);
        auto at = [&](double t) {
          const double u = xr * std::cos(t), v = yr * std::sin(t);
          return point{c0.x + u * cr - v * sr, c0.y + u * sr + v * cr, c0.z};
        };
        const point c1 = XformPlan(c0, M);
        const point axis = XformPlan(at(0.0), M);
        const double s = e.ellipse.startang, en = e.ellipse.endang;
        const double newRot = Norm2Pi(angle(c1, axis));
        if (mirror) {
          e.ellipse.startang = Norm2Pi(kTwoPi - en);
          e.ellipse.endang = kTwoPi - s;
          if (e.ellipse.endang <= e.ellipse.startang) e.ellipse.endang = e.ellipse.endang + kTwoPi;
          e.ellipse.xrad = xr * d.scales.x;
          e.ellipse.yrad = yr * d.scales.y;
        } else {
          const point ps = XformPlan(at(s), M), pe = XformPlan(at(en), M);
          e.ellipse.xrad = xr * d.scales.x;
          e.ellipse.yrad = yr * d.scales.y;
          const bool full = std::fabs(en - s - kTwoPi) < 1e-12 || std::fabs(en - s) < 1e-12;
          if (!full) {
            double a1 = EllipseParam(ps, c1, newRot, e.ellipse.xrad, e.ellipse.yrad);
            double a2 = EllipseParam(pe, c1, newRot, e.ellipse.xrad, e.ellipse.yrad);
            fixangs(a1, a2);
            e.ellipse.startang = a1;
            e.ellipse.endang = a2;
          }
        }
        e.ellipse.centre = point{c1.x, c1.y, XformZ(c0.z, M)};
        e.ellipse.rotang = newRot;
        e.ellipse.z1 = XformZ(e.ellipse.z1, M);
        e.ellipse.z2 = XformZ(e.ellipse.z2, M);
        break;
      }
      case kEntDimension:
        if (mirror) {
          Owned o;
          if (!LoadOwned(e, kOwnAtrs, o)) return false;
          {
            DimSizesInDrawingUnits inDrawing(e);
            if (e.dim.txtmode == 0 || e.dim.txtmode == 1) {
              e.dim.txtangle = dim_textangle(e.dim.txtmode, point(e.dim.p1), point(e.dim.p2), e.dim.txtangle);
              e.dim.txtmode = 3;
            }
            auto plan = [&](point p) { return XformPlan(p, M); };
            e.dim.p1 = plan(point(e.dim.p1));
            e.dim.p2 = plan(point(e.dim.p2));
            e.dim.p3 = plan(point(e.dim.p3));
            ChangeAtrPoint(o, kDimAtrFirstPoint1, plan);
            ChangeAtrPoint(o, kDimAtrFirstPoint3, plan);
            if (e.dim.txtmode == 3) {
              const double a = e.dim.txtangle;
              const point o0 = XformPlan(point{0, 0, 0}, M), o1 = XformPlan(point{std::cos(a), std::sin(a), 0}, M);
              e.dim.txtangle = Norm2Pi(angle(o0, o1));
            }
            for (int i = 0; i < DimExtraCount(e); ++i) SetPtAt(e, kDimExtra, i, plan(PtAt(e, kDimExtra, i)));
            if (e.dim.txtplaced) dim_trantext(e, M);
          }
          WriteAtrs(o);
        } else if (!ScaleRotateMove(e, d)) {
          return false;
        }
        e.readable = k ? 1 : 0;
        break;
      case kEntBezier:
      case kEntBSpline:
        for (int i = 0; i < CurveCount(e); ++i) SetPtAt(e, kCurvePts, i, XformPlan(PtAt(e, kCurvePts, i), M));
        e.curve.z1 = XformZ(e.curve.z1, M);
        e.curve.z2 = XformZ(e.curve.z2, M);
        break;
      case kEntPlainText:
      case kEntRtfText:
        // Only a rich-text object turns and mirrors; a plain text object
        // without one is placed by scale, rotation and move.
        if (!IsRichTextObject(e) && !ScaleRotateMove(e, d)) return false;
        e.readable = k ? 1 : 0;
        break;
      default:
        if (!ScaleRotateMove(e, d)) return false;
        e.readable = k ? 1 : 0;
        break;
    }
  }
  HatchStep(e, true, M, d.turn, mean);
  if (r && (kind == kEntCylinder || kind == kEntCone || kind == kEntTorus || kind == kEntSphere ||
            kind == kEntTruncCone || kind == kEntRevolution || kind == kEntSymbol || kind == kEntXRef ||
            kind == kEntPatch)) {
    e.optbytes[3] = solid;
  }
  return true;
}

// ---- thin entries ------------------------------------------------------------------------------

bool ent_move(EntRecord& e, point v) { return ent_movein(e, v, true); }

bool ent_rotate(EntRecord& e, point centre, double a) {
  RotRecord r = MakeRotRecord(centre, a);
  return ent_rotatein(e, r, true);
}

bool ent_enlarge(EntRecord& e, point base, point factors) { return ent_scale(e, base, factors, true); }

bool ent_tran(EntRecord& e, const mat4& M, bool attrs, bool update) {
  return ent_tranmat(e, M, update, attrs, true, true, true, false);
}

bool ent_tranok(int32_t kind) { return ent_transable(kind); }

}  // namespace krvn

// The per-entity writer of the DXF export and its geometric kinds.
#include "exchange/dwg/export_entities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/math_constants.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "display/curve_draw.h"
#include "display/entity_draw.h"
#include "exchange/dwg/dxf_geometry.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_annotation.h"
#include "exchange/dwg/export_hatch.h"
#include "exchange/dwg/export_polyface.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/export_tables.h"
#include "exchange/dwg/export_xref_bind.h"
#include "exchange/dwg/kv_names.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "display/hatch_generator.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/pline_widths.h"
#include "display/hatch_records.h"
#include "processing3d/tessellation/tess_contract.h"
#include "core/drawing_state.h"

namespace krvn::dxf {

namespace {

struct EntityState {
  lgl_addr currentLayer = NilAddr();
  lgl_addr written = NilAddr();  // a stored entity written already with the one before it
  int32_t pieces = 0;            // above 0 while pieces of an entity are written
  int32_t openPolyline = 0;  // 1 and up: segments become vertices of the open POLYLINE
  bool firstSegment = true;
  ExportEntityRec polyline;  // the common part of the open POLYLINE
};

EntityState& EntState() {
  static EntityState s;
  return s;
}

TKVAddrSpace* SpaceOfEnt(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space ? space : ActiveAddrSpace();
}

bool FindAtr(const EntRecord& e, std::string_view name, AtrRecord& a) {
  return atr_findin(SpaceOfEnt(e), e.atrfirst, name, a);
}

bool Marker(const EntRecord& e, std::string_view name) {
  AtrRecord a;
  return FindAtr(e, name, a) && a.atrtype == kAtrInteger && a.value.intVal == 1;
}

bool IntAtr(const EntRecord& e, std::string_view name, int32_t& v) {
  AtrRecord a;
  if (!FindAtr(e, name, a) || a.atrtype != kAtrInteger) return false;
  v = a.value.intVal;
  return true;
}

bool RealAtr(const EntRecord& e, std::string_view name, double& v) {
  AtrRecord a;
  if (!FindAtr(e, name, a)) return false;
  if (a.atrtype == kAtrInteger) v = a.value.intVal;
  else v = a.value.realVal;
  return std::isfinite(v);
}

bool PointAtr(const EntRecord& e, std::string_view name, point& v) {
  AtrRecord a;
  if (!FindAtr(e, name, a) || a.atrtype != kAtrPoint) return false;
  const point value = a.value.pntVal;
  v = value;
  return true;
}

double ExpScale() { return ExportScale(); }
bool Flatten() { return DwgExportSettings().flatten; }
int32_t Release() { return DwgExportSettings().releaseCode; }

// A polyline's width type and its constant width in the file's units. The
// import reads widths in the drawing's units, converted as the coordinates
// are, so they go back out converted as the coordinates are.
int32_t PolylineWidthType(const EntRecord& e, double& constant) {
  int32_t widthType = 0;
  IntAtr(e, kKvWidthType.name, widthType);
  constant = 0;
  if (widthType == 1 && RealAtr(e, kKvConstWidth.name, constant)) constant /= ExpScale();
  return widthType;
}

// The widths of the segment vertex i (from 0) starts, in the file's units.
void VertexWidths(const EntRecord& e, size_t i, ExportVertex& v) {
  point w{0, 0, 0};
  PointAtr(e, KvNumberedName(kKvVertexWidth, static_cast<int>(i + 1)), w);
  v.startWidth = w.x / ExpScale();
  v.endWidth = w.y / ExpScale();
}

// The lineweight the entity was read with while its weight is still the
// one the import gave for it (by layer: for its layer's lineweight), else
// the weight's own.
int32_t ExportEntityLineWeight(const EntRecord& e) {
  int32_t kept = 0;
  if (isnil(e.atrfirst) || !IntAtr(e, kKvLineWeight.name, kept)) return ExportLineWeightOf(e.weight);
  int32_t drawn = kept;
  if (kept == -1) {
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    LyrRecord l;
    drawn = space && ReadLayerRecord(space, e.layer, l) ? ExportLayerLineWeight(space, l) : -3;
  }
  return DxfWeightFromLineWeight(drawn) == e.weight ? kept : ExportLineWeightOf(e.weight);
}

void CommonPart(const EntRecord& e, ExportEntityRec& rec) {
  rec = ExportEntityRec{};
  rec.layer = ExportLayerOf(e.layer);
  // The layer's own line type is named by the layer.
  rec.lineType = ExportEntityLinetypeName(e.ltype, e.layer);
  rec.lineTypeScale = e.spacing / ExpScale();
  rec.colour = e.color;
  rec.lineWeight = ExportEntityLineWeight(e);
}

point XformPt(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

// The unit vector of a difference, scaled first so no component exceeds 1.
point DirectionOf(point d) {
  const double big = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
  if (big > 1) d = point{d.x / big, d.y / big, d.z / big};
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len < 1e-6) return d;
  return point{d.x / len, d.y / len, d.z / len};
}

// World to the object coordinate system of the normal (the identity when
// it cannot be built): the inverse of the OCS matrix, which takes OCS
// coordinates to world ones.
mat4 WorldToOcs(point n) {
  mat4 ocs;
  setident(ocs);
  point normal = n;
  OcsFromNormal(normal, ocs);
  mat4 inv;
  bool singular = false;
  double det = 0;
  mat_invert_det(ocs, inv, det, singular);
  if (singular) setident(inv);
  return inv;
}

// A point with thickness along the line from p1 to p2.
void PointWithThickness(point p1, point p2, ExportEntityRec& rec) {
  const point n = DirectionOf(point{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z});
  const mat4 toOcs = WorldToOcs(n);
  const point a = XformPt(p1, toOcs);
  const point b = XformPt(p2, toOcs);
  // A DXF point lies in world coordinates; only its thickness runs along
  // the extrusion.
  rec.type = kExpPoint;
  rec.p[0] = ExportPoint(p1);
  rec.hasExtrusion = true;
  rec.extrusion = n;
  rec.thickness = Flatten() ? 0 : (b.z - a.z) / ExpScale();
}

bool FullTurn(double start, double end, double tolerance) { return std::fabs(end - start - kTwoPi) <= tolerance; }

void CircleOrArc(ExportEntityRec& rec, double start, double end, bool circle) {
  rec.type = circle ? kExpCircle : kExpArc;
  rec.startAngle = start;
  rec.endAngle = end;
}

// Kinds 13 and 16 in the plane of their own matrix.
void Arc3D(const EntRecord& e, ExportEntityRec& rec) {
  point normal, insertion, scales;
  double rotation = 0;
  const mat4 m = e.matrix;
  InsertDecompose(m, normal, insertion, scales, rotation);
  rec.hasExtrusion = true;
  rec.extrusion = normal;
  // The insertion point of the decomposition is in the plane's system already.
  rec.p[0] = ExportPoint(insertion);
  const bool cylinder = e.kind == kEntCylinder;
  const double radius = cylinder ? e.cyl.radius : e.arc3d.radius;
  const double start = (cylinder ? e.cyl.startang : e.arc3d.startang) + rotation;
  const double end = (cylinder ? e.cyl.endang : e.arc3d.endang) + rotation;
  rec.radius = radius * std::fabs(scales.x) / ExpScale();
  if (cylinder) {
    CircleOrArc(rec, start, end, !(std::fabs(end - start - kTwoPi) > 1e-12));
    rec.thickness = Flatten() ? 0 : e.cyl.height * std::fabs(scales.z) / ExpScale();
  } else {
    CircleOrArc(rec, start, end, FullTurn(start, end, 1e-6));
  }
}

double NormAngle(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

void Ellipse(const EntRecord& e, ExportEntityRec& rec) {
  double a = std::fabs(e.ellipse.xrad);
  double b = std::fabs(e.ellipse.yrad);
  if (a < 1e-6) a = 1;
  if (b < 1e-6) b = 1;
  double start = NormAngle(e.ellipse.startang);
  double end = NormAngle(e.ellipse.endang);
  const double span = std::fabs(e.ellipse.endang - e.ellipse.startang);
  if (std::fabs(start - end) <= 1e-6 || std::fabs(span - kTwoPi) <= 1e-6) {
    start = 0;
    end = kTwoPi;
  }
  point centre = e.ellipse.centre;
  centre.z = e.ellipse.z1;
  rec.type = kExpEllipse;
  rec.p[0] = ExportPoint(centre);
  const double r = e.ellipse.rotang;
  const double s = ExpScale();
  if (a >= b) {
    rec.startAngle = start;
    rec.endAngle = end;
    rec.p[1] = point{a * std::cos(r) / s, a * std::sin(r) / s, 0};
    rec.ratio = b / a;
  } else {
    rec.p[1] = point{b * std::cos(r + kPi / 2) / s, b * std::sin(r + kPi / 2) / s, 0};
    auto quarter = [](double t) {
      const double q = t - kPi / 2;
      return NormAngle(std::atan2(std::sin(q), std::cos(q)));
    };
    const bool whole = start == 0 && end == kTwoPi;
    rec.startAngle = whole ? 0 : quarter(start);
    rec.endAngle = whole ? kTwoPi : quarter(end);
    rec.ratio = a / b;
  }
}

// A spline kept whole on a point entity, or on an instance whose matrix
// places it; false when nothing is written.
bool Spline(const EntRecord& e, ExportEntityRec& rec, const mat4* m = nullptr) {
  // An affine map moves a B-spline with its control points, its weights
  // unchanged; tangents are directions and take only the linear part.
  auto place = [m](point p) { return m ? XformPt(p, *m) : p; };
  auto turn = [m, &place](point t) {
    if (!m) return t;
    const point o = place(point{0, 0, 0}), q = place(t);
    return point{q.x - o.x, q.y - o.y, q.z - o.z};
  };
  int32_t n = 0;
  if (Release() < kRelease14 || !IntAtr(e, kKvNumPt.name, n) || n <= 1) return false;
  const bool control = Marker(e, kKvControl.name);
  rec.type = kExpSpline;
  rec.pointCount = control ? -n : n;
  int32_t v = 0;
  rec.degree = IntAtr(e, kKvDegree.name, v) ? v : 3;
  rec.splineFlags = IntAtr(e, kKvFlag.name, v) ? v : 8;
  for (int32_t i = 1; i <= n; ++i) {
    point p{0, 0, 0};
    PointAtr(e, KvNumberedName(kKvSplinePoint, i), p);
    rec.points.push_back(ExportPoint(place(p)));
  }
  point t{0, 0, 0};
  if (PointAtr(e, kKvStartTan.name, t)) rec.startTangent = ExportPoint(turn(t));
  t = point{0, 0, 0};
  if (PointAtr(e, kKvEndTan.name, t)) rec.endTangent = ExportPoint(turn(t));
  RealAtr(e, kKvKnotTol.name, rec.knotTolerance);
  RealAtr(e, kKvFitTol.name, rec.fitTolerance);
  RealAtr(e, kKvCtrlTol.name, rec.controlTolerance);
  int32_t knots = 0;
  if (IntAtr(e, kKvNumKnots.name, knots))
    for (int32_t i = 1; i <= knots && i <= kKvLastNumber; ++i) {
      double k = 0;
      RealAtr(e, KvNumberedName(kKvKnot, i), k);
      rec.knots.push_back(k);
    }
  int32_t weights = 0;
  if (IntAtr(e, kKvWeights.name, weights))
    for (int32_t i = 1; i <= weights && i <= kKvLastNumber; ++i) {
      double w = 0;
      RealAtr(e, KvNumberedName(kKvWeight, i), w);
      rec.weights.push_back(w);
    }
  return true;
}

// A polyline the import made of a SPLINE goes out as that SPLINE while it
// is unhatched and its ends lie where the spline's do; one moved or
// changed at an end goes out as the polyline it now is.
bool SplinePolyline(const EntRecord& e, ExportEntityRec& rec) {
  int32_t n = 0;
  if (e.hatched != 0 || !Marker(e, kKvSpline.name) || !IntAtr(e, kKvNumPt.name, n) || n < 2 || n > kKvLastNumber)
    return false;
  point first, last;
  if (!PointAtr(e, KvNumberedName(kKvSplinePoint, 1), first) || !PointAtr(e, KvNumberedName(kKvSplinePoint, n), last))
    return false;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  const std::vector<PvertRecord> v = polyvert_readchain(space, e.pline.vfirst);
  if (v.size() < 2) return false;
  mat4 m = e.matrix;
  auto near = [](point a, point b) {
    const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    return std::fabs(a.x - b.x) <= 1e-6 * scale && std::fabs(a.y - b.y) <= 1e-6 * scale;
  };
  const point start = XformPt(v.front().pnt, m), end = XformPt(v.back().pnt, m);
  if (!near(start, first)) return false;
  if (e.pline.closed == 0 && !near(end, last)) return false;
  return Spline(e, rec);
}

// A SOLID's triangles as the import makes them: level, filled, unhatched
// three-corner polygons without voids, the first with its second edge
// hidden, the second (corners 2, 4, 3 of the SOLID) with its third.
bool SolidTriangle(const EntRecord& e, bool second) {
  if (e.kind != kEntPolygon || e.poly.nverts != 3 || !isnil(e.poly.voidfirst) || e.hatched != 0) return false;
  const uint8_t a = e.poly.edgeflags[0], b = e.poly.edgeflags[1], c = e.poly.edgeflags[2];
  if (second ? !(a != 0 && b != 0 && c == 0) : !(a != 0 && b == 0 && c != 0)) return false;
  const point p0 = e.poly.verts[0], p1 = e.poly.verts[1], p2 = e.poly.verts[2];
  if (p0.z != p1.z || p1.z != p2.z) return false;
  AtrRecord fill;
  return FindAtr(e, kFillAtrName, fill);
}

bool SamePt(point a, point b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A SOLID that the import split into triangles goes back as one SOLID: the
// first triangle and, when the next entity of the chain is its second,
// that one with it (which the walk then passes over).
bool SolidRecord(const EntRecord& e, ExportEntityRec& rec) {
  if (!SolidTriangle(e, false)) return false;
  const point a = e.poly.verts[0], b = e.poly.verts[1], c = e.poly.verts[2];
  point d = c;
  EntRecord next;
  if (EntState().pieces == 0 && !isnil(e.next) && ent_getin(next, SpaceOfEnt(e), e.next, false) &&
      SolidTriangle(next, true) && eq_lgl_addr(next.layer, e.layer) && next.color == e.color &&
      next.ltype == e.ltype) {
    const point n0 = next.poly.verts[0], n1 = next.poly.verts[1], n2 = next.poly.verts[2];
    if (SamePt(n0, b) && SamePt(n2, c)) {
      d = n1;
      EntState().written = next.addr;
    }
  }
  AtrRecord fill;
  if (FindAtr(e, kFillAtrName, fill)) {
    const TKVFillData data = TKVFillData::FromText(AtrString(fill));
    if (data.fillColour >= 1 && data.fillColour <= 255) rec.colour = data.fillColour;
  }
  rec.type = kExpSolid;
  rec.p[0] = ExportPoint(a);
  rec.p[1] = ExportPoint(b);
  rec.p[2] = ExportPoint(c);
  rec.p[3] = ExportPoint(d);
  return true;
}

// Polygon as LINE with thickness, 3DFACE, or faces of its split.
bool Face(const EntRecord& e, ExportEntityRec& rec) {
  const int32_t n = e.poly.nverts;
  const bool voids = !isnil(e.poly.voidfirst);
  if (n < 3 && !voids) return true;  // type 0
  const point A = e.poly.verts[0], B = e.poly.verts[1], C = e.poly.verts[2];
  point D = C;
  if (n >= 4) {
    const point fourth = e.poly.verts[3];
    D = fourth;
  }
  if (Marker(e, kKvLine.name) && n == 4 && !voids && B.x - A.x == C.x - D.x && B.y - A.y == C.y - D.y &&
      D.z - A.z == C.z - B.z) {
    const point up{D.x - A.x, D.y - A.y, D.z - A.z};
    const point nvec = DirectionOf(up);
    // A DXF line's ends lie in world coordinates.
    rec.type = kExpLine;
    rec.p[0] = ExportPoint(A);
    rec.p[1] = ExportPoint(B);
    rec.hasExtrusion = true;
    rec.extrusion = nvec;
    const double along = up.x * nvec.x + up.y * nvec.y + up.z * nvec.z;
    rec.thickness = Flatten() ? 0 : along / ExpScale();
    return true;
  }
  if ((n == 3 || n == 4) && !voids) {
    rec.type = kExp3dFace;
    rec.p[0] = ExportPoint(A);
    rec.p[1] = ExportPoint(B);
    rec.p[2] = ExportPoint(C);
    rec.p[3] = ExportPoint(D);
    int32_t bits = 0;
    for (int32_t i = 0; i < 3; ++i)
      if (e.poly.edgeflags[i] == 0) bits |= 1 << i;
    if (n == 4 ? e.poly.edgeflags[3] == 0 : e.poly.edgeflags[2] == 0) bits |= 8;
    rec.flags = bits;
    return true;
  }
  // More than four corners or voids: the faces of the split.
  mat4 ident;
  setident(ident);
  PipeCtx c;
  pipe_ctx_init(c);
  const lgl_addr saved = EntState().currentLayer;
  EntState().currentLayer = e.layer;
  PolyInfoMesh(
      e, false,
      [](PipeCtx&, const EntRecord& face, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
        EntRecord f = face;
        if (f.poly.nverts >= 3 && f.poly.nverts <= 4) mtxSave(f);
      },
      false, ident, c);
  EntState().currentLayer = saved;
  return false;
}

// The boundaries of a polyline: outline, then each void.
struct Boundary {
  std::vector<ExportVertex> vertices;
  bool closed = true;
  bool arc = false;
};

std::vector<Boundary> Boundaries(const EntRecord& e, const mat4& m, bool plan, const mat4& toOcs) {
  std::vector<Boundary> out;
  TKVAddrSpace* space = SpaceOfEnt(e);
  bool firstCall = true;
  lgl_addr curVoid = NilAddr(), lastVert = NilAddr(), firstVert = NilAddr();
  int32_t guard = 0;
  while (pline_nextbound(firstCall, e, curVoid, lastVert, firstVert) && guard++ < 100000) {
    Boundary b;
    b.closed = out.empty() ? e.pline.closed != 0 : true;
    PvertWalk walk(space, firstVert);
    PvertRecord v;
    while (walk.Next(v)) {
      ExportVertex x;
      point p = XformPt(v.pnt, m);
      if (!plan) p = XformPt(p, toOcs);
      x.p = ExportPoint(p);
      x.bulge = v.shape == kPvertArc ? v.bulge : 0;
      b.vertices.push_back(x);
    }
    out.push_back(std::move(b));
  }
  return out;
}

bool PolylinePlan(const EntRecord& e) {
  point z;
  const mat4 m = e.matrix;
  mat_zaxis(m, z);
  return std::fabs(z.x) < 1e-9 && std::fabs(z.y) < 1e-9 && z.z > 0;
}

// A polyline through the tessellation, its matrix taken out.
void PolylineTessellated(const EntRecord& e);

void DrawAsLines(const EntRecord& e) {
  PipeCtx c;
  pipe_ctx_init(c);
  // Without a window the pipeline has no pixel to size its chords by: one
  // drawing unit (1/32 inch) serves.
  if (!(std::fabs(c.pixel) > 1e-12)) c.pixel = 1.0;
  // Everything is written, whatever a window shows.
  c.clip_cube = 0;
  mat4 ident;
  setident(ident);
  const lgl_addr saved = EntState().currentLayer;
  EntState().currentLayer = e.layer;
  draw_ent(c, e, -2, false, ident, ExportLine, ExportNoPolygon, true);
  EntState().currentLayer = saved;
}

// An ellipse for a release without ellipses: 72 chords over a full turn
// (fewer for an arc of it), through the line output as the pipeline would
// hand them, independent of any window's resolution.
void EllipseAsLines(const EntRecord& e) {
  const EntEllipse el = e.ellipse;
  if (!std::isfinite(el.xrad) || !std::isfinite(el.yrad) || !std::isfinite(el.startang) ||
      !std::isfinite(el.endang) || !std::isfinite(el.rotang) || !pnt_finite(point{el.centre}))
    return;
  double start = el.startang, end = el.endang;
  if (end <= start) end += kTwoPi;
  if (end - start > kTwoPi) end = start + kTwoPi;
  const int n = std::max(4, static_cast<int>(std::ceil(72 * (end - start) / kTwoPi)));
  PipeCtx c;
  pipe_ctx_init(c);
  PipePen pen;
  pipe_pen_set(c, pen, e);
  mat4 ident;
  setident(ident);
  const lgl_addr saved = EntState().currentLayer;
  EntState().currentLayer = e.layer;
  const point centre = el.centre;
  auto at = [&](double t) {
    const double x = el.xrad * std::cos(t), y = el.yrad * std::sin(t);
    const double cr = std::cos(el.rotang), sr = std::sin(el.rotang);
    return point{centre.x + x * cr - y * sr, centre.y + x * sr + y * cr, el.z1};
  };
  point from = at(start);
  for (int i = 1; i <= n; ++i) {
    const point to = at(start + (end - start) * i / n);
    ExportLine(c, from, to, ident, pen, 1, nullptr);
    from = to;
  }
  EntState().currentLayer = saved;
}

// Curves (kinds 3, 9, 18) as one 3D POLYLINE of the drawn segments.
void CurveAsPolyline(const EntRecord& e) {
  ExportEntityRec head;
  CommonPart(e, head);
  head.type = kExpPolyline;
  head.flags = kExpPoly3d;
  ExportEntityRec copy = head;
  ExportAdd(copy);
  EntityState& s = EntState();
  s.polyline = head;
  s.openPolyline = 1;
  s.firstSegment = true;
  DrawAsLines(e);
  ExportEntityRec end = head;
  end.type = kExpSeqend;
  ExportAdd(end);
  s.openPolyline = -1;
}

// The points of a curve as the drawing routine hands them on.
std::vector<point>& CurvePoints() {
  static std::vector<point> points;
  return points;
}

void CollectCurvePoint(PipeCtx&, point a, point b, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  std::vector<point>& points = CurvePoints();
  if (points.size() > 4 * kSplineMaxPoints + 4) return;
  if (points.empty()) points.push_back(XformPt(a, m));
  points.push_back(XformPt(b, m));
}

void NoCurvePoint(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

// A curve (kinds 3, 9, 18) as the SPLINE that is the same curve: a Bezier
// curve is a B-spline of its points with all knots at its ends; the
// program's B-spline is clamped and uniform; the fit-point spline is one
// cubic per span, each written by its four Bezier points, recovered from
// the curve drawn with three steps per span (a cubic is fixed by its
// points at 0, 1/3, 2/3 and 1). False for a curve that draws nothing.
bool CurveSpline(const EntRecord& e, ExportEntityRec& rec) {
  std::vector<point> control;
  std::vector<double> knots;
  int32_t degree = 3;
  if (e.kind == kEntBezier || e.kind == kEntBSpline) {
    const EntCurve c = e.curve;
    const int32_t n = std::clamp(c.npts, 0, kCurveMaxPoints);
    if (n < 2) return false;
    for (int32_t i = 0; i < n; ++i) {
      const point p = c.pts[i];
      control.push_back(point{p.x, p.y, c.z1});
    }
    if (e.kind == kEntBezier || n == 2) {
      degree = n - 1;
      knots.assign(static_cast<size_t>(n), 0.0);
      knots.insert(knots.end(), static_cast<size_t>(n), 1.0);
    } else {
      const int32_t k = std::clamp(c.order, 1, n);
      if (k < 2) return false;
      degree = k - 1;
      for (int32_t j = 0; j < n + k; ++j) knots.push_back(bspline_knot(j, n, k));
    }
  } else {
    EntRecord copy = e;
    copy.spline.divs = 3;
    CurvePoints().clear();
    PipeCtx c;
    pipe_ctx_init(c);
    c.draw_edges = 1;
    c.curved_surfaces = 1;
    c.ref_points = 0;
    mat4 ident;
    setident(ident);
    spline_draw(c, copy, -2, ident, CollectCurvePoint, NoCurvePoint);
    const std::vector<point> pts = CurvePoints();
    CurvePoints().clear();
    if (pts.size() == 2) {
      degree = 1;
      control = pts;
      knots = {0, 0, 1, 1};
    } else {
      if (pts.size() < 4 || (pts.size() - 1) % 3 != 0) return false;
      const size_t spans = (pts.size() - 1) / 3;
      control.push_back(pts[0]);
      for (size_t i = 0; i < spans; ++i) {
        const point p0 = pts[3 * i], p1 = pts[3 * i + 1], p2 = pts[3 * i + 2], p3 = pts[3 * i + 3];
        auto solve = [](double q0, double q1, double q2, double q3, double& b1, double& b2) {
          const double a = 27 * q1 - 8 * q0 - q3, b = 27 * q2 - q0 - 8 * q3;
          b1 = (2 * a - b) / 18;
          b2 = (2 * b - a) / 18;
        };
        point b1, b2;
        solve(p0.x, p1.x, p2.x, p3.x, b1.x, b2.x);
        solve(p0.y, p1.y, p2.y, p3.y, b1.y, b2.y);
        solve(p0.z, p1.z, p2.z, p3.z, b1.z, b2.z);
        control.push_back(b1);
        control.push_back(b2);
        control.push_back(p3);
      }
      knots.assign(4, 0.0);
      for (size_t j = 1; j < spans; ++j) knots.insert(knots.end(), 3, static_cast<double>(j));
      knots.insert(knots.end(), 4, static_cast<double>(spans));
    }
  }
  bool planar = true;
  for (const point& p : control) planar = planar && p.z == control.front().z;
  rec.type = kExpSpline;
  rec.degree = degree;
  rec.pointCount = -static_cast<int32_t>(control.size());
  rec.points.clear();
  for (const point& p : control) rec.points.push_back(ExportPoint(p));
  rec.knots = std::move(knots);
  rec.splineFlags = planar ? 8 : 0;
  return true;
}

void Solid(const EntRecord& e) {
  if (!DwgExportSettings().explode3D) {
    ExportPolyfaceEntity(e);
    return;
  }
  PipeCtx c;
  pipe_ctx_init(c);
  mat4 ident;
  setident(ident);
  const lgl_addr saved = EntState().currentLayer;
  EntState().currentLayer = e.layer;
  poly3_ent(
      c, e, ident,
      [](PipeCtx&, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4* transform) {
        if (PolyRole(poly) == kPolyRoleCutOut) return;
        EntRecord f = poly;
        f.kind = kEntPolygon;
        const int32_t n = f.poly.nverts;
        if (n < 3 || n > kPolyMaxVerts) return;
        for (int32_t i = 0; i < n; ++i) {
          const point p = f.poly.verts[i];
          f.poly.verts[i] = transform ? XformPt(p, *transform) : p;
          f.poly.edgeflags[i] = 1;
        }
        f.poly.voidfirst = NilAddr();
        f.poly.voidlast = NilAddr();
        mtxSave(f);
      },
      0);
  EntState().currentLayer = saved;
}

// A slab's faces, each through the per-entity writer as a polygon.
void SlabFaces(const EntRecord& e) {
  mat4 ident;
  setident(ident);
  PipeCtx c;
  pipe_ctx_init(c);
  PolyInfoMesh(
      e, false,
      [](PipeCtx&, const EntRecord& face, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
        EntRecord f = face;
        ExportEntity(f);
      },
      false, ident, c);
}

// The hatch of an entity as the lines the drawing shows, for releases
// without HATCH entities.
void HatchAsLines(const EntRecord& e) {
  PipeCtx c;
  pipe_ctx_init(c);
  if (!(std::fabs(c.pixel) > 1e-12)) c.pixel = 1.0;
  c.clip_cube = 0;
  mat4 ident;
  setident(ident);
  const lgl_addr saved = EntState().currentLayer;
  EntState().currentLayer = e.layer;
  GenEntHatch(c, e, 1, false, ident, ExportLine, ExportNoPolygon);
  EntState().currentLayer = saved;
}

// Circle and arc; an entity wrapped in an instance lies in the plane of the
// instance's matrix.
void CircleRecord(const EntRecord& e, bool plan, const mat4& m, ExportEntityRec& rec) {
  const double s = ExpScale();
  double start = e.circle.startang, end = e.circle.endang;
  rec.radius = e.circle.radius / s;
  if (plan) {
    rec.p[0] = ExportPoint(e.circle.centre);
    rec.thickness = Flatten() ? 0 : (e.circle.z2 - e.circle.z1) / s;
  } else {
    point normal, insertion, scales;
    double rotation = 0;
    InsertDecompose(m, normal, insertion, scales, rotation);
    rec.hasExtrusion = true;
    rec.extrusion = normal;
    rec.p[0] = ExportPoint(XformPt(XformPt(e.circle.centre, m), WorldToOcs(normal)));
    start += rotation;
    end += rotation;
  }
  CircleOrArc(rec, start, end, FullTurn(e.circle.startang, e.circle.endang, 1e-6));
}

}  // namespace

void ExportNoPolygon(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

void ExportRecordsFree(ExportEntityRec& rec) { rec = ExportEntityRec{}; }

bool ExportClosedEntity(const EntRecord& e, bool plan, const mat4& m, ExportEntityRec& rec) {
  if (ent_ispspace(e, false)) return false;
  HatchRec def;
  const bool hatched = e.hatched != 0 && GetEntHatchDef(e, def);
  AtrRecord fill;
  // A polyline's band of widths is its fill: the widths it goes out with
  // draw it, a HATCH of its vertices' area would not.
  const bool filled = !hatched && FindAtr(e, kFillAtrName, fill) && !pline_has_band(e);
  EntRecord outline = e;
  if (e.kind == kEntSlab) {
    SlabFaces(e);
    if (!hatched && !filled) return false;
    // The slab's polygon is the boundary of its hatch or fill.
    outline.kind = kEntPolygon;
  }
  const bool older = Release() < kRelease14;
  // Releases without HATCH entities get the hatch as lines; a solid fill
  // has no such form.
  if (older && hatched) HatchAsLines(e);
  // Newer releases: the records between the begin mark and the HATCH are
  // the hatch's boundary.
  const bool withHatch = !older && (hatched || filled);
  // Only the kinds below always reach their HATCH, which ends the paths.
  const bool reachesHatch = outline.kind == kEntPolyline || outline.kind == kEntCircle ||
                            outline.kind == kEntArc || outline.kind == kEntEllipse;
  const bool pathsOnly = withHatch && reachesHatch && Marker(e, kKvHatchOnly.name);
  if (withHatch) {
    ExportEntityRec begin;
    CommonPart(e, begin);
    begin.type = kExpHatchBegin;
    begin.pathsOnly = pathsOnly;
    AddKrvnEntity(begin);
  }
  const double s = ExpScale();
  bool have = false;
  double elevation = 0;
  switch (outline.kind) {
    case kEntPolyline: {
      if (older) ExportPolylineR12(e, rec, m);
      else ExportPolyline(e, rec, m, pathsOnly);
      ExportRecordsFree(rec);
      const point base = XformPt(point{0, 0, e.pline.z1}, m);
      elevation = base.z / s;
      break;
    }
    case kEntPolygon: {
      if (older && e.kind == kEntSlab) return false;
      have = Face(outline, rec);
      const point first = outline.poly.verts[0];
      elevation = first.z / s;
      break;
    }
    case kEntCircle:
    case kEntArc:
      CircleRecord(e, plan, m, rec);
      have = true;
      elevation = rec.p[0].z;
      break;
    case kEntEllipse:
      if (Release() == kRelease12) {
        EllipseAsLines(e);
        return false;
      }
      Ellipse(e, rec);
      have = true;
      elevation = rec.p[0].z;
      break;
    case kEntBezier:
    case kEntBSpline:
    case kEntSpline:
      have = CurveSpline(e, rec);
      if (!have) {
        CurveAsPolyline(e);
        return false;
      }
      elevation = rec.points.front().z;
      break;
    default:
      return false;
  }
  if (!withHatch) return have;
  ExportEntityRec hatch;
  CommonPart(e, hatch);
  if (have && rec.type != kExpNone) {
    hatch.hasExtrusion = rec.hasExtrusion;
    hatch.extrusion = rec.extrusion;
    ExportAdd(rec);
  }
  ExportRecordsFree(rec);
  if (filled) {
    const TKVFillData data = TKVFillData::FromText(AtrString(fill));
    hatch.fillSetting = data.patternStyle;
    if (data.fillColour >= 1 && data.fillColour <= 999) hatch.colour = data.fillColour;
  }
  ExportHatch(hatch, e, filled, Flatten() ? 0 : elevation);
  rec = hatch;
  return true;
}

void ExportSetCurrentLayer(lgl_addr layer) { EntState().currentLayer = layer; }
lgl_addr ExportCurrentLayer() { return EntState().currentLayer; }
void ExportCommonPart(const EntRecord& e, ExportEntityRec& rec) { CommonPart(e, rec); }

void ExportAdd(ExportEntityRec& rec) {
  // A true colour goes out as itself and, for readers of the index alone,
  // as the standard colour nearest to it.
  rec.trueColour = DxfExportTrueColour(rec.colour);
  rec.colour = DxfExportColour(rec.colour);
  AddKrvnEntity(rec);
}

std::vector<ExportVertex> ExportDropDuplicates(const std::vector<ExportVertex>& in, bool closed) {
  if (!DwgExportSettings().deleteDuplicates) return in;
  std::vector<ExportVertex> out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    if (last && !closed) {
      out.push_back(in[i]);
      break;
    }
    const point a = in[i].p;
    const point b = in[last ? 0 : i + 1].p;
    if (n > 1 && std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12 && std::fabs(a.z - b.z) <= 1e-12)
      continue;
    out.push_back(in[i]);
  }
  return out;
}

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

bool EdgeFinite(const ExportHatchEdge& e) {
  auto fin = [](point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
  bool ok = fin(e.a) && fin(e.b) && fin(e.startTangent) && fin(e.endTangent) && std::isfinite(e.radius) &&
            std::isfinite(e.start) && std::isfinite(e.end);
  for (const point& p : e.control) ok = ok && fin(p);
  for (const point& p : e.fit) ok = ok && fin(p);
  for (double v : e.knots) ok = ok && std::isfinite(v);
  for (double v : e.weights) ok = ok && std::isfinite(v);
  return ok;
}

// The edge paths of the HATCH a boundary was read from, by its boundary
// (0 the outer one): each goes out as its edges again while its polyline
// starts at the vertex it started at with as many vertices, and the matrix
// at most moves it. Empty where the stream is damaged.
std::map<int32_t, std::vector<ExportHatchEdge>> HatchEdgePaths(const EntRecord& e, const mat4& m,
                                                               const std::vector<Boundary>& bounds) {
  std::map<int32_t, std::vector<ExportHatchEdge>> out;
  int32_t n = 0;
  if (!IntAtr(e, kKvHatchEdges.name, n) || n < 3 || n > kKvLastNumber) return out;
  const point shift = XformPt(point{0, 0, 0}, m);
  const point ux = XformPt(point{1, 0, 0}, m), uy = XformPt(point{0, 1, 0}, m);
  const bool moveOnly = std::fabs(ux.x - shift.x - 1) < 1e-12 && std::fabs(ux.y - shift.y) < 1e-12 &&
                        std::fabs(uy.x - shift.x) < 1e-12 && std::fabs(uy.y - shift.y - 1) < 1e-12;
  if (!moveOnly) return out;
  int32_t at = 1;
  bool damaged = false;
  auto next = [&]() {
    point p{0, 0, 0};
    if (at > n || !PointAtr(e, KvNumberedName(kKvHatchEdge, at), p)) damaged = true;
    ++at;
    return p;
  };
  auto place = [&](point p) { return ExportPoint(point{p.x + shift.x, p.y + shift.y, 0}); };
  auto count = [](double v, double most) {
    return std::isfinite(v) && v >= 0 && v <= most ? static_cast<int32_t>(v) : -1;
  };
  while (at <= n && !damaged) {
    const point head = next(), first = next();
    const int32_t boundary = count(head.x, 1e6), edges = count(head.y, kKvLastNumber),
                  vertices = count(head.z, 1e9);
    if (boundary < 0 || edges < 1 || vertices < 0) return {};
    std::vector<ExportHatchEdge> path;
    for (int32_t k = 0; k < edges && !damaged; ++k) {
      const point kind = next();
      ExportHatchEdge x;
      x.type = count(kind.x, 4);
      x.counterClockwise = kind.y != 0;
      switch (x.type) {
        case 1:
          x.a = place(next());
          x.b = place(next());
          break;
        case 2: {
          const point c = next(), angles = next();
          x.a = place(point{c.x, c.y, 0});
          x.radius = c.z / ExpScale();
          x.start = angles.x * kDegreesPerRadian;
          x.end = angles.y * kDegreesPerRadian;
          break;
        }
        case 3: {
          x.radius = kind.z;
          x.a = place(next());
          x.b = ExportPoint(next());
          const point angles = next();
          x.start = angles.x * kDegreesPerRadian;
          x.end = angles.y * kDegreesPerRadian;
          break;
        }
        case 4: {
          x.degree = count(kind.y, 99);
          const int32_t flags = count(kind.z, 7);
          if (x.degree < 1 || flags < 0) return {};
          x.rational = (flags & 4) != 0;
          x.periodic = (flags & 2) != 0;
          const point sizes = next();
          const int32_t knots = count(sizes.x, kKvLastNumber), control = count(sizes.y, kKvLastNumber),
                        fit = count(sizes.z, kKvLastNumber);
          if (knots < 0 || control < 0 || fit < 0) return {};
          for (int32_t i = 0; i < knots; i += 3) {
            const point k = next();
            for (int32_t j = 0; j < 3 && i + j < knots; ++j) x.knots.push_back(j == 0 ? k.x : j == 1 ? k.y : k.z);
          }
          for (int32_t i = 0; i < control; ++i) {
            const point c = next();
            x.control.push_back(place(point{c.x, c.y, 0}));
            x.weights.push_back(c.z);
          }
          for (int32_t i = 0; i < fit; ++i) x.fit.push_back(place(next()));
          if (fit > 0) {
            const point t0 = next(), t1 = next();
            x.startTangent = point{t0.x, t0.y, 0};
            x.endTangent = point{t1.x, t1.y, 0};
          }
          break;
        }
        default:
          return {};
      }
      // A value that is no number leaves the polyline path to serve.
      if (!EdgeFinite(x)) return {};
      path.push_back(std::move(x));
    }
    if (damaged) return {};
    // The polyline as it was read: its first vertex and its count.
    if (static_cast<size_t>(boundary) >= bounds.size()) continue;
    const Boundary& b = bounds[static_cast<size_t>(boundary)];
    const point start = place(first);
    const double scale = std::max({1.0, std::fabs(start.x), std::fabs(start.y)});
    if (b.vertices.size() != static_cast<size_t>(vertices) || b.vertices.empty() ||
        std::fabs(b.vertices.front().p.x - start.x) > 1e-6 * scale ||
        std::fabs(b.vertices.front().p.y - start.y) > 1e-6 * scale)
      continue;
    out[boundary] = std::move(path);
  }
  if (damaged) return {};
  return out;
}

}  // namespace

void ExportPolyline(const EntRecord& e, const ExportEntityRec& common, const mat4& m, bool pathsOnly) {
  {
    ExportEntityRec leader = common;
    if (ExportLeader(e, leader)) {
      ExportAdd(leader);
      return;
    }
  }
  const bool plan = PolylinePlan(e);
  point normal, insertion, scales;
  double rotation = 0;
  InsertDecompose(m, normal, insertion, scales, rotation);
  const mat4 toOcs = WorldToOcs(normal);
  double constant = 0;
  const int32_t widthType = PolylineWidthType(e, constant);
  const point base = XformPt(point{0, 0, e.pline.z1}, m);
  const double elevation = plan ? base.z / ExpScale() : XformPt(base, toOcs).z / ExpScale();
  const double thickness = Flatten() ? 0 : (e.pline.z2 - e.pline.z1) / ExpScale();
  // A PDF picture's frame: the page's four corners.
  point pdfCentre{};
  double pdfW = 0, pdfH = 0;
  const bool pdfFrame = PointAtr(e, "PDF2BMPINSPT", pdfCentre) && RealAtr(e, "PDF2BMPPGWD", pdfW) &&
                        RealAtr(e, "PDF2BMPPGHT", pdfH);
  std::vector<Boundary> bounds = Boundaries(e, m, plan, toOcs);
  // Paths of a HATCH alone: those read as edges go out as their edges.
  std::map<int32_t, std::vector<ExportHatchEdge>> edgePaths;
  if (pathsOnly && plan) edgePaths = HatchEdgePaths(e, m, bounds);
  for (size_t bi = 0; bi < bounds.size(); ++bi) {
    Boundary& b = bounds[bi];
    if (const auto found = edgePaths.find(static_cast<int32_t>(bi)); found != edgePaths.end()) {
      ExportEntityRec edges = common;
      edges.type = kExpHatchEdges;
      edges.hatchEdges = std::move(found->second);
      ExportAdd(edges);
      continue;
    }
    ExportEntityRec rec = common;
    rec.type = kExpLwPolyline;
    rec.thickness = thickness;
    rec.closed = b.closed;
    rec.widthType = widthType;
    rec.constantWidth = widthType == 1 ? constant : 0;
    rec.elevation = Flatten() ? 0 : elevation;
    if (!plan) {
      rec.hasExtrusion = true;
      rec.extrusion = normal;
    }
    if (pdfFrame && bi == 0) {
      const double w = pdfW * 32 / 2, h = pdfH * 32 / 2;
      const point c = pdfCentre;
      rec.vertices = {ExportVertex{ExportPoint(point{c.x - w, c.y - h, 0})},
                      ExportVertex{ExportPoint(point{c.x + w, c.y - h, 0})},
                      ExportVertex{ExportPoint(point{c.x + w, c.y + h, 0})},
                      ExportVertex{ExportPoint(point{c.x - w, c.y + h, 0})}};
    } else {
      rec.vertices = ExportDropDuplicates(b.vertices, b.closed);
      bool arc = false;
      for (size_t i = 0; i < rec.vertices.size(); ++i) {
        ExportVertex& v = rec.vertices[i];
        if (v.bulge != 0) arc = true;
        if (widthType == 2) VertexWidths(e, i, v);
      }
      if (arc) rec.widthType += 10;
    }
    ExportAdd(rec);
  }
}

void ExportPolylineR12(const EntRecord& e, const ExportEntityRec& common, const mat4& m) {
  double constant = 0;
  const int32_t widthType = PolylineWidthType(e, constant);
  const bool plan = PolylinePlan(e);
  point normal, insertion, scales;
  double rotation = 0;
  InsertDecompose(m, normal, insertion, scales, rotation);
  const mat4 toOcs = WorldToOcs(normal);
  const point base = XformPt(point{0, 0, e.pline.z1}, m);
  const double elevation = plan ? base.z / ExpScale() : XformPt(base, toOcs).z / ExpScale();
  std::vector<Boundary> bounds = Boundaries(e, m, plan, toOcs);
  for (size_t bi = 0; bi < bounds.size(); ++bi) {
    const Boundary& b = bounds[bi];
    ExportEntityRec head = common;
    head.type = kExpPolyline;
    head.thickness = Flatten() ? 0 : (e.pline.z2 - e.pline.z1) / ExpScale();
    head.flags = bi == 0 && e.pline.closed ? kExpPolyClosed : 0;
    head.elevation = Flatten() ? 0 : elevation;
    head.extrusion = normal;
    head.widthType = widthType;
    head.constantWidth = widthType == 1 ? constant : 0;
    ExportAdd(head);
    const std::vector<ExportVertex> vertices = ExportDropDuplicates(b.vertices, b.closed);
    for (size_t i = 0; i < vertices.size(); ++i) {
      ExportVertex v = vertices[i];
      if (widthType == 2) VertexWidths(e, i, v);
      ExportEntityRec vx = common;
      vx.type = kExpVertex;
      vx.p[0] = v.p;
      vx.bulge = v.bulge;
      vx.startWidth = v.startWidth;
      vx.endWidth = v.endWidth;
      ExportAdd(vx);
    }
    ExportEntityRec end = common;
    end.type = kExpSeqend;
    ExportAdd(end);
  }
}

bool ExportSplineInstance(const EntRecord& e, ExportEntityRec& rec) {
  if (!Marker(e, kKvSpline.name)) return false;
  const mat4 m = e.matrix;
  return Spline(e, rec, &m);
}

bool ExportEntityRecord(const EntRecord& e, ExportEntityRec& rec) {
  CommonPart(e, rec);
  const double s = ExpScale();
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: {
      const point p1 = e.line.p1, p2 = e.line.p2;
      if (Marker(e, kKvPoint.name)) {
        PointWithThickness(p1, p2, rec);
        return true;
      }
      rec.type = kExpLine;
      rec.p[0] = ExportPoint(p1);
      rec.p[1] = ExportPoint(p2);
      if (e.kind == kEntLine) {
        rec.p[1].z = rec.p[0].z;
        rec.thickness = Flatten() ? 0 : (p2.z - p1.z) / s;
      }
      return true;
    }
    case kEntPolygon:
      if (SolidRecord(e, rec)) return true;
      [[fallthrough]];
    case kEntCircle:
    case kEntArc:
    case kEntEllipse:
    case kEntSlab: {
      mat4 ident;
      setident(ident);
      return ExportClosedEntity(e, true, ident, rec);
    }
    case kEntPoint:
      if (Marker(e, kKvSpline.name)) return Spline(e, rec);
      rec.type = kExpPoint;
      rec.p[0] = ExportPoint(e.marker.p1);
      return true;
    case kEntArc3D:
      Arc3D(e, rec);
      return true;
    case kEntCylinder:
      if (Marker(e, kKvArc.name) || Marker(e, kKvCircle.name) || Marker(e, kKvPolyline.name) ||
          Marker(e, kKvSpline.name)) {
        Arc3D(e, rec);
        return true;
      }
      Solid(e);
      return false;
    case kEntPolyline: {
      if (ent_hasarrow(e)) {
        DrawAsLines(e);
        return false;
      }
      if (SplinePolyline(e, rec)) return true;
      if (PolylinePlan(e)) {
        const mat4 m = e.matrix;
        return ExportClosedEntity(e, true, m, rec);
      }
      PolylineTessellated(e);
      return false;
    }
    case kEntConstLine:
      rec.type = kExpNone;
      return true;
    case kEntXRef:
      // A reference bound for the file is written as its symbol's instance.
      if (ExportXrefWasBound(e)) return false;
      if (ExportXref(e, rec)) return true;
      // Otherwise the lines of the drawing it shows; one whose drawing is
      // not loaded shows nothing and writes nothing.
      DrawAsLines(e);
      return false;
    case kEntBezier:
    case kEntBSpline:
    case kEntSpline: {
      // Release 12 has no SPLINE: there the curve is the 3D polyline drawn.
      if (Release() == kRelease12) {
        CurveAsPolyline(e);
        return false;
      }
      mat4 ident;
      setident(ident);
      return ExportClosedEntity(e, true, ident, rec);
    }
    case kEntCone:
    case kEntTorus:
    case kEntSphere:
    case kEntPatch:
    case kEntBox:
    case kEntTruncCone:
    case kEntRevolution:
      Solid(e);
      return false;
    case kEntText:
      return ExportText(e, rec);
    case kEntAtrText:
      return ExportAttribute(e, rec);
    case kEntSymbol:
      return ExportInsert(e, rec);
    case kEntDimension:
      return ExportDimension(e, rec);
    default:
      if (e.kind >= kEntObject && e.kind <= kEntLastObject) return ExportObject(e, rec);
      return false;
  }
}

namespace {

void PolylineTessellated(const EntRecord& e) {
  // The matrix taken out, the entity tessellated at the identity, each face
  // moved by the matrix.
  mat4 ident;
  setident(ident);
  EntRecord plain = e;
  plain.matrix = ident;
  static mat4 s_matrix;
  s_matrix = e.matrix;
  PipeCtx c;
  pipe_ctx_init(c);
  const lgl_addr saved = EntState().currentLayer;
  EntState().currentLayer = e.layer;
  poly3_ent(
      c, plain, ident,
      [](PipeCtx&, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4* transform) {
        if (PolyRole(poly) == kPolyRoleCutOut) return;
        EntRecord f = poly;
        f.kind = kEntPolygon;
        const int32_t n = f.poly.nverts;
        if (n < 3 || n > kPolyMaxVerts) return;
        for (int32_t i = 0; i < n; ++i) {
          point p = f.poly.verts[i];
          if (transform) p = XformPt(p, *transform);
          f.poly.verts[i] = XformPt(p, s_matrix);
          f.poly.edgeflags[i] = 1;
        }
        f.poly.voidfirst = NilAddr();
        f.poly.voidlast = NilAddr();
        mtxSave(f);
      },
      0);
  EntState().currentLayer = saved;
}

}  // namespace

void ExportEntity(const EntRecord& e) {
  if (ent_ispspace(e, false)) return;
  if (!isnil(EntState().written) && EntState().pieces == 0) {
    const bool done = eq_lgl_addr(e.addr, EntState().written);
    EntState().written = NilAddr();
    if (done) return;
  }
  // The knock-out goes first, so a reader draws the entity over it.
  if (ExportHasKnockOut(e)) {
    ExportEntityRec wipe;
    CommonPart(e, wipe);
    if (ExportKnockOut(wipe, e)) ExportAdd(wipe);
  }
  ExportEntityRec rec;
  if (ExportEntityRecord(e, rec) && rec.type != kExpNone) ExportAdd(rec);
  ExportRecordsFree(rec);
}

void mtxSave(const EntRecord& e) {
  EntRecord copy = e;
  copy.layer = EntState().currentLayer;
  ++EntState().pieces;
  ExportEntity(copy);
  --EntState().pieces;
}

void ExportLine(PipeCtx&, point p1, point p2, const mat4& m, const PipePen& pen, int32_t, TKVAddrSpace*) {
  const point a = XformPt(p1, m);
  const point b = XformPt(p2, m);
  EntityState& s = EntState();
  if (s.openPolyline <= 0) {
    ExportEntityRec rec;
    rec.layer = isnil(s.currentLayer) ? std::string("0") : ExportLayerOf(s.currentLayer);
    rec.colour = pen.colour;
    rec.lineType = ExportLinetypeName(pen.ltype);
    rec.lineTypeScale = pen.spacing / ExpScale();
    rec.lineWeight = ExportLineWeightOf(pen.weight);
    rec.type = kExpLine;
    rec.p[0] = ExportPoint(a);
    rec.p[1] = ExportPoint(b);
    ExportAdd(rec);
    return;
  }
  auto vertex = [&s](point p) {
    ExportEntityRec vx = s.polyline;
    vx.type = kExpVertex;
    vx.flags = kExpVertex3d;
    vx.p[0] = ExportPoint(p);
    ExportAdd(vx);
  };
  if (s.firstSegment) {
    vertex(a);
    s.firstSegment = false;
  }
  vertex(b);
}

}  // namespace krvn::dxf

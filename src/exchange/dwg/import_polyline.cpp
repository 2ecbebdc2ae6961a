// Polylines, lightweight polylines, leaders, hatches and multi-lines of the
// DXF import.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "display/fill_edits.h"
#include "display/pline_widths.h"
#include "exchange/dwg/dxf_geometry.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_entity.h"
#include "exchange/dwg/kv_names.h"
#include "geometry/vectors.h"
#include "core/drawing_state.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_generator.h"
#include "display/hatch_patterns.h"

namespace krvn::dxf {

// Between a POLYLINE record and its end of sequence: the polyline record and
// the vertices gathered so far. Kept in memory; the chain is built when the
// sequence ends, so a dropped polyline leaves nothing behind.
struct DxfPendingPolyline {
  DxfEntity header;
  std::vector<DxfLwVertex> vertices;
};

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

point Xf(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

bool SamePlan(point a, point b, double tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }

void SetPolyVertexAt(EntRecord& e, int i, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly.verts) + sizeof(point) * i, &p, sizeof p);
}

bool StoreTriangle(const DxfEntity& r, point a, point b, point c, const uint8_t edges[3]) {
  EntRecord e;
  ImportPrepare(e, kEntPolygon, r);
  EntPolygon poly = e.poly;
  poly.nverts = 3;
  poly.closed = 1;
  e.poly = poly;
  SetPolyVertexAt(e, 0, a);
  SetPolyVertexAt(e, 1, b);
  SetPolyVertexAt(e, 2, c);
  for (int i = 0; i < 3; ++i) e.poly.edgeflags[i] = edges[i];
  return ImportStoreEntity(e, true, false);
}

bool Store3dLine(const DxfEntity& r, point a, point b, int32_t colour) {
  EntRecord e;
  ImportPrepare(e, kEntLine3D, r);
  e.color = colour;
  e.line.p1 = a;
  e.line.p2 = b;
  return ImportStoreEntity(e, true, false);
}

// ---- polyface faces --------------------------------------------------------------------------

void PolyfaceFace(const DxfPendingPolyline& pl, const DxfEntity& v) {
  const int n = std::min<int32_t>(v.faceCount, 4);
  if (n < 3) return;
  point c[4];
  uint8_t edges[4];
  int used = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t idx = v.face[i];
    const int32_t k = idx < 0 ? -idx : idx;
    if (k < 1 || static_cast<size_t>(k) > pl.vertices.size()) {
      // A missing fourth corner leaves a triangle; any other drops the face.
      if (i == 3) break;
      return;
    }
    c[used] = pl.vertices[static_cast<size_t>(k - 1)].p;
    edges[used] = idx < 0 ? 0 : 1;
    ++used;
  }
  EntRecord e;
  ImportPrepare(e, kEntPolygon, pl.header);
  EntPolygon poly = e.poly;
  poly.nverts = used;
  poly.closed = 1;
  e.poly = poly;
  for (int i = 0; i < used; ++i) {
    SetPolyVertexAt(e, i, c[i]);
    e.poly.edgeflags[i] = edges[i];
  }
  ImportStoreEntity(e, true, false);
}

// ---- multi-line caps ---------------------------------------------------------------------------

struct MlineCtx {
  const DxfEntity* r;
  int cls;
  mat4 ocs;
  mat4 inverse;
};

void HalfLines(const MlineCtx& m, const DxfMlinePoint& a, const DxfMlinePoint& b) {
  const point mid{(a.p.x + b.p.x) / 2, (a.p.y + b.p.y) / 2, (a.p.z + b.p.z) / 2};
  Store3dLine(*m.r, a.p, mid, a.colour);
  Store3dLine(*m.r, mid, b.p, b.colour);
}

// The arc joining two element points on the side away from the multi-line
// (away: the direction from this vertex to its neighbour), in two halves.
void CapArc(const MlineCtx& m, const DxfMlinePoint& a, const DxfMlinePoint& b, point away) {
  point pa = a.p, pb = b.p;
  if (m.cls == kOcsOther) {
    pa = Xf(pa, m.inverse);
    pb = Xf(pb, m.inverse);
    away = Xf(away, m.inverse);
  }
  const point c{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
  const double radius = std::hypot(pb.x - pa.x, pb.y - pa.y) / 2;
  if (radius <= 0) return;
  const double aa = std::atan2(pa.y - c.y, pa.x - c.x);
  const double ab = std::atan2(pb.y - c.y, pb.x - c.x);
  // The outward side is opposite the neighbour.
  const double out = std::atan2(c.y - away.y, c.x - away.x);
  // Counter-clockwise from a to b passes the outward direction, or from b to a.
  auto norm = [](double x) {
    while (x < 0) x += kTwoPi;
    while (x >= kTwoPi) x -= kTwoPi;
    return x;
  };
  double s, e;
  int32_t cs, ce;
  if (norm(out - aa) < norm(ab - aa)) {
    s = aa;
    e = ab;
    cs = a.colour;
    ce = b.colour;
  } else {
    s = ab;
    e = aa;
    cs = b.colour;
    ce = a.colour;
  }
  double mid = s + norm(e - s) / 2;
  auto arc = [&](double from, double to, int32_t colour) {
    EntRecord x;
    fixangs(from, to);
    if (m.cls == kOcsOther) {
      ImportPrepare(x, kEntArc3D, *m.r);
      EntArc3D a3 = x.arc3d;
      a3.divs = 36;
      a3.radius = radius;
      a3.startang = from;
      a3.endang = to;
      x.arc3d = a3;
      mat4 mm = m.ocs;
      const point w = Xf(c, m.ocs);
      mm[3][0] = w.x;
      mm[3][1] = w.y;
      mm[3][2] = w.z;
      x.matrix = mm;
    } else {
      ImportPrepare(x, kEntArc, *m.r);
      EntCircle ci = x.circle;
      ci.centre = c;
      ci.radius = radius;
      ci.startang = from;
      ci.endang = to;
      ci.z1 = c.z;
      ci.z2 = c.z;
      x.circle = ci;
    }
    x.color = colour;
    ImportStoreEntity(x, true, false);
  };
  arc(s, mid, cs);
  arc(mid, e, ce);
}

// The selection set the hatch boundaries are gathered in.
constexpr int32_t kDxfHatchSet = 15;

// The record's pattern as a stored pattern of the drawing. A HATCH carries
// its pattern lines already turned by its angle and multiplied by its
// scale; they are stored turned back and divided, so that hatching with the
// record's scale and angle draws the lines the file holds.
bool BuildHatchPattern(TKVAddrSpace* space, const DxfEntity& r, const std::string& name) {
  if (r.patternLines.empty()) return false;
  THatchHeader h;
  h.name = name;
  h.scale = 1.0;
  h.angle = 0.0;
  if (!AppendHatchHeader(space, h)) return false;
  const double scale = r.patternScale > 0 && std::isfinite(r.patternScale) ? r.patternScale : 1.0;
  const double ca = std::cos(-r.patternAngle), sa = std::sin(-r.patternAngle);
  auto back = [&](point p) {
    return point{(p.x * ca - p.y * sa) / scale, (p.x * sa + p.y * ca) / scale, 0};
  };
  bool first = true;
  for (const DxfPatternLine& pl : r.patternLines) {
    HatchLine l;
    std::memset(&l, 0, sizeof l);
    l.angle = pl.angle - r.patternAngle;
    l.origin = back(pl.origin);
    l.offset = back(pl.offset);
    const size_t n = std::min<size_t>(pl.dashes.size(), kHatchDashes);
    l.count = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) {
      l.dashes[i] = std::fabs(pl.dashes[i]) / scale;
      l.pens[i] = pl.dashes[i] >= 0 ? 1 : 0;
    }
    l.first = first ? 1 : 0;
    first = false;
    if (!AppendHatchLine(l, h, true)) return false;
  }
  return true;
}

// Hatches the stored boundaries with the record's pattern onto the layer.
void HatchBoundaries(const DxfEntity& r, std::vector<EntRecord>& bounds, double z1, double z2) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const std::string name = r.patternName.substr(0, 255);
  THatchHeader header;
  if (!FindHatchHeader(space, name, header) &&
      !(BuildHatchPattern(space, r, name) && FindHatchHeader(space, name, header)))
    return;
  ssClear(kDxfHatchSet);
  point extMin, extMax;
  ext_empty(extMin, extMax);
  for (EntRecord& b : bounds) {
    ssAdd(kDxfHatchSet, b);
    point mn, mx;
    if (ent_extent_record(b, mn, mx, true)) {
      pnt_min(mn, extMin);
      pnt_max(mx, extMax);
    }
  }
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kDxfHatchSet);
  EntProps props = StateRec.props;
  props.color = DxfImportColour(r.colour);
  props.ltype = 1;
  mat4 ident;
  setident(ident);
  std::vector<HatchLine> families = StoredHatchLines(header);
  if (!families.empty()) families[0].first = 1;
  int32_t abort = 0;
  const double scale = r.patternScale > 0 && std::isfinite(r.patternScale) ? r.patternScale : 1.0;
  // The import's hatches are associative: the hatching writes its
  // definition onto the boundaries and moves a boundary whose layer is not
  // in the drawing's chain onto the target layer. Inside a block definition
  // the boundaries sit on the symbols' layer of their layer, which is then
  // the target, so they stay in the symbol, hatched.
  const lgl_addr target = isnil(DxfImport().symbol) ? DxfImport().layer : lgl_addr(bounds.front().layer);
  for (HatchLine& family : families) {
    if (abort != 0) break;
    HatchEntities(false, family, 10 + r.patternType, m, header.name, point{0, 0, 0}, extMin, extMax,
                  r.patternAngle, scale, z1, z2, 1, ident, props, target, false, abort, false, false);
  }
  ssClear(kDxfHatchSet);
}

}  // namespace

// ---- building polylines --------------------------------------------------------------------------

bool ImportBuildPolyline(EntRecord& e, const DxfEntity& r, const std::vector<DxfLwVertex>& vertices, bool closed,
                         double z1, double z2) {
  ImportPrepare(e, kEntPolyline, r);
  lgl_addr first = NilAddr(), last = NilAddr();
  const size_t n = vertices.size();
  std::vector<PvertRecord> chain(n);
  for (size_t i = 0; i < n; ++i) {
    PvertRecord& v = chain[i];
    polyvert_init(v);
    v.pnt = point{vertices[i].p.x, vertices[i].p.y, z1};
    const bool hasNext = i + 1 < n || closed;
    const point to = vertices[(i + 1) % n].p;
    // One vertex per point: an arc runs from its vertex to the next one, so
    // no second vertex at the arc's end leaves a segment of no length.
    if (hasNext && std::fabs(vertices[i].bulge) > kPvertMinBulge && std::isfinite(vertices[i].bulge) &&
        !SamePlan(vertices[i].p, to, 1e-6)) {
      v.shape = kPvertArc;
      v.bulge = vertices[i].bulge;
    }
  }
  if (!polyvert_addrun(chain.data(), n, first, last, ActiveAddrSpace())) {
    polyvert_delall(ActiveAddrSpace(), first, last);
    return false;
  }
  EntPolyline pl = e.pline;
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = closed ? 1 : 0;
  pl.z1 = z1;
  pl.z2 = z2;
  pl.voidfirst = NilAddr();
  pl.voidlast = NilAddr();
  e.pline = pl;
  return true;
}

// ---- widths -------------------------------------------------------------------------------------

namespace {

static_assert(std::string_view(kKvWidthType.name) == kPlineWidthTypeAtr &&
              std::string_view(kKvConstWidth.name) == kPlineConstWidthAtr &&
              std::string_view(kKvVertexWidth.name) == kPlineVertexWidthStem);

// The stored polyline keeps the record's widths for the export; one that
// sweeps a width gets a solid fill of its colour, which the display paints
// into the band of those widths.
void AddWidths(EntRecord& e, int32_t widthType, double constant, const std::vector<DxfLwVertex>& vertices) {
  if (widthType == 0) return;
  ImportAddIntAtr(e, kKvWidthType.name, widthType);
  bool band = false;
  if (widthType == 1) {
    ImportAddRealAtr(e, kKvConstWidth.name, constant);
    band = constant > 0;
  } else {
    for (size_t i = 0; i < vertices.size() && i < static_cast<size_t>(kKvLastNumber); ++i) {
      ImportAddPointAtr(e, KvNumberedName(kKvVertexWidth, static_cast<int>(i + 1)),
                        point{vertices[i].startWidth, vertices[i].endWidth, 0});
      band = band || vertices[i].startWidth > 0 || vertices[i].endWidth > 0;
    }
  }
  if (!band) return;
  AtrRecord a;
  InitSolidFillAttribute(a, e.color, 0, e.color);
  if (!atr_add2ent(a, e)) UpdateFillBmpEntityAttribute(e, true, a, false, false);
}

bool HasWidth(const std::vector<DxfLwVertex>& vertices) {
  for (const DxfLwVertex& v : vertices)
    if (v.startWidth != 0 || v.endWidth != 0) return true;
  return false;
}

}  // namespace

// ---- POLYLINE, VERTEX, SEQEND -------------------------------------------------------------------

void ImportDropPending() { DxfImport().pending.reset(); }

void ImportPolylineStart(const DxfEntity& r) {
  auto pl = std::make_shared<DxfPendingPolyline>();
  pl->header = r;
  DxfImport().pending = pl;
}

void ImportVertex(const DxfEntity& v) {
  DxfPendingPolyline* pl = DxfImport().pending.get();
  if (!pl) return;
  const int32_t f = pl->header.flags, g = v.flags;
  if (g & 16) return;  // a spline frame point
  if ((g & 128) && !(g & 64)) {
    PolyfaceFace(*pl, v);
    return;
  }
  DxfLwVertex x;
  x.p = v.p[0];
  x.startWidth = v.startWidth;
  x.endWidth = v.endWidth;
  if ((f & 16) || (g & 128)) {
    const bool fitted = (f & 2) || (f & 4);
    if (!fitted || ((f & 4) && (g & 8)) || ((f & 2) && (g & 1))) pl->vertices.push_back(x);
    return;
  }
  if (f & 8) {
    pl->vertices.push_back(x);
    return;
  }
  x.p.z = pl->header.elevation;
  x.bulge = v.bulge;
  // A vertex without widths of its own takes the polyline's.
  if (x.startWidth == 0 && x.endWidth == 0) {
    x.startWidth = pl->header.startWidth;
    x.endWidth = pl->header.endWidth;
  }
  pl->vertices.push_back(x);
}

void ImportSeqEnd(const DxfEntity&) {
  DxfImportContext& ctx = DxfImport();
  std::shared_ptr<DxfPendingPolyline> pl = ctx.pending;
  ctx.pending.reset();
  if (!pl || pl->vertices.empty()) return;
  const DxfEntity& h = pl->header;
  const int32_t f = h.flags;
  const std::vector<DxfLwVertex>& vs = pl->vertices;
  // The mesh and 3D bits decide before the closed bit: a closed mesh or 3D
  // polyline flattened into one polyline would lose its heights and faces.
  if (!(f & (8 | 16 | 64)) || (f & 128)) {
    EntRecord e;
    point normal = h.normal;
    mat4 ocs;
    const int cls = OcsFromNormal(normal, ocs);
    std::vector<DxfLwVertex> verts = vs;
    double z1 = h.elevation;
    if (cls == kOcsNegativeZ) {
      for (DxfLwVertex& x : verts) {
        x.p = Xf(point{x.p.x, x.p.y, h.elevation}, ocs);
        x.bulge = -x.bulge;
      }
      z1 = -h.elevation;
    }
    if (!ImportBuildPolyline(e, h, verts, (f & 1) != 0, z1, z1 + h.thickness)) return;
    if (!(f & (16 | 64)) && HasWidth(vs)) {
      if (!ImportStoreEntity(e, true, false)) return;
      AddWidths(e, 2, 0, vs);
      if (cls == kOcsOther) ImportWrapInSymbol(e, ocs, true, e.color);
    } else if (cls == kOcsOther) {
      ImportWrapInSymbol(e, ocs, false, DxfImportColour(h.colour));
    } else {
      ImportStoreEntity(e, true, false);
    }
  } else if (f & 8) {
    for (size_t i = 1; i < vs.size(); ++i)
      if (!Store3dLine(h, vs[i - 1].p, vs[i].p, h.colour)) return;
    if ((f & 1) && vs.size() > 2) Store3dLine(h, vs.back().p, vs.front().p, h.colour);
  } else if (f & 16) {
    const int32_t m = h.meshM, n = h.meshN;
    if (m < 1 || n < 1 || static_cast<int64_t>(m) * n > static_cast<int64_t>(vs.size())) return;
    auto at = [&](int32_t i, int32_t j) { return vs[static_cast<size_t>((i % m) * n + (j % n))].p; };
    const int32_t rows = (f & 1) ? m : m - 1;
    const int32_t cols = (f & 32) ? n : n - 1;
    const uint8_t e1[3] = {1, 0, 1};
    const uint8_t e2[3] = {1, 1, 0};
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        if (!StoreTriangle(h, at(i, j), at(i, j + 1), at(i + 1, j), e1)) return;
        if (!StoreTriangle(h, at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), e2)) return;
      }
  }
  // A polyface mesh made its faces at their vertices.
}

// ---- LWPOLYLINE and LEADER ----------------------------------------------------------------------

void ImportLwPolyline(const DxfEntity& r) {
  point normal = r.normal;
  mat4 ocs;
  const int cls = OcsFromNormal(normal, ocs);
  std::vector<DxfLwVertex> verts = r.vertices;
  double z1 = r.elevation;
  if (cls == kOcsNegativeZ) {
    for (DxfLwVertex& x : verts) {
      x.p = Xf(point{x.p.x, x.p.y, r.elevation}, ocs);
      x.bulge = -x.bulge;
    }
    z1 = -r.elevation;
  }
  EntRecord e;
  if (!ImportBuildPolyline(e, r, verts, (r.flags & 1) != 0, z1, z1 + r.thickness)) {
    ImportLeftOut(kLeftOutNotStored);
    return;
  }
  if (!ImportStoreEntity(e, true, false)) return;
  AddWidths(e, r.widthType, r.constantWidth, r.vertices);
  if (cls == kOcsOther) ImportWrapInSymbol(e, ocs, true, e.color);
}

void ImportLeader(const DxfEntity& r) {
  std::vector<DxfLwVertex> verts = r.vertices;
  for (DxfLwVertex& x : verts) x.bulge = 0;
  if (verts.empty()) return;
  EntRecord e;
  const double z = verts.front().p.z;
  if (!ImportBuildPolyline(e, r, verts, false, z, z + r.thickness)) {
    ImportLeftOut(kLeftOutNotStored);
    return;
  }
  if (!ImportStoreEntity(e, true, false)) return;
  ImportAddIntAtr(e, kKvLeader.name, r.leaderFlags[0]);
  ImportAddIntAtr(e, kKvArrowOn.name, r.leaderFlags[1]);
  ImportAddIntAtr(e, kKvHookDir.name, r.leaderFlags[2]);
  ImportAddIntAtr(e, kKvHookLine.name, r.leaderFlags[3]);
  ImportAddPointAtr(e, kKvTextOffset.name, r.p[0]);
  ImportAddPointAtr(e, kKvXDirection.name, r.p[1]);
  ImportAddPointAtr(e, kKvBlockOffset.name, r.p[2]);
}

// ---- HATCH ---------------------------------------------------------------------------------------

namespace {

// The drawing's hatch settings and the current entity properties take the
// record's values while it is hatched, and are the user's again afterwards,
// whichever way the conversion ends.
class ImportHatchSettings {
 public:
  explicit ImportHatchSettings(const DxfEntity& r)
      : pattern_(SvHatchPattern()), angle_(SavevarHatchAngle()), scale_(SavevarHatchScale()),
        mode_(SavevarHatchMode()), props_(StateRec.props) {
    SetSvHatchPattern(r.patternName.substr(0, 255));
    SetSavevarHatchAngle(r.patternAngle);
    if (r.patternScale > 0 && std::isfinite(r.patternScale)) SetSavevarHatchScale(r.patternScale);
    SetSavevarHatchMode(10 + r.patternType);
    entprops_init(StateRec.props);
    StateRec.props.color = DxfImportColour(r.colour);
    ssClear(kDxfHatchSet);
  }
  ~ImportHatchSettings() {
    ssClear(kDxfHatchSet);
    StateRec.props = props_;
    SetSavevarHatchMode(mode_);
    SetSavevarHatchScale(scale_);
    SetSavevarHatchAngle(angle_);
    SetSvHatchPattern(pattern_);
  }
  ImportHatchSettings(const ImportHatchSettings&) = delete;
  ImportHatchSettings& operator=(const ImportHatchSettings&) = delete;

 private:
  std::string pattern_;
  double angle_;
  double scale_;
  int32_t mode_;
  EntProps props_;
};

// An edge path as the vertices of one closed polyline, the way every
// reader of the format draws it: each edge a curve of its own (arcs and
// ellipses counter-clockwise after the reader's turn of clockwise ones),
// chained end to start, an edge reversed where its end meets the chain.
// Arcs stay arcs (bulges); ellipses and splines become their points. False
// when the path has no edge that makes a curve.
constexpr int kEllipseEdgeSteps = 64;

bool EdgePathVertices(const DxfHatchPath& path, std::vector<DxfLwVertex>& out) {
  std::vector<std::vector<DxfLwVertex>> pieces;
  for (const DxfHatchEdge& edge : path.edges) {
    std::vector<DxfLwVertex> v;
    switch (edge.type) {
      case 1:
        v.push_back({edge.p1, 0, 0, 0});
        v.push_back({edge.p2, 0, 0, 0});
        break;
      case 2: {
        if (!(edge.radius > 0) || !std::isfinite(edge.radius)) break;
        double s = edge.startAngle, en = edge.endAngle;
        if (!edge.counterClockwise) {
          s = -edge.endAngle;
          en = -edge.startAngle;
        }
        double sweep = std::fmod(en - s, kTwoPi);
        if (sweep <= 1e-9) sweep += kTwoPi;
        // A whole circle as two halves: one bulge spans less than a turn.
        const int halves = sweep > kPi + 1e-9 ? 2 : 1;
        const double step = sweep / halves;
        for (int k = 0; k <= halves; ++k) {
          const double a = s + step * k;
          v.push_back({point{edge.p1.x + edge.radius * std::cos(a), edge.p1.y + edge.radius * std::sin(a), 0},
                       k < halves ? std::tan(step / 4) : 0, 0, 0});
        }
        break;
      }
      case 3: {
        const double major = std::hypot(edge.p2.x, edge.p2.y);
        if (!(major > 0) || !std::isfinite(major) || !std::isfinite(edge.radius)) break;
        double s = edge.startAngle, en = edge.endAngle;
        if (!edge.counterClockwise) {
          s = -edge.endAngle;
          en = -edge.startAngle;
        }
        // The stored angles are angles of the ellipse, not parameters.
        auto param = [&](double a) { return std::atan2(std::sin(a) / edge.radius, std::cos(a)); };
        double ps = param(s), pe = param(en);
        double sweep = std::fmod(pe - ps, kTwoPi);
        if (sweep <= 1e-9) sweep += kTwoPi;
        if (std::fabs(std::fmod(en - s, kTwoPi)) < 1e-9) sweep = kTwoPi;
        const point ax{edge.p2.x, edge.p2.y, 0}, ay{-edge.p2.y * edge.radius, edge.p2.x * edge.radius, 0};
        const int steps = std::max(4, static_cast<int>(std::ceil(kEllipseEdgeSteps * sweep / kTwoPi)));
        for (int k = 0; k <= steps; ++k) {
          const double t = ps + sweep * k / steps;
          v.push_back({point{edge.p1.x + ax.x * std::cos(t) + ay.x * std::sin(t),
                             edge.p1.y + ax.y * std::cos(t) + ay.y * std::sin(t), 0},
                       0, 0, 0});
        }
        break;
      }
      case 4: {
        mat4 id;
        setident(id);
        SplineEvaluate(edge.spline, id, [&](point from, point to) {
          if (v.empty()) v.push_back(DxfLwVertex{from, 0, 0, 0});
          v.push_back(DxfLwVertex{to, 0, 0, 0});
        });
        break;
      }
      default: break;
    }
    if (v.size() >= 2) pieces.push_back(std::move(v));
  }
  if (pieces.empty()) return false;
  auto reversed = [](std::vector<DxfLwVertex> v) {
    std::reverse(v.begin(), v.end());
    // A bulge belongs to the segment after its vertex: shift and negate.
    for (size_t i = 0; i + 1 < v.size(); ++i) v[i].bulge = -v[i + 1].bulge;
    v.back().bulge = 0;
    return v;
  };
  double size = 0;
  for (const auto& piece : pieces)
    for (const DxfLwVertex& x : piece) size = std::max({size, std::fabs(x.p.x), std::fabs(x.p.y)});
  const double tol = std::max(1e-9, size * 1e-7);
  auto close = [tol](point a, point b) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; };
  std::vector<DxfLwVertex> chain = std::move(pieces.front());
  for (size_t i = 1; i < pieces.size(); ++i) {
    std::vector<DxfLwVertex> next = std::move(pieces[i]);
    if (close(chain.back().p, next.back().p) && !close(chain.back().p, next.front().p)) next = reversed(next);
    else if (i == 1 && close(chain.front().p, next.front().p) && !close(chain.back().p, next.front().p))
      chain = reversed(chain);
    else if (i == 1 && close(chain.front().p, next.back().p) && !close(chain.back().p, next.front().p)) {
      chain = reversed(chain);
      next = reversed(next);
    }
    if (close(chain.back().p, next.front().p)) chain.pop_back();
    chain.insert(chain.end(), next.begin(), next.end());
  }
  // Closed: the last point is the first again.
  if (chain.size() > 2 && close(chain.back().p, chain.front().p)) chain.pop_back();
  if (chain.size() < 2) return false;
  out = std::move(chain);
  return true;
}

// A single whole circle or ellipse keeps its own kind.
bool WholeCurveEdgePath(const DxfHatchPath& path) {
  if (path.edges.size() != 1) return false;
  const DxfHatchEdge& e = path.edges.front();
  if (e.type != 2 && e.type != 3) return false;
  return std::fabs(std::fabs(e.endAngle - e.startAngle) - kTwoPi) <= 1e-6;
}

// An edge path a boundary holds: which of its boundaries, and its
// polyline's first vertex and count.
struct EdgePathOnBoundary {
  int32_t boundary = 0;
  const DxfHatchPath* path = nullptr;
  point first{0, 0, 0};
  int32_t vertexCount = 0;
};

// The edges of the paths a boundary holds as the stream of "KV_HEDG_"
// points; a stream past the numbered names' reach is not kept at all.
void AddHatchEdgeAtrs(EntRecord& e, const std::vector<EdgePathOnBoundary>& paths) {
  std::vector<point> s;
  for (const EdgePathOnBoundary& on : paths) {
    s.push_back(point{static_cast<double>(on.boundary), static_cast<double>(on.path->edges.size()),
                      static_cast<double>(on.vertexCount)});
    s.push_back(point{on.first.x, on.first.y, 0});
    for (const DxfHatchEdge& edge : on.path->edges) {
      const double ccw = edge.counterClockwise ? 1 : 0;
      switch (edge.type) {
        case 1:
          s.push_back(point{1, 0, 0});
          s.push_back(point{edge.p1.x, edge.p1.y, 0});
          s.push_back(point{edge.p2.x, edge.p2.y, 0});
          break;
        case 2:
          s.push_back(point{2, ccw, 0});
          s.push_back(point{edge.p1.x, edge.p1.y, edge.radius});
          s.push_back(point{edge.startAngle, edge.endAngle, 0});
          break;
        case 3:
          s.push_back(point{3, ccw, edge.radius});
          s.push_back(point{edge.p1.x, edge.p1.y, 0});
          s.push_back(point{edge.p2.x, edge.p2.y, 0});
          s.push_back(point{edge.startAngle, edge.endAngle, 0});
          break;
        case 4: {
          const DxfSpline& sp = edge.spline;
          const bool rational = (sp.flags & 4) != 0 && sp.weights.size() == sp.control.size();
          s.push_back(point{4, static_cast<double>(sp.degree), static_cast<double>((rational ? 4 : 0) | (sp.flags & 2))});
          s.push_back(point{static_cast<double>(sp.knots.size()), static_cast<double>(sp.control.size()),
                            static_cast<double>(sp.fit.size())});
          for (size_t k = 0; k < sp.knots.size(); k += 3)
            s.push_back(point{sp.knots[k], k + 1 < sp.knots.size() ? sp.knots[k + 1] : 0,
                              k + 2 < sp.knots.size() ? sp.knots[k + 2] : 0});
          for (size_t c = 0; c < sp.control.size(); ++c)
            s.push_back(point{sp.control[c].x, sp.control[c].y, rational ? sp.weights[c] : 1.0});
          for (const point& f : sp.fit) s.push_back(point{f.x, f.y, 0});
          if (!sp.fit.empty()) {
            s.push_back(sp.startTangent);
            s.push_back(sp.endTangent);
          }
          break;
        }
        default:
          return;  // an edge of no kind the export knows: the polyline path serves
      }
    }
  }
  if (s.empty() || s.size() > static_cast<size_t>(kKvLastNumber)) return;
  ImportAddIntAtr(e, kKvHatchEdges.name, static_cast<int32_t>(s.size()));
  for (size_t i = 0; i < s.size(); ++i) ImportAddPointAtr(e, KvNumberedName(kKvHatchEdge, static_cast<int>(i + 1)), s[i]);
}

}  // namespace

void ImportHatch(const DxfEntity& r) {
  const ImportHatchSettings settings(r);
  point normal = r.normal;
  mat4 ocs;
  const int cls = OcsFromNormal(normal, ocs);
  const double z1 = r.elevation, z2 = r.elevation + r.thickness;
  // Edge paths become closed polylines too (a whole circle or ellipse
  // stays one): loose arcs and lines would hold no fill.
  std::vector<std::vector<DxfLwVertex>> edgeVertices(r.paths.size());
  std::vector<bool> asPolyline(r.paths.size(), false);
  bool onlyPolylines = true;
  for (size_t i = 0; i < r.paths.size(); ++i) {
    const DxfHatchPath& p = r.paths[i];
    if (p.type & 2) asPolyline[i] = true;
    // A whole circle or ellipse keeps its kind only as the one path.
    else if ((r.paths.size() > 1 || !WholeCurveEdgePath(p)) && EdgePathVertices(p, edgeVertices[i]))
      asPolyline[i] = true;
    if (!asPolyline[i]) onlyPolylines = false;
  }
  const bool simple = r.paths.size() == 1 || onlyPolylines;

  std::vector<EntRecord> stored;
  // The edge paths each stored boundary holds, by its place in stored.
  std::vector<std::vector<EdgePathOnBoundary>> edgePaths;
  int32_t voidsAdded = 0;
  // The outer boundary of a simple hatch is the first record stored, which
  // the voids' adds update in place (the records are read again after
  // voids were added): no copy of its 6,724 bytes is kept beside it.
  size_t outerIndex = 0;
  bool haveOuter = false;
  bool voidAdded = false;
  for (size_t pathIndex = 0; pathIndex < r.paths.size(); ++pathIndex) {
    const DxfHatchPath& path = r.paths[pathIndex];
    if (asPolyline[pathIndex]) {
      EntRecord e;
      const bool edges = !(path.type & 2);
      if (!ImportBuildPolyline(e, r, edges ? edgeVertices[pathIndex] : path.vertices, edges || path.closed, z1,
                               z2))
        return;
      if (simple && haveOuter) {
        // Within a simple hatch the further polyline paths become voids.
        EntRecord v = e;
        const EntPolyline chain = e.pline;
        if (plvoid_add(stored[outerIndex], v)) {
          voidAdded = true;
          ++voidsAdded;
          if (edges)
            edgePaths[outerIndex].push_back(EdgePathOnBoundary{
                voidsAdded, &path, edgeVertices[pathIndex].front().p,
                static_cast<int32_t>(edgeVertices[pathIndex].size())});
          EntPolyline vp = v.pline;
          vp.vfirst = chain.vfirst;
          vp.vlast = chain.vlast;
          vp.closed = 1;
          v.pline = vp;
          plvoid_update(v);
        }
        continue;
      }
      if (!ImportStoreEntity(e, true, false)) return;
      if (simple && !haveOuter) {
        outerIndex = stored.size();
        haveOuter = true;
      }
      stored.push_back(e);
      edgePaths.emplace_back();
      if (edges)
        edgePaths.back().push_back(EdgePathOnBoundary{0, &path, edgeVertices[pathIndex].front().p,
                                                      static_cast<int32_t>(edgeVertices[pathIndex].size())});
      continue;
    }
    for (const DxfHatchEdge& edge : path.edges) {
      EntRecord e;
      switch (edge.type) {
        case 1:
          ImportPrepare(e, kEntLine, r);
          e.line.p1 = point{edge.p1.x, edge.p1.y, z1};
          e.line.p2 = point{edge.p2.x, edge.p2.y, z2};
          break;
        case 2: {
          double s = edge.startAngle, en = edge.endAngle;
          if (!edge.counterClockwise) {
            s = -edge.endAngle;
            en = -edge.startAngle;
          }
          const bool full = std::fabs(std::fabs(en - s) - kTwoPi) <= 1e-6;
          ImportPrepare(e, full ? kEntCircle : kEntArc, r);
          EntCircle c = e.circle;
          c.centre = point{edge.p1.x, edge.p1.y, z1};
          c.radius = edge.radius;
          if (!full) fixangs(s, en);
          c.startang = full ? 0 : s;
          c.endang = full ? kTwoPi : en;
          c.z1 = z1;
          c.z2 = z2;
          e.circle = c;
          break;
        }
        case 3: {
          ImportPrepare(e, kEntEllipse, r);
          EntEllipse el = e.ellipse;
          const double len = std::hypot(edge.p2.x, edge.p2.y);
          el.centre = point{edge.p1.x, edge.p1.y, z1};
          el.xrad = len;
          el.yrad = len * edge.radius;
          const bool full = std::fabs(std::fabs(edge.endAngle - edge.startAngle) - kTwoPi) <= 1e-6;
          // The axis turned by half a turn with the parameters: the same curve.
          el.rotang = std::atan2(edge.p2.y, edge.p2.x) - kPi;
          double s = full ? 0 : edge.startAngle - kPi, en = full ? kTwoPi : edge.endAngle - kPi;
          if (!full) fixangs(s, en);
          el.startang = s;
          el.endang = en;
          el.z1 = z1;
          el.z2 = z2;
          e.ellipse = el;
          break;
        }
        case 4: {
          std::vector<DxfLwVertex> verts;
          mat4 id;
          setident(id);
          SplineEvaluate(edge.spline, id, [&](point from, point to) {
            if (verts.empty()) verts.push_back(DxfLwVertex{from, 0, 0, 0});
            verts.push_back(DxfLwVertex{to, 0, 0, 0});
          });
          if (verts.size() < 2 || !ImportBuildPolyline(e, r, verts, false, z1, z2)) continue;
          break;
        }
        default: continue;
      }
      if (!ImportStoreEntity(e, true, false)) return;
      stored.push_back(e);
      edgePaths.emplace_back();
    }
  }
  if (stored.empty()) return;

  const bool solid = r.solidFill || r.patternName == "SOLID";
  // The stored records are read again where adding voids rewrote the outer
  // one; a solid fill's boundary without voids is as it was stored.
  if (voidAdded || !solid)
    for (EntRecord& b : stored) {
      EntRecord fresh;
      if (ent_get(fresh, b.addr, false)) b = fresh;
    }
  if (!solid) {
    HatchBoundaries(r, stored, z1, z2);
    for (EntRecord& b : stored) {
      EntRecord fresh;
      if (ent_get(fresh, b.addr, false)) b = fresh;
    }
  }
  // Solid fill: a simple hatch whose boundary can carry a fill gets it.
  // The boundary the fill and the hatch-only marker are linked to at once
  // is current afterwards and its header stored once: the marker written
  // apart, with the record read again, cost a solid hatch a tenth more.
  const EntRecord* linkedAtOnce = nullptr;
  if (solid) {
    EntRecord& b = stored.back();
    if (simple && EntityKindCanFill(b.kind)) {
      AtrRecord a;
      InitSolidFillAttribute(a, b.color, 0, b.color);
      // A boundary just stored, without voids, has no fill yet and nothing
      // else to rewrite: the fill and the marker are linked and the header
      // stored.
      if (!voidAdded && atr_link2ent(a, b)) {
        if (ImportAddIntAtr(b, kKvHatchOnly.name, 1))
          linkedAtOnce = &b;
        else
          ImportUpdateEntity(b, true);
      } else {
        UpdateFillBmpEntityAttribute(b, true, a, false, false);
      }
    }
  }
  // The file holds the outline, where it has one, as an entity of its own.
  for (EntRecord& b : stored) {
    if (&b == linkedAtOnce) continue;
    EntRecord fresh;
    if (ent_get(fresh, b.addr, false)) b = fresh;
    ImportAddIntAtr(b, kKvHatchOnly.name, 1);
  }
  // The edges the boundaries' polylines were drawn from, for the export.
  for (size_t i = 0; i < stored.size(); ++i)
    if (!edgePaths[i].empty() && stored[i].kind == kEntPolyline) AddHatchEdgeAtrs(stored[i], edgePaths[i]);
  // In a tilted plane 2D lines become 3D lines through the OCS; the other
  // boundaries are wrapped.
  if (cls == kOcsOther)
    for (EntRecord& b : stored) {
      if (b.kind == kEntLine) {
        const EntLine l = b.line;
        b.kind = kEntLine3D;
        b.line.p1 = Xf(point{l.p1.x, l.p1.y, z1}, ocs);
        b.line.p2 = Xf(point{l.p2.x, l.p2.y, z1}, ocs);
        ImportUpdateEntity(b, true);
      } else {
        ImportWrapInSymbol(b, ocs, true, b.color);
      }
    }
}

// ---- MLINE ----------------------------------------------------------------------------------------

void ImportMline(const DxfEntity& r) {
  for (const DxfMlineSegment& s : r.mlineSegments)
    if (!Store3dLine(r, s.start, s.end, s.colour)) return;
  const int32_t E = r.elementCount, V = r.vertexCount;
  if (E < 1 || V < 1 || static_cast<int64_t>(E) * V > static_cast<int64_t>(r.elementPoints.size())) return;
  MlineCtx m{&r, 0, {}, {}};
  point normal = r.normal;
  m.cls = OcsFromNormal(normal, m.ocs);
  mat_invert(m.ocs, m.inverse);
  const int32_t style = r.flags >> 16;
  const bool closed = (r.flags & 2) != 0;
  auto pt = [&](int32_t v, int32_t e) -> const DxfMlinePoint& {
    return r.elementPoints[static_cast<size_t>(v * E + e)];
  };
  if (style & 2) {
    for (int32_t v = closed ? 0 : 1; v < (closed ? V : V - 1); ++v) HalfLines(m, pt(v, 0), pt(v, E - 1));
  }
  if (closed) return;  // the reader's segments already close each element
  if (V < 2) return;
  if (style & 16) HalfLines(m, pt(0, 0), pt(0, E - 1));
  if (style & 256) HalfLines(m, pt(V - 1, 0), pt(V - 1, E - 1));
  const point firstAway = pt(1, 0).p, lastAway = pt(V - 2, 0).p;
  if (style & 64) CapArc(m, pt(0, 0), pt(0, E - 1), firstAway);
  if (style & 1024) CapArc(m, pt(V - 1, 0), pt(V - 1, E - 1), lastAway);
  if (E > 3) {
    const int32_t pairs = E / 2 - 1;
    for (int32_t k = 1; k <= pairs; ++k) {
      if (style & 32) CapArc(m, pt(0, k), pt(0, E - 1 - k), pt(1, k).p);
      if (style & 512) CapArc(m, pt(V - 1, k), pt(V - 1, E - 1 - k), pt(V - 2, k).p);
    }
  }
}

}  // namespace krvn::dxf

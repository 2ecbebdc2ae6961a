#include "views3d/polygon_slope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/message_lines.h"
#include "database/entity_planes.h"
#include "database/entity_store.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kLevel = 0.5;      // heights this close are one level
constexpr double kFlat = 1e-5;
constexpr double kVertical = 1000;
// Walks over a drawing end within this many entities even over a broken chain.
constexpr int32_t kMaxWalk = 1 << 24;

bool IsPolygonKind(const EntRecord& e) { return e.kind == kEntPolygon || e.kind == kEntSlab; }

int32_t VertexCount(const EntPolygon& p) {
  const int32_t n = p.nverts;
  return std::clamp<int32_t>(n, 0, kPolyMaxVerts);
}

}  // namespace

bool ent_hashorizedge(const EntRecord& e) { return IsPolygonKind(e) && ent_haslevel(e); }

bool PolyResloped(EntRecord& e, bool keepHigh, double slope) {
  if (!IsPolygonKind(e) || !std::isfinite(slope)) return false;
  const double ref = ent_zext(e, keepHigh);
  const double s = std::fabs(ent_slope(e));
  EntPolygon p = e.poly;
  const int32_t n = VertexCount(p);
  // A degenerate outline has no normal (a slope that is not a number): its
  // heights stay, as those of a flat or vertical one do.
  if (!(s > kFlat && s < kVertical) || n < 3 || !std::isfinite(ref)) return false;
  // The record is packed: its vertices are worked on in a copy.
  std::vector<point> verts(static_cast<size_t>(n));
  std::memcpy(verts.data(), reinterpret_cast<const uint8_t*>(&p) + offsetof(EntPolygon, verts), sizeof(point) * static_cast<size_t>(n));
  const double k = 1.0 / s;
  const bool slab = e.kind == kEntSlab;
  point v{0, 0, 0};
  bool below = false, vertical = false;
  double thickness = 0;
  if (slab) {
    const point top{p.top.x, p.top.y, p.top.z}, v1 = verts[0];
    v = point{top.x - v1.x, top.y - v1.y, top.z - v1.z};
    below = v.z < 0;
    thickness = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    point dropped = top;
    poly_zat(dropped, verts.data(), n);
    vertical = std::fabs(dropped.x - v1.x) <= kFlat && std::fabs(dropped.y - v1.y) <= kFlat &&
               std::fabs(dropped.z - v1.z) <= kFlat;
  }
  for (int32_t i = 0; i < n; ++i) {
    const double z = verts[i].z;
    if (std::fabs(z - ref) < kLevel) continue;
    const double d = (keepHigh ? ref - z : z - ref) * k * slope;
    verts[i].z = keepHigh ? ref - d : ref + d;
  }
  if (slab) {
    const point v1 = verts[0];
    if (vertical) {
      p.top = point{v1.x, v1.y, v1.z + thickness};
    } else {
      point nrm;
      crossprod(verts[0], verts[1], verts[2], nrm);
      if (nrm.z < 0) crossprod(verts[0], verts[2], verts[1], nrm);
      point scaled;
      vec_setlen(nrm, scaled, thickness);
      p.top = below ? point{v1.x - scaled.x, v1.y - scaled.y, v1.z - scaled.z}
                    : point{v1.x + scaled.x, v1.y + scaled.y, v1.z + scaled.z};
    }
  }
  std::memcpy(reinterpret_cast<uint8_t*>(&p) + offsetof(EntPolygon, verts), verts.data(), sizeof(point) * static_cast<size_t>(n));
  e.poly = p;
  return true;
}

bool PolySetSlope(EntRecord& e, bool keepHigh, bool redraw, double slope) {
  if (!ent_hashorizedge(e) || !std::isfinite(slope)) return false;
  if (redraw) ent_draw_dl(e, 0, false);
  PolyResloped(e, keepHigh, slope);
  if (redraw) {
    ent_update(e);
    ent_draw_dl(e, 1, false);
  }
  return true;
}

void PolySlopeAll(ModeRecord& mode, bool keepHigh, double slope) {
  EntRecord e;
  lgl_addr a;
  int32_t guard = 0;
  for (ent_first(a, mode); ent_get(e, a, false) && guard < kMaxWalk; ++guard) {
    ent_next(a, e, mode);
    if (!IsPolygonKind(e) || VertexCount(e.poly) <= 2) continue;
    if (!PolySetSlope(e, keepHigh, true, slope)) {
      hi_lite(true, e, false, false);
      wrterri(kMsgNoHorizontalEdge, true);
    }
  }
}

}  // namespace krvn

// The drop mesh: gathering passes, node heights, smoothing profiles, the
// grid of triangles and the skirt.
#include "processing3d/site/drop_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/drop_mesh_settings.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_files.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "geometry/intersections.h"

namespace krvn {

namespace {

constexpr double kMeshOctantEps = 1e-10;

void MeshLineCallback(PipeCtx& c, point p, point q, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  NearPointsRec& r = *static_cast<NearPointsRec*>(c.owner);
  if (r.lineStart) {
    AddNearPoint(p, false, m, r);
    r.lineStart = false;
  }
  AddNearPoint(q, true, m, r);
}

// An entity through a fresh pipeline context whose lines reach the record.
void DrawIntoMesh(EntRecord& e, NearPointsRec& r) {
  PipeCtx c;
  pipe_ctx_init(c);
  c.owner = &r;
  c.skip_hidden_edges = 0;
  c.show_ltypes = 0;
  mat4 ident;
  setident(ident);
  r.lineStart = true;
  draw_ent(c, e, -2, false, ident, &MeshLineCallback, &pipe_null_point, false);
}

// The top height of the 2D kinds becomes their only height.
void RaiseToTop(EntRecord& e) {
  switch (e.kind) {
    case kEntLine: {
      const double z = e.line.p2.z;
      e.line.p1.z = z;
      break;
    }
    case kEntCircle:
    case kEntArc: {
      const double z = e.circle.z2;
      e.circle.z1 = z;
      break;
    }
    case kEntEllipse: {
      const double z = e.ellipse.z2;
      e.ellipse.z1 = z;
      break;
    }
    case kEntPolyline: {
      const double z = e.pline.z2;
      e.pline.z1 = z;
      break;
    }
    default:
      break;
  }
}

point EntMarkerPoint(const EntRecord& e) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), sizeof p);
  return p;
}

// OctantOf without a branch that the points' positions decide: every node
// meets all points in every direction, so each such branch would be missed
// half the time. Points on an axis take the rule's own path.
inline int32_t NodeOctant(point node, point q, double dx, double dy) {
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax <= kMeshOctantEps || ay <= kMeshOctantEps) [[unlikely]]
    return OctantOf(node, q);
  static constexpr int8_t kOctants[4][2] = {{5, 6}, {4, 3}, {8, 7}, {1, 2}};
  const int idx = (dx > 0 ? 2 : 0) + (dy > 0 ? 1 : 0);
  // Quadrants 1 and 3 give the diagonal to their upper octant, 2 and 4 to
  // their lower one.
  const bool diagonalUp = idx == 0 || idx == 3;
  const bool steep = (ay > ax) | (diagonalUp & (ay == ax));
  return kOctants[idx][steep ? 1 : 0];
}

// The point entering the octant slots, already transformed. Distances are
// compared squared: the weight rises with the distance, so slots compare
// distances, and only a point that enters one pays for its root and power.
[[gnu::always_inline]] inline void OfferNode(NearPointsRec& r, point q) {
  const double dx = q.x - r.node.x, dy = q.y - r.node.y;
  const double d2 = dx * dx + dy * dy;
  if (d2 > r.radius * r.radius) return;
  const int32_t k = NodeOctant(r.node, q, dx, dy) - 1;
  const double dsq = std::max(d2, 0.01);  // at least 0.1 apart
  int32_t& used = r.used[k];
  MeshSlot* s = r.slots[k];
  if (used == 3 && dsq >= s[2].distSq) return;
  int32_t i = 0;
  while (i < used && dsq >= s[i].distSq) ++i;
  if (used < 3) ++used;
  for (int32_t j = used - 1; j > i; --j) s[j] = s[j - 1];
  // The weight (the distance raised to p) is taken when the node's height
  // is, for the points that kept their slot.
  s[i] = MeshSlot{q, dsq, r.phase};
}

void AddSaved(NearPointsRec& r, point q, bool connected) {
  ++r.seen;
  if (r.saving) {
    r.saved.Add(q, connected);
    if (!r.phase) {
      r.firstCount = r.seen;
      if (connected) r.anyConnected = true;
    }
  }
  if (!r.phase && r.saving) {
    r.lo = point{std::min(r.lo.x, q.x), std::min(r.lo.y, q.y), std::min(r.lo.z, q.z)};
    r.hi = point{std::max(r.hi.x, q.x), std::max(r.hi.y, q.y), std::max(r.hi.z, q.z)};
  }
  OfferNode(r, q);
}

void StoreMeshPolygon(const point* v, int32_t n, const uint8_t* flags) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = n;
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), v,
              sizeof(point) * static_cast<size_t>(n));
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, edgeflags), flags,
              static_cast<size_t>(n));
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, true);
}

void ShowMeshProgress(int32_t pct) {
  wrterr(msg_get(-868) + std::to_string(pct) + msg_get(-869), false);
}

}  // namespace

void VariantPoints::Add(point p, bool connected) {
  if (pts.size() == pts.capacity()) pts.reserve(pts.size() + static_cast<size_t>(std::max<int16_t>(step, 1)) +
                                                pts.size() / 2);
  pts.push_back(MeshPoint{p.x, p.y, p.z, connected});
  count = static_cast<int32_t>(pts.size());
}

double MeshExponent(int32_t s) { return s <= 5 ? 3 - (s - 1) * 0.25 : 3 - s * 0.2; }

void ResetNearPoints(NearPointsRec& r, bool saving) {
  r.seen = 0;
  r.lo = point{1e20, 1e20, 1e20};
  r.hi = point{-1e20, -1e20, -1e20};
  r.node = point{};
  r.radius = 0;
  r.firstCount = 0;
  r.anyConnected = false;
  r.phase = false;
  std::fill(std::begin(r.used), std::end(r.used), 0);
  r.saving = saving;
  r.lineStart = false;
}

int32_t OctantOf(point node, point q) {
  const double dx = q.x - node.x, dy = q.y - node.y;
  const bool xz = std::fabs(dx) <= kMeshOctantEps, yz = std::fabs(dy) <= kMeshOctantEps;
  if (xz && yz) return 1;
  if (xz) return dy > 0 ? 3 : 7;
  if (yz) return dx > 0 ? 1 : 5;
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  if (dx > 0 && dy > 0) return ay >= ax ? 2 : 1;
  if (dx <= 0 && dy > 0) return ay > ax ? 3 : 4;
  if (dx <= 0 && dy <= 0) return ay >= ax ? 6 : 5;
  return ay > ax ? 7 : 8;
}

void AddNearPoint(point p, bool connected, const mat4& m, NearPointsRec& r) {
  point q;
  pnt_xform(p, q, m);
  AddSaved(r, q, connected);
}

double NodeHeight(const NearPointsRec& r) {
  double sum = 0, total = 0;
  bool any = false;
  for (int32_t k = 0; k < 8; ++k)
    for (int32_t i = 0; i < r.used[k]; ++i) {
      const MeshSlot& s = r.slots[k][i];
      const double weight = std::pow(std::sqrt(s.distSq), r.p);
      const double v = std::pow(std::max(weight, 1.0), r.p);
      if (v <= 1 && !s.phase) return s.p.z;
      sum += 1 / v;
      total += s.p.z / v;
      any = true;
    }
  return any ? total / sum : r.lo.z;
}

bool GatherMeshPoints(NearPointsRec& r, DropMeshParams& params) {
  switch (params.source) {
    case 1: {
      ModeRecord m;
      mode_init(m);
      mode_ss(m, params.selectionSet);
      lgl_addr at;
      EntRecord e;
      for (ent_first(at, m); ent_get(e, at, false);) {
        ent_next(at, e, m);
        switch (e.kind) {
          case kEntLine: case kEntCircle: case kEntBezier: case kEntArc: case kEntEllipse: case kEntLine3D:
          case kEntBSpline: case kEntPolygon: case kEntSpline: case kEntPolyline: {
            EntRecord d = e;
            RaiseToTop(d);
            DrawIntoMesh(d, r);
            break;
          }
          case kEntPoint:
            AddSaved(r, EntMarkerPoint(e), false);
            break;
          default:
            break;
        }
      }
      break;
    }
    case 2: {
      TFileCtlRec f;
      const std::string name(reinterpret_cast<const char*>(params.fileName + 1), params.fileName[0]);
      if (f_openfile(f, name, 1, 0, false) != 0) {
        f_close(f);
        params.errorCode = -862;
        return false;
      }
      const PointsFileParams fp = params.fileParams;
      for (;;) {
        point p{};
        const int32_t rc = ReadPointsLine(f, fp, p);
        if (rc == kPointsEnd || rc == kPointsReadError) break;
        if (rc == kPointRead) AddSaved(r, p, false);
      }
      f_close(f);
      break;
    }
    default: {
      // The saved points are read back while nothing is saved.
      const std::vector<MeshPoint>& pts = r.saved.pts;
      for (const MeshPoint& q : pts) OfferNode(r, point{q.x, q.y, q.z});
      r.seen += static_cast<int32_t>(pts.size());
      break;
    }
  }
  params.source = 3;
  return true;
}

void DensifyProfileRun(const point* pts, int32_t n, NearPointsRec& r, double largestGap, double step) {
  double mq = step > 0 ? std::trunc(largestGap / step) : 2;
  if (!(mq >= 2)) mq = 2;
  const int32_t m = mq > 1e6 ? 1000000 : static_cast<int32_t>(mq);
  const int32_t divs = std::clamp(m, 4, 256);
  if (n >= 4 && n <= 256) {
    EntRecord e;
    EntInitDefault(e, kEntSpline, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts), pts,
                sizeof(point) * static_cast<size_t>(n));
    e.spline.npts = n;
    e.spline.endmode = 0;
    e.spline.divs = divs;
    e.spline.tension = 0.25;
    DrawIntoMesh(e, r);
  } else if (n == 2 || n == 3) {
    const int32_t steps = std::min(m, 4096);
    for (int32_t i = 1; i < n; ++i) {
      const point a = pts[i - 1], b = pts[i];
      for (int32_t k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        AddSaved(r, point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}, false);
      }
    }
  }
}

void SplitProfileRuns(const std::vector<point>& crossings, NearPointsRec& r, double largestGap, double step) {
  if (crossings.size() < 2) return;
  std::vector<point> run;
  for (size_t i = 0; i < crossings.size(); ++i) {
    const point x = crossings[i];
    if (run.empty() || std::fabs(x.z - run.back().z) > 1) {
      run.push_back(x);
    } else {
      DensifyProfileRun(run.data(), static_cast<int32_t>(run.size()), r, largestGap, step);
      run.assign(1, x);
    }
    if (run.size() == 256) {
      DensifyProfileRun(run.data(), 256, r, largestGap, step);
      run.clear();
    } else if (i + 1 == crossings.size()) {
      DensifyProfileRun(run.data(), static_cast<int32_t>(run.size()), r, largestGap, step);
    }
  }
}

void ProfileAlongLine(point a, point b, NearPointsRec& r, double step) {
  std::vector<point> xs;
  const int32_t n = std::min<int32_t>(r.firstCount, static_cast<int32_t>(r.saved.pts.size()));
  for (int32_t i = 1; i < n; ++i) {
    const MeshPoint& q = r.saved.pts[static_cast<size_t>(i)];
    if (!q.connected) continue;
    const MeshPoint& o = r.saved.pts[static_cast<size_t>(i - 1)];
    const point p0{o.x, o.y, o.z}, p1{q.x, q.y, q.z};
    point x;
    if (!interb(p0, p1, a, b, x)) continue;
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
    x.z = len <= 0.001 ? p0.z : p0.z + (p1.z - p0.z) * std::hypot(x.x - p0.x, x.y - p0.y) / len;
    xs.push_back(x);
  }
  // By plan distance from A; of equal distances the earlier stays first.
  std::stable_sort(xs.begin(), xs.end(), [&](point u, point v) {
    return std::hypot(u.x - a.x, u.y - a.y) < std::hypot(v.x - a.x, v.y - a.y);
  });
  double gap = -1e20;
  for (size_t i = 1; i < xs.size(); ++i) gap = std::max(gap, std::hypot(xs[i].x - xs[i - 1].x, xs[i].y - xs[i - 1].y));
  SplitProfileRuns(xs, r, gap, step);
}

void MeshTriangle(point a, point b, point c, const uint8_t flags[3]) {
  const point v[3] = {a, b, c};
  StoreMeshPolygon(v, 3, flags);
}

void DropEdgeSkirt(const std::vector<point>& edge, bool reversed, bool diag, double base) {
  std::vector<point> list = edge;
  if (reversed) std::reverse(list.begin(), list.end());
  const size_t n = list.size();
  if (n < 2) return;
  size_t from = 0;
  bool firstPiece = true;
  while (true) {
    const size_t to = std::min(n, from + 254);  // list points [from, to)
    const bool continued = to < n;
    point v[256];
    uint8_t f[256];
    int32_t k = 0;
    v[k++] = point{list[from].x, list[from].y, base};
    for (size_t i = from; i < to; ++i) v[k++] = list[i];
    v[k++] = point{list[to - 1].x, list[to - 1].y, base};
    std::fill(f, f + k, uint8_t{1});
    if (!firstPiece) f[0] = diag ? 1 : 0;
    if (continued) f[k - 2] = diag ? 1 : 0;
    StoreMeshPolygon(v, k, f);
    if (!continued) break;
    from = to - 1;
    firstPiece = false;
  }
}

void DropMesh(DropMeshParams& params, bool& aborted) {
  params.errorCode = 0;
  Lblsinit();
  lblson1();
  aborted = false;
  if (!lyr_writablecur()) {
    params.errorCode = 2468;
    return;
  }
  wrtmsgi(-852, false);
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  // A drawing's settings are held to their ranges here too: the exponent
  // and the profiles read them.
  int32_t stiffness = SvMeshStiffness();
  if (stiffness < 1 || stiffness > 10) stiffness = 5;
  int32_t passes = SvMeshPasses();
  if (passes < 1 || passes > 10) passes = 1;
  const int32_t divX = SvMeshDivX(), divY = SvMeshDivY();

  NearPointsRec r;
  ResetNearPoints(r, true);
  r.p = MeshExponent(stiffness);
  r.saved.step = 500;
  if (!GatherMeshPoints(r, params)) return;
  const point lo = r.lo, hi = r.hi;
  if (r.firstCount < 4 || std::fabs(hi.x - lo.x) < 384 || std::fabs(hi.y - lo.y) < 384) {
    params.errorCode = -853;
    return;
  }
  if (std::fabs(hi.z - lo.z) < 1) {
    params.errorCode = -864;
    return;
  }
  if (divX < 1 || divY < 1) {
    params.errorCode = -853;
    return;
  }
  const double dx = (hi.x - lo.x) / divX, dy = (hi.y - lo.y) / divY;
  const double cell = std::sqrt(2.0) * std::max(dx, dy);
  const double span = std::sqrt(2.0) * std::max(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y));
  auto profile = [&](point a, point b, double step) {
    ProfileAlongLine(a, b, r, step);
    if (brkchk() != 0) aborted = true;
    return !aborted;
  };
  if (r.anyConnected && SvMeshSmooth()) {
    r.phase = true;
    constexpr double kPi = std::numbers::pi;
    bool go = true;
    if (passes > 1) {
      for (int32_t k = 1; go; ++k) {
        const point a{lo.x + (k - 1) * cell, lo.y, 0};
        if (!(a.x <= hi.x + (hi.y - lo.y))) break;
        go = profile(a, point{a.x + span * std::cos(0.75 * kPi), a.y + span * std::sin(0.75 * kPi), 0},
                     std::sqrt(2.0) * cell);
      }
      for (int32_t k = 1; go; ++k) {
        const point a{hi.x, lo.y + (k - 1) * cell, 0};
        if (!(a.y <= hi.y + (hi.x - lo.x))) break;
        go = profile(a, point{a.x + span * std::cos(1.25 * kPi), a.y + span * std::sin(1.25 * kPi), 0},
                     std::sqrt(2.0) * cell);
      }
    }
    for (int32_t m = 0; go && m <= divX; ++m) {
      const point a{lo.x + m * dx, lo.y, 0};
      go = profile(a, point{a.x, hi.y, 0}, dy);
    }
    for (int32_t m = 0; go && m <= divY; ++m) {
      const point a{lo.x, lo.y + m * dy, 0};
      go = profile(a, point{hi.x, a.y, 0}, dx);
    }
    if (!go) {
      lyr_endgroup(layer);
      return;
    }
  }
  wrtmsg(msg_get(-860) + std::to_string(r.seen) + msg_get(-861), false);
  const double radius = 1.01 * std::hypot(hi.x - lo.x, hi.y - lo.y);
  const int64_t nodes = int64_t{divX + 1} * (divY + 1);
  int64_t done = 0;
  int32_t shown = -1;
  std::vector<point> prev, row, bottom, top, left, right;
  const uint8_t flags[3] = {1, static_cast<uint8_t>(SvMeshShowDiag() ? 1 : 0), 1};
  const double lowest = lo.z;
  for (int32_t i = 1; i <= divY + 1 && !aborted; ++i) {
    row.clear();
    for (int32_t j = 1; j <= divX + 1; ++j) {
      const point n0{lo.x + (j - 1) * dx, lo.y + (i - 1) * dy, 0};
      ResetNearPoints(r, false);
      r.node = n0;
      r.radius = radius;
      r.lo.z = lowest;
      params.source = 3;
      GatherMeshPoints(r, params);
      if (j % 2 == 0 && brkchk() != 0) {
        aborted = true;
        break;
      }
      point N = n0;
      N.z = NodeHeight(r);
      row.push_back(N);
      if (i == 1) bottom.push_back(N);
      if (i == divY + 1) top.push_back(N);
      if (j == 1) left.push_back(N);
      if (j == divX + 1) right.push_back(N);
      if (i > 1 && j > 1) {
        const size_t c = static_cast<size_t>(j - 1);
        MeshTriangle(prev[c - 1], prev[c], row[c - 1], flags);
        MeshTriangle(row[c], row[c - 1], prev[c], flags);
      }
      ++done;
      const int32_t pct = static_cast<int32_t>(done * 100 / nodes);
      if (pct != shown) {
        shown = pct;
        ShowMeshProgress(pct);
      }
    }
    prev.swap(row);
  }
  lyr_endgroup(layer);
  if (!aborted && SvMeshDropEdge()) {
    const double base = lowest - SvMeshEdgeHeight();
    const bool diag = SvMeshShowDiag();
    DropEdgeSkirt(bottom, true, diag, base);
    DropEdgeSkirt(right, true, diag, base);
    DropEdgeSkirt(top, false, diag, base);
    DropEdgeSkirt(left, false, diag, base);
  }
  ShowMeshProgress(100);
  lyr_endgroup(layer);
}

}  // namespace krvn

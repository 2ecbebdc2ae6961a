#include "display/hatch_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/polyline_voids.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/line_marker_output.h"
#include "display/hatch_patterns.h"
#include "display/single_entity_draw.h"
#include "core/drawing_state.h"

namespace krvn {

namespace {

// The x and y offsets added to every placed pattern origin, so that lines
// of a pattern drawn at round coordinates do not run exactly through the
// round vertices of the boundaries (which would give odd crossing counts).
struct TFudgeFactor {
  double x;
  double y;
};

const TFudgeFactor& Fudge() {
  static const TFudgeFactor f{Read_Ini_aFloat("HatchPatterns", "AddOriginX", 0.00017),
                              Read_Ini_aFloat("HatchPatterns", "AddOriginY", 0.00011)};
  return f;
}

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

bool NewDrawPattern() {
  static const bool on = Read_Ini_Bool("HatchPatterns", "New DrawPattern", true);
  return on;
}

void SnapMatrix(mat4& m) {
  for (auto& row : m.m)
    for (double& v : row)
      if (std::fabs(v) > 0 && std::fabs(v) < 2e-6) v = 0;
}

mat4 RotationZ(double a) {
  mat4 r;
  setrotate(r, a, 2);
  SnapMatrix(r);
  return r;
}

// x and y through the matrix, as a plan transform does.
point PlanXform(point p, const mat4& r) {
  point out{0, 0, 0};
  pnt_xform_plan(p, out, r);
  out.z = 0;
  return out;
}

bool SamePlan(double ax, double ay, double bx, double by, double tol) {
  return std::fabs(ax - bx) <= tol && std::fabs(ay - by) <= tol;
}

THatchEnt* g_collecting = nullptr;

void HatchEdgeCallback(PipeCtx& /*c*/, point p1, point p2, const mat4& /*m*/, const PipePen& /*pen*/,
                       int32_t /*mode*/, TKVAddrSpace* /*space*/) {
  if (g_collecting) AddHatchEdge(*g_collecting, p1, p2);
}

void NoPoint(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

void PolygonEdges(THatchEnt& loop, const EntRecord& p) {
  const int32_t stored = p.poly.nverts;  // the record is packed: read, not bound
  const int32_t n = std::clamp<int32_t>(stored, 0, kPolyMaxVerts);
  for (int32_t i = 0; i < n; ++i) {
    const point a = p.poly.verts[i];  // the record is packed: copy before binding
    const point b = p.poly.verts[(i + 1) % n];
    AddHatchEdge(loop, a, b);
  }
}

void Finish(HatchWork& work, THatchEnt& loop) {
  if (!loop.empty()) work.loops.push_back(std::move(loop));
  loop.clear();
}

// Collects the boundary loops of one entity.
void EntityLoops(PipeCtx& c, EntRecord e, HatchWork& work) {
  const mat4 ident = Ident();
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  THatchEnt loop;
  g_collecting = &loop;
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      AddHatchEdge(loop, e.line.p1, e.line.p2);
      break;
    case kEntCircle:
    case kEntArc:
    case kEntBezier:
    case kEntBSpline:
    case kEntEllipse:
      if (EntDrawFn draw = ent_draw_routine(e.kind)) draw(c, e, 1, ident, HatchEdgeCallback, NoPoint);
      break;
    case kEntText:
    case kEntAtrText: {
      std::array<point, 4> k;
      txt_extent(e, k);
      for (int32_t i = 0; i < 4; ++i) AddHatchEdge(loop, k[i], k[(i + 1) % 4]);
      break;
    }
    case kEntPolygon:
    case kEntSlab: {
      PolygonEdges(loop, e);
      Finish(work, loop);
      ChainWalkGuard guard;
      EntRecord v;
      for (lgl_addr at = e.poly.voidfirst; !isnil(at) && guard.Visit(at) && void_read(v, at, space); at = v.next) {
        PolygonEdges(loop, v);
        Finish(work, loop);
      }
      break;
    }
    case kEntPolyline: {
      bool firstCall = true;
      lgl_addr curVoid = NilAddr();
      lgl_addr lastVert, firstVert;
      int32_t guard = 0;
      EntRecord ring = e;
      while (pline_nextbound(firstCall, e, curVoid, lastVert, firstVert) && ++guard < 100000) {
        ring.pline.vfirst = firstVert;
        ring.pline.vlast = lastVert;
        // A void is a closed ring whatever its owner says.
        ring.pline.closed = guard > 1 ? 1 : e.pline.closed;
        EntRecord owner = e;
        owner.pline.closed = ring.pline.closed;
        ring_draw(c, owner, ring, 1, ident, HatchEdgeCallback, NoPoint);
        Finish(work, loop);
      }
      break;
    }
    default:
      break;
  }
  g_collecting = nullptr;
  Finish(work, loop);
}

// ---- the sweep ------------------------------------------------------------------------------

struct HitPoint {
  double x, y;
  int32_t loop;
};

// Edges by the band of sweep positions they cover, so that a line asks only
// the edges that can reach it.
class EdgeIndex {
 public:
  EdgeIndex(const std::vector<THatchEnt>& loops, double nx, double ny) : nx_(nx), ny_(ny) {
    for (size_t k = 0; k < loops.size(); ++k)
      for (const TEntEdge& e : loops[k]) {
        edges_.push_back(&e);
        loopOf_.push_back(static_cast<int32_t>(k));
      }
    if (edges_.empty()) return;
    lo_ = hi_ = Along(edges_[0]->sx, edges_[0]->sy);
    for (const TEntEdge* e : edges_) {
      for (double t : {Along(e->sx, e->sy), Along(e->ex, e->ey)}) {
        lo_ = std::min(lo_, t);
        hi_ = std::max(hi_, t);
      }
    }
    const size_t n = edges_.size();
    buckets_ = std::max<size_t>(1, std::min<size_t>(n, 1 << 16));
    width_ = (hi_ - lo_) / double(buckets_);
    if (!(width_ > 0)) buckets_ = 1;
    lists_.assign(buckets_, {});
    for (size_t i = 0; i < n; ++i) {
      const TEntEdge* e = edges_[i];
      const double a = Along(e->sx, e->sy);
      const double b = Along(e->ex, e->ey);
      const size_t from = Bucket(std::min(a, b) - Slack());
      const size_t to = Bucket(std::max(a, b) + Slack());
      for (size_t j = from; j <= to; ++j) lists_[j].push_back(static_cast<int32_t>(i));
    }
  }
  double Along(double x, double y) const { return x * nx_ + y * ny_; }
  // The edges (in loop and edge order) that may meet the line through (x, y).
  template <typename Fn>
  void Near(double x, double y, Fn fn) const {
    if (edges_.empty()) return;
    for (int32_t i : lists_[Bucket(Along(x, y))]) fn(*edges_[size_t(i)], loopOf_[size_t(i)]);
  }

 private:
  double Slack() const { return 1e-6 * (1.0 + std::fabs(lo_) + std::fabs(hi_)); }
  size_t Bucket(double t) const {
    if (buckets_ == 1) return 0;
    const double f = std::floor((t - lo_) / width_);
    if (!(f > 0)) return 0;
    return std::min(buckets_ - 1, static_cast<size_t>(f));
  }
  double nx_, ny_;
  std::vector<const TEntEdge*> edges_;
  std::vector<int32_t> loopOf_;
  double lo_ = 0, hi_ = 0, width_ = 0;
  size_t buckets_ = 1;
  std::vector<std::vector<int32_t>> lists_;
};

struct Sweep {
  HatchWork& work;
  PipeCtx& ctx;
  const mat4& m;
  PipeLineFn line;
  int32_t mode;
  bool vertical;
  double m_slope;
  double c, s;
  double period;
  const EdgeIndex& index;
  std::vector<HitPoint> points;
  std::vector<int32_t> inside;
};

bool HatchLineHitsBox(const Sweep& w, point L) {
  const point lo = w.work.extMin;
  const point hi = w.work.extMax;
  if (w.vertical) return lo.x <= L.x && L.x <= hi.x;
  const double m = w.m_slope;
  if (std::fabs(m) < 1e-6) return lo.y <= L.y && L.y <= hi.y;
  const double b = L.y - m * L.x;
  auto inY = [&](double y) { return lo.y <= y && y <= hi.y; };
  auto inX = [&](double x) { return lo.x <= x && x <= hi.x; };
  return inY(m * lo.x + b) || inY(m * hi.x + b) || inX((lo.y - b) / m) || inX((hi.y - b) / m);
}

bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

void CollectHatchPoints(Sweep& w, point L) {
  w.points.clear();
  const double m = w.m_slope;
  const double b = L.y - m * L.x;
  w.index.Near(L.x, L.y, [&](const TEntEdge& e, int32_t k) {
    double x, y;
    if (w.vertical) {
      if (e.vertical || !Between(L.x, e.sx, e.ex)) return;
      x = L.x;
      y = e.slope * L.x + e.intercept;
    } else if (e.vertical) {
      y = m * (e.sx - L.x) + L.y;
      if (!Between(y, e.sy, e.ey)) return;
      x = e.sx;
    } else {
      if (std::fabs(m - e.slope) < 1e-6) return;
      x = (e.intercept - b) / (m - e.slope);
      y = m * x + b;
      if (!Between(x, e.sx, e.ex)) return;
    }
    // In a closed loop the previous edge's end point gives this one.
    if (SamePlan(x, y, e.sx, e.sy, 1e-6)) return;
    w.points.push_back(HitPoint{x, y, k});
  });
}

void SortHatchPoints(Sweep& w) {
  auto key = [&](const HitPoint& p) { return w.vertical ? p.y : p.x; };
  std::vector<HitPoint>& p = w.points;
  const bool descending = w.c < 0;
  // The exchange sort keeps the order of equal keys as the fill rules
  // expect for the few crossings of a line; many crossings are sorted the
  // same way by a stable sort.
  if (p.size() > 256) {
    std::stable_sort(p.begin(), p.end(), [&](const HitPoint& a, const HitPoint& b) {
      return descending ? key(a) > key(b) : key(a) < key(b);
    });
    return;
  }
  for (size_t i = 0; i + 1 < p.size(); ++i)
    for (size_t j = i + 1; j < p.size(); ++j)
      if (descending ? key(p[j]) > key(p[i]) : key(p[j]) < key(p[i])) std::swap(p[i], p[j]);
}

void EmitHatchSegment(Sweep& w, point a, point b) {
  HatchWork& work = w.work;
  a.z = b.z = work.elevation;
  if (work.createEntities) {
    EntRecord e;
    if (work.is3D) {
      EntInitDefault(e, kEntLine3D, ObjectId{});
      pnt_xform(a, e.line.p1, w.m);
      pnt_xform(b, e.line.p2, w.m);
    } else {
      EntInitDefault(e, kEntLine, ObjectId{});
      e.line.p1 = a;
      e.line.p2 = b;
    }
    if (!ent_add2lyr(e, work.props, work.layer)) {
      work.abort = -1;
      return;
    }
    if (work.attachDefinition) {
      WriteEntHatch(e, work.def, SavevarHatchFollow(), SavevarHatchPlotRelative());
      work.attachDefinition = false;
    }
    if (work.redraw) ent_draw_dl(e, 1, true);
    return;
  }
  point ta, tb;
  pnt_xform(a, ta, w.m);
  pnt_xform(b, tb, w.m);
  w.line(w.ctx, ta, tb, Ident(), work.pen, w.mode, work.space);
}

// Cuts the spans of one line; false abandons the rest of the line.
bool DrawHatchSpans(Sweep& w, point L) {
  const HatchLine& hl = w.work.line;
  const int32_t rule = w.work.fillRule;
  const std::vector<HitPoint>& P = w.points;
  const size_t k = P.size();
  std::fill(w.inside.begin(), w.inside.end(), 0);
  const size_t step = rule == 2 || rule == 3 ? 1 : 2;
  const bool newDraw = NewDrawPattern();
  for (size_t i = 0; i + 1 < k && w.work.abort == 0; i += step) {
    bool draw = true;
    if (rule == 2 || rule == 3) {
      int32_t& flag = w.inside[size_t(P[i].loop)];
      flag = 1 - flag;
      int32_t sum = 0;
      for (int32_t v : w.inside) sum += v;
      draw = (rule == 2 && sum == 1) || (rule == 3 && sum > 0);
    }
    const point a{P[i].x, P[i].y, 0};
    const point b{P[i + 1].x, P[i + 1].y, 0};
    if (hl.count == 0) {
      if (draw && !(newDraw && SamePlan(a.x, a.y, b.x, b.y, 0.001))) EmitHatchSegment(w, a, b);
      continue;
    }
    const double d0 = std::hypot(a.x - L.x, a.y - L.y);
    if (w.period < 1e-200 || d0 / w.period > 1e200) return false;
    const double r = d0 - std::trunc(d0 / w.period) * w.period;
    const double vx = L.x - a.x;
    const double vy = L.y - a.y;
    auto sign = [](double v) { return v >= 0; };
    bool against;
    if (vx != 0 && sign(vx) != sign(w.c))
      against = true;
    else
      against = vy != 0 && sign(vy) != sign(w.s);
    double phase = against ? r : w.period - r;
    int32_t j = 0;
    while (std::fabs(hl.dashes[j]) < phase) {
      phase -= std::fabs(hl.dashes[j]);
      if (j == hl.count - 1) break;
      ++j;
    }
    double value = std::fabs(hl.dashes[j]) - phase;
    if (hl.dashes[j] < 0) value = -value;
    double len = std::hypot(b.x - a.x, b.y - a.y);
    point start = a;
    bool firstPiece = true;
    while (len > 0) {
      if (!firstPiece) {
        j = (j + 1) % hl.count;
        value = hl.dashes[j];
      }
      firstPiece = false;
      const bool pen = value >= 0;
      const double length = std::min(std::fabs(value), len);
      const point end{start.x + length * w.c, start.y + length * w.s, 0};
      if (draw && pen && (!newDraw || !SamePlan(start.x, start.y, end.x, end.y, 0.001) || length == 0))
        EmitHatchSegment(w, start, end);
      start = end;
      len -= length;
      if (len > 0 && length == 0 && w.period <= 0) break;
    }
  }
  return true;
}

void ProcessLine(Sweep& w, point L) {
  CollectHatchPoints(w, L);
  const size_t k = w.points.size();
  if (k <= 1 || k % 2 != 0) return;
  SortHatchPoints(w);
  DrawHatchSpans(w, L);
}

void PollInto(HatchWork& work) {
  if (work.poll && work.abort == 0) work.abort = brkpoll();
}

}  // namespace

void AddHatchEdge(THatchEnt& loop, point p1, point p2) {
  if (SamePlan(p1.x, p1.y, p2.x, p2.y, 0.001)) return;
  TEntEdge e{p1.x, p1.y, p2.x, p2.y, 0.0, 0.0, false};
  if (std::fabs(p2.x - p1.x) < 1e-4) {
    e.vertical = true;
  } else {
    e.slope = (p2.y - p1.y) / (p2.x - p1.x);
    e.intercept = p2.y - p2.x * e.slope;
  }
  loop.push_back(e);
}

void BuildHatchLoops(ModeRecord& mode, const PipeCtx& like, HatchWork& work, bool rectangle) {
  work.loops.clear();
  if (rectangle) {
    const point lo = work.extMin;
    const point hi = work.extMax;
    THatchEnt loop;
    AddHatchEdge(loop, point{lo.x, lo.y, 0}, point{lo.x, hi.y, 0});
    AddHatchEdge(loop, point{lo.x, hi.y, 0}, point{hi.x, hi.y, 0});
    AddHatchEdge(loop, point{hi.x, hi.y, 0}, point{hi.x, lo.y, 0});
    AddHatchEdge(loop, point{hi.x, lo.y, 0}, point{lo.x, lo.y, 0});
    if (!loop.empty()) work.loops.push_back(std::move(loop));
    return;
  }
  PipeCtx c;
  pipe_ctx_clear(c);
  // Curves are cut at the caller's resolution.
  if (like.pixel > 0) c.pixel = like.pixel;
  if (!(c.pixel > 0)) c.pixel = 1.0;
  c.curve_quality = like.curve_quality;
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, mode); !isnil(a) && work.abort == 0 && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, mode);
    if (work.space == nullptr) work.space = AddrSpaceFromId(e.space);
    EntityLoops(c, e, work);
    PollInto(work);
  }
}

void HatchLoopsExtent(HatchWork& work) {
  bool first = true;
  for (const THatchEnt& loop : work.loops)
    for (const TEntEdge& e : loop)
      for (const point p : {point{e.sx, e.sy, 0}, point{e.ex, e.ey, 0}}) {
        if (first) {
          work.extMin = work.extMax = p;
          first = false;
        }
        work.extMin.x = std::min(work.extMin.x, p.x);
        work.extMin.y = std::min(work.extMin.y, p.y);
        work.extMax.x = std::max(work.extMax.x, p.x);
        work.extMax.y = std::max(work.extMax.y, p.y);
      }
  work.extMin.z = work.extMax.z = 0;
}

HatchLine PlaceHatchLine(const HatchLine& line, point origin, double scale, double angle) {
  HatchLine out{};
  out.first = line.first;
  const mat4 r1 = RotationZ(angle);
  const point o = PlanXform(point{line.origin.x * scale, line.origin.y * scale, 0}, r1);
  out.origin = point{o.x + origin.x + Fudge().x, o.y + origin.y + Fudge().y, origin.z};
  const mat4 r2 = RotationZ(line.angle + angle);
  out.offset = PlanXform(point{line.offset.x * scale, line.offset.y * scale, 0}, r2);
  out.angle = line.angle + angle;
  out.count = std::min<uint8_t>(line.count, kHatchDashes);
  for (int32_t i = 0; i < kHatchDashes; ++i) {
    const double d = std::fabs(line.dashes[i]) * scale;
    out.dashes[i] = line.pens[i] ? d : -d;
    out.pens[i] = line.pens[i];
  }
  return out;
}

bool IsVerticalAngle(double theta) {
  const double q = (theta - std::numbers::pi / 2) / std::numbers::pi;
  const double f = std::fabs(q - std::trunc(q));
  return f < 1e-6 || std::fabs(1 - f) < 1e-6;
}

void GenerateHatchFamily(HatchWork& work, PipeCtx& c, int32_t mode, const mat4& m, PipeLineFn line) {
  const HatchLine& hl = work.line;
  const double theta = hl.angle;
  const bool vertical = IsVerticalAngle(theta);
  double slope = 0;
  if (!vertical) {
    slope = std::tan(theta);
    work.slope = slope;
  }
  double cs = std::cos(theta);
  const double sn = std::sin(theta);
  if (std::fabs(cs) < 1e-5 && std::fabs(theta - std::numbers::pi / 2) < 0.1) cs = 0;
  double period = 0;
  for (int32_t i = 0; i < hl.count; ++i) period += std::fabs(hl.dashes[i]);
  if (hl.count != 0 && period < 1e-10) work.line.count = 0;

  const point O = hl.origin;
  const point D = hl.offset;
  const point C{(work.extMin.x + work.extMax.x) / 2, (work.extMin.y + work.extMax.y) / 2, 0};
  const bool flat = !vertical && std::fabs(slope) < 1e-6;
  // Where the line through a point meets the perpendicular through another.
  auto foot = [&](point through, point perpThrough) {
    const double mp = -1 / slope;
    const double b1 = through.y - slope * through.x;
    const double b2 = perpThrough.y - mp * perpThrough.x;
    const double x = (b2 - b1) / (slope - mp);
    return point{x, slope * x + b1, 0};
  };
  point F;
  if (vertical)
    F = point{C.x, O.y, 0};
  else if (flat)
    F = point{O.x, C.y, 0};
  else
    F = foot(C, O);
  const double dist = std::hypot(F.x - O.x, F.y - O.y);
  point N;
  if (vertical)
    N = point{D.x, 0, 0};
  else if (flat)
    N = point{0, D.y, 0};
  else
    N = foot(D, point{0, 0, 0});
  const double h = std::hypot(N.x, N.y);
  if (h < 1e-6) return;
  // A scale too small for its boundary would sweep without end: refused.
  const double across = std::hypot(work.extMax.x - work.extMin.x, work.extMax.y - work.extMin.y);
  if (across / h > kMaxHatchLines || !std::isfinite(dist / h)) {
    wrterri(kMsgTooManyHatchLines, true);
    return;
  }
  double n = std::trunc(dist / h) + 1;
  point G{O.x + D.x, O.y + D.y, 0};
  if (!vertical && !flat) G = foot(G, O);
  if (std::hypot(F.x - G.x, F.y - G.y) > dist) n = -n;
  const point S{O.x + n * D.x, O.y + n * D.y, 0};

  const EdgeIndex index(work.loops, -sn, cs);
  PipeCtx copy = c;
  copy.xform_depth = 0;
  Sweep w{work, copy, m, line, mode, vertical, slope, cs, sn, period, index, {}, {}};
  w.inside.assign(work.loops.size(), 0);
  for (int32_t dir : {1, -1}) {
    point L = dir > 0 ? S : point{S.x - D.x, S.y - D.y, 0};
    int32_t i = 0;
    bool hit = HatchLineHitsBox(w, L);
    while ((hit || i < 2) && work.abort == 0) {
      if (hit) ProcessLine(w, L);
      ++i;
      L = point{L.x + dir * D.x, L.y + dir * D.y, 0};
      hit = HatchLineHitsBox(w, L);
      PollInto(work);
    }
  }
  if (copy.break_code != 0) c.break_code = copy.break_code;
}

void GenEntHatch(PipeCtx& c, const EntRecord& e, int32_t mode, bool /*flag*/, const mat4& m, PipeLineFn line,
                 PipePointFn /*pt*/) {
  HatchRec def;
  if (!GetEntHatchDef(e, def)) return;
  double scale = def.scale;
  // Inside a symbol the instance's matrix scales the pattern with the
  // outline; a pattern not marked to scale with the symbol is given back
  // its own size by the instance's compensation factor.
  const bool inSymbol = c.in_symbol != 0 || c.sym_nesting > 0;
  if (inSymbol && c.paper_scale_on == 1 && !e.scaledep) {
    if ((e.hatchopts & kHatchFollowScale) == 0) scale *= c.paper_scale.x;
  } else if (e.scaledep) {
    scale *= cvpaperdis(false, false, 1.0);
  }
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  THatchHeader header;
  if (!FindHatchHeader(space, HatchRecName(def), header)) return;
  mat4 M = m;
  const bool pline = e.kind == kEntPolyline;
  if (pline) {
    const mat4 own = e.matrix;
    matmmat(own, m, M);
    ++c.xform_depth;
  }
  HatchWork work;
  work.space = space;
  work.fillRule = def.fillRule;
  point lo{}, hi{};
  {
    // The extent is measured by drawing the entity: its outline alone, or
    // the measure would come back here.
    static bool measuring = false;
    if (measuring) return;
    measuring = true;
    ent_extent(e, lo, hi, true);
    measuring = false;
  }
  work.elevation = pline ? double{e.pline.z1} : lo.z;
  work.topElevation = hi.z;
  pipe_pen_set(c, work.pen, e);
  work.poll = c.poll_break != 0;
  ModeRecord mode1;
  mode_init(mode1);
  mode_1ent(mode1, e);
  BuildHatchLoops(mode1, c, work, false);
  HatchLoopsExtent(work);
  for (const HatchLine& family : StoredHatchLines(header)) {
    if (work.abort != 0 || c.break_code != 0) break;
    work.line = PlaceHatchLine(family, def.origin, scale, def.angle);
    GenerateHatchFamily(work, c, mode, M, line);
  }
  if (work.abort != 0 && c.break_code == 0) c.break_code = work.abort;
  if (pline) --c.xform_depth;
}

void HatchEntities(bool is3D, HatchLine& line, int32_t hatchMode, ModeRecord& mode, const std::string& pattern,
                   point origin, point extMin, point extMax, double angle, double scale, double elevation,
                   double topElevation, uint8_t bndVisible, const mat4& m, const EntProps& props,
                   lgl_addr targetLayer, bool poll, int32_t& abort, bool preview, bool redraw) {
  HatchWork work;
  work.redraw = redraw;
  work.space = ActiveAddrSpace();
  work.is3D = is3D;
  int32_t rule = hatchMode % 10;
  if (preview) rule = 1;
  if (rule < 1 || rule > 4) rule = 1;
  const bool associative = hatchMode >= 4;
  if (line.first) {
    HatchRecDefaults(work.def);
    SetHatchRecName(work.def, pattern);
    work.def.origin = origin;
    work.def.fillRule = static_cast<uint8_t>(rule);
    work.def.defKind = associative ? kHatchAssociative : static_cast<uint8_t>(rule);
    work.def.angle = angle;
    work.def.scale = scale;
    work.def.bndVisible = associative ? bndVisible : 1;
  }
  work.fillRule = rule;
  work.line = line;
  work.layer = targetLayer;
  work.props = props;
  work.elevation = elevation;
  work.topElevation = topElevation;
  work.extMin = extMin;
  work.extMax = extMax;
  work.bndVisible = bndVisible;
  if (associative && !preview) {
    EntRecord e;
    lgl_addr a;
    for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
      const EntRecord current = e;
      ent_next(a, current, mode);
      if (!line.first) continue;
      if (!lyr_writable(e.layer, AddrSpaceFromId(e.space))) continue;
      if (redraw) ent_draw_dl(e, 0, true);
      RemoveEntHatch(e, false);
      WriteEntHatch(e, work.def, SavevarHatchFollow(), SavevarHatchPlotRelative());
      if (!LayerIsLinked(e.layer, AddrSpaceFromId(e.space))) {
        e.layer = targetLayer;
        ent_update(e);
      }
      if (redraw) ent_draw_dl(e, 1, true);
    }
    abort = -1;
  } else {
    PipeCtx c;
    if (preview)
      pipe_ctx_clear(c);
    else
      pipe_draw(c);
    work.createEntities = !preview;
    work.poll = poll;
    work.abort = abort;
    work.attachDefinition = line.first != 0;
    pipe_pen_set(c, work.pen, EntRecord{});
    BuildHatchLoops(mode, c, work, preview);
    if (!preview) HatchLoopsExtent(work);
    work.line = PlaceHatchLine(line, origin, scale, angle);
    GenerateHatchFamily(work, c, 1, m, pipe_line_cb);
    abort = work.abort;
  }
  line.first = 0;
}

}  // namespace krvn

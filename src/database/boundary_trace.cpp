#include "database/boundary_trace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_measures.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "geometry/constants.h"
#include "geometry/trace_geometry.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr int32_t kStepLimit = 5005;
constexpr int32_t kStepsTooMany = 5000;

// ---- taking entities apart ----------------------------------------------------------------

void AddPolygonEdges(const EntRecord& e, std::vector<TraceElement>& out) {
  const int32_t n = std::clamp<int32_t>(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
  for (int32_t i = 0; i < n && n >= 2; ++i) {
    const point a = e.poly.verts[i];
    const point b = e.poly.verts[(i + 1) % n];
    out.push_back(TraceLine(a, b));
  }
}

// The segments of a vertex chain; the closing one only when closed.
void AddChainSegments(TKVAddrSpace* space, lgl_addr first, bool closed, std::vector<TraceElement>& out) {
  PvertWalk walk(space, first);
  PvertRecord v;
  while (walk.Next(v)) {
    if (v.isLast && !closed) break;
    const point p1 = v.pnt;
    const point p2 = v.nextPnt;
    const double bulge = v.bulge;
    if (v.shape == kPvertArc && std::isfinite(bulge) && std::fabs(bulge) >= kPvertMinBulge) {
      point c{};
      double r = 0, s = 0, t = 0;
      bool ccw = true;
      bulgearc_calc(p1, p2, bulge, c, r, s, t, ccw);
      // A clockwise segment is the same arc run the other way.
      if (r > 0) out.push_back(ccw ? TraceArc(c, r, s, t) : TraceArc(c, r, t, s));
    } else {
      out.push_back(TraceLine(p1, p2));
    }
    if (v.isLast) break;
  }
}

void AddEntityElements(const EntRecord& e, TKVAddrSpace* space, std::vector<TraceElement>& out) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      out.push_back(TraceLine(e.line.p1, e.line.p2));
      break;
    case kEntArc:
    case kEntCircle: {
      const point c = e.circle.centre;
      const double r = e.circle.radius;
      if (!(r > 0) || !std::isfinite(r)) break;
      const double sweep = std::fabs(e.circle.endang - e.circle.startang);
      if (e.kind == kEntCircle || std::fabs(sweep - twopi) < 1e-5 || sweep < 1e-12) {
        out.push_back(TraceArc(c, r, 0, pi));
        out.push_back(TraceArc(c, r, pi, twopi));
      } else {
        out.push_back(TraceArc(c, r, e.circle.startang, e.circle.endang));
      }
      break;
    }
    case kEntPolygon:
    case kEntSlab: {
      AddPolygonEdges(e, out);
      const lgl_addr firstVoid = e.poly.voidfirst;
      for (const lgl_addr a : VoidChainAddrs(space, firstVoid)) {
        EntRecord v;
        if (void_read(v, a, space)) AddPolygonEdges(v, out);
      }
      break;
    }
    case kEntPolyline: {
      bool firstCall = true;
      lgl_addr curVoid{-1, 0}, lastVert{-1, 0}, firstVert{-1, 0};
      bool outline = true;
      while (pline_nextbound(firstCall, e, curVoid, lastVert, firstVert)) {
        AddChainSegments(space, firstVert, !outline || e.pline.closed != 0, out);
        outline = false;
      }
      break;
    }
    default:
      break;
  }
}

// ---- the tracer -------------------------------------------------------------------------------

double Cross(point u, point v) { return u.x * v.y - u.y * v.x; }
point Sub(point p, point q) { return point{p.x - q.x, p.y - q.y, 0}; }
double Dist(point p, point q) { return std::hypot(p.x - q.x, p.y - q.y); }

double Wrap(double a) {
  a = std::fmod(a, twopi);
  if (a < 0) a += twopi;
  return a >= twopi ? a - twopi : a;
}

double DirAngle(point from, point to) { return Wrap(std::atan2(to.y - from.y, to.x - from.x)); }

struct Vertex {
  point p;
  double bulge;
};

class Tracer {
 public:
  Tracer(bool tolerant, double T, const ModeRecord& mode) : mode_(mode) {
    const double px = pixsize();
    rules_.tolerant = tolerant;
    if (tolerant) {
      rules_.T = T;
      offset_ = T / 10;
      tie_ = 0.1;
      minStartLen2_ = 10;
      closeDist2_ = 10;
    } else {
      rules_.T = std::min(1.0, px);
      offset_ = std::min(1.0, px);
      tie_ = 1e-4;
      minStartLen2_ = std::min(1.0, px * px);
      closeDist2_ = std::min(1.0, px * px);
    }
  }

  int32_t Run(point pick, lgl_addr& first, lgl_addr& last);

 private:
  bool Collect();
  int32_t FindStart(point pick);
  void StraightStep(bool firstStep);
  void ArcStep(bool firstStep);
  bool Closed(point stepFrom) const;
  // The candidate's turning angle at j seen from the back direction beta,
  // and the length that goes with it.
  void Turning(const TraceElement& e, point j, double beta, double dirTie, double& turn, double& len) const;
  // The junction the walk takes next, over every intersection j of the
  // current element with another element e that keep(e, j) lets through:
  // the least turn seen from heading(j), wins(e, turn, len, bestTurn,
  // bestLen) deciding against the best so far; intersections away from the
  // best point so far start the contest again. taken(j) hears of each new
  // best. Sets found_, next_, best_ and endNoted_.
  template <typename Keep, typename Heading, typename Wins, typename Taken>
  void NextJunction(Keep keep, Heading heading, double dirTie, Wins wins, Taken taken);
  bool SameElement(const TraceElement& e, const TraceElement& f) const;
  void AddVertex(point p) { chain_.push_back(Vertex{p, 0}); }
  void Finish(std::vector<Vertex>& chain) const;

  ModeRecord mode_;
  TraceRules rules_;
  double offset_ = 0, tie_ = 0, minStartLen2_ = 0, closeDist2_ = 0;
  std::vector<TraceElement> elems_;

  TraceElement start_, cur_, next_;
  point startPt_{}, startFoot_{}, firstJ_{}, curPt_{}, p99_{}, best_{};
  bool startInside_ = false;
  bool found_ = false;
  int endNoted_ = 0;  // the junction is the next element's end a (1) or b (2)
  bool cw_ = false;
  int32_t steps_ = 0;
  // The arc just walked, for the bulge of the vertex it leaves.
  double walkedSweep_ = 0;
  std::vector<Vertex> chain_;
};

bool Tracer::Collect() {
  TKVAddrSpace* space = AddrSpaceFromId(mode_.space);
  bool any = false;
  lgl_addr a{-1, 0};
  EntRecord e;
  for (ent_first(a, mode_); ent_get(e, a, false);) {
    ent_next(a, e, mode_);
    any = true;
    AddEntityElements(e, space, elems_);
  }
  return any;
}

bool Tracer::SameElement(const TraceElement& e, const TraceElement& f) const {
  const double T = rules_.T;
  if (e.arc != f.arc) return false;
  if (!e.arc)
    return (TraceSamePoint(e.a, f.a, T) && TraceSamePoint(e.b, f.b, T)) ||
           (TraceSamePoint(e.a, f.b, T) && TraceSamePoint(e.b, f.a, T));
  return TraceSamePoint(e.c, f.c, T) && std::fabs(e.r - f.r) <= T && std::fabs(e.sa - f.sa) <= tie_ &&
         std::fabs(e.ea - f.ea) <= tie_;
}

int32_t Tracer::FindStart(point pick) {
  double t = offset_;
  if (std::fabs(pick.x) > 1e6 || std::fabs(pick.y) > 1e6) t = std::fabs(pick.x + pick.y) / 1e6;
  const point p{pick.x + 2 * t, pick.y + 2 * t, 0};
  const double L = 2000 * pixsize();
  const point rays[4] = {{p.x + L, p.y, 0}, {p.x - L, p.y, 0}, {p.x, p.y + L, 0}, {p.x, p.y - L, 0}};
  point bestHit = rays[0];
  double bestDist = L, bestReach = 0;
  int found = -1;
  std::vector<point> hits;
  for (size_t i = 0; i < elems_.size(); ++i) {
    const TraceElement& e = elems_[i];
    if (!e.arc) {
      const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
      if (dx * dx + dy * dy < minStartLen2_) continue;
    }
    for (const point& end : rays) {
      hits.clear();
      if (!e.arc) {
        point h;
        if (TraceSegSeg(p, end, e.a, e.b, rules_, h)) hits.push_back(h);
      } else {
        TraceIntersect(TraceLine(p, end), e, rules_, hits);
      }
      for (const point& h : hits) {
        const double d = Dist(p, h);
        double reach = 0;
        if (!e.arc) reach = Cross(Sub(p, h), Sub(e.b, h)) >= 0 ? Dist(h, e.b) : Dist(h, e.a);
        const bool tie = std::fabs(d - bestDist) <= rules_.T;
        if ((tie && !e.arc && reach > bestReach) || (!tie && d < bestDist)) {
          bestHit = h;
          bestDist = d;
          bestReach = reach;
          found = static_cast<int>(i);
        }
      }
    }
  }
  if (found < 0) return kBndNothing;
  start_ = elems_[static_cast<size_t>(found)];
  // The start point: the hit moved back towards the pick point by T.
  const double d = Dist(p, bestHit);
  startPt_ = bestHit;
  if (d > 0) {
    startPt_.x += rules_.T * (p.x - bestHit.x) / d;
    startPt_.y += rules_.T * (p.y - bestHit.y) / d;
  }
  if (!start_.arc) {
    if (!TraceOnSeg(TraceSegPos(startPt_, start_.a, start_.b, rules_))) return kBndOffStart;
  } else if (!ang_inarc(TraceAngleAbout(start_.c, startPt_), start_.sa, start_.ea)) {
    return kBndOffStart;
  }
  return kBndFound;
}

void Tracer::Turning(const TraceElement& e, point j, double beta, double dirTie, double& turn,
                     double& len) const {
  double m[2], l[2];
  int n = 0;
  auto measure = [&](point towards, double length) {
    double a = DirAngle(j, towards);
    if (a < beta) a += twopi;
    m[n] = a - beta;
    l[n] = length;
    ++n;
  };
  if (!e.arc) {
    for (const point& end : {e.a, e.b})
      if (!TraceSamePoint(end, j, rules_.T)) measure(end, Dist(j, end));
  } else {
    const double d = e.r > 0 ? std::max(rules_.T / e.r, 1e-4) : 1e-4;
    const double aj = TraceAngleAbout(e.c, j);
    for (const double s : {aj - d, aj + d})
      if (ang_inarc(Wrap(s), e.sa, e.ea)) measure(TraceArcPoint(e, s), 0);
  }
  turn = 100;
  len = 0;
  if (n == 0) return;
  turn = m[0];
  len = l[0];
  if (n == 2 && m[1] < m[0] + dirTie) {
    turn = m[1];
    len = l[1];
  }
}

template <typename Keep, typename Heading, typename Wins, typename Taken>
void Tracer::NextJunction(Keep keep, Heading heading, double dirTie, Wins wins, Taken taken) {
  const double T = rules_.T;
  double bestTurn = 100, bestLen = 0;
  bool any = false;
  std::vector<point> pts;
  for (const TraceElement& e : elems_) {
    if (SameElement(e, cur_)) continue;
    pts.clear();
    TraceIntersect(cur_, e, rules_, pts);
    for (const point& j : pts) {
      if (!keep(e, j)) continue;
      if (!TraceSamePoint(j, best_, T) || !any) {
        bestTurn = 100;
        bestLen = 0;
      }
      double turn, len;
      Turning(e, j, heading(j), dirTie, turn, len);
      if (wins(e, turn, len, bestTurn, bestLen)) {
        next_ = e;
        best_ = j;
        taken(j);
        bestTurn = turn;
        bestLen = len;
        any = true;
      }
    }
  }
  found_ = any;
  endNoted_ = 0;
  if (any) endNoted_ = TraceSamePoint(best_, next_.a, T) ? 1 : TraceSamePoint(best_, next_.b, T) ? 2 : 0;
}

void Tracer::StraightStep(bool firstStep) {
  ++steps_;
  const double T = rules_.T;
  point from = cur_.a, to = cur_.b;
  if (firstStep) {
    // Keep the pick side on the right.
    point v = Sub(curPt_, startPt_);
    if (std::hypot(v.x, v.y) < 1e-12) v = point{1, 1, 0};
    if (Cross(Sub(cur_.b, cur_.a), v) < 0) std::swap(from, to);
  } else {
    const bool atA = TraceSamePoint(curPt_, cur_.a, T);
    const bool atB = TraceSamePoint(curPt_, cur_.b, T);
    if ((atA || atB) && (!found_ || endNoted_ != 0)) {
      const bool leaveA = endNoted_ == 1 ? true : endNoted_ == 2 ? false : atA;
      if (!leaveA) std::swap(from, to);
    } else {
      const point incoming = Sub(curPt_, p99_);
      if (!(Cross(Sub(cur_.b, curPt_), incoming) > 0)) std::swap(from, to);
    }
  }
  best_ = to;
  NextJunction(
      [&](const TraceElement& e, point j) {
        const double dj = Dist(from, j);
        if (!(dj > Dist(from, curPt_) + T) || dj > Dist(from, best_) + T) return false;
        const bool touchA = TraceSamePoint(j, e.a, T), touchB = TraceSamePoint(j, e.b, T);
        if ((touchA || touchB) && !TraceSamePoint(j, to, T)) {
          point other;
          if (!e.arc)
            other = touchA ? e.b : e.a;
          else
            other = TraceArcPoint(e, touchA ? e.sa + T / e.r : e.ea - T / e.r);
          if (!(Cross(Sub(j, curPt_), Sub(other, j)) < 0)) return false;
        }
        return true;
      },
      [&](point j) { return DirAngle(j, curPt_); }, 0.1,
      [&](const TraceElement& e, double turn, double len, double bestTurn, double bestLen) {
        return turn < bestTurn - tie_ || (std::fabs(turn - bestTurn) <= tie_ && !e.arc && len > bestLen);
      },
      [](point) {});
  // The 99% point trails the walk just behind the junction.
  const point from99 = firstStep ? startPt_ : p99_;
  p99_ = point{from99.x + 0.99 * (best_.x - from99.x), from99.y + 0.99 * (best_.y - from99.y), 0};
  walkedSweep_ = 0;
}

void Tracer::ArcStep(bool firstStep) {
  ++steps_;
  const double T = rules_.T;
  if (!firstStep) {
    if (!found_ && start_.arc)
      cw_ = !cw_;
    else
      cw_ = Dist(p99_, cur_.c) <= cur_.r;
    if (found_ && endNoted_ == 1) cw_ = false;  // away from the start angle
    if (found_ && endNoted_ == 2) cw_ = true;   // away from the end angle
  }
  const double b = cur_.r > 0 ? std::max(T / cur_.r, 1e-4) : 0;
  const double lo = cur_.sa - 0.001;
  // Angles measured from the arc's start, the current point's taken within
  // one turn from just before the start.
  auto rel = [&](double a) {
    double t = Wrap(a - lo) + lo;
    return t - cur_.sa;
  };
  const double phi = rel(TraceAngleAbout(cur_.c, curPt_));
  const double span = cur_.ea - cur_.sa;
  double bestTheta = cw_ ? 0 : span;
  best_ = cw_ ? cur_.a : cur_.b;
  const double beta0 = cw_ ? halfpi : -halfpi;
  double theta = 0;
  NextJunction(
      [&](const TraceElement& e, point j) {
        theta = rel(TraceAngleAbout(cur_.c, j));
        if (cw_ ? !(theta < phi - b) || theta < bestTheta - b : !(theta > phi + b) || theta > bestTheta + b)
          return false;
        const bool touchA = TraceSamePoint(j, e.a, T), touchB = TraceSamePoint(j, e.b, T);
        if ((touchA || touchB) && !TraceSamePoint(j, cur_.a, T) && !TraceSamePoint(j, cur_.b, T)) {
          point q;
          if (!e.arc) {
            const point other = touchA ? e.b : e.a;
            const double d = Dist(j, other);
            q = d > 0 ? point{j.x + T * (other.x - j.x) / d, j.y + T * (other.y - j.y) / d, 0} : j;
          } else {
            q = TraceArcPoint(e, touchA ? e.sa + T / e.r : e.ea - T / e.r);
          }
          const bool inside = Dist(q, cur_.c) < cur_.r;
          if (inside != cw_) return false;
        }
        return true;
      },
      [&](point j) { return Wrap(TraceAngleAbout(cur_.c, j) + beta0); }, 0.001,
      [&](const TraceElement& e, double turn, double len, double bestTurn, double bestLen) {
        return std::fabs(turn - bestTurn) <= b ? (!e.arc && len > bestLen) : turn < bestTurn;
      },
      [&](point) { bestTheta = theta; });
  const double back = found_ ? b : 1e-4;
  p99_ = TraceArcPoint(cur_, cur_.sa + bestTheta + (cw_ ? back : -back));
  walkedSweep_ = cw_ ? -(phi - bestTheta) : bestTheta - phi;
}

bool Tracer::Closed(point stepFrom) const {
  if (steps_ <= 2 || !TraceSamePoint(best_, firstJ_, rules_.T)) return false;
  if (!start_.arc) {
    if (cur_.arc) return false;
    if (!TraceOnSeg(TraceSegPos(startFoot_, stepFrom, best_, rules_))) return false;
    return dis_from_line(stepFrom, best_, startFoot_) < closeDist2_;
  }
  if (!cur_.arc) return false;
  return std::fabs(Dist(stepFrom, start_.c) - start_.r) < rules_.T && cw_ == startInside_;
}

double ChainArea(const std::vector<Vertex>& chain) {
  std::vector<PvertRecord> loop(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) {
    PvertRecord& v = loop[i];
    polyvert_init(v);
    v.pnt = chain[i].p;
    v.bulge = chain[i].bulge;
    v.shape = chain[i].bulge != 0 ? kPvertArc : kPvertStraight;
    v.nextPnt = chain[(i + 1) % chain.size()].p;
    v.isLast = i + 1 == chain.size() ? 1 : 0;
  }
  return pverts_area(loop);
}

// Cuts out the spikes that dead ends leave (out along an element and back),
// then reverses the chain so that it runs counter-clockwise.
void Tracer::Finish(std::vector<Vertex>& chain) const {
  const double T = rules_.T;
  while (chain.size() > 2) {
    const size_t n = chain.size();
    std::vector<bool> mark(n, false);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      const size_t p = (i + n - 1) % n, q = (i + 1) % n;
      const double b1 = chain[p].bulge, b2 = chain[i].bulge;
      const double sum = std::fabs(b1 + b2);
      const bool cancel = sum < 1e-5 || sum < 1e-5 * std::max(std::fabs(b1), std::fabs(b2));
      if (TraceSamePoint(chain[p].p, chain[q].p, T) && cancel) {
        mark[i] = mark[p] = true;
        any = true;
      }
    }
    if (!any) break;
    std::vector<Vertex> kept;
    for (size_t i = 0; i < n; ++i)
      if (!mark[i]) kept.push_back(chain[i]);
    chain.swap(kept);
  }
  const size_t n = chain.size();
  std::vector<Vertex> rev(n);
  for (size_t j = 0; j < n; ++j) {
    rev[j].p = chain[n - 1 - j].p;
    rev[j].bulge = -chain[(2 * n - 2 - j) % n].bulge;
  }
  chain.swap(rev);
}

int32_t Tracer::Run(point pick, lgl_addr& first, lgl_addr& last) {
  setnil(first);
  setnil(last);
  if (!Collect()) return kBndNothing;
  const int32_t s = FindStart(pick);
  if (s != kBndFound) return s;

  wrtmsgi(kMsgBndTracing, false);
  cur_ = start_;
  curPt_ = startPt_;
  p99_ = startPt_;
  if (!start_.arc) {
    const point ab = Sub(start_.b, start_.a);
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0 ? ((startPt_.x - start_.a.x) * ab.x + (startPt_.y - start_.a.y) * ab.y) / len2 : 0;
    startFoot_ = point{start_.a.x + t * ab.x, start_.a.y + t * ab.y, 0};
    curPt_ = startFoot_;
    StraightStep(true);
  } else {
    startInside_ = Dist(startPt_, start_.c) <= start_.r;
    cw_ = startInside_;
    ArcStep(true);
  }
  AddVertex(startPt_);
  chain_.back().bulge = start_.arc ? std::tan(walkedSweep_ / 4) : 0;
  AddVertex(best_);
  firstJ_ = best_;

  bool closed = false;
  double area = 0;
  while (!closed && steps_ <= kStepLimit) {
    if (found_) cur_ = next_;
    curPt_ = best_;
    const point stepFrom = curPt_;
    if (cur_.arc)
      ArcStep(false);
    else
      StraightStep(false);
    chain_.back().bulge = cur_.arc ? std::tan(walkedSweep_ / 4) : 0;
    AddVertex(best_);
    if (Closed(stepFrom)) {
      closed = true;
      chain_.erase(chain_.begin());
      area = ChainArea(chain_);
    }
    if (brkchk() != 0) return kBndBreak;
  }
  const double px = pixsize();
  if (!closed || std::fabs(area) <= 10 * px * px || steps_ >= kStepsTooMany) return kBndTooSmall;

  chain_.pop_back();  // the return to the first corner
  Finish(chain_);
  if (chain_.empty()) return kBndEmpty;

  const double z = SavevarZBase();
  lgl_addr f{-1, 0}, l{-1, 0};
  for (const Vertex& v : chain_) {
    PvertRecord r;
    polyvert_init(r);
    r.pnt = point{v.p.x, v.p.y, z};
    r.bulge = v.bulge;
    r.shape = std::fabs(v.bulge) >= kPvertMinBulge ? kPvertArc : kPvertStraight;
    if (r.shape == kPvertStraight) r.bulge = 0;
    if (!polyvert_add(r, f, l)) {
      // No block could be had: nothing is left behind.
      polyvert_delall(ActiveAddrSpace(), f, l);
      return kBndEmpty;
    }
  }
  first = f;
  last = l;
  return kBndFound;
}

}  // namespace


int32_t bnd_trace_tol(point pick, lgl_addr& first, lgl_addr& last, double T, const ModeRecord& mode) {
  if (!std::isfinite(T) || T < 0) T = 0;
  Tracer tracer(true, T, mode);
  return tracer.Run(pick, first, last);
}

int32_t bnd_trace(point pick, lgl_addr& first, lgl_addr& last, const ModeRecord& mode) {
  Tracer tracer(false, 0, mode);
  return tracer.Run(pick, first, last);
}

int32_t bnd_trace_retry(point pick, lgl_addr& first, lgl_addr& last, const ModeRecord& mode) {
  int32_t r = bnd_trace(pick, first, last, mode);
  for (int t = 1; t <= 10 && r != kBndFound && r != kBndBreak; ++t)
    r = bnd_trace_tol(pick, first, last, 5.0 * t, mode);
  return r;
}

}  // namespace krvn

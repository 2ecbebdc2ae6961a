// Polyline segment and vertex picking; see the header.
#include "draw2d/polyline_pick.h"

#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/polyline_voids.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

// The aperture in drawing units of the current view, squared.
double PickTolerance() {
  const double a = SavevarPickBoxHalfSize() * ScreenBox.pixel;
  return a * a;
}

double PlanDistSq(point a, point b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// A point at elevation z taken through M.
point Xform(point p, double z, const mat4& M) {
  p.z = z;
  point r{};
  pnt_xform(p, r, M);
  return r;
}

// One boundary of a polyline: the outline or a void.
struct Bound {
  lgl_addr own;    // the polyline's or the void's address
  lgl_addr first;  // its first vertex
  bool isVoid;
  bool closed;
};

// The outline, then (withVoids) every void, in chain order. False when a
// chain is damaged (reported).
bool ReadBounds(const EntRecord& pl, bool withVoids, std::vector<Bound>& bounds,
                std::vector<std::vector<PvertRecord>>& chains) {
  bool firstCall = true;
  lgl_addr cur = NilAddr();
  lgl_addr first = NilAddr();
  lgl_addr last = NilAddr();
  for (;;) {
    // The call after the first reads the void the cursor names now.
    const lgl_addr reading = cur;
    const bool outline = firstCall;
    if (!pline_nextbound(firstCall, pl, cur, last, first)) break;
    if (!outline && !withVoids) break;
    Bound b{};
    b.first = first;
    b.isVoid = !outline;
    if (outline) {
      b.own = pl.addr;
      b.closed = pl.pline.closed != 0;
    } else {
      EntRecord v;
      if (!plvoid_get(v, reading)) break;
      b.own = reading;
      b.closed = v.pline.closed != 0;
    }
    std::vector<PvertRecord> verts;
    if (!pline_readbound(first, verts)) return false;
    bounds.push_back(b);
    chains.push_back(std::move(verts));
  }
  return true;
}

// The polyline as stored, its combined matrix and its elevations.
struct PickSetup {
  EntRecord pl;
  mat4 M;
  double z[2];
};

bool Setup(const EntRecord& given, PickSetup& s) {
  if (!ent_get(s.pl, given.addr, false) || s.pl.kind != kEntPolyline) return false;
  const mat4 own = s.pl.matrix;
  s.M = own;
  catmat(s.M, view_matrix);
  s.z[0] = s.pl.pline.z1;
  s.z[1] = s.pl.pline.z2;
  return true;
}

// What a walk keeps of its best candidate.
struct Best {
  bool found = false;
  double d = 0.0;
  size_t bound = 0;
  PvertRecord vert{};
  bool atTop = false;
};

void Offer(Best& best, double d, double tol, size_t bound, const PvertRecord& v, bool atTop) {
  if (!(d < tol) || (best.found && !(d < best.d))) return;
  best.found = true;
  best.d = d;
  best.bound = bound;
  best.vert = v;
  best.atTop = atTop;
}

// Segments (vertices with byVertex) of the boundaries, both elevations.
Best Walk(const PickSetup& s, const std::vector<Bound>& bounds, const std::vector<std::vector<PvertRecord>>& chains,
          point pt, bool byVertex) {
  Best best;
  const double tol = PickTolerance();
  for (size_t b = 0; b < bounds.size(); ++b) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const PvertRecord& v : chains[b]) {
        if (byVertex) {
          Offer(best, PlanDistSq(pt, Xform(v.pnt, s.z[pass], s.M)), tol, b, v, pass == 1);
          continue;
        }
        if (v.isLast && !bounds[b].closed) break;
        PvertRecord t = v;
        t.pnt = Xform(v.pnt, s.z[pass], s.M);
        t.nextPnt = Xform(v.nextPnt, s.z[pass], s.M);
        Offer(best, disfrompolyvert(t, pt), tol, b, v, pass == 1);
      }
    }
  }
  return best;
}

// Hands the result of a walk out.
bool Report(const Best& best, const std::vector<Bound>& bounds, EntRecord& voidRec, PvertRecord& vert,
            bool& inVoid, lgl_addr& boundHead) {
  if (!best.found) return false;
  const Bound& b = bounds[best.bound];
  if (b.isVoid && !plvoid_get(voidRec, b.own)) return false;
  vert = best.vert;
  inVoid = b.isVoid;
  boundHead = b.first;
  return true;
}

bool PickIn(const EntRecord& pline, EntRecord& voidRec, point pt, PvertRecord& vert, bool withVoids, bool& inVoid,
            lgl_addr& boundHead, bool byVertex) {
  PickSetup s;
  if (!Setup(pline, s)) return false;
  std::vector<Bound> bounds;
  std::vector<std::vector<PvertRecord>> chains;
  if (!ReadBounds(s.pl, withVoids, bounds, chains)) return false;
  return Report(Walk(s, bounds, chains, pt, byVertex), bounds, voidRec, vert, inVoid, boundHead);
}

}  // namespace

bool pline_readbound(lgl_addr first, std::vector<PvertRecord>& verts) {
  verts.clear();
  if (isnil(first)) return true;
  ChainWalkGuard guard;
  lgl_addr a = first;
  for (;;) {
    PvertRecord v;
    if (!guard.Visit(a) || !polyvert_get(v, a, first)) {
      ShowErrMsg41();
      verts.clear();
      return false;
    }
    verts.push_back(v);
    const lgl_addr next = v.next;
    if (isnil(next)) return true;
    a = next;
  }
}

bool pline_pickseg(const EntRecord& pline, EntRecord& voidRec, point pt, PvertRecord& vert, bool withVoids,
                   bool& inVoid, lgl_addr& boundHead) {
  return PickIn(pline, voidRec, pt, vert, withVoids, inVoid, boundHead, false);
}

bool pline_pickseg1(const EntRecord& pline, EntRecord& voidRec, point pt, bool withVoids, bool& inVoid,
                    PvertRecord& vert) {
  lgl_addr head = NilAddr();
  return pline_pickseg(pline, voidRec, pt, vert, withVoids, inVoid, head);
}

bool pline_pickvert(const EntRecord& pline, EntRecord& voidRec, point pt, lgl_addr& boundHead, bool& inVoid,
                    bool withVoids, PvertRecord& vert) {
  return PickIn(pline, voidRec, pt, vert, withVoids, inVoid, boundHead, true);
}

bool pline_pickvert1(const EntRecord& pline, EntRecord& voidRec, point pt, bool withVoids, bool& inVoid,
                     PvertRecord& vert) {
  lgl_addr head = NilAddr();
  return pline_pickvert(pline, voidRec, pt, head, inVoid, withVoids, vert);
}

bool pline_pickoutline(const EntRecord& pline, point pt, PvertRecord& vert, bool& atTop) {
  PickSetup s;
  if (!Setup(pline, s)) return false;
  std::vector<Bound> bounds;
  std::vector<std::vector<PvertRecord>> chains;
  if (!ReadBounds(s.pl, false, bounds, chains)) return false;
  const Best best = Walk(s, bounds, chains, pt, false);
  if (!best.found) return false;
  vert = best.vert;
  atTop = best.atTop;
  return true;
}

bool pline_pickoutline1(const EntRecord& pline, point pt, bool& atTop, PvertRecord& vert) {
  return pline_pickoutline(pline, pt, vert, atTop);
}

bool pline_pickvoid(const EntRecord& pline, EntRecord& voidRec, point pt) {
  PickSetup s;
  if (!Setup(pline, s)) return false;
  std::vector<Bound> bounds;
  std::vector<std::vector<PvertRecord>> chains;
  if (!ReadBounds(s.pl, true, bounds, chains)) return false;
  double best = PickTolerance();
  const Bound* hit = nullptr;
  for (size_t b = 0; b < bounds.size(); ++b) {
    if (!bounds[b].isVoid) continue;
    for (const PvertRecord& v : chains[b]) {
      const double d = disfrompolyvert(v, pt);
      if (d < best) {
        best = d;
        hit = &bounds[b];
      }
    }
  }
  return hit && plvoid_get(voidRec, hit->own);
}

void ent_endpts(const EntRecord& e, point& start, point& end) {
  if (e.kind == kEntLine) {
    start = point{e.line.p1.x, e.line.p1.y, e.line.p1.z};
    end = point{e.line.p2.x, e.line.p2.y, e.line.p2.z};
    return;
  }
  if (e.kind != kEntArc && e.kind != kEntCircle) return;
  const EntCircle c = e.circle;
  const double s = e.kind == kEntArc ? c.startang : 0.0;
  const double t = e.kind == kEntArc ? c.endang : 2.0 * std::numbers::pi;
  point a{}, b{};
  double bulge = 0.0;
  arc2bulge_calc(c.centre, c.radius, s, t, true, a, b, bulge);
  start = a;
  end = b;
}

}  // namespace krvn

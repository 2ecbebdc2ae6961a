// Snap points per entity kind: the closed forms of the plan regime, the
// drawn segments and vertices of the drawn regime, and the intersections.
#include "core/math_constants.h"
#include "shell/snap_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/preferences.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/snap_points.h"
#include "display/entity_draw.h"
#include "display/entity_pick.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "geometry/ellipse.h"
#include "geometry/intersections.h"
#include "geometry/number_checks.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kOnSegmentTol = 1e-6;
constexpr double kTouchTol = 1e-12;

bool Bit(int32_t bit) { return (SavevarSnapModes() >> bit) & 1; }
bool IsLine(int32_t kind) { return kind == kEntLine || kind == kEntLine3D; }
bool IsCircular(int32_t kind) { return kind == kEntCircle || kind == kEntArc; }

double PlanSq(point a, point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool OnSegment(point a, point b, point q) { return between(a, b, q, kOnSegmentTol) >= 0; }

// Extension (bit 12) lets points lie beyond a segment, in a strict search.
bool ExtensionAllowed(const SnapSearchRecord& rec) { return Bit(kSnapBitExtension) && !rec.keep_outside; }
// Offset points: on, a distance that counts, and a strict search.
bool OffsetAllowed(const SnapSearchRecord& rec, double& d) {
  d = SavevarSnapOffset();
  return SavevarSnapOffsetOn() && std::isfinite(d) && std::fabs(d) > 1e-12 && !rec.keep_outside;
}

bool IsHatchLine(const EntRecord& e) { return e.pen == 1; }

void Offer(const SnapOffer& o, point p, int32_t code) {
  OfferSnapPoint(p, false, o.cursor, o.choice, o.rec, o.ctx, code);
}
void OfferAt(const SnapOffer& o, point p, int32_t code) {
  OfferSnapPointAt(p.x, p.y, p.z, o.cursor, o.choice, o.rec, o.ctx, code);
}

point Polar(point p, double d, double a) { return point{p.x + d * std::cos(a), p.y + d * std::sin(a), p.z}; }

// The rubber-band anchor: the last point of the running command.
point Anchor() { return Cursor().ref_point; }

// The arc's end normalised above its start; a circle runs the whole turn.
void ArcRange(const EntRecord& e, double& start, double& end) {
  if (e.kind == kEntCircle) {
    start = 0.0;
    end = kTwoPi;
    return;
  }
  start = e.circle.startang;
  end = e.circle.endang;
  fixangs(start, end);
}

// ---- plan regime, mode by mode ---------------------------------------------------------------

void Nearest(const EntRecord& e, const SnapOffer& o) {
  const int32_t kind = e.kind;
  const point cur = o.cursor;
  if (IsLine(kind)) {
    const point p1{e.line.p1}, p2{e.line.p2};
    point q{cur.x, cur.y, p1.z};
    project(p1, p2, q);
    if (!ExtensionAllowed(o.rec) && !OnSegment(p1, p2, q)) return;
    Offer(o, q, kSnapCodeNearest);
  } else if (IsCircular(kind)) {
    const point c{e.circle.centre};
    const double r = e.circle.radius;
    const double a = atan2_snap(cur.x - c.x, cur.y - c.y);
    if (kind == kEntArc && !betweenang(a, e.circle.startang, e.circle.endang)) return;
    Offer(o, point{c.x + r * std::cos(a), c.y + r * std::sin(a), e.circle.z1}, kSnapCodeNearest);
  } else if (kind == kEntPoint) {
    Offer(o, point{e.marker.p1}, kSnapCodeNearest);
  } else if (kind == kEntBezier || kind == kEntBSpline) {
    OfferNearestControlPoint(e, o, kSnapCodeNearest);
  } else if (kind == kEntEllipse) {
    const point c{e.ellipse.centre};
    const double rot = e.ellipse.rotang;
    const double dx = cur.x - c.x, dy = cur.y - c.y;
    const double cs = std::cos(-rot), sn = std::sin(-rot);
    const Point2D local{dx * cs - dy * sn, dx * sn + dy * cs};
    Point2D x{0.0, 0.0};
    double dist = 0.0;
    if (!ell_nearest(local, x, dist, e.ellipse.xrad, e.ellipse.yrad)) return;
    const double cr = std::cos(rot), sr = std::sin(rot);
    Offer(o, point{c.x + x.x * cr - x.y * sr, c.y + x.x * sr + x.y * cr, cur.z}, kSnapCodeNearest);
  }
}

// Offset points d from each end of p1-p2 towards the other.
void OffsetPair(point from, point to, double d, const SnapOffer& o, int32_t code) {
  const double a = angle(from, to);
  Offer(o, Polar(from, d, a), code);
}

void EndPoints(const EntRecord& e, const SnapOffer& o) {
  const int32_t kind = e.kind;
  if (IsLine(kind)) {
    const point p1{e.line.p1}, p2{e.line.p2};
    Offer(o, p1, kSnapCodeEnd);
    Offer(o, p2, kSnapCodeEnd);
    double d = 0.0;
    if (OffsetAllowed(o.rec, d) && std::sqrt(PlanSq(p1, p2)) >= 2.0 * d) {
      OffsetPair(p1, point{p2.x, p2.y, p1.z}, d, o, kSnapCodeOffsetEnd);
      OffsetPair(point{p2.x, p2.y, p1.z}, p1, d, o, kSnapCodeOffsetEnd);
    }
  } else if (kind == kEntPoint) {
    Offer(o, point{e.marker.p1}, kSnapCodeEnd);
  } else if (kind == kEntBezier || kind == kEntBSpline) {
    OfferNearestControlPoint(e, o, kSnapCodeEnd);
  } else if (kind == kEntArc) {
    const point c{e.circle.centre};
    const double r = e.circle.radius, z = e.circle.z1;
    const double s = e.circle.startang, t = e.circle.endang;
    OfferSnapPointAt(c.x + r * std::cos(s), c.y + r * std::sin(s), z, o.cursor, o.choice, o.rec, o.ctx,
                     kSnapCodeEnd);
    OfferSnapPointAt(c.x + r * std::cos(t), c.y + r * std::sin(t), z, o.cursor, o.choice, o.rec, o.ctx,
                     kSnapCodeEnd);
  } else if (kind == kEntDimension) {
    std::array<point, 10> pts{};
    txt_box_pts(e, pts, false, true);
    for (const size_t i : {0u, 1u, 2u, 3u, 8u, 9u}) Offer(o, pts[i], kSnapCodeEnd);
  } else if (kind == kEntEllipse) {
    point ps, pe;
    if (ell_endpts(e, ps, pe)) {
      ps.z = pe.z = e.ellipse.z1;
      Offer(o, ps, kSnapCodeEnd);
      Offer(o, pe, kSnapCodeEnd);
    }
  }
}

void MidPoints(const EntRecord& e, const SnapOffer& o) {
  const int32_t kind = e.kind;
  if (IsLine(kind)) {
    const point p1{e.line.p1}, p2{e.line.p2};
    const point mid{(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, p1.z};
    OfferAt(o, mid, kSnapCodeMid);
    double d = 0.0;
    if (OffsetAllowed(o.rec, d) && std::sqrt(PlanSq(p1, p2)) >= 2.0 * d) {
      OffsetPair(mid, point{p2.x, p2.y, p1.z}, d, o, kSnapCodeOffsetMid);
      OffsetPair(mid, point{p1.x, p1.y, p1.z}, d, o, kSnapCodeOffsetMid);
    }
  } else if (kind == kEntArc) {
    double s = 0.0, t = 0.0;
    ArcRange(e, s, t);
    const point c{e.circle.centre};
    const double r = e.circle.radius, a = (s + t) / 2.0;
    OfferAt(o, point{c.x + r * std::cos(a), c.y + r * std::sin(a), e.circle.z1}, kSnapCodeMid);
  } else if (kind == kEntDimension) {
    std::array<point, 10> pts{};
    txt_box_pts(e, pts, true, false);
    Offer(o, pts[4], kSnapCodeMid);
    Offer(o, pts[5], kSnapCodeMid);
  }
}

void Centres(const EntRecord& e, const SnapOffer& o) {
  const int32_t kind = e.kind;
  if (IsCircular(kind)) {
    const point c{e.circle.centre};
    Offer(o, point{c.x, c.y, e.circle.z1}, kSnapCodeCentre);
  } else if (kind == kEntEllipse) {
    const point c{e.ellipse.centre};
    Offer(o, point{c.x, c.y, e.ellipse.z1}, kSnapCodeCentre);
  }
}

void Quadrants(const EntRecord& e, const SnapOffer& o) {
  const int32_t kind = e.kind;
  if (IsCircular(kind)) {
    const point c{e.circle.centre};
    const double r = e.circle.radius, z = e.circle.z1;
    // The quadrants turn with the fixed cross-hair angle, else with the
    // current layer's angle while the cross-hair is turned.
    double turn = 0.0;
    const point dir = crosshair_dir;
    if (std::isfinite(dir.x) && std::isfinite(dir.y) && (dir.x != 0.0 || dir.y != 0.0) &&
        (std::fabs(dir.y) > 1e-12 || dir.x < 0.0))
      turn = std::atan2(dir.y, dir.x);
    point q[4];
    for (int i = 0; i < 4; ++i) {
      const double a = i * std::numbers::pi / 2.0 + turn;
      q[i] = point{c.x + r * std::cos(a), c.y + r * std::sin(a), z};
    }
    double s = 0.0, t = kTwoPi;
    if (kind == kEntArc) ArcRange(e, s, t);
    OfferQuadrantPoints(q, s, t, o);
  } else if (kind == kEntEllipse) {
    const point c{e.ellipse.centre};
    const double rot = e.ellipse.rotang, z = e.ellipse.z1;
    const double rx = e.ellipse.xrad, ry = e.ellipse.yrad;
    point q[4] = {Polar(c, rx, rot), Polar(c, ry, rot + std::numbers::pi / 2.0), Polar(c, rx, rot + std::numbers::pi),
                  Polar(c, ry, rot + 1.5 * std::numbers::pi)};
    for (point& p : q) p.z = z;
    double s = e.ellipse.startang, t = e.ellipse.endang;
    if (s == t) {
      s = 0.0;
      t = kTwoPi;
    } else {
      fixangs(s, t);
    }
    OfferQuadrantPoints(q, s, t, o);
  }
}

void Perpendiculars(const EntRecord& e, const SnapOffer& o) {
  const int32_t kind = e.kind;
  const point a = Anchor();
  if (IsLine(kind)) {
    const point p1{e.line.p1}, p2{e.line.p2};
    point q{a.x, a.y, p1.z};
    project(p1, p2, q);
    if (!ExtensionAllowed(o.rec) && !OnSegment(p1, p2, q)) return;
    Offer(o, q, kSnapCodePerpendicular);
  } else if (IsCircular(kind)) {
    const point c{e.circle.centre};
    const double r = e.circle.radius, z = e.circle.z1;
    const point from = samepnt2(a, c, 1e-12) ? o.cursor : a;
    const double ang = atan2_snap(from.x - c.x, from.y - c.y);
    for (const double t : {ang, ang + std::numbers::pi}) {
      if (kind == kEntArc && !betweenang(t, e.circle.startang, e.circle.endang)) continue;
      Offer(o, point{c.x + r * std::cos(t), c.y + r * std::sin(t), z}, kSnapCodePerpendicular);
    }
  }
}

void TangentsToCircle(point centre, double r, double start, double end, bool arc, double z, const SnapOffer& o) {
  const point a = Anchor();
  const double d = std::sqrt(PlanSq(a, centre));
  if (!(d > r)) return;
  const double h = arcsin_clamp(r / d);
  const double l = std::sqrt(d * d - r * r);
  const double a0 = angle(a, centre);
  for (const double t : {a0 + h, a0 - h}) {
    const point p{a.x + l * std::cos(t), a.y + l * std::sin(t), z};
    if (arc && !betweenang(angle(centre, p), start, end)) continue;
    Offer(o, p, kSnapCodeTangent);
  }
}

void Tangents(const EntRecord& e, const SnapOffer& o) {
  if (!IsCircular(e.kind)) return;
  TangentsToCircle(point{e.circle.centre}, e.circle.radius, e.circle.startang, e.circle.endang,
                   e.kind == kEntArc, e.circle.z1, o);
}

// Division points of the segment from `from` to `to` at z.
void DivideSegment(point from, point to, double z, int32_t n, const SnapOffer& o) {
  const double dx = from.x - to.x, dy = from.y - to.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0.0 ? ((o.cursor.x - to.x) * dx + (o.cursor.y - to.y) * dy) / len2 : 0.0;
  DivisionPoint pts[8];
  const int32_t count = DivisionIndices(t, n, pts);
  for (int32_t k = 0; k < count; ++k) {
    const double f = static_cast<double>(pts[k].index) / n;
    Offer(o, point{to.x + f * dx, to.y + f * dy, z}, kSnapCodeDivision + pts[k].label);
  }
}

void Divisions(const EntRecord& e, const SnapOffer& o) {
  const int32_t n = SavevarSnapCount();
  if (n <= 0) return;
  const int32_t kind = e.kind;
  if (IsLine(kind)) {
    const point p1{e.line.p1}, p2{e.line.p2};
    DivideSegment(p1, p2, p1.z, n, o);
  } else if (kind == kEntArc) {
    double s = 0.0, t = 0.0;
    ArcRange(e, s, t);
    const point c{e.circle.centre};
    const double r = e.circle.radius;
    // The cursor's parameter along the arc; the points near it and the two
    // ends of the range cover where the arc comes round to the cursor again.
    double a = atan2_snap(o.cursor.x - c.x, o.cursor.y - c.y);
    while (a < s) a += kTwoPi;
    DivisionPoint pts[8];
    const int32_t count = DivisionIndices(t > s ? (a - s) / (t - s) : 0.0, n, pts);
    for (int32_t k = 0; k < count; ++k) {
      const double ang = s + static_cast<double>(pts[k].index) * (t - s) / n;
      Offer(o, point{c.x + r * std::cos(ang), c.y + r * std::sin(ang), e.circle.z1},
            kSnapCodeDivision + pts[k].label);
    }
  } else if (kind == kEntDimension) {
    std::array<point, 10> pts{};
    txt_box_pts(e, pts, false, false);
    DivideSegment(pts[2], pts[3], e.dim.z1, n, o);
  }
}

// ---- segment steps and the drawn regime ------------------------------------------------------

struct SegmentQuery {
  SnapSearchRecord rec;
  double pixel;
};

void NearestSegmentCallback(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/,
                            int32_t /*mode*/, TKVAddrSpace* /*space*/) {
  SegmentQuery& q = *static_cast<SegmentQuery*>(c.owner);
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  point ca = a, cb = b;
  if (!pipe_seg_clip(c, ca, cb, false, view_matrix)) return;
  const double px = 3.0 * q.pixel;
  if (PlanSq(ca, cb) <= px * px) return;
  const double d = dis_from_seg(ca, cb, q.rec.probe);
  if (!q.rec.no_segment && d >= q.rec.segment_dist) return;
  q.rec.no_segment = 0;
  q.rec.segment_dist = d;
  q.rec.segment_start = a;
  q.rec.segment_end = b;
}

struct VertexPass {
  const SnapOffer* offer;
  bool textual;
};

void VertexLineCallback(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                        TKVAddrSpace* /*space*/) {
  const VertexPass& v = *static_cast<VertexPass*>(c.owner);
  if (v.textual) return;
  for (const point p : {p1, p2}) {
    point q;
    pnt_xform(p, q, m);
    point shown = q;
    if (!pipe_pt_xform(c, shown, view_matrix, false, false)) continue;
    Offer(*v.offer, q, kSnapCodeEnd);
  }
}

void SnapVertexCallback(PipeCtx& c, point p, int32_t /*kind*/, const mat4& m, const PipePen& /*pen*/,
                        int32_t /*mode*/) {
  const VertexPass& v = *static_cast<VertexPass*>(c.owner);
  point q;
  pnt_xform(p, q, m);
  point shown = q;
  if (!pipe_pt_xform(c, shown, view_matrix, false, false)) return;
  Offer(*v.offer, q, kSnapCodeEnd);
}

bool SameRecord(const EntRecord& a, const EntRecord& b) {
  const lgl_addr x = a.addr, y = b.addr;
  return eq_lgl_addr(x, y) && a.space == b.space;
}

bool TextSegment(const EntRecord& e) {
  const int32_t kind = e.kind;
  return kind == kEntText || kind == kEntAtrText;
}

// Intersections of this candidate's nearest drawn segment with those of the
// others.
void SegmentIntersections(const SnapCandidateList& list, size_t index, const SnapOffer& o, const mat4& drawXform,
                          PipeCtx& c, bool skipLinePairs, bool testOnSegment) {
  if (list.size() < 2) return;
  const EntRecord& me = list[index]->entity;
  if (SegmentIntersectionExcluded(me)) return;
  double d = 0.0;
  bool first = true;
  point s1, s2;
  // Drawn only once another candidate takes part: among lines alone (the
  // plan regime has met each pair in closed form) none does.
  bool drawn = false;
  for (size_t j = 0; j < list.size(); ++j) {
    if (j == index) continue;
    const EntRecord& other = list[j]->entity;
    if (skipLinePairs && me.kind == kEntLine && other.kind == kEntLine) continue;
    if (SegmentIntersectionExcluded(other)) continue;
    if (!drawn) {
      if (!NearestDrawnSegment(me, o.cursor, d, s1, s2, first)) return;
      drawn = true;
    }
    double dj = 0.0;
    bool fj = true;
    point t1, t2;
    if (!NearestDrawnSegment(other, o.cursor, dj, t1, t2, fj)) continue;
    point ip;
    if (!intr_lines_tol(s1, s2, t1, t2, ip, 1e-24)) continue;
    ip.z = s1.z;
    if (testOnSegment && !ExtensionAllowed(o.rec)) {
      const bool accepted = IsLine(other.kind) ? (OnSegment(s1, s2, ip) && OnSegment(t1, t2, ip))
                                               : ent_dist_pt(c, other, ip, false, drawXform) < kTouchTol;
      if (!accepted) continue;
    }
    Offer(o, ip, kSnapCodeIntersection);
  }
}

void SegmentPerpendicular(const EntRecord& e, const SnapOffer& o) {
  if (IsCircular(e.kind)) return;
  if (TextSegment(e) && !(Prefs.PerpendicularSnapToText && !Prefs.OldTextObjectSnap)) return;
  double d = 0.0;
  bool first = true;
  point s1, s2;
  if (!NearestDrawnSegment(e, o.cursor, d, s1, s2, first)) return;
  const point a = Anchor();
  point q{a.x, a.y, s1.z};
  project(s1, s2, q);
  if (!ExtensionAllowed(o.rec) && !OnSegment(s1, s2, q)) return;
  Offer(o, q, kSnapCodePerpendicular);
}

bool PlanRegime(const EntRecord& e, const PipeCtx& c, const SnapSearchRecord& rec) {
  const int32_t kind = e.kind;
  return c.view_mode == 0 && rec.pick3d == 0 && (ent_kind_2d(kind) || kind == kEntEllipse);
}

}  // namespace

int32_t DivisionIndices(double t, int32_t n, DivisionPoint out[8]) {
  if (n <= 1 || !std::isfinite(t)) return 0;
  const double at = std::clamp(t * n, 0.0, static_cast<double>(n));
  const int64_t centre = static_cast<int64_t>(std::floor(at));
  int64_t idx[8];
  int32_t count = 0;
  auto add = [&](int64_t i) {
    if (i < 1 || i > n - 1 || count >= 8) return;
    for (int32_t k = 0; k < count; ++k)
      if (idx[k] == i) return;
    idx[count++] = i;
  };
  // The division points nearest the cursor lie next to its parameter;
  // distances grow away from it, so the others can never win.
  for (int64_t i = centre - 2; i <= centre + 3; ++i) add(i);
  add(1);
  add(n - 1);
  // Eight at most: put in order by insertion.
  for (int32_t k = 1; k < count; ++k)
    for (int32_t j = k; j > 0 && idx[j - 1] > idx[j]; --j) std::swap(idx[j - 1], idx[j]);
  for (int32_t k = 0; k < count; ++k) {
    const int64_t i = idx[k];
    out[k] = DivisionPoint{i, static_cast<int32_t>(i <= n / 2 ? i : n - i)};
  }
  return count;
}

void OfferSnapPointAt(double x, double y, double z, point cursor, SnapChoice& choice, SnapSearchRecord& rec,
                      const PipeCtx& c, int32_t code) {
  if (c.clip_cube) z = c.cube_min.z;
  OfferSnapPoint(point{x, y, z}, false, cursor, choice, rec, c, code);
}

void OfferSnapPair(point a, point b, int32_t n, const SnapOffer& o, int32_t code) {
  if (n >= 1) Offer(o, a, code);
  if (n == 2) Offer(o, b, code);
}

void OfferNearestControlPoint(const EntRecord& curve, const SnapOffer& o, int32_t code) {
  const int32_t n = std::clamp<int32_t>(int32_t{curve.curve.npts}, 0, kCurveMaxPoints);
  if (n == 0) return;
  point best{curve.curve.pts[0]};
  for (int32_t i = 1; i < n; ++i) {
    const point p{curve.curve.pts[i]};
    if (PlanSq(p, o.cursor) < PlanSq(best, o.cursor)) best = p;
  }
  best.z = curve.curve.z1;
  Offer(o, best, code);
}

void OfferQuadrantPoints(const point q[4], double start, double end, const SnapOffer& o) {
  for (int i = 0; i < 4; ++i) {
    const double nominal = i * std::numbers::pi / 2.0;
    if (end - start >= kTwoPi - 1e-12 || betweenang(nominal, start, end)) Offer(o, q[i], kSnapCodeQuadrant);
  }
}

bool SegmentIntersectionExcluded(const EntRecord& e) {
  switch (e.kind) {
    case kEntCircle:
    case kEntBezier:
    case kEntArc:
    case kEntEllipse:
    case kEntText:
    case kEntBSpline:
    case kEntArc3D:
    case kEntAtrText:
      return true;
    default:
      return false;
  }
}

bool NearestDrawnSegment(const EntRecord& e, point p, double& bestDist, point& s1, point& s2, bool& first) {
  SegmentQuery q;
  q.rec.no_segment = 1;
  q.rec.segment_dist = 0.0;
  pnt_xform(p, q.rec.probe, view_matrix);
  PipeCtx c;
  pipe_ctx_init(c);
  q.pixel = std::fabs(c.pixel);
  c.owner = &q;
  mat4 ident;
  setident(ident);
  draw_ent(c, e, -2, false, ident, NearestSegmentCallback, pipe_null_point, false);
  if (q.rec.no_segment) return false;
  if (first || q.rec.segment_dist < bestDist) {
    first = false;
    bestDist = q.rec.segment_dist;
    s1 = q.rec.segment_start;
    s2 = q.rec.segment_end;
  }
  return true;
}

void SnapIntersections2D(const EntRecord& a, const EntRecord& b, const SnapOffer& o) {
  if (SameRecord(a, b)) return;
  if (IsHatchLine(b) && !SavevarSnapHatchLines()) return;
  const int32_t ka = a.kind, kb = b.kind;
  const bool ext = ExtensionAllowed(o.rec);
  double d = 0.0;
  const bool offset = OffsetAllowed(o.rec, d);
  // Offset points along a line from a point on it, when the line is long enough.
  auto alongLine = [&](const EntRecord& line, point ip) {
    if (!offset) return;
    const point p1{line.line.p1}, p2{line.line.p2};
    if (std::sqrt(PlanSq(p1, p2)) < 2.0 * d) return;
    Offer(o, Polar(ip, d, angle(p1, p2)), kSnapCodeOffsetIntersection);
    Offer(o, Polar(ip, d, angle(p2, p1)), kSnapCodeOffsetIntersection);
  };
  if (IsLine(ka) && IsLine(kb)) {
    const point a1{a.line.p1}, a2{a.line.p2}, b1{b.line.p1}, b2{b.line.p2};
    if (lines_parallel(a1, a2, b1, b2, 1e-5)) return;
    point ip;
    if (!intr_lines_tol(a1, a2, b1, b2, ip, 1e-24)) return;
    ip.z = a1.z;
    if (ext || (OnSegment(a1, a2, ip) && OnSegment(b1, b2, ip))) Offer(o, ip, kSnapCodeIntersection);
    alongLine(a, ip);
    alongLine(b, ip);
    return;
  }
  const EntRecord* line = IsLine(ka) ? &a : (IsLine(kb) ? &b : nullptr);
  const EntRecord* curve = line == &a ? &b : &a;
  const int32_t kc = curve->kind;
  if (line && IsCircular(kc)) {
    point i1, i2;
    const point c{curve->circle.centre};
    const int32_t n = intr_lincrc(c, curve->circle.radius, point{line->line.p1}, point{line->line.p2}, i1, i2,
                                  !Bit(kSnapBitExtension));
    i1.z = i2.z = curve->circle.z1;
    OfferSnapPair(i1, i2, n, o, kSnapCodeIntersection);
    if (n >= 1) alongLine(*line, i1);
    if (n == 2) alongLine(*line, i2);
    return;
  }
  if (line && kc == kEntEllipse) {
    point i1, i2;
    const int32_t n = intr_linell(point{curve->ellipse.centre}, point{line->line.p1}, point{line->line.p2},
                                  !Bit(kSnapBitExtension), i1, i2, curve->ellipse.xrad, curve->ellipse.yrad,
                                  curve->ellipse.startang, curve->ellipse.endang, curve->ellipse.rotang);
    i1.z = i2.z = curve->ellipse.z1;
    OfferSnapPair(i1, i2, n, o, kSnapCodeIntersection);
    if (n >= 1) alongLine(*line, i1);
    if (n == 2) alongLine(*line, i2);
    return;
  }
  if (IsCircular(ka) && IsCircular(kb)) {
    point i1, i2;
    const int32_t n =
        intr_crccrc(point{a.circle.centre}, point{b.circle.centre}, a.circle.radius, b.circle.radius, i1, i2);
    i1.z = i2.z = a.circle.z1;
    if (n == 0) return;
    PipeCtx measure = o.ctx;
    mat4 ident;
    setident(ident);
    auto touches = [&](point p) {
      return ent_dist_pt(measure, a, p, false, ident) < kTouchTol || ent_dist_pt(measure, b, p, false, ident) < kTouchTol;
    };
    if (ext || touches(i1) || (n == 2 && touches(i2))) OfferSnapPair(i1, i2, n, o, kSnapCodeIntersection);
  }
}

void SnapPointsOfCandidate(const SnapCandidateList& list, size_t index, point cursor, point /*searchPoint*/,
                           double /*aperture*/, const mat4& drawXform, PipeCtx& c, SnapSearchRecord& rec,
                           SnapChoice& choice) {
  const SnapCandidate& cand = *list[index];
  if (cand.hint_present)
    SetEntityHint(cand.hint);
  else
    ClearEntityHint();
  const EntRecord& e = cand.entity;
  const SnapOffer o{cursor, choice, rec, c};
  // The modes cannot change during a search: read once for the candidate.
  const int32_t modes = SavevarSnapModes();
  const auto on = [modes](int32_t bit) { return ((modes >> bit) & 1) != 0; };
  if (PlanRegime(e, c, rec)) {
    if (!(IsHatchLine(e) && !SavevarSnapHatchLines())) {
      if (on(kSnapBitNearest)) Nearest(e, o);
      if (on(kSnapBitEnd)) EndPoints(e, o);
      if (on(kSnapBitMid)) MidPoints(e, o);
      if (on(kSnapBitCentre)) Centres(e, o);
      if (on(kSnapBitQuadrant)) Quadrants(e, o);
      if (on(kSnapBitIntersection))
        for (size_t j = 0; j < list.size(); ++j) SnapIntersections2D(e, list[j]->entity, o);
      if (on(kSnapBitPerpendicular)) Perpendiculars(e, o);
      if (on(kSnapBitTangent)) Tangents(e, o);
      if (on(kSnapBitDivision)) Divisions(e, o);
    }
    if (on(kSnapBitIntersection)) SegmentIntersections(list, index, o, drawXform, c, true, true);
    if (on(kSnapBitPerpendicular) && !IsLine(e.kind)) SegmentPerpendicular(e, o);
    return;
  }
  // The drawn regime.
  if (e.kind == kEntSymbol && SnapSymbolsAsPoints() && c.view_mode == 0) {
    Offer(o, SymInsertionPoint(e), kSnapCodeOffsetEnd);
    return;
  }
  if (on(kSnapBitNearest)) {
    double d = 0.0;
    bool first = true;
    point s1, s2;
    if (NearestDrawnSegment(e, cursor, d, s1, s2, first)) {
      point q{cursor.x, cursor.y, s1.z};
      project(s1, s2, q);
      Offer(o, q, kSnapCodeNearest);
    }
  }
  if (on(kSnapBitIntersection)) SegmentIntersections(list, index, o, drawXform, c, false, false);
  if (on(kSnapBitPerpendicular)) SegmentPerpendicular(e, o);
  VertexPass pass{&o, TextSegment(e) || e.kind == kEntDimension};
  PipeCtx v = c;
  v.owner = &pass;
  v.clip_cube = 0;
  v.xclip_on = 0;
  mat4 ident;
  setident(ident);
  draw_ent(v, e, -2, false, ident, VertexLineCallback, SnapVertexCallback, false);
}

}  // namespace krvn

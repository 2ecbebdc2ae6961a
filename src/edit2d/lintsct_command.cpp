#include "core/math_constants.h"
#include "edit2d/lintsct_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionLint = 420;
constexpr int32_t kLintsctCommandPromptFirst = 984;
constexpr int32_t kLintsctCommandPromptSecond = 985;
constexpr int32_t kLintsctCommandPromptThird = 5651;
constexpr int32_t kLintsctCommandMaxLines = 8;

point P1LintsctCommand(const EntRecord& e) { return point{e.line.p1}; }
point P2LintsctCommand(const EntRecord& e) { return point{e.line.p2}; }
bool WritableLintsctCommand(const EntRecord& e) { return lyr_writable(e.layer, AddrSpaceFromId(e.space)); }

struct Collected {
  EntRecord e;
  bool p1Inside;
  double fold;
  double outward;
  point end;  // the inside end, as the run moves it
};

// The crossing of two endless lines that are not parallel within a pixel.
bool MeetLintsctCommand(point a1, point a2, point b1, point b2, point& x) {
  const double tol = pixsize() * pixsize();
  if (lines_parallel(a1, a2, b1, b2, tol)) return false;
  return intr_lines(a1, a2, b1, b2, x);
}
bool MeetLintsctCommand(const Collected& a, const Collected& b, point& x) { return MeetLintsctCommand(P1LintsctCommand(a.e), P2LintsctCommand(a.e), P1LintsctCommand(b.e), P2LintsctCommand(b.e), x); }

// The mitre of four lines: outer and inner pairs of walls A (q0, q1) and
// B (q2, q3), each pair taking the diagonal that lies between the walls'
// outward directions. False with nothing set when there is none.
bool lint_corner4(Collected& q0, Collected& q1, Collected& q2, Collected& q3, double a, double b) {
  point x02, x13, x03, x12;
  if (!MeetLintsctCommand(q0, q2, x02) || !MeetLintsctCommand(q1, q3, x13) || !MeetLintsctCommand(q0, q3, x03) || !MeetLintsctCommand(q1, q2, x12)) return false;
  double lo = std::min(a, b), hi = std::max(a, b);
  if (hi - lo > kPi) std::swap(lo, hi);
  const double t1 = ang_into_span(vec_angle(x02.x - x13.x, x02.y - x13.y), lo);
  const double t0 = ang_into_span(vec_angle(x03.x - x12.x, x03.y - x12.y), lo);
  if (betweenang(t1, lo, hi)) {
    q0.end = x02;
    q2.end = x02;
    q1.end = x13;
    q3.end = x13;
    return true;
  }
  if (betweenang(t0, lo, hi)) {
    q0.end = x03;
    q3.end = x03;
    q1.end = x12;
    q2.end = x12;
    return true;
  }
  return false;
}

// The line ends on the corner's diagonal c0-c1.
bool Diagonal(Collected& l, point c0, point c1) {
  point x;
  if (!MeetLintsctCommand(P1LintsctCommand(l.e), P2LintsctCommand(l.e), c0, c1, x)) return false;
  l.end = x;
  return true;
}

void SortAcross(std::vector<Collected>& l, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i)
    for (int32_t j = i + 1; j < to; ++j)
      if (crossz(P1LintsctCommand(l[i].e), P2LintsctCommand(l[i].e), P1LintsctCommand(l[j].e)) > 0) std::swap(l[i], l[j]);
}

bool WallLinesRunLintsctCommand(std::vector<Collected>& l, int32_t counted) {
  const int32_t n = static_cast<int32_t>(l.size());
  int32_t msg = 0;
  for (const Collected& c : l)
    if (!is_wall_code(c.e.pen)) msg = kMsgNotWallLine;
  if (!msg && counted < 4) msg = kMsgLintTooFewLines;
  if (!msg && counted > kLintsctCommandMaxLines) msg = kMsgLintTooManyLines;
  if (msg) {
    wrterri(msg, true);
    return false;
  }
  bool locked = false;
  for (const Collected& c : l)
    if (!WritableLintsctCommand(c.e)) {
      wrterri(kMsgLayerNotChangeable, true);
      locked = true;
    }
  if (locked) return false;
  for (Collected& c : l) {
    const point p1 = P1LintsctCommand(c.e), p2 = P2LintsctCommand(c.e);
    c.fold = lint_angle_fold(vec_angle(p1.x - p2.x, p1.y - p2.y));
    const point in = c.p1Inside ? p1 : p2, out = c.p1Inside ? p2 : p1;
    c.outward = vec_angle(out.x - in.x, out.y - in.y);
    c.end = in;
  }
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 0; i + 1 < n; ++i)
      if (l[i + 1].fold < l[i].fold) {
        std::swap(l[i], l[i + 1]);
        swapped = true;
      }
  }
  const int32_t cA = wall_code_class(l[0].e.pen), nA = cA + 1;
  const int32_t cB = nA < n ? wall_code_class(l[nA].e.pen) : 0, nB = cB + 1;
  if (cA == 0 || cB == 0 || n != nA + nB) {
    wrterri(kMsgWallClassMismatch, true);
    return false;
  }
  SortAcross(l, 0, nA);
  SortAcross(l, nA, n);
  // The outer corner: A's outer lines 0 and nA - 1, B's nA and n - 1.
  const int32_t q0 = 0, q1 = nA - 1, q2 = nA, q3 = n - 1;
  if (!lint_corner4(l[q0], l[q1], l[q2], l[q3], l[q2].outward, l[q1].outward)) {
    wrterri(kMsgLintNoCorner, true);
    return false;
  }
  const point c0 = l[q0].end, c1 = l[q1].end;
  std::vector<bool> change(n, true);
  if (nA == 3 && nB == 3) {
    point x;
    if (MeetLintsctCommand(l[1], l[4], x)) {
      l[1].end = x;
      l[4].end = x;
    } else {
      change[1] = change[4] = false;
    }
  } else if (nA == 4 && nB == 4) {
    if (!lint_corner4(l[1], l[2], l[5], l[6], l[5].outward, l[2].outward)) change[1] = change[2] = change[5] = change[6] = false;
  } else {
    // The middle lines of the thicker wall end on the diagonal.
    for (int32_t i = 0; i < n; ++i) {
      if (i == q0 || i == q1 || i == q2 || i == q3) continue;
      if (!Diagonal(l[i], c0, c1)) {
        if (nA == 2 && nB == 3) {
          wrterri(kMsgLintNoCorner, true);
          return false;
        }
        change[i] = false;
      }
    }
  }
  TimeTrack track;
  for (int32_t i = 0; i < n; ++i) {
    if (!change[i]) continue;
    EntRecord e;
    if (!ent_get(e, l[i].e.addr, false)) continue;
    ent_draw_dl(e, 0, true);
    point p = l[i].p1Inside ? P1LintsctCommand(e) : P2LintsctCommand(e);
    p.x = l[i].end.x;
    p.y = l[i].end.y;
    if (l[i].p1Inside) e.line.p1 = p;
    else e.line.p2 = p;
    ent_update(e);
    ent_draw_dl(e, 1, true);
  }
  return true;
}

struct WallEnd {
  EntRecord e;
  int32_t index;
  int32_t segment;
};

point WallPoint(const EntRecord& e, int32_t i) {
  point p{};
  if (TKVWalls* w = CleanupWallOf(e)) w->points.GetPoint(i, p);
  return p;
}

// The outline line of wall w's end segment nearest (or farthest from) p.
bool EdgeLine(const WallEnd& w, point p, bool nearest, point& a, point& b) {
  TKVWalls* o = CleanupWallOf(w.e);
  if (!o) return false;
  const WallSegmentLines s = o->SegmentLines(WallPoint(w.e, w.segment), WallPoint(w.e, w.segment + 1));
  if (s.count < 1) return false;
  int32_t best = 0;
  double bestD = 0;
  for (int32_t k = 0; k < s.count; ++k) {
    const double d = dis_from_line(s.lines[k].first, s.lines[k].second, p);
    if (k == 0 || (nearest ? d < bestD : d > bestD)) {
      best = k;
      bestD = d;
    }
  }
  a = s.lines[best].first;
  b = s.lines[best].second;
  return true;
}

void MoveEnd(WallEnd& w, point x, bool joined, bool butt) {
  EntRecord e;
  if (!ent_get(e, w.e.addr, true)) return;
  TKVWalls* o = CleanupWallOf(e);
  if (!o) return;
  const point old = WallPoint(e, w.index);
  o->points.SetPoint(w.index, point{x.x, x.y, old.z});
  if (TWallPointDataObject* d = o->PointData(w.index)) {
    d->wallData[0] = joined ? 1 : 0;
    if (butt) d->wallData[1] = 1;
  }
  StoreWall(e);
}

}  // namespace

double lint_angle_fold(double a) {
  if (a < 0) a += 2 * kPi;
  if (std::fabs(a - kPi) <= std::sqrt(1e-5)) a = kPi;
  if (a >= kPi) a -= kPi;
  return a;
}

double ang_into_span(double a, double x) {
  if (!std::isfinite(a) || !std::isfinite(x)) return a;
  while (a > 0) a -= 2 * kPi;
  while (a < x) a += kPi;
  return a;
}

namespace {

bool SmartL(const CleanupBox& box, const std::vector<EntRecord>& list, point p3, bool ask) {
  std::vector<WallEnd> ends;
  const size_t examined = eq_lgl_addr(list[0].addr, list[1].addr) ? 1 : 2;
  for (size_t k = 0; k < examined; ++k) {
    const EntRecord& e = list[k];
    TKVWalls* w = CleanupWallOf(e);
    const int32_t n = w->points.Count();
    int32_t firstIn = -1, lastIn = -1;
    for (int32_t i = 0; i < n; ++i)
      if (box.Inside(WallPoint(e, i))) {
        if (firstIn < 0) firstIn = i;
        lastIn = i;
      }
    if (firstIn == 0) ends.push_back(WallEnd{e, 0, 0});
    if (lastIn == n - 1) ends.push_back(WallEnd{e, n - 1, n - 2});
  }
  if (ends.size() != 2) return true;
  if (eq_lgl_addr(ends[0].e.addr, ends[1].e.addr) && std::abs(ends[0].index - ends[1].index) < 2) {
    wrterri(kMsgLintSameWall, true);
    return true;
  }
  TKVWalls* w0 = CleanupWallOf(ends[0].e);
  TKVWalls* w1 = CleanupWallOf(ends[1].e);
  const bool sameStyle = strcasecmp(w0->GetStyleName().c_str(), w1->GetStyleName().c_str()) == 0;
  // The angle between the end segments (the segment at each end, also when
  // the end is a wall's last point).
  auto segAngle = [](const WallEnd& w) {
    const point a = WallPoint(w.e, w.segment), b = WallPoint(w.e, w.segment + 1);
    return std::atan2(b.y - a.y, b.x - a.x);
  };
  double d = std::fabs(segAngle(ends[1]) - segAngle(ends[0]));
  if (d >= kPi) d -= kPi;
  const bool rightAngle = std::fabs(d - kPi / 2) <= 1e-12;
  if (!sameStyle && rightAngle && ask) return false;
  if (!WritableLintsctCommand(ends[0].e) || !WritableLintsctCommand(ends[1].e)) {
    wrterri(kMsgLintLocked, true);
    return true;
  }
  point x;
  if (!MeetLintsctCommand(WallPoint(ends[0].e, ends[0].segment), WallPoint(ends[0].e, ends[0].segment + 1),
            WallPoint(ends[1].e, ends[1].segment), WallPoint(ends[1].e, ends[1].segment + 1), x))
    return true;
  TimeTrack track;
  if (!sameStyle && rightAngle) {
    EntRecord picked;
    if (!PickSmartWall(p3, picked, true)) return true;
    int32_t through = -1;
    for (int32_t k = 0; k < 2; ++k)
      if (eq_lgl_addr(ends[k].e.addr, picked.addr)) through = k;
    if (through < 0) return true;
    WallEnd& p = ends[through];
    WallEnd& t = ends[1 - through];
    const point tEnd = WallPoint(t.e, t.index), pEnd = WallPoint(p.e, p.index);
    point a, b, xt, xp;
    if (!EdgeLine(p, tEnd, true, a, b) ||
        !MeetLintsctCommand(a, b, WallPoint(t.e, t.segment), WallPoint(t.e, t.segment + 1), xt))
      return true;
    if (!EdgeLine(t, pEnd, false, a, b) ||
        !MeetLintsctCommand(a, b, WallPoint(p.e, p.segment), WallPoint(p.e, p.segment + 1), xp))
      return true;
    MoveEnd(t, xt, false, true);
    MoveEnd(p, xp, false, true);
    return true;
  }
  for (WallEnd& w : ends) {
    if (SavevarLayerSearch())
      if (TKVWalls* o = CleanupWallOf(w.e)) o->LayerJoin = 1;
    MoveEnd(w, x, true, !sameStyle);
  }
  return true;
}

}  // namespace

bool lint_box_run(point p1, point p2, point p3, bool ask) {
  const CleanupBox box = cleanup_box(p1, p2);
  std::vector<Collected> lines;
  std::vector<EntRecord> walls;
  int32_t counted = 0;
  bool bothIn = false;
  cleanup_box_walk(false, [&](EntRecord& e) {
    if (e.kind == kEntWall) {
      if (!SmartWallSound(e)) return true;
      TKVWalls* w = CleanupWallOf(e);
      for (int32_t i = 0; i < w->points.Count(); ++i)
        if (box.Inside(WallPoint(e, i))) walls.push_back(e);
    } else if (e.kind == kEntLine && LineSound(e)) {
      const int32_t ends = cleanup_line_ends(box, e);
      if (ends < 0) {
        bothIn = true;
      } else if (ends > 0) {
        if (counted < kLintsctCommandMaxLines) lines.push_back(Collected{e, ends == 1, 0, 0, {}});
        ++counted;
      }
    }
    return !bothIn;
  });
  bool done = true;
  if (walls.size() == 2) {
    done = SmartL(box, walls, p3, ask);
  } else if (walls.size() == 1) {
    wrterri(kMsgLintOneWall, true);
  } else if (walls.size() > 2) {
    wrterri(kMsgLintManyWalls, true);
  } else if (!bothIn) {
    WallLinesRunLintsctCommand(lines, counted);
  }
  if (done) UndoSetStopPoint(GetCurrentUndoBuf());
  return done;
}

int32_t lintsct_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(LintState));
    return kResultDone;
  }
  LintState& r = OwnRecord<LintState>(record);
  if (cleanup_state_begin(action, r.step)) return kResultDone;
  if (action != kActionEnter) {
    const PointRequest& p = r.request;
    const point q = PickedPoint(p);
    switch (r.step) {
      case 1:
        if (p.kind == 0) {
          r.first = q;
          r.step = 2;
        } else {
          tint_keys(p.key, r.step, 0);
        }
        break;
      case 2:
        if (p.kind == 0) {
          if (lint_box_run(r.first, q, q, true)) {
            r.step = 1;
          } else {
            r.second = q;
            r.step = 3;
          }
        } else {
          tint_keys(p.key, r.step, 1);
        }
        break;
      case 3:
        if (p.kind == 0) {
          lint_box_run(r.first, r.second, q, false);
          r.step = 1;
        } else if (p.key == kKeyExitCode) {
          r.step = 2;
        }
        break;
      default: r.step = 0; break;
    }
  }
  wrtlvli(kCaptionLint);
  int32_t next = kResultDone;
  switch (r.step) {
    case 1:
    case 2:
      tint_labels(r.step == 2);
      wrtmsgi(r.step == 1 ? kLintsctCommandPromptFirst : kLintsctCommandPromptSecond, true);
      if (r.step == 2) CleanupBoxDrag(r.first);
      break;
    case 3:
      Lblsinit();
      lblson1();
      wrtmsgi(kLintsctCommandPromptThird, true);
      break;
    default:
      SetEntityPickActive(false);
      r.step = 0;
      return kResultDone;
  }
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

}  // namespace krvn

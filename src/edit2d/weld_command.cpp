#include "edit2d/weld_command.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/bits_dates.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/streams.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

point At(const TKRVNPointList& l, int32_t i) {
  point p{};
  l.GetPoint(i, p);
  return p;
}
double D2(point a, point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
bool Writable(const EntRecord& e) { return lyr_writable(e.layer, AddrSpaceFromId(e.space)); }

constexpr int32_t kCaptionWeld = 324;
constexpr int32_t kPromptWeldFirst = 771;
constexpr int32_t kPromptWeldSecond = 772;

point P1(const EntRecord& e) { return point{e.line.p1}; }
point P2(const EntRecord& e) { return point{e.line.p2}; }

// Two parallel lines that touch or overlap: a1-a2 extended to cover both.
bool segs_merge(point& a1, point& a2, point b1, point b2, double tol) {
  const double dx = a2.x - a1.x, dy = a2.y - a1.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > tol)) return false;
  if (std::fabs(crossz(a1, a2, b1)) > tol * std::sqrt(len2) || std::fabs(crossz(a1, a2, b2)) > tol * std::sqrt(len2))
    return false;
  auto t = [&](point p) { return ((p.x - a1.x) * dx + (p.y - a1.y) * dy) / len2; };
  const double tb1 = t(b1), tb2 = t(b2);
  const double lo = std::min(tb1, tb2), hi = std::max(tb1, tb2);
  if (lo > 1 + 1e-12 || hi < -1e-12) return false;  // apart
  const double from = std::min(0.0, lo), to = std::max(1.0, hi);
  const point a = a1;
  a1 = point{a.x + from * dx, a.y + from * dy, a1.z};
  a2 = point{a.x + to * dx, a.y + to * dy, a2.z};
  return true;
}

// The entity of the kinds nearest p on an unlocked layer; 773 when none.
bool WeldPick(point p, int32_t kindA, int32_t kindB, EntRecord& e) {
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  m.kinds[kindA - 1] = 1;
  m.kinds[kindB - 1] = 1;
  mode_lyrlocked(m, false);
  if (!ent_pick_near(e, p, m, 0, false)) {
    wrterri(kMsgWeldNothing, true);
    return false;
  }
  if (!Writable(e)) {
    wrterri(kMsgLayerNotChangeable, true);
    return false;
  }
  return true;
}

}  // namespace

bool collinear_tol(point p1, point p2, point p3, double tol) { return std::fabs(crossz(p1, p2, p3)) < tol; }

bool walls_weld(const EntRecord& e1in, const EntRecord& e2in, int32_t s1, int32_t s2, bool check) {
  EntRecord e1 = e1in, e2 = e2in;
  if (!SmartWallSound(e1) || !SmartWallSound(e2)) return false;
  TKVWalls* w1 = CleanupWallOf(e1);
  TKVWalls* w2 = CleanupWallOf(e2);
  const int32_t n1 = w1->points.Count(), n2 = w2->points.Count();
  if ((s1 != 0 && s1 != n1 - 2) || (s2 != 0 && s2 != n2 - 2)) return false;
  if (check && !(collinear_tol(At(w1->points, s1), At(w1->points, s1 + 1), At(w2->points, s2), 0.0001) &&
                 collinear_tol(At(w1->points, s1), At(w1->points, s1 + 1), At(w2->points, s2 + 1), 0.0001)))
    return false;
  if (eq_lgl_addr(e1.addr, e2.addr)) {
    // Both end points go: a wall of three points would keep one point,
    // which is no wall.
    if (s1 == s2 || !Writable(e1) || n1 < 4) return false;
    ent_draw_dl(e1, 0, true);
    w1->points.Delete(n1 - 1);
    w1->points.Delete(0);
    // Two points left are one straight wall; more close on themselves.
    if (w1->points.Count() > 2 && w1->points.GetItem(0))
      w1->points.InsertCopy(w1->points.Count(), *w1->points.GetItem(0));
    return StoreWall(e1);
  }
  if (!Writable(e1) || !Writable(e2)) return false;
  ent_draw_dl(e2, 0, true);
  TKRVNPointList l2(w2->points.OptA(), w2->points.OptB(), w2->points.DataClass());
  PointListAssign(l2, w2->points);
  if (!ent_del(e2)) return false;
  if (!ent_get(e1, e1.addr, true)) return false;
  w1 = CleanupWallOf(e1);
  if (!w1) return false;
  ent_draw_dl(e1, 0, true);
  TKRVNPointList& l1 = w1->points;
  if (n1 == 2 && n2 == 2) {
    const double d00 = D2(At(l1, 0), At(l2, 0)), d01 = D2(At(l1, 0), At(l2, 1));
    const double d10 = D2(At(l1, 1), At(l2, 0)), d11 = D2(At(l1, 1), At(l2, 1));
    const double m = std::min(std::min(d00, d01), std::min(d10, d11));
    if (d00 == m) l1.SetPoint(0, At(l2, 1));
    else if (d01 == m) l1.SetPoint(0, At(l2, 0));
    else if (d10 == m) l1.SetPoint(1, At(l2, 1));
    else l1.SetPoint(1, At(l2, 0));
  } else if (n1 > 2 && n2 > 2) {
    if (s1 == 0) {
      l1.Delete(0);
    } else {
      l1.Delete(n1 - 1);
      l1.Reverse();
    }
    if (s2 == 0) {
      l2.Delete(0);
    } else {
      l2.Delete(n2 - 1);
      l2.Reverse();
    }
    // The wall runs from the second wall's far end straight on into the
    // first.
    for (int32_t i = 0; i < l2.Count(); ++i)
      if (const TStreamablePointObject* p = l2.GetItem(i)) l1.InsertCopy(0, *p);
  } else if (n2 == 2) {
    const int32_t e = s1 == 0 ? 1 : n1 - 2, f = s1 == 0 ? 0 : n1 - 1;
    l1.SetPoint(f, D2(At(l1, e), At(l2, 0)) < D2(At(l1, e), At(l2, 1)) ? At(l2, 1) : At(l2, 0));
  } else {
    const int32_t e = s2 == 0 ? 1 : n2 - 2, f = s2 == 0 ? 0 : n2 - 1;
    l2.SetPoint(f, D2(At(l2, e), At(l1, 0)) < D2(At(l2, e), At(l1, 1)) ? At(l1, 1) : At(l1, 0));
    PointListAssign(l1, l2);
  }
  TTimeStampTrackerObjectList& tracker = TimeStampTracker();
  tracker.Push(1, tracker.CurrentStamp());
  const bool stored = StoreWall(e1);
  tracker.Pop();
  return stored;
}

double real_power(double base, double exponent) { return std::exp(exponent * std::log(base)); }

namespace {

// The line weld of both modes: the first line's end nearest the second
// moves to the second's far end (plain lines that overlap on one line are
// merged instead). A second line off the first's line waits for the
// user's answer (step 1); true when the weld was stored at once.
bool WeldLinePair(WeldState& s, bool wallLines) {
  EntRecord& a = s.first;
  const EntRecord& b = s.second;
  if (eq_lgl_addr(a.addr, b.addr)) {
    ent_draw_dl(a, 1, true);
    wrterri(kMsgSameEntityTwice, true);
    return false;
  }
  if (!Writable(a) || !Writable(b)) {
    wrterri(kMsgLayerNotChangeable, true);
    return false;
  }
  const point a1 = P1(a), a2 = P2(a), b1 = P1(b), b2 = P2(b);
  ent_draw_dl(a, 0, true);
  ent_draw_dl(b, 0, true);
  s.result = a;
  point m1 = a1, m2 = a2;
  if (!wallLines && segs_merge(m1, m2, b1, b2, 1e-12)) {
    s.result.line.p1 = point{m1.x, m1.y, a1.z};
    s.result.line.p2 = point{m2.x, m2.y, a2.z};
  } else {
    const double d[4] = {D2(a1, b1), D2(a1, b2), D2(a2, b1), D2(a2, b2)};
    int32_t k = 0;
    for (int32_t i = 1; i < 4; ++i)
      if (d[i] < d[k]) k = i;
    const point to = (k == 0 || k == 2) ? b2 : b1;
    if (k < 2) s.result.line.p1 = point{to.x, to.y, a1.z};
    else s.result.line.p2 = point{to.x, to.y, a2.z};
  }
  ent_draw_dl(s.result, 1, true);
  double tol = 1e-12;
  if (wallLines) {
    point lo{}, hi{};
    ent_extentacc(a, lo, hi, true);
    ent_extentacc(b, lo, hi, false);
    tol = real_power(10, -5) * ((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) + (hi.z - lo.z) * (hi.z - lo.z));
  }
  // A second line off the first's line is a weld the user confirms.
  if (collinear_tol(a1, a2, b1, tol) && collinear_tol(a1, a2, b2, tol)) {
    weld_store(s);
    return true;
  }
  s.step = 1;
  return false;
}

}  // namespace

bool lines_weld(WeldState& s) { return WeldLinePair(s, false); }

bool wall_lines_weld(WeldState& s) {
  if (WallGroupNo(s.first) != WallGroupNo(s.second)) {
    wrterri(kMsgWeldOtherWall, true);
    return false;
  }
  if (eq_lgl_addr(s.first.addr, s.second.addr)) {
    ent_draw_dl(s.first, 1, true);
    wrterri(kMsgSameEntityTwice, true);
    return false;
  }
  if (static_cast<int64_t>(WallLinePos(s.first)) * WallLinePos(s.second) <= 0) {
    wrterri(kMsgWeldOtherSide, true);
    return false;
  }
  return WeldLinePair(s, true);
}

void weld_store(WeldState& s) {
  ent_draw_dl(s.result, 0, true);
  if (!ent_update(s.result)) {
    weld_restore(s);
    return;
  }
  ent_draw_dl(s.result, 1, true);
  EntRecord second;
  if (ent_get(second, s.second.addr, false)) ent_del(second);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void weld_restore(WeldState& s) {
  ent_draw_dl(s.result, 0, true);
  EntRecord e;
  if (ent_get(e, s.first.addr, false)) ent_draw_dl(e, 1, true);
  if (ent_get(e, s.second.addr, false)) ent_draw_dl(e, 1, true);
}

int32_t weld_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WeldState));
    return kResultDone;
  }
  WeldState& s = OwnRecord<WeldState>(record);
  if (action == kActionEnter) {
    SetEntityPickActive(true);
    s.step = 0;
    const auto* req = static_cast<const WeldRequest*>(args ? *args : nullptr);
    const int32_t set = req ? req->set : kSetScratch15;
    if (ssLength(set) == 2) {
      int32_t n = 0;
      ForEachInSet(set, [&](EntRecord& e) {
        (n++ == 0 ? s.first : s.second) = e;
        return n < 2;
      });
      const bool wallLineMode = SvWallLineMode() == 1;
      const bool tagged1 = WallTag(s.first) == kWallTagLine, tagged2 = WallTag(s.second) == kWallTagLine;
      if (wallLineMode) {
        if (!tagged1 || !tagged2 || s.first.kind != kEntLine || s.second.kind != kEntLine) {
          wrterri(kMsgWeldNotWallLines, true);
        } else {
          wall_lines_weld(s);
        }
      } else if (tagged1 || tagged2) {
        wrterri(kMsgWallLinePicked, true);
      } else if (s.first.kind == kEntLine && s.second.kind == kEntLine) {
        lines_weld(s);
      } else if (s.first.kind == kEntWall && s.second.kind == kEntWall && req) {
        EntRecord w1, w2;
        int32_t s1 = -1, s2 = -1;
        if (ent_get(w1, s.first.addr, true) && ent_get(w2, s.second.addr, true)) {
          TKVWalls* o1 = CleanupWallOf(w1);
          TKVWalls* o2 = CleanupWallOf(w2);
          if (o1 && o2 && o1->SegmentAt(req->pick1, s1, true) && o2->SegmentAt(req->pick2, s2, true) &&
              walls_weld(w1, w2, s1, s2, false))
            UndoSetStopPoint(GetCurrentUndoBuf());
        }
      }
    }
  } else if (action == kActionCancel) {
    if (s.step == 1) weld_restore(s);
    SetEntityPickActive(false);
    s.step = 0;
    return kResultDone;
  } else if (s.step == 1) {
    if (s.answer.answer == 1) weld_store(s);
    else weld_restore(s);
    s.step = 0;
  }
  if (s.step == 1) {
    wrtmsgi(kPromptWeldConfirm, true);
    int32_t next = kResultDone;
    callAnswer(0, &s.answer, &next);
    return next;
  }
  SetEntityPickActive(false);
  return kResultDone;
}

int32_t weldline_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WeldlineState));
    return kResultDone;
  }
  WeldlineState& r = OwnRecord<WeldlineState>(record);
  wrtlvli(kCaptionWeld);
  if (action == kActionEnter) {
    SetEntityPickActive(true);
    r.step = 1;
  } else if (action == kActionCancel) {
    r.step = 0;
  } else {
    const PointRequest& p = r.request;
    if (r.step == 3) {
      ssClear(kSetScratch15);
      r.step = 1;
    } else if (p.kind == 0 && (r.step == 1 || r.step == 2)) {
      const point q = PickedPoint(p);
      EntRecord e;
      const bool first = r.step == 1;
      if (first) r.weld.pick1 = q;
      else r.weld.pick2 = q;
      const int32_t kindA = first ? kEntLine : r.firstKind, kindB = first ? kEntWall : r.firstKind;
      if (WeldPick(q, kindA, kindB, e)) {
        if (first) {
          hi_lite(true, e, true, true);
          ssClear(kSetScratch15);
        }
        if (ssAdd(kSetScratch15, e)) {
          if (first) r.firstKind = e.kind;
          r.step = first ? 2 : 3;
        } else {
          ShowErrMsg41();
          r.step = 1;
        }
      }
    } else if (p.kind != 0 && p.key == kKeyF1 + 5) {
      ToggleLayerSearch();
    } else if (p.kind != 0 && p.key == kKeyExitCode) {
      if (r.step == 2) unhilite_all(true, true, false);
      r.step = r.step == 2 ? 1 : 0;
    }
  }
  int32_t next = kResultDone;
  switch (r.step) {
    case 1:
    case 2:
      Lblsinit();
      lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
      lblson1();
      wrtmsgi(r.step == 1 ? kPromptWeldFirst : kPromptWeldSecond, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case 3:
      unhilite_all(true, true, false);
      callMenu545(kSetScratch15, &r.weld, &next);
      return next;
    default:
      SetEntityPickActive(false);
      unhilite_all(true, true, false);
      ssClear(kSetScratch15);
      r.step = 0;
      return kResultDone;
  }
}

}  // namespace krvn

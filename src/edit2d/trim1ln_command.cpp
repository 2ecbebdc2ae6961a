#include "core/math_constants.h"
#include "edit2d/trim1ln_command.h"

#include <cmath>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "architecture/walls.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/mirror.h"
#include "commands/selection.h"
#include "geometry/intersections.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr double kTrim1lnCommandEndTol = 1e-5;
constexpr double kSamePointTol = 1e-12;

constexpr int32_t kCaptionTrim1ln = 397;
constexpr int32_t kTrim1lnCommandLabelByEntity = 49;
constexpr int32_t kTrim1lnCommandLabelLastLine = 1526;
constexpr int32_t kTrim1lnCommandLabelNewLine = 157;
constexpr int32_t kLabelFlipSide = 1438;
constexpr int32_t kTrim1lnCommandPromptFirst = 937;
constexpr int32_t kTrim1lnCommandPromptSecond = 938;
constexpr int32_t kTrim1lnCommandPromptSelect = 939;
constexpr int32_t kTrim1lnCommandPromptSide = 940;
constexpr int32_t kTrim1lnCommandPromptPick = 941;

enum : int32_t {
  kTrim1lnCommandStepDone = 0,
  kTrim1lnCommandStepFirst = 1,
  kTrim1lnCommandStepSecond = 2,
  kTrim1lnCommandStepPick = 3,
  kTrim1lnCommandStepSide = 4,
  kTrim1lnCommandStepSelect = 5,
  kStepEscapeSide = 6,
  kStepEscapeSelect = 7,
};

double CrossTrim1lnCommand(point u, point v) { return u.x * v.y - u.y * v.x; }
point SubTrim1lnCommand(point a, point b) { return point{a.x - b.x, a.y - b.y, 0}; }


// The construction line drawn across the view (XOR, the same call takes it
// off); with a picked line its own picture gives way while it shows.
void trim1ln_preview(Trim1lnState& r, bool show) {
  int32_t token = 0;
  if (!show) UndoBeginNested(GetCurrentUndoBuf(), token);
  const bool byEntity = SavevarTrim1lnByEntity() && r.picked.kind != 0;
  if (show && byEntity) ent_draw_dl(r.picked, 0, true);
  mirror_line_preview(show ? 1 : 0, r.line);
  if (!show && byEntity) ent_draw_dl(r.picked, 1, true);
  if (!show) UndoEndNested(GetCurrentUndoBuf(), token);
}

void ErasePreview(Trim1lnState& r) {
  if (r.shown) trim1ln_preview(r, false);
  r.shown = 0;
}

void TakeLineTrim1lnCommand(Trim1lnState& r) {
  r.defined = 1;
  trim1ln_line_set(r.line, r.ep1, r.ep2);
  r.shown = 1;
  trim1ln_preview(r, true);
  r.step = kTrim1lnCommandStepSide;
}

void TakeStored(Trim1lnState& r) {
  AtrRecord x, y;
  if (!trim1ln_last_line(x, y)) return;
  ErasePreview(r);
  r.picked.kind = 0;
  r.ep1 = point{x.value.pntVal.x, x.value.pntVal.y, x.value.pntVal.z};
  r.ep2 = point{y.value.pntVal.x, y.value.pntVal.y, y.value.pntVal.z};
  TakeLineTrim1lnCommand(r);
}

void OnPickTrim1lnCommand(Trim1lnState& r, point p) {
  ModeRecord m;
  mode_init1(m);
  for (int32_t k : {kEntLine, kEntLine3D, kEntConstLine, kEntWall}) mode_enttype(m, k);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, true)) return;
  if (e.kind != kEntLine && e.kind != kEntLine3D && e.kind != kEntConstLine) {
    // Walls give the edge under the pick once the wall objects exist.
    wrterri(kMsgTrimLineKind, true);
    return;
  }
  const point a = e.line.p1, b = e.line.p2;
  if (samepnt2(a, b, kSamePointTol)) {
    wrterri(kMsgTrimLineSamePoint, true);
    return;
  }
  ErasePreview(r);
  r.ep1 = a;
  r.ep2 = b;
  r.picked = e;
  r.defined = 1;
  trim1ln_line_set(r.line, r.ep1, r.ep2);
  r.step = kTrim1lnCommandStepSide;
  EntProps props;
  ent_getprops(props, e);
  props.color = int32_t{e.color};
  ent_setprops(props, r.line);
  r.shown = 1;
  trim1ln_preview(r, true);
}

void trim1ln_labels(bool on) {
  Lblsinit();
  AtrRecord x, y;
  if (on) {
    lblsetti(1, kTrim1lnCommandLabelByEntity, SavevarTrim1lnByEntity());
    if (trim1ln_last_line(x, y)) Lblseti(5, kTrim1lnCommandLabelLastLine);
  }
  lblson1();
}

void ContinueTrim1lnCommand(Trim1lnState& r) {
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kTrim1lnCommandStepFirst:
      if (p.kind == 0) {
        r.ep1 = PickedPoint(p);
        r.step = kTrim1lnCommandStepSecond;
      } else if (p.key == kKeyF1) {
        SetSavevarTrim1lnByEntity(true);
        r.step = kTrim1lnCommandStepPick;
      } else if (p.key == kKeyF1 + 4) {
        TakeStored(r);
      } else if (p.key == kKeyExitCode) {
        r.step = r.firstPass ? kTrim1lnCommandStepDone : kTrim1lnCommandStepSelect;
      }
      break;
    case kTrim1lnCommandStepSecond:
      Cursor().rubber_line = 0;
      if (p.kind == 0) {
        const point b = PickedPoint(p);
        // A line of one point has no side and no perpendicular: ask again.
        if (samepnt2(b, r.ep1, kSamePointTol)) {
          wrterri(kMsgTrimLineSamePoint, true);
          break;
        }
        ErasePreview(r);
        r.picked.kind = 0;
        r.ep2 = b;
        TakeLineTrim1lnCommand(r);
      } else if (p.key == kKeyExitCode) {
        r.step = kTrim1lnCommandStepFirst;
      }
      break;
    case kTrim1lnCommandStepPick:
      if (p.kind == 0) {
        OnPickTrim1lnCommand(r, PickedPoint(p));
      } else if (p.key == kKeyF1) {
        SetSavevarTrim1lnByEntity(false);
        r.step = kTrim1lnCommandStepFirst;
        ErasePreview(r);
      } else if (p.key == kKeyF1 + 4) {
        TakeStored(r);
      } else if (p.key == kKeyF1 + 5) {
        ToggleLayerSearch();
      } else if (p.key == kKeyExitCode) {
        if (r.firstPass) {
          ErasePreview(r);
          r.step = kTrim1lnCommandStepDone;
        } else {
          if (!r.shown && r.defined) {
            trim1ln_preview(r, true);
            r.shown = 1;
          }
          r.step = kTrim1lnCommandStepSelect;
        }
      }
      break;
    case kTrim1lnCommandStepSide:
      if (p.kind == 0) {
        r.side = PickedPoint(p);
        r.tp1 = r.ep1;
        r.tp2 = r.ep2;
        r.step = kTrim1lnCommandStepSelect;
      } else if (p.key == kKeyExitCode) {
        ErasePreview(r);
        r.step = SavevarTrim1lnByEntity() ? kTrim1lnCommandStepPick : kTrim1lnCommandStepFirst;
      } else {
        r.escapeKey = p.key;
        r.step = kStepEscapeSide;
      }
      break;
    case kTrim1lnCommandStepSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        r.lastPick = point{sel.point[0], sel.point[1], sel.point[2]};
        trim1ln_run(r);
        UndoSetStopPoint(GetCurrentUndoBuf());
      } else if (sel.result != 2) {
        // Nothing came back: the selection is asked again.
      } else if (sel.key == kKeyF1 + 7) {
        ErasePreview(r);
        r.step = SavevarTrim1lnByEntity() ? kTrim1lnCommandStepPick : kTrim1lnCommandStepFirst;
      } else if (sel.key == kKeyF1 + 8) {
        trim1ln_flip_side(r.side, r.tp1, r.tp2);
      } else if (sel.key == kKeyExitCode) {
        ErasePreview(r);
        r.step = kTrim1lnCommandStepDone;
      } else {
        r.escapeKey = sel.key;
        r.step = kStepEscapeSelect;
      }
      break;
    }
    case kStepEscapeSide:
    case kStepEscapeSelect:
      // A display key drew the view again without the preview.
      if (IsDisplayKey(r.escapeKey) && r.defined) {
        trim1ln_preview(r, true);
        r.shown = 1;
      }
      r.step = r.step == kStepEscapeSide ? kTrim1lnCommandStepSide : kTrim1lnCommandStepSelect;
      break;
    default: r.step = kTrim1lnCommandStepDone; break;
  }
}

int32_t ShowTrim1lnCommand(Trim1lnState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionTrim1ln);
  switch (r.step) {
    case kTrim1lnCommandStepFirst:
      trim1ln_labels(true);
      wrtmsgi(kTrim1lnCommandPromptFirst, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kTrim1lnCommandStepSecond:
      trim1ln_labels(false);
      wrtmsgi(kTrim1lnCommandPromptSecond, true);
      Cursor().ref_point = r.ep1;
      Cursor().rubber_line = 1;
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kTrim1lnCommandStepPick: {
      Lblsinit();
      lblsetti(1, kTrim1lnCommandLabelByEntity, true);
      AtrRecord x, y;
      if (trim1ln_last_line(x, y)) Lblseti(5, kTrim1lnCommandLabelLastLine);
      lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
      lblson1();
      wrtmsgi(kTrim1lnCommandPromptPick, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    }
    case kTrim1lnCommandStepSide:
      trim1ln_labels(false);
      wrtmsgi(kTrim1lnCommandPromptSide, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      r.request.pick.callFlag = 0;
      return next;
    case kTrim1lnCommandStepSelect:
      r.firstPass = 0;
      Lblsinit();
      Lblseti(8, kTrim1lnCommandLabelNewLine);
      Lblseti(9, kLabelFlipSide);
      callSelEntsMsg(kTrim1lnCommandPromptSelect, &r.mode, r.fence, &r.request.sel, &next);
      r.request.sel.escapeAllowed = 0;
      r.request.sel.kindFilterOn = 1;
      for (uint8_t& f : r.request.sel.kindFlags) f = 0;
      for (int32_t k : {kEntLine, kEntCircle, kEntArc, kEntLine3D, kEntWall}) r.request.sel.kindFlags[k - 1] = 1;
      return next;
    case kStepEscapeSide:
    case kStepEscapeSelect:
      callGlobalesc(r.escapeKey, &r.request.escape, &next);
      return next;
    default:
      ErasePreview(r);
      Cursor().rubber_line = 0;
      r.step = kTrim1lnCommandStepDone;
      return kResultDone;
  }
}

// The shared steps of the circle and the arc: the directions a1 and a2 of
// the trim line's crossings, ordered so that the sweep from a1 to a2 is the
// part away from the side point. False when the line misses the circle.
bool CircleCut(const EntRecord& e, const Trim1lnState& r, double& a1, double& a2, point& f) {
  if (r.defined != 1) return false;
  const point c = e.circle.centre;
  const double rad = e.circle.radius;
  f = c;
  project(r.tp1, r.tp2, f);
  const double h = std::sqrt(pnt_distsq(f, c));
  if (!(h < rad)) return false;
  const double k = std::sqrt(std::fabs(rad * rad - h * h));
  const double th = atan2_snap(r.tp1.x - r.tp2.x, r.tp1.y - r.tp2.y);
  const point q1{f.x + k * std::cos(th), f.y + k * std::sin(th), 0};
  const point q2{f.x - k * std::cos(th), f.y - k * std::sin(th), 0};
  a1 = atan2_snap(q1.x - c.x, q1.y - c.y);
  a2 = atan2_snap(q2.x - c.x, q2.y - c.y);
  if (a1 < 0) a1 += kTwoPi;
  if (a2 < 0) a2 += kTwoPi;
  if (a1 > a2) std::swap(a1, a2);
  const point m{c.x + rad * std::cos(a1), c.y + rad * std::sin(a1), 0};
  if (CrossTrim1lnCommand(SubTrim1lnCommand(m, f), SubTrim1lnCommand(r.side, f)) > 0) std::swap(a1, a2);
  return true;
}

void SetSpan(EntRecord& e, double s, double t) {
  fixangs(s, t);
  e.circle.startang = s;
  e.circle.endang = t;
}

}  // namespace

bool trim1ln_last_line(AtrRecord& x, AtrRecord& y) {
  if (!atr_find(SavevarHeaderAtrFirst(), kAtrTrimLineX, x) || !atr_find(SavevarHeaderAtrFirst(), kAtrTrimLineY, y))
    return false;
  if (x.atrtype != 5 || y.atrtype != 5) return false;
  const point p{x.value.pntVal.x, x.value.pntVal.y, x.value.pntVal.z};
  const point q{y.value.pntVal.x, y.value.pntVal.y, y.value.pntVal.z};
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  return !samepnt2(p, q, kSamePointTol);
}

void trim1ln_line_set(EntRecord& line, point a, point b) {
  EntInitDefault(line, kEntLine, 0);
  line.line.p1 = point{a.x, a.y, 0};
  line.line.p2 = point{b.x, b.y, 0};
  int32_t token = 0;
  UndoBeginNested(GetCurrentUndoBuf(), token);
  // Each point is written or added on its own: a drawing that kept only one
  // of them gets the other, never a second copy.
  StoreSystemPoint(kAtrTrimLineX, point{a.x, a.y, 0});
  AtrRecord x;
  if (atr_find(SavevarHeaderAtrFirst(), kAtrTrimLineX, x)) StoreSystemPoint(kAtrTrimLineY, point{b.x, b.y, 0});
  UndoEndNested(GetCurrentUndoBuf(), token);
}

void trim1ln_flip_side(point& side, point tp1, point tp2) {
  point f;
  proj_pnt2(side, tp1, tp2, f);
  const double d = 2 * std::sqrt(pnt_distsq(f, side));
  const double a = angle(side, f);
  double x, y;
  pnt_polar(side, d, a, x, y);
  side.x = x;
  side.y = y;
}

int32_t trim1ln_segment(point& p1, point& p2, const Trim1lnState& r) {
  if (r.defined != 1) return 0;
  const point t1 = r.tp1, t2 = r.tp2, s = r.side;
  point x;
  if (!intr_lines(t1, t2, p1, p2, x)) return 0;
  const double px = pixsize();
  if (lines_parallel(t1, t2, p1, p2, px * px)) return 0;
  auto side = [&](point p) { return (t1.x - t2.x) * (t1.y - p.y) - (t1.y - t2.y) * (t1.x - p.x); };
  const double len = pnt_distsq(p1, p2), a = pnt_distsq(x, p1), b = pnt_distsq(x, p2);
  const bool atEnd = samepnt2(x, p1, kTrim1lnCommandEndTol) || samepnt2(x, p2, kTrim1lnCommandEndTol);
  const bool onSide = side(p1) * side(s) > 0;
  if ((a > len || b > len) && !atEnd) {
    if (onSide) return 0;
    if (a < b) {
      p1.x = x.x;
      p1.y = x.y;
      return 1;
    }
    p2.x = x.x;
    p2.y = x.y;
    return 2;
  }
  if (atEnd) return 0;
  if (onSide) {
    p1.x = x.x;
    p1.y = x.y;
    return 1;
  }
  p2.x = x.x;
  p2.y = x.y;
  return 2;
}

void trim1ln_circle(EntRecord& e, const Trim1lnState& r) {
  double a1, a2;
  point f;
  if (!CircleCut(e, r, a1, a2, f)) return;
  e.kind = kEntArc;
  SetSpan(e, a1, a2);
}

void trim1ln_arc(EntRecord& e, const Trim1lnState& r) {
  double a1, a2;
  point f;
  if (!CircleCut(e, r, a1, a2, f)) return;
  const point c = e.circle.centre;
  const double rad = e.circle.radius, s = e.circle.startang, t = e.circle.endang;
  const point m1{c.x + rad * std::cos(a1), c.y + rad * std::sin(a1), 0};
  const point u = SubTrim1lnCommand(m1, f);
  const point ps{c.x + rad * std::cos(s), c.y + rad * std::sin(s), 0};
  const point pe{c.x + rad * std::cos(t), c.y + rad * std::sin(t), 0};
  const double ks = CrossTrim1lnCommand(u, SubTrim1lnCommand(ps, f)), ke = CrossTrim1lnCommand(u, SubTrim1lnCommand(pe, f)), kse = CrossTrim1lnCommand(SubTrim1lnCommand(ps, m1), SubTrim1lnCommand(pe, m1));
  bool split = false;
  if (r.mode.single) {
    const double ds = pnt_distsq(ps, r.lastPick), de = pnt_distsq(pe, r.lastPick);
    const bool changes = ks >= 0 || ke >= 0 || kse < 0;
    if (ks > 0 && ke > 0 && kse < 0) split = true;
    else if (ds < de && changes) SetSpan(e, a1, t);
    else if (!(ds < de) && changes) SetSpan(e, s, a2);
  } else if (ks >= 0 && ke >= 0) {
    if (kse > 0) SetSpan(e, a1, a2);
    else split = true;
  } else if (ks > 0 || ke > 0 || kse < 0) {
    SetSpan(e, a1, a2);
  }
  if (!split) return;
  // The new piece is stored first: when the current layer refuses it the
  // arc stays whole rather than lose the piece from its start to a2.
  EntRecord piece;
  EntInitDefault(piece, kEntArc, 0);
  piece.circle.centre = c;
  piece.circle.radius = rad;
  piece.circle.z1 = double{e.circle.z1};
  piece.circle.z2 = double{e.circle.z2};
  SetSpan(piece, s, a2);
  EntProps props;
  ent_getprops(props, e);
  if (!ent_add2lyr(piece, props, SavevarCurrentLayer())) return;
  const lgl_addr at = e.addr;
  EntRecord again;
  if (ent_get(again, at, false)) e = again;
  ent_draw_dl(piece, 1, true);
  SetSpan(e, a1, double{e.circle.endang});
}

// A smart wall is trimmed at its first point on its first segment and at
// its last point on its last segment (a two-point wall at either end).
bool trim1ln_wall(EntRecord& e, const Trim1lnState& r) {
  TKVWalls* w = CleanupWallOf(e);
  if (!w || !SmartWallSound(e)) return false;
  const int32_t n = w->points.Count();
  point q0, q1;
  w->points.GetPoint(0, q0);
  w->points.GetPoint(1, q1);
  const int32_t b = trim1ln_segment(q0, q1, r);
  if (b != 0 && n == 2) {
    w->points.SetPoint(0, q0);
    w->points.SetPoint(1, q1);
  } else if (b == 1) {
    w->points.SetPoint(0, q0);
  }
  if (b != 0) MarkWallPoint(*w, b - 1, true, false, false);
  if (n > 2) {
    point l0, l1;
    w->points.GetPoint(n - 2, l0);
    w->points.GetPoint(n - 1, l1);
    if (trim1ln_segment(l0, l1, r) == 2) {
      w->points.SetPoint(n - 1, l1);
      MarkWallPoint(*w, n - 1, true, false, false);
    }
  }
  TTimeStampTrackerObjectList& tracker = TimeStampTracker();
  tracker.Push(1, tracker.CurrentStamp());
  StoreWall(e);
  tracker.Pop();
  return true;
}

bool trim1ln_entity(EntRecord& e, Trim1lnState& r) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntCircle:
    case kEntArc: break;
    case kEntWall: return trim1ln_wall(e, r);
    default: return false;
  }
  ent_draw_dl(e, 0, true);
  if (e.kind == kEntLine || e.kind == kEntLine3D) {
    point p1 = e.line.p1, p2 = e.line.p2;
    trim1ln_segment(p1, p2, r);
    e.line.p1 = p1;
    e.line.p2 = p2;
  } else if (e.kind == kEntCircle) {
    trim1ln_circle(e, r);
  } else {
    trim1ln_arc(e, r);
  }
  ent_update(e);
  ent_draw_dl(e, 1, true);
  return true;
}

int32_t trim1ln_run(Trim1lnState& r) {
  mode_lyrlocked(r.mode, false);
  int32_t count = 0;
  {
    TimeTrack track;
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, r.mode);
      if (trim1ln_entity(e, r)) ++count;
    }
  }
  wrtcountmsg(count);
  return count;
}

int32_t trim1ln_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(Trim1lnState));
    return kResultDone;
  }
  Trim1lnState& r = OwnRecord<Trim1lnState>(record);
  if (action == kActionCancel) {
    ErasePreview(r);
    Cursor().rubber_line = 0;
    r.step = kTrim1lnCommandStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    if (Read_Ini_String("General", "1LineTrim By Entity").size() >= 2)
      SetSavevarTrim1lnByEntity(Read_Ini_Bool("General", "1LineTrim By Entity", true));
    r.step = SavevarTrim1lnByEntity() ? kTrim1lnCommandStepPick : kTrim1lnCommandStepFirst;
    r.shown = 0;
    r.firstPass = 1;
    r.picked.kind = 0;
    EntInitDefault(r.line, kEntLine, 0);
    return ShowTrim1lnCommand(r);
  }
  ContinueTrim1lnCommand(r);
  return ShowTrim1lnCommand(r);
}

void RegisterTrim1lnStates() { RegisterStateProc(kMenuTrim1ln, &trim1ln_state); }

}  // namespace krvn

#include "edit2d/rotate.h"

#include <cmath>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/drag_sets.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "commands/point3d_entry.h"
#include "core/numbers.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionRotate = 26;
constexpr int32_t kRotateCaptionExclude = 1591;
constexpr int32_t kPromptCentre = 327;
constexpr int32_t kMsgAngleReadout = 328;
constexpr int32_t kRotatePromptSelect = 329;
constexpr int32_t kPromptAngle = 330;
constexpr int32_t kRotatePromptThreshold = 1255;
constexpr int32_t kPromptStartDir = 1659;
constexpr int32_t kPromptDragMany = 1836;
constexpr int32_t kPromptDragOne = 1837;
constexpr int32_t kRotatePromptPick = 4890;
constexpr int32_t kRotateMsgNothingPicked = 101;
constexpr int32_t kLabelPickMode = 1300;
constexpr int32_t kRotateLabelOwnCentre = 1301;
constexpr int32_t kLabelOptFlag = 1381;
constexpr int32_t kLabelAndCopy = 581;
constexpr int32_t kLabelDrag = 1395;
constexpr int32_t kLabelAbsolute = 1350;

// The drag box threshold's range of the move by dragging.
constexpr int32_t kThresholdMin = -1;
constexpr int32_t kThresholdMax = 99999;

enum : int32_t {
  kRotateStepDone = 0,
  kStepCentre = 1,
  kRotateStepSelect = 3,
  kStepAngle = 4,
  kRotateStepEscape = 6,
  kStepStartDir = 7,
  kRotateStepThreshold = 8,
  kRotateStepDrag = 9,
  kRotateStepPick = 10,
  kRotateStepExclude = 11,
  kStepPickAngle = 14,
};

void ToggleRotate(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

void StopDragRotate() {
  drag_mode = 0;
  Cursor().rubber_line = 0;
}

bool WalksSet(const ModeRecord& m) { return m.walk % 10 == kWalkSelSet; }

void AngleReadout(RotateState& r) {
  if (!r.showAngle) return;
  std::string s;
  strcpyi(s, kShortMax, kMsgAngleReadout);
  strcat_ang(s, kShortMax, true, SavevarRotAngle());
  wrterr(s, true);
  r.showAngle = 0;
}

void EmptyCollected() {
  ClearHighlights();
  ssClear(kSetRotCollect);
}

// The collected set again as the mode, with its extents.
void TakeCollected(RotateState& r) {
  mode_init(r.mode);
  mode_ss(r.mode, kSetRotCollect);
  ModeRecord m = r.mode;
  mode_extents(m, r.extMin, r.extMax, 0);
}

// The rotation of one entity: about the centre, or about the middle of its
// own extents.
RotRecord TurnFor(const EntRecord& e, point centre, double a) {
  point c{centre.x, centre.y, 0.0};
  point lo, hi;
  if (SavevarRotOwnCentre() && ent_extent_record(e, lo, hi, true)) c = point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0};
  return MakeRotRecord(c, a);
}

bool TurnOne(EntRecord& e, point centre, double a) {
  RotRecord rot = TurnFor(e, centre, a);
  e.options = SavevarEntOptFlag() ? 1 : 0;
  return ent_rotatein(e, rot, true);
}

// Walks the mode into the sources' set before anything changes, so that
// the pass never meets its own results.
int32_t CollectRotate(ModeRecord& mode, int32_t into, bool excluding, bool setWalk) {
  if (!setWalk) return CollectSources(mode, into, excluding);
  int32_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (excluding && ssMember(kSetHilite, e)) continue;
    if (ssAdd(into, e)) ++n;
  }
  return n;
}

int32_t RotatePass(RotateState& r, ModeRecord& mode, double angle, bool highlighted, bool draw, bool report,
                   bool setWalk) {
  const bool copying = SvRotAndCopy();
  double a = angle;
  if (SavevarAngleClockwise() && !SvRotateDrag()) a = -a;
  const point centre = r.centre;
  EditPass pass(copying, {kSetScratch14, kSetScratch15});
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  if (copying) stopgroup_all();
  const int32_t sources = copying ? kSetScratch15 : kSetScratch14;
  CollectRotate(mode, sources, r.exclude != 0, setWalk);
  int32_t count = 0;
  ForEachInSet(sources, [&](EntRecord& e) {
    if (brkchk() != 0) return false;
    ++count;
    if (copying) return true;
    if (highlighted) hi_lite(false, e, true, false);
    ent_draw_dl(e, 0, true);
    if (TurnOne(e, centre, a)) ent_update(e);
    if (draw) ent_draw_dl(e, 1, true);
    return true;
  });
  if (copying) {
    int32_t lastSource = 0;
    int32_t done = 0;
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (done++ >= count) return false;  // a break ended the sources here
      if (highlighted) hi_lite(false, e, false, true);
      EntRecord c;
      if (!ent_copy(e, c, false, true)) return true;
      if (TurnOne(c, centre, a)) ent_update(c);
      ssAdd(kSetScratch14, c);
      ent_copygroupno(e, c, lastSource);
      if (SavevarCopyKeepsGroups()) {
        const bool end = ent_isgrpend(AddrSpaceFromId(e.space), e.addr);
        ent_setgrpendin(AddrSpaceFromId(c.space), c.addr, end);
        if (end) lyr_endgroup(c.layer);
      }
      if (draw) ent_draw_dl(c, 1, true);
      return true;
    });
    FinishCopies(pass, kSetScratch14);
  }
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  if (report) wrtcountmsg(count);
  r.lastAngle = angle;
  ssHilite(kSetHilite, true, true, true, true);
  UndoSetStopPoint(GetCurrentUndoBuf());
  return count;
}

int32_t AskPointRotate(RotateState& r, int32_t prompt) {
  int32_t next = kResultDone;
  wrtmsgi(prompt, true);
  callGetpoint(0, &r.request.pick, 0, &next);
  return next;
}

// ---- display -----------------------------------------------------------------------------------

void ShowDragPreview(RotateState& r) {
  const int32_t n = ssLength(kSetRotCollect);
  const int32_t t = SavevarDragBoxThreshold();
  if (t < 0 || (t != 0 && n > t)) {
    const point box[4] = {{r.extMin.x, r.extMin.y, 0.0},
                          {r.extMax.x, r.extMin.y, 0.0},
                          {r.extMax.x, r.extMax.y, 0.0},
                          {r.extMin.x, r.extMax.y, 0.0}};
    dragPlyRot(box, 1, 4, r.centre, point{0, 0, 0}, r.centre, 1, 1, 1, StateRec.props.color, r.startAngle);
  } else if (SavevarRotOwnCentre()) {
    r.centre = point{(r.extMin.x + r.extMax.x) / 2, (r.extMin.y + r.extMax.y) / 2, 0.0};
    r.startAngle = 0.0;
    dragModeRotEach(r.mode, r.centre, point{0, 0, 0}, r.centre, r.startAngle);
  } else {
    dragModeRot(r.mode, r.centre, point{0, 0, 0}, r.centre, r.startAngle);
  }
}

int32_t RotateShow(RotateState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionRotate);
  switch (r.step) {
    case kStepCentre:
      Lblsinit();
      Lblseti(1, 665);
      Lblseti(3, kLabelPickMode);
      Lblseti(4, kRotateLabelOwnCentre);
      lblson1();
      return AskPointRotate(r, kPromptCentre);
    case kRotateStepSelect: {
      const bool drag = SvRotateDrag();
      Lblsinit();
      if (!drag) lblsetti(7, kRotateCaptionExclude, r.exclude != 0);
      Lblseti(8, 159);
      Lblseti(9, 164);
      Lblseti(10, 160);
      lblsetti(11, kLabelOptFlag, SavevarEntOptFlag());
      lblsetti(12, kLabelAndCopy, SvRotAndCopy());
      lblsetti(13, kLabelDrag, drag);
      if (drag) {
        Lblseti(14, 594);
        if (ssLength(kSetHilite) == 0) lblsetti(15, 649, r.keepAdding != 0);
      }
      Lblseti(16, kLabelPickMode);
      lblsetti(17, kRotateLabelOwnCentre, SavevarRotOwnCentre());
      if (SvRotAndCopy()) lblsetti(18, 1280, SavevarCopyKeepsGroups());
      if (ssLength(kSetHilite) != 0 && r.keepAdding) Lblseti(19, 125);
      AngleReadout(r);
      callSelEntsMsg(kRotatePromptSelect, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    }
    case kStepAngle:
    case kStepPickAngle:
      r.entry = SavevarRotAngle();
      callGetang_r(kPromptAngle, &r.entry, 1, &next, &r.request.dis);
      return next;
    case kStepStartDir:
      Lblsinit();
      lblson1();
      setrefpnt(r.centre);
      Cursor().ref_point = r.centre;
      Cursor().rubber_line = 1;
      return AskPointRotate(r, kPromptStartDir);
    case kRotateStepThreshold:
      r.threshold = SavevarDragBoxThreshold();
      callGetint_r(kRotatePromptThreshold, &r.threshold, 6, 0, &next, &r.request.count);
      return next;
    case kRotateStepDrag:
      Lblsinit();
      lblson1();
      ShowDragPreview(r);
      setrefpnt(r.centre);
      Cursor().ref_point = r.centre;
      Cursor().rubber_line = 1;
      return AskPointRotate(r, ssLength(kSetRotCollect) >= 2 ? kPromptDragMany : kPromptDragOne);
    case kRotateStepPick:
      Lblsinit();
      Lblseti(8, 159);
      Lblseti(9, 164);
      lblsetti(12, kLabelAndCopy, SvRotAndCopy());
      lblsetti(14, kLabelAbsolute, SavevarRotAbsolute());
      lblsetti(17, kRotateLabelOwnCentre, SavevarRotOwnCentre());
      lblson1();
      AngleReadout(r);
      return AskPointRotate(r, kRotatePromptPick);
    case kRotateStepEscape:
      callGlobalesc(r.pendingKey, &r.request.escape, &next);
      return next;
    case kRotateStepExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      StopDragRotate();
      if (ssLength(kSetHilite) != 0) ClearHighlights();
      ssClear(kSetScratch14);
      ssClear(kSetScratch15);
      ssClear(kSetRotCollect);
      r.step = kRotateStepDone;
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

void Escape(RotateState& r, int32_t key, int32_t back) {
  r.pendingKey = key;
  r.escapeStep = back;
  r.step = kRotateStepEscape;
}

void OnCentre(RotateState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    const point q = PickedPoint(p);
    if (!OffsetFinite(q)) return;
    r.centre = q;
    SetSvRotCentre(q);
    SetSavevarRotPick(false);
    SetSavevarRotOwnCentre(false);
    r.step = kRotateStepSelect;
    return;
  }
  switch (p.key) {
    case kKeyF1: {
      const point c = SvRotCentre();
      r.centre = OffsetFinite(c) ? c : point{0, 0, 0};
      SetSavevarRotPick(false);
      SetSavevarRotOwnCentre(false);
      r.step = kRotateStepSelect;
      break;
    }
    case kKeyF1 + 2:
      SetSavevarRotPick(true);
      SetSavevarRotOwnCentre(false);
      r.step = kRotateStepPick;
      break;
    case kKeyF1 + 3:
      SetSavevarRotPick(false);
      SetSavevarRotOwnCentre(true);
      r.step = kRotateStepSelect;
      break;
    case kKeyF1 + 4:
      r.exclude = 1;
      r.savedStep = kStepCentre;
      r.step = kRotateStepExclude;
      break;
    case kKeyExitCode: r.step = r.showAngle ? kRotateStepDone : kRotateStepSelect; break;
    default: Escape(r, p.key, kStepCentre); break;
  }
}

// The drag mode's selection: each pick adds to or takes from the collected
// set by the program's modifier-key rules.
void Gather(RotateState& r) {
  EditPass pass(false, {kSetRotPicked});
  int32_t walked = 0;
  {
    TimeTrack track;
    mode_lyrlocked(r.mode, false);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, r.mode);
      ++walked;
      if (!ss_pickadd(kSetRotCollect, e)) {
        hi_lite(false, e, true, true);
        ssDel(kSetRotCollect, e);
        ssDel(kSetRotPicked, e);
      } else if (!ssMember(kSetRotCollect, e)) {
        hi_lite(true, e, true, true);
        ssAdd(kSetRotCollect, e);
        ssAdd(kSetRotPicked, e);
      }
    }
  }
  ssClear(kSetRotPicked);
  r.count = ssLength(kSetRotCollect);
  if (r.count >= 1 && !r.keepAdding) {
    TakeCollected(r);
    wrtcountmsg(r.count);
    r.step = SavevarRotPick() || SavevarRotOwnCentre() ? kRotateStepDrag : kStepStartDir;
  } else if (r.count > 0) {
    rotate_counts_msg(walked, r.count);
  }
}

void OnSelectKeyRotate(RotateState& r, int32_t key) {
  const bool drag = SvRotateDrag();
  switch (key) {
    case kKeyF1 + 6:
      if (!drag) ToggleExclude(r.exclude, r.step, r.savedStep, kRotateStepExclude);
      break;
    case kKeyF1 + 7:
      SetSvRotateDrag(false);
      r.step = kStepAngle;
      break;
    case kKeyF1 + 8:
      SetSavevarRotAngle(-SavevarRotAngle());
      r.showAngle = 1;
      break;
    case kKeyF1 + 9:
      r.step = kStepCentre;
      r.showAngle = 1;
      break;
    case kKeyShiftF1: ToggleRotate(SavevarEntOptFlag, SetSavevarEntOptFlag, 5008, 5009); break;
    case kKeyShiftF1 + 1: ToggleRotate(SvRotAndCopy, SetSvRotAndCopy, 1465, 1466); break;
    case kKeyShiftF1 + 2:
      ToggleRotate(SvRotateDrag, SetSvRotateDrag, 1657, 1658);
      if (SvRotateDrag() && r.exclude) {
        ClearHighlights();
        r.exclude = 0;
      }
      break;
    case kKeyShiftF1 + 3:
      if (drag) r.step = kRotateStepThreshold;
      break;
    case kKeyShiftF1 + 4:
      if (drag && ssLength(kSetRotCollect) == 0) {
        bool on = r.keepAdding != 0;
        msgtoggle(on, 1603, 1604);
        r.keepAdding = on ? 1 : 0;
      }
      break;
    case kKeyShiftF1 + 5: r.step = kRotateStepPick; break;
    case kKeyShiftF1 + 6: SetSavevarRotOwnCentre(!SavevarRotOwnCentre()); break;
    case kKeyShiftF1 + 7:
      if (SvRotAndCopy()) ToggleKeepGroups();
      break;
    case kKeyShiftF1 + 8:
      if (r.keepAdding && ssLength(kSetRotCollect) != 0) {
        if (!Read_Ini_Bool("General", "MultiRemembersStatus", true)) r.keepAdding = 0;
        TakeCollected(r);
        r.step = kStepStartDir;
      }
      break;
    case kKeyExitCode:
      ClearHighlights();
      r.step = kRotateStepDone;
      break;
    default: Escape(r, key, kRotateStepSelect); break;
  }
}

void OnSelectRotate(RotateState& r) {
  const SelEntsMsgRec& sel = r.request.sel;
  if (sel.result == 2) {
    OnSelectKeyRotate(r, sel.key);
    return;
  }
  if (sel.result != 0) return;
  r.selPoint = point{sel.point[0], sel.point[1], 0.0};
  if (SvRotateDrag()) {
    Gather(r);
    return;
  }
  if (WalksSet(r.mode)) rotate_set_ents(r, r.mode, SavevarRotAngle(), false, true, true);
  else rotate_ents(r, r.mode, SavevarRotAngle(), false, true, true);
  ssClear(kSetRotCollect);
}

void OnDrag(RotateState& r) {
  StopDragRotate();
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    const point q = PickedPoint(p);
    if (!OffsetFinite(q)) return;
    const double turn = rotate_pt_angle(r.centre, q) - r.startAngle;
    ModeRecord m = r.mode;
    if (WalksSet(m)) rotate_set_ents(r, m, turn, true, true, false);
    else rotate_ents(r, m, turn, true, true, false);
    if (!SvRotAndCopy()) {
      EmptyCollected();
      r.step = kRotateStepSelect;
    }
    return;
  }
  if (p.key == kKeyExitCode) {
    EmptyCollected();
    r.step = kRotateStepSelect;
  } else {
    Escape(r, p.key, kRotateStepDrag);
  }
}

void OnPickRotate(RotateState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    const point q = PickedPoint(p);
    if (!OffsetFinite(q)) return;
    r.centre = q;
    ModeRecord scope;
    mode_init1(scope);
    EntRecord e;
    if (!ent_pick_near(e, q, scope, 0, false)) {
      wrterri(kRotateMsgNothingPicked, true);
      return;
    }
    ModeRecord one;
    mode_init(one);
    mode_1ent(one, e);
    double turn = SavevarRotAngle();
    if (SavevarRotAbsolute()) turn -= ent_own_angle(e);
    rotate_ents(r, one, turn, false, true, true);
    return;
  }
  switch (p.key) {
    case kKeyF1 + 7:
      SetSvRotateDrag(false);
      r.step = kStepPickAngle;
      break;
    case kKeyF1 + 8:
      SetSavevarRotAngle(-SavevarRotAngle());
      r.showAngle = 1;
      break;
    case kKeyShiftF1 + 1: ToggleRotate(SvRotAndCopy, SetSvRotAndCopy, 1465, 1466); break;
    case kKeyShiftF1 + 3: ToggleRotate(SavevarRotAbsolute, SetSavevarRotAbsolute, 4891, 4892); break;
    case kKeyShiftF1 + 6: SetSavevarRotOwnCentre(!SavevarRotOwnCentre()); break;
    case kKeyExitCode: r.step = kStepCentre; break;
    default: Escape(r, p.key, kRotateStepPick); break;
  }
}

void ContinueRotate(RotateState& r) {
  switch (r.step) {
    case kStepCentre: OnCentre(r); break;
    case kRotateStepSelect: OnSelectRotate(r); break;
    case kStepAngle:
    case kStepPickAngle:
      // An angle that is not a number is asked again.
      if (!std::isfinite(r.entry)) break;
      SetSavevarRotAngle(r.entry);
      r.showAngle = 1;
      r.step = r.step == kStepAngle ? kRotateStepSelect : kRotateStepPick;
      break;
    case kRotateStepEscape:
      if (ssLength(kSetRotCollect) != 0) {
        TimeTrack track;
        ssHilite(kSetRotCollect, true, true, true, true);
      }
      r.step = r.escapeStep;
      break;
    case kStepStartDir: {
      const PointRequest& p = r.request.pick;
      Cursor().rubber_line = 0;
      if (p.kind == 0) {
        const point q = PickedPoint(p);
        if (!OffsetFinite(q)) break;
        r.startAngle = rotate_pt_angle(r.centre, q);
        r.step = kRotateStepDrag;
      } else if (p.key == kKeyExitCode) {
        EmptyCollected();
        r.step = kRotateStepSelect;
      } else {
        Escape(r, p.key, kStepStartDir);
      }
      break;
    }
    case kRotateStepThreshold:
      if (r.threshold >= kThresholdMin && r.threshold <= kThresholdMax) SetSavevarDragBoxThreshold(r.threshold);
      r.step = kRotateStepSelect;
      break;
    case kRotateStepDrag: OnDrag(r); break;
    case kRotateStepPick: OnPickRotate(r); break;
    case kRotateStepExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.savedStep); break;
    default: r.step = kRotateStepDone; break;
  }
}

}  // namespace

double ent_own_angle(const EntRecord& e) {
  switch (e.kind) {
    case kEntSymbol:
    case kEntXRef: {
      const mat4 m = e.matrix;
      return std::atan2(m[0][1], m[0][0]);
    }
    case kEntText: return double{e.text.angle};
    case kEntLine:
    case kEntLine3D: {
      const point p1{e.line.p1}, p2{e.line.p2};
      return std::atan2(p2.y - p1.y, p2.x - p1.x);
    }
    default:
      if (e.kind >= kEntObject && e.kind <= kEntLastObject) {
        const mat4 m = e.matrix;
        return std::atan2(m[0][1], m[0][0]);
      }
      return 0.0;
  }
}

double rotate_pt_angle(point centre, point p) { return std::atan2(p.y - centre.y, p.x - centre.x); }

int32_t rotate_ents(RotateState& r, ModeRecord& mode, double angle, bool highlighted, bool draw, bool report) {
  return RotatePass(r, mode, angle, highlighted, draw, report, WalksSet(mode));
}

int32_t rotate_set_ents(RotateState& r, ModeRecord& mode, double angle, bool highlighted, bool draw,
                        bool report) {
  return RotatePass(r, mode, angle, highlighted, draw, report, true);
}

void rotate_counts_msg(int32_t n, int32_t m) {
  std::string s;
  strcat_int(s, kShortMax, n);
  strappend(s, kShortMax, " ");
  strcati(s, kShortMax, n == 1 ? 132 : 133);
  strcati(s, kShortMax, 134);
  strappend(s, kShortMax, "   ");
  strcat_int(s, kShortMax, m);
  strappend(s, kShortMax, " ");
  strcati(s, kShortMax, m == 1 ? 132 : 133);
  strcati(s, kShortMax, 1608);
  wrterr(s, true);
}

// ---- menu 516 ----------------------------------------------------------------------------------

int32_t rotate_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(RotateState));
    return kResultDone;
  }
  RotateState& r = OwnRecord<RotateState>(record);
  if (action == kActionCancel) {
    StopDragRotate();
    ssClear(kSetScratch14);
    ssClear(kSetScratch15);
    EmptyCollected();
    r.step = kRotateStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    ssClear(kSetScratch15);
    ssClear(kSetScratch14);
    r.step = kStepCentre;
    r.showAngle = 1;
    r.keepAdding = 0;
    r.exclude = 0;
    if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) SetSvRotAndCopy(false);
    ApplyCopyKeepsGroupsIni();
    if (!std::isfinite(SavevarRotAngle())) SetSavevarRotAngle(0.0);
    return RotateShow(r);
  }
  ContinueRotate(r);
  return RotateShow(r);
}

void RegisterRotateStates() { RegisterStateProc(kMenuRotate, &rotate_state); }

}  // namespace krvn

#include "core/math_constants.h"
#include "edit2d/mirror.h"

#include <array>
#include <cmath>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {


// Messages and labels.
constexpr int32_t kCaptionMirror = 28;
constexpr int32_t kCaptionBisector = 1578;
constexpr int32_t kMirrorLabelByEntity = 1525;
constexpr int32_t kLabelBisector = 1578;
constexpr int32_t kMirrorLabelLastLine = 1013;
constexpr int32_t kLabelExclude = 1591;
constexpr int32_t kMirrorLabelNewLine = 157;
constexpr int32_t kLabelTurnAboutA = 1414;
constexpr int32_t kLabelTurnAboutMid = 1413;
constexpr int32_t kLabelReadable = 360;
constexpr int32_t kLabelCopy = 581;
constexpr int32_t kLabelKeepGroups = 1280;
constexpr int32_t kMirrorPromptFirst = 324;
constexpr int32_t kMirrorPromptSecond = 325;
constexpr int32_t kMirrorPromptSelect = 326;
constexpr int32_t kPromptPickLine = 5714;
constexpr int32_t kPromptBisector1 = 514;
constexpr int32_t kPromptBisector2 = 515;
constexpr int32_t kMsgReadableOn = 838;
constexpr int32_t kMsgReadableOff = 839;
constexpr int32_t kMirrorMsgCopyOn = 1459;
constexpr int32_t kMirrorMsgCopyOff = 1460;

// The construction line's look: colour, line type and dash length in pixels.
constexpr int32_t kPreviewColour = 8;
constexpr int32_t kPreviewLineType = 3;
constexpr double kPreviewDashPixels = 16.0;
// Drawn by XOR on the window image: the same call erases it.
constexpr int32_t kXorMode = 2;

enum : int32_t {
  kMirrorStepDone = 0,
  kMirrorStepFirst = 1,
  kMirrorStepSecond = 2,
  kMirrorStepSelect = 3,
  kMirrorStepEscape = 4,
  kStepPickEntity = 5,
  kStepBisector1 = 6,
  kStepBisector2 = 7,
  kMirrorStepExclude = 8,
};

bool SamePlan(point p, point q) { return samepnt2(p, q, kMirrorPointTol); }

void EraseThePreview(MirrorState& r) {
  if (r.previewShown) mirror_line_preview(0, r.line);
  if (r.referenceShown) ent_draw_dl(r.reference, 1, false);
  r.previewShown = 0;
}

void ShowThePreview(MirrorState& r, int32_t mode) {
  mirror_line_preview(mode, r.line);
  r.previewShown = 1;
}

// A new line from A and B: stored, shown, ready for selections.
void TakeLineMirror(MirrorState& r, int32_t previewMode) {
  r.noLine = 0;
  mirror_line_set(r.line, r.a, r.b);
  ShowThePreview(r, previewMode);
  r.step = kMirrorStepSelect;
}

void TakeStoredLine(MirrorState& r) {
  AtrRecord x, y;
  if (!mirror_last_line(x, y)) return;
  if (r.previewShown) EraseThePreview(r);
  r.a = point{x.value.pntVal};
  r.b = point{y.value.pntVal};
  TakeLineMirror(r, -1);
}

// F9 turns the line about A, F10 about the midpoint of A and B; each key
// turns back the way it went when only it has turned.
void Turn(MirrorState& r, bool aboutA) {
  uint8_t& own = aboutA ? r.f9Turned : r.f10Turned;
  const uint8_t other = aboutA ? r.f10Turned : r.f9Turned;
  const double a = own && !other ? -kHalfPi : kHalfPi;
  const point c = aboutA ? r.a : point{(r.a.x + r.b.x) / 2, (r.a.y + r.b.y) / 2, (r.a.z + r.b.z) / 2};
  mat4 M;
  setrotabout(M, c, 2, a);
  EraseThePreview(r);
  point na, nb;
  pnt_xform_xy(r.a, na, M);
  pnt_xform_xy(r.b, nb, M);
  r.a = na;
  r.b = nb;
  mirror_line_set(r.line, r.a, r.b);
  ShowThePreview(r, 1);
  own = own ? 0 : 1;
}

bool PickLineEntity(point p, EntRecord& e) {
  ModeRecord m;
  mode_init1(m);
  return ent_pick_near(e, p, m, 0, true);
}

// ---- display -----------------------------------------------------------------------------------

int32_t MirrorShow(MirrorState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionMirror);
  AtrRecord x, y;
  switch (r.step) {
    case kMirrorStepFirst:
      Lblsinit();
      lblsetti(1, kMirrorLabelByEntity, SavevarMirrorByEntity());
      Lblseti(2, kLabelBisector);
      if (mirror_last_line(x, y)) Lblseti(5, kMirrorLabelLastLine);
      lblson1();
      wrtmsgi(kMirrorPromptFirst, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kMirrorStepSecond:
      lblsinit1();
      Cursor().ref_point = r.a;
      Cursor().rubber_line = 1;
      wrtmsgi(kMirrorPromptSecond, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kMirrorStepSelect:
      Lblsinit();
      lblsetti(7, kLabelExclude, r.exclude != 0);
      Lblseti(8, kMirrorLabelNewLine);
      Lblseti(9, kLabelTurnAboutA);
      Lblseti(10, kLabelTurnAboutMid);
      lblsetti(11, kLabelReadable, SavevarKeepTextReadable());
      lblsetti(12, kLabelCopy, SvCopyMode());
      if (SvCopyMode()) lblsetti(18, kLabelKeepGroups, SavevarCopyKeepsGroups());
      callSelEntsMsg(kMirrorPromptSelect, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kMirrorStepEscape:
      callGlobalesc(r.pendingKey, &r.request.escape, &next);
      return next;
    case kStepPickEntity:
      Lblsinit();
      lblsetti(1, kMirrorLabelByEntity, SavevarMirrorByEntity());
      Lblseti(2, kLabelBisector);
      if (mirror_last_line(x, y)) Lblseti(5, kMirrorLabelLastLine);
      lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
      lblson1();
      wrtmsgi(kPromptPickLine, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepBisector1:
    case kStepBisector2:
      lblsinit1();
      wrtlvli(kCaptionBisector);
      wrtmsgi(r.step == kStepBisector1 ? kPromptBisector1 : kPromptBisector2, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kMirrorStepExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      // The end of the command.
      EraseThePreview(r);
      if (ssLength(kSetHilite) > 0) ClearHighlights();
      EndEditing(kSetScratch14);
      r.step = kMirrorStepDone;
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

void OnFirstMirror(MirrorState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    r.a = PickedPoint(p);
    r.step = kMirrorStepSecond;
    return;
  }
  switch (p.key) {
    case kKeyF1:
      SetSavevarMirrorByEntity(true);
      r.step = kStepPickEntity;
      break;
    case kKeyF1 + 1: r.step = kStepBisector1; break;
    case kKeyF1 + 4: TakeStoredLine(r); break;
    case kKeyExitCode: r.step = r.noLine ? kMirrorStepDone : kMirrorStepSelect; break;
    default: break;
  }
}

void OnSecondMirror(MirrorState& r) {
  const PointRequest& p = r.request.pick;
  Cursor().rubber_line = 0;
  if (p.kind == 0) {
    const point b = PickedPoint(p);
    if (SamePlan(b, r.a)) {
      wrterri(kMsgMirrorSamePoint, true);
      return;
    }
    r.b = b;
    TakeLineMirror(r, 1);
    return;
  }
  if (p.key == kKeyExitCode) r.step = r.noLine ? kMirrorStepFirst : kMirrorStepSelect;
}

void OnSelectKeyMirror(MirrorState& r, int32_t key) {
  switch (key) {
    case kKeyF1 + 6: ToggleExclude(r.exclude, r.step, r.savedStep, kMirrorStepExclude); break;
    case kKeyF1 + 7:
      EraseThePreview(r);
      r.step = SavevarMirrorByEntity() ? kStepPickEntity : kMirrorStepFirst;
      break;
    case kKeyF1 + 8: Turn(r, true); break;
    case kKeyF1 + 9: Turn(r, false); break;
    case kKeyShiftF1: {
      bool on = SavevarKeepTextReadable();
      msgtoggle(on, kMsgReadableOn, kMsgReadableOff);
      SetSavevarKeepTextReadable(on);
      break;
    }
    case kKeyShiftF1 + 1: {
      bool on = SvCopyMode();
      msgtoggle(on, kMirrorMsgCopyOn, kMirrorMsgCopyOff);
      SetSvCopyMode(on);
      break;
    }
    case kKeyShiftF1 + 7:
      if (SvCopyMode()) ToggleKeepGroups();
      break;
    case kKeyExitCode:
      ClearHighlights();
      EraseThePreview(r);
      r.step = kMirrorStepDone;
      break;
    default:
      r.pendingKey = key;
      r.step = kMirrorStepEscape;
      break;
  }
}

void OnPickEntity(MirrorState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    EntRecord e;
    if (!PickLineEntity(PickedPoint(p), e)) return;  // error 101 shown
    if (e.kind != kEntLine && e.kind != kEntLine3D && e.kind != kEntConstLine) {
      // Walls give the segment under the pick once the wall objects are
      // part of the drawing store; until then they are refused with the
      // other kinds.
      wrterri(kMsgMirrorPickKind, true);
      return;
    }
    if (SamePlan(point(e.line.p1), point(e.line.p2))) {
      wrterri(kMsgMirrorSamePoint, true);
      return;
    }
    if (r.previewShown) EraseThePreview(r);
    r.a = point{e.line.p1};
    r.b = point{e.line.p2};
    r.reference = e;
    TakeLineMirror(r, -1);
    r.referenceShown = 1;
    return;
  }
  switch (p.key) {
    case kKeyF1:
      SetSavevarMirrorByEntity(false);
      EraseThePreview(r);
      r.step = kMirrorStepFirst;
      break;
    case kKeyF1 + 1: r.step = kStepBisector1; break;
    case kKeyF1 + 4: TakeStoredLine(r); break;
    case kKeyF1 + 5: {
      bool on = SavevarLayerSearch();
      msgtoggle(on, kMsgLayerSearchOn, kMsgLayerSearchOff);
      SetSavevarLayerSearch(on);
      lbl_refresh_toggles();
      break;
    }
    case kKeyExitCode:
      EraseThePreview(r);
      r.step = kMirrorStepDone;
      break;
    default: break;
  }
}

void OnBisector1(MirrorState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    if (mirror_pick_line(PickedPoint(p), r.bisector1[0], r.bisector1[1])) r.step = kStepBisector2;
    return;
  }
  if (p.key == kKeyExitCode) r.step = r.noLine ? kMirrorStepFirst : kMirrorStepSelect;
}

void OnBisector2(MirrorState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 0) {
    if (p.key == kKeyExitCode) {
      ClearHighlights();
      r.step = kStepBisector1;
    }
    return;
  }
  const point pick = PickedPoint(p);
  if (mirror_pick_line(pick, r.bisector2[0], r.bisector2[1])) {
    point x;
    if (!intr_lines_tol(r.bisector1[0], r.bisector1[1], r.bisector2[0], r.bisector2[1], x, 1e-24))
      return;  // parallel: both stay highlighted, another pick
    ClearHighlights();
    const point f1 = mirror_far_end(x, r.bisector1[0], r.bisector1[1]);
    const point f2 = mirror_far_end(x, r.bisector2[0], r.bisector2[1]);
    const double a = (angle(x, f1) + angle(x, f2)) / 2.0;
    if (r.previewShown) EraseThePreview(r);
    r.a = x;
    r.b = point{x.x + 100.0 * std::cos(a), x.y + 100.0 * std::sin(a), x.z};
    TakeLineMirror(r, -1);
    return;
  }
  // No line there: the perpendicular bisector of the nearer end of the
  // first line and the pick, which maps that end onto the pick.
  const point e1 = r.bisector1[0], e2 = r.bisector1[1];
  const double d1 = pnt_distsq(point{e1.x, e1.y, 0}, point{pick.x, pick.y, 0});
  const double d2 = pnt_distsq(point{e2.x, e2.y, 0}, point{pick.x, pick.y, 0});
  const point nearEnd = d2 <= d1 ? e2 : e1;
  if (SamePlan(nearEnd, pick)) {
    wrterri(kMsgMirrorSamePoint, true);
    return;
  }
  ClearHighlights();
  const point mid{(nearEnd.x + pick.x) / 2, (nearEnd.y + pick.y) / 2, (nearEnd.z + pick.z) / 2};
  mat4 M;
  setrotabout(M, mid, 2, kHalfPi);
  point na, nb;
  pnt_xform_xy(nearEnd, na, M);
  pnt_xform_xy(pick, nb, M);
  if (r.previewShown) EraseThePreview(r);
  r.a = na;
  r.b = nb;
  TakeLineMirror(r, 1);
}

void ApplyIni() {
  if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) SetSvCopyMode(false);
  if (Read_Ini_String("General", "2D Mirror By Entity").size() > 1)
    SetSavevarMirrorByEntity(Read_Ini_Bool("General", "2D Mirror By Entity", true));
}

// The copy of one source, mirrored, stored, drawn and collected.
bool CopyMirrored(const EntRecord& source, const MirrorRec& rec, int32_t addTo) {
  EntRecord c;
  if (!ent_copy(source, c, false, true)) return false;
  c.readable = SavevarKeepTextReadable() ? 1 : 0;
  mirror_ent(c, rec);
  ent_update(c);
  if (addTo >= 0 && addTo <= 15) ssAdd(addTo, c);
  if (SavevarCopyKeepsGroups()) {
    const bool end = ent_isgrpend(AddrSpaceFromId(source.space), source.addr);
    ent_setgrpendin(AddrSpaceFromId(c.space), c.addr, end);
    if (end) lyr_endgroup(c.layer);
  }
  ent_draw_dl(c, 1, true);
  return true;
}

void MirrorInPlace(EntRecord& e, const MirrorRec& rec) {
  ent_draw_dl(e, 0, true);
  mirror_ent(e, rec);
  ent_update(e);
  ent_draw_dl(e, 1, true);
}


}  // namespace

void mirror_line_set(EntRecord& line, point a, point b) {
  EntInitDefault(line, kEntLine, 0);
  line.line.p1 = point{a.x, a.y, SavevarZBase()};
  line.line.p2 = point{b.x, b.y, SavevarZHeight()};
  int32_t token = 0;
  UndoBeginNested(GetCurrentUndoBuf(), token);
  // Each attribute is written or added on its own, so a drawing that kept
  // only one of them gets the other and never a second copy.
  StoreSystemPoint(kAtrMirrorX, point(line.line.p1));
  AtrRecord x;
  if (atr_find(SavevarHeaderAtrFirst(), kAtrMirrorX, x)) StoreSystemPoint(kAtrMirrorY, point(line.line.p2));
  UndoEndNested(GetCurrentUndoBuf(), token);
}

bool mirror_last_line(AtrRecord& x, AtrRecord& y) {
  if (!atr_find(SavevarHeaderAtrFirst(), kAtrMirrorX, x) || !atr_find(SavevarHeaderAtrFirst(), kAtrMirrorY, y))
    return false;
  if (x.atrtype != 5 || y.atrtype != 5) return false;
  const point p = x.value.pntVal, q = y.value.pntVal;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  return !samepnt2(p, q, kMirrorPointTol);
}

void mirror_line_preview(int32_t /*mode*/, const EntRecord& line) {
  if (line.kind != kEntLine) return;
  point p1 = line.line.p1, p2 = line.line.p2;
  if (samepnt2(p1, p2, kMirrorPointTol)) return;
  EntRecord e = line;
  e.color = kPreviewColour;
  e.ltype = kPreviewLineType;
  e.weight = 1;
  double dash = 0.0;
  px_to_dwg_len(dash, kPreviewDashPixels);
  e.spacing = dash;
  e.overshoot = 0.0;
  const point ref{ScreenBox.left, ScreenBox.bottom, 0.0};
  if (!infline_clip(p1, p2, ref, ScreenBox.right - ScreenBox.left, view_window.min, view_window.max)) return;
  e.line.p1 = p1;
  e.line.p2 = p2;
  const bool shown = SavevarLineTypesShown();
  SetSavevarLineTypesShown(true);
  ent_draw_2d(e, kXorMode);
  SetSavevarLineTypesShown(shown);
}

bool mirror_pick_line(point pick, point& p1, point& p2) {
  ModeRecord m;
  mode_init1(m);
  EntRecord e;
  if (!ent_pick_near(e, pick, m, 0, false)) return false;
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine:
      p1 = point{e.line.p1};
      p2 = point{e.line.p2};
      break;
    case kEntDimension: {
      std::array<point, 10> pts{};
      txt_box_pts(e, pts, false, false);
      p1 = pts[2];
      p2 = pts[3];
      break;
    }
    default:
      // Walls join these once the wall objects are in the drawing store.
      wrterri(kMsgMirrorNotLine, true);
      return false;
  }
  hi_lite(true, e, true, true);
  return true;
}

point mirror_far_end(point x, point end1, point end2) {
  const double d1 = pnt_distsq(point{end1.x, end1.y, 0}, point{x.x, x.y, 0});
  const double d2 = pnt_distsq(point{end2.x, end2.y, 0}, point{x.x, x.y, 0});
  return d2 > d1 ? end2 : end1;
}

int32_t mirror_selection(ModeRecord& mode, const MirrorRec& rec, bool excluding) {
  const bool copying = SvCopyMode();
  EditPass pass(copying, {kSetScratch14, kSetScratch15});
  ssClear(kSetScratch15);
  ssClear(kSetScratch14);
  lyr_endgroup(SavevarCurrentLayer());
  if (copying) stopgroup_all();
  CollectSources(mode, kSetScratch14, excluding);
  const int32_t addTo = pass.Collecting() ? kSetScratch15 : -1;
  int32_t count = 0;
  ForEachInSet(kSetScratch14, [&](EntRecord& e) {
    if (brkchk() != 0) return false;
    ++count;
    if (!copying) {
      MirrorInPlace(e, rec);
      return true;
    }
    return CopyMirrored(e, rec, addTo);
  });
  if (copying) FinishCopies(pass, kSetScratch15);
  lyr_endgroup(SavevarCurrentLayer());
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  wrtcountmsg(count);
  EndRun();
  return count;
}

// ---- menu 518 ----------------------------------------------------------------------------------

int32_t mirror_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(MirrorState));
    return kResultDone;
  }
  MirrorState& r = OwnRecord<MirrorState>(record);
  if (action == kActionCancel) {
    EraseThePreview(r);
    Cursor().rubber_line = 0;
    EndEditing(kSetScratch14);
    r.step = kMirrorStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    ssClear(kSetScratch15);
    r.noLine = 1;
    r.previewShown = 0;
    r.referenceShown = 0;
    EntInitDefault(r.line, kEntLine, 0);
    r.f9Turned = r.f10Turned = 0;
    r.exclude = 0;
    ApplyIni();
    ApplyCopyKeepsGroupsIni();
    r.step = SavevarMirrorByEntity() ? kStepPickEntity : kMirrorStepFirst;
    return MirrorShow(r);
  }
  switch (r.step) {
    case kMirrorStepFirst: OnFirstMirror(r); break;
    case kMirrorStepSecond: OnSecondMirror(r); break;
    case kMirrorStepSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        // The line was checked as it was given; a refused record leaves
        // the selection as it was.
        if (mirror_rec_init(r.a, r.b, SavevarKeepTextReadable() ? 1 : 0, r.mirror))
          mirror_selection(r.mode, r.mirror, r.exclude != 0);
        else
          wrterri(kMsgMirrorSamePoint, true);
      } else if (sel.result == 2) {
        OnSelectKeyMirror(r, sel.key);
      }
      break;
    }
    case kMirrorStepEscape:
      if (IsDisplayKey(r.pendingKey)) ShowThePreview(r, 1);
      r.step = kMirrorStepSelect;
      break;
    case kStepPickEntity: OnPickEntity(r); break;
    case kStepBisector1: OnBisector1(r); break;
    case kStepBisector2: OnBisector2(r); break;
    case kMirrorStepExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.savedStep); break;
    default: r.step = kMirrorStepDone; break;
  }
  return MirrorShow(r);
}

void RegisterMirrorStates() { RegisterStateProc(kMenuMirror, &mirror_state); }

}  // namespace krvn

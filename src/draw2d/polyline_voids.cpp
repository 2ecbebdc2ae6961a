#include "draw2d/polyline_voids.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "draw2d/polyline_input.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionVoids = 1136;
constexpr int32_t kPolylineVoidsPromptPick = 3770;
constexpr int32_t kPolylineVoidsPromptSelect = 3774;
constexpr int32_t kPromptDelete = 3775;
constexpr int32_t kPromptRelease = 3776;
constexpr int32_t kPolylineVoidsPromptDraw = 5062;
constexpr int32_t kLabelAdd = -483;
constexpr int32_t kLabelDelete = -484;
constexpr int32_t kLabelRelease = -485;
constexpr int32_t kPolylineVoidsLabelDrawVoids = 1422;
constexpr int32_t kMsgAddMode = 3771;
constexpr int32_t kMsgDeleteMode = 3772;
constexpr int32_t kMsgReleaseMode = 3773;
constexpr int32_t kMsgNotClosed = 3928;
constexpr int32_t kMsgNotOne = 1602;
constexpr int32_t kMsgNothingNear = 100;  // second message file
constexpr int32_t kTargetSet = 9;
// Database step codes named in error reports.
constexpr int32_t kStepAbsorb = 8;
constexpr int32_t kStepPoint = 1;
// Void chains are never longer than this; a longer walk is a loop.
constexpr int32_t kMaxVoids = 1 << 20;

int32_t Mode() {
  const int32_t m = SvVoidMode();
  return m >= kVoidAdd && m <= kVoidRelease ? m : kVoidAdd;
}

void LabelsPolylineVoids() {
  Lblsinit();
  const int32_t m = Mode();
  lblsetti(8, kLabelAdd, m == kVoidAdd);
  lblsetti(9, kLabelDelete, m == kVoidDelete);
  lblsetti(10, kLabelRelease, m == kVoidRelease);
  if (m == kVoidAdd) lblsetti(12, kPolylineVoidsLabelDrawVoids, SavevarVoidsDraw());
  lblson1();
  wrtlvli(kCaptionVoids);
}

// The target: the only member of set 9, read again.
bool Target(PlVoidsState& s) {
  if (ssLength(kTargetSet) != 1) return false;
  SelSetCursor cur;
  lgl_addr a = NilAddr();
  ss_first(kTargetSet, cur, a);
  EntRecord e;
  if (isnil(a) || !ent_get(e, a, false)) return false;
  s.target = e;
  return true;
}

void Highlight(PlVoidsState& s, bool on) { hiliteEnt(on, s.target, false, false, true, true); }

void EndSession(PlVoidsState& s) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (undo && s.undoFlagsSet) {
    undo->EndTransaction();
    undo->ResetFlags();
    s.undoFlagsSet = 0;
  }
  if (Target(s)) Highlight(s, false);
  ssClear(kTargetSet);
  UndoSetStopPoint(undo);
}

void KeyPolylineVoids(PlVoidsState& s, int32_t key) {
  switch (key) {
    case kKeyF1 + 7:
      if (Mode() != kVoidAdd) {
        SetSvVoidMode(kVoidAdd);
        s.subState = kVoidsSelect;
      }
      wrterri(kMsgAddMode, true);
      return;
    case kKeyF1 + 8:
      if (Mode() != kVoidDelete) {
        SetSvVoidMode(kVoidDelete);
        s.subState = kVoidsPoint;
      }
      wrterri(kMsgDeleteMode, true);
      return;
    case kKeyF1 + 9:
      if (Mode() != kVoidRelease) {
        SetSvVoidMode(kVoidRelease);
        s.subState = kVoidsPoint;
      }
      wrterri(kMsgReleaseMode, true);
      return;
    case kKeyShiftF1 + 1:
      if (Mode() == kVoidAdd) {
        SetSavevarVoidsDraw(true);
        s.subState = kVoidsDraw;
      }
      wrterri(kMsgReleaseMode, true);
      return;
    case kKeyExitCode:
      if (s.subState == kVoidsSelect || s.subState == kVoidsDraw || s.subState == kVoidsPoint) EndSession(s);
      s.subState = kVoidsPick;
      return;
    default:
      return;
  }
}

void PickTarget(PlVoidsState& s, point p) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, SavevarLayerSearch() ? kWalkLayersOn : kWalkLayer);
  mode_enttype(m, kEntPolyline);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) {
    ShowErrorMsgNo(kMsgNothingNear);
    return;
  }
  if (!lyr_writable(e.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  if (EntPolyline(e.pline).closed == 0) {
    wrterri(kMsgNotClosed, true);
    return;
  }
  s.target = e;
  ssClear(kTargetSet);
  if (!ssAdd(kTargetSet, s.target)) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (undo) {
    undo->StartTransaction();
    UndoSetStepFlag(undo, 10);
    UndoSetStepFlag(undo, 9);
  }
  s.undoFlagsSet = 1;
  Highlight(s, true);
  const int32_t mode = Mode();
  s.subState = mode != kVoidAdd ? kVoidsPoint : SavevarVoidsDraw() ? kVoidsDraw : kVoidsSelect;
}

void AbsorbSelection(PlVoidsState& s) {
  if (!Target(s)) {
    wrterri(kMsgNotOne, true);
    return;
  }
  StepCodeScope step(kStepAbsorb);
  Highlight(s, false);
  int32_t count = 0;
  lgl_addr a = NilAddr();
  EntRecord e;
  for (ent_first(a, s.selMode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, s.selMode);
    plvoid_absorb(s.target, e, count, true);
    if (brkchk()) break;
  }
  Highlight(s, true);
  ShowErrorMsgNoNum(count);
}

void DeleteVoid(PlVoidsState& s) {
  Highlight(s, false);
  plvoid_del(s.target, s.voidRec);
  ent_update(s.target);
  Highlight(s, true);
}

void ReleaseVoid(PlVoidsState& s) {
  Highlight(s, false);
  void_topline(s.target, s.voidRec, true, -1, false);
  ent_get(s.target, s.target.addr, false);
  Highlight(s, true);
}

void PointAtVoid(PlVoidsState& s, point p) {
  s.picked = p;
  StepCodeScope step(kStepPoint);
  if (!Target(s)) {
    wrterri(kMsgNotOne, true);
    return;
  }
  if (!plvoid_nearest(s.target, p, s.voidRec)) {
    ShowErrorMsgNo(kMsgNothingNear);
    return;
  }
  if (Mode() == kVoidDelete) DeleteVoid(s);
  else ReleaseVoid(s);
}

// A chain drawn through the polyline input becomes a void of the target.
void StoreDrawnVoid(PlVoidsState& s) {
  if (!Target(s)) {
    wrterri(kMsgNotOne, true);
    return;
  }
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  lgl_addr first = NilAddr(), last = NilAddr();
  const double z = EntPolyline(s.target.pline).z1;
  bool ok = true;
  for (PvertRecord v : polyvert_readchain(ActiveAddrSpace(), s.first)) {
    PvertRecord c;
    polyvert_init(c);
    c.shape = v.shape;
    c.bulge = v.bulge;
    c.pnt = point{v.pnt.x, v.pnt.y, z};
    if (!polyvert_add(c, first, last)) {
      ok = false;
      break;
    }
  }
  EntPolyline p = pl.pline;
  p.vfirst = first;
  p.vlast = last;
  p.closed = s.closed;
  p.z1 = SavevarZBase();
  p.z2 = SavevarZHeight();
  p.plflag2 = 1;
  pl.pline = p;
  pl.matrix = s.target.matrix;
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  if (!ok || !ent_add2lyr(pl, StateRec.props, layer)) {
    polyvert_delall(ActiveAddrSpace(), first, last);
    ShowErrMsg41();
    return;
  }
  lyr_endgroup(layer);
  Highlight(s, false);
  int32_t count = 0;
  plvoid_absorb(s.target, pl, count, false);
  Highlight(s, true);
}

void DrawnChainGone(PlVoidsState& s) {
  polyvert_delall(ActiveAddrSpace(), s.first, s.last);
  s.first = NilAddr();
  s.last = NilAddr();
  s.startNew = 1;
}

void InputPolylineVoids(PlVoidsState& s) {
  switch (s.subState) {
    case kVoidsPick: {
      Cursor().rubber_line = 0;
      const PointRequest r = s.request.point;
      if (r.kind == 0) {
        const point p{r.point[0], r.point[1], r.point[2]};
        if (std::isfinite(p.x) && std::isfinite(p.y)) PickTarget(s, p);
      } else if (r.key == kKeyExitCode) {
        s.subState = kVoidsDone;
      }
      return;
    }
    case kVoidsSelect: {
      const SelEntsMsgRec r = s.request.select;
      if (r.result == 2) KeyPolylineVoids(s, r.key);
      else if (r.result == 0) AbsorbSelection(s);
      return;
    }
    case kVoidsPoint: {
      const PointRequest r = s.request.point;
      if (r.kind == 2) {
        KeyPolylineVoids(s, r.key);
      } else {
        const point p{r.point[0], r.point[1], r.point[2]};
        if (std::isfinite(p.x) && std::isfinite(p.y)) PointAtVoid(s, p);
      }
      return;
    }
    case kVoidsDraw: {
      const PlineRequest q = s.request.pline;
      if (q.result == kPlinKey && q.key_code == kKeyShiftF1 + 1) {
        DrawnChainGone(s);
        SetSavevarVoidsDraw(false);
        s.subState = kVoidsSelect;
      } else if (q.result == kPlinKey && q.key_code == kKeyExitCode) {
        DrawnChainGone(s);
        EndSession(s);
        s.subState = kVoidsPick;
      } else if (q.result == kPlinKey) {
        s.escKey = q.key_code;
        s.subState = kVoidsEscape;
      } else if (q.result == kPlinFinished) {
        plin_draw(0, s.first, s.last, s.closed != 0, true);
        StoreDrawnVoid(s);
        DrawnChainGone(s);
      } else {
        DrawnChainGone(s);
      }
      return;
    }
    case kVoidsEscape:
      s.subState = kVoidsDraw;
      return;
    default:
      return;
  }
}

int32_t ShowPolylineVoids(PlVoidsState& s) {
  int32_t next = kResultWait;
  wrtlvli(kCaptionVoids);
  switch (s.subState) {
    case kVoidsPick:
      Lblsinit();
      lblson1();
      wrtmsgi(kPolylineVoidsPromptPick, true);
      ssClear(kTargetSet);
      unhilite_all(true, true, false);
      callGetpoint(4, &s.request.point, 0, &next);
      return next;
    case kVoidsSelect: {
      LabelsPolylineVoids();
      std::memset(&s.selMode, 0, sizeof s.selMode);
      callSelEntsMsg(kPolylineVoidsPromptSelect, &s.selMode, s.fence, &s.request.select, &next);
      SelEntsMsgRec& r = s.request.select;
      r.kindFilterOn = 1;
      std::memset(r.kindFlags, 0, sizeof r.kindFlags);
      r.kindFlags[kEntPolyline - 1] = 1;
      return next;
    }
    case kVoidsPoint:
      LabelsPolylineVoids();
      wrtmsgi(Mode() == kVoidDelete ? kPromptDelete : kPromptRelease, true);
      callGetpoint(4, &s.request.point, 0, &next);
      return next;
    case kVoidsDraw:
      Lblsinit();
      lblsetti(12, kPolylineVoidsLabelDrawVoids, SavevarVoidsDraw());
      lblson1();
      s.closed = 1;
      callGetPlin(kPolylineVoidsPromptDraw, 4, 1, 0, &s.startNew, &s.closed, &s.first, &s.last,
                  Savevar.bytes + kSavevarPlineFilled, Savevar.bytes + kSavevarPlineInMode, 0, &s.request.pline,
                  &next);
      return next;
    case kVoidsEscape:
      callGlobalesc(s.escKey, &s.request.escape, &next);
      return next;
    default:
      EndSession(s);
      return kResultDone;
  }
}

void EraseAbsorbed(const EntRecord& source) { ent_draw_dl(source, 0, false); }

}  // namespace

void plvoid_absorb(EntRecord& target, EntRecord& source, int32_t& count, bool draw) {
  plvoid_absorb_into(target, source, count, draw ? &EraseAbsorbed : nullptr);
}

bool plvoid_nearest(const EntRecord& target, point p, EntRecord& out) {
  const double reach = SavevarPickBoxHalfSize() * ScreenBox.pixel;
  double best = reach * reach;
  bool found = false;
  ChainWalkGuard guard;
  lgl_addr a = EntPolyline(target.pline).voidfirst;
  for (int32_t n = 0; !isnil(a); ++n) {
    EntRecord v;
    if (n >= kMaxVoids || !guard.Visit(a) || !plvoid_get(v, a)) {
      ShowErrMsg41();
      return false;
    }
    PvertWalk walk(ActiveAddrSpace(), EntPolyline(v.pline).vfirst);
    PvertRecord pv;
    while (walk.Next(pv)) {
      const double d = disfrompolyvert(pv, p);
      if (d < best) {
        best = d;
        out = v;
        found = true;
      }
    }
    a = v.next;
  }
  return found;
}

int32_t plvoids_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PlVoidsState));
    return kResultDone;
  }
  PlVoidsState& s = *static_cast<PlVoidsState*>(*record);
  switch (action) {
    case kActionEnter:
      s.subState = kVoidsPick;
      s.undoFlagsSet = 0;
      s.startNew = 1;
      s.first = NilAddr();
      s.last = NilAddr();
      s.undoToken = 0;
      break;
    case kActionCancel:
      if (s.subState == kVoidsDraw) {
        plin_draw(0, s.first, s.last, s.closed != 0, true);
        DrawnChainGone(s);
      }
      EndSession(s);
      s.subState = kVoidsDone;
      return kResultDone;
    default:
      InputPolylineVoids(s);
      break;
  }
  return ShowPolylineVoids(s);
}

bool plvoid_absorb_set(EntRecord& target, ModeRecord& mode, int32_t& count) {
  SelSetCursor cur{};
  lgl_addr only = NilAddr();
  if (ssLength(kTargetSet) == 1) ss_first(kTargetSet, cur, only);
  if (isnil(only) || !eq_lgl_addr(only, lgl_addr{target.addr})) {
    wrterri(kMsgNotOne, true);
    return false;
  }
  const int32_t before = count;
  ent_draw_dl(target, 0, true);
  // The walk is taken first: absorbing deletes what it walks.
  std::vector<lgl_addr> found;
  lgl_addr a = NilAddr();
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (e.kind == kEntPolyline && !eq_lgl_addr(lgl_addr{e.addr}, lgl_addr{target.addr})) found.push_back(e.addr);
  }
  for (const lgl_addr fa : found) {
    if (!ent_get(e, fa, false)) continue;
    const EntPolyline ep = e.pline;
    if (ep.hasvoids || !isnil(ep.voidfirst)) {
      wrterri(kMsgAbsorbHasVoids, true);
      ent_draw_dl(e, 1, true);
      continue;
    }
    plvoid_absorb(target, e, count, true);
  }
  ent_get(target, target.addr, false);
  ent_draw_dl(target, 1, true);
  return count > before;
}

bool void_topline(EntRecord& target, const EntRecord& voidRec, bool draw, int32_t set, bool addToSet,
                  EntRecord* made) {
  const EntRecord v = voidRec;
  const EntPolyline vp = v.pline;
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  EntPolyline p = pl.pline;
  p.vfirst = vp.vfirst;
  p.vlast = vp.vlast;
  p.closed = 1;
  p.z1 = vp.z1;
  p.z2 = vp.z2;
  p.plflag2 = vp.plflag2;
  pl.pline = p;
  const mat4 targetMatrix = target.matrix;
  pl.matrix = targetMatrix;
  EntProps props;
  ent_getprops(props, target);
  if (!ent_add2lyr(pl, props, target.layer)) {
    ShowErrMsg41();
    return false;
  }
  pl.atrfirst = v.atrfirst;
  pl.atrlast = v.atrlast;
  pl.grpno = v.grpno;
  ent_update(pl);
  if (draw) ent_draw_dl(pl, 1, false);
  if (addToSet && set >= 0) ssAdd(set, pl);
  // The void hands its vertices and attributes over before it goes.
  EntRecord gone;
  if (plvoid_get(gone, v.addr)) {
    EntPolyline gp = gone.pline;
    gp.vfirst = NilAddr();
    gp.vlast = NilAddr();
    gone.pline = gp;
    gone.atrfirst = NilAddr();
    gone.atrlast = NilAddr();
    plvoid_update(gone);
    ent_get(target, target.addr, false);
    plvoid_del(target, gone);
    ent_update(target);
    ent_get(target, target.addr, false);
  }
  if (made != nullptr) *made = pl;
  return true;
}

void RegisterPolylineVoidsStates() { RegisterStateProc(kMenuPlineVoids, &plvoids_state); }

}  // namespace krvn

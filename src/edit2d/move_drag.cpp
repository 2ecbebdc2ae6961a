#include "edit2d/move_drag.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/drag_sets.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/shared_ops.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_extent.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "commands/point3d_entry.h"
#include "core/numbers.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionDrag = 277;
constexpr int32_t kMoveDragPromptThreshold = 1255;
constexpr int32_t kPromptDropOne = 1605;
constexpr int32_t kPromptDropMany = 1606;
constexpr int32_t kPromptHandle = 1595;

enum : int32_t {
  kMoveDragStepDone = 0,
  kMoveDragStepSelect = 1,
  kMoveDragStepThreshold = 2,
  kStepDrop = 3,
  kMoveDragStepEscape = 4,
  kStepHandle = 5,
};

// Whether a pick adds the entity to the set (else it removes it), by the
// program's modifier-key rules.
bool PickAdds(int32_t set, const EntRecord& e) { return ss_pickadd(set, e); }
// Whether several selections are gathered before the handle is asked; a
// setting of the drawing.
bool MultiSelectOn() { return SavevarMultiSelect(); }
void SetMultiSelectOn(bool on) { SetSavevarMultiSelect(on); }

MovedragArgs Args(void** args) {
  MovedragArgs a{};
  if (args && *args) std::memcpy(&a, *args, sizeof a);
  return a;
}

bool Copying(const MovedragArgs& a) { return a.mode != 0 || SvAndCopy(); }

void Grow(point& lo, point& hi, const point& a, const point& b) {
  lo = point{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
  hi = point{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
}

void Redraw15() {
  SelSetCursor at{};
  lgl_addr addr;
  EntRecord e;
  for (ss_first(kSetScratch15, at, addr); !isnil(addr); ss_next(at, addr))
    if (ent_get(e, addr, false)) ent_draw_dl(e, 1, true);
}

void EmptySelection(MovedragState& r) {
  ClearHighlights();
  ssClear(kSetScratch15);
  r.count = 0;
}

void StopDragMoveDrag() {
  drag_mode = 0;
  Cursor().rubber_line = 0;
}

// ---- the selection -----------------------------------------------------------------------------

void Select(MovedragState& r) {
  EditPass pass(false, {kSetScratch15});
  int32_t changed = 0;
  r.count = ssLength(kSetScratch15);
  {
    TimeTrack track;
    mode_lyrlocked(r.selMode, false);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, r.selMode); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, r.selMode);
      if (PickAdds(kSetScratch15, e)) {
        if (ssMember(kSetScratch15, e) || !ssAdd(kSetScratch15, e)) continue;
        point lo{}, hi{};
        if (ent_extent(e, lo, hi, false)) {
          if (r.count == 0) {
            r.extMin = lo;
            r.extMax = hi;
          } else {
            Grow(r.extMin, r.extMax, lo, hi);
          }
        }
        ++r.count;
        ++changed;
        hi_lite(true, e, true, true);
      } else if (ssMember(kSetScratch15, e) && ssDel(kSetScratch15, e)) {
        --r.count;
        ++changed;
        hi_lite(false, e, true, true);
        set_extents(r.extMin, r.extMax);
      }
    }
  }
  r.count = ssLength(kSetScratch15);
  if (r.count > 0 && !MultiSelectOn()) {
    wrtcountmsg(r.count);
    r.step = kStepHandle;
  } else if (r.count > 0) {
    movedrag_count_msg(changed, r.count);
  }
}

// ---- the drop ----------------------------------------------------------------------------------

void Drop(MovedragState& r, const MovedragArgs& a, point drop) {
  const bool copying = Copying(a);
  EditPass pass(copying, {kSetScratch14, kSetScratch15});
  stopgroup_all();
  r.step = kMoveDragStepSelect;
  if (copying) ssClear(kSetScratch14);
  else unhilite_all(false, false, false);
  const point disp = movedrag_offset(r.handle, drop);
  ForEachInSet(kSetScratch15, [&](EntRecord& e) {
    if (copying) {
      CopyMoved(e, disp, nullptr, kSetScratch14);
      setrefpnt(r.handle);
      Cursor().ref_point = r.handle;
      r.count = ssLength(kSetScratch15);
      r.step = kStepDrop;
    } else {
      MoveInPlace(e, disp);
    }
    return true;
  });
  if (pass.Collecting()) pass.copy_add_to_selset(kSetScratch14, true);
  ssClear(kSetScratch14);
  if (copying && !SavevarCopyKeepsGroups()) stopgroup_all();
  // Each drop is one undo step.
  UndoSetStopPoint(GetCurrentUndoBuf());
  if (!copying) {
    // Moved entities are drawn plainly already; the set only leaves.
    ssClear(kSetHilite);
    ssClear(kSetScratch15);
    r.count = 0;
  }
}

// ---- display -----------------------------------------------------------------------------------

int32_t ShowMoveDrag(MovedragState& r, const MovedragArgs& a) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kMoveDragStepSelect: {
      wrtlvli(kCaptionDrag);
      Lblsinit();
      Lblseti(10, 594);
      if (a.mode == 0) lblsetti(11, 581, SvAndCopy());
      const bool empty = ssLength(kSetScratch15) == 0;
      if (empty) lblsetti(12, 649, MultiSelectOn());
      else Lblseti(18, 125);
      callSelEntsMsg(empty ? a.first : a.second, &r.selMode, r.fence, &r.request.sel, &next);
      return next;
    }
    case kMoveDragStepThreshold:
      r.threshold = SavevarDragBoxThreshold();
      callGetint_r(kMoveDragPromptThreshold, &r.threshold, 4, 0, &next, &r.request.count);
      return next;
    case kStepDrop: {
      wrtmsgi(r.count <= 1 ? kPromptDropOne : kPromptDropMany, true);
      if (Copying(a)) {
        Lblsinit();
        lblsetti(18, 1280, SavevarCopyKeepsGroups());
        lblson1();
      }
      const int32_t t = SavevarDragBoxThreshold();
      if (t < 0 || (t > 0 && t < r.count)) {
        dragBoxMov(r.handle, r.extMin, r.extMax, StateRec.props.color, 1);
      } else {
        mode_init(r.dragMode);
        mode_ss(r.dragMode, kSetScratch15);
        dragModeMove(r.dragMode, r.handle);
      }
      Cursor().ref_point = r.handle;
      Cursor().rubber_line = 1;
      callGetpoint(0, &r.request.pick, 0, &next);
      r.request.pick.directKeys = 0;
      return next;
    }
    case kMoveDragStepEscape:
      callGlobalesc(r.request.pick.key, &r.request.escape, &next);
      return next;
    case kStepHandle:
      wrtmsgi(kPromptHandle, true);
      Lblsinit();
      Lblseti(1, 1580);
      lblson1();
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    default:
      StopDragMoveDrag();
      EndEditing(kSetScratch14);
      r.step = kMoveDragStepDone;
      return kResultDone;
  }
}

void OnSelectMoveDrag(MovedragState& r, const MovedragArgs& a) {
  const SelEntsMsgRec& sel = r.request.sel;
  if (sel.result == 0) {
    Select(r);
    return;
  }
  if (sel.result != 2) return;
  switch (sel.key) {
    case kKeyF1 + 9: r.step = kMoveDragStepThreshold; break;
    case kKeyShiftF1:
      if (a.mode == 0) {
        bool on = SvAndCopy();
        msgtoggle(on, 1461, 1462);
        SetSvAndCopy(on);
      }
      break;
    case kKeyShiftF1 + 1:
      if (ssLength(kSetScratch15) == 0) {
        bool on = MultiSelectOn();
        msgtoggle(on, 1603, 1604);
        SetMultiSelectOn(on);
      }
      break;
    case kKeyShiftF1 + 7:
      if (MultiSelectOn() && ssLength(kSetScratch15) > 0) {
        if (!Read_Ini_Bool("General", "MultiRemembersStatus", true)) SetMultiSelectOn(false);
        mode_init(r.selMode);
        mode_ss(r.selMode, kSetScratch15);
        r.step = kStepHandle;
      }
      break;
    case kKeyExitCode:
      unhilite_all(true, true, false);
      Redraw15();
      ssClear(kSetHilite);
      ssClear(kSetScratch15);
      r.step = kMoveDragStepDone;
      break;
    default: break;
  }
}

void OnHandle(MovedragState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    r.handle = PickedPoint(p);
    r.step = kStepDrop;
    r.count = ssLength(kSetScratch15);
  } else if (p.key == kKeyF1) {
    r.handle = point{(r.extMin.x + r.extMax.x) / 2, (r.extMin.y + r.extMax.y) / 2, (r.extMin.z + r.extMax.z) / 2};
    setrefpnt(r.handle);
    Cursor().ref_point = r.handle;
    r.step = kStepDrop;
    r.count = ssLength(kSetScratch15);
  } else if (p.key == kKeyExitCode) {
    EmptySelection(r);
    r.step = kMoveDragStepSelect;
  }
}

void OnDrop(MovedragState& r, const MovedragArgs& a) {
  StopDragMoveDrag();
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    Drop(r, a, PickedPoint(p));
    return;
  }
  if (p.key == kKeyShiftF1 + 7) {
    if (Copying(a)) ToggleKeepGroups();
  } else if (p.key == kKeyExitCode) {
    EmptySelection(r);
    r.step = kMoveDragStepSelect;
  } else {
    r.step = kMoveDragStepEscape;
  }
}

}  // namespace

point movedrag_offset(point handle, point drop) {
  point d{drop.x - handle.x, drop.y - handle.y, drop.z - handle.z};
  if (SvViewMode() == 0) d.z = 0.0;
  return d;
}

void set_extents(point& lo, point& hi) {
  lo = hi = point{0.0, 0.0, 0.0};
  bool any = false;
  SelSetCursor at{};
  lgl_addr addr;
  EntRecord e;
  for (ss_first(kSetScratch15, at, addr); !isnil(addr); ss_next(at, addr)) {
    point a{}, b{};
    if (!ent_get(e, addr, false) || !ent_extent(e, a, b, false)) continue;
    if (!any) {
      lo = a;
      hi = b;
      any = true;
    } else {
      Grow(lo, hi, a, b);
    }
  }
}

void movedrag_count_msg(int32_t changed, int32_t count) {
  std::string s;
  strcat_int(s, kShortMax, changed);
  strcati(s, kShortMax, changed == 1 ? 132 : 133);
  strcati(s, kShortMax, 134);
  strappend(s, kShortMax, "   ");
  strcat_int(s, kShortMax, count);
  strcati(s, kShortMax, count == 1 ? 132 : 133);
  strcati(s, kShortMax, 1608);
  wrterr(s, true);
}

int32_t movedrag_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(MovedragState));
    return kResultDone;
  }
  MovedragState& r = OwnRecord<MovedragState>(record);
  const MovedragArgs a = Args(args);
  if (action == kActionCancel) {
    StopDragMoveDrag();
    if (r.step == kStepDrop || r.step == kMoveDragStepEscape) Redraw15();
    EndEditing(kSetScratch14);
    r.step = kMoveDragStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    ssClear(kSetScratch15);
    r.count = 0;
    r.step = kMoveDragStepSelect;
    if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) SetSvAndCopy(false);
    if (!Read_Ini_Bool("General", "MultiRemembersStatus", true)) SetMultiSelectOn(false);
    return ShowMoveDrag(r, a);
  }
  switch (r.step) {
    case kMoveDragStepSelect: OnSelectMoveDrag(r, a); break;
    case kMoveDragStepThreshold:
      if (r.threshold >= kDragThresholdMin && r.threshold <= kDragThresholdMax)
        SetSavevarDragBoxThreshold(r.threshold);
      r.step = kMoveDragStepSelect;
      break;
    case kStepHandle: OnHandle(r); break;
    case kStepDrop: OnDrop(r, a); break;
    case kMoveDragStepEscape:
      r.step = kStepDrop;
      r.count = ssLength(kSetScratch15);
      break;
    default: r.step = kMoveDragStepDone; break;
  }
  return ShowMoveDrag(r, a);
}

}  // namespace krvn

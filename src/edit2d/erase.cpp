#include "edit2d/erase.h"

#include <cstring>
#include <vector>

#include "architecture/door_swing_edits.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"

namespace krvn {

namespace {

constexpr int32_t kKeyExclude = kKeyF1 + 6;  // F7
constexpr int32_t kKeyPartial = kKeyF1 + 8;  // F9
constexpr int32_t kMsgLayerLocked = 2468;

enum EraseStep : int32_t {
  kEraseEnd = 0,
  kEraseSelect = 1,
  kErasePartial = 3,
  kEraseExcludePick = 4,
};

// The highlight routines of this command change set 10 without recording
// the change: highlighting is not an edit the user undoes.
class SilentUndo {
 public:
  SilentUndo() : previous_(SetUndoRecorder(&silent_)) {}
  ~SilentUndo() { SetUndoRecorder(previous_); }
  SilentUndo(const SilentUndo&) = delete;
  SilentUndo& operator=(const SilentUndo&) = delete;

 private:
  static UndoRecorder silent_;
  UndoRecorder* previous_;
};
UndoRecorder SilentUndo::silent_;

void Unhighlight() {
  erase_unhilite_all(true, true);
  ssClear(kSelSetHighlight);
}

int32_t Show(EraseState& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kEraseSelect:
      Lblsinit();
      lblsetti(7, kLabelEraseExclude, s.exclude != 0);
      Lblseti(9, kLabelPartialErase);
      wrtlvli(kLabelEraseLevel);
      callSelEntsMsg(kMsgErasePrompt, &s.mode, s.fence, &s.request, &next);
      // A pick finds entities on locked layers too, so that the lock, not
      // an empty pick box, is named as the reason nothing goes.
      s.request.lockedAllowed = 1;
      return next;
    case kErasePartial:
      callMenu581(&next);
      return next;
    case kEraseExcludePick:
      wrtlvli(kLabelEraseExclude);
      Lblsinit();
      callSelEntsMsg(kMsgEraseExcludePrompt, &s.mode, s.fence, &s.request, &next);
      return next;
    default:
      if (ssLength(kSelSetHighlight) > 0) erase_unhilite_all(true, true);
      ssClear(kSelSetEraseScratch);
      return kResultDone;
  }
}

// Whether the selection holds an entity on a locked layer (walked on a
// copy: the walk keeps its place in the mode).
bool SelectsLocked(const ModeRecord& mode) {
  ModeRecord walk = mode;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, walk); ent_get(e, a, false);) {
    ent_next(a, e, walk);
    if (!lyr_islocked(e.layer)) return true;  // true means the layer may be changed
  }
  return false;
}

void EraseSelected(EraseState& s) {
  ShowBusyCursor(true);
  ssClear(kSelSetEraseScratch);
  const ModeRecord selected = s.mode;
  mode_lyrlocked(s.mode, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, s.mode); ent_get(e, a, false);) {
    ent_next(a, e, s.mode);
    if (s.exclude && ssMember(kSelSetHighlight, e)) continue;
    ssAdd(kSelSetEraseScratch, e);
  }
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSelSetEraseScratch);
  // A line-wall door erased closes its wall's gap in the same step.
  const std::vector<DoorSwingMark> doors = DoorSwingsIn(m);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (!doors.empty()) UndoBeginNested(undo, token);
  // Entities on locked layers are never deleted; when they were all the
  // selection held, the user is told why nothing went.
  const int32_t erased = EraseByMode(m, true, true, false);
  if (!doors.empty()) {
    if (erased > 0) DoorSwingsErased(doors);
    UndoEndNested(undo, token);
  }
  if (erased == 0 && SelectsLocked(selected)) wrterri(kMsgLayerLocked, true);
  // The last point marks where the erased entities were.
  if (erased > 0) ref_marker_hide();
  ssClear(kSelSetEraseScratch);
  ShowBusyCursor(false);
  ssHilite(kSelSetHighlight, true, false, false, true);
  if (s.exclude && ssLength(kSelSetHighlight) > 0) {
    if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->AddStop();
  }
}

void ToggleExcluded(EraseState& s) {
  mode_lyrlocked(s.mode, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, s.mode); ent_get(e, a, false);) {
    ent_next(a, e, s.mode);
    erase_hilite_one(!ssMember(kSelSetHighlight, e), e, true, true);
  }
}

void SelectKey(EraseState& s, int32_t key) {
  if (key == kKeyExclude) {
    s.exclude = s.exclude ? 0 : 1;
    if (s.exclude) {
      s.savedStep = s.step;
      s.step = kEraseExcludePick;
    } else {
      Unhighlight();
    }
  } else if (key == kKeyPartial) {
    Unhighlight();
    s.exclude = 0;
    s.step = kErasePartial;
  } else if (key == kKeyExitCode) {
    Unhighlight();
    s.step = kEraseEnd;
  }
}

}  // namespace

void erase_hilite_one(bool on, EntRecord& e, bool useSet, bool redraw) {
  PipeCtx c;
  pipe_ctx_draw(c);
  if (useSet) {
    SilentUndo silent;
    if (on)
      ssAdd(kSelSetHighlight, e);
    else
      ssDel(kSelSetHighlight, e);
  }
  if (on)
    HiliteRedraw(c, e, true, false, true, false);
  else
    HiliteRedraw(c, e, false, false, redraw, true);
}

void erase_unhilite_all(bool remove, bool redraw) {
  ShowBusyCursor(true);
  PipeCtx c;
  pipe_ctx_draw(c);
  SilentUndo silent;
  SelSetCursor at{};
  lgl_addr addr;
  ss_first(kSelSetHighlight, at, addr);
  EntRecord e;
  while (!isnil(addr)) {
    const lgl_addr current = addr;
    // Leaving the set may release the block the cursor stands in.
    ss_next(at, addr);
    if (!ent_get(e, current, false)) continue;
    if (remove) ssDel(kSelSetHighlight, e);
    HiliteRedraw(c, e, false, false, redraw, true);
  }
  ShowBusyCursor(false);
}

int32_t erase_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(EraseState));
    return kResultDone;
  }
  auto& s = *static_cast<EraseState*>(*record);
  switch (action) {
    case kActionEnter:
      s.exclude = 0;
      s.step = kEraseSelect;
      break;
    case kActionCancel:
      Unhighlight();
      ssClear(kSelSetEraseScratch);
      s.step = kEraseEnd;
      return kResultDone;
    default:
      if (s.step == kEraseSelect) {
        if (s.request.result == 0)
          EraseSelected(s);
        else if (s.request.result == 2)
          SelectKey(s, s.request.key);
      } else if (s.step == kErasePartial) {
        s.step = kEraseSelect;
      } else if (s.step == kEraseExcludePick) {
        if (s.request.result == 0)
          ToggleExcluded(s);
        else if (s.request.result == 2 && s.request.key == kKeyExitCode)
          s.step = s.savedStep;
      }
      break;
  }
  return Show(s);
}

void RegisterEraseStates() { RegisterStateProc(kMenuErase, &erase_state); }

}  // namespace krvn

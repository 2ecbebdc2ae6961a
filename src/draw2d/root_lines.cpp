#include "draw2d/root_lines.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/input_delivery.h"
#include "commands/rubber_band.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "commands/symbol_insert_state.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/export_registry.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Points that agree this closely are one point.
constexpr double kSamePointTol = 1e-12;
// The pick mode of the first- and next-point requests: the view stays as it is.
constexpr int32_t kPickKeepView = 5;

std::string SavedPrompt(const EscapeInputRecord& r) {
  const auto n = static_cast<uint8_t>(r.SavedPrompt[0]);
  return std::string(r.SavedPrompt + 1, n);
}

void KeepPrompt(EscapeInputRecord& r, const std::string& text) {
  const size_t n = text.size() < 255 ? text.size() : 255;
  r.SavedPrompt[0] = static_cast<char>(n);
  std::memcpy(r.SavedPrompt + 1, text.data(), n);
}

EscapeRequest ReadArgs(void* args) {
  EscapeRequest a{};
  if (args) std::memcpy(&a, args, sizeof a);
  return a;
}

void WriteKeyCode(void* args, int32_t key) {
  if (args) std::memcpy(static_cast<uint8_t*>(args) + offsetof(EscapeRequest, KeyCode), &key, sizeof key);
}

// The request's point: its doubles sit unaligned in the packed record.
point RequestPointRootLines(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

bool SmartWallsOnRootLines() { return SavevarSmartWalls() && SavevarWallsOn() == 1; }

void SetSubState(EscapeInputRecord& r, int32_t sub, bool endGroup) {
  r.SubState = sub;
  if (sub != kEscEnd && sub != kEscFirstPoint && sub != kEscWallFirstPoint) return;
  Cursor().rubber_line = 0;
  // A run ends with every wall whose end is known already stored, so the
  // template's wall keeps only its start: there is nothing more to store.
  if (sub == kEscEnd) FreeWall(r.Smart);
  if (sub != kEscWallFirstPoint) {
    UntagRunLines();
    ReleaseCleanedLines();
  }
  if (endGroup) lyr_endgroup(SavevarCurrentLayer());
  if (sub != kEscEnd) {
    r.FirstSegment = 1;
    r.RestoreLabels = 1;
  }
}

// The prompt of this state's own, or the caller's text that stood on the
// message line on entry.
void OwnPrompt(const EscapeInputRecord& r, void* args, int32_t n) {
  if (ReadArgs(args).StandardPrompts)
    wrtmsgi(n, true);
  else
    wrtmsg(SavedPrompt(r), true);
}

int32_t AskRootLines(EscapeInputRecord& r, void* args) {
  int32_t pickMode = kPickKeepView;
  if (r.SubState == kEscFirstPoint || r.SubState == kEscWallFirstPoint) {
    if (r.RestoreLabels) {
      lbl_restore(r.SavedLabels, true);
      if (r.SavedLevel) lbl_level_num_set(r.SavedLevel);
    }
    OwnPrompt(r, args, SvViewMode() == 0 ? kMsgEscapePromptPlan : kMsgEscapePromptView);
    if (r.SubState == kEscWallFirstPoint) {
      SaveJoinDefaults(r.Smart);
      r.FirstSegment = 0;
    }
  } else if (r.SubState == kEscWallNextPoint) {
    point last;
    if (r.FirstSegment) {
      Cursor().ref_point = r.P1;
      Cursor().rubber_line = 1;
    } else if (WallLastPoint(r.Smart, last)) {
      // The next wall itself follows the cursor: the template with the
      // cursor as its second point.
      Cursor().rubber_line = 0;
      Cursor().ref_point = last;
      ApplyWallSettings(r.Smart);
      drag_ent_start(r.Smart.Template, 1, kDragEntNext, 0, 0, 0);
      if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(msg_get(kMsgStepWall));
    } else {
      Cursor().rubber_line = 1;
    }
    OwnPrompt(r, args, kMsgLinesNextPoint);
  } else if (r.SubState == kEscLineWallSide || r.SubState == kEscLineWallFace) {
    // The anchor stays where the segment ends while the side is picked.
    Cursor().rubber_line = 0;
    Cursor().ref_point = r.P2;
    if (r.RestoreLabels) {
      lbl_restore(r.SavedLabels, true);
      if (r.SavedLevel) lbl_level_num_set(r.SavedLevel);
    }
    wrtmsgi(r.SubState == kEscLineWallFace && SavevarWallSide() != 0 ? kMsgSideOfWallLine1 : kMsgSideOfWall, true);
    pickMode = 0;
  } else if (r.SubState == kEscWallSide) {
    TakeRefLine(r.Smart);
    Cursor().rubber_line = 0;
    Cursor().ref_point = r.P2;
    wrtmsgi(r.Smart.RefLineByte != 0 ? kMsgSideOfWall : kMsgSideOfWallLine1, true);
    pickMode = 0;
  } else {
    Cursor().ref_point = r.P1;
    Cursor().rubber_line = 1;
    OwnPrompt(r, args, kMsgLinesNextPoint);
  }
  int32_t next = kResultDone;
  callGetpoint(pickMode, &r.Request, 1, &next);
  return next;
}

// The key ends the state and goes back to the caller.
int32_t EndWithKey(EscapeInputRecord& r, void* args, int32_t key, bool endGroup) {
  SetSubState(r, kEscEnd, endGroup);
  WriteKeyCode(args, key);
  return kResultDone;
}

// What every click must pass before it counts.
bool ClickAccepted() {
  if (SvViewMode() == 0) return true;
  wrterri(kMsgNotInThisView, true);
  return false;
}

int32_t FirstPoint(EscapeInputRecord& r, void* args, const PointRequest& req) {
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (isFnKey(key) || in_flag_get() == 0) return EndWithKey(r, args, key, false);
    r.RestoreLabels = LabelsNeedRestore(key) ? 1 : 0;
    return AskRootLines(r, args);
  }
  if (ClickAccepted()) {
    r.P1 = RequestPointRootLines(req);
    r.WallsMode = SavevarWallsOn();
    BeginLineWallRun(r.Lines, r.P1);
    SetSubState(r, kEscNextPoint, false);
  }
  return AskRootLines(r, args);
}

// One segment of a line wall; the run closes or goes on from its end.
void BuildSegment(EscapeInputRecord& r) {
  const bool side = SavevarWallSide() == 0 && r.Lines.DrawnLeft != 0;
  if (BuildLineWallSegment(r.Lines, r.FirstSegment, r.P1, r.P2, side)) {
    SetSubState(r, kEscFirstPoint, true);
    return;
  }
  SetSubState(r, kEscNextPoint, false);
  r.P1 = r.P2;
  r.FirstSegment = 0;
}

// The segment P1 -> P2 of a line wall: the first one of a run asks for its
// side first where the alignment needs one.
void LineWallSegment(EscapeInputRecord& r) {
  if (!r.FirstSegment) {
    BuildSegment(r);
    return;
  }
  const int32_t mode = SavevarWallCleanup();
  if (mode == 1) wrterri(kMsgCleanupTee, true);
  if (mode == 2) wrterri(kMsgCleanupCap, true);
  const int32_t align = SavevarWallSide();
  if (align == 1 || align == 2) {
    if (SavevarWallLineset() == 3 || SavevarFaceOverride()) {
      DrawTempLine(r.P1, r.P2, true);
      SetSubState(r, kEscLineWallSide, false);
      return;
    }
    BuildSegment(r);
    return;
  }
  DrawTempLine(r.P1, r.P2, true);
  SetSubState(r, kEscLineWallFace, false);
}

void FinishRun(EscapeInputRecord& r) {
  if (!r.FirstSegment && r.WallsMode == 1 &&
      (!RunIsShort(r.Lines.RunFirst, r.Lines.RunLatest) || SavevarWallCleanup() == 2))
    FinishRunEnd(r.Lines, true);
}

int32_t NextPoint(EscapeInputRecord& r, void* args, const PointRequest& req) {
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (key == kKeyExitCode) {
      FinishRun(r);
      SetSubState(r, kEscFirstPoint, true);
    } else if (isFnKey(key))
      return EndWithKey(r, args, key, true);
    return AskRootLines(r, args);
  }
  // Each line is one step of its own.
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  UndoSetStopPoint(undo);
  r.P2 = RequestPointRootLines(req);
  r.Lines.RunLatest = r.P2;
  if (!ClickAccepted()) return AskRootLines(r, args);
  if (samepnt2(r.P2, r.P1, kSamePointTol)) {
    if (r.WallsMode == 1 && SavevarWallCleanup() == 2) FinishRunEnd(r.Lines, !r.FirstSegment);
    SetSubState(r, kEscFirstPoint, true);
    return AskRootLines(r, args);
  }
  if (r.WallsMode == 1) {
    LineWallSegment(r);
  } else {
    AddPlainLine(r.P1, r.P2, StateRec.props);
  }
  if (r.SubState == kEscNextPoint) {
    r.FirstSegment = 0;
    r.P1 = r.P2;
    if (undo) undo->SetStepName(msg_get(r.WallsMode == 1 ? kMsgStepLineWalls : kMsgStepLines));
  }
  return AskRootLines(r, args);
}

// The side of a run's first line wall: a click gives it, a key gives up the
// segment.
int32_t LineWallSide(EscapeInputRecord& r, void* args, const PointRequest& req) {
  DrawTempLine(r.P1, r.P2, false);
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (key == kKeyExitCode)
      SetSubState(r, kEscFirstPoint, true);
    else if (isFnKey(key))
      return EndWithKey(r, args, key, true);
    return AskRootLines(r, args);
  }
  const bool left = crossz(r.P1, r.P2, RequestPointRootLines(req)) > 0.0;
  if (r.SubState == kEscLineWallFace) {
    r.Lines.DrawnLeft = left ? 1 : 0;
    r.Lines.Flip = r.Lines.DrawnLeft == (SavevarWallSide() == 0 ? 1 : 0) ? 1 : 0;
  } else {
    r.Lines.Flip = left ? 1 : 0;
  }
  BuildSegment(r);
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(msg_get(kMsgStepLineWalls));
  return AskRootLines(r, args);
}

// The first point of a smart-wall run: only on a layer that may change.
int32_t WallFirstPoint(EscapeInputRecord& r, void* args, const PointRequest& req) {
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (isFnKey(key) || in_flag_get() == 0) return EndWithKey(r, args, key, false);
    r.RestoreLabels = LabelsNeedRestore(key) ? 1 : 0;
    return AskRootLines(r, args);
  }
  if (!lyr_writablecur()) {
    wrterri(kMsgLayerLocked, true);
    return AskRootLines(r, args);
  }
  if (!ClickAccepted()) return AskRootLines(r, args);
  r.P1 = RequestPointRootLines(req);
  const NewWallPointDefaults d = WallPointDefaults();
  r.Smart.JoinAtStart = d.JoinEnd;
  r.Smart.TeeAtStart = d.TeeEnd;
  r.Smart.CodeAtStart = d.EndCode;
  SetSubState(r, kEscWallNextPoint, false);
  r.FirstSegment = 1;
  Cursor().ref_point = r.P1;
  return AskRootLines(r, args);
}

int32_t WallNextPoint(EscapeInputRecord& r, void* args, const PointRequest& req) {
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (key == kKeyExitCode) {
      SetSubState(r, kEscWallFirstPoint, true);
      RestoreJoinDefaults(r.Smart);
    } else if (isFnKey(key)) {
      return EndWithKey(r, args, key, true);
    }
    return AskRootLines(r, args);
  }
  if (!ClickAccepted()) return AskRootLines(r, args);
  const point p = RequestPointRootLines(req);
  if (r.FirstSegment) {
    if (samepnt2(p, r.P1, kSamePointTol)) return AskRootLines(r, args);
    r.P2 = p;
    const NewWallPointDefaults d = WallPointDefaults();
    r.Smart.JoinAtEnd = d.JoinEnd;
    r.Smart.TeeAtEnd = d.TeeEnd;
    r.Smart.CodeAtEnd = d.EndCode;
    DrawTempLine(r.P1, r.P2, true);
    SetSubState(r, kEscWallSide, false);
    return AskRootLines(r, args);
  }
  // Each wall is one step of its own.
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  UndoSetStopPoint(undo);
  NextWallPoint(r.Smart, r.P1, p);
  return AskRootLines(r, args);
}

int32_t WallSide(EscapeInputRecord& r, void* args, const PointRequest& req) {
  DrawTempLine(r.P1, r.P2, false);
  if (req.kind != 0) {
    const int32_t key = req.key;
    RestoreJoinDefaults(r.Smart);
    if (key == kKeyExitCode) {
      SetSubState(r, kEscWallFirstPoint, true);
      RestoreJoinDefaults(r.Smart);
    } else if (isFnKey(key)) {
      return EndWithKey(r, args, key, true);
    }
    return AskRootLines(r, args);
  }
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  UndoSetStopPoint(undo);
  SetSubState(r, kEscWallNextPoint, false);
  r.FirstSegment = 0;
  FirstWallFromSide(r.Smart, r.P1, r.P2, RequestPointRootLines(req));
  if (undo) undo->SetStepName(msg_get(kMsgStepWall));
  return AskRootLines(r, args);
}

// The menu number of the state that asked for this one.
int32_t CallerMenu() {
  MStateHeader h;
  std::memcpy(&h, MStateArena() + MState().mstate_frame, sizeof h);
  return h.prev_menu;
}

}  // namespace

bool LabelsNeedRestore(int32_t key) {
  struct Keep {
    int32_t button;
    int32_t label;
    int32_t key;        // 0: any
    int32_t menuFirst;  // 0: any
    int32_t menuLast;
  };
  static constexpr Keep kKeep[] = {
      {15, 1321, 524, 0, 0},    {16, 1322, 536, 0, 0},       {15, 404, 524, 0, 0},
      {16, 406, 536, 0, 0},     {8, 1512, 0, 1062, 1063},    {9, 1513, 0, 1064, 1065},
  };
  for (const Keep& k : kKeep) {
    if (k.key != 0 && key != k.key) continue;
    if (k.menuFirst != 0) {
      const int32_t m = CallerMenu();
      if (m < k.menuFirst || m > k.menuLast) continue;
    }
    if (lbl_caption_get(k.button) == lbl_caption(k.label)) return false;
  }
  return true;
}

namespace {

constexpr int32_t kMsgNoSymbolInThisView = 1590;

// A click while the browser has a symbol waiting places that symbol, and
// so does a click in the shown template window that of its cell: the run so
// far ends, and the state comes back to where it was once the placement
// returns. False when no symbol waits and the click is not in the template.
bool PlaceWaitingClick(EscapeInputRecord& r, const PointRequest& req, int32_t& next) {
  if (req.kind != 0) return false;
  const bool waiting = PickSources().SymbolWaiting();
  if (!waiting && PickSources().TemplatePickMode() != 1) return false;
  const int32_t view = SvViewMode();
  if (view != 0 && !IsParallelViewMode(view)) {
    wrterri(kMsgNoSymbolInThisView, true);
    next = kResultAgain;
    return true;
  }
  lyr_endgroup(SavevarCurrentLayer());
  r.ReturnState = r.SubState;
  r.SavedAnchor = getrubpnt();
  r.SubState = kEscSymbolPlace;
  next = kResultDone;
  if (!waiting || !PlaceWaitingSymbol(RequestPointRootLines(req), &r.Place, &next))
    PlaceTemplateSymbol(RequestPointRootLines(req), &r.Place, &next);
  return true;
}

// The placement returned: back to the sub-state it interrupted; a function
// key that ended it ends this state too.
int32_t SymbolPlaced(EscapeInputRecord& r, void* args) {
  setrubpnt(r.SavedAnchor);
  r.SubState = r.ReturnState;
  int32_t key = 0;
  std::memcpy(&key, r.Place.reserved, sizeof key);
  if (key != kKeyExitCode && isFnKey(key)) return EndWithKey(r, args, key, true);
  return AskRootLines(r, args);
}

}  // namespace

int32_t EscapeInputState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(EscapeInputRecord);
    return kResultDone;
  }
  auto& r = *static_cast<EscapeInputRecord*>(*record);
  if (action == kActionCancel) {
    SetSubState(r, kEscEnd, true);
    return kResultDone;
  }
  if (action == kActionEnter) {
    lbl_save(r.SavedLabels);
    r.SavedLevel = lbl_level_num();
    std::string prompt;
    getmsgline(prompt);
    KeepPrompt(r, prompt);
    r.Smart.Wall = 0;
    r.EntrySmartWalls = SavevarSmartWalls() ? 1 : 0;
    r.EntryWallsMode = SavevarWallsOn();
    // The sets of a line-wall run start empty: what another command left
    // there is no line of this state's runs.
    ssClear(12);
    ssClear(9);
    SetSubState(r, SmartWallsOnRootLines() ? kEscWallFirstPoint : kEscFirstPoint, false);
    return AskRootLines(r, *args);
  }
  // Switching the walls switches ends the state; every wall of the run
  // whose end is known is stored by then. A function key that arrives then
  // still reaches the caller rather than being lost.
  const PointRequest req = r.Request;
  if ((SavevarSmartWalls() ? 1 : 0) != r.EntrySmartWalls || SavevarWallsOn() != r.EntryWallsMode) {
    if (r.SubState == kEscWallSide || r.SubState == kEscLineWallSide || r.SubState == kEscLineWallFace)
      DrawTempLine(r.P1, r.P2, false);
    const int32_t key = req.key;
    return EndWithKey(r, *args, req.kind != 0 && isFnKey(key) ? key : 0, true);
  }
  if (r.SubState == kEscSymbolPlace) return SymbolPlaced(r, *args);
  if (r.SubState == kEscFirstPoint || r.SubState == kEscNextPoint || r.SubState == kEscWallFirstPoint ||
      r.SubState == kEscWallNextPoint) {
    int32_t next = kResultDone;
    if (PlaceWaitingClick(r, req, next)) return next == kResultAgain ? AskRootLines(r, *args) : next;
  }
  switch (r.SubState) {
    case kEscFirstPoint:
      return FirstPoint(r, *args, req);
    case kEscNextPoint:
      return NextPoint(r, *args, req);
    case kEscLineWallSide:
    case kEscLineWallFace:
      return LineWallSide(r, *args, req);
    case kEscWallFirstPoint:
      return WallFirstPoint(r, *args, req);
    case kEscWallNextPoint:
      return WallNextPoint(r, *args, req);
    case kEscWallSide:
      return WallSide(r, *args, req);
    default:
      return EndWithKey(r, *args, 0, true);
  }
}

void getesc(EscapeRequest* rec, int32_t* next) { callGetesc(0, rec, next); }

void RegisterRootLines() {
  RegisterStateProc(kMenuEscapeInput, &EscapeInputState);
  KRVN_REGISTER_EXPORT("getesc", &getesc, "void getesc(EscapeRequest* rec, int32_t* next)");
}

}  // namespace krvn

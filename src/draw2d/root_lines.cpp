#include "draw2d/root_lines.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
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
point RequestPoint(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

void SetSubState(EscapeInputRecord& r, int32_t sub, bool endGroup) {
  r.SubState = sub;
  if (sub != kEscEnd && sub != kEscFirstPoint) return;
  Cursor().rubber_line = 0;
  if (endGroup) lyr_endgroup(SavevarCurrentLayer());
  if (sub == kEscFirstPoint) {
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

int32_t Ask(EscapeInputRecord& r, void* args) {
  if (r.SubState == kEscFirstPoint) {
    if (r.RestoreLabels) {
      lbl_restore(r.SavedLabels, true);
      if (r.SavedLevel) lbl_level_num_set(r.SavedLevel);
    }
    OwnPrompt(r, args, SvViewMode() == 0 ? kMsgEscapePromptPlan : kMsgEscapePromptView);
  } else {
    Cursor().ref_point = r.P1;
    Cursor().rubber_line = 1;
    OwnPrompt(r, args, kMsgLinesNextPoint);
  }
  int32_t next = kResultDone;
  callGetpoint(kPickKeepView, &r.Request, 1, &next);
  return next;
}

// The key ends the state and goes back to the caller.
int32_t EndWithKey(EscapeInputRecord& r, void* args, int32_t key, bool endGroup) {
  SetSubState(r, kEscEnd, endGroup);
  WriteKeyCode(args, key);
  return kResultDone;
}

// What every click must pass before it counts. A symbol waiting in the
// browser would be placed here; its placement state does not exist yet.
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
    return Ask(r, args);
  }
  if (ClickAccepted()) {
    r.P1 = RequestPoint(req);
    // Walls drawn as lines come with the architectural objects: until then
    // every chain is plain lines.
    r.WallsMode = 0;
    SetSubState(r, kEscNextPoint, false);
  }
  return Ask(r, args);
}

int32_t NextPoint(EscapeInputRecord& r, void* args, const PointRequest& req) {
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (key == kKeyExitCode)
      SetSubState(r, kEscFirstPoint, true);
    else if (isFnKey(key))
      return EndWithKey(r, args, key, true);
    return Ask(r, args);
  }
  // Each line is one step of its own.
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  UndoSetStopPoint(undo);
  r.P2 = RequestPoint(req);
  if (!ClickAccepted()) return Ask(r, args);
  if (samepnt2(r.P2, r.P1, kSamePointTol)) {
    SetSubState(r, kEscFirstPoint, true);
    return Ask(r, args);
  }
  AddPlainLine(r.P1, r.P2, StateRec.props);
  r.FirstSegment = 0;
  r.P1 = r.P2;
  if (undo) undo->SetStepName(msg_get(kMsgStepLines));
  return Ask(r, args);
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

bool AddPlainLine(const point& p, const point& q, const EntProps& props) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  point a = p;
  point b = q;
  a.z = SavevarZBase();
  b.z = SavevarZHeight();
  e.line.p1 = a;
  e.line.p2 = b;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  ent_draw_dl(e, 1, false);
  return true;
}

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
    SetSubState(r, kEscFirstPoint, false);
    return Ask(r, *args);
  }
  const PointRequest req = r.Request;
  switch (r.SubState) {
    case kEscFirstPoint:
      return FirstPoint(r, *args, req);
    case kEscNextPoint:
      return NextPoint(r, *args, req);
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

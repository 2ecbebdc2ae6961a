#include "draw2d/linkline.h"

#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"

namespace krvn {

namespace {

constexpr int32_t kLabelUnlink = 570;
constexpr int32_t kCaptionLink = 12;
constexpr int32_t kPromptUnlink = 1453;
constexpr int32_t kPromptLink = 338;
constexpr int32_t kMsgUnlinkOn = 1451;
constexpr int32_t kMsgUnlinkOff = 1452;
constexpr int32_t kSetHighlight = 10;

bool IsWallLine(const EntRecord& e) { return WallTag(e) == kLinkWallLineTag; }

void EndUndo(LinkState& r) {
  if (!r.undoOpen) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  UndoEndNested(undo, r.undoToken);
  UndoSetStopPoint(undo);
  r.undoOpen = 0;
}

void Unhighlight() {
  if (ssLength(kSetHighlight) > 0) ssHilite(kSetHighlight, false, true, false, true);
  ssClear(kSetHighlight);
}

// The chosen entities join the pending set; a wall line is refused.
void Collect(LinkState& r) {
  if (!lyr_writablecur()) return;
  ShowBusyCursor(true);
  mode_lyrlocked(r.mode, false);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.mode); ent_get(e, a, false);) {
    ent_next(a, e, r.mode);
    if (IsWallLine(e)) {
      wrterri(kMsgWallLineRefused, true);
      continue;
    }
    if (ssLength(kSetLinkPending) == 0 && !r.undoOpen) {
      UndoBeginNested(GetCurrentUndoBuf(), r.undoToken);
      r.undoOpen = 1;
    }
    // The entity leaves its group: the one before it closes that group.
    const lgl_addr prev = e.prev;
    TKVAddrSpace* space = ActiveAddrSpace();
    const lgl_addr at = e.addr;
    if (ent_isgrpend(space, at) && !isnil(prev)) ent_setgrpendin(space, prev, true);
    ssAdd(kSetLinkPending, e);
    ssAdd(kSetHighlight, e);
    ++count;
  }
  ShowBusyCursor(false);
  if (ssLength(kSetHighlight) > 0) ssHilite(kSetHighlight, true, false, false, true);
  wrtcountmsg(count);
}

}  // namespace

bool link_set(lgl_addr layer, int32_t& count, bool unlink, int32_t set) {
  count = 0;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!lyr_writable(layer, space)) return false;
  if (!unlink) lyr_endgroup(layer);
  LyrRecord scratch;
  if (!lyr_initin(scratch)) {
    wrterri(kMsgNoScratchLayer, true);
    return false;
  }
  ShowBusyCursor(true);
  ModeRecord m;
  mode_init(m);
  mode_ss(m, set);
  mode_lyrlocked(m, false);
  // The walk is collected first: moving an entity changes the chains it
  // would walk.
  std::vector<lgl_addr> members;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    const lgl_addr own = e.addr;
    members.push_back(own);
  }
  for (const lgl_addr at : members) {
    if (!ent_get(e, at, false)) continue;
    if (IsWallLine(e)) {
      wrterri(kMsgWallLineRefused, true);
      continue;
    }
    ++count;
    ent_setgrpendin(space, at, false);
    const lgl_addr onLayer = e.layer;
    if (eq_lgl_addr(onLayer, layer)) {
      if (!ent_movelyr(e, scratch.addr)) continue;
    }
    if (unlink) lyr_endgroup(layer);
    if (!ent_movelyr(e, layer)) continue;
    if (unlink) lyr_endgroup(layer);
    else ent_setgrpendin(space, at, false);
  }
  if (!unlink) lyr_endgroup(layer);
  lyr_erase(scratch);
  ShowBusyCursor(false);
  return true;
}

bool link_flush(LinkState& r) {
  if (ssLength(kSetLinkPending) == 0) {
    EndUndo(r);
    return false;
  }
  int32_t count = 0;
  const lgl_addr layer = SavevarCurrentLayer();
  link_set(layer, count, r.unlink != 0, kSetLinkPending);
  lyr_endgroup(layer);
  wrtcountmsg(count);
  ssClear(kSetLinkPending);
  Unhighlight();
  EndUndo(r);
  return true;
}

int32_t linkline_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LinkState);
    return kResultDone;
  }
  auto& r = *static_cast<LinkState*>(*record);
  switch (action) {
    case kActionEnter:
      r.unlink = 0;
      r.subState = 1;
      ssClear(kSetLinkPending);
      break;
    case kActionCancel:
      r.subState = 0;
      break;
    default:
      if (r.request.result == 0) {
        Collect(r);
      } else if (r.request.key == kKeyF1 + 9) {
        link_flush(r);
        bool on = r.unlink != 0;
        msgtoggle(on, kMsgUnlinkOn, kMsgUnlinkOff);
        r.unlink = on ? 1 : 0;
      } else if (r.request.key == kKeyExitCode) {
        if (!link_flush(r)) r.subState = 0;
      }
      break;
  }
  if (r.subState == 0) {
    link_flush(r);
    return kResultDone;
  }
  Lblsinit();
  lblsetti(10, kLabelUnlink, r.unlink != 0);
  wrtlvli(r.unlink ? kLabelUnlink : kCaptionLink);
  int32_t next = kResultWait;
  callSelEntsMsg(r.unlink ? kPromptUnlink : kPromptLink, &r.mode, r.fence, &r.request, &next);
  return next;
}

void RegisterLinklineState() { RegisterStateProc(kMenuLinkline, &linkline_state); }

}  // namespace krvn

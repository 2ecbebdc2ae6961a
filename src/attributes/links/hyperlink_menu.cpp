#include "attributes/links/hyperlink_menu.h"

#include <string>

#include "attributes/links/entity_links.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"

namespace krvn {

namespace {

constexpr int32_t kHyperlinkMenuEnd = 0;
constexpr int32_t kAttach = 1;
constexpr int32_t kHyperlinkMenuShow = 2;

bool PickOnLayersOn(const PointRequest& pick, EntRecord& e) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  return ent_pick_near(e, point{pick.point[0], pick.point[1], pick.point[2]}, m, 0, true);
}

bool HasLink(const EntRecord& e, uint8_t kind, AtrRecord& a) {
  return atr_findin(AddrSpaceFromId(e.space), e.atrfirst, LinkAttrName(kind), a);
}

void Attach(HyperlinkState& s) {
  EntRecord e;
  if (!PickOnLayersOn(s.pick, e)) return;
  ssClear(kSelSetContext);
  ssAdd(kSelSetContext, e);
  hi_lite(true, e, false, false);
  MyBitBlast();
  // The link editor's change is a step of its own.
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  UndoSetStopPoint(buf);
  TInputForm form;
  if (s.kind == kLinkKindFile) EditFileLink(form);
  else if (s.kind == kLinkKindView) EditViewLink(form);
  else EditUrlLink(form);
  UndoSetStopPoint(buf);
}

void FindLinked(HyperlinkState& s) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  TKVAddrSpace* space = AddrSpaceFromId(m.space);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  std::vector<EntRecord> linked;
  for (ent_first(a, m); !isnil(a) && ent_getin(e, space, a, false);) {
    ent_next(a, e, m);
    AtrRecord r;
    if (HasLink(e, s.kind, r)) linked.push_back(e);
  }
  for (EntRecord& l : linked) {
    hi_lite(true, l, true, false);
    ++count;
  }
  wrterr(msg_get(kMsgLinkedCount) + std::to_string(count), true);
  s.state = kHyperlinkMenuShow;
}

void ShowHyperlinkMenu(HyperlinkState& s) {
  EntRecord e;
  AtrRecord a;
  if (PickOnLayersOn(s.pick, e) && HasLink(e, s.kind, a))
    wrterr(AtrString(a), true);
  else
    wrterri(kMsgNoLink, true);
}

void ContinueHyperlinkMenu(HyperlinkState& s) {
  const bool point = s.pick.kind == 0;
  const int32_t fn = s.pick.fnKey;
  if (s.state == kAttach) {
    if (point) Attach(s);
    else if (fn == 8) s.kind = kLinkKindUrl;
    else if (fn == 9) s.kind = kLinkKindFile;
    else if (fn == 10) s.kind = kLinkKindView;
    else if (fn == 15) FindLinked(s);
    else if (s.pick.key == kKeyExitCode) {
      unhilite_all(true, true, false);
      MyBitBlast();
      s.state = kHyperlinkMenuEnd;
    }
  } else if (s.state == kHyperlinkMenuShow) {
    if (point) ShowHyperlinkMenu(s);
    else if (s.pick.key == kKeyExitCode) {
      unhilite_all(true, true, false);
      s.state = kAttach;
    }
  }
}

int32_t DisplayHyperlinkMenu(HyperlinkState& s) {
  int32_t next = kResultDone;
  if (s.state == kAttach) {
    wrtlvli(kLabelHyperlink);
    lblsinit1();
    lblsetti(8, kLabelUrlLink, s.kind == kLinkKindUrl);
    lblsetti(9, kLabelFileLink, s.kind == kLinkKindFile);
    lblsetti(10, kLabelViewLink, s.kind == kLinkKindView);
    Lblseti(15, kLabelFindLinks);
    Lblseti(20, kExitLabel);
    lblson1();
    wrtmsg(msg_get(kMsgLinkPick1), false);
    wrtmsg(msg_get(kMsgLinkPick2), false);
    wrtmsg(msg_get(kMsgLinkPick3), false);
    wrtmsg(msg_get(kMsgLinkPick4), false);
    callGetpoint(5, &s.pick, 0, &next);
    return next;
  }
  if (s.state == kHyperlinkMenuShow) {
    lblsinit1();
    Lblseti(20, kExitLabel);
    lblson1();
    wrtmsgi(kMsgLinkShowPick, false);
    callGetpoint(5, &s.pick, 0, &next);
    return next;
  }
  ssClear(kSelSetContext);
  unhilite_all(true, true, false);
  return kResultDone;
}

}  // namespace

const char* LinkAttrName(uint8_t kind) {
  return kind == kLinkKindFile ? kLinkFile : kind == kLinkKindView ? kLinkView : kLinkUrl;
}

int32_t HyperlinkMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(HyperlinkState));
    return kResultDone;
  }
  auto& s = *static_cast<HyperlinkState*>(*record);
  switch (action) {
    case kActionEnter:
      s.state = kAttach;
      s.kind = kLinkKindUrl;
      break;
    case kActionCancel:
      ssClear(kSelSetContext);
      s.state = kHyperlinkMenuEnd;
      return kResultDone;
    default:
      ContinueHyperlinkMenu(s);
      break;
  }
  return DisplayHyperlinkMenu(s);
}

void RegisterHyperlinkStates() { RegisterStateProc(kMenuHyperlink, &HyperlinkMenu); }

}  // namespace krvn

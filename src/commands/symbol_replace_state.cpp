#include "commands/symbol_replace_state.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_insert_state.h"
#include "commands/symbol_reload_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr int32_t kSymbolReplaceStateStepEnd = 0;
constexpr int32_t kStepOld = 1;
constexpr int32_t kStepNew = 2;
constexpr int32_t kSymbolReplaceStateStepSelect = 3;
constexpr int32_t kLevelReplace = 573;
constexpr int32_t kLabelAnySymbol = 568;
constexpr int32_t kLabelWholeScope = 569;
constexpr int32_t kLabelBack = 1403;
constexpr int32_t kSymbolReplaceStateLabelExit = 233;
constexpr int32_t kKeyF8 = kKeyF1 + 7;
constexpr size_t kCountTextWidth = 81;

void ShowSymbolReplaceState(TemplateReplaceStateRec& s, int32_t& next) {
  switch (s.step) {
    case kStepOld:
      wrtlvli(kLevelReplace);
      Lblsinit();
      Lblseti(1, kLabelAnySymbol);
      Lblseti(20, kSymbolReplaceStateLabelExit);
      lblson(true);
      wrtmsgi(kPromptReplaceWhich, true);
      menuSub403(&s.old, &s.request.pick, &next);
      break;
    case kStepNew:
      wrtmsg(msg_get(kMsgReplaceNewLead) + SymName(s.old) + msg_get(kMsgReplaceTail), true);
      wrtlvli(kLevelReplace);
      Lblsinit();
      Lblseti(20, kSymbolReplaceStateLabelExit);
      lblson(true);
      menuSub403(&s.repl, &s.request.pick, &next);
      break;
    case kSymbolReplaceStateStepSelect: {
      // Only on the way in: asked again after a replacement, the error
      // line keeps the count it reports.
      if (s.announce) wrterr(msg_get(kMsgReplaceOldLead) + SymName(s.old) + msg_get(kMsgReplaceTail), true);
      s.announce = 0;
      wrtlvli(kLevelReplace);
      Lblsinit();
      Lblseti(8, kLabelWholeScope);
      Lblseti(10, kLabelBack);
      lblson(true);
      callSelEnts(msg_get(kMsgReplaceSelect) + SymName(s.repl), &s.mode, s.fence, &s.request.select, &next);
      break;
    }
    default: break;
  }
}

void PickAnswered(TemplateReplaceStateRec& s, bool first) {
  const SymPickRequest& r = s.request.pick;
  if (r.kind == 0) {
    s.step = first ? kStepNew : kSymbolReplaceStateStepSelect;
    s.announce = 1;
    return;
  }
  if (r.key == kKeyExitCode) {
    s.step = first ? kSymbolReplaceStateStepEnd : kStepOld;
  } else if (first && r.key == kKeyF1) {
    s.any = 1;
    s.step = kStepNew;
  }
}

void SelectAnsweredSymbolReplaceState(TemplateReplaceStateRec& s) {
  const SelEntsRec& r = s.request.select;
  if (r.result == 0) {
    ReplaceInstances(s.mode, s.old, s.repl, s.any != 0);
    return;
  }
  switch (r.key) {
    case kKeyF8: {
      ModeRecord scope;
      mode_init1(scope);
      ReplaceInstances(scope, s.old, s.repl, s.any != 0);
      break;
    }
    case kKeyF10: s.step = kStepOld; break;
    case kKeyExitCode: s.step = kSymbolReplaceStateStepEnd; break;
    default: break;
  }
}

}  // namespace

bool ReplaceInstance(EntRecord& instance, const SymRec& repl) {
  Display().EntDrawDl(instance, 0, true);
  EntRecord changed = instance;
  EntSymbol sym = changed.sym;
  sym.symname.set(SymName(repl));
  changed.sym = sym;
  if (!ent_update(changed)) {
    Display().EntDrawDl(instance, 1, true);
    return false;
  }
  instance = changed;
  Display().EntDrawDl(instance, 1, true);
  return true;
}

int32_t ReplaceInstances(ModeRecord& mode, const SymRec& old, const SymRec& repl, bool any) {
  mode_enttype(mode, kEntSymbol);
  mode_lyrlocked(mode, false);
  const std::string oldName = SymName(old), newName = SymName(repl);
  // The walk first, the changes after: a rewritten instance may move in
  // its chain, and the walk must meet every instance once.
  std::vector<lgl_addr> found;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (e.kind != kEntSymbol) continue;
    const std::string name = EntSymbol{e.sym}.symname.str();
    const bool qualifies = any ? !SymbolNameMatch(name, newName) : SymbolNameMatch(name, oldName);
    if (qualifies) found.push_back(e.addr);
  }
  int32_t count = 0;
  if (!found.empty()) UndoSetStopPoint(GetCurrentUndoBuf());
  for (const lgl_addr& at : found) {
    if (ent_get(e, at, false) && ReplaceInstance(e, repl)) ++count;
  }
  std::string text = std::to_string(count) + msg_get(count == 1 ? kMsgReplacedOne : kMsgReplacedMany);
  if (text.size() > kCountTextWidth) text.resize(kCountTextWidth);
  wrterr(text, true);
  return count;
}

int32_t TemplateReplaceSymbol(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateReplaceStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateReplaceStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kStepOld;
      s.any = 0;
      if (PickSources().PreviewContext()) {
        SymRec r;
        if (FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(PickSources().CurSymbolName()), r)) {
          s.old = r;
          s.step = kStepNew;
        }
      }
      break;
    case kActionCancel: s.step = kSymbolReplaceStateStepEnd; break;
    default:
      if (s.step == kStepOld || s.step == kStepNew) PickAnswered(s, s.step == kStepOld);
      else if (s.step == kSymbolReplaceStateStepSelect) SelectAnsweredSymbolReplaceState(s);
      break;
  }
  int32_t next = kResultDone;
  ShowSymbolReplaceState(s, next);
  return next;
}

void RegisterSymbolReplaceStates() { RegisterStateProc(kMenuTemplateReplace, &TemplateReplaceSymbol); }

}  // namespace krvn

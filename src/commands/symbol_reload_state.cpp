#include "commands/symbol_reload_state.h"

#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_pick_sources.h"
#include "core/key_queue.h"
#include "core/settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

namespace {

enum ReloadStep : int32_t {
  kStepEnd = 0,
  kStepPick = 1,
  kStepAsk = 2,
  kStepLoad = 4,
  kStepAllAsk = 6,
  kStepAllLoad = 7,
  kStepEscape = 9,
  kStepPreview = 10,
};
constexpr int32_t kLevelReload = 579;
constexpr int32_t kLabelAll = 569;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kMsgQuestionEnd = 678;
constexpr int32_t kMsgSentenceEnd = 278;
constexpr int32_t kPickMode = 5;

// The instance at a, and the address of the one after it; false at the end.
bool InstanceAt(TemplateReloadStateRec& s, lgl_addr a) {
  EntRecord e;
  if (isnil(a) || !ent_get(e, a, false)) return false;
  lgl_addr next = a;
  ent_next(next, e, s.mode);
  s.nextInstance = next;
  Display().EntDrawDl(e, 0, true);
  s.name.set(InstanceSymbolName(e));
  return true;
}

void Ask(TemplateReloadStateRec& s, int32_t& next) {
  switch (s.step) {
    case kStepPick:
      wrtlvli(kLevelReload);
      Lblsinit();
      Lblseti(1, kLabelAll);
      Lblseti(20, kLabelExit);
      lblson(true);
      wrtmsgi(kPromptReloadCell, true);
      callGetpoint(kPickMode, &s.request.point, 0, &next);
      break;
    case kStepAsk:
      wrtmsg(msg_get(kPromptReloadAsk) + s.name.str() + msg_get(kMsgQuestionEnd), true);
      callAnswer(0, &s.request.answer, &next);
      break;
    case kStepAllAsk:
      wrtmsgi(kPromptReloadAll, true);
      callAnswer(0, &s.request.answer, &next);
      break;
    case kStepLoad:
    case kStepAllLoad:
      if (s.name.str().empty()) callNone(&next);
      else menuSym411(&s.sym, s.name.str(), 1, &s.request.load, &next);
      break;
    case kStepEscape: callGlobalesc(s.request.point.key, &s.request.escape, &next); break;
    case kStepPreview: callNone(&next); break;
    default: break;
  }
}

void PointAnswered(TemplateReloadStateRec& s) {
  const PointRequest& r = s.request.point;
  if (r.kind == 0) {
    if (!TemplateWindowState.cursorInTemplate) {
      wrterri(kMsgTemplateNoCell, true);
      return;
    }
    std::string name;
    const point at{r.point[0], r.point[1], r.point[2]};
    s.cell = PickSources().TemplateSymbolAt(at, name);
    if (s.cell >= 0 && LookupSymbolNamed(name, s.sym)) {
      s.name.set(name);
      s.step = kStepAsk;
    }
    return;
  }
  if (r.key == kKeyF1) {
    s.step = kStepAllAsk;
  } else if (r.key == kKeyExitCode) {
    s.step = kStepEnd;
  } else {
    s.returnStep = kStepPick;
    s.step = kStepEscape;
  }
}

void StartReload(TemplateReloadStateRec& s) {
  RedrawSymbolInstances(s.name.str(), 0);
  s.step = kStepLoad;
}

void Loaded(TemplateReloadStateRec& s) {
  RedrawSymbolInstances(s.name.str(), 1);
  if (s.fromTemplate) {
    s.step = kStepPick;
  } else {
    LayerSymbolWindows().SymbolBrowserRefresh();
    s.step = kStepEnd;
  }
}

void StartReloadAll(TemplateReloadStateRec& s) {
  Lblsinit();
  lblson(true);
  wrtmsgi(kPromptReloadingAll, true);
  SymbolInstanceMode(s.mode, true);
  lgl_addr a;
  ent_first(a, s.mode);
  if (InstanceAt(s, a)) {
    s.step = kStepAllLoad;
    return;
  }
  RedrawAllInstances(1);
  s.step = kStepEnd;
}

// One instance's symbol loaded: report a failure, go on with the next.
void LoadedOneOfAll(TemplateReloadStateRec& s) {
  if (!s.name.str().empty() && SymLoadResult(s.request.load) != 0)
    wrterr(msg_get(kMsgReloadFailed) + s.name.str() + msg_get(kMsgSentenceEnd), true);
  if (InstanceAt(s, s.nextInstance)) return;
  RedrawAllInstances(1);
  s.step = kStepEnd;
}

}  // namespace

int32_t TemplateReloadSymbol(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateReloadStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateReloadStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      s.cell = -1;
      if (PickSources().PreviewContext()) {
        s.fromTemplate = 0;
        const std::string name = PickSources().CurSymbolName();
        s.name.set(name);
        s.step = LookupSymbolNamed(name, s.sym) ? kStepPreview : kStepEnd;
      } else {
        s.fromTemplate = 1;
        s.step = kStepPick;
      }
      break;
    case kActionCancel: s.step = kStepEnd; break;
    default:
      switch (s.step) {
        case kStepPick: PointAnswered(s); break;
        case kStepAsk:
          if (s.request.answer.answer) StartReload(s);
          else s.step = kStepPick;
          break;
        case kStepPreview: StartReload(s); break;
        case kStepLoad: Loaded(s); break;
        case kStepAllAsk:
          if (s.request.answer.answer) StartReloadAll(s);
          else s.step = kStepPick;
          break;
        case kStepAllLoad: LoadedOneOfAll(s); break;
        case kStepEscape: s.step = s.returnStep; break;
        default: break;
      }
      break;
  }
  int32_t next = kResultDone;
  Ask(s, next);
  return next;
}

void RegisterSymbolReloadStates() { RegisterStateProc(kMenuTemplateReload, &TemplateReloadSymbol); }

}  // namespace krvn

#include "files/xref_bind_menu.h"

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "files/xref_bind.h"

namespace krvn {

namespace {

int32_t g_result = 0;
uint8_t g_flag = 0;

void ClearResult() {
  g_result = 0;
  g_flag = 0;
}

void ConvertSelected(BindXrefsState& s) {
  ClearResult();
  ShowBusyCursor(true);
  ModeRecord m = s.mode;
  mode_lyrlocked(m, false);
  mode_enttype(m, kEntXRef);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && g_result != -1 && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntXRef) continue;
    // Shown once highlighted so that the user sees which one is converted.
    hi_lite(true, e, false, false);
    hi_lite(false, e, false, true);
    g_result = xref_to_symbol(e);
    if (g_result != 0) {
      ent_draw_dl(e, 1, true);
      continue;
    }
    EntRecord fresh;
    if (ent_get(fresh, e.addr, false)) {
      ent_draw_dl(fresh, 0, true);
      ent_del(fresh);
    }
    ClearResult();
  }
  ShowBusyCursor(false);
}

}  // namespace

int32_t& XrefConversionResult() { return g_result; }
uint8_t& XrefConversionFlag() { return g_flag; }

void BindXrefsLabels() {
  Lblsinit();
  Lblseti(20, kLabelExit);
}

int32_t BindXrefsKey(BindXrefsState& s, int32_t key) {
  if (key == kKeyExitCode) s.step = 0;
  return s.step;
}

int32_t BindXrefsMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(BindXrefsState));
    return kResultDone;
  }
  auto& s = *static_cast<BindXrefsState*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = 1;
      break;
    case kActionCancel:
      s.step = 0;
      return kResultDone;
    default:
      if (s.step == 1) {
        if (s.request.result == 0) ConvertSelected(s);
        else if (s.request.result == 2) BindXrefsKey(s, s.request.key);
      }
      break;
  }
  if (s.step != 1) return kResultDone;
  BindXrefsLabels();
  wrtlvli(kLevelBindXrefs);
  int32_t next = kResultDone;
  callSelEntsMsg(kMsgBindXrefsPrompt, &s.mode, s.fence, &s.request, &next);
  return next;
}

void RegisterBindXrefsStates() { RegisterStateProc(kMenuBindXrefs, &BindXrefsMenu); }

}  // namespace krvn

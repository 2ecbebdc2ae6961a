#include "commands/symbol_create_state.h"

#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/export_registry.h"
#include "layers_symbols/symbol_create.h"

namespace krvn {

namespace {

// The state keeps no record of its own beyond the size it reports.
constexpr int32_t kRecordSize = 4;

}  // namespace

int32_t SymCreateResult(const Sub409Request& r) {
  int32_t v = 0;
  std::memcpy(&v, r.reserved, sizeof v);
  return v;
}

int32_t SymCreateState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = kRecordSize;
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  auto& req = *static_cast<Sub409Request*>(*args);
  auto* sym = static_cast<SymRec*>(req.p);
  auto* mode = static_cast<ModeRecord*>(req.q);
  int32_t made = 0;
  if (sym && mode) {
    SymCreateOptions o;
    o.trackExtents = req.b1 != 0;
    o.adjustAnnotations = req.b2 != 0;
    o.clearAttributes = req.b3 != 0;
    o.deleteSources = req.b4 != 0;
    o.unhighlight = req.b5 != 0;
    o.unhighlightRecorded = req.b5 != 0;
    // The creation reads the drawing's layer option itself.
    o.layerOption = SavevarKeepLayerMaterial() ? 1 : 0;
    const point base{req.pt.x, req.pt.y, req.pt.z};
    made = symCreateFromMode(*sym, *mode, base, o, req.name.str()) ? 1 : 0;
  }
  std::memcpy(req.reserved, &made, sizeof made);
  return kResultDone;
}

void RegisterSymbolCreateStates() {
  RegisterStateProc(kMenuSymCreate, &SymCreateState);
  using CreateFn = bool (*)(const std::string&, ModeRecord&, point);
  KRVN_REGISTER_EXPORT("sym_create", static_cast<CreateFn>(&sym_create),
                       "bool sym_create(const std::string& name, ModeRecord& mode, point base)");
}

}  // namespace krvn

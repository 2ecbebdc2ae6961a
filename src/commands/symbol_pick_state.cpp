#include "commands/symbol_pick_state.h"

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/entity_pick.h"

namespace krvn {

namespace {

constexpr int32_t kStepEnd = 0;
constexpr int32_t kStepPick = 1;
constexpr int32_t kPickMode = 5;

// The instance nearest the point; its definition into the request.
bool PickInstance(SymPickRequest& req, point at) {
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkAllLayers);
  mode_enttype(mode, kEntSymbol);
  EntRecord e;
  if (!ent_pick_near(e, at, mode, 0, true) || e.kind != kEntSymbol) return false;
  SymRec def;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !sym_getin(space, def, e.sym.symaddr, false)) return false;
  if (req.sym) *req.sym = def;
  return true;
}

}  // namespace

int32_t SymPickState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymPickStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<SymPickStateRec*>(*record);
  auto& req = *static_cast<SymPickRequest*>(*args);
  switch (action) {
    case kActionEnter: s.step = kStepPick; break;
    case kActionCancel: s.step = kStepEnd; break;
    default:
      if (s.pick.kind == 0) {
        if (PickInstance(req, point{s.pick.point[0], s.pick.point[1], s.pick.point[2]})) {
          req.kind = 0;
          s.step = kStepEnd;
        }
      } else {
        req.kind = 2;
        req.key = s.pick.key;
        s.step = kStepEnd;
      }
      break;
  }
  if (s.step != kStepPick) return kResultDone;
  int32_t next = kResultDone;
  callGetpointNoSym(kPickMode, &s.pick, &next);
  return next;
}

void RegisterSymbolPickStates() { RegisterStateProc(kMenuSymPick, &SymPickState); }

}  // namespace krvn

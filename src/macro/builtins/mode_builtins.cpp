// The macro language's iteration modes and selection sets: a macro walks
// the drawing with a mode record held in its own memory (the legacy form,
// with its 36 fence points when it has a fence); each built-in reads the
// mode, changes or walks it through the drawing store and writes it back.
// Also here: moving everything a mode yields (also an export), and the
// sixteen selection sets with the active-set word of the drawing settings.
#include <algorithm>
#include <cstdint>
#include <string>

#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/export_registry.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "database/symbol_table.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/legacy_records.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/opcodes.h"
#include "macro/machine/record_transfers.h"

namespace krvn {

namespace {
namespace evm_modes {

constexpr int32_t kErrSsAdd = 1323;
constexpr int32_t kErrSsGetName = 1541;
constexpr int32_t kErrSsSetName = 1542;
constexpr int32_t kFencePoints = 36;
constexpr int32_t kAtrNameWidth = 12;
constexpr int32_t kSsNameWidth = 8;
constexpr int32_t kSsBitJoin = 0x8000;

using namespace evm_operands;

// Reads the mode at address, changes it and writes it back.
template <typename F>
void ChangeMode(int32_t address, F change) {
  if (Failed()) return;
  ModeRecord m{};
  evm_rdmode(m, address);
  if (Failed()) return;
  change(m);
  evm_wrmode(m, address);
}

void OpModeInit(int32_t&) {
  const int32_t address = PopAddr();
  ChangeMode(address, [](ModeRecord& m) {
    mode_init(m);
    m.walk = kWalkUnlocked + kWalkLayer;
  });
}
void OpModeInit1(int32_t&) {
  const int32_t address = PopAddr();
  ChangeMode(address, [](ModeRecord& m) {
    mode_init1(m);
    m.walk = kWalkUnlocked + (SavevarLayerSearch() ? kWalkLayersOn : kWalkLayer);
  });
}
void OpModeLyr(int32_t&) {
  const int32_t scope = evm_popint();
  const int32_t address = PopAddr();
  ChangeMode(address, [scope](ModeRecord& m) { mode_lyr(m, std::clamp(scope, 0, 255)); });
}
void OpModeLyrlocked(int32_t&) {
  const bool locked = evm_popbool();
  const int32_t address = PopAddr();
  ChangeMode(address, [locked](ModeRecord& m) { mode_lyrlocked(m, locked); });
}
void OpModeStp(int32_t&) {
  const int32_t address = PopAddr();
  ChangeMode(address, [](ModeRecord& m) { mode_stp(m); });
}
void OpMode1lyr(int32_t&) {
  const lgl_addr layer = evm_popaddr();
  const int32_t address = PopAddr();
  ChangeMode(address, [layer](ModeRecord& m) { mode_1lyr(m, layer); });
}
void OpModeBox(int32_t&) {
  const double y2 = evm_popreal();
  const double x2 = evm_popreal();
  const double y1 = evm_popreal();
  const double x1 = evm_popreal();
  const int32_t address = PopAddr();
  ChangeMode(address, [=](ModeRecord& m) { mode_box(m, x1, y1, x2, y2); });
}

// The fence the mode points at while it is written back: the points go
// into the macro's record after the mode, and the next read takes them
// into a list of the machine.
point g_fence_scratch[kFencePoints];

void BuiltinModeFence(int32_t&) {
  const int32_t n = std::clamp<int32_t>(evm_popint(), 0, kFencePoints);
  const int32_t pts = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  std::fill(std::begin(g_fence_scratch), std::end(g_fence_scratch), point{});
  evm_rdpnts36(pts, g_fence_scratch);
  ChangeMode(address, [n](ModeRecord& m) { mode_fence(m, g_fence_scratch, n); });
}
void OpModeEnttype(int32_t&) {
  const int32_t kind = evm_popint();
  const int32_t address = PopAddr();
  ChangeMode(address, [kind](ModeRecord& m) {
    if (kind >= 1 && kind <= 45) mode_enttype(m, kind);
  });
}
void OpModeEnts(int32_t&) {
  const int32_t e = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const EntRecord ent = ReadEnt(e);
  ChangeMode(address, [&ent](ModeRecord& m) { mode_ents(m, ent); });
}
void OpModeGroup(int32_t&) {
  const int32_t e = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  EntRecord ent = ReadEnt(e);
  ChangeMode(address, [&ent](ModeRecord& m) { mode_group(m, ent); });
  evm_wrent(ent, e);
}
void OpModeSym(int32_t&) {
  const int32_t s = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  SymRec sym{};
  evm_rdsym(sym, s);
  ChangeMode(address, [&sym](ModeRecord& m) { mode_sym(m, sym); });
}
void OpModeSs(int32_t&) {
  const int32_t set = evm_popint();
  const int32_t address = PopAddr();
  ChangeMode(address, [set](ModeRecord& m) {
    mode_ss(m, set);
    mode_lyrlocked(m, false);
  });
}
void OpModeAtr(int32_t&) {
  const EvmStringArg name = evm_popstrarg();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const std::string text = evm_rdstr(name.address, kAtrNameWidth);
  ChangeMode(address, [&text](ModeRecord& m) { mode_atr(m, text); });
}
void BuiltinModeIgnore(int32_t&) {
  const int32_t address = PopAddr();
  ChangeMode(address, [](ModeRecord& m) { mode_ignore(m); });
}

// ---- walking ----

void OpEntFirst(int32_t&) {
  const int32_t address = PopAddr();
  lgl_addr a;
  setnil(a);
  ChangeMode(address, [&a](ModeRecord& m) { ent_first(a, m); });
  if (!Failed()) evm_pushaddr(a);
}
// The walk steps on from the three links the last ent_get wrote into the
// macro's record (its own address, the next entity, its layer); the walk
// checks whatever it is handed as it checks a stored chain, so the rest of
// the record need not be converted for every step.
constexpr int32_t kLegacyEntNext = 30;
constexpr int32_t kLegacyEntLayer = 38;
EntRecord& WalkLinks() {
  static EntRecord links{};
  return links;
}

void OpEntNext(int32_t&) {
  const int32_t address = PopAddr();
  const int32_t e = PopAddr();
  if (Failed()) return;
  EntRecord& ent = WalkLinks();
  ent.addr = evm_rdaddr(e + kLegacyEntOwnAddr);
  ent.next = evm_rdaddr(e + kLegacyEntNext);
  ent.layer = evm_rdaddr(e + kLegacyEntLayer);
  if (Failed()) return;
  lgl_addr a;
  setnil(a);
  ChangeMode(address, [&](ModeRecord& m) { ent_next(a, ent, m); });
  if (!Failed()) evm_pushaddr(a);
}

void BuiltinMovemode(int32_t&) {
  const point delta = evm_rdpnt(PopAddr());
  const int32_t address = PopAddr();
  if (Failed()) return;
  ModeRecord m{};
  evm_rdmode(m, address);
  if (Failed()) return;
  evm_pushint(static_cast<int16_t>(movemode(m, delta.x, delta.y, delta.z)));
}

// Every entity of the mode through a fresh pipeline: b1 sets the view up
// and clears the display list first, b2 and b3 go to the drawing of each
// entity (display list, counting), option is the draw mode. The answer is
// the pipeline's break code.
void BuiltinDrawMode(int32_t&) {
  const int32_t option = evm_popint();
  const bool b3 = evm_popbool();
  const bool b2 = evm_popbool();
  const bool b1 = evm_popbool();
  const int32_t address = PopAddr();
  int32_t answer = 0;
  ChangeMode(address, [&](ModeRecord& m) {
    PipeCtx c;
    pipe_draw(c);
    answer = ent_pipe_scan(c, m, b1, option, b2, b3);
  });
  if (!Failed()) evm_pushint(static_cast<int16_t>(answer));
}

void BuiltinExtentsMode(int32_t&) {
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ModeRecord m{};
  evm_rdmode(m, address);
  if (Failed()) return;
  point mn{}, mx{};
  extents_mode(m, mn, mx);
  evm_wrpnt(lo, mn);
  evm_wrpnt(hi, mx);
}

// ---- selection sets ----

void OpSsClear(int32_t&) {
  const int32_t set = evm_popint();
  if (!Failed() && set >= 0 && set <= 15) ssClear(set);
}
void OpSsAdd(int32_t&) {
  const int32_t e = PopAddr();
  const int32_t set = evm_popint();
  if (Failed()) return;
  EntRecord ent = ReadEnt(e);
  if (Failed()) return;
  if (!ssAdd(set, ent)) evm_error(kErrSsAdd);
}
void OpSsDel(int32_t&) {
  const int32_t e = PopAddr();
  const int32_t set = evm_popint();
  bool removed = false;
  ChangeEnt(e, [&](EntRecord& ent) { removed = ssDel(set, ent); });
  if (!Failed()) evm_pushbool(removed);
}
void OpSsMember(int32_t&) {
  const int32_t e = PopAddr();
  const int32_t set = evm_popint();
  if (Failed()) return;
  const EntRecord ent = ReadEnt(e);
  if (!Failed()) evm_pushbool(ssMember(set, ent));
}
void OpSsLength(int32_t&) {
  const int32_t set = evm_popint();
  if (!Failed()) evm_pushint(static_cast<int16_t>(set >= 0 && set <= 15 ? ssLength(set) : 0));
}
void OpSsDelAll(int32_t&) {
  ChangeEnt(PopAddr(), [](EntRecord& ent) { ssDelAll(ent); });
}

void BuiltinSsActivate(int32_t&) {
  const int32_t set = evm_popint();
  if (Failed() || set < 0 || set > 7) return;
  const int32_t bits = SavevarSelSetBits();
  if (bits & (1 << set)) return;
  SetSavevarSelSetBits((bits & kSsBitJoin) | (1 << set));
  wrtss();
}
void BuiltinSsDeactivate(int32_t&) {
  const int32_t set = evm_popint();
  if (Failed() || set < 0 || set > 7) return;
  if (!(SavevarSelSetBits() & (1 << set))) return;
  SetSavevarSelSetBits(0);
  wrtss();
}
void BuiltinSsActive(int32_t&) {
  const int32_t bits = SavevarSelSetBits();
  int16_t lowest = 0;
  for (int16_t n = 0; n < 8; ++n) {
    if (bits & (1 << n)) {
      lowest = n;
      break;
    }
  }
  evm_pushint(lowest);
}
void BuiltinSsGetName(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t set = evm_popint();
  if (Failed()) return;
  if (set < 0 || set > 7) return evm_error(kErrSsGetName);
  std::string name;
  ssGetName(set, name, kSsNameWidth);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  EvmStoreString(s.address, name, s.capacity(), kSsNameWidth);
}
void BuiltinSsSetName(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t set = evm_popint();
  if (Failed()) return;
  if (set < 0 || set > 7) return evm_error(kErrSsSetName);
  std::string name = evm_rdstr(s.address, kSsNameWidth);
  name.resize(kSsNameWidth, ' ');
  ssSetName(set, name);
}

}  // namespace evm_modes
}  // namespace

int32_t movemode(ModeRecord m, double dx, double dy, double dz) {
  lgl_addr a;
  ent_first(a, m);
  int32_t count = 0;
  EntRecord e;
  while (!isnil(a) && ent_get(e, a, true)) {
    ent_next(a, e, m);  // on first: the move may change the walk's order
    ent_draw_dl(e, 0, true);
    ent_move(e, point{dx, dy, dz});
    ent_draw_dl(e, 1, true);
    ent_update(e);
    ++count;
  }
  return count;
}

void RegisterModeExports() {
  KRVN_REGISTER_EXPORT("movemode", &movemode, "int32_t movemode(ModeRecord m, double dx, double dy, double dz)");
}

void RegisterModeBuiltins() {
  using namespace evm_modes;
  RegisterEvmEntries({
      {kEvmOpcodeTable, 185, &OpEntFirst},
      {kEvmOpcodeTable, 186, &OpEntNext},
      {kEvmOpcodeTable, 188, &OpModeInit},
      {kEvmOpcodeTable, 189, &OpModeInit1},
      {kEvmOpcodeTable, 190, &OpModeLyr},
      {kEvmOpcodeTable, 191, &OpModeStp},
      {kEvmOpcodeTable, 192, &OpMode1lyr},
      {kEvmOpcodeTable, 193, &OpModeBox},
      {kEvmOpcodeTable, 194, &OpModeEnttype},
      {kEvmOpcodeTable, 195, &OpModeEnts},
      {kEvmOpcodeTable, 196, &OpModeGroup},
      {kEvmOpcodeTable, 197, &OpModeSs},
      {kEvmOpcodeTable, 198, &OpModeSym},
      {kEvmOpcodeTable, 216, &OpSsClear},
      {kEvmOpcodeTable, 217, &OpSsAdd},
      {kEvmOpcodeTable, 218, &OpSsDel},
      {kEvmOpcodeTable, 219, &OpSsMember},
      {kEvmOpcodeTable, 220, &OpSsLength},
      {kEvmOpcodeTable, 225, &OpModeAtr},
      {kEvmOpcodeTable, 227, &OpSsDelAll},
      {kEvmOpcodeTable, 237, &OpModeLyrlocked},
      {1, 2, &BuiltinMovemode},
      {1, 140, &BuiltinSsGetName},
      {1, 141, &BuiltinSsSetName},
      {1, 160, &BuiltinDrawMode},
      {1, 171, &BuiltinModeFence},
      {1, 224, &BuiltinModeIgnore},
      {1, 229, &BuiltinExtentsMode},
      {2, 152, &BuiltinSsActivate},
      {2, 153, &BuiltinSsDeactivate},
      {2, 160, &BuiltinSsActive},
  });
}

}  // namespace krvn

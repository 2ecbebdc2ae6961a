// The macro language's entity built-ins: a macro holds an entity as a
// record in its own memory in the legacy layout; each built-in reads it
// into the program's record, does the work through the drawing store or the
// display, and writes a "var" record back so the macro sees the address,
// links and values the store gave it. A locked layer makes the store refuse
// with its own message; the built-ins pass that on and go on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/lgl_addr.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_copy.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "layers_symbols/symbol_explode.h"
#include "commands/entity_highlight.h"
#include "edit2d/mirror_transform.h"
#include "style_tables/linetypes/line_type_table.h"
#include "display/entity_extent.h"
#include "display/entity_inside.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/entity_explode.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/opcodes.h"
#include "macro/machine/record_transfers.h"

namespace krvn {

namespace {
namespace evm_entities {

constexpr int32_t kErrBadKind = 1276;
constexpr int32_t kErrCopyFailed = 1469;
constexpr int32_t kErrNotText = 1476;
constexpr int32_t kErrExplodeFailed = 1411;
constexpr int32_t kErrExplodeNoLayer = 1412;
constexpr int32_t kLastKind = 45;

// INI "KVML" "OldEntNear", read once at its first use: the program's
// settings file is only known once the program folder is settled, which is
// after the built-ins are registered.
bool OldEntNear() {
  static const bool old = [] {
    const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
    return ini ? ini->ReadBool("KVML", "OldEntNear", true) : true;
  }();
  return old;
}

using namespace evm_operands;

void OpEntGet(int32_t&) {
  const lgl_addr a = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  EntRecord e;
  const bool found = !isnil(a) && ent_get(e, a, false);
  if (!found) ent_clear(e);
  evm_wrent(e, address);
  if (!Failed()) evm_pushbool(found);
}

void OpEntAdd(int32_t&) {
  ChangeEnt(PopAddr(), [](EntRecord& e) {
    if (e.kind < 1 || e.kind > kLastKind) {
      evm_error(kErrBadKind);
      return false;
    }
    // A text takes the line weight of the text settings, as texts the text
    // command places do.
    EntProps props = StateRec.props;
    if (e.kind == kEntText) props.weight = std::clamp(Savevar.Get<int32_t>(text_settings::kTextWeight), 0, 255);
    ent_add2lyr(e, props, SavevarCurrentLayer());
    return true;
  });
}

template <bool (*Store)(EntRecord&)>
void StoreEnt(int32_t&) {
  ChangeEnt(PopAddr(), [](EntRecord& e) { Store(e); });
}

void BuiltinEntInit(int32_t&) {
  const int32_t kind = evm_popint();
  const int32_t address = PopAddr();
  if (Failed()) return;
  EntRecord e;
  ent_clear(e);
  if (kind >= 1 && kind <= kLastKind) ent_init(e, kind);
  evm_wrent(e, address);
}

void BuiltinEntCopy(int32_t&) {
  const bool option = evm_popbool();
  const bool toCurrent = evm_popbool();
  const int32_t copyAddress = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  EntRecord e = ReadEnt(address);
  EntRecord copy;
  ent_clear(copy);
  if (Failed()) return;
  if (!ent_copy(e, copy, toCurrent, option)) return evm_error(kErrCopyFailed);
  EntRecord again;
  if (ent_get(again, e.addr, false)) e = again;
  evm_wrent(e, address);
  evm_wrent(copy, copyAddress);
}

void OpEntDraw(int32_t&) {
  const int32_t mode = evm_popint();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const EntRecord e = ReadEnt(address);
  if (!Failed()) ent_draw_dl(e, mode, true);
}

void BuiltinEntDrawDl(int32_t&) {
  const bool list = evm_popbool();
  const int32_t mode = evm_popint();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const EntRecord e = ReadEnt(address);
  if (!Failed()) ent_draw_dl(e, mode, list);
}

void BuiltinEntDraw2d(int32_t&) {
  const int32_t mode = evm_popint();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const EntRecord e = ReadEnt(address);
  if (!Failed()) ent_draw_2d(e, mode);
}

// Objects carry what they draw in their own store: a moved, turned or
// scaled object is written back at once, as the store keeps it.
void ObjectUpdate(EntRecord& e) {
  if (e.kind > 30 && !isnil(e.addr)) ent_update(e);
}

void OpEntMove(int32_t&) {
  const double dz = evm_popreal();
  const double dy = evm_popreal();
  const double dx = evm_popreal();
  ChangeEnt(PopAddr(), [&](EntRecord& e) {
    if (ent_move(e, point{dx, dy, dz})) ObjectUpdate(e);
  });
}

void BuiltinEntRotate(int32_t&) {
  const double a = evm_popreal();
  const point centre = evm_rdpnt(PopAddr());
  ChangeEnt(PopAddr(), [&](EntRecord& e) {
    if (ent_rotate(e, centre, a)) ObjectUpdate(e);
  });
}

void BuiltinEntEnlarge(int32_t&) {
  const double sz = evm_popreal();
  const double sy = evm_popreal();
  const double sx = evm_popreal();
  const point base = evm_rdpnt(PopAddr());
  ChangeEnt(PopAddr(), [&](EntRecord& e) {
    if (ent_enlarge(e, base, point{sx, sy, sz})) ObjectUpdate(e);
  });
}

void BuiltinEntTran(int32_t&) {
  const bool b2 = evm_popbool();
  const bool b1 = evm_popbool();
  const int32_t m = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const mat4 M = ReadMat(m);
  ChangeEnt(address, [&](EntRecord& e) { ent_tran(e, M, b1, b2); });
}

void BuiltinEntTranok(int32_t&) {
  const EntRecord e = ReadEnt(PopAddr());
  if (!Failed()) evm_pushbool(ent_tranok(e.kind));
}

void OpEntIncirc(int32_t&) {
  const double radius = evm_popreal();
  const point centre = evm_rdpnt(PopAddr());
  const EntRecord e = ReadEnt(PopAddr());
  if (!Failed()) evm_pushbool(ent_incirc(&e, &centre, radius));
}

void BuiltinEntExtent(int32_t&) {
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed()) return;
  point mn{}, mx{};
  ent_extent(e, mn, mx, true);
  evm_wrpnt(lo, mn);
  evm_wrpnt(hi, mx);
}

void BuiltinTxtbox(int32_t&) {
  int32_t corners[4];
  for (int i = 3; i >= 0; --i) corners[i] = PopAddr();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed()) return;
  if (e.kind != kEntText) return evm_error(kErrNotText);
  std::array<point, 4> c{};
  txt_extent(e, c, false, true);
  for (int i = 0; i < 4; ++i) evm_wrpnt(corners[i], c[static_cast<size_t>(i)]);
}

void OpEntGroup(int32_t&) {
  ChangeEnt(PopAddr(), [](EntRecord& e) { ent_group(e); });
}

void OpStopgroup(int32_t&) { stopgroup(); }

void OpEntNear(int32_t&) {
  const bool message = evm_popbool();
  const int32_t modeAddress = PopAddr();
  const double y = evm_popreal();
  const double x = evm_popreal();
  const int32_t address = PopAddr();
  if (Failed()) return;
  ModeRecord m{};
  evm_rdmode(m, modeAddress);
  EntRecord e = ReadEnt(address);
  if (Failed()) return;
  const uint8_t walk = m.walk;
  // A walk of the current layer alone searches every layer that is on,
  // within the same locked or unlocked narrowing.
  if (OldEntNear() && walk % 10 == 0) m.walk = static_cast<uint8_t>(walk + 1);
  const bool found = ent_pick_near(e, point{x, y, SavevarZBase()}, m, 0, message);
  m.walk = walk;
  if (!found) ent_clear(e);
  evm_wrent(e, address);
  evm_wrmode(m, modeAddress);
  if (!Failed()) evm_pushbool(found);
}

void BuiltinEntSetunused(int32_t&) {
  const bool unused = evm_popbool();
  ChangeEnt(PopAddr(), [unused](EntRecord& e) { ent_setunused(e, unused); });
}

void BuiltinCalctext(int32_t&) {
  const int32_t style = evm_popint();
  ChangeEnt(PopAddr(), [style](EntRecord& e) { calctext(e, style); });
}

void BuiltinEntRelink(int32_t&) {
  const int32_t bAddress = PopAddr();
  const int32_t aAddress = PopAddr();
  if (Failed()) return;
  EntRecord a = ReadEnt(aAddress);
  EntRecord b = ReadEnt(bAddress);
  if (Failed()) return;
  if (!isnil(a.addr) && !isnil(b.addr) && !eq_lgl_addr(a.addr, b.addr)) ent_relink(a, b);
  evm_wrent(a, aAddress);
  evm_wrent(b, bAddress);
}

void BuiltinEntTranany(int32_t&) {
  const int32_t m = PopAddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  const mat4 M = ReadMat(m);
  ChangeEnt(address, [&](EntRecord& e) { ent_tranany(e, M, true, true, 0); });
}

void BuiltinHiLite(int32_t&) {
  const bool f2 = evm_popbool();
  const bool f1 = evm_popbool();
  const int32_t address = PopAddr();
  const bool on = evm_popbool();
  if (Failed()) return;
  EntRecord e = ReadEnt(address);
  if (Failed() || isnil(e.addr)) return;
  hi_lite(on, e, f1, f2);
  evm_wrent(e, address);
}

void BuiltinUnhiliteAll(int32_t&) {
  const bool f2 = evm_popbool();
  const bool f1 = evm_popbool();
  if (!Failed()) unhilite_all(f1, f2, true);
}

// ---- line types ----

// A line-type name taken by address alone.
std::string PopNameByAddress() { return evm_rdstr(PopAddr(), 255); }

void BuiltinLtypeLoad(int32_t&) {
  const std::string name = PopNameByAddress();
  if (!Failed()) evm_pushint(static_cast<int16_t>(LoadLineType(ActiveAddrSpace(), name, false)));
}

void BuiltinLtypeSetcurr(int32_t&) {
  const std::string name = PopNameByAddress();
  int32_t n = 0;
  if (!Failed() && GetLineTypeNum(name, n)) StateRec.props.ltype = n;
}

// Erases the entity, changes it, stores it and draws it again.
template <typename F>
void RedrawnChange(int32_t address, F change) {
  ChangeEnt(address, [&change](EntRecord& e) {
    if (!change(e)) return false;
    ent_draw_dl(e, 0, true);
    ent_update(e);
    ent_draw_dl(e, 1, true);
    return true;
  });
}

void BuiltinEntSetltype(int32_t&) {
  const std::string name = PopNameByAddress();
  const int32_t address = PopAddr();
  if (Failed()) return;
  RedrawnChange(address, [&name](EntRecord& e) {
    int32_t n = 0;
    if (GetLineTypeNum(name, n)) e.ltype = n;
    return true;
  });
}

void BuiltinEntSetltfactor(int32_t&) {
  const int32_t address = PopAddr();
  const double factor = evm_popreal();
  if (Failed()) return;
  RedrawnChange(address, [factor](EntRecord& e) {
    e.factor = factor;
    return true;
  });
}

void BuiltinPlineSetflag(int32_t&) {
  const bool on = evm_popbool();
  ChangeEnt(PopAddr(), [on](EntRecord& e) {
    if (e.kind != kEntPolyline) return false;
    e.pline.plflag2 = on ? 1 : 0;
    if (on && !e.pline.closed) e.pline.closed = 1;
    ent_update(e);
    return true;
  });
}

void BuiltinLtfactorSetcurr(int32_t&) {
  const double factor = evm_popreal();
  if (!Failed()) StateRec.props.factor = factor;
}

void BuiltinEntMirror(int32_t&) {
  const bool option = evm_popbool();
  const point p2 = evm_rdpnt(PopAddr());
  const point p1 = evm_rdpnt(PopAddr());
  const int32_t address = PopAddr();
  if (Failed()) return;
  MirrorRec r;
  // Two points that coincide in plan give no line: e stays as it was.
  if (!mirror_rec_init(p1, p2, option ? 1 : 0, r)) return;
  ChangeEnt(address, [&r](EntRecord& e) { mirror_ent(e, r); });
}

// The copies go where the option's layer mode puts them; every entity of
// the definition is copied, whatever the symbol-layer display shows.
void BuiltinSymExplode(int32_t&) {
  const int32_t option = evm_popint();
  ChangeEnt(PopAddr(), [option](EntRecord& e) {
    if (e.kind != kEntSymbol) return false;
    mat4 identity;
    setident(identity);
    sym_explode(e, identity, option, false, false, false);
    return true;
  });
}

void BuiltinEntSetfill(int32_t&) {
  const bool on = evm_popbool();
  ChangeEnt(PopAddr(), [on](EntRecord& e) {
    if (!ent_canfill(e)) return false;
    e.aux3 = on ? 1 : 0;  // the fill mode: solid or none
    ent_update(e);
    return true;
  });
}

void BuiltinEntExplode(int32_t&) {
  const int32_t mode = evm_popint();
  const lgl_addr layer = evm_popaddr();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed()) return;
  switch (EntExplodeOnto(e, layer, mode)) {
    case kExplodeNoLayer:
      return evm_error(kErrExplodeNoLayer);
    case kExplodeAddFailed:
      return evm_error(kErrExplodeFailed);
    default:
      evm_pushbool(true);
  }
}

// ---- drawing addresses ----

void OpIsnil(int32_t&) {
  const lgl_addr a = evm_popaddr();
  if (!Failed()) evm_pushbool(isnil(a));
}
void OpSetnil(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  lgl_addr a;
  setnil(a);
  evm_wraddr(address, a);
}
void OpAddr2ints(int32_t&) {
  const int32_t y = PopAddr();
  const int32_t x = PopAddr();
  const lgl_addr a = evm_popaddr();
  if (Failed()) return;
  evm_wrint(x, static_cast<int16_t>(a.offset));
  evm_wrint(y, static_cast<int16_t>(a.page));
}

}  // namespace evm_entities
}  // namespace

void RegisterEntityBuiltins() {
  using namespace evm_entities;
  RegisterEvmEntries({
      {kEvmOpcodeTable, 129, &StoreEnt<ent_update>},
      {kEvmOpcodeTable, 130, &OpEntDraw},
      {kEvmOpcodeTable, 131, &StoreEnt<ent_del>},
      {kEvmOpcodeTable, 166, &OpEntNear},
      {kEvmOpcodeTable, 168, &OpStopgroup},
      {kEvmOpcodeTable, 178, &OpEntAdd},
      {kEvmOpcodeTable, 182, &OpEntMove},
      {kEvmOpcodeTable, 183, &OpAddr2ints},
      {kEvmOpcodeTable, 187, &OpEntGet},
      {kEvmOpcodeTable, 199, &OpIsnil},
      {kEvmOpcodeTable, 202, &OpSetnil},
      {kEvmOpcodeTable, 213, &OpEntGroup},
      {kEvmOpcodeTable, 228, &OpEntIncirc},
      {1, 44, &BuiltinEntExplode},
      {1, 56, &BuiltinEntInit},
      {1, 57, &BuiltinEntCopy},
      {1, 73, &BuiltinEntExtent},
      {1, 74, &BuiltinEntRotate},
      {1, 75, &BuiltinEntEnlarge},
      {1, 81, &BuiltinTxtbox},
      {1, 145, &BuiltinEntTran},
      {1, 219, &BuiltinEntTranok},
      {1, 220, &BuiltinEntDrawDl},
      {1, 221, &BuiltinEntDraw2d},
      {1, 222, &BuiltinEntSetunused},
      {1, 237, &BuiltinCalctext},
      {1, 223, &BuiltinEntRelink},
      {1, 247, &BuiltinHiLite},
      {1, 248, &BuiltinUnhiliteAll},
      {2, 54, &StoreEnt<ent_updates>},
      {2, 141, &BuiltinLtypeLoad},
      {2, 147, &BuiltinLtypeSetcurr},
      {2, 148, &BuiltinLtfactorSetcurr},
      {2, 149, &BuiltinEntSetltype},
      {2, 150, &BuiltinEntSetltfactor},
      {2, 162, &BuiltinPlineSetflag},
      {2, 163, &BuiltinEntMirror},
      {2, 164, &BuiltinEntTranany},
      {2, 165, &BuiltinSymExplode},
      {2, 166, &BuiltinEntSetfill},
  });
}

}  // namespace krvn

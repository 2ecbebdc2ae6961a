// The macro language's layer built-ins: walking the layer chain by address,
// finding, creating and deleting layers, switching and locking them,
// renaming them, sorting the chain by name and setting the layer-name mask.
// A layer that cannot be read answers nil, false or nothing, as each
// built-in says; the drawing store reports its own refusals. With them, the
// exports that tell the material a layer, or an entity, renders with.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/export_registry.h"
#include "database/entity_record.h"
#include "database/upcalls.h"
#include "layers_symbols/layer_manager.h"
#include "layers_symbols/layer_select.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "database/material_record.h"
#include "database/material_table.h"

namespace krvn {

namespace {
namespace evm_layers {

using namespace evm_operands;

constexpr int32_t kErrLayerInit = 1409;
constexpr int32_t kErrLayerTerm = 1410;
// Layer names reach a macro's string variables cut to this.
constexpr int32_t kLayerNameResult = 81;
constexpr int32_t kFontNameWidth = 80;

std::string Trimmed(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

int16_t NumLayer() { return static_cast<int16_t>(std::min<int32_t>(numlayer(), INT16_MAX)); }

void OpLyrFirst(int32_t&) { evm_pushaddr(lyr_first()); }

void OpLyrNext(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  evm_pushaddr(addrSpcValid(ActiveAddrSpace(), l) && lyr_get(l, r) ? lgl_addr{r.next} : NilAddr());
}

void OpLyrNil(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (!Failed()) evm_pushbool(isnil(l));
}

void OpGetlyrcurr(int32_t&) {
  lgl_addr l = NilAddr();
  getlyrcurr(l);
  evm_pushaddr(l);
}

void OpLyrSet(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (!Failed() && addrSpcValid(ActiveAddrSpace(), l)) lyr_set(l);
}

void OpLyrIson(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (!Failed()) evm_pushbool(addrSpcValid(ActiveAddrSpace(), l) && lyr_ison(l));
}

// The macro asks whether the store refuses changes: the opposite of the
// export, which answers whether it accepts them.
void OpLyrIslocked(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (!Failed()) evm_pushbool(!lyr_islocked(l));
}

void OpLyrLock(int32_t&) {
  const bool locked = evm_popbool();
  const lgl_addr l = evm_popaddr();
  if (!Failed() && addrSpcValid(ActiveAddrSpace(), l)) lyr_lock(l, locked);
}

void BuiltinLyrSeton(int32_t&) {
  const bool redraw = evm_popbool();
  const bool on = evm_popbool();
  const lgl_addr l = evm_popaddr();
  if (!Failed()) lyr_seton(l, on, redraw);
}

void BuiltinLyrFind(int32_t&) {
  const int32_t out = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  lgl_addr l = NilAddr();
  const bool found = lyr_find(evm_rdstr(name.address, 255), l);
  if (found) evm_wraddr(out, l);
  evm_pushbool(found);
}

// The full name compared as it is, case and all.
void BuiltinLyrFindlong(int32_t&) {
  const int32_t out = PopAddr();
  const int32_t nameAddress = PopAddr();
  if (Failed()) return;
  const std::string name = evm_rdstr(nameAddress, 255);
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  LyrRecord r;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r); a = r.next) {
    if (GetFullLayerName(r) == name) {
      evm_wraddr(out, a);
      evm_pushbool(true);
      return;
    }
  }
  evm_wraddr(out, NilAddr());
  evm_pushbool(false);
}

void BuiltinLyrCreate(int32_t&) {
  const int32_t out = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  const bool made = lyr_create(evm_rdstr(name.address, 255));
  if (made) {
    // A made layer is appended to the chain.
    lgl_addr l = NilAddr();
    lyr_lastadr(l);
    evm_wraddr(out, l);
  }
  evm_pushbool(made);
}

void BuiltinLyrInit(int32_t&) {
  const int32_t out = PopAddr();
  if (Failed()) return;
  lgl_addr l = NilAddr();
  if (!lyr_init(l) || isnil(l)) return evm_error(kErrLayerInit);
  evm_wraddr(out, l);
}

void BuiltinLyrTerm(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  if (!addrSpcValid(ActiveAddrSpace(), l) || !lyr_get(l, r)) return evm_error(kErrLayerTerm);
  lyr_term(l);
}

void BuiltinLyrClear(int32_t&) {
  const lgl_addr l = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  if (addrSpcValid(ActiveAddrSpace(), l) && lyr_get(l, r)) lyr_clear(r);
}

void OpGetlyrname(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const lgl_addr l = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  if (!addrSpcValid(ActiveAddrSpace(), l) || !lyr_get(l, r)) return;
  EvmStoreString(s.address, Trimmed(LyrName(r)), s.capacity(), kLayerNameResult);
}

void BuiltinGetLongLayerName(int32_t&) {
  const int32_t s = PopAddr();
  const lgl_addr l = evm_popaddr();
  if (Failed()) return;
  LyrRecord r;
  if (!addrSpcValid(ActiveAddrSpace(), l) || !lyr_get(l, r)) return;
  evm_wrstr(s, GetFullLayerName(r), kLayerNameResult);
}

void OpSetlayername(int32_t&) {
  const EvmStringArg name = evm_popstrarg();
  const lgl_addr l = evm_popaddr();
  if (!Failed()) SetFullLayerNameAt(l, true, evm_rdstr(name.address, 255), true);
}

void BuiltinLyrExtents(int32_t&) {
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  const lgl_addr l = evm_popaddr();
  if (Failed()) return;
  point a{}, b{};
  if (!addrSpcValid(ActiveAddrSpace(), l) || !lyr_extents(l, a, b)) return;
  evm_wrpnt(lo, a);
  evm_wrpnt(hi, b);
}

// Case-insensitive order of the full names; layers of equal names keep
// their order, and every layer stays in the chain.
void BuiltinLyrSort(int32_t&) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  std::vector<std::pair<std::string, lgl_addr>> layers;
  ChainWalkGuard guard;
  LyrRecord r;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r); a = r.next) {
    std::string key = GetFullLayerName(r);
    for (char& c : key) c = AnsiUpper(c);
    layers.emplace_back(std::move(key), a);
  }
  // A chain cut short by a damaged layer is left as it is.
  if (static_cast<int32_t>(layers.size()) != numlayer() || layers.size() < 2) return;
  std::stable_sort(layers.begin(), layers.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<lgl_addr> order;
  order.reserve(layers.size());
  for (const auto& entry : layers) order.push_back(entry.second);
  SaveLayerOrder(order);
}

// Set: the first eight characters, upper-cased up to the first "*" and
// "?" from it on; a mask without a wild card stores nothing.
void BuiltinLyrMask(int32_t&) {
  const bool get = evm_popbool();
  const EvmStringArg mask = evm_popstrarg();
  if (Failed()) return;
  if (get) {
    EvmStoreString(mask.address, LyrMaskText(), mask.capacity(), kLayerNameWidth);
    return;
  }
  std::string m = evm_rdstr(mask.address, 255).substr(0, kLayerNameWidth);
  bool wild = false;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] == '*') {
      std::fill(m.begin() + static_cast<std::ptrdiff_t>(i), m.end(), '?');
      wild = true;
      break;
    }
    if (m[i] == '?') {
      wild = true;
    } else {
      m[i] = AnsiUpper(m[i]);
    }
  }
  if (!wild) return;
  SetLyrMaskText(m);
  SetLyrMaskActive(m != kAllWildMask);
}

void BuiltinFontnameGet(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) EvmStoreString(s.address, SavevarFontName(), s.capacity(), kFontNameWidth);
}

void BuiltinFontnameSet(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) SetSavevarFontName(evm_rdstr(s.address, 255).substr(0, kFontNameWidth));
}

}  // namespace evm_layers
}  // namespace

namespace {

// A colour's own material, named after the colour.
void ColourMaterial(int32_t colour, MaterialRec& m) {
  MatDefaultOfColour("", colour, m);
  SetMatName(m, PaletteColorNameStr(colour));
}

}  // namespace

void GetLayerMaterial(LyrRecord l, MaterialRec& m) {
  if (!matOfLayer(l, m, false)) ColourMaterial(l.color, m);
}

// The entity's own material, its layer's, the drawing's material of its
// colour, the colour's own: the first that exists.
void GetEntityMaterial(EntRecord e, bool own, bool byLayer, MaterialRec& m) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const int16_t number = e.material;
  if (own && number > 0 && matFindNum(space, number, m)) return;
  LyrRecord l;
  if (byLayer && space && ReadLayerRecord(space, e.layer, l)) return GetLayerMaterial(l, m);
  const int32_t byColour = Styles().ColourTableEntry(ActiveAddrSpace(), SavevarViewerMaterials(), e.color);
  if (byColour != 0 && matFindNum(ActiveAddrSpace(), byColour, m)) return;
  ColourMaterial(e.color, m);
}

void RegisterMaterialExports() {
  KRVN_REGISTER_EXPORT("GetLayerMaterial", &GetLayerMaterial, "void GetLayerMaterial(LyrRecord l, MaterialRec& m)");
  KRVN_REGISTER_EXPORT("GetEntityMaterial", &GetEntityMaterial,
                       "void GetEntityMaterial(EntRecord e, bool own, bool byLayer, MaterialRec& m)");
}

void RegisterLayerBuiltins() {
  using namespace evm_layers;
  RegisterEvmEntries({
      {1, 12, &ValueBuiltin<&NumLayer>},
      {kEvmOpcodeTable, 210, &OpLyrFirst},
      {kEvmOpcodeTable, 212, &OpLyrNext},
      {kEvmOpcodeTable, 211, &OpLyrNil},
      {kEvmOpcodeTable, 204, &OpGetlyrcurr},
      {kEvmOpcodeTable, 203, &OpLyrSet},
      {kEvmOpcodeTable, 209, &OpLyrIson},
      {kEvmOpcodeTable, 235, &OpLyrIslocked},
      {kEvmOpcodeTable, 234, &OpLyrLock},
      {1, 59, &BuiltinLyrSeton},
      {1, 23, &BuiltinLyrFind},
      {2, 125, &BuiltinLyrFindlong},
      {1, 24, &BuiltinLyrCreate},
      {1, 41, &BuiltinLyrInit},
      {1, 42, &BuiltinLyrTerm},
      {1, 43, &BuiltinLyrClear},
      {kEvmOpcodeTable, 205, &OpGetlyrname},
      {2, 124, &BuiltinGetLongLayerName},
      {kEvmOpcodeTable, 206, &OpSetlayername},
      {2, 53, &BuiltinLyrExtents},
      {2, 144, &BuiltinLyrSort},
      {2, 159, &BuiltinLyrMask},
      {1, 84, &BuiltinFontnameGet},
      {1, 85, &BuiltinFontnameSet},
  });
}

}  // namespace krvn

#include "layers_symbols/symbol_layers.h"

#include <string>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/layer_names.h"
#include "database/layers.h"

namespace krvn {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

bool NamesLayer(const EntRecord& instance, std::string_view atrName, std::string_view layerFullName) {
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  if (!space) return false;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = instance.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next) {
    if (SameIgnoringCase(AtrName(a), atrName) && SameIgnoringCase(AtrString(a), layerFullName)) return true;
  }
  return false;
}

}  // namespace

SymLayerSwitch SymLayerAttrSwitch(const EntRecord& instance, std::string_view layerFullName) {
  if (NamesLayer(instance, kSymLayerShownAtr, layerFullName)) return SymLayerSwitch::Shown;
  if (NamesLayer(instance, kSymLayerHiddenAtr, layerFullName)) return SymLayerSwitch::Hidden;
  return SymLayerSwitch::None;
}

bool SymLayerShown(const EntRecord& instance, TKVAddrSpace* defSpace, lgl_addr layer, bool instanceSwitches) {
  const int32_t mode = SvSymbolLayerMode();
  if (mode == 0) return true;
  LyrRecord lyr;
  if (!defSpace || !ReadLayerRecord(defSpace, layer, lyr)) return true;
  if (mode == 2 && instanceSwitches) {
    const SymLayerSwitch s = SymLayerAttrSwitch(instance, GetFullLayerName(lyr));
    if (s != SymLayerSwitch::None) return s == SymLayerSwitch::Shown;
  }
  return lyr.on != 0;
}

}  // namespace krvn

#include "layers_symbols/symbol_layers.h"

#include <string>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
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

// ---- entries ----------------------------------------------------------------

namespace {

// A definition that holds itself, directly or further down, is not entered
// again while it is being walked; the depth bound is a second stop for a
// damaged chain of distinct definitions.
constexpr int kMaxNesting = 64;

// The definitions on the path of a recursive walk.
class NestingPath {
 public:
  bool Enter(lgl_addr def) {
    if (path_.size() >= static_cast<size_t>(kMaxNesting)) return false;
    for (const lgl_addr& d : path_)
      if (eq_lgl_addr(d, def)) return false;
    path_.push_back(def);
    return true;
  }
  void Leave() { path_.pop_back(); }

 private:
  std::vector<lgl_addr> path_;
};

bool IsEntryName(const AtrRecord& a, std::string_view name) { return SameTextIgnoringCase(AtrName(a), name); }

std::vector<AtrRecord> AttributesOf(const EntRecord& e) {
  std::vector<AtrRecord> out;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return out;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = e.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next)
    out.push_back(a);
  return out;
}

void Refetch(EntRecord& e) {
  const lgl_addr at = e.addr;
  ent_fetch(e, at);
}

void AddEntry(EntRecord& instance, bool shown, const std::string& fullName) {
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, shown ? kSymLayerShownAtr : kSymLayerHiddenAtr);
  SetAtrString(a, fullName.substr(0, kAtrLongStringWidth));
  if (atr_link2ent(a, instance)) ent_store(instance);
}

// Removes every entry of one name, storing the instance after each. The
// count of removals is bounded by the chain as it stood.
void RemoveEntries(EntRecord& instance, std::string_view name) {
  const size_t bound = AttributesOf(instance).size();
  for (size_t i = 0; i < bound; ++i) {
    bool found = false;
    for (AtrRecord a : AttributesOf(instance)) {
      if (!IsEntryName(a, name)) continue;
      atr_unlinkent(a, instance);
      ent_store(instance);
      found = true;
      break;
    }
    if (!found) return;
  }
}

// The layer walk of a definition: its entities in chain order, a run of
// entities on one layer visited once; layers are read in the active
// drawing. visit(entity, layer, readable) returns false to stop the walk.
template <typename Visit>
bool WalkLayers(TKVAddrSpace* space, const SymRec& def, Visit&& visit) {
  ChainWalkGuard guard;
  EntRecord e;
  lgl_addr previous = NilAddr();
  bool first = true;
  for (lgl_addr at = def.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next) {
    const lgl_addr layer = e.layer;
    if (!first && eq_lgl_addr(layer, previous)) continue;
    first = false;
    previous = layer;
    LyrRecord lyr;
    const bool readable = lyr_get(layer, lyr);
    if (!visit(e, lyr, readable)) return false;
  }
  return true;
}

bool NestedDefinition(TKVAddrSpace* space, const EntRecord& e, SymRec& nested) {
  return e.kind == kEntSymbol && sym_getin(space, nested, e.sym.symaddr, false);
}

// Runs walk(def) unless def is already on the path.
template <typename Walk>
void Nested(NestingPath& path, const SymRec& def, Walk&& walk) {
  if (!path.Enter(def.addr)) return;
  walk();
  path.Leave();
}

void Build(TKVAddrSpace* space, const SymRec& def, EntRecord& instance, bool allShown, NestingPath& path) {
  WalkLayers(space, def, [&](const EntRecord& e, const LyrRecord& lyr, bool readable) {
    if (readable) {
      const lgl_addr layer = e.layer;
      AddEntry(instance, allShown || lyr_ontest(layer, space), GetFullLayerName(lyr));
    }
    SymRec nested;
    if (NestedDefinition(space, e, nested))
      Nested(path, nested, [&] { Build(space, nested, instance, allShown, path); });
    return true;
  });
}

void Rebuild(TKVAddrSpace* space, const SymRec& def, EntRecord& instance, const SymLayerNames& shown,
             int32_t& position, const SymLayerPositions& hiddenAt, const SymLayerNames& hidden, NestingPath& path) {
  WalkLayers(space, def, [&](const EntRecord& e, const LyrRecord& lyr, bool readable) {
    ++position;
    if (readable) {
      const std::string name = GetFullLayerName(lyr);
      bool on;
      if (SymLayerNamesHold(shown, name)) on = true;
      else if (SymLayerNamesHold(hidden, name)) on = false;
      else on = !hiddenAt.Has(position);
      AddEntry(instance, on, name);
    }
    SymRec nested;
    if (NestedDefinition(space, e, nested))
      Nested(path, nested, [&] { Rebuild(space, nested, instance, shown, position, hiddenAt, hidden, path); });
    return true;
  });
}

bool UsesLayer(TKVAddrSpace* space, const SymRec& def, std::string_view fullName, LyrRecord& out, NestingPath& path) {
  bool found = false;
  WalkLayers(space, def, [&](const EntRecord& e, const LyrRecord& lyr, bool readable) {
    if (readable) {
      out = lyr;
      if (SameTextIgnoringCase(GetFullLayerName(lyr), fullName)) {
        found = true;
        return false;
      }
    }
    SymRec nested;
    if (NestedDefinition(space, e, nested)) Nested(path, nested, [&] { found = UsesLayer(space, nested, fullName, out, path); });
    if (found) return false;
    return true;
  });
  return found;
}

bool LayerCarries(const LyrRecord& layer, std::string_view a, std::string_view b) {
  TKVAddrSpace* space = AddrSpaceFromId(layer.space);
  if (!space) return false;
  AtrRecord r;
  return atr_findin(space, layer.atrfirst, a, r) || atr_findin(space, layer.atrfirst, b, r);
}

}  // namespace

bool SymLayerNamesHold(const SymLayerNames& list, std::string_view name) {
  for (const std::string& s : list)
    if (SameTextIgnoringCase(s, name)) return true;
  return false;
}

bool SymLayerCheck(const EntRecord& instance, const EntRecord& entity, bool force) {
  const int32_t mode = SvSymbolLayerMode();
  if (mode == 0) return true;
  if (!force && !SavevarSymbolLayerFilter()) return false;
  TKVAddrSpace* space = AddrSpaceFromId(entity.space);
  const lgl_addr layer = entity.layer;
  if (mode == 1) return space && lyr_ontest(layer, space);
  LyrRecord lyr;
  if (!space || !ReadLayerRecord(space, layer, lyr)) return false;
  return NamesLayer(instance, kSymLayerShownAtr, GetFullLayerName(lyr));
}

void SymLayerEntVisible(const EntRecord& instance, const EntRecord& entity, lgl_addr& cachedLayer, bool& visible) {
  const int32_t mode = SvSymbolLayerMode();
  const lgl_addr layer = entity.layer;
  if (mode == 0 || eq_lgl_addr(layer, cachedLayer)) return;
  cachedLayer = layer;
  TKVAddrSpace* space = AddrSpaceFromId(entity.space);
  if (mode == 1) {
    visible = space && lyr_ontest(layer, space);
    return;
  }
  LyrRecord lyr;
  if (!space || !ReadLayerRecord(space, layer, lyr)) return;
  const SymLayerSwitch s = SymLayerAttrSwitch(instance, GetFullLayerName(lyr));
  if (s != SymLayerSwitch::None) visible = s == SymLayerSwitch::Shown;
}

void SymLayerAttrBuild(const SymRec& def, EntRecord& instance, bool allShown) {
  if (SvSymbolLayerMode() != 2 && !allShown) return;
  Refetch(instance);
  NestingPath path;
  Nested(path, def, [&] { Build(ActiveAddrSpace(), def, instance, allShown, path); });
}

void SymLayerAttrClear(EntRecord& instance) {
  Refetch(instance);
  RemoveEntries(instance, kSymLayerShownAtr);
  RemoveEntries(instance, kSymLayerHiddenAtr);
}

void SymLayerAttrRefresh(const SymRec& def, EntRecord& instance) {
  SymLayerNames shown, hidden;
  SymLayerPositions hiddenAt;
  int32_t count = 0;
  Refetch(instance);
  for (const AtrRecord& a : AttributesOf(instance)) {
    if (IsEntryName(a, kSymLayerShownAtr)) {
      ++count;
      shown.push_back(AtrString(a));
    } else if (IsEntryName(a, kSymLayerHiddenAtr)) {
      ++count;
      hiddenAt.Add(count);
      hidden.push_back(AtrString(a));
    }
  }
  RemoveEntries(instance, kSymLayerShownAtr);
  RemoveEntries(instance, kSymLayerHiddenAtr);
  int32_t position = 0;
  SymLayerAttrRebuild(def, instance, shown, position, hiddenAt, hidden);
}

void SymLayerAttrRebuild(const SymRec& def, EntRecord& instance, const SymLayerNames& shown, int32_t& position,
                         const SymLayerPositions& hiddenAt, const SymLayerNames& hidden) {
  Refetch(instance);
  NestingPath path;
  Nested(path, def, [&] { Rebuild(ActiveAddrSpace(), def, instance, shown, position, hiddenAt, hidden, path); });
}

void SymLayerAttrLists(const EntRecord& instance, SymLayerNames& shown, SymLayerNames& hidden) {
  shown.clear();
  hidden.clear();
  for (const AtrRecord& a : AttributesOf(instance)) {
    if (IsEntryName(a, kSymLayerShownAtr)) shown.push_back(AtrString(a));
    else if (IsEntryName(a, kSymLayerHiddenAtr)) hidden.push_back(AtrString(a));
  }
}

void SymLayerAttrInherit(EntRecord& nested, const SymLayerNames& shown, const SymLayerNames& hidden) {
  SymRec def;
  if (nested.kind != kEntSymbol || !sym_get(def, nested.sym.symaddr)) return;
  WalkLayers(ActiveAddrSpace(), def, [&](const EntRecord&, const LyrRecord& lyr, bool readable) {
    if (!readable) return true;
    const std::string name = GetFullLayerName(lyr);
    if (SymLayerNamesHold(shown, name)) AddEntry(nested, true, name);
    if (SymLayerNamesHold(hidden, name)) AddEntry(nested, false, name);
    return true;
  });
}

SymLayerNames OnLayerNames() {
  SymLayerNames out;
  ChainWalkGuard guard;
  LyrRecord lyr;
  for (lgl_addr at = lyr_first(); !isnil(at) && guard.Visit(at) && lyr_get(at, lyr); at = lyr.next) {
    if (lyr.on == 0) continue;
    const std::string name = GetFullLayerName(lyr);
    bool seen = false;
    for (const std::string& s : out) seen = seen || s == name;
    if (!seen) out.push_back(name);
  }
  return out;
}

bool SymDefUsesLayer(const EntRecord& instance, std::string_view fullName, LyrRecord& layer) {
  EntRecord i = instance;
  Refetch(i);
  SymRec def;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (i.kind != kEntSymbol || !sym_getin(space, def, i.sym.symaddr, false)) return false;
  NestingPath path;
  bool found = false;
  Nested(path, def, [&] { found = UsesLayer(space, def, fullName, layer, path); });
  return found;
}

bool LayerHasViewKindMark(const LyrRecord& layer) { return LayerCarries(layer, "*Show2DOnly", "*Show3DOnly"); }
bool LayerHasScaleLimit(const LyrRecord& layer) { return LayerCarries(layer, "*MinScale", "*MaxScale"); }

namespace {

// The instances are collected first: changing their attributes moves
// records the walk would otherwise meet again.
std::vector<lgl_addr> AllInstances() {
  std::vector<lgl_addr> out;
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, 2);
  mode_enttype(mode, kEntSymbol);
  TKVAddrSpace* space = AddrSpaceFromId(mode.space);
  if (!space) return out;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_getin(e, space, a, false);) {
    const lgl_addr at = a;
    ent_next(a, e, mode);
    if (e.kind == kEntSymbol) out.push_back(at);
  }
  return out;
}

bool HasEntries(const EntRecord& instance) {
  for (const AtrRecord& a : AttributesOf(instance))
    if (IsEntryName(a, kSymLayerShownAtr) || IsEntryName(a, kSymLayerHiddenAtr)) return true;
  return false;
}

bool HasShownEntry(const EntRecord& instance) {
  for (const AtrRecord& a : AttributesOf(instance))
    if (IsEntryName(a, kSymLayerShownAtr)) return true;
  return false;
}

bool InstanceOf(const EntRecord& e, const SymRec& def) {
  const lgl_addr used = e.sym.symaddr;
  return e.kind == kEntSymbol && eq_lgl_addr(used, def.addr);
}

}  // namespace

void SymLayerStampAll() {
  const bool disallow = Read_Ini_Bool("General", "Disallow no On layers in Symbols", true);
  for (const lgl_addr at : AllInstances()) {
    EntRecord e;
    ent_fetch(e, at);
    SymRec def;
    if (HasEntries(e) || !sym_get(def, e.sym.symaddr)) continue;
    SymLayerAttrClear(e);
    SymLayerAttrBuild(def, e, false);
    if (disallow && !HasShownEntry(e)) {
      SymLayerAttrClear(e);
      SymLayerAttrBuild(def, e, true);
    }
  }
}

void SymLayerStripAll(bool keep) {
  if (keep) return;
  for (const lgl_addr at : AllInstances()) {
    EntRecord e;
    ent_fetch(e, at);
    SymRec def;
    if (!HasEntries(e) || !sym_get(def, e.sym.symaddr)) continue;
    SymLayerAttrClear(e);
  }
}

void SymLayerResetDef(const SymRec& def) {
  for (const lgl_addr at : AllInstances()) {
    EntRecord e;
    ent_fetch(e, at);
    if (!InstanceOf(e, def)) continue;
    SymLayerAttrClear(e);
    SymLayerAttrBuild(def, e, false);
  }
}

void SymLayerRefreshDef(const SymRec& def) {
  if (SvSymbolLayerMode() != 2) return;
  for (const lgl_addr at : AllInstances()) {
    EntRecord e;
    ent_fetch(e, at);
    if (InstanceOf(e, def)) SymLayerAttrRefresh(def, e);
  }
}

bool SymDefLayerWalk(TKVAddrSpace* space, const SymRec& def,
                     const std::function<bool(const EntRecord&, const LyrRecord&, bool)>& visit) {
  return WalkLayers(space, def, visit);
}

}  // namespace krvn

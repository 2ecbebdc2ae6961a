#include "layers_symbols/symlayer_manager.h"

#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "layers_symbols/symbol_layers.h"
#include "layers_symbols/symbol_view_states.h"

namespace krvn {

lgl_addr SymLyrMgrInstance{-1, 0};

namespace {

class UndoBracketSymlayerManager {
 public:
  UndoBracketSymlayerManager() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~UndoBracketSymlayerManager() { UndoEndNested(buf_, token_); }
  UndoBracketSymlayerManager(const UndoBracketSymlayerManager&) = delete;
  UndoBracketSymlayerManager& operator=(const UndoBracketSymlayerManager&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

std::vector<AtrRecord> Attributes(const EntRecord& e) {
  std::vector<AtrRecord> out;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = e.atrfirst; space && !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next)
    out.push_back(a);
  return out;
}

bool Named(const AtrRecord& a, std::string_view name) { return SameTextIgnoringCase(AtrName(a), name); }

// Removes every attribute of the name, storing the instance after each.
// Each removal relinks its neighbours, so the chain is read afresh for the
// next one; the count of removals is bounded by the chain as it stood.
void RemoveNamed(EntRecord& e, std::string_view name) {
  const size_t bound = Attributes(e).size();
  for (size_t i = 0; i < bound; ++i) {
    bool found = false;
    for (AtrRecord a : Attributes(e)) {
      if (!Named(a, name)) continue;
      atr_unlinkent(a, e);
      ent_store(e);
      found = true;
      break;
    }
    if (!found) return;
  }
}

void AddText(EntRecord& e, std::string_view name, int32_t type, const std::string& value, uint8_t flag) {
  AtrRecord a;
  atr_init(a, type);
  SetAtrName(a, name);
  SetAtrString(a, value);
  a.marked = flag;
  if (atr_link2ent(a, e)) ent_store(e);
}

// The instances the change reaches: the scope's layers one by one.
std::vector<lgl_addr> Targets(const EntRecord& instance, bool allInstances, int32_t scope) {
  if (!allInstances) return {instance.addr};
  std::vector<lgl_addr> out;
  const std::string symbol = AnsiUpperCase(instance.sym.symname.str());
  TKVAddrSpace* space = ActiveAddrSpace();
  std::vector<lgl_addr> layers;
  if (scope == 0) {
    layers.push_back(SavevarCurrentLayer());
  } else {
    ChainWalkGuard guard;
    LyrRecord l;
    for (lgl_addr at = space ? space->firstLayer : NilAddr(); !isnil(at) && guard.Visit(at) &&
                                                               ReadLayerRecord(space, at, l);
         at = l.next)
      if (scope == 2 || l.on) layers.push_back(at);
  }
  for (lgl_addr layer : layers) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (e.kind == kEntSymbol && AnsiUpperCase(e.sym.symname.str()) == symbol) out.push_back(e.addr);
    }
  }
  return out;
}

}  // namespace

SymLayerEntries ReadSymLayerEntries(const EntRecord& instance, bool& anyInfo) {
  anyInfo = false;
  SymLayerEntries out;
  for (const AtrRecord& a : Attributes(instance)) {
    const bool shown = Named(a, kSymLayerShownAtr);
    if (!shown && !Named(a, kSymLayerHiddenAtr)) continue;
    SymLayerEntry entry;
    entry.name = AtrString(a);
    entry.shown = shown;
    // Each line answers for its own layer only.
    LyrRecord layer;
    entry.info = SymDefUsesLayer(instance, entry.name, layer) &&
                 (LayerHasViewKindMark(layer) || LayerHasScaleLimit(layer));
    anyInfo = anyInfo || entry.info;
    out.push_back(entry);
  }
  return out;
}

void WriteSymLayerEntries(EntRecord& instance, const SymLayerEntries& list, bool viewLink) {
  RemoveNamed(instance, kSymLayerShownAtr);
  RemoveNamed(instance, kSymLayerHiddenAtr);
  for (const SymLayerEntry& entry : list)
    AddText(instance, entry.shown ? kSymLayerShownAtr : kSymLayerHiddenAtr, kAtrLongString,
            entry.name.substr(0, kAtrLongStringWidth), 0);
  SetSymInstViewLinked(instance, viewLink);
  ent_update(instance);
}

void SymLyrApply(const EntRecord& instance, const SymLayerEntries& list, bool viewLink, bool allInstances,
                 int32_t scope, const std::function<void(const EntRecord&, bool)>& draw) {
  UndoBracketSymlayerManager step;
  for (lgl_addr at : Targets(instance, allInstances, scope)) {
    EntRecord e;
    if (!ent_get(e, at, false)) continue;
    const lgl_addr layer = e.layer;
    const bool visible = !allInstances || lyr_ontestcur(layer) || eq_lgl_addr(layer, SavevarCurrentLayer());
    if (visible && draw) draw(e, false);
    WriteSymLayerEntries(e, list, viewLink);
    if (visible && draw) draw(e, true);
  }
}

void SymLyrStoreViewList(const std::string& view, const EntRecord& instance, const SymLayerEntries& list,
                         bool allInstances, int32_t scope) {
  const std::string key = crc16str(TrimBlanks(view));
  UndoBracketSymlayerManager step;
  for (lgl_addr at : Targets(instance, allInstances, scope)) {
    EntRecord e;
    if (!ent_get(e, at, false)) continue;
    const lgl_addr layer = e.layer;
    const bool wasLocked = !lyr_writable(layer, ActiveAddrSpace());
    if (wasLocked) lyr_lock(layer, false);
    RemoveNamed(e, key);
    for (const SymLayerEntry& entry : list) AddText(e, key, kAtrString, entry.name.substr(0, 80), entry.shown ? 1 : 0);
    if (wasLocked) lyr_lock(layer, true);
  }
}

std::vector<std::string> SymLyrViewNames() {
  std::vector<std::string> out;
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_get(v, a); a = v.next)
    if (v.isSheet != 1) out.push_back(TrimBlanks(ViewName(v)));
  return out;
}

bool SymLayerListRead(SymLayerEntries& list) {
  list.clear();
  EntRecord instance;
  if (isnil(SymLyrMgrInstance) || !ent_get(instance, SymLyrMgrInstance, false)) return false;
  bool any = false;
  list = ReadSymLayerEntries(instance, any);
  return any;
}

void SymLayerListWrite(const SymLayerEntries& list, EntRecord& instance) {
  WriteSymLayerEntries(instance, list, SymInstViewLinked(instance));
}

void SymLayerViewsFromXref(const EntRecord& xref, EntRecord& instance) {
  if (SvSymbolLayerMode() != 2) return;
  SetSymInstViewLinked(instance, SymInstViewLinked(xref));
  ent_update(instance);
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  SymRec def;
  if (!space || !sym_getin(space, def, instance.sym.symaddr, false)) return;
  const std::vector<AtrRecord> xrefAttrs = Attributes(xref);
  for (const std::string& view : SymLyrViewNames()) {
    const std::string key = crc16str(TrimBlanks(view).substr(0, 80));
    SymLayerNames on;
    for (const AtrRecord& a : xrefAttrs)
      if (AtrName(a) == key) on.push_back(AtrString(a));
    if (on.empty()) continue;
    SymLayerEntries entries;
    SymDefLayerWalk(space, def, [&](const EntRecord&, const LyrRecord& lyr, bool readable) {
      if (readable) {
        const std::string name = GetFullLayerName(lyr).substr(0, 80);
        entries.push_back({name, SymLayerNamesHold(on, name), false});
      }
      return true;
    });
    SymLyrStoreViewList(view, instance, entries, false, 0);
    ent_fetch(instance, instance.addr);
    sym_view_clip_copy(xref, instance, view);
    ent_fetch(instance, instance.addr);
  }
}

}  // namespace krvn

#include "o2c/materials/material_cleanup.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "database/symbol_table.h"
#include "database/material_table.h"
#include "platform/dialogs.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

namespace {

template <typename Visit>
void WalkEntities(TKVAddrSpace* space, lgl_addr first, Visit&& visit) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next) visit(e);
}

template <typename Visit>
void WalkLayers(TKVAddrSpace* space, lgl_addr first, Visit&& visit) {
  ChainWalkGuard guard;
  LyrRecord l;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
    const lgl_addr next = l.next;
    visit(l);
    l.next = next;
  }
}

template <typename Visit>
void WalkSymbols(TKVAddrSpace* space, Visit&& visit) {
  ChainWalkGuard guard;
  SymRec r;
  for (lgl_addr a = SymAnchorOf(space).first; !isnil(a) && guard.Visit(a) && sym_getin(space, r, a, false);
       a = r.next) {
    const lgl_addr next = r.next;
    visit(r);
    r.next = next;
  }
}

// The symbols placed in the drawing, nested ones through the symbols that
// hold them.
std::unordered_set<uint64_t> UsedSymbols(TKVAddrSpace* space) {
  std::unordered_set<uint64_t> used;
  std::vector<lgl_addr> pending;
  auto mark = [&](const EntRecord& e) {
    if (e.kind == kEntSymbol && used.insert(lgl_addr_key(lgl_addr{e.sym.symaddr})).second)
      pending.push_back(lgl_addr{e.sym.symaddr});
  };
  WalkLayers(space, space->firstLayer, [&](const LyrRecord& l) { WalkEntities(space, l.entfirst, mark); });
  while (!pending.empty()) {
    const lgl_addr a = pending.back();
    pending.pop_back();
    SymRec r;
    if (sym_getin(space, r, a, false)) WalkEntities(space, r.entfirst, mark);
  }
  return used;
}


}  // namespace

void matWalkReferences(TKVAddrSpace* space, const MatRefFn& fn) {
  if (!space) return;
  const std::unordered_set<uint64_t> used = UsedSymbols(space);
  auto visit = [&](int16_t n, MatRefContext c) { return fn(n, c); };

  if (TStyleListObject* styles = SpaceStyleLists(space)) {
    const MatRefContext style{MatHolder::Style, 0, 0, true};
    for (int32_t i = 0; i < styles->Doors().Count(); ++i)
      if (auto* d = dynamic_cast<TDoorStyleObj*>(styles->Doors().StyleAt(i))) {
        DoorStyleRecord& r = d->Rec();
        // Packed fields: each slot is read and written by value.
        r.casing.material = visit(r.casing.material, style);
        r.trim.material = visit(r.trim.material, style);
        r.header.material = visit(r.header.material, style);
        r.jamb.material = visit(r.jamb.material, style);
        r.sill.material = visit(r.sill.material, style);
        r.stop.material = visit(r.stop.material, style);
        r.door.material = visit(r.door.material, style);
        r.knob.material = visit(r.knob.material, style);
      }
    for (int32_t i = 0; i < styles->Windows().Count(); ++i)
      if (auto* w = dynamic_cast<TWindowStyleObj*>(styles->Windows().StyleAt(i))) {
        WindowStyleRecord& r = w->Rec();
        r.casing.material = visit(r.casing.material, style);
        r.trim.material = visit(r.trim.material, style);
        r.header.material = visit(r.header.material, style);
        r.jamb.material = visit(r.jamb.material, style);
        r.sill.material = visit(r.sill.material, style);
        r.sash.material = visit(r.sash.material, style);
        r.muntins.material = visit(r.muntins.material, style);
        r.glass.material = visit(r.glass.material, style);
      }
    for (int32_t i = 0; i < styles->Walls().Count(); ++i)
      if (auto* w = dynamic_cast<TWallStyleObj*>(styles->Walls().StyleAt(i)))
        for (int32_t k = 0; k < w->LineCount(); ++k) {
          WallLineRecord& line = w->LineRec(k);
          line.props.material = visit(line.props.material, style);
        }
  }

  WalkLayers(space, space->firstLayer, [&](LyrRecord& l) {
    const int16_t n = visit(l.material, MatRefContext{MatHolder::Layer, l.color, l.entcount, true});
    if (n != l.material) {
      l.material = n;
      WriteLayerRecord(l, false);
    }
    WalkEntities(space, l.entfirst, [&](EntRecord& e) {
      const int16_t m = visit(e.material, MatRefContext{MatHolder::Entity, e.color, 0, true});
      if (m != e.material) {
        e.material = m;
        ent_updates(e);
      }
    });
  });

  std::unordered_set<uint64_t> symbolLayers;
  WalkSymbols(space, [&](const SymRec& r) {
    const bool isUsed = used.count(lgl_addr_key(lgl_addr{r.addr})) != 0;
    WalkEntities(space, r.entfirst, [&](EntRecord& e) {
      const int16_t m = visit(e.material, MatRefContext{MatHolder::SymbolEntity, e.color, 0, isUsed});
      if (m != e.material) {
        e.material = m;
        ent_updates(e);
      }
      if (!symbolLayers.insert(lgl_addr_key(lgl_addr{e.layer})).second) return;
      LyrRecord l;
      if (!ReadLayerRecord(space, e.layer, l)) return;
      const int16_t n = visit(l.material, MatRefContext{MatHolder::SymbolLayer, l.color, l.entcount, isUsed});
      if (n != l.material) {
        l.material = n;
        WriteLayerRecord(l, false);
      }
    });
  });

  lgl_addr tableAddr = SavevarViewerMaterials();
  if (isnil(tableAddr)) return;
  ClrIndexTable table{};
  if (ReadClrIndexTable(space, tableAddr, table) == 0) return;
  bool changed = false;
  for (int32_t c = 1; c <= 255; ++c) {
    const int16_t old = static_cast<int16_t>(table[static_cast<size_t>(c)]);
    const int16_t n = visit(old, MatRefContext{MatHolder::Colour, c, 0, true});
    if (n != old) {
      table[static_cast<size_t>(c)] = static_cast<uint16_t>(n);
      changed = true;
    }
  }
  if (changed && WriteClrIndexTable(space, tableAddr, table)) SetSavevarViewerMaterials(tableAddr);
}

namespace {

// Renumbers every reference by its material's place in the kept list, then
// stores the kept materials anew so that their numbers are those places.
void RebuildTable(TKVAddrSpace* space, const std::vector<MaterialRec>& kept,
                  const std::function<bool(int16_t, const MatRefContext&)>& cleared) {
  std::unordered_map<int16_t, std::string> nameOf;
  for (const MaterialRec& m : matList(space)) nameOf.emplace(int16_t{m.number}, MatName(m));
  auto place = [&](int16_t n) -> int16_t {
    const auto it = nameOf.find(n);
    if (n == 0 || it == nameOf.end()) return 0;
    for (size_t i = 0; i < kept.size(); ++i)
      if (SameTextIgnoringCase(MatName(kept[i]), it->second)) return static_cast<int16_t>(i + 1);
    return 0;
  };
  matWalkReferences(space, [&](int16_t n, const MatRefContext& at) -> int16_t {
    return cleared(n, at) ? int16_t{0} : place(n);
  });
  matDeleteAll(space);
  for (MaterialRec m : kept) {
    m.own = NilAddr();
    m.next = NilAddr();
    m.prev = NilAddr();
    matTableGet(space, m, true);
  }
}

}  // namespace

int32_t matPurge(bool report, bool strict) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return 0;
  const std::vector<MaterialRec> all = matList(space);
  const bool byColour = SvViewerObjectsBy() == 1;
  std::vector<MaterialRec> kept;
  std::set<int32_t> colours;
  auto keep = [&](int16_t n) {
    if (n == 0) return;
    const auto it = std::find_if(all.begin(), all.end(), [&](const MaterialRec& m) { return m.number == n; });
    if (it == all.end()) return;
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const MaterialRec& k) { return SameTextIgnoringCase(MatName(k), MatName(*it)); }))
      kept.push_back(*it);
  };
  // What strict purging drops: empty layers, and what only unplaced symbols use.
  auto dropped = [&](int16_t, const MatRefContext& at) {
    if (!strict) return false;
    switch (at.holder) {
      case MatHolder::Layer: return at.entityCount <= 0;
      case MatHolder::SymbolEntity:
      case MatHolder::SymbolLayer: return !at.symbolUsed;
      case MatHolder::Colour: return colours.count(at.colour) == 0;
      default: return false;
    }
  };
  matWalkReferences(space, [&](int16_t n, const MatRefContext& at) -> int16_t {
    if (byColour && (at.holder == MatHolder::Entity || (at.holder == MatHolder::SymbolEntity && (at.symbolUsed || !strict))))
      colours.insert(at.colour);
    if (!dropped(n, at)) keep(n);
    return n;
  });
  RebuildTable(space, kept, dropped);
  const int32_t removed = static_cast<int32_t>(all.size() - kept.size());
  if (report)
    platform::ShowMessageDialog(std::to_string(removed) + msg_get(strict ? kMsgPurgedUnusedMaterials : kMsgPurgedMaterials),
                                platform::kMtInformation, platform::kMbOK);
  return removed;
}

void matUnload(int32_t number) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || number == 0) return;
  // Single deletions leave gaps in the numbers (1, 2, 5): every reference
  // takes its material's place in the kept list, as purge does.
  std::vector<MaterialRec> kept;
  for (const MaterialRec& m : matList(space))
    if (m.number != number) kept.push_back(m);
  RebuildTable(space, kept, [](int16_t, const MatRefContext&) { return false; });
}

// ---- drawings from before the table ----------------------------------------------------------

namespace {

void ConvertLayer(TKVAddrSpace* space, LyrRecord& l) {
  if (l.material != 0) return;
  AtrRecord params, texture;
  const bool hasParams = atr_findin(space, l.atrfirst, "KV-o2cmat", params);
  const bool hasTexture = atr_findin(space, l.atrfirst, "KV-o2ctex", texture);
  if (!hasParams) return;
  MaterialRec m = MatZero();
  const std::vector<uint8_t> data = AtrStructData(params);
  std::memcpy(&m, data.data(), std::min<size_t>(data.size(), 46));
  m.number = 0;
  MatWordToOptions(m.options, m);
  if (hasTexture && texture.atrtype == kAtrString) SetMatTexture(m, AtrString(texture));
  SetMatName(m, LyrFullName(l));
  SetMatFolder(m, "");
  atr_dellyr(params, l);
  if (hasTexture && atr_findin(space, l.atrfirst, "KV-o2ctex", texture)) atr_dellyr(texture, l);
  l.material = matTableGet(space, m, false);
  WriteLayerRecord(l, false);
}

}  // namespace

void matConvertLayers(TKVAddrSpace* space) {
  if (!space) return;
  NestedStep step;
  WalkLayers(space, space->firstLayer, [&](LyrRecord& l) { ConvertLayer(space, l); });
  WalkLayers(space, SymAnchorOf(space).firstLayer, [&](LyrRecord& l) { ConvertLayer(space, l); });
}

void matConvertEntities(lgl_addr first, TKVAddrSpace* space) {
  if (!space) return;
  std::unordered_set<uint64_t> symbols;
  std::vector<lgl_addr> chains{first};
  lgl_addr lastLayer = NilAddr();
  while (!chains.empty()) {
    const lgl_addr start = chains.back();
    chains.pop_back();
    WalkEntities(space, start, [&](const EntRecord& e) {
      if (!eq_lgl_addr(e.layer, lastLayer)) {
        lastLayer = e.layer;
        LyrRecord l;
        if (ReadLayerRecord(space, e.layer, l)) ConvertLayer(space, l);
      }
      if (e.kind == kEntSymbol && symbols.insert(lgl_addr_key(lgl_addr{e.sym.symaddr})).second) {
        SymRec r;
        if (sym_getin(space, r, e.sym.symaddr, false)) chains.push_back(r.entfirst);
      }
    });
  }
}

}  // namespace krvn

// Which layers of a symbol definition an instance shows. Under the
// symbol-layer mode of the drawing (Sv byte 1127: 0 every layer, 1 the
// definition layer's own on flag, 2 the instance's "SYM-LAYER+" and
// "SYM-LAYER-" switches first, then that flag) one answer serves the
// instance walker of the display and the explode, so an exploded instance
// keeps what it showed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr std::string_view kSymLayerShownAtr = "SYM-LAYER+";
inline constexpr std::string_view kSymLayerHiddenAtr = "SYM-LAYER-";

enum class SymLayerSwitch { None, Shown, Hidden };

// The instance's own switch for the layer of that full name: its
// "SYM-LAYER+" attributes are searched first, then its "SYM-LAYER-" ones,
// the names compared without regard to case. The walk of the attribute
// chain ends at a loop or an unreadable record.
SymLayerSwitch SymLayerAttrSwitch(const EntRecord& instance, std::string_view layerFullName);

// Whether entities on the definition layer at `layer` (in defSpace) are
// shown inside the instance. With instanceSwitches off, mode 2 answers as
// mode 1. A layer that cannot be read is shown.
bool SymLayerShown(const EntRecord& instance, TKVAddrSpace* defSpace, lgl_addr layer, bool instanceSwitches);

// ---- the instance entries of mode 2 and the checks the commands make ----
// Layer-name lists of the entries; lookups ignore case.
using SymLayerNames = std::vector<std::string>;
bool SymLayerNamesHold(const SymLayerNames& list, std::string_view name);

// Positions 0..255 of the entries that were hidden; anything outside that
// range is never in the set.
class SymLayerPositions {
 public:
  void Add(int32_t pos) {
    if (pos >= 0 && pos < 256) bits_[static_cast<size_t>(pos)] = true;
  }
  bool Has(int32_t pos) const { return pos >= 0 && pos < 256 && bits_[static_cast<size_t>(pos)]; }

 private:
  bool bits_[256] = {};
};

bool SymLayerCheck(const EntRecord& instance, const EntRecord& entity, bool force);
// The one-layer cache lets a caller walking a definition ask once per run
// of entities on one layer. In mode 2 a layer the instance has no entry for
// leaves `visible` as it was.
void SymLayerEntVisible(const EntRecord& instance, const EntRecord& entity, lgl_addr& cachedLayer, bool& visible);

void SymLayerAttrBuild(const SymRec& def, EntRecord& instance, bool allShown);
void SymLayerAttrClear(EntRecord& instance);
void SymLayerAttrRefresh(const SymRec& def, EntRecord& instance);
void SymLayerAttrRebuild(const SymRec& def, EntRecord& instance, const SymLayerNames& shown, int32_t& position,
                         const SymLayerPositions& hiddenAt, const SymLayerNames& hidden);
void SymLayerAttrLists(const EntRecord& instance, SymLayerNames& shown, SymLayerNames& hidden);
void SymLayerAttrInherit(EntRecord& nested, const SymLayerNames& shown, const SymLayerNames& hidden);
SymLayerNames OnLayerNames();

// Whole-drawing passes over every symbol instance on every layer (locked
// ones included); the caller redraws. Entering mode 2: every instance
// without entries gets them (all shown when none of its layers is on and
// the INI forbids that). Leaving it without keeping: every entry goes.
// A definition's instances all get fresh entries.
void SymLayerStampAll();
void SymLayerStripAll(bool keep);
void SymLayerResetDef(const SymRec& def);
// Mode 2 only: every instance of the definition rebuilt for it, keeping the
// state of every layer that kept its name.
void SymLayerRefreshDef(const SymRec& def);

bool SymDefUsesLayer(const EntRecord& instance, std::string_view fullName, LyrRecord& layer);
bool LayerHasViewKindMark(const LyrRecord& layer);
bool LayerHasScaleLimit(const LyrRecord& layer);

// The layers of a definition in the order its entities name them, a run
// of entities on one layer visited once; layers are read in the active
// drawing. visit(entity, layer, readable) returns false to stop the walk,
// and the answer is false then.
bool SymDefLayerWalk(TKVAddrSpace* space, const SymRec& def,
                     const std::function<bool(const EntRecord&, const LyrRecord&, bool)>& visit);

}  // namespace krvn

// The symbol-layer settings of one symbol instance as the symbol-layer
// manager edits them: the list of the symbol layers the instance shows
// ("SYM-LAYER+") and hides ("SYM-LAYER-") in attribute-chain order, written
// back to the instance (or to every instance of its symbol on the chosen
// layers), and stored per saved view for the instances linked to views.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/entity_record.h"

namespace krvn {

// The instance the window edits; set by whoever opens it.
extern lgl_addr SymLyrMgrInstance;

struct SymLayerEntry {
  std::string name;
  bool shown = true;
  bool info = false;  // the symbol layer carries display limits
};
using SymLayerEntries = std::vector<SymLayerEntry>;

// The entries in chain order; anyInfo tells whether one carries limits.
SymLayerEntries ReadSymLayerEntries(const EntRecord& instance, bool& anyInfo);
// Replaces the instance's entries by the list and sets its view link; the
// instance is updated in the drawing.
void WriteSymLayerEntries(EntRecord& instance, const SymLayerEntries& list, bool viewLink);

// Apply: with allInstances every instance of the same symbol on the layers
// of the scope (0 the current layer, 1 the layers that are on, 2 all),
// else the instance alone. draw (may be empty) erases (false) and draws
// (true) an instance around its change. One undo step.
void SymLyrApply(const EntRecord& instance, const SymLayerEntries& list, bool viewLink, bool allInstances,
                 int32_t scope, const std::function<void(const EntRecord&, bool)>& draw);

// The list stored for the view (attributes named by the CRC-16 text of the
// view's name, flag 1 shown, 0 hidden) on the instance, or on every instance
// of its symbol in the scope. A locked layer is unlocked only for the change.
void SymLyrStoreViewList(const std::string& view, const EntRecord& instance, const SymLayerEntries& list,
                         bool allInstances, int32_t scope);
// The names of the drawing's saved views of kind 0 (sheets left out), in
// chain order.
std::vector<std::string> SymLyrViewNames();

// The entries of the instance the symbol-layer manager edits, in chain
// order; true when one of them names a layer of the definition that
// carries a view-kind mark or a scale limit. False (the list empty) when
// the instance cannot be read.
bool SymLayerListRead(SymLayerEntries& list);
// The instance's entries replaced by the list (its view link untouched).
void SymLayerListWrite(const SymLayerEntries& list, EntRecord& instance);
// Mode 2: an instance made from a reference takes the reference's view
// link and, for every saved view the reference keeps layer settings for,
// an entry per layer of its definition, shown when the reference had that
// layer on in the view.
void SymLayerViewsFromXref(const EntRecord& xref, EntRecord& instance);

}  // namespace krvn

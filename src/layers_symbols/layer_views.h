// Saved views as the layer manager uses them. Its views box replaces a
// view's layer list and current layer, and the sheet views linked to that
// view follow it; the view store keeps no undo history of its own, so the
// change is taken as the state of every view it touched, before and after,
// in one record of the active drawing's undo buffer. Choosing a view also
// brings back the symbol instances' layer switches saved with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/views.h"

namespace krvn {

// What the views box and the linked views change of a view.
struct ViewLayerState {
  lgl_addr view = NilAddr();
  std::vector<lgl_addr> layers;  // the view's layer list, in list order
  lgl_addr current = NilAddr();
  uint8_t clipOn = 0;
  point clipMin{0, 0, 0};
  point clipMax{0, 0, 0};
  uint8_t dispFlag = 0;
  bool operator==(const ViewLayerState& other) const;
};

// The state of every saved view of the active drawing, in chain order.
std::vector<ViewLayerState> ViewLayerStates();
// Offers the current undo buffer one record for the views whose state
// differs from before; false when nothing changed or nothing was recorded.
bool RecordViewLayerChange(const std::vector<ViewLayerState>& before);
// Passes the view's layer state (layer list, current layer, clip cube and
// display flag) on to the sheet views linked to it by name, when the
// drawing lets sheet views follow their view's layers.
void view_updatelinked(const ViewRecord& v);
// The symbol instances linked to saved views take the layer switches and
// clip settings saved with the view of that full name (symbol-layer mode 2
// only).
void xrefSymRefresh(const std::string& view);

}  // namespace krvn

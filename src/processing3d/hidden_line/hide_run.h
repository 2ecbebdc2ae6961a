// The one entry into hidden-line removal: opens the store, chooses the
// working rectangle, runs the collection and visibility passes for every
// tile (columns outer, rows inner, so a column's tiles go bottom to top),
// reports the outcome and closes the store. Menu state 1034, the macro
// export `hide` and the quiet callers (saved-view display, reference
// conversion) all end here.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "database/iteration_modes.h"
#include "database/layers.h"

namespace krvn {

void hide_run(uint8_t& result, uint8_t& newLayer, uint8_t extentFlag, uint8_t entityExtent, uint8_t quiet,
              uint8_t keepColour, lgl_addr& outLayer, const ModeRecord& mode, uint8_t showHidden);

// The output layer takes over the current layer's settings and the number
// of the last layer.
void hide_layer_setup(LyrRecord& out);

// The exported form: flag 0 draws on the screen only (the layer address
// becomes nil), flag 1 stores the lines on the layer at *layer; option
// writes the hidden parts too.
uint8_t hide(ModeRecord mode, lgl_addr* layer, uint8_t flag, uint8_t option);

// Menu state 1034.
int32_t HideState1034(int32_t menu, uint8_t action, void** record, void** args);

void RegisterHiddenLineExports();

}  // namespace krvn

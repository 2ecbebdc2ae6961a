// The one-step actions the global key handler runs during any command:
// the colour key steps the current layer's colour through the first
// colours of the palette, the last group or entity of the current layer is
// erased, the next or previous layer that is on becomes current, and two
// toggles are reported. Each writes its result on the error line.
#pragma once

#include <cstdint>

namespace krvn {

// The colours the colour key steps through: INI "PaletteFile"
// "MaxColorsinKey" (default 15) as one byte, 0 read as 15. Read on first
// use; LoadMaxColorsInKey reads it again.
uint8_t MaxColorsInKey();
void LoadMaxColorsInKey();

void LayerColourStep(bool up);
void EraseLastGroup();
void EraseLastEntity();
// The next (previous) layer that is on becomes current, wrapping at the
// ends of the chain; with no layer on, one walk round the chain ends with
// the current layer kept.
void LayerNextOn();
void LayerPrevOn();
// Flips the drawing's toggle byte 540 and reports it (142 on, 143 off).
void LayerFlagToggle540();
// Reports the current layer's lock flag (140 set, 141 clear).
void LayerLockReport();

}  // namespace krvn

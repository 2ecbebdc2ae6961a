// The 256 colours of the other CAD format's colour index (ACI) as every
// program that reads it shows them, and the way back from an RGB value to
// an index. Index 0 (by block) and 7 (the foreground: black on a light
// canvas, white on a dark one) have no fixed colour of their own; the table
// holds the values the format's reference lists for them.
#pragma once

#include <cstdint>

namespace krvn {

// The standard colour of an index as 0x00RRGGBB; 0 for an index outside
// 0..255.
uint32_t AciStandardRgb(int32_t index);
// The same as the program's colour value 0x00BBGGRR.
uint32_t AciStandardColour(int32_t index);
// The index 1..255 of the same colour (the lowest where two share it), else
// the nearest by squared distance; rgb is 0x00RRGGBB.
int32_t AciNearestIndex(uint32_t rgb);

}  // namespace krvn

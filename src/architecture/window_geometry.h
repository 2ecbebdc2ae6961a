// The geometry of a window, generated from its style in the window's local
// frame: x along the opening from its first point, y across the wall from
// the inner face, z up from the window's bottom. Jambs, header, sill,
// casing, trim and the centre marker go around the opening; the opening is
// divided into units by mullions, each filled with the sashes of the
// style's window type (frame ring, muntin grid, glass, plan symbol).
#pragma once

#include <cstdint>

#include "architecture/arch_emit.h"
#include "styles/arch/style_records.h"

namespace krvn {

// What one generation of a window needs beside its style.
struct WindowInstance {
  uint8_t marker = 0;        // visible centre marker
  int32_t planOpening = 0;   // percent, 100 fully open
  int32_t modelOpening = 0;
  double elevation = 0;      // where plan lines lie
};

// Emits the whole window: a is the bottom rectangle of the opening (inner
// side first), b the top one; every entity goes to the target's sink.
void GenerateWindow(WindowStyleRecord style, WindowInstance inst, const point (&a)[4], const point (&b)[4],
                    const EmitTarget& t);

}  // namespace krvn

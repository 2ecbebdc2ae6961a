#include "files/drawing_palette.h"

#include <cstring>

#include "core/drawing_state.h"

namespace krvn {

void ApplyPaletteTable(const uint8_t* table, int32_t length) {
  if (!table || length != kPaletteTableBytes) return;
  std::memcpy(Palette.data(), table, static_cast<size_t>(kPaletteTableBytes));
  PaletteFixNames();
  // Also before the session has a background: the canvas is white then.
  PaletteAdjustToCanvas();
}

}  // namespace krvn

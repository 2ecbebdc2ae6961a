// A palette table carried by a layer set file or a settings trailer. The
// palette files and the palette a drawing names or stores are read by
// style_tables/colours/palette_files.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/palette.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

inline constexpr int32_t kPaletteTableBytes = kPaletteEntries * static_cast<int32_t>(sizeof(TPaletteEntry));
static_assert(kPaletteTableBytes == 23552);

// Takes a whole 256-entry palette table (a settings trailer's) as the
// drawing's palette.
void ApplyPaletteTable(const uint8_t* table, int32_t length);

}  // namespace krvn

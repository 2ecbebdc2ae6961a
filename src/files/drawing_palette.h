// The palette a drawing uses: the palette file (256 lines "rrr ggg bbb name"
// in the palettes folder) named by the drawing's "KV_RGB" header attribute,
// or by INI PaletteFile "RGBFile" (message 2619 when empty), and a palette
// table carried by a layer set file.
#pragma once

#include <cstdint>
#include <string>

#include "core/palette.h"

namespace krvn {

inline constexpr int32_t kPaletteTableBytes = kPaletteEntries * static_cast<int32_t>(sizeof(TPaletteEntry));
static_assert(kPaletteTableBytes == 23552);
inline constexpr const char* kAtrPaletteName = "KV_RGB";
inline constexpr int32_t kMsgDefaultPaletteFile = 2619;

// The palette file in use (name with extension, no folder).
const std::string& CurrentPaletteName();

// Reads a palette file of the palettes folder into the palette table; the
// first line that cannot be read ends the reading and later entries keep
// their contents. False (message "Error opening : " + path) when the file
// cannot be opened.
bool PaletteFileLoad(const std::string& name);
// Records the file name in the drawing's one "KV_RGB" header attribute.
void PaletteNameStore(const std::string& name);
// Loads the drawing's palette: with useDrawing the file its "KV_RGB"
// attribute names when that exists in the palettes folder; otherwise the
// INI's (or message 2619's), recorded in a new "KV_RGB" attribute.
bool LoadDrawingPalette(bool useDrawing);
// Takes a whole 256-entry palette table (a settings trailer's) as the
// drawing's palette.
void ApplyPaletteTable(const uint8_t* table, int32_t length);

}  // namespace krvn

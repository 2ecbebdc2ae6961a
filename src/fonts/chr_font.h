// The program's older CHR stroke fonts: a signature, one skipped byte, then
// records of (character code, data length, width in hundredths of a font
// unit, glyph bytes). The glyph bytes are SHX shape codes; the SHX font
// export is their only consumer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace krvn {

struct ChrGlyphSlot {
  int16_t width = 0;   // font units
  int16_t length = 0;  // bytes of glyph data
  uint32_t offset = 0;  // of the glyph's bytes in ChrGlyphTable::data
};

struct ChrGlyphTable {
  std::array<ChrGlyphSlot, 256> glyphs{};
  uint32_t dataSize = 0;  // bytes kept + 1
  std::vector<uint8_t> data;
};

struct ChrFontResult {
  bool loaded = false;
  int16_t heightUnits = 0;
  int16_t spaceWidth = 0;
};

// Reads the records of a CHR file into table. signature is the text the file
// must begin with (byte for byte); fixWidths gives letters of width 0 in the
// codes 32 to 126 the average width of the others. A damaged record (negative
// length, or fewer bytes left than it claims) ends the reading and is
// dropped; every glyph kept lies wholly inside the file.
ChrFontResult ReadChrFont(std::string_view bytes, std::string_view signature, bool fixWidths,
                          ChrGlyphTable& table);

// A glyph's bytes; a glyph without bytes reads as glyph 32.
std::string_view ChrGlyphRead(const ChrGlyphTable& table, uint8_t code);

}  // namespace krvn

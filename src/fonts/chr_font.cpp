#include "fonts/chr_font.h"

#include <cmath>
#include <cstddef>

namespace krvn {

namespace {

constexpr int16_t kFailedMetrics = 32;

int16_t I16(std::string_view b, size_t pos) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[pos]) |
                              (static_cast<uint8_t>(b[pos + 1]) << 8));
}

ChrFontResult Failed() { return {false, kFailedMetrics, kFailedMetrics}; }

}  // namespace

std::string_view ChrGlyphRead(const ChrGlyphTable& table, uint8_t code) {
  const ChrGlyphSlot* s = &table.glyphs[code];
  if (s->length <= 0) s = &table.glyphs[32];
  if (s->length <= 0) return {};
  // Slots are only ever filled from records that lie inside the data.
  if (s->offset > table.data.size() || table.data.size() - s->offset < size_t(s->length))
    return {};
  return {reinterpret_cast<const char*>(table.data.data()) + s->offset, size_t(s->length)};
}

ChrFontResult ReadChrFont(std::string_view b, std::string_view signature, bool fixWidths,
                          ChrGlyphTable& table) {
  table = ChrGlyphTable();
  if (b.size() < signature.size() || b.substr(0, signature.size()) != signature)
    return Failed();

  size_t pos = signature.size();
  if (pos < b.size()) {
    ++pos;  // a byte the format reserves
    while (b.size() - pos >= 5) {
      const uint8_t code = static_cast<uint8_t>(b[pos]);
      const int16_t length = I16(b, pos + 1);
      const int16_t width = I16(b, pos + 3);
      pos += 5;
      if (length < 0 || b.size() - pos < size_t(length)) break;
      ChrGlyphSlot& slot = table.glyphs[code];
      slot.width = static_cast<int16_t>(std::nearbyint(width / 100.0));
      slot.length = length;
      slot.offset = static_cast<uint32_t>(table.data.size());
      table.data.insert(table.data.end(), b.begin() + static_cast<ptrdiff_t>(pos),
                        b.begin() + static_cast<ptrdiff_t>(pos) + length);
      pos += size_t(length);
    }
  }
  table.dataSize = static_cast<uint32_t>(table.data.size() + 1);
  table.data.shrink_to_fit();

  const std::string_view first = ChrGlyphRead(table, 0);
  if (first.empty()) return Failed();
  ChrFontResult r;
  r.heightUnits = static_cast<int16_t>(static_cast<uint8_t>(first[0]) +
                                       (first.size() > 1 ? static_cast<uint8_t>(first[1]) : 0));
  if (table.glyphs[32].length <= 0) return Failed();
  r.spaceWidth = table.glyphs[32].width;
  r.loaded = true;

  if (fixWidths) {
    // Only letters with a width count towards the average; a font without
    // any keeps its widths rather than dividing by zero.
    int32_t sum = 0, n = 0;
    for (int c = 32; c <= 126; ++c) {
      if (table.glyphs[c].width > 0) {
        sum += table.glyphs[c].width;
        ++n;
      }
    }
    if (n > 0) {
      const int16_t average = static_cast<int16_t>(sum / n);
      for (int c = 32; c <= 126; ++c)
        if (table.glyphs[c].width == 0) table.glyphs[c].width = average;
    }
  }
  return r;
}

}  // namespace krvn

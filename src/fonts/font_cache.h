// The process-wide font cache. Every text-like entity names its font by a
// name and a kind (0 an SHX file of the fonts folder, 1 an installed
// TrueType family); the cache turns that pair into a small index that stays
// valid while the program runs. Vector fonts are read on first use and kept
// whole in memory; entry 0 is the default vector font, whose shapes and
// metrics every vector font that could not be read borrows.
//
// Nothing here reports errors to the caller: a font that cannot be read is
// an entry whose loaded flag is false (readStatus tells why).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fonts/chr_font.h"
#include "fonts/shx_image.h"

namespace krvn {

inline constexpr uint8_t kFontKindVector = 0;
inline constexpr uint8_t kFontKindTrueType = 1;
inline constexpr size_t kFontNameMax = 80;
inline constexpr const char* kDefaultVectorFontName = "RomanS";

struct FontEntry {
  std::string name;  // up to 80 characters, as the first caller gave it
  bool loaded = false;
  uint8_t kind = kFontKindVector;
  int16_t heightUnits = 0;
  int16_t spaceWidth = 0;
  // At most one of these: the SHX image of a vector font read from its file,
  // or the glyph table of a CHR font read by LoadChrFont.
  std::unique_ptr<ShxImage> shx;
  std::unique_ptr<ChrGlyphTable> chr;
  // Why a vector font's file was not taken (kOk when it was, or when no
  // file was read at all).
  ShxReadStatus readStatus = ShxReadStatus::kOk;
};

// What an entry holds, for GetFontData.
struct FontData {
  ShxImage* shx = nullptr;
  ChrGlyphTable* chr = nullptr;
};

// The index of (name, kind), compared without regard to case for A-Z;
// appended and loaded when missing. Always a valid index.
int32_t GetFontIndex(std::string_view name, uint8_t kind);
// GetFontIndex, and whether the entry's font could be read.
bool GetFontIndexOk(std::string_view name, uint8_t kind, int32_t& index);
uint8_t GetFontKind(int32_t index);
void GetFontName(int32_t index, std::string& name);
// Both values at least 1.
void GetFontCellSize(int32_t index, int32_t& heightUnits, int32_t& spaceWidth);
// Width of text in font units for a vector font; 0 for a TrueType entry.
int32_t ShxTextUnits(int32_t index, std::string_view text);
// The entry's data when its kind equals kind.
bool GetFontData(int32_t index, uint8_t kind, FontData& data);
// The SHX image to draw the font with: its own, else entry 0's.
bool GetShxImage(int32_t index, ShxImage*& image);
// Stored kind bytes: anything but 1 is a vector font.
void NormFontKind(uint8_t& kind);

void ClearFontCache();
// Empties the cache and loads name into entry 0; whether it loaded.
bool ResetFontCache(std::string_view name);
// Start-up: chooses and loads the default vector font into entry 0.
bool LoadDefaultFont();

// Reads a CHR font outside the cache (fonts folder put in front of a bare
// name, extension ".chr"). The caller frees the table with FreeChrGlyphs.
bool LoadChrFont(std::string_view fileName, FontEntry& entry);
void FreeChrGlyphs(FontEntry& entry);
void FreeShxImage(FontEntry& entry);

// The cache's used entries, and one of them (nullptr outside 0..count-1).
int32_t FontCacheCount();
const FontEntry* FontCacheEntry(int32_t index);

// The fonts folder (folder-table entry 5, "Fonts\" below the program folder
// when unset), with a trailing backslash.
std::string FontsFolder();

}  // namespace krvn

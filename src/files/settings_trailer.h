// The settings trailer of layer set files: Savevar, Sv, the header
// attributes and the palette appended at the end of the file, and read back
// from a given offset into the current drawing, which keeps its own chains.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// Stored lengths: anything else is a damaged or foreign trailer.
inline constexpr int32_t kTrailerSavevarLength = 7734;
inline constexpr int32_t kTrailerSvLength = 1600;
inline constexpr int32_t kTrailerAttributeLength = 366;
inline constexpr int32_t kTrailerPaletteLength = 23552;
inline constexpr int32_t kTrailerMaxAttributes = 100000;

// Appends the trailer; false when the file cannot be written.
bool WriteSettingsTrailer(const std::string& fileName);
// Reads the trailer at offset. Every length and attribute type is checked
// before anything is taken over: a trailer whose lengths are not the stored
// ones, that holds an attribute of no known type, or that ends early,
// changes nothing and is false.
bool ReadSettingsTrailer(const std::string& fileName, int64_t offset);

}  // namespace krvn

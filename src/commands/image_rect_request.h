// The record a caller hands the image placement (menu 5013) when it enters
// it: the command machine's callers fill it without knowing the placement,
// which stands with the fill commands above them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuImageRect = 5013;

// The caller's record; callMenu5013 fills its name and clears the flags at
// these offsets.
#pragma pack(push, 1)
struct ImageRectRequest {
  uint8_t imageName[256];    // short string
  uint8_t pasteAllowed;
  uint8_t firstCornerGiven;
  point corner;
  uint8_t ended;             // out: 1 left with the exit key, 0 once a rectangle is made
  uint8_t pdfPage;
  uint8_t pdfName[256];      // short string
  int32_t resolution;
  uint8_t scaledPage;
  double pageHeight;         // inches
  double pageWidth;
  int32_t pageNumber;
  uint8_t replace;
  int32_t renderKind;
};
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<ImageRectRequest>);
static_assert(offsetof(ImageRectRequest, pasteAllowed) == 256 && offsetof(ImageRectRequest, corner) == 258);
static_assert(offsetof(ImageRectRequest, pdfPage) == 283 && offsetof(ImageRectRequest, scaledPage) == 544);

}  // namespace krvn

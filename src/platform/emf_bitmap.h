// Device-independent bitmaps as metafile records carry them: a 40-byte
// (or longer) info header, a colour table, rows of samples padded to four
// bytes. Every size is checked before a byte is read; compressed and
// 16-bit bitmaps are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QImage;

namespace krvn::platform {

struct DibLayout {
  int32_t width = 0;
  int32_t height = 0;      // rows, always positive
  bool topDown = false;    // the stored height was negative
  int32_t bitsPerPixel = 0;
  uint32_t colours = 0;    // entries of the colour table
  size_t tableAt = 0;      // offset of the colour table in the info
  size_t rowBytes = 0;     // stored bytes of one row
};

// The layout of a bitmap whose info and bits are given; false for a header
// that is damaged, compressed, 16-bit or whose bits are short.
bool ReadDibLayout(std::string_view info, std::string_view bits, DibLayout& d);

// The bitmap as an image (rows top first); false as above.
bool DibToImage(std::string_view info, std::string_view bits, QImage& image);
// An image as a 24-bit bottom-up bitmap: info and bits in data, the
// info's byte count in infoBytes.
void ImageToDib(const QImage& image, std::string& data, uint32_t& infoBytes);

}  // namespace krvn::platform

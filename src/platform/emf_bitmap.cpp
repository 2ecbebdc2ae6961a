#include "platform/emf_bitmap.h"

#include <QtGui/QImage>

namespace krvn::platform {

namespace {

uint32_t DibWord(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}
uint8_t DibByte(std::string_view b, size_t at) { return static_cast<uint8_t>(b[at]); }

constexpr int32_t kMaxSide = 1 << 16;

}  // namespace

bool ReadDibLayout(std::string_view info, std::string_view bits, DibLayout& d) {
  if (info.size() < 40) return false;
  const uint32_t headerSize = DibWord(info, 0);
  if (headerSize < 40 || headerSize > info.size()) return false;
  const int32_t w = static_cast<int32_t>(DibWord(info, 4));
  const int32_t h = static_cast<int32_t>(DibWord(info, 8));
  const uint32_t planesBits = DibWord(info, 12);
  const uint32_t compression = DibWord(info, 16);
  const uint32_t used = DibWord(info, 32);
  const int32_t bpp = static_cast<int32_t>(planesBits >> 16);
  if (compression != 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (w <= 0 || w > kMaxSide || h == 0 || h < -kMaxSide || h > kMaxSide) return false;
  d.width = w;
  d.topDown = h < 0;
  d.height = h < 0 ? -h : h;
  d.bitsPerPixel = bpp;
  d.tableAt = headerSize;
  if (bpp <= 8) {
    d.colours = used != 0 ? used : (1u << bpp);
    if (d.colours > (1u << bpp)) return false;
    if (d.colours > (info.size() - headerSize) / 4) return false;
  } else {
    d.colours = 0;
  }
  d.rowBytes = ((static_cast<size_t>(w) * bpp + 31) & ~size_t{31}) / 8;
  return bits.size() / d.rowBytes >= static_cast<size_t>(d.height);
}

bool DibToImage(std::string_view info, std::string_view bits, QImage& image) {
  DibLayout d;
  if (!ReadDibLayout(info, bits, d)) return false;
  image = QImage(d.width, d.height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  for (int32_t row = 0; row < d.height; ++row) {
    const size_t at = static_cast<size_t>(row) * d.rowBytes;
    const int32_t y = d.topDown ? row : d.height - 1 - row;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = 0; x < d.width; ++x) {
      if (d.bitsPerPixel >= 24) {
        const size_t p = at + static_cast<size_t>(x) * (d.bitsPerPixel / 8);
        line[x] = qRgb(DibByte(bits, p + 2), DibByte(bits, p + 1), DibByte(bits, p));
      } else {
        const size_t bit = static_cast<size_t>(x) * d.bitsPerPixel;
        const uint8_t byte = DibByte(bits, at + bit / 8);
        const uint32_t index = (byte >> (8 - d.bitsPerPixel - bit % 8)) & ((1u << d.bitsPerPixel) - 1);
        if (index >= d.colours) {
          line[x] = qRgb(0, 0, 0);
          continue;
        }
        const size_t e = d.tableAt + 4 * index;
        line[x] = qRgb(DibByte(info, e + 2), DibByte(info, e + 1), DibByte(info, e));
      }
    }
  }
  return true;
}

void ImageToDib(const QImage& source, std::string& data, uint32_t& infoBytes) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int32_t w = image.width(), h = image.height();
  const size_t rowBytes = ((static_cast<size_t>(w) * 24 + 31) & ~size_t{31}) / 8;
  data.assign(40 + rowBytes * h, '\0');
  const auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 40);
  put(4, static_cast<uint32_t>(w));
  put(8, static_cast<uint32_t>(h));
  put(12, 1u | (24u << 16));
  put(20, static_cast<uint32_t>(rowBytes * h));
  for (int32_t y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
    char* out = data.data() + 40 + rowBytes * y;
    for (int32_t x = 0; x < w; ++x) {
      out[3 * x] = static_cast<char>(qBlue(line[x]));
      out[3 * x + 1] = static_cast<char>(qGreen(line[x]));
      out[3 * x + 2] = static_cast<char>(qRed(line[x]));
    }
  }
  infoBytes = 40;
}

}  // namespace krvn::platform

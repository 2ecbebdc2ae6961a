#include "platform/raster_codecs.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include <Magick++.h>
#include <jpeglib.h>
#include <tiffio.h>

namespace krvn {
namespace {

void RasterCodecsStartMagick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// libtiff reports to stderr by default; our callers test the result.
void RasterCodecsQuietTiff(const char*, const char*, va_list) {}

void RasterCodecsStartTiff() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(RasterCodecsQuietTiff);
    TIFFSetWarningHandler(RasterCodecsQuietTiff);
  });
}

QImage RasterCodecsToDepth(const QImage& image, int32_t depth) {
  switch (depth) {
    case 1:
      return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case 4:
    case 8:
      return image.format() == QImage::Format_Indexed8 ? image
                                                       : image.convertToFormat(QImage::Format_Indexed8);
    default:
      return image.convertToFormat(QImage::Format_RGB888);
  }
}

struct RasterJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void RasterJpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<RasterJpegError*>(info->err)->jump, 1);
}

// Only plain data lives in this frame: the error exit jumps back into it.
bool RasterJpegCompress(FILE* out, const uint8_t* pixels, int32_t width, int32_t height,
                        int32_t stride, int32_t quality, int32_t smoothing) {
  jpeg_compress_struct info;
  RasterJpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = RasterJpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.smoothing_factor = smoothing;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string RasterCodecIdentify(const std::string& nativePath, int64_t& pixels) {
  pixels = 0;
  try {
    RasterCodecsStartMagick();
    Magick::Image image;
    image.quiet(true);
    image.ping(nativePath);
    pixels = static_cast<int64_t>(image.columns()) * static_cast<int64_t>(image.rows());
    std::string kind = image.magick();
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kind;
  } catch (const std::exception&) {
    return {};
  }
}

bool RasterCodecRead(const std::string& nativePath, QImage& image) {
  image = QImage();
  try {
    RasterCodecsStartMagick();
    Magick::Image source;
    source.quiet(true);
    source.read(nativePath);
    const int32_t width = static_cast<int32_t>(source.columns());
    const int32_t height = static_cast<int32_t>(source.rows());
    if (width <= 0 || height <= 0) return false;
    QImage decoded(width, height, QImage::Format_RGBA8888);
    if (decoded.isNull()) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    source.write(0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), "RGBA",
                 Magick::CharPixel, pixels.data());
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(decoded.scanLine(y), pixels.data() + static_cast<size_t>(y) * width * 4,
                  static_cast<size_t>(width) * 4);
    image = decoded.hasAlphaChannel() && !source.matte() ? decoded.convertToFormat(QImage::Format_RGB32)
                                                         : decoded;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool RasterCodecWriteMagick(const QImage& image, const std::string& nativePath, const char* magick,
                            int32_t depth, bool interlace) {
  if (image.isNull()) return false;
  try {
    RasterCodecsStartMagick();
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba.width()) * rgba.height() * 4);
    for (int32_t y = 0; y < rgba.height(); ++y)
      std::memcpy(pixels.data() + static_cast<size_t>(y) * rgba.width() * 4, rgba.constScanLine(y),
                  static_cast<size_t>(rgba.width()) * 4);
    Magick::Image target(static_cast<unsigned>(rgba.width()), static_cast<unsigned>(rgba.height()),
                         "RGBA", Magick::CharPixel, pixels.data());
    target.quiet(true);
    target.matte(image.hasAlphaChannel());
    if (depth == 1) {
      target.type(Magick::BilevelType);
    } else if (depth == 4 || depth == 8) {
      target.quantizeColors(depth == 4 ? 16 : 256);
      target.quantize();
      target.type(Magick::PaletteType);
    }
    target.depth(8);
    if (interlace) target.interlaceType(Magick::LineInterlace);
    target.magick(magick);
    target.write(std::string(magick) + ":" + nativePath);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool RasterCodecWriteTga(const QImage& image, const std::string& nativePath, int32_t depth) {
  if (image.isNull()) return false;
  const bool mapped = depth == 1 || depth == 4 || depth == 8;
  const bool alpha = !mapped && image.hasAlphaChannel();
  const QImage pixels = mapped ? RasterCodecsToDepth(image, 8)
                               : image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int32_t width = pixels.width(), height = pixels.height();
  if (width > 0xFFFF || height > 0xFFFF) return false;
  const QList<QRgb> table = pixels.colorTable();
  const int32_t entries = mapped ? std::max<int32_t>(1, static_cast<int32_t>(table.size())) : 0;
  std::vector<uint8_t> out(18);
  out[1] = mapped ? 1 : 0;  // a colour map follows the header
  out[2] = mapped ? 1 : 2;  // colour-mapped or true colour, uncompressed
  out[5] = static_cast<uint8_t>(entries & 0xFF);
  out[6] = static_cast<uint8_t>(entries >> 8);
  out[7] = mapped ? 24 : 0;
  out[12] = static_cast<uint8_t>(width & 0xFF);
  out[13] = static_cast<uint8_t>(width >> 8);
  out[14] = static_cast<uint8_t>(height & 0xFF);
  out[15] = static_cast<uint8_t>(height >> 8);
  out[16] = mapped ? 8 : (alpha ? 32 : 24);
  out[17] = static_cast<uint8_t>(0x20 | (alpha ? 8 : 0));  // top-left origin, alpha bits
  const auto bgr = [&out](QRgb c) {
    out.push_back(static_cast<uint8_t>(qBlue(c)));
    out.push_back(static_cast<uint8_t>(qGreen(c)));
    out.push_back(static_cast<uint8_t>(qRed(c)));
  };
  for (int32_t i = 0; mapped && i < entries; ++i) bgr(i < table.size() ? table[i] : 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels.constScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      if (mapped) {
        out.push_back(row[x]);
        continue;
      }
      const QRgb c = reinterpret_cast<const QRgb*>(row)[x];
      bgr(c);
      if (alpha) out.push_back(static_cast<uint8_t>(qAlpha(c)));
    }
  }
  FILE* file = std::fopen(nativePath.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

bool RasterCodecWriteJpeg(const QImage& image, const std::string& nativePath, int32_t quality,
                          int32_t smoothing) {
  if (image.isNull()) return false;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  FILE* out = std::fopen(nativePath.c_str(), "wb");
  if (!out) return false;
  const bool written =
      RasterJpegCompress(out, rgb.constBits(), rgb.width(), rgb.height(),
                         static_cast<int32_t>(rgb.bytesPerLine()), std::clamp(quality, 1, 100),
                         std::clamp(smoothing, 0, 100));
  return std::fclose(out) == 0 && written;
}

bool RasterCodecWriteTiff(const QImage& image, const std::string& nativePath, int32_t compression,
                          int32_t depth) {
  if (image.isNull()) return false;
  RasterCodecsStartTiff();
  if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) return false;
  const bool fax = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                   compression == COMPRESSION_CCITTFAX4;
  const QImage pixels = RasterCodecsToDepth(image, fax ? 1 : depth);
  TIFF* tiff = TIFFOpen(nativePath.c_str(), "w");
  if (!tiff) return false;
  const uint32_t width = static_cast<uint32_t>(pixels.width());
  const uint32_t height = static_cast<uint32_t>(pixels.height());
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression));
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  std::vector<uint16_t> red, green, blue;
  if (pixels.format() == QImage::Format_Mono) {
    // Qt's bit 1 is colour table entry 1; the tag says which one is black.
    const bool oneIsWhite = pixels.colorCount() > 1 && qGray(pixels.color(1)) > qGray(pixels.color(0));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, oneIsWhite ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
  } else if (pixels.format() == QImage::Format_Indexed8) {
    red.assign(256, 0);
    green.assign(256, 0);
    blue.assign(256, 0);
    for (int32_t i = 0; i < pixels.colorCount() && i < 256; ++i) {
      const QRgb c = pixels.color(i);
      red[i] = static_cast<uint16_t>(qRed(c) * 257);
      green[i] = static_cast<uint16_t>(qGreen(c) * 257);
      blue[i] = static_cast<uint16_t>(qBlue(c) * 257);
    }
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  } else {
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  bool written = true;
  for (uint32_t y = 0; y < height && written; ++y)
    written = TIFFWriteScanline(tiff, const_cast<uchar*>(pixels.constScanLine(static_cast<int>(y))), y, 0) >= 0;
  if (written) written = TIFFFlush(tiff) != 0;
  TIFFClose(tiff);
  return written;
}

}  // namespace krvn

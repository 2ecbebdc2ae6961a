// The outside imaging libraries behind the raster images: GraphicsMagick
// for the kinds Qt neither reads nor writes (PCX, EPS, TGA reading, GIF
// writing),
// libjpeg for JPEG quality and smoothing, libtiff for the TIFF compression
// codes. Only raster_codecs.cpp includes their headers. Paths are native.
// No exception leaves these functions: a library error is a false result.
#pragma once

#include <cstdint>
#include <string>

#include <QtGui/QImage>

namespace krvn {

// The kind GraphicsMagick finds in the file's contents, lower-cased ("pcx",
// "eps", ...), and its pixel count; empty when it finds none.
std::string RasterCodecIdentify(const std::string& nativePath, int64_t& pixels);
// Reads the file's first image; false when it cannot.
bool RasterCodecRead(const std::string& nativePath, QImage& image);
// Writes by GraphicsMagick in its format magick ("GIF", "PCX", "EPS",
// "PNG"); depth 1, 4, 8 or 24.
bool RasterCodecWriteMagick(const QImage& image, const std::string& nativePath, const char* magick,
                            int32_t depth, bool interlace);
// Uncompressed TGA with its rows top first and the header saying so:
// readers that honour the origin bit and those that take the rows in file
// order show the same picture. Depth 1, 4 or 8 gives a colour-mapped image
// of 8-bit indices (the format has no smaller index), any other depth
// true colour, with alpha when the image has it.
bool RasterCodecWriteTga(const QImage& image, const std::string& nativePath, int32_t depth);
// JPEG at quality 1..100 with libjpeg's smoothing factor 0..100.
bool RasterCodecWriteJpeg(const QImage& image, const std::string& nativePath, int32_t quality,
                          int32_t smoothing);
// TIFF with the compression tag's code (1 none, 2 CCITT RLE, 3 fax group 3,
// 4 fax group 4, 5 LZW, 32773 PackBits). The fax codes hold bilevel images
// only: the image is written at 1 bit for them.
bool RasterCodecWriteTiff(const QImage& image, const std::string& nativePath, int32_t compression,
                          int32_t depth);

}  // namespace krvn

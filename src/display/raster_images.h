// Raster images for the preview and image dialogs: the device-independent
// bitmap block the dialogs pass around, loading any supported raster file
// into one by its contents, the size, crop, rotate and mirror operations on
// it, file conversion, and the list of image formats of the export dialogs.
//
// A DIB block is one byte buffer: a 40-byte bitmap information header, the
// colour table (colours-used entries of blue, green, red, 0) and the pixel
// rows bottom-up, each padded to 32 bits. An empty block means no image.
// Every operation that makes a new block sets the header's image size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QtGui/QImage>

class QComboBox;

namespace krvn {

using DibBlock = std::vector<uint8_t>;

inline constexpr int32_t kDibHeaderSize = 40;
// Larger images are refused before decoding: they would not fit in memory
// as DIBs and are no images the dialogs preview or the drawing places.
inline constexpr int64_t kRasterMaxPixels = int64_t{1} << 28;

// The header fields, read from or written to the block's first 40 bytes.
struct DibInfo {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
};

// Bytes per pixel row, rows padded to 32 bits.
int32_t DibRowBytes(int32_t width, int32_t bitCount);
// The header of a block; false when the block is empty, too short or holds
// a layout no operation here reads (compressed, top-down, odd bit counts).
bool DibHeader(const DibBlock& dib, DibInfo& info);
// Sets the header's image size to row size x height.
void DibFixImageSize(DibBlock& dib);
// False when fresh is empty; otherwise fresh (its image size fixed) takes
// the place of dib.
bool DibReplace(DibBlock& dib, DibBlock&& fresh);

// Conversions at the Qt boundary. Mono and indexed images keep their
// palette (1 and 8 bits), images with alpha become 32 bits, all others 24.
DibBlock DibFromImage(const QImage& image);
// A null image for an empty or damaged block.
QImage DibToImage(const DibBlock& dib);

// The progress callback of a load: (percent, owner) -> continue. A missing
// owner always continues.
using RasterProgress = std::function<bool(int32_t percent, void* owner)>;

// Loads fileName (a program path) into dib by the kind its contents show,
// whatever its extension. The file is only read, never written. True when
// a non-empty DIB was read; false for files that are no images, damaged or
// truncated ones, and images above kRasterMaxPixels.
bool LoadRasterFile(const std::string& fileName, DibBlock& dib, void* owner,
                    const RasterProgress& progress);
// The size of the image LoadRasterFile would load, read from the header
// where the kind's reader tells it without decoding; false when it would
// load none.
bool RasterImageSize(const std::string& fileName, int32_t& width, int32_t& height);
// The same into an image, for callers that draw it right away.
bool LoadRasterImage(const std::string& fileName, QImage& image, void* owner,
                     const RasterProgress& progress);

// Output kinds of DibResize: they choose the enhanced scaling switch.
inline constexpr int32_t kRasterForDisplay = 0;
inline constexpr int32_t kRasterForPrinter = 1;

// Changes the DIB to width x height. With the kind's enhanced switch on the
// scaling is smooth (1-bit images to grey levels); otherwise one stretch.
// True when the DIB has the requested size afterwards; width and height
// then hold it.
bool DibResize(DibBlock& dib, int32_t& width, int32_t& height, int32_t kind);
// Stretches the source rectangle (x, y from the top) to targetWidth x
// targetHeight at the DIB's own bit count and palette. A failure leaves the
// DIB as it was.
bool DibStretchGdi(int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetWidth,
                   int32_t targetHeight, DibBlock& dib);
// Rotates counter-clockwise by radians; the image grows to hold all of it
// and the uncovered corners take the option's colour (0x00BBGGRR).
bool DibRotate(DibBlock& dib, int32_t option, double radians);
// Mirrors left to right and/or top to bottom.
bool DibMirror(DibBlock& dib, bool horizontal, bool vertical);
// Cuts out the rectangle at (x, y) from the top-left corner; the size is
// limited to the image. True when the DIB holds the cut part; the origin
// is then (0, 0).
bool DibCrop(DibBlock& dib, int32_t& x, int32_t& y, int32_t& width, int32_t& height);

// How an image is written; the format comes from the file's extension.
struct RasterWriteOptions {
  int32_t bitDepth = 0;  // 1, 4, 8 or 24; 0 keeps the image's own depth
  int32_t jpegQuality = 90;
  int32_t jpegSmoothing = 0;  // 0..100, libjpeg's smoothing factor
  bool pngInterlace = false;
  int32_t tiffCompression = 1;  // the TIFF compression tag's code
};
// Writes image to fileName (a program path) by its lower-cased extension:
// .bmp, .png, .jpg/.jpeg, .gif, .tif/.tiff, .pcx, .tga, .eps. Another
// extension writes nothing. The file is written under a temporary name and
// renamed over the target, so a failed write leaves an existing file as it
// was. True when the file was written.
bool WriteRasterFile(const QImage& image, const std::string& fileName,
                     const RasterWriteOptions& options);

// Copies or converts source into target. Same extension and no size: a
// plain copy that fails when target exists. Otherwise the image is loaded,
// sized (a zero width or height follows the other with keepAspect, else
// the image's own) and written by target's extension. The source is
// deleted only after the target was written. True when it was.
bool ConvertRasterFile(const std::string& source, const std::string& target, bool deleteSource,
                       int32_t width, int32_t height, bool keepAspect);

// The nine formats of the export dialogs' combo boxes.
struct ImageFormatRow {
  const char* name;
  const char* extension;
};
extern const ImageFormatRow kImageFormats[9];
// Kind 1 lists "BMP", "JPG" and "PNG"; any other kind the first eight.
void FillImageFormatCombo(QComboBox* combo, int32_t kind);
// The extension of the combo box's format; ".bmp" when its text is none.
std::string ImageFormatExtension(const QComboBox* combo);

}  // namespace krvn

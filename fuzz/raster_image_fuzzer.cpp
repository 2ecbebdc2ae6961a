// Raster files and the DIB block made from them.
//
// Input: one raster file whole; its first byte picks the name it is given
// (.png, .bmp, .gif, .tga, .pcx, .jpg, .tif), as a file of one kind may
// carry another's extension.
// Seeds: a small picture written by every writer the program has.
//
// Checks: the file is never changed by loading it; a loaded DIB has the
// header's image size and converts to an image of its size; resize, crop,
// mirror and rotate on it stay within the pixel limit and keep a readable
// block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/raster_images.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {
const char* const kRasterFuzzNames[] = {"in.png", "in.bmp", "in.gif", "in.tga", "in.pcx", "in.jpg", "in.tif"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    QImage picture(9, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) picture.setPixel(x, y, qRgb(28 * x, 50 * y, 90));
    for (size_t i = 0; i < std::size(kRasterFuzzNames); ++i) {
      const std::string name = kRasterFuzzNames[i];
      if (!WriteRasterFile(picture, CaseDir() + name, RasterWriteOptions{.tiffCompression = 5})) continue;
      Seed(name, std::string(1, static_cast<char>(i)) + ReadCaseFile(name));
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const std::string name = kRasterFuzzNames[data[0] % std::size(kRasterFuzzNames)];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteCaseFile(name, bytes);
  DibBlock dib;
  const bool loaded = LoadRasterFile(CaseDir() + name, dib, nullptr, nullptr);
  Check(ReadCaseFile(name) == bytes, "loading changed the file");
  if (!loaded) {
    Check(dib.empty(), "a failed load left a block");
    return 0;
  }
  DibInfo info;
  Check(DibHeader(dib, info), "a loaded block does not read back");
  Check(info.sizeImage == static_cast<uint32_t>(DibRowBytes(info.width, info.bitCount) * info.height),
        "the image size is not fixed");
  Check(DibToImage(dib).size() == QSize(info.width, info.height), "the block's image has another size");
  int32_t w = std::min(info.width, 64), h = std::min(info.height, 64);
  Check(DibResize(dib, w, h, kRasterForDisplay), "a smaller size failed");
  int32_t x = 1, y = 1, cw = 10, ch = 10;
  DibCrop(dib, x, y, cw, ch);
  Check(DibMirror(dib, true, true), "mirroring failed");
  Check(DibRotate(dib, 0, 0.5), "turning failed");
  Check(DibHeader(dib, info), "the turned block does not read back");
  return 0;
}

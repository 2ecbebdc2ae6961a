#include "display/raster_images.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QComboBox>

#include "core/preferences.h"
#include "platform/raster_codecs.h"
#include "platform/paths.h"

namespace krvn {
namespace {

uint32_t RasterGet32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void RasterPut32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void RasterPut16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

void RasterWriteHeader(DibBlock& dib, const DibInfo& info) {
  uint8_t* p = dib.data();
  RasterPut32(p, kDibHeaderSize);
  RasterPut32(p + 4, static_cast<uint32_t>(info.width));
  RasterPut32(p + 8, static_cast<uint32_t>(info.height));
  RasterPut16(p + 12, info.planes);
  RasterPut16(p + 14, info.bitCount);
  RasterPut32(p + 16, info.compression);
  RasterPut32(p + 20, info.sizeImage);
  RasterPut32(p + 24, static_cast<uint32_t>(info.xPelsPerMeter));
  RasterPut32(p + 28, static_cast<uint32_t>(info.yPelsPerMeter));
  RasterPut32(p + 32, info.colorsUsed);
  RasterPut32(p + 36, info.colorsImportant);
}

// Entries of the colour table: colours used, or all 2^bits of a paletted
// image whose header leaves it at 0.
int64_t RasterPaletteEntries(const DibInfo& info) {
  if (info.colorsUsed != 0) return info.colorsUsed;
  return info.bitCount <= 8 ? (int64_t{1} << info.bitCount) : 0;
}

int64_t RasterPixelOffset(const DibInfo& info) { return kDibHeaderSize + 4 * RasterPaletteEntries(info); }

// A new block of the given layout, palette copied from the source table.
DibBlock RasterNewBlock(const DibInfo& info, const uint8_t* palette, int64_t paletteEntries) {
  DibInfo fixed = info;
  fixed.colorsUsed = static_cast<uint32_t>(paletteEntries);
  fixed.sizeImage = static_cast<uint32_t>(DibRowBytes(info.width, info.bitCount)) *
                    static_cast<uint32_t>(info.height);
  DibBlock dib(static_cast<size_t>(kDibHeaderSize + 4 * paletteEntries + fixed.sizeImage), 0);
  RasterWriteHeader(dib, fixed);
  if (paletteEntries > 0 && palette) std::memcpy(dib.data() + kDibHeaderSize, palette, 4 * paletteEntries);
  return dib;
}

uint32_t RasterPixelGet(const uint8_t* row, int32_t x, int32_t bits) {
  switch (bits) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
    default:
      return row[x];
  }
}

void RasterPixelSet(uint8_t* row, int32_t x, int32_t bits, uint32_t value) {
  switch (bits) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(value ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
      break;
    }
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0x0F << shift)) | ((value & 0x0F) << shift));
      break;
    }
    default:
      row[x] = static_cast<uint8_t>(value);
  }
}

// Pixels of the file as they are read, so a long read reports how far it
// is and the callback can stop it.
class RasterProgressDevice : public QIODevice {
 public:
  RasterProgressDevice(const QString& name, void* owner, const RasterProgress& progress)
      : file_(name), owner_(owner), progress_(progress) {}
  bool open(OpenMode mode) override {
    if (!file_.open(QIODevice::ReadOnly)) return false;
    return QIODevice::open(mode & ~QIODevice::WriteOnly);
  }
  void close() override {
    file_.close();
    QIODevice::close();
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return file_.size(); }
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }
  bool stopped() const { return stopped_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (stopped_) return -1;
    const qint64 got = file_.read(data, maxSize);
    if (progress_ && got > 0 && file_.size() > 0) {
      const int32_t percent = static_cast<int32_t>(file_.pos() * 100 / file_.size());
      if (percent != lastPercent_) {
        lastPercent_ = percent;
        if (!progress_(percent, owner_)) {
          stopped_ = true;
          return -1;
        }
      }
    }
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile file_;
  void* owner_;
  const RasterProgress& progress_;
  int32_t lastPercent_ = -1;
  bool stopped_ = false;
};

// PCX: manufacturer 10, a known version, run-length encoding, a known
// bit count. Its size comes from the window in the header.
bool RasterLooksLikePcx(const QByteArray& head, int64_t& pixels) {
  if (head.size() < 128) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
  const uint8_t version = b[1];
  if (b[0] != 10 || b[2] != 1 || (version != 0 && version != 2 && version != 3 && version != 4 && version != 5))
    return false;
  if (b[3] != 1 && b[3] != 2 && b[3] != 4 && b[3] != 8) return false;
  auto word = [b](int at) { return static_cast<int64_t>(b[at] | (b[at + 1] << 8)); };
  const int64_t width = word(8) - word(4) + 1;
  const int64_t height = word(10) - word(6) + 1;
  if (width <= 0 || height <= 0) return false;
  pixels = width * height;
  return true;
}

// Encapsulated PostScript, plain or with the binary preview header.
bool RasterLooksLikeEps(const QByteArray& head) {
  return (head.startsWith("%!PS") && head.left(64).contains("EPSF")) ||
         head.startsWith(QByteArray("\xC5\xD0\xD3\xC6", 4));
}

// The reader kinds whose contents Qt recognises, by Qt's format name.
bool RasterQtKindKnown(const QByteArray& format) {
  static const char* const kinds[] = {"bmp", "png", "jpg", "jpeg", "tga", "tif", "tiff", "gif"};
  for (const char* kind : kinds)
    if (format == kind) return true;
  return false;
}

int32_t RasterOwnDepth(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return 1;
    case QImage::Format_Indexed8:
      return 8;
    default:
      return 24;
  }
}

QImage RasterImageAtDepth(const QImage& image, int32_t depth) {
  switch (depth) {
    case 1:
      return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case 4:
    case 8:
      return image.format() == QImage::Format_Indexed8 ? image : image.convertToFormat(QImage::Format_Indexed8);
    default:
      return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                     : image.convertToFormat(QImage::Format_RGB888);
  }
}

// Kinds read by GraphicsMagick, named by prefix so that it reads no other
// kind into them; the size is asked first.
bool RasterLoadByMagick(const std::string& prefixed, QImage& image, void* owner, const RasterProgress& progress) {
  int64_t pixels = 0;
  if (RasterCodecIdentify(prefixed, pixels).empty() || pixels <= 0 || pixels > kRasterMaxPixels) return false;
  if (progress && !progress(0, owner)) return false;
  return RasterCodecRead(prefixed, image) && !image.isNull();
}

std::string RasterLowerExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool RasterWriteNative(const QImage& image, const std::string& native, const std::string& ext,
                       const RasterWriteOptions& options) {
  const int32_t depth = options.bitDepth == 0 ? RasterOwnDepth(image) : options.bitDepth;
  if (ext == ".bmp" || (ext == ".png" && !options.pngInterlace)) {
    QImageWriter writer(QString::fromStdString(native), ext == ".bmp" ? "bmp" : "png");
    return writer.write(RasterImageAtDepth(image, depth));
  }
  if (ext == ".png") return RasterCodecWriteMagick(image, native, "PNG", depth, true);
  if (ext == ".jpg" || ext == ".jpeg")
    return RasterCodecWriteJpeg(image, native, options.jpegQuality, options.jpegSmoothing);
  if (ext == ".gif") return RasterCodecWriteMagick(image, native, "GIF", 8, false);
  if (ext == ".tif" || ext == ".tiff") return RasterCodecWriteTiff(image, native, options.tiffCompression, depth);
  if (ext == ".pcx") return RasterCodecWriteMagick(image, native, "PCX", depth, false);
  if (ext == ".tga") return RasterCodecWriteTga(image, native, depth);
  if (ext == ".eps") return RasterCodecWriteMagick(image, native, "EPS", depth, false);
  return false;
}

}  // namespace

int32_t DibRowBytes(int32_t width, int32_t bitCount) {
  return static_cast<int32_t>(((static_cast<int64_t>(width) * bitCount + 31) / 32) * 4);
}

bool DibHeader(const DibBlock& dib, DibInfo& info) {
  info = DibInfo{};
  if (dib.size() < static_cast<size_t>(kDibHeaderSize)) return false;
  const uint8_t* p = dib.data();
  if (RasterGet32(p) != static_cast<uint32_t>(kDibHeaderSize)) return false;
  info.width = static_cast<int32_t>(RasterGet32(p + 4));
  info.height = static_cast<int32_t>(RasterGet32(p + 8));
  std::memcpy(&info.planes, p + 12, 2);
  std::memcpy(&info.bitCount, p + 14, 2);
  info.compression = RasterGet32(p + 16);
  info.sizeImage = RasterGet32(p + 20);
  info.xPelsPerMeter = static_cast<int32_t>(RasterGet32(p + 24));
  info.yPelsPerMeter = static_cast<int32_t>(RasterGet32(p + 28));
  info.colorsUsed = RasterGet32(p + 32);
  info.colorsImportant = RasterGet32(p + 36);
  const uint16_t bits = info.bitCount;
  if (info.width <= 0 || info.height <= 0 || info.planes != 1 || info.compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (static_cast<int64_t>(info.width) * info.height > kRasterMaxPixels) return false;
  if (info.colorsUsed > (bits <= 8 ? (1u << bits) : 256u)) return false;
  const int64_t need = RasterPixelOffset(info) + int64_t{DibRowBytes(info.width, bits)} * info.height;
  return static_cast<int64_t>(dib.size()) >= need;
}

void DibFixImageSize(DibBlock& dib) {
  DibInfo info;
  if (!DibHeader(dib, info)) return;
  RasterPut32(dib.data() + 20, static_cast<uint32_t>(DibRowBytes(info.width, info.bitCount)) *
                                   static_cast<uint32_t>(info.height));
}

bool DibReplace(DibBlock& dib, DibBlock&& fresh) {
  if (fresh.empty()) return false;
  dib = std::move(fresh);
  DibFixImageSize(dib);
  return true;
}

DibBlock DibFromImage(const QImage& source) {
  if (source.isNull()) return {};
  if (static_cast<int64_t>(source.width()) * source.height() > kRasterMaxPixels) return {};
  QImage image;
  DibInfo info;
  info.width = source.width();
  info.height = source.height();
  info.xPelsPerMeter = source.dotsPerMeterX();
  info.yPelsPerMeter = source.dotsPerMeterY();
  std::vector<uint8_t> palette;
  if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
    image = source.convertToFormat(QImage::Format_Mono);
    info.bitCount = 1;
  } else if (source.format() == QImage::Format_Indexed8) {
    image = source;
    info.bitCount = 8;
  } else if (source.hasAlphaChannel()) {
    image = source.convertToFormat(QImage::Format_ARGB32);
    info.bitCount = 32;
  } else {
    image = source.convertToFormat(QImage::Format_BGR888);
    info.bitCount = 24;
  }
  if (info.bitCount <= 8) {
    const int32_t entries = std::clamp(image.colorCount(), 1, 1 << info.bitCount);
    palette.assign(static_cast<size_t>(entries) * 4, 0);
    for (int32_t i = 0; i < entries && i < image.colorCount(); ++i) {
      const QRgb c = image.color(i);
      palette[4 * i] = static_cast<uint8_t>(qBlue(c));
      palette[4 * i + 1] = static_cast<uint8_t>(qGreen(c));
      palette[4 * i + 2] = static_cast<uint8_t>(qRed(c));
    }
  }
  DibBlock dib = RasterNewBlock(info, palette.data(), static_cast<int64_t>(palette.size() / 4));
  DibInfo fixed;
  DibHeader(dib, fixed);
  const int32_t rowBytes = DibRowBytes(info.width, info.bitCount);
  const size_t copy = std::min<size_t>(static_cast<size_t>(rowBytes), static_cast<size_t>(image.bytesPerLine()));
  uint8_t* pixels = dib.data() + RasterPixelOffset(fixed);
  for (int32_t y = 0; y < info.height; ++y)
    std::memcpy(pixels + static_cast<size_t>(info.height - 1 - y) * rowBytes, image.constScanLine(y), copy);
  return dib;
}

QImage DibToImage(const DibBlock& dib) {
  DibInfo info;
  if (!DibHeader(dib, info)) return {};
  const int32_t bits = info.bitCount;
  const int32_t rowBytes = DibRowBytes(info.width, bits);
  const uint8_t* table = dib.data() + kDibHeaderSize;
  const int64_t entries = RasterPaletteEntries(info);
  const uint8_t* pixels = dib.data() + RasterPixelOffset(info);
  QImage image;
  if (bits <= 8) {
    image = QImage(info.width, info.height, bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (image.isNull()) return {};
    // Indexes beyond a short table show black instead of reading past it.
    QList<QRgb> colours(1 << bits, qRgb(0, 0, 0));
    for (int64_t i = 0; i < entries; ++i)
      colours[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    image.setColorTable(colours);
    for (int32_t y = 0; y < info.height; ++y) {
      const uint8_t* row = pixels + static_cast<size_t>(info.height - 1 - y) * rowBytes;
      uint8_t* out = image.scanLine(y);
      if (bits == 4) {
        for (int32_t x = 0; x < info.width; ++x) out[x] = static_cast<uint8_t>(RasterPixelGet(row, x, 4));
      } else {
        std::memcpy(out, row, static_cast<size_t>(bits == 1 ? (info.width + 7) / 8 : info.width));
      }
    }
  } else {
    bool anyAlpha = false;
    if (bits == 32)
      for (int32_t y = 0; y < info.height && !anyAlpha; ++y)
        for (int32_t x = 0; x < info.width && !anyAlpha; ++x)
          anyAlpha = pixels[static_cast<size_t>(y) * rowBytes + 4 * x + 3] != 0;
    const QImage::Format format =
        bits == 24 ? QImage::Format_BGR888 : (anyAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image = QImage(info.width, info.height, format);
    if (image.isNull()) return {};
    const size_t copy = static_cast<size_t>(info.width) * (bits / 8);
    for (int32_t y = 0; y < info.height; ++y)
      std::memcpy(image.scanLine(y), pixels + static_cast<size_t>(info.height - 1 - y) * rowBytes, copy);
  }
  image.setDotsPerMeterX(info.xPelsPerMeter);
  image.setDotsPerMeterY(info.yPelsPerMeter);
  return image;
}

bool LoadRasterImage(const std::string& fileName, QImage& image, void* owner, const RasterProgress& progress) {
  image = QImage();
  const std::string native = platform::ToNativePath(fileName);
  QFile probe(QString::fromStdString(native));
  if (!platform::FileExists(fileName) || !probe.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = probe.read(128);
  probe.close();

  // GIF files are read as they are: the file is never rewritten first, so a
  // preview leaves it untouched and files on read-only media load too.
  int64_t pixels = 0;
  if (RasterLooksLikePcx(head, pixels)) {
    if (pixels > kRasterMaxPixels) return false;
    if (progress && !progress(0, owner)) return false;
    return RasterCodecRead("PCX:" + native, image) && !image.isNull();
  }
  if (RasterLooksLikeEps(head)) {
    return RasterLoadByMagick("EPS:" + native, image, owner, progress);
  }

  RasterProgressDevice device(QString::fromStdString(native), owner, progress);
  if (!device.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&device);
  reader.setDecideFormatFromContent(true);
  const QByteArray qtKind = reader.format().toLower();
  if (RasterLowerExtension(native) == ".tga" && (!RasterQtKindKnown(qtKind) || qtKind == "tga")) {
    // TGA files carry no signature (a loose reader of another kind may claim
    // them), and Qt reads only uncompressed ones: the extension is the one
    // hint there is.
    device.close();
    return RasterLoadByMagick("TGA:" + native, image, owner, progress);
  }
  if (!RasterQtKindKnown(qtKind)) return false;
  const QSize size = reader.size();
  if (size.isValid() && static_cast<int64_t>(size.width()) * size.height() > kRasterMaxPixels) return false;
  QImage read;
  // A damaged or truncated file gives nothing: a partly decoded picture is
  // never kept.
  if (!reader.read(&read) || read.isNull() || device.stopped()) return false;
  if (static_cast<int64_t>(read.width()) * read.height() > kRasterMaxPixels) return false;
  image = read;
  return true;
}

bool RasterImageSize(const std::string& fileName, int32_t& width, int32_t& height) {
  const std::string native = platform::ToNativePath(fileName);
  QFile probe(QString::fromStdString(native));
  if (!platform::FileExists(fileName) || !probe.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = probe.read(128);
  probe.close();
  int64_t pixels = 0;
  QSize size;
  QImageReader reader(QString::fromStdString(native));
  reader.setDecideFormatFromContent(true);
  const QByteArray qtKind = reader.format().toLower();
  const bool outsideQt = RasterLooksLikePcx(head, pixels) || RasterLooksLikeEps(head) ||
                         (RasterLowerExtension(native) == ".tga" && (!RasterQtKindKnown(qtKind) || qtKind == "tga"));
  if (outsideQt) {
    // The kinds read outside Qt are read whole, by the reader that loads them.
    QImage image;
    if (!LoadRasterImage(fileName, image, nullptr, nullptr)) return false;
    size = image.size();
  } else {
    if (!RasterQtKindKnown(qtKind)) return false;
    size = reader.size();
  }
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return false;
  width = size.width();
  height = size.height();
  return true;
}

bool LoadRasterFile(const std::string& fileName, DibBlock& dib, void* owner, const RasterProgress& progress) {
  dib.clear();
  QImage image;
  if (!LoadRasterImage(fileName, image, owner, progress)) return false;
  dib = DibFromImage(image);
  DibFixImageSize(dib);
  return !dib.empty();
}

bool DibStretchGdi(int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight,
                   DibBlock& dib) {
  DibInfo info;
  if (!DibHeader(dib, info)) return false;
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) return false;
  if (int64_t{x} + width > info.width || int64_t{y} + height > info.height) return false;
  if (static_cast<int64_t>(targetWidth) * targetHeight > kRasterMaxPixels) return false;
  const int32_t bits = info.bitCount;
  DibInfo target = info;
  target.width = targetWidth;
  target.height = targetHeight;
  const int64_t entries = RasterPaletteEntries(info);
  DibBlock fresh = RasterNewBlock(target, dib.data() + kDibHeaderSize, entries);
  const uint8_t* source = dib.data() + RasterPixelOffset(info);
  uint8_t* out = fresh.data() + kDibHeaderSize + 4 * entries;
  const int32_t sourceRow = DibRowBytes(info.width, bits);
  const int32_t targetRow = DibRowBytes(targetWidth, bits);
  const int32_t pixelBytes = bits / 8;
  for (int32_t ty = 0; ty < targetHeight; ++ty) {
    const int32_t sy = y + static_cast<int32_t>(static_cast<int64_t>(ty) * height / targetHeight);
    const uint8_t* from = source + static_cast<size_t>(info.height - 1 - sy) * sourceRow;
    uint8_t* to = out + static_cast<size_t>(targetHeight - 1 - ty) * targetRow;
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
      const int32_t sx = x + static_cast<int32_t>(static_cast<int64_t>(tx) * width / targetWidth);
      if (bits <= 8)
        RasterPixelSet(to, tx, bits, RasterPixelGet(from, sx, bits));
      else
        std::memcpy(to + static_cast<size_t>(tx) * pixelBytes, from + static_cast<size_t>(sx) * pixelBytes,
                    static_cast<size_t>(pixelBytes));
    }
  }
  return DibReplace(dib, std::move(fresh));
}

bool DibResize(DibBlock& dib, int32_t& width, int32_t& height, int32_t kind) {
  DibInfo info;
  if (!DibHeader(dib, info)) return false;
  if (info.width == width && info.height == height) return true;
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kRasterMaxPixels) return false;
  const bool enhanced = kind == kRasterForPrinter ? Prefs.PrinterEnhancedBitmap : Prefs.DisplayEnhancedBitmap;
  if (!enhanced) {
    if (!DibStretchGdi(0, 0, info.width, info.height, width, height, dib)) return false;
    DibHeader(dib, info);
    width = info.width;
    height = info.height;
    return true;
  }
  const QImage image = DibToImage(dib);
  QImage scaled;
  if (info.bitCount == 1) {
    // Scale to grey: the lost detail of a line drawing shows as grey levels.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled = QImage(width, height, QImage::Format_Indexed8);
    QList<QRgb> greys(256);
    for (int i = 0; i < 256; ++i) greys[i] = qRgb(i, i, i);
    scaled.setColorTable(greys);
    for (int32_t row = 0; row < height; ++row) std::memcpy(scaled.scanLine(row), grey.constScanLine(row), width);
  } else {
    scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.hasAlphaChannel()) scaled = scaled.convertToFormat(QImage::Format_RGB32);
  }
  return DibReplace(dib, DibFromImage(scaled));
}

bool DibRotate(DibBlock& dib, int32_t option, double radians) {
  if (!std::isfinite(radians)) return false;
  const QImage image = DibToImage(dib);
  if (image.isNull()) return false;
  const double degrees = radians * 180.0 / std::numbers::pi;
  const double quarters = degrees / 90.0;
  if (std::abs(quarters - std::round(quarters)) < 1e-9) {
    // Quarter turns move pixels exactly, at the image's own bit count.
    QTransform quarter;
    quarter.rotate(-90.0 * std::round(quarters));
    return DibReplace(dib, DibFromImage(image.transformed(quarter)));
  }
  QTransform turn;
  turn.rotate(-degrees);
  const QRectF bounds = turn.mapRect(QRectF(image.rect()));
  const int64_t w = std::llround(bounds.width());
  const int64_t h = std::llround(bounds.height());
  if (w <= 0 || h <= 0 || w * h > kRasterMaxPixels) return false;
  QImage turned(static_cast<int>(w), static_cast<int>(h),
                image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  turned.fill(QColor(option & 0xFF, (option >> 8) & 0xFF, (option >> 16) & 0xFF));
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-bounds.topLeft());
    painter.setTransform(turn, true);
    painter.drawImage(0, 0, image);
  }
  return DibReplace(dib, DibFromImage(turned));
}

bool DibMirror(DibBlock& dib, bool horizontal, bool vertical) {
  const QImage image = DibToImage(dib);
  if (image.isNull()) return false;
  return DibReplace(dib, DibFromImage(image.mirrored(horizontal, vertical)));
}

bool DibCrop(DibBlock& dib, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  DibInfo info;
  if (!DibHeader(dib, info)) return false;
  width = std::min(width, info.width);
  height = std::min(height, info.height);
  if (width == info.width && height == info.height) return true;
  if (x < 0 || y < 0 || x >= info.width || y >= info.height || width <= 0 || height <= 0) return false;
  // A rectangle that reaches past the image keeps the part inside it.
  width = std::min(width, info.width - x);
  height = std::min(height, info.height - y);
  if (!DibStretchGdi(x, y, width, height, width, height, dib)) return false;
  x = 0;
  y = 0;
  return true;
}

bool WriteRasterFile(const QImage& image, const std::string& fileName, const RasterWriteOptions& options) {
  if (image.isNull()) return false;
  const std::string ext = RasterLowerExtension(fileName);
  const std::string native = platform::ToNativePath(fileName);
  const std::string partial = native + ".krvn-part";
  std::error_code error;
  bool written = RasterWriteNative(image, partial, ext, options);
  if (written) std::filesystem::rename(partial, native, error);
  if (!written || error) {
    std::filesystem::remove(partial, error);
    return false;
  }
  return true;
}

bool ConvertRasterFile(const std::string& source, const std::string& target, bool deleteSource, int32_t width,
                       int32_t height, bool keepAspect) {
  if (RasterLowerExtension(source) == RasterLowerExtension(target) && width == 0 && height == 0) {
    if (platform::PathExists(target)) return false;
    if (platform::CopyFile(source, target) != 0) return false;
  } else {
    DibBlock dib;
    if (!LoadRasterFile(source, dib, nullptr, nullptr)) return false;
    DibInfo info;
    DibHeader(dib, info);
    if (width == 0 && height == 0) {
      width = info.width;
      height = info.height;
    } else if (height == 0) {
      height = keepAspect ? static_cast<int32_t>(std::lround(static_cast<double>(info.height) * width / info.width))
                          : info.height;
    } else if (width == 0) {
      width = keepAspect ? static_cast<int32_t>(std::lround(static_cast<double>(info.width) * height / info.height))
                         : info.width;
    }
    if ((width != info.width || height != info.height) && !DibResize(dib, width, height, kRasterForDisplay))
      return false;
    if (!WriteRasterFile(DibToImage(dib), target, RasterWriteOptions{})) return false;
  }
  if (deleteSource) platform::DeleteFile(source);
  return true;
}

const ImageFormatRow kImageFormats[9] = {{"BMP", ".bmp"}, {"JPG", ".jpg"}, {"PNG", ".png"},
                                         {"TGA", ".tga"}, {"TIF", ".tif"}, {"PCX", ".pcx"},
                                         {"GIF", ".gif"}, {"EPS", ".eps"}, {"PDF", ".pdf"}};

void FillImageFormatCombo(QComboBox* combo, int32_t kind) {
  combo->setEditable(false);
  combo->clear();
  const int count = kind == 1 ? 3 : 8;
  for (int i = 0; i < count; ++i) combo->addItem(QString::fromLatin1(kImageFormats[i].name));
}

std::string ImageFormatExtension(const QComboBox* combo) {
  const QString text = combo->currentText();
  for (const ImageFormatRow& row : kImageFormats)
    if (text == QLatin1String(row.name)) return row.extension;
  return ".bmp";
}

}  // namespace krvn

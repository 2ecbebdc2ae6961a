// The filters and effects of the object viewer: the table of filters with
// their scopes, questions and output suffixes, the colour step, and the
// image step on textures and background pictures. GraphicsMagick runs the
// effects it has; the others are small routines on the working image.
// Filtered images go to new files; the source is never written.
#include "o2c/viewer/viewer_materials.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include "core/messages.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

// key, scope, title, prompt, range, suffix (title -1: the literal texts of Bleed).
constexpr ViewerFilterRow kFilterTable[] = {
    {"AutoContrast", 1, 0, 0, 0, 0, 7038},   {"Bleed", 1, -1, -1, -255, 255, 7041},
    {"Blurry", 1, 6996, 6997, 1, 100, 7040}, {"Bright", 0, 0, 0, 0, 0, 0},
    {"Bump", 1, 7004, 7005, 1, 50, 7045},    {"Checkerboard", 1, 6998, 6999, 1, 1024, 7042},
    {"Dark", 0, 0, 0, 0, 0, 0},              {"Despeckle", 1, 7016, 7017, 1, 100, 7046},
    {"Edges", 1, 7002, 7003, 1, 100, 7047},  {"Engrave", 1, 7000, 7001, 1, 10, 7043},
    {"Enhance", 1, 0, 0, 0, 0, 7044},        {"FewerColors", 1, 0, 0, 0, 0, 7048},
    {"Flip", 1, 0, 0, 0, 0, 7049},           {"Gamma", 1, 7008, 7009, 10, 50, 7050},
    {"Greyscale", 2, 0, 0, 0, 0, 7051},      {"Grid", 1, 7006, 7007, 1, 128, 7052},
    {"Huey", 1, 0, 0, 0, 0, 7053},           {"Invert", 2, 0, 0, 0, 0, 7054},
    {"Lit", 0, 0, 0, 0, 0, 0},               {"Metal", 0, 0, 0, 0, 0, 0},
    {"Mirror", 1, 0, 0, 0, 0, 7055},         {"Mix", 0, 0, 0, 0, 0, 0},
    {"Mosaic", 1, 0, 0, 0, 0, 7056},         {"Motion", 1, 7010, 7011, 1, 500, 7057},
    {"Newsprint", 1, 0, 0, 0, 0, 7058},      {"Noisy", 1, 7012, 7013, 1, 255, 7059},
    {"OilPaint", 1, 7014, 7015, 1, 50, 7060}, {"Rotate90CW", 1, 0, 0, 0, 0, 7063},
    {"Rotate90CCW", 1, 0, 0, 0, 0, 7062},    {"Rotate180", 1, 0, 0, 0, 0, 7061},
    // Seamless takes 7064, which no other filter uses, so that its output
    // never overwrites a clockwise rotation's.
    {"Seamless", 1, 0, 0, 0, 0, 7064},       {"Sepia", 2, 0, 0, 0, 0, 7065},
    {"Sharp", 1, 7018, 7019, 1, 9, 7066},    {"SprayPaint", 1, 7020, 7021, 0, 100, 7067},
    {"Text", 1, 7076, 7077, 0, 0, 7068},     {"Threshold", 1, 7022, 7023, 1, 255, 7069},
    {"Transparent", 0, 0, 0, 0, 0, 0},       {"Watercolor", 1, 7024, 7025, 1, 200, 7070},
    {"Wavy", 1, 0, 0, 0, 0, 7071},
};

int Red(uint32_t c) { return static_cast<int>(c & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(std::clamp(r, 0, 255)) | (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) |
         (static_cast<uint32_t>(std::clamp(b, 0, 255)) << 16);
}

void StartMagick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The working image through GraphicsMagick and back.
template <typename Fn>
bool ThroughMagick(QImage& image, Fn&& fn) {
  StartMagick();
  try {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> pixels(static_cast<size_t>(rgb.width()) * static_cast<size_t>(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y)
      std::copy_n(rgb.constScanLine(y), rgb.width() * 3, pixels.data() + static_cast<size_t>(y) * rgb.width() * 3);
    Magick::Image m(static_cast<unsigned>(rgb.width()), static_cast<unsigned>(rgb.height()), "RGB", Magick::CharPixel,
                    pixels.data());
    fn(m);
    const int w = static_cast<int>(m.columns()), h = static_cast<int>(m.rows());
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    m.write(0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), "RGB", Magick::CharPixel, out.data());
    QImage result(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) std::copy_n(out.data() + static_cast<size_t>(y) * w * 3, w * 3, result.scanLine(y));
    image = result;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

using PixelFn = uint32_t (*)(uint32_t);
void EachPixel(QImage& image, const std::function<QRgb(int x, int y, QRgb)>& fn) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<uint8_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      uint8_t* p = line + x * 3;
      const QRgb v = fn(x, y, qRgb(p[0], p[1], p[2]));
      p[0] = static_cast<uint8_t>(qRed(v));
      p[1] = static_cast<uint8_t>(qGreen(v));
      p[2] = static_cast<uint8_t>(qBlue(v));
    }
  }
}

QRgb ColourStepRgb(const std::string& key, QRgb c) {
  const uint32_t v = FilterColour(key, Rgb(qRed(c), qGreen(c), qBlue(c)));
  return qRgb(Red(v), Green(v), Blue(v));
}

QRgb Mean(QRgb a, QRgb b) {
  return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

bool Checkerboard(QImage& image, int cell) {
  EachPixel(image, [cell](int x, int y, QRgb c) {
    return ((x / cell + y / cell) % 2) ? qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)) : c;
  });
  return true;
}

bool Grid(QImage& image, int step) {
  EachPixel(image, [step](int x, int y, QRgb c) { return (x % step == 0 || y % step == 0) ? qRgb(255, 255, 255) : c; });
  return true;
}

// Halftone dots on a grid turned by the angle.
bool Newsprint(QImage& image, double cell, double degrees) {
  cell = std::max(2.0, cell);
  const double a = degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
  EachPixel(image, [&](int x, int y, QRgb c) {
    const double u = x * ca + y * sa, v = -x * sa + y * ca;
    const double fu = u / cell - std::floor(u / cell) - 0.5, fv = v / cell - std::floor(v / cell) - 0.5;
    const double r = std::sqrt(fu * fu + fv * fv) / 0.7071;
    const double dark = 1.0 - qGray(c) / 255.0;
    return r < dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  });
  return true;
}

bool Mosaic(QImage& image, int tile) {
  const QImage src = image.copy();
  for (int ty = 0; ty < image.height(); ty += tile)
    for (int tx = 0; tx < image.width(); tx += tile) {
      long r = 0, g = 0, b = 0, n = 0;
      for (int y = ty; y < std::min(ty + tile, image.height()); ++y)
        for (int x = tx; x < std::min(tx + tile, image.width()); ++x) {
          const QRgb c = src.pixel(x, y);
          r += qRed(c), g += qGreen(c), b += qBlue(c), ++n;
        }
      const QRgb mean = qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
      for (int y = ty; y < std::min(ty + tile, image.height()); ++y)
        for (int x = tx; x < std::min(tx + tile, image.width()); ++x) {
          const bool grout = (x == tx || y == ty);
          image.setPixel(x, y, grout ? Mean(mean, qRgb(128, 128, 128)) : mean);
        }
    }
  return true;
}

// Colours run into their right-hand neighbours by the value (negative: to the left).
bool Bleed(QImage& image, int value) {
  const QImage src = image.copy();
  const int reach = std::max(1, std::abs(value) / 16);
  const int dir = value < 0 ? -1 : 1;
  EachPixel(image, [&](int x, int y, QRgb c) {
    const int sx = std::clamp(x - dir * reach, 0, src.width() - 1);
    const QRgb o = src.pixel(sx, y);
    const int w = std::abs(value);
    auto mix = [w](int a, int b) { return (a * (255 - w) + b * w) / 255; };
    return qRgb(mix(qRed(c), qRed(o)), mix(qGreen(c), qGreen(o)), mix(qBlue(c), qBlue(o)));
  });
  return true;
}

// An engraving: the brightness difference along the diagonal, as lines.
bool Engrave(QImage& image, int depth) {
  const QImage src = image.copy();
  EachPixel(image, [&](int x, int y, QRgb) {
    const int x2 = std::min(x + 1, src.width() - 1), y2 = std::min(y + 1, src.height() - 1);
    const int d = (qGray(src.pixel(x, y)) - qGray(src.pixel(x2, y2))) * depth;
    const int g = std::clamp(128 + d, 0, 255);
    return qRgb(g, g, g);
  });
  return true;
}

// Motion blur along the angle over the length.
bool Motion(QImage& image, int length, double degrees) {
  const QImage src = image.copy();
  const double a = degrees * M_PI / 180, dx = std::cos(a), dy = std::sin(a);
  const int n = std::max(1, length);
  EachPixel(image, [&](int x, int y, QRgb) {
    long r = 0, g = 0, b = 0;
    for (int k = 0; k < n; ++k) {
      const int sx = std::clamp(static_cast<int>(std::lround(x - dx * k)), 0, src.width() - 1);
      const int sy = std::clamp(static_cast<int>(std::lround(y - dy * k)), 0, src.height() - 1);
      const QRgb c = src.pixel(sx, sy);
      r += qRed(c), g += qGreen(c), b += qBlue(c);
    }
    return qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
  });
  return true;
}

// Tiles without seams: each pixel blended with the one half an image away.
bool Seamless(QImage& image) {
  const QImage src = image.copy();
  const int w = src.width(), h = src.height();
  EachPixel(image, [&](int x, int y, QRgb c) {
    const double fx = std::abs(2.0 * x / std::max(1, w - 1) - 1), fy = std::abs(2.0 * y / std::max(1, h - 1) - 1);
    const double t = std::max(fx, fy);  // 0 in the middle, 1 at the edges
    const QRgb o = src.pixel((x + w / 2) % w, (y + h / 2) % h);
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a * (1 - t / 2) + b * (t / 2))); };
    return qRgb(mix(qRed(c), qRed(o)), mix(qGreen(c), qGreen(o)), mix(qBlue(c), qBlue(o)));
  });
  return true;
}

// Watercolour: colours pushed around by a smooth random warp, then softened.
bool Watercolor(QImage& image, int value, int smooth) {
  const QImage src = image.copy();
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  const double p1 = phase(rng), p2 = phase(rng);
  const double amp = value / 20.0;
  EachPixel(image, [&](int x, int y, QRgb) {
    const int sx = std::clamp(static_cast<int>(x + amp * std::sin(y / 7.0 + p1)), 0, src.width() - 1);
    const int sy = std::clamp(static_cast<int>(y + amp * std::cos(x / 7.0 + p2)), 0, src.height() - 1);
    return src.pixel(sx, sy);
  });
  return ThroughMagick(image, [smooth](Magick::Image& m) { m.blur(0, smooth); });
}

bool DrawText(QImage& image, const std::string& text, uint32_t colour) {
  if (text.empty()) return false;
  QImage argb = image.convertToFormat(QImage::Format_RGB32);
  {
    QPainter p(&argb);
    QFont f(QStringLiteral("Korvane"));
    f.setPixelSize(std::max(1, image.height() / 4));
    p.setFont(f);
    p.setPen(QColor(Red(colour), Green(colour), Blue(colour)));
    p.drawText(argb.rect(), Qt::AlignCenter, platform::Cp1252ToQString(text));
  }
  image = argb.convertToFormat(QImage::Format_RGB888);
  return true;
}

// Bits per pixel as the file stores them: BMP and PNG from their headers,
// other kinds from the decoded image.
int SourceBitsPerPixel(const QString& native, const QImage& image) {
  QFile f(native);
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray head = f.read(32);
    const auto byte = [&head](int i) { return static_cast<int>(static_cast<uint8_t>(head[i])); };
    if (head.size() >= 30 && head.startsWith("BM")) return byte(28) | (byte(29) << 8);
    if (head.size() >= 26 && head.startsWith("\x89PNG")) {
      const int depth = byte(24), type = byte(25);
      const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
      return depth * channels;
    }
  }
  if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) return 8;
  return image.depth() == 1 ? 1 : 24;
}

std::string LowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const ViewerFilterRow* FindViewerFilter(const std::string& key) {
  for (const ViewerFilterRow& r : kFilterTable)
    if (key == r.key) return &r;
  return nullptr;
}

std::string ViewerFilterKey(const std::string& itemName) {
  for (const char* prefix : {"pmMatFilter", "mpFilter", "mFilter", "pmMat"}) {
    const std::string p(prefix);
    if (itemName.rfind(p, 0) == 0 && FindViewerFilter(itemName.substr(p.size())))
      return itemName.substr(p.size());
  }
  return std::string();
}

uint32_t FilterColour(const std::string& key, uint32_t colour) {
  const int r = Red(colour), g = Green(colour), b = Blue(colour);
  if (key == "Greyscale") {
    const int grey = (299 * r + 587 * g + 114 * b) / 1000;
    return Rgb(grey, grey, grey);
  }
  if (key == "Invert") return Rgb(255 - r, 255 - g, 255 - b);
  if (key == "Mix") return Rgb((r + 255) / 2, (g + 255) / 2, (b + 255) / 2);
  if (key == "Sepia")
    return Rgb(std::min((393 * r + 769 * g + 189 * b) / 1000, 255), std::min((349 * r + 686 * g + 168 * b) / 1000, 255),
               std::min((272 * r + 534 * g + 131 * b) / 1000, 255));
  return colour & 0xFFFFFF;
}

bool FilterWorkImage(const std::string& key, QImage& image, int32_t value, const std::string& text,
                     uint32_t textColour) {
  if (image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_RGB888);
  const double v = value;
  if (key == "AutoContrast") return ThroughMagick(image, [](Magick::Image& m) { m.normalize(); });
  if (key == "Bleed") return Bleed(image, value);
  if (key == "Blurry") return ThroughMagick(image, [v](Magick::Image& m) { m.blur(0, v / 10.0); });
  if (key == "Bump") return ThroughMagick(image, [v](Magick::Image& m) { m.emboss(0, v / 10.0); });
  if (key == "Checkerboard") return Checkerboard(image, std::max(1, value));
  if (key == "Despeckle")
    return ThroughMagick(image, [value](Magick::Image& m) {
      for (int i = 0; i < std::max(1, value / 25); ++i) m.despeckle();
    });
  if (key == "Edges") return ThroughMagick(image, [v](Magick::Image& m) { m.edge(std::max(0.5, v / 20.0)); });
  if (key == "Engrave") return Engrave(image, std::max(1, value));
  if (key == "Enhance") return ThroughMagick(image, [](Magick::Image& m) { m.enhance(); });
  if (key == "FewerColors")
    return ThroughMagick(image, [](Magick::Image& m) {
      m.quantizeColors(16);
      m.quantize();
    });
  if (key == "Flip") return ThroughMagick(image, [](Magick::Image& m) { m.flip(); });
  if (key == "Gamma") return ThroughMagick(image, [v](Magick::Image& m) { m.gamma(v / 10.0); });
  if (key == "Greyscale" || key == "Invert" || key == "Sepia") {
    if (key == "Invert") return ThroughMagick(image, [](Magick::Image& m) { m.negate(); });
    EachPixel(image, [&key](int, int, QRgb c) { return ColourStepRgb(key, c); });
    return true;
  }
  if (key == "Grid") return Grid(image, std::max(1, value));
  if (key == "Huey") return ThroughMagick(image, [](Magick::Image& m) { m.modulate(100, 100, 125); });
  if (key == "Mirror") return ThroughMagick(image, [](Magick::Image& m) { m.flop(); });
  if (key == "Mosaic") return Mosaic(image, 16);
  if (key == "Motion") return Motion(image, value, 3);
  if (key == "Newsprint") return Newsprint(image, image.width() / 200.0 + 3, 45);
  if (key == "Noisy")
    return ThroughMagick(image, [v](Magick::Image& m) {
      m.addNoise(v > 128 ? Magick::LaplacianNoise : Magick::GaussianNoise);
    });
  if (key == "OilPaint") return ThroughMagick(image, [v](Magick::Image& m) { m.oilPaint(std::max(1.0, v / 10.0)); });
  if (key == "Rotate90CW") return ThroughMagick(image, [](Magick::Image& m) { m.rotate(90); });
  if (key == "Rotate90CCW") return ThroughMagick(image, [](Magick::Image& m) { m.rotate(270); });
  if (key == "Rotate180") return ThroughMagick(image, [](Magick::Image& m) { m.rotate(180); });
  if (key == "Seamless") return Seamless(image);
  // Sharp sharpens by the answer given.
  if (key == "Sharp") return ThroughMagick(image, [v](Magick::Image& m) { m.sharpen(0, v / 3.0); });
  if (key == "SprayPaint")
    return ThroughMagick(image, [value](Magick::Image& m) { m.spread(static_cast<unsigned>(std::max(1, value / 10))); });
  if (key == "Text") return DrawText(image, text, textColour);
  if (key == "Threshold") return ThroughMagick(image, [v](Magick::Image& m) { m.threshold(v * MaxRGB / 255.0); });
  if (key == "Watercolor") return Watercolor(image, value, 2);
  if (key == "Wavy")
    return ThroughMagick(image, [](Magick::Image& m) {
      m.wave(4, 50);
      m.crop(Magick::Geometry(m.columns(), m.rows() > 8 ? m.rows() - 8 : m.rows(), 0, 4));
    });
  return false;
}

std::string FilterImageFile(const std::string& file, const std::string& key, int32_t value, const std::string& text,
                            uint32_t textColour, const std::string& folder) {
  const ViewerFilterRow* row = FindViewerFilter(key);
  if (!row || row->suffixMsg == 0) return std::string();
  const QString native = QString::fromStdString(file);
  QImageReader reader(native);
  QImage source = reader.read();
  if (source.isNull()) return std::string();
  // Images of 1 or 4 bits per pixel are not filtered.
  const int bits = SourceBitsPerPixel(native, source);
  if (bits == 1 || bits == 4) return std::string();
  const bool eight = bits == 8;
  QImage work = source.convertToFormat(QImage::Format_RGB888);
  if (!FilterWorkImage(key, work, value, text, textColour)) return std::string();
  const QFileInfo info(native);
  std::string suffix = msg_get(row->suffixMsg);
  if (key == "Text") suffix += "_" + text;
  const std::string name = platform::QStringToCp1252(info.completeBaseName()) + suffix + "." +
                           LowerCase(platform::QStringToCp1252(info.suffix()));
  std::string target = folder;
  if (!target.empty() && target.back() != '/') target += '/';
  target += name;
  const QImage out = eight ? work.convertToFormat(QImage::Format_Indexed8) : work;
  if (!out.save(QString::fromStdString(target))) return std::string();
  return target;
}

}  // namespace krvn

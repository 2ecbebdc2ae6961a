#include "core/math_constants.h"
#include "fonts/shx_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/settings.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"

namespace krvn {

namespace {


void Put16(std::string& out, int32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

// One font being converted.
class Converter {
 public:
  Converter() : sizes_(256, 0), extras_() {}

  // Translates one glyph; its size is kept in the size table.
  void TranslateChrGlyph(const uint8_t* bytes, int32_t length, int32_t code) {
    sizes_[static_cast<size_t>(code)] = 0;
    if (length <= 0) return;
    std::string& out = glyphs_[static_cast<size_t>(code)];
    out.clear();
    pen_ = true;
    if (bytes[0] != 0) out += '\0';
    int32_t i = 0;
    // Every argument is read only while it lies inside the glyph.
    auto copy = [&](int32_t n) {
      if (i + n > length) {
        i = length;
        return false;
      }
      out.append(reinterpret_cast<const char*>(bytes + i), static_cast<size_t>(n));
      i += n;
      return true;
    };
    while (i < length) {
      const uint8_t b = bytes[i];
      if (b >= 16) {
        copy(1);
        continue;
      }
      if (b == 0) break;
      switch (b) {
        case 1:
        case 2:
          pen_ = b == 1;
          copy(1);
          break;
        case 3:
        case 4:
          copy(2);
          break;
        case 5:
        case 6:
          copy(1);
          break;
        case 7:
          unifont_ = true;
          if (i + 2 > length) {
            i = length;
            break;
          }
          out += static_cast<char>(7);
          out += '\0';
          out += static_cast<char>(bytes[i + 1]);
          i += 2;
          break;
        case 8:
        case 10:
          copy(3);
          break;
        case 9:
          if (!copy(1)) break;
          while (i + 2 <= length) {
            const bool end = bytes[i] == 0 && bytes[i + 1] == 0;
            copy(2);
            if (end) break;
          }
          if (i + 2 > length) i = length;
          break;
        case 11:
          if (i + 6 > length) {
            i = length;
            break;
          }
          FractionalArc(out, bytes[i + 1], bytes[i + 2], bytes[i + 3], bytes[i + 4], bytes[i + 5]);
          i += 6;
          break;
        default:  // 12 to 15: the code byte is dropped
          ++i;
          break;
      }
    }
    out += '\0';
    sizes_[static_cast<size_t>(code)] = static_cast<int32_t>(out.size());
  }

  std::string File(int32_t above) const {
    std::vector<int32_t> written;
    for (int32_t code = 1; code <= 255; ++code)
      if (Written(sizes_[static_cast<size_t>(code)])) written.push_back(code);
    std::vector<int32_t> extra;
    for (size_t k = 0; k < extras_.size(); ++k)
      if (Written(static_cast<int32_t>(extras_[k].size()))) extra.push_back(256 + static_cast<int32_t>(k));
    std::string info("width = 0", 9);
    info += '\0';
    info += static_cast<char>(above & 0xff);
    info.append(4, '\0');
    std::string f;
    if (!unifont_) {
      f = std::string("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
      Put16(f, 0);
      Put16(f, written.empty() ? 0 : written.back());
      Put16(f, 1 + static_cast<int32_t>(written.size()));
      Put16(f, 0);
      Put16(f, 15);
      for (int32_t code : written) {
        Put16(f, code);
        Put16(f, sizes_[static_cast<size_t>(code)]);
      }
      f += info;
      for (int32_t code : written) f += glyphs_[static_cast<size_t>(code)];
    } else {
      // The count holds shape 0 and every shape written, no more.
      f = std::string("AutoCAD-86 unifont 1.0\r\n\x1a", 25);
      Put16(f, 1 + static_cast<int32_t>(written.size() + extra.size()));
      Put16(f, 0);
      Put16(f, 15);
      f += info;
      for (int32_t code : written) {
        Put16(f, code);
        Put16(f, sizes_[static_cast<size_t>(code)]);
        f += glyphs_[static_cast<size_t>(code)];
      }
      for (int32_t n : extra) {
        const std::string& s = extras_[static_cast<size_t>(n - 256)];
        Put16(f, n);
        Put16(f, static_cast<int32_t>(s.size()));
        f += s;
      }
    }
    f += "EOF";
    return f;
  }

 private:
  static bool Written(int32_t size) { return size >= 1 && size <= kShxMaxShapeBytes; }

  void CollectArcSegment(const point& from, const point& to, int depth = 0) {
    if (firstPending_) {
      points_.push_back(from);
      last_ = from;
      firstPending_ = false;
    }
    if (std::fabs(to.x - last_.x) < 1e-6 && std::fabs(to.y - last_.y) < 1e-6) return;
    const double vx = from.x - to.x, vy = from.y - to.y;
    if ((std::fabs(vx) > 15 || std::fabs(vy) > 15) && depth < 24) {
      const point mid{(from.x + to.x) / 2, (from.y + to.y) / 2, 0};
      CollectArcSegment(from, mid, depth + 1);
      CollectArcSegment(mid, to, depth + 1);
      return;
    }
    points_.push_back(to);
    last_ = to;
    largest_ = std::max({largest_, std::fabs(vx), std::fabs(vy)});
  }

  void StartRun() {
    points_.clear();
    firstPending_ = true;
    largest_ = -2147483647.0;
  }

  // The collected points as SHX codes into out (the glyph), or as a
  // sub-shape called from it.
  void WriteArcRun(std::string& out, const point& exactEnd) {
    if (points_.size() < 2) return;
    const int32_t s = largest_ < 1.0 ? 127 : 127 / (static_cast<int32_t>(largest_ + 0.5) + 1);
    // The run is written from the pen's side: a clockwise arc was collected
    // from its end back to the pen.
    const bool forward =
        std::fabs(exactEnd.x - points_.back().x) < 1e-6 && std::fabs(exactEnd.y - points_.back().y) < 1e-6;
    std::vector<point> walk = points_;
    if (!forward) std::reverse(walk.begin(), walk.end());
    if (walk.size() == 2) {
      const point d{(walk[1].x - walk[0].x) * s, (walk[1].y - walk[0].y) * s, 0};
      out += static_cast<char>(3);
      out += static_cast<char>(s);
      out += static_cast<char>(8);
      WriteDisplacement(d, out, true);
      out += static_cast<char>(4);
      out += static_cast<char>(s);
      // What was written, rounding included.
      written_.x += std::trunc(d.x) / s;
      written_.y += std::trunc(d.y) / s;
      return;
    }
    unifont_ = true;
    const int32_t number = 256 + static_cast<int32_t>(extras_.size());
    out += static_cast<char>(7);
    out += static_cast<char>((number >> 8) & 0xff);
    out += static_cast<char>(number & 0xff);
    std::string sub;
    sub += '\0';
    sub += static_cast<char>(3);
    sub += static_cast<char>(s);
    sub += static_cast<char>(9);
    point at = walk.front();
    for (size_t k = 1; k < walk.size(); ++k) {
      const point d{(walk[k].x - at.x) * s, (walk[k].y - at.y) * s, 0};
      if (WriteDisplacement(d, sub, false)) {
        at.x += std::trunc(d.x) / s;
        at.y += std::trunc(d.y) / s;
      }
    }
    written_.x += at.x - walk.front().x;
    written_.y += at.y - walk.front().y;
    sub += '\0';
    sub += '\0';
    sub += static_cast<char>(4);
    sub += static_cast<char>(s);
    sub += '\0';
    extras_.push_back(std::move(sub));
  }

  void FractionalArc(std::string& out, uint8_t so, uint8_t eo, uint8_t rh, uint8_t rl, uint8_t oct) {
    point pen{0, 0, 0};
    written_ = pen;
    std::vector<point> pts;
    FractionalArcSegments(pen, so, eo, rh, rl, oct, pen_, pts);
    StartRun();
    for (size_t k = 1; k < pts.size(); ++k) CollectArcSegment(pts[k - 1], pts[k]);
    // The run starts where the pen is: a clockwise arc was traced from its
    // end back to the pen, and is written backwards.
    WriteArcRun(out, pen);
    if (std::fabs(written_.x - pen.x) >= 1e-6 || std::fabs(written_.y - pen.y) >= 1e-6) {
      if (pen_) out += static_cast<char>(2);
      StartRun();
      CollectArcSegment(written_, pen);
      WriteArcRun(out, pen);
      if (pen_) out += static_cast<char>(1);
    }
    points_.clear();
  }

  std::vector<int32_t> sizes_;
  std::array<std::string, 256> glyphs_;
  std::vector<std::string> extras_;
  bool unifont_ = false;
  bool pen_ = true;
  std::vector<point> points_;
  point last_{0, 0, 0};
  point written_{0, 0, 0};
  bool firstPending_ = true;
  double largest_ = -2147483647.0;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool WriteDisplacement(point v, std::string& out, bool forced) {
  const auto x = static_cast<int32_t>(std::clamp(std::trunc(v.x), -127.0, 127.0));
  const auto y = static_cast<int32_t>(std::clamp(std::trunc(v.y), -127.0, 127.0));
  if (x == 0 && y == 0 && !forced) return false;
  out += static_cast<char>(static_cast<int8_t>(x));
  out += static_cast<char>(static_cast<int8_t>(y));
  return true;
}

void FractionalArcSegments(point& pen, uint8_t startOffset, uint8_t endOffset, uint8_t radiusHigh,
                           uint8_t radiusLow, uint8_t octant, bool drawing, std::vector<point>& chordEnds) {
  chordEnds.clear();
  const int32_t w = (octant >> 4) & 7;
  const int32_t n = octant & 7;
  const bool clockwise = (octant & 0x80) != 0;
  const double deg = kPi / 180.0;
  double start = 0, end = 0;
  if (!clockwise) {
    start = (w + startOffset / 256.0) * 45 * deg;
    const int32_t e = (w + n) % 8;
    end = (e + endOffset / 256.0 - (endOffset != 0 ? 1 : 0)) * 45 * deg;
  } else {
    start = (w - startOffset / 256.0) * 45 * deg;
    const int32_t e = (w - n + 8) % 8;
    end = (e - endOffset / 256.0 + (endOffset != 0 ? 1 : 0)) * 45 * deg;
  }
  const double r = radiusHigh * 256.0 + radiusLow;
  const point p = pen;
  const point c{p.x - r * std::cos(start), p.y - r * std::sin(start), 0};
  pen = point{p.x + r * (std::cos(end) - std::cos(start)), p.y + r * (std::sin(end) - std::sin(start)), p.z};
  if (!(r > 0) || !drawing) return;
  double a0 = clockwise ? end : start;
  double a1 = clockwise ? start : end;
  while (a0 >= a1) a1 += 2 * kPi;
  const double step = std::pow(r, 0.6442) / r;
  auto at = [&](double a) { return point{c.x + r * std::cos(a), c.y + r * std::sin(a), 0}; };
  chordEnds.push_back(clockwise ? pen : p);
  for (double a = a0; a1 - step > a; a += step) chordEnds.push_back(at(a + step));
  chordEnds.push_back(clockwise ? p : pen);
}

std::string ChrFontToShx(const ChrGlyphTable& table, int32_t above) {
  Converter conv;
  for (int32_t code = 1; code <= 255; ++code) {
    const ChrGlyphSlot& g = table.glyphs[static_cast<size_t>(code)];
    // Glyphs outside the kept data are not read.
    const uint64_t end = static_cast<uint64_t>(g.offset) + static_cast<uint64_t>(std::max<int16_t>(g.length, 0));
    if (g.length <= 0 || end > table.data.size()) {
      conv.TranslateChrGlyph(nullptr, 0, code);
      continue;
    }
    conv.TranslateChrGlyph(table.data.data() + g.offset, g.length, code);
  }
  return conv.File(above);
}

void ConvertChrFontsToShx() {
  const bool all = Read_Ini_Integer("General", "SHX Conversion", 0) < 100;
  if (all) Write_Ini_Integer("General", "SHX Conversion", 100);
  std::error_code ec;
  const std::string folder = FontsFolder();
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(platform::ToNativePath(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& f = it->path();
    if (Lower(f.extension().string()) == ".chr") names.push_back(f.stem().string());
  }
  for (const std::string& name : names) {
    const std::string target = folder + name + ".shx";
    if (!all && platform::FileExists(target)) continue;
    FontEntry entry;
    if (!LoadChrFont(folder + name, entry) || !entry.chr) {
      FreeChrGlyphs(entry);
      continue;
    }
    // A font written now joins the list of fonts the user can choose.
    if (platform::WriteWholeFile(target, ChrFontToShx(*entry.chr, entry.heightUnits)) == 0) AddShxFontName(name);
    FreeChrGlyphs(entry);
  }
}

}  // namespace krvn

#include "core/math_constants.h"
#include "text/runs/rtf_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/numbers.h"
#include "display/glyph.h"
#include "display/pipeline.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"
#include "fonts/default_fonts.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

constexpr size_t kFontNameWidth = 64;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// The name's extension (with its dot) when its last part has one.
std::string Extension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  const size_t sep = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
  return std::string(name.substr(dot));
}

// The SHX fonts of the fonts folder, by name without extension.
bool IsShxFontName(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path dir(platform::ToNativePath(FontsFolder()));
  const std::string want = Lower(std::string(name)) + ".shx";
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (Lower(it->path().filename().string()) == want) return true;
  return false;
}

bool SameName(std::string_view a, std::string_view b) { return Lower(std::string(a)) == Lower(std::string(b)); }

std::unique_ptr<TFontGlyphInfo> MakeTrueType(std::string name) {
  TTFTransform t;
  TTFFontInfo* info = TTFPrepareFont(name, 1, t, 0, 0, 1, 384);
  if (!info) {
    name = DefaultFonts.trueTypeFont;
    info = TTFPrepareFont(name, 1, t, 0, 0, 1, 384);
  }
  if (!info) return nullptr;
  auto g = std::make_unique<TFontGlyphInfo>();
  g->fontName = name;
  g->kind = kFontKindTrueType;
  g->unitsFactor = mat_yscale(t.m) / 384.0;
  g->advances = info->advances;
  point pen{0, 0, 0};
  TTFLineFeed(pen, t, 1.0, 0.0);
  g->lineFactor = std::fabs(pen.y) / 384.0;
  return g;
}

std::unique_ptr<TFontGlyphInfo> MakeVector(std::string name) {
  int32_t index = 0;
  if (!GetFontIndexOk(name, kFontKindVector, index)) {
    name = DefaultFonts.vectorFont;
    index = 0;
  }
  auto g = std::make_unique<TFontGlyphInfo>();
  g->fontName = name;
  g->kind = kFontKindVector;
  int32_t heightUnits = 1, spaceWidth = 1;
  GetFontCellSize(index, heightUnits, spaceWidth);
  g->unitsFactor = 1.0 / heightUnits;
  // The font's own line feed at height 1, measured without drawing.
  PipeCtx ctx;
  pipe_ctx_clear(ctx);
  GlyphFrame frame;
  BuildGlyphFrame(index, frame, 1.0, 0.0, 1.0, 0.0);
  mat4 ident;
  setident(ident);
  const GlyphOutput out{&pipe_null_line, PipePen{}, ident, 1, nullptr};
  point pt{0, 0, 0};
  DrawShxChar(ctx, 10, pt, frame, out, index, false);
  g->lineFactor = std::fabs(pt.y);
  return g;
}

}  // namespace

void TFontGlyphInfo::MeasureText(std::string_view text) {
  if (kind == kFontKindTrueType) return;
  const int32_t index = GetFontIndex(fontName, kFontKindVector);
  for (const char c : text) {
    const auto k = static_cast<uint8_t>(c);
    if (advances[k] == 0)
      advances[k] = static_cast<int16_t>(std::clamp(ShxTextUnits(index, std::string(1, c)), -32768, 32767));
  }
}

uint8_t ClassifyFontName(std::string& name) {
  name = Trim(name);
  const std::string ext = Extension(name);
  if (!ext.empty()) name.resize(name.size() - ext.size());
  name = Trim(name);
  if (!ext.empty()) return Lower(ext) == ".shx" ? kFontKindVector : kFontKindTrueType;
  return IsShxFontName(name) ? kFontKindVector : kFontKindTrueType;
}

namespace {

TFontGlyphInfo* ResolveGlyphInfo(TFontGlyphInfoList& list, std::string fontName) {
  uint8_t kind = ClassifyFontName(fontName);
  if (kind == kFontKindTrueType) {
    TFontLogMetric m;
    if (!TrueTypeFamilyFind(fontName, m)) fontName = DefaultFonts.trueTypeFont;
  } else if (!IsShxFontName(fontName)) {
    fontName = DefaultFonts.vectorFont;
  }
  for (const auto& g : list.items)
    if (g->kind == kind && SameName(g->fontName, fontName)) return g.get();
  std::unique_ptr<TFontGlyphInfo> g = kind == kFontKindTrueType ? MakeTrueType(fontName) : nullptr;
  // Without any TrueType family the vector font measures the text.
  if (!g) {
    kind = kFontKindVector;
    g = MakeVector(DefaultFonts.vectorFont);
    for (const auto& o : list.items)
      if (o->kind == kind && SameName(o->fontName, g->fontName)) return o.get();
  }
  list.items.push_back(std::move(g));
  return list.items.back().get();
}

}  // namespace

TFontGlyphInfo* FindGlyphInfo(TFontGlyphInfoList& list, std::string fontName) {
  for (const auto& [name, g] : list.asked)
    if (name == fontName) return g;
  std::string asked = fontName;
  TFontGlyphInfo* g = ResolveGlyphInfo(list, std::move(fontName));
  list.asked.emplace_back(std::move(asked), g);
  return g;
}

void GlyphWidths(const TFontGlyphInfo& info, std::array<double, 256>& widths, double divisor) {
  if (divisor == 0.0) divisor = 1.0;
  for (size_t i = 0; i < 256; ++i) widths[i] = info.advances[i] / divisor;
}

TRTFText::TRTFText(uint8_t colour, bool trueType, std::string_view text, std::string fontName, double baseHeight) {
  Parse(colour, trueType, text, std::move(fontName), baseHeight);
}

TRTFText TRTFText::InOwnersColour(bool trueType, std::string_view text, std::string fontName, double baseHeight) {
  TRTFText runs;
  runs.Parse(0, trueType, text, std::move(fontName), baseHeight, true);
  return runs;
}

bool TRTFText::GetRun(int32_t index, TMTextObject& run) const {
  if (index == 0) run = TMTextObject{};
  if (index < 0 || index >= RunCount()) return false;
  run = runs_[static_cast<size_t>(index)];
  return true;
}

void TRTFText::Parse(uint8_t colour, bool trueType, std::string_view text, std::string fontName, double baseHeight,
                     bool ownersColour) {
  if (fontName.empty()) {
    fontName = DefaultFonts.trueTypeFont;
    trueType = true;
  }
  {
    const std::string ext = Extension(fontName);
    if (!ext.empty()) fontName.resize(fontName.size() - ext.size());
    if (!trueType) fontName += ".shx";
  }
  if (!std::isfinite(baseHeight) || std::fabs(baseHeight) < 1e-6) baseHeight = 1;
  runs_.clear();
  codes_.clear();

  struct Level {
    TTextFormat f;
    std::string font;
  };
  std::vector<Level> stack;
  stack.reserve(kMaxLevels);
  Level base;
  base.f.height = baseHeight;
  base.f.colour = ownersColour ? 0 : colour == 0 ? 1 : colour;
  base.font = fontName.substr(0, kFontNameWidth);
  stack.push_back(base);
  std::string pending;

  auto flushAs = [&](std::string runText, uint8_t stacked) {
    if (runText.empty()) return;
    TMTextObject run;
    run.glyphs = FindGlyphInfo(glyphs_, stack.back().font);
    run.glyphs->MeasureText(runText);
    run.text = std::move(runText);
    run.format = stack.back().f;
    run.format.stacked = stacked;
    runs_.push_back(std::move(run));
  };
  auto flush = [&] {
    flushAs(pending, stack.back().f.stacked);
    pending.clear();
  };

  size_t i = 0;
  // The argument of a code: up to the next ";" (consumed), or to the end.
  auto argument = [&]() {
    const size_t end = text.find(';', i);
    std::string a(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
    i = end == std::string_view::npos ? text.size() : end + 1;
    return a;
  };
  while (i < text.size()) {
    const char ch = text[i++];
    if (ch == '{') {
      flush();
      if (static_cast<int32_t>(stack.size()) < kMaxLevels) stack.push_back(stack.back());
      continue;
    }
    if (ch == '}') {
      flush();
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    if (ch != '\\') {
      pending += ch;
      continue;
    }
    if (i >= text.size()) {
      pending += '\\';
      break;
    }
    const char code = text[i++];
    TTextFormat& f = stack.back().f;
    switch (code) {
      case 'A': {
        flush();
        const std::string a = argument();
        f.alignment = a == "1" ? 1 : a == "2" ? 2 : 0;
        break;
      }
      case 'C': {
        flush();
        const std::string a = argument();
        int32_t c = a.size() <= 3 ? cvstintdef(a, 1) : 1;
        c &= 0xff;
        f.colour = static_cast<uint8_t>(c == 0 ? 1 : c);
        break;
      }
      case 'F':
      case 'f': {
        flush();
        const std::string a = argument();
        if (a.find("|b0") != std::string::npos) {
          f.flags &= static_cast<uint8_t>(~1u);
          f.weight = 0;
        } else if (a.find("|b1") != std::string::npos) {
          f.flags |= 1;
          f.weight = 3;
        }
        if (a.find("|i0") != std::string::npos) {
          f.flags &= static_cast<uint8_t>(~2u);
          f.slant = 0;
        } else if (a.find("|i1") != std::string::npos) {
          f.flags |= 2;
          f.slant = kPi / 6;
        }
        const std::string name = Trim(a.substr(0, a.find('|')));
        const size_t sep = name.find_last_of("\\/");
        if (!Trim(sep == std::string::npos ? name : name.substr(sep + 1)).empty())
          stack.back().font = name.substr(0, kFontNameWidth);
        break;
      }
      case 'H': {
        flush();
        const std::string a = argument();
        const size_t x = a.find('x');
        const double h = x != std::string::npos ? cvstrlldef(a.substr(0, x), 0) * f.height : cvstrlldef(a, 0);
        if (std::isfinite(h) && h >= 0.25 * baseHeight && h <= 8 * baseHeight) f.height = h;
        break;
      }
      case 'L': flush(); f.flags |= 4; break;
      case 'l': flush(); f.flags &= static_cast<uint8_t>(~4u); break;
      case 'O': flush(); f.flags |= 8; break;
      case 'o': flush(); f.flags &= static_cast<uint8_t>(~8u); break;
      case 'P':
        flush();
        flushAs("\r", f.stacked);
        break;
      case 'Q': {
        flush();
        const double d = cvstrlldef(argument(), 0);
        if (std::isfinite(d) && d > 0) f.slant = d * kPi / 180.0;
        codes_ += "\\Q ";
        break;
      }
      case 'S': {
        const std::string a = argument();
        // The whole number before a fraction ends at a blank of either kind.
        const size_t blank = pending.find_last_of(" \xA0");
        if (!pending.empty() && blank != std::string::npos) {
          flushAs(pending.substr(0, blank + 1), f.stacked);
          pending.erase(0, blank + 1);
        }
        flushAs(pending + "\\S" + a, 1);
        pending.clear();
        codes_ += "\\S ";
        break;
      }
      case 'T': {
        flush();
        const double t = cvstrlldef(argument(), 1);
        f.tracking = std::isfinite(t) ? std::clamp(t, 0.75, 4.0) : 1.0;
        codes_ += "\\T ";
        break;
      }
      case 'W': {
        flush();
        const double w = cvstrlldef(argument(), 1);
        if (std::isfinite(w) && w > 0) f.aspect = 1.0 / w;
        codes_ += "\\W ";
        break;
      }
      case '\\': pending += '\\'; break;
      case '{': pending += '{'; break;
      case '}': pending += '}'; break;
      // A non-breaking space: it must not become a blank the layout
      // breaks at.
      case '~': pending += '\xA0'; break;
      default:
        pending += '\\';
        pending += code;
        break;
    }
  }
  flush();
}

}  // namespace krvn

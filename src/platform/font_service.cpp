#include "platform/font_service.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include <fontconfig/fontconfig.h>
#include <fribidi/fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/cp1252.h"

namespace krvn::platform {

namespace {

std::atomic<int64_t> g_outlineRequests{0};

// One library for the process, made on first use; FreeType faces hold on
// to it, so it is never freed before them (it lives to program end).
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The family names fontconfig gives a pattern, in Windows-1252.
std::vector<std::string> FamilyNames(FcPattern* p) {
  std::vector<std::string> names;
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; ++i)
    names.push_back(Utf8ToCp1252(reinterpret_cast<const char*>(s)));
  return names;
}

}  // namespace

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> out;
  if (!FcInit()) return out;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      // Only the first name: the others are localised or style-bearing
      // names of the same family.
      std::vector<std::string> names = FamilyNames(set->fonts[i]);
      if (!names.empty() && !names.front().empty()) out.push_back(names.front());
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  auto less = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  };
  std::sort(out.begin(), out.end(), less);
  out.erase(std::unique(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return SameName(a, b); }),
            out.end());
  return out;
}

bool FindFontFile(std::string_view family, bool bold, std::string& file, int32_t& faceIndex, bool& synthBold) {
  file.clear();
  faceIndex = 0;
  synthBold = false;
  if (family.empty() || !FcInit()) return false;
  const std::string utf8 = Cp1252ToUtf8(family);
  bool found = false;
  for (const bool wantBold : {bold, false}) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, wantBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, pat, &r);
    if (m) {
      bool sameFamily = false;
      for (const std::string& n : FamilyNames(m)) sameFamily = sameFamily || SameName(n, family);
      FcChar8* path = nullptr;
      int index = 0;
      int weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
      if (sameFamily && FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        file = reinterpret_cast<const char*>(path);
        faceIndex = index;
        synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        found = true;
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    if (found || !bold) break;
  }
  return found;
}

struct FontFace::Impl {
  FT_Face face = nullptr;
  bool synthBold = false;
  bool symbol = false;
};

FontFace::~FontFace() {
  if (impl_) {
    if (impl_->face) FT_Done_Face(impl_->face);
    delete impl_;
  }
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& file, int32_t faceIndex, bool synthBold) {
  FT_Library lib = Library();
  if (!lib || file.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), faceIndex, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::unique_ptr<FontFace> f(new FontFace);
  f->impl_ = new Impl;
  f->impl_->face = face;
  f->impl_->synthBold = synthBold;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    f->impl_->symbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  }
  return f;
}

FontFamilyMetrics FontFace::Metrics() const {
  FontFamilyMetrics m;
  FT_Face face = impl_->face;
  m.unitsPerEm = face->units_per_EM;
  // The Windows cell (win ascent plus win descent) where the face has one,
  // so families measure as they were designed to.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    m.cellHeight = os2->usWinAscent + os2->usWinDescent;
  } else {
    m.cellHeight = face->ascender - face->descender;
  }
  if (m.cellHeight <= 0) m.cellHeight = face->units_per_EM;
  m.avgWidth = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : face->units_per_EM / 2;
  m.symbol = impl_->symbol;
  m.latin = GlyphOf(U'A') != 0;
  m.hebrew = GlyphOf(U'\u05D0') != 0;
  m.arabic = GlyphOf(U'\u0627') != 0;
  return m;
}

uint32_t FontFace::GlyphOf(char32_t cp) const {
  FT_Face face = impl_->face;
  if (impl_->symbol) {
    const FT_UInt g = FT_Get_Char_Index(face, cp);
    return g != 0 || cp > 0xff ? g : FT_Get_Char_Index(face, 0xF000 + cp);
  }
  return FT_Get_Char_Index(face, cp);
}

bool FontFace::Advance(uint32_t glyph, double& advance) const {
  FT_Face face = impl_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  advance = static_cast<double>(face->glyph->metrics.horiAdvance);
  if (impl_->synthBold) advance += face->units_per_EM / 24.0;
  return true;
}

bool FontFace::Top(uint32_t glyph, double& yMax) const {
  FT_Face face = impl_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return false;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  yMax = static_cast<double>(box.yMax);
  return true;
}

namespace {

struct DecomposeState {
  OutlineSink* sink;
};

int MoveFn(const FT_Vector* to, void* user) {
  static_cast<DecomposeState*>(user)->sink->MoveTo(static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}
int LineFn(const FT_Vector* to, void* user) {
  static_cast<DecomposeState*>(user)->sink->LineTo(static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}
int ConicFn(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<DecomposeState*>(user)->sink->ConicTo(static_cast<double>(c->x), static_cast<double>(c->y),
                                                    static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}
int CubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<DecomposeState*>(user)->sink->CubicTo(static_cast<double>(c1->x), static_cast<double>(c1->y),
                                                    static_cast<double>(c2->x), static_cast<double>(c2->y),
                                                    static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}

}  // namespace

bool FontFace::Outline(uint32_t glyph, OutlineSink& sink) const {
  FT_Face face = impl_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline& outline = slot->outline;
  // Widened first: FreeType's count is a short in some releases, wider in others.
  if (outline.n_points <= 0 || static_cast<int32_t>(outline.n_points) > kMaxOutlinePoints) return false;
  if (impl_->synthBold) FT_Outline_Embolden(&outline, face->units_per_EM / 24);
  ++g_outlineRequests;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveFn;
  funcs.line_to = LineFn;
  funcs.conic_to = ConicFn;
  funcs.cubic_to = CubicFn;
  DecomposeState st{&sink};
  return FT_Outline_Decompose(&outline, &funcs, &st) == 0;
}

int64_t FontFace::OutlineRequests() { return g_outlineRequests.load(); }

char32_t CodePageToUnicode(uint8_t code, int32_t codePage) {
  if (codePage == 1255 || codePage == 1256) {
    const char c = static_cast<char>(code);
    FriBidiChar u = 0;
    if (fribidi_charset_to_unicode(codePage == 1255 ? FRIBIDI_CHAR_SET_CP1255 : FRIBIDI_CHAR_SET_CP1256, &c, 1, &u) != 1)
      return 0;
    return static_cast<char32_t>(u);
  }
  return Cp1252ToCodePoint(code);
}

bool ReorderForDisplay(std::string& text, int32_t codePage) {
  FriBidiCharSet cs = FRIBIDI_CHAR_SET_NOT_FOUND;
  if (codePage == 1255) cs = FRIBIDI_CHAR_SET_CP1255;
  if (codePage == 1256) cs = FRIBIDI_CHAR_SET_CP1256;
  if (cs == FRIBIDI_CHAR_SET_NOT_FOUND || text.empty() || text.size() > 4096) return false;
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> logical(text.size() + 1);
  if (fribidi_charset_to_unicode(cs, text.data(), n, logical.data()) != n) return false;
  bool rtl = false;
  for (FriBidiStrIndex i = 0; i < n; ++i) rtl = rtl || FRIBIDI_IS_RTL(fribidi_get_bidi_type(logical[static_cast<size_t>(i)]));
  if (!rtl) return false;
  std::vector<FriBidiChar> visual(text.size() + 1);
  std::vector<FriBidiStrIndex> toVisual(text.size());
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (fribidi_log2vis(logical.data(), n, &base, visual.data(), toVisual.data(), nullptr, nullptr) == 0) return false;
  // The bytes move as the characters do; mirrored brackets take their
  // mirrored code when the code page has it.
  std::string out(text.size(), ' ');
  for (FriBidiStrIndex i = 0; i < n; ++i) {
    const auto v = static_cast<size_t>(toVisual[static_cast<size_t>(i)]);
    if (v >= out.size()) return false;
    char c = text[static_cast<size_t>(i)];
    if (visual[v] != logical[static_cast<size_t>(i)] && visual[v] < 0x80) c = static_cast<char>(visual[v]);
    out[v] = c;
  }
  text = std::move(out);
  return true;
}

}  // namespace krvn::platform

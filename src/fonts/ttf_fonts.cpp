#include "core/math_constants.h"
#include "fonts/ttf_fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "core/message_lines.h"
#include "core/messages.h"
#include "platform/font_service.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {

// Outlines whose native form would exceed this many bytes are flattened for
// each drawing and not kept.
constexpr int32_t kMaxCachedOutlineBytes = 32768;

// The quadratic Bernstein weights at t = 0, 0.2, ..., 1.
struct BezierTable {
  double w[6][3];
  BezierTable() {
    for (int i = 0; i < 6; ++i) {
      const double t = i / 5.0;
      w[i][0] = (1 - t) * (1 - t);
      w[i][1] = 2 * t * (1 - t);
      w[i][2] = t * t;
    }
  }
};
const BezierTable kBezier;

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// One installed family: its name and, once asked, its metric.
struct FamilyEntry {
  std::string name;
  bool measured = false;
  bool usable = false;
  TFontLogMetric metric;
};

struct FamilyList {
  bool built = false;
  std::vector<FamilyEntry> families;
  std::map<std::string, size_t> byUpper;
};
FamilyList g_families;

std::map<std::string, std::unique_ptr<TTFFontInfo>> g_infos;

void EnsureFamilies() {
  if (!g_families.built) BuildTrueTypeFamilies();
}

bool MeasureFamily(FamilyEntry& f) {
  if (f.measured) return f.usable;
  f.measured = true;
  std::string file;
  int32_t index = 0;
  bool synth = false;
  if (!platform::FindFontFile(f.name, false, file, index, synth)) return false;
  const std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(file, index, false);
  if (!face) return false;
  const platform::FontFamilyMetrics m = face->Metrics();
  f.metric.lfHeight = m.cellHeight;
  f.metric.cellHeight = m.cellHeight;
  f.metric.lfWidth = m.avgWidth;
  f.metric.lfCharSet = m.latin ? 0 : m.hebrew ? 177 : m.arabic ? 178 : m.symbol ? 2 : 0;
  f.metric.lfPitchAndFamily = 0;
  f.usable = true;
  return true;
}

int32_t CodePageOf(uint8_t charSet) {
  if (charSet == 177) return 1255;
  if (charSet == 178) return 1256;
  return 1252;
}

uint32_t GlyphOfCode(const TTFFontInfo& info, uint8_t code) {
  if (!info.face) return 0;
  if (info.charSet == 2) return info.face->GlyphOf(code);
  const char32_t cp = platform::CodePageToUnicode(code, info.codePage);
  return cp == 0 ? 0 : info.face->GlyphOf(cp);
}

void ShowFontError(const std::string& family) { wrterr(msg_get(3768) + family + msg_get(3769), false); }

// Flattens an outline in font units into a polygon set in info units.
class Flattener final : public platform::OutlineSink {
 public:
  Flattener(Tgpc_polygon& set, double scale) : set_(set), scale_(scale) {}
  void MoveTo(double x, double y) override {
    Finish();
    set_.NewContour();
    start_ = cur_ = Point2D{x * scale_, y * scale_};
    set_.AddVertex(start_.x, start_.y);
    open_ = true;
    bytes_ += 16;
  }
  void LineTo(double x, double y) override {
    cur_ = Point2D{x * scale_, y * scale_};
    set_.AddVertexNoDup(cur_);
    bytes_ += 12;
  }
  void ConicTo(double cx, double cy, double x, double y) override {
    const Point2D c{cx * scale_, cy * scale_};
    const Point2D e{x * scale_, y * scale_};
    for (const auto& w : kBezier.w)
      set_.AddVertexNoDup(Point2D{w[0] * cur_.x + w[1] * c.x + w[2] * e.x, w[0] * cur_.y + w[1] * c.y + w[2] * e.y});
    cur_ = e;
    bytes_ += 20;
  }
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override {
    const Point2D a{c1x * scale_, c1y * scale_};
    const Point2D b{c2x * scale_, c2y * scale_};
    const Point2D e{x * scale_, y * scale_};
    for (int i = 0; i < 6; ++i) {
      const double t = i / 5.0;
      const double u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      set_.AddVertexNoDup(Point2D{w0 * cur_.x + w1 * a.x + w2 * b.x + w3 * e.x,
                                  w0 * cur_.y + w1 * a.y + w2 * b.y + w3 * e.y});
    }
    cur_ = e;
    bytes_ += 28;
  }
  void Finish() {
    if (!open_) return;
    set_.AddVertexNoDup(start_);
    set_.CloseContour(false, 3);
    open_ = false;
  }
  int32_t Bytes() const { return bytes_; }

 private:
  Tgpc_polygon& set_;
  double scale_;
  Point2D start_{0, 0};
  Point2D cur_{0, 0};
  bool open_ = false;
  int32_t bytes_ = 0;
};

// Measures the family at a boldness: the height at which the test
// character is 100 units tall and the advances of every code.
std::unique_ptr<TTFFontInfo> MeasureInfo(const std::string& family, const TFontLogMetric& metric, bool bold,
                                         const std::string& key) {
  std::string file;
  int32_t index = 0;
  bool synth = false;
  if (!platform::FindFontFile(family, bold, file, index, synth)) return nullptr;
  auto info = std::make_unique<TTFFontInfo>();
  info->face = platform::FontFace::Open(file, index, synth);
  if (!info->face) return nullptr;
  info->key = key;
  info->charSet = metric.lfCharSet;
  info->codePage = CodePageOf(metric.lfCharSet);
  // Capital A when the family has it, else its default character.
  uint32_t test = GlyphOfCode(*info, 'A');
  double top = 0;
  if (!info->face->Top(test, top) || top <= 0) return nullptr;
  const double h = 100.0 * metric.cellHeight / top;
  if (!std::isfinite(h) || h <= 0 || h > 1e9) return nullptr;
  info->height = static_cast<int32_t>(std::nearbyint(h));
  info->width = metric.lfHeight != 0 ? std::nearbyint(h) * metric.lfWidth / metric.lfHeight : 0.0;
  info->unitScale = static_cast<double>(info->height) / metric.cellHeight;
  for (int code = 0; code < 256; ++code) {
    const uint32_t g = GlyphOfCode(*info, static_cast<uint8_t>(code));
    double adv = 0;
    // Codes the family does not map have no advance (Windows gives the
    // default character's; a typed character the font lacks then still
    // moves the pen by its own cell).
    if ((g != 0 || code == 0) && info->face->Advance(g, adv))
      info->advances[static_cast<size_t>(code)] =
          static_cast<int16_t>(std::clamp(std::nearbyint(adv * info->unitScale), -32768.0, 32767.0));
  }
  return info;
}


}  // namespace

TTFFontInfo::TTFFontInfo() = default;
TTFFontInfo::~TTFFontInfo() = default;

void BuildTrueTypeFamilies() {
  g_families = FamilyList{};
  g_families.built = true;
  for (std::string& name : platform::InstalledFontFamilies()) {
    const std::string key = Upper(name);
    if (g_families.byUpper.count(key)) continue;
    g_families.byUpper[key] = g_families.families.size();
    FamilyEntry e;
    e.name = std::move(name);
    g_families.families.push_back(std::move(e));
  }
}

int32_t TrueTypeFamilyCount() {
  EnsureFamilies();
  return static_cast<int32_t>(g_families.families.size());
}

const std::string& TrueTypeFamilyName(int32_t i) {
  EnsureFamilies();
  return g_families.families.at(static_cast<size_t>(i)).name;
}

bool TrueTypeFamilyFind(std::string_view family, TFontLogMetric& m, std::string* installedName) {
  EnsureFamilies();
  const auto it = g_families.byUpper.find(Upper(family));
  if (it == g_families.byUpper.end()) return false;
  FamilyEntry& f = g_families.families[it->second];
  if (!MeasureFamily(f)) return false;
  m = f.metric;
  if (installedName) *installedName = f.name;
  return true;
}

bool TTFFamilyMetric(std::string& family, TFontLogMetric& metric) {
  std::string installed;
  if (TrueTypeFamilyFind(family, metric, &installed)) {
    family = installed;
    return true;
  }
  if (TrueTypeFamilyFind(DefaultFonts.trueTypeFont, metric, &installed)) {
    family = installed;
    return true;
  }
  return false;
}

void TextMatrix(mat4& M, double scale, double aspect, double angle, double slant) {
  setident(M);
  if (aspect == 0.0) aspect = 1.0;
  catscale(M, scale / aspect, scale, 1.0);
  if (angle != 0.0) catrotate(M, angle, 2);
  if (slant != 0.0) {
    const double t = std::tan(slant);
    for (int c = 0; c < 4; ++c) M[1][c] += t * M[0][c];
  }
}

TTFFontInfo* TTFPrepareFont(std::string family, int32_t weight, TTFTransform& t, double angle, double slant,
                            double aspect, double size) {
  setident(t.m);
  t.info = nullptr;
  const std::string asked = family;
  TFontLogMetric metric;
  if (!TTFFamilyMetric(family, metric)) {
    ShowFontError(asked);
    return nullptr;
  }
  char key[128];
  std::snprintf(key, sizeof key, "%s B=%d", family.c_str(), weight >= 3 ? 1 : 0);
  auto it = g_infos.find(key);
  if (it == g_infos.end()) {
    std::unique_ptr<TTFFontInfo> info = MeasureInfo(family, metric, weight >= 3, key);
    if (!info) {
      ShowFontError(family);
      return nullptr;
    }
    it = g_infos.emplace(key, std::move(info)).first;
  }
  TTFFontInfo* info = it->second.get();
  if (aspect == 0.0) aspect = 1.0;
  const double w = std::nearbyint(info->width);
  const double wa = std::nearbyint(info->width / aspect);
  const double aspect2 = (w != 0.0 && wa != 0.0) ? w / wa : aspect;
  TextMatrix(t.m, size / 100.0, aspect2, angle, slant != 0.0 ? kPi / 12.0 : 0.0);
  t.info = info;
  return info;
}

const Tgpc_polygon* TTFGlyphPolygons(TTFFontInfo& info, uint8_t code, std::unique_ptr<Tgpc_polygon>& once) {
  const auto k = static_cast<size_t>(code);
  if (info.glyphs[k]) return info.glyphs[k].get();
  if (info.glyphTried[k] == 1) return nullptr;
  if (!info.face) return nullptr;
  const uint32_t g = GlyphOfCode(info, code);
  auto set = std::make_unique<Tgpc_polygon>();
  Flattener flat(*set, info.unitScale);
  const bool ok = info.face->Outline(g, flat);
  flat.Finish();
  if (!ok || set->ContourCount() == 0) {
    info.glyphTried[k] = 1;
    return nullptr;
  }
  if (flat.Bytes() > kMaxCachedOutlineBytes) {
    once = std::move(set);
    return once.get();
  }
  info.glyphTried[k] = 1;
  info.glyphs[k] = std::move(set);
  return info.glyphs[k].get();
}

double TTFSpacingUnits(const TTFFontInfo& info, double factor) {
  if (!std::isfinite(factor) || factor == 1.0) return 0.0;
  return (factor - 1.0) * 1.6 * info.advances[32];
}

double TTFTextWidth(std::string_view family, std::string_view text, double spacing, double aspect, double size) {
  TTFTransform t;
  TTFFontInfo* info = TTFPrepareFont(std::string(family), 0, t, 0, 0, aspect, size);
  if (!info) return 0.0;
  double sum = 0;
  const double sp = TTFSpacingUnits(*info, spacing);
  for (const char c : text) sum += info->advances[static_cast<uint8_t>(c)] + sp;
  point p{sum, 0, 0};
  point r{};
  pnt_xform(p, r, t.m);
  mat_gettran(t.m, p);
  return r.x - p.x;
}

double ttf_text_width(std::string_view fontName, std::string_view text, double height, double aspect,
                      double spacing) {
  return TTFTextWidth(fontName, text, spacing, aspect, height);
}

void TTFTextExtent(const TTFFontInfo& info, std::string_view text, Point2D& size) {
  double w = 0;
  for (const char c : text) w += info.advances[static_cast<uint8_t>(c)];
  size = Point2D{w, static_cast<double>(info.height)};
}

void TTFLineFeed(point& pen, const TTFTransform& t, double factor, double angle) {
  if (!t.info) return;
  Point2D ext{0, 0};
  TTFTextExtent(*t.info, "A", ext);
  // The extent is in info units; the pen moves in drawing units, so both go
  // through the transform's scale (the height of its unit y image across
  // the baseline, which neither aspect nor slant changes).
  const double row0 = std::hypot(t.m[0][0], t.m[0][1]);
  const double s = row0 > 0 ? std::fabs(t.m[0][0] * t.m[1][1] - t.m[0][1] * t.m[1][0]) / row0 : 0.0;
  const double vy = (ext.y * std::cos(angle) - ext.x * std::sin(angle)) * s;
  pen.x += std::cos(kPi / 2 - angle) * vy * factor;
  pen.y -= factor * std::sin(kPi / 2 - angle) * vy;
}

bool TTFReorderText(std::string& text, std::string_view family) {
  if (text.empty()) return false;
  TFontLogMetric m;
  std::string name(family);
  if (!TTFFamilyMetric(name, m)) return false;
  if (m.lfCharSet == 0 || m.lfCharSet == 1) return false;
  return platform::ReorderForDisplay(text, CodePageOf(m.lfCharSet));
}

void ClearTTFFonts() {
  g_infos.clear();
  g_families = FamilyList{};
}

int32_t TTFFontInfoCount() { return static_cast<int32_t>(g_infos.size()); }


}  // namespace krvn

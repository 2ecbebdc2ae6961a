#include "shell/font_metafiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "database/entity_text.h"
#include "display/glyph.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "platform/emf_file.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"

namespace krvn {

namespace {

// The ticks' length and distance from the character's point.
constexpr double kTick = 10.0;

void CollectSegment(PipeCtx& ctx, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  static_cast<GlyphStrokes*>(ctx.owner)->Add(Point2D{a.x, a.y}, Point2D{b.x, b.y});
}

// Whole drawing units, halves to even.
int32_t Whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

void GlyphStrokes::Add(Point2D a, Point2D b) {
  segments.push_back({a, b});
  for (const Point2D& p : {a, b}) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
}

GlyphStrokes CharacterStrokes(int32_t font, uint8_t code, double height) {
  GlyphStrokes strokes;
  strokes.Add(Point2D{-kTick, 0}, Point2D{-2 * kTick, 0});
  PipeCtx ctx;
  pipe_ctx_draw(ctx);
  ctx.owner = &strokes;
  GlyphOutput out{};
  out.line = CollectSegment;
  setident(out.matrix);
  point at{0, 0, 0};
  DrawVectorChar(ctx, code, at, out, false, font, 1.0, 0.0, 1, 0.0, height, 0.0);
  strokes.Add(Point2D{kTick, 0}, Point2D{2 * kTick, 0});
  return strokes;
}

std::string GlyphMetafile(const GlyphStrokes& strokes, int32_t penWidth) {
  if (strokes.segments.size() <= 2) return {};
  // A text size so large that the picture leaves the metafile's 32-bit
  // coordinates draws nothing rather than wrapping around.
  constexpr double kLimit = 1e9;
  for (double v : {strokes.minX, strokes.minY, strokes.maxX, strokes.maxY})
    if (!(std::fabs(v) < kLimit)) return {};
  const int32_t x0 = Whole(strokes.minX), y0 = Whole(strokes.minY);
  const int32_t x1 = Whole(strokes.maxX), y1 = Whole(strokes.maxY);
  const int32_t w = x1 - x0, h = y1 - y0;
  platform::EmfWriter emf(w, h + 20);
  emf.SelectPen(penWidth, 0x000000);
  for (const auto& [a, b] : strokes.segments) {
    emf.MoveTo(Whole(a.x) - x0, h + y0 - Whole(a.y) + 10);
    emf.LineTo(Whole(b.x) - x0, h + y0 - Whole(b.y) + 10);
  }
  return emf.Finish();
}

int32_t WriteFontMetafiles(const std::vector<std::string>& fonts, const std::string& root, double height,
                           int32_t penWidth) {
  int32_t written = 0;
  const int n = static_cast<int>(fonts.size());
  for (int k = 1; k <= n; ++k) {
    const std::string& name = fonts[k - 1];
    char progress[400];
    std::snprintf(progress, sizeof progress, "Processing %d of %d - %s", k, n, name.c_str());
    wrtmsg(progress, true);
    int32_t font = 0;
    if (!GetFontIndexOk(name, kFontKindVector, font)) continue;
    const std::string folder = root + name;
    if (!ForceFolder(folder)) continue;
    for (int c = 1; c <= 255; ++c) {
      const std::string picture = GlyphMetafile(CharacterStrokes(font, static_cast<uint8_t>(c), height), penWidth);
      if (picture.empty()) continue;
      char file[24];  // room for any int, which -O1 cannot rule out
      std::snprintf(file, sizeof file, "\\%.3d.emf", c);
      if (platform::WriteEmfFile(platform::ToNativePath(folder + file), picture) == 0) ++written;
    }
  }
  return written;
}

void FontMetafilesCommand() {
  const double height = Savevar.Get<double>(text_settings::kTextSize);
  const int32_t weight = CurrentState()->props.weight;
  WriteFontMetafiles(LoadableFontNames(kFontKindVector), GetPathFolder(PATH_FONT, false) + "EMF\\", height, weight);
}

}  // namespace krvn

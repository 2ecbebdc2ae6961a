// Ten-character texts in the default vector font drawn through the text
// routine, the glyph frame and the pipeline onto the back buffer of a
// 1920 x 1080 plan view: 10,000 texts (heights 10 to 30 pixels, any angle,
// fixed seed) per iteration; items are texts. The same texts in a TrueType
// family (filled glyph polygons) must reach a third of that rate, and once
// the glyphs are cached a redraw asks FreeType for no outline.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/palette.h"
#include "database/entity_init.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/text_draw.h"
#include "display/view_window.h"
#include "platform/font_service.h"
#include "fonts/font_cache.h"
#include "fonts/ttf_fonts.h"

namespace {

constexpr int kTexts = 10000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<krvn::EntRecord> Texts(bool trueType = false) {
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> x(0, kWidth - 200), y(0, kHeight - 40), h(10, 30), a(0, 6.283185307179586);
  std::vector<krvn::EntRecord> out(kTexts);
  for (krvn::EntRecord& e : out) {
    krvn::ent_init(e, krvn::kEntText);
    e.text.p1 = krvn::point{x(rng), y(rng), 0};
    e.text.p2 = krvn::point(e.text.p1);
    e.text.size = h(rng);
    e.text.angle = a(rng);
    e.text.aspect = 1;
    e.text.slant = 0;
    e.text.halign = 0;
    e.text.valign = 1;
    e.text.font.set(trueType ? "DejaVu Sans" : "romans");
    e.text.fontkind = trueType ? 1 : 0;
    e.text.text.set("Krvn 12.5m");
    e.color = 1;
    e.weight = 1;
  }
  return out;
}

void BM_TenCharacterTexts(benchmark::State& state) {
  if (!krvn::ResetFontCache("romans")) {
    state.SkipWithError("the default vector font did not load");
    return;
  }
  krvn::PaletteSetRGB(1, 0x0000ff);
  krvn::DrawingSurface surface(kWidth, kHeight, 0xffffff);
  krvn::SetActiveSurface(&surface);
  krvn::view_window_set(0, 0, kWidth, kHeight);
  krvn::view_clip_select(1);
  krvn::view_setup();
  krvn::PipeCtx ctx;
  krvn::pipe_ctx_draw(ctx);
  ctx.boxed_text = 0;
  ctx.min_text_px = 0;
  krvn::mat4 ident;
  krvn::setident(ident);
  const std::vector<krvn::EntRecord> texts = Texts();
  for (auto _ : state) {
    for (const krvn::EntRecord& t : texts) {
      krvn::EntRecord e = t;
      krvn::txt_draw(ctx, e, 1, ident, &krvn::pipe_line_cb, &krvn::pipe_poly_cb);
    }
    benchmark::DoNotOptimize(surface.BackBuffer().constBits());
  }
  krvn::SetActiveSurface(nullptr);
  krvn::ClearFontCache();
  state.SetItemsProcessed(state.iterations() * kTexts);
}

BENCHMARK(BM_TenCharacterTexts)->Unit(benchmark::kMillisecond);

void BM_TenCharacterTrueTypeTexts(benchmark::State& state) {
  if (!krvn::ResetFontCache("romans")) {
    state.SkipWithError("the default vector font did not load");
    return;
  }
  krvn::TFontLogMetric metric;
  if (!krvn::TrueTypeFamilyFind("DejaVu Sans", metric)) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  krvn::PaletteSetRGB(1, 0x0000ff);
  krvn::DrawingSurface surface(kWidth, kHeight, 0xffffff);
  krvn::SetActiveSurface(&surface);
  krvn::view_window_set(0, 0, kWidth, kHeight);
  krvn::view_clip_select(1);
  krvn::view_setup();
  krvn::PipeCtx ctx;
  krvn::pipe_ctx_draw(ctx);
  ctx.boxed_text = 0;
  ctx.min_text_px = 0;
  krvn::mat4 ident;
  krvn::setident(ident);
  const std::vector<krvn::EntRecord> texts = Texts(true);
  auto drawAll = [&] {
    for (const krvn::EntRecord& t : texts) {
      krvn::EntRecord e = t;
      krvn::txt_draw(ctx, e, 1, ident, &krvn::pipe_line_cb, &krvn::pipe_poly_cb);
    }
  };
  drawAll();  // the first drawing flattens the glyphs
  const int64_t outlines = krvn::platform::FontFace::OutlineRequests();
  for (auto _ : state) {
    drawAll();
    benchmark::DoNotOptimize(surface.BackBuffer().constBits());
  }
  if (krvn::platform::FontFace::OutlineRequests() != outlines)
    state.SkipWithError("a redraw asked FreeType for outlines");
  krvn::SetActiveSurface(nullptr);
  krvn::ClearFontCache();
  state.SetItemsProcessed(state.iterations() * kTexts);
}

BENCHMARK(BM_TenCharacterTrueTypeTexts)->Unit(benchmark::kMillisecond);

}  // namespace

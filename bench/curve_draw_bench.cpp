// Control-point curves through the entity dispatcher, the pipeline's line
// callback (transform and clip) and into a line sink that only counts:
// 100,000 Bezier curves and 100,000 B-splines of order 3, each of 20
// control points, against 2,000,000 single lines drawn the same way. Items
// are drawn segments, so the rates compare directly: a curve's segment
// should cost at most three times a line's. Fixed seed, a 1920 x 1080 plan
// view in which one drawing unit is one pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "database/entity_init.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"

namespace {

constexpr int kCurves = 100000;
constexpr int kLines = 2000000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

uint8_t Count(void* owner, krvn::point, krvn::point, int32_t, int32_t, int32_t) {
  ++*static_cast<int64_t*>(owner);
  return 1;
}

std::vector<krvn::EntRecord> Curves(int32_t kind, int count) {
  std::mt19937 rng(20261214 + kind);
  std::uniform_real_distribution<double> x(0, kWidth - 200), y(0, kHeight - 200), step(-20, 20);
  std::vector<krvn::EntRecord> out(static_cast<size_t>(count));
  for (krvn::EntRecord& e : out) {
    krvn::ent_init(e, kind);
    krvn::EntCurve c = e.curve;
    c.order = kind == krvn::kEntBSpline ? 3 : 4;
    c.npts = krvn::kCurveMaxPoints;
    krvn::point p{x(rng), y(rng), 0};
    for (int i = 0; i < krvn::kCurveMaxPoints; ++i) {
      c.pts[i] = p;
      p = krvn::point{p.x + 8 + step(rng) / 4, p.y + step(rng), 0};
    }
    e.curve = c;
    e.color = 1;
  }
  return out;
}

std::vector<krvn::EntRecord> Lines(int count) {
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> x(0, kWidth - 40), y(0, kHeight - 40), d(2, 20);
  std::vector<krvn::EntRecord> out(static_cast<size_t>(count));
  for (krvn::EntRecord& e : out) {
    krvn::ent_init(e, krvn::kEntLine);
    const krvn::point p{x(rng), y(rng), 0};
    e.line.p1 = p;
    e.line.p2 = krvn::point{p.x + d(rng), p.y + d(rng), 0};
    e.color = 1;
  }
  return out;
}

void Draw(benchmark::State& state, const std::vector<krvn::EntRecord>& ents) {
  krvn::DrawingSurface surface(kWidth, kHeight, 0xffffff);
  krvn::SetActiveSurface(&surface);
  krvn::view_window_set(0, 0, kWidth, kHeight);
  krvn::view_clip_select(1);
  krvn::view_setup();
  int64_t segments = 0;
  krvn::PipeCtx ctx;
  krvn::pipe_ctx_draw(ctx);
  ctx.line_out = &Count;
  ctx.owner = &segments;
  ctx.curve_quality = 1.0;
  ctx.ref_points = 0;
  for (auto _ : state)
    for (const krvn::EntRecord& e : ents)
      krvn::draw_ent(ctx, e, 1, false, krvn::view_matrix, &krvn::pipe_line_cb, &krvn::pipe_poly_cb);
  krvn::SetActiveSurface(nullptr);
  state.SetItemsProcessed(segments);
  state.counters["segments_per_entity"] =
      static_cast<double>(segments) / static_cast<double>(state.iterations() * ents.size());
}

void BM_Lines(benchmark::State& state) {
  static const std::vector<krvn::EntRecord> lines = Lines(kLines);
  Draw(state, lines);
}

void BM_BezierCurves(benchmark::State& state) {
  static const std::vector<krvn::EntRecord> curves = Curves(krvn::kEntBezier, kCurves);
  Draw(state, curves);
}

void BM_BSplineCurves(benchmark::State& state) {
  static const std::vector<krvn::EntRecord> curves = Curves(krvn::kEntBSpline, kCurves);
  Draw(state, curves);
}

BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BezierCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BSplineCurves)->Unit(benchmark::kMillisecond);

}  // namespace

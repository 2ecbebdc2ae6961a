// Control-point curves through the entity dispatcher, the pipeline's line
// callback (transform and clip) and into a line sink that only counts:
// 100,000 Bezier curves and 100,000 B-splines of order 3, each of 20
// control points, against 2,000,000 single lines drawn the same way. Items
// are drawn segments, so the rates compare directly: a curve's segment
// should cost at most three times a line's. Fixed seed, a 1920 x 1080 plan
// view in which one drawing unit is one pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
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

// The geometry is kept apart from the records: two million entity records
// of 6,724 bytes would take 13 GB. Each entity's record is filled in one
// record before it is drawn, as a walk fills its record from the store.
struct Shapes {
  int32_t kind = krvn::kEntLine;
  int32_t pointsEach = 2;
  std::vector<krvn::point> points;
  size_t Count() const { return points.size() / static_cast<size_t>(pointsEach); }
};

Shapes Curves(int32_t kind, int count) {
  std::mt19937 rng(20261214 + kind);
  std::uniform_real_distribution<double> x(0, kWidth - 200), y(0, kHeight - 200), step(-20, 20);
  Shapes out{kind, krvn::kCurveMaxPoints, {}};
  out.points.reserve(static_cast<size_t>(count) * krvn::kCurveMaxPoints);
  for (int n = 0; n < count; ++n) {
    krvn::point p{x(rng), y(rng), 0};
    for (int i = 0; i < krvn::kCurveMaxPoints; ++i) {
      out.points.push_back(p);
      p = krvn::point{p.x + 8 + step(rng) / 4, p.y + step(rng), 0};
    }
  }
  return out;
}

Shapes Lines(int count) {
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> x(0, kWidth - 40), y(0, kHeight - 40), d(2, 20);
  Shapes out;
  out.points.reserve(static_cast<size_t>(count) * 2);
  for (int n = 0; n < count; ++n) {
    const krvn::point p{x(rng), y(rng), 0};
    out.points.push_back(p);
    out.points.push_back(krvn::point{p.x + d(rng), p.y + d(rng), 0});
  }
  return out;
}

void Draw(benchmark::State& state, const Shapes& shapes) {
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
  auto e = std::make_unique<krvn::EntRecord>();
  krvn::ent_init(*e, shapes.kind);
  e->color = 1;
  if (shapes.kind != krvn::kEntLine) {
    krvn::EntCurve c = e->curve;
    c.order = shapes.kind == krvn::kEntBSpline ? 3 : 4;
    c.npts = krvn::kCurveMaxPoints;
    e->curve = c;
  }
  const size_t count = shapes.Count();
  for (auto _ : state)
    for (size_t n = 0; n < count; ++n) {
      const krvn::point* p = shapes.points.data() + n * static_cast<size_t>(shapes.pointsEach);
      if (shapes.kind == krvn::kEntLine) {
        e->line.p1 = p[0];
        e->line.p2 = p[1];
      } else {
        krvn::EntCurve c = e->curve;
        std::copy(p, p + shapes.pointsEach, c.pts);
        e->curve = c;
      }
      krvn::draw_ent(ctx, *e, 1, false, krvn::view_matrix, &krvn::pipe_line_cb, &krvn::pipe_poly_cb);
    }
  krvn::SetActiveSurface(nullptr);
  state.SetItemsProcessed(segments);
  state.counters["segments_per_entity"] =
      static_cast<double>(segments) / static_cast<double>(state.iterations() * count);
}

void BM_Lines(benchmark::State& state) {
  static const Shapes lines = Lines(kLines);
  Draw(state, lines);
}

void BM_BezierCurves(benchmark::State& state) {
  static const Shapes curves = Curves(krvn::kEntBezier, kCurves);
  Draw(state, curves);
}

void BM_BSplineCurves(benchmark::State& state) {
  static const Shapes curves = Curves(krvn::kEntBSpline, kCurves);
  Draw(state, curves);
}

BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BezierCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BSplineCurves)->Unit(benchmark::kMillisecond);

}  // namespace

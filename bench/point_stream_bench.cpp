// Entity point streams against drawing: 10,000 slabs of 8 vertices and
// 1,000 cylinders of 36 divisions, streamed with the snap filter on in
// end-point and midpoint modes into a callback that only counts, against
// the same entities drawn through the entity dispatcher into a line
// callback that only counts. Items are entities, so the two rates compare
// directly: a stream should cost at most twice a drawing. Fixed seed, a
// 1920 x 1080 plan view in which one drawing unit is one pixel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "display/point_streams.h"
#include "display/view_window.h"

namespace {

constexpr int kSlabs = 10000;
constexpr int kCylinders = 1000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;

std::vector<krvn::EntRecord> Entities() {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> x(100, kWidth - 100), y(100, kHeight - 100), r(5, 60);
  std::vector<krvn::EntRecord> out;
  out.reserve(kSlabs + kCylinders);
  for (int i = 0; i < kSlabs; ++i) {
    krvn::EntRecord e;
    krvn::ent_init(e, krvn::kEntSlab);
    const double cx = x(rng), cy = y(rng), rad = r(rng);
    e.poly.nverts = 8;
    for (int k = 0; k < 8; ++k) {
      const double a = 2 * kPi * k / 8;
      e.poly.verts[k] = krvn::point{cx + rad * std::cos(a), cy + rad * std::sin(a), 0};
      e.poly.edgeflags[k] = 1;
    }
    e.poly.top = krvn::point{cx + rad, cy, 96};
    e.poly.isslab = 1;
    e.color = 1;
    out.push_back(e);
  }
  for (int i = 0; i < kCylinders; ++i) {
    krvn::EntRecord e;
    krvn::ent_init(e, krvn::kEntCylinder);
    krvn::EntCylinder c = e.cyl;
    c.divs = 36;
    c.radius = r(rng);
    c.height = 96;
    c.startang = 0;
    c.endang = 2 * kPi;
    c.closed = 1;
    e.cyl = c;
    krvn::mat4 m;
    krvn::settran(m, x(rng), y(rng), 0);
    e.matrix = m;
    e.color = 1;
    out.push_back(e);
  }
  return out;
}

const std::vector<krvn::EntRecord>& Shared() {
  static const std::vector<krvn::EntRecord> ents = Entities();
  return ents;
}

void CountLine(krvn::PipeCtx& c, krvn::point, krvn::point, const krvn::mat4&, const krvn::PipePen&, int32_t,
               krvn::TKVAddrSpace*) {
  ++*static_cast<int64_t*>(c.owner);
}

void CountPoint(krvn::PipeCtx& c, krvn::point&, const krvn::mat4&, int32_t) { ++*static_cast<int64_t*>(c.owner); }

struct View {
  krvn::DrawingSurface surface{kWidth, kHeight, 0xffffff};
  View() {
    krvn::SetActiveSurface(&surface);
    krvn::view_window_set(0, 0, kWidth, kHeight);
    krvn::view_clip_select(1);
    krvn::view_setup();
  }
  ~View() { krvn::SetActiveSurface(nullptr); }
};

krvn::PipeCtx Context(int64_t& counter) {
  krvn::PipeCtx ctx;
  krvn::pipe_ctx_draw(ctx);
  ctx.owner = &counter;
  ctx.curve_quality = 1.0;
  ctx.draw_edges = 1;
  ctx.curved_surfaces = 1;
  return ctx;
}

void BM_DrawLines(benchmark::State& state) {
  const std::vector<krvn::EntRecord>& ents = Shared();
  View view;
  int64_t lines = 0;
  krvn::PipeCtx ctx = Context(lines);
  for (auto _ : state)
    for (const krvn::EntRecord& e : ents)
      krvn::draw_ent(ctx, e, 1, false, krvn::view_matrix, &CountLine, &krvn::pipe_null_point);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ents.size()));
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_PointStreams(benchmark::State& state) {
  const std::vector<krvn::EntRecord>& ents = Shared();
  View view;
  krvn::SetSavevarSnapModes((1 << 1) | (1 << 2));
  krvn::SetSavevarSnapOffsetOn(false);
  int64_t points = 0;
  krvn::PipeCtx ctx = Context(points);
  ctx.snap_filter = 1;
  for (auto _ : state)
    for (const krvn::EntRecord& e : ents) krvn::ent_draw_pts(ctx, e, 0, krvn::view_matrix, &CountPoint);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ents.size()));
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DrawLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointStreams)->Unit(benchmark::kMillisecond);

}  // namespace

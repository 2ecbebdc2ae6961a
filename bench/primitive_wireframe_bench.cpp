// Wireframes of curved 3D primitives against plain 3D lines: 1,000
// spheres, 1,000 tori and 1,000 surfaces of revolution of 36 x 18
// divisions drawn through the entity dispatcher into a line callback that
// only counts, against kind-8 3D lines giving the same number of segments.
// Items are segments, so the two rates compare directly: a primitive's
// segment should cost at most 1.5 times a 3D line's. Fixed seed, a
// projected view so that nothing is simplified away.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"

namespace {

constexpr int kEach = 1000;
constexpr int64_t kLinePool = 8192;  // 55 MB of records
constexpr double kPi = 3.14159265358979323846;

struct Drawing {
  krvn::TKVMemoryStream stream;
  krvn::TKVAddrSpace space;
  bool ok = false;
  Drawing() {
    ok = krvn::addrSpcCreate("wireframebench", &space, &stream);
    if (ok) krvn::SetActiveAddrSpace(&space);
  }
  ~Drawing() {
    if (!ok) return;
    krvn::SetActiveAddrSpace(nullptr);
    krvn::addrSpcClose(&space, false, false);
  }
};

krvn::mat4 At(double x, double y) {
  krvn::mat4 m;
  krvn::settran(m, x, y, 0);
  return m;
}

// The primitives, their profiles in the drawing (a quarter arc and a
// straight piece, so that both kinds of profile segment are walked).
std::vector<krvn::EntRecord> Primitives() {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> x(0, 2000), y(0, 2000), r(20, 80);
  std::vector<krvn::EntRecord> out;
  out.reserve(3 * kEach);
  for (int i = 0; i < kEach; ++i) {
    krvn::EntRecord e;
    krvn::ent_init(e, krvn::kEntSphere);
    e.sphere.divs1 = 36;
    e.sphere.divs2 = 18;
    e.sphere.radius = r(rng);
    e.sphere.startang1 = 0;
    e.sphere.endang1 = 2 * kPi;
    e.sphere.startang2 = 1.5 * kPi;
    e.sphere.endang2 = 2.5 * kPi;
    e.matrix = At(x(rng), y(rng));
    out.push_back(e);
  }
  for (int i = 0; i < kEach; ++i) {
    krvn::EntRecord e;
    krvn::ent_init(e, krvn::kEntTorus);
    e.torus.divs1 = 36;
    e.torus.divs2 = 18;
    e.torus.radius1 = r(rng);
    e.torus.radius2 = e.torus.radius1 / 4;
    e.torus.startang1 = 0;
    e.torus.endang1 = 2 * kPi;
    e.torus.startang2 = 0;
    e.torus.endang2 = 2 * kPi;
    e.matrix = At(x(rng), y(rng));
    out.push_back(e);
  }
  for (int i = 0; i < kEach; ++i) {
    const double rad = r(rng);
    krvn::lgl_addr first = krvn::NilAddr(), last = krvn::NilAddr();
    krvn::PvertRecord v{};
    v.pnt = krvn::point{rad, 0, 0};
    v.shape = krvn::kPvertArc;
    v.bulge = std::tan(kPi / 8);  // a quarter turn to (0, rad) about (0, 0)
    krvn::polyvert_add(v, first, last);
    v = krvn::PvertRecord{};
    v.pnt = krvn::point{0, rad, 0};
    krvn::polyvert_add(v, first, last);
    v = krvn::PvertRecord{};
    v.pnt = krvn::point{0, 2 * rad, 0};
    krvn::polyvert_add(v, first, last);
    krvn::EntRecord e;
    krvn::ent_init(e, krvn::kEntRevolution);
    e.rev.revval1 = 0;
    e.rev.revval2 = 2 * kPi;
    e.rev.divs1 = 36;
    e.rev.divs2 = 18 * 4;  // 18 steps over the quarter arc
    e.rev.vfirst = first;
    e.rev.vlast = last;
    e.rev.revflag = 0;
    e.matrix = At(x(rng), y(rng));
    out.push_back(e);
  }
  return out;
}

void CountLine(krvn::PipeCtx& c, krvn::point, krvn::point, const krvn::mat4&, const krvn::PipePen&, int32_t,
               krvn::TKVAddrSpace*) {
  ++*static_cast<int64_t*>(c.owner);
}

krvn::PipeCtx Context(int64_t& counter) {
  krvn::PipeCtx ctx;
  krvn::pipe_ctx_draw(ctx);
  ctx.owner = &counter;
  ctx.draw_edges = 1;
  ctx.curved_surfaces = 1;
  ctx.view_mode = 3;
  ctx.seg_override = 0;
  ctx.poll_break = 0;
  return ctx;
}

krvn::mat4 Identity() {
  krvn::mat4 m;
  krvn::setident(m);
  return m;
}

int64_t SegmentsOf(const std::vector<krvn::EntRecord>& ents) {
  int64_t n = 0;
  krvn::PipeCtx ctx = Context(n);
  const krvn::mat4 m = Identity();
  for (const krvn::EntRecord& e : ents) krvn::draw_ent(ctx, e, 1, false, m, &CountLine, &krvn::pipe_null_point);
  return n;
}

void BM_PrimitiveWireframes(benchmark::State& state) {
  Drawing d;
  const std::vector<krvn::EntRecord> ents = Primitives();
  int64_t segments = 0;
  krvn::PipeCtx ctx = Context(segments);
  const krvn::mat4 m = Identity();
  for (auto _ : state)
    for (const krvn::EntRecord& e : ents) krvn::draw_ent(ctx, e, 1, false, m, &CountLine, &krvn::pipe_null_point);
  state.SetItemsProcessed(segments);
  state.counters["segments_per_s"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
}

void BM_Lines3D(benchmark::State& state) {
  Drawing d;
  const int64_t wanted = SegmentsOf(Primitives());
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> c(0, 2000);
  // A record is 6.7 KB: millions of them would not fit in memory, so the
  // lines drawn cycle through a pool larger than the caches.
  std::vector<krvn::EntRecord> lines(kLinePool);
  for (krvn::EntRecord& e : lines) {
    krvn::ent_init(e, krvn::kEntLine3D);
    e.line.p1 = krvn::point{c(rng), c(rng), c(rng)};
    e.line.p2 = krvn::point{c(rng), c(rng), c(rng)};
  }
  int64_t segments = 0;
  krvn::PipeCtx ctx = Context(segments);
  const krvn::mat4 m = Identity();
  for (auto _ : state)
    for (int64_t i = 0; i < wanted; ++i)
      krvn::draw_ent(ctx, lines[static_cast<size_t>(i % kLinePool)], 1, false, m, &CountLine, &krvn::pipe_null_point);
  state.SetItemsProcessed(segments);
  state.counters["segments_per_s"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PrimitiveWireframes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines3D)->Unit(benchmark::kMillisecond);

}  // namespace

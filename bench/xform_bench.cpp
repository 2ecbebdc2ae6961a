// Point transformation is run for every vertex drawn; this measures it over
// a million points with a general affine matrix.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/matrix.h"

namespace {

constexpr int kPoints = 1000000;

std::vector<krvn::point> MakePoints() {
  std::vector<krvn::point> pts(kPoints);
  for (int i = 0; i < kPoints; ++i)
    pts[i] = krvn::point{i * 0.25, (i % 977) * 1.5, (i % 13) * 3.0};
  return pts;
}

krvn::mat4 MakeMatrix() {
  krvn::mat4 M;
  krvn::setrotate(M, 0.3, 0);
  krvn::catrotate(M, 1.1, 2);
  krvn::catscale(M, 2.0, 2.0, 0.5);
  krvn::cattran(M, 100.0, -50.0, 7.0);
  return M;
}

void BM_XformMillionPoints(benchmark::State& state) {
  const std::vector<krvn::point> in = MakePoints();
  std::vector<krvn::point> out(kPoints);
  const krvn::mat4 M = MakeMatrix();
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) krvn::pnt_xform(in[i], out[i], M);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_XformMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace

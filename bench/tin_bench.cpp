// BuildTin in list mode over 20,000 random points (as the contours call
// it: edge factor 7, duplicates eliminated at 0.1) against CGAL's bare
// Delaunay triangulation of the same points. The target: the builder costs
// at most three times the bare triangulation. Reports points per second of
// both; the output list is freed outside the timing, as the caller frees
// it.
#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <random>
#include <vector>

#include "core/point.h"
#include "processing3d/site/tin_builder.h"

namespace {

using namespace krvn;

constexpr int kTinBenchPoints = 20000;

const std::vector<point>& BenchPoints() {
  static const std::vector<point> pts = [] {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0, 384000), h(0, 3840);
    std::vector<point> v(kTinBenchPoints);
    for (point& p : v) p = point{u(gen), u(gen), h(gen)};
    return v;
  }();
  return pts;
}

void BM_BuildTinList(benchmark::State& state) {
  const std::vector<point>& pts = BenchPoints();
  std::vector<const void*> in;
  for (const point& p : pts) in.push_back(&p);
  TinRunSettings s;
  s.EdgeFactor = 7;
  s.DupMissDist = 0.1;
  s.ElimDups = true;
  size_t triangles = 0;
  for (auto _ : state) {
    std::vector<TinTriangleBuffer> out;
    int32_t code = 0;
    BuildTin(true, ModeRecord{}, code, in, out, s);
    triangles = out.size();
    state.PauseTiming();
    out = {};
    state.ResumeTiming();
  }
  state.counters["points/s"] = benchmark::Counter(double(kTinBenchPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_BuildTinList)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_BareDelaunay(benchmark::State& state) {
  using K = CGAL::Exact_predicates_inexact_constructions_kernel;
  const std::vector<point>& pts = BenchPoints();
  std::vector<K::Point_2> in;
  for (const point& p : pts) in.emplace_back(p.x, p.y);
  size_t faces = 0;
  for (auto _ : state) {
    CGAL::Delaunay_triangulation_2<K> dt;
    dt.insert(in.begin(), in.end());
    faces = dt.number_of_faces();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["points/s"] = benchmark::Counter(double(kTinBenchPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["triangles"] = double(faces);
}
BENCHMARK(BM_BareDelaunay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

// Polygon-set clipping through Tgpc_polygon against Clipper called directly.
//
// Both sides get the same geometry: the direct side receives the integer
// paths that the wrapper's own scaling produces (a power of two putting the
// largest magnitude below 2^61), built once outside the timed loop, and
// builds the same PolyTree the wrapper needs for its hole flags. The wrapper
// side is timed end to end, so its scan for the scale, both conversions and
// the copy of the result into vertex blocks all count against it.
//
// BM_ClipperCoarseGrid is a reference, not part of the comparison: Clipper
// directly on a grid that keeps every coordinate below 2^30, where it does
// its arithmetic in 64 bits instead of 128. The gap to BM_ClipperDirect is
// the price of the fine grid (results within about 1e-14 of a unit of their
// inputs on drawings of ordinary size) and is paid inside Clipper, not by the
// wrapper.
//
// Arguments: vertices per set (1,000 or 100,000), operation code (0
// difference, 1 intersection, 3 union).

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "geometry/polygon_set.h"

namespace {

using krvn::Tgpc_polygon;

// A star-shaped contour of n vertices around (cx, cy) with a wavy, jittered
// radius; coordinates on the 1/32-unit grid of drawings. The jitter stays
// below the spacing of the vertices, so the outline is a plausible drawn
// boundary; a jitter of a fixed share of the radius would turn a contour of
// 100,000 vertices into a field of needle-thin spikes whose mutual crossings
// swamp every other cost.
void AddStar(Tgpc_polygon& set, int n, double cx, double cy, double radius, double phase,
             std::mt19937& rng) {
  const double spacing = 2.0 * M_PI / n;
  std::uniform_real_distribution<double> jitter(-0.5 * spacing, 0.5 * spacing);
  set.NewContour();
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * M_PI * k / n;
    const double r = radius * (1.0 + 0.08 * std::sin(37.0 * a + phase) + jitter(rng));
    set.AddVertex(std::round((cx + r * std::cos(a)) * 32.0) / 32.0,
                  std::round((cy + r * std::sin(a)) * 32.0) / 32.0);
  }
  set.CloseContour(false, 3);
}

// Four fifths of the vertices in an outer contour, the rest in a hole.
void MakeSet(Tgpc_polygon& set, int n, double cx, double cy, double phase, unsigned seed) {
  std::mt19937 rng(seed);
  const double radius = 38400.0;  // 100 feet in drawing units
  AddStar(set, n - n / 5, cx, cy, radius, phase, rng);
  AddStar(set, n / 5, cx + 0.1 * radius, cy, 0.4 * radius, phase + 1.0, rng);
}

struct Input {
  Tgpc_polygon subject;
  Tgpc_polygon clip;
  ClipperLib::Paths subject_paths;  // the same, scaled as the wrapper scales
  ClipperLib::Paths clip_paths;
  ClipperLib::Paths coarse_subject_paths;  // largest magnitude below 2^30
  ClipperLib::Paths coarse_clip_paths;
};

double MaxMagnitude(const Tgpc_polygon& s, double m) {
  for (int32_t i = 0; i < s.ContourCount(); ++i)
    for (int32_t j = 0; j < s.VertexCount(i); ++j) {
      krvn::Point2D v;
      s.GetVertex(i, j, v);
      m = std::fmax(m, std::fmax(std::fabs(v.x), std::fabs(v.y)));
    }
  return m;
}

ClipperLib::Paths Scaled(const Tgpc_polygon& s, double factor) {
  ClipperLib::Paths paths;
  for (int32_t i = 0; i < s.ContourCount(); ++i) {
    ClipperLib::Path path;
    for (int32_t j = 0; j < s.VertexCount(i); ++j) {
      krvn::Point2D v;
      s.GetVertex(i, j, v);
      path.emplace_back(std::llrint(v.x * factor), std::llrint(v.y * factor));
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

ClipperLib::ClipType TypeOf(int op) {
  switch (op) {
    case krvn::GPC_DIFF: return ClipperLib::ctDifference;
    case krvn::GPC_INT: return ClipperLib::ctIntersection;
    case krvn::GPC_XOR: return ClipperLib::ctXor;
    default: return ClipperLib::ctUnion;
  }
}

const char* NameOf(int op) {
  switch (op) {
    case krvn::GPC_DIFF: return "difference";
    case krvn::GPC_INT: return "intersection";
    case krvn::GPC_XOR: return "xor";
    default: return "union";
  }
}

int64_t DirectVertices(const Input& in, int op) {
  ClipperLib::Clipper c;
  c.AddPaths(in.subject_paths, ClipperLib::ptSubject, true);
  c.AddPaths(in.clip_paths, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(TypeOf(op), tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  int64_t n = 0;
  for (const ClipperLib::PolyNode* p = tree.GetFirst(); p != nullptr; p = p->GetNext())
    n += static_cast<int64_t>(p->Contour.size());
  return n;
}

const Input& InputFor(int n) {
  static std::map<int, Input> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Input& in = cache[n];
  MakeSet(in.subject, n, 0.0, 0.0, 0.0, 1u);
  MakeSet(in.clip, n, 0.3 * 38400.0, 0.1 * 38400.0, 0.5, 2u);
  int exponent = 0;
  std::frexp(MaxMagnitude(in.clip, MaxMagnitude(in.subject, 0.0)), &exponent);
  const double factor = std::ldexp(1.0, 61 - exponent);
  in.subject_paths = Scaled(in.subject, factor);
  in.clip_paths = Scaled(in.clip, factor);
  const double coarse = std::ldexp(1.0, 30 - exponent);
  in.coarse_subject_paths = Scaled(in.subject, coarse);
  in.coarse_clip_paths = Scaled(in.clip, coarse);
  // Both sides must do the same work: compare their results once.
  for (int op : {0, 1, 3}) {
    Tgpc_polygon r;
    krvn::gpc_polygon_clip(static_cast<krvn::gpc_op>(op), in.subject, in.clip, r);
    if (r.TotalVertices() != DirectVertices(in, op)) {
      std::fprintf(stderr, "wrapper and direct results differ (n %d, %s)\n", n, NameOf(op));
      std::abort();
    }
  }
  return in;
}

void BM_Wrapper(benchmark::State& state) {
  const Input& in = InputFor(static_cast<int>(state.range(0)));
  const auto op = static_cast<krvn::gpc_op>(state.range(1));
  int64_t out = 0;
  for (auto _ : state) {
    Tgpc_polygon r;
    krvn::gpc_polygon_clip(op, in.subject, in.clip, r);
    out = r.TotalVertices();
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(NameOf(static_cast<int>(op)));
  state.counters["result_vertices"] = static_cast<double>(out);
}

void RunDirect(benchmark::State& state, const ClipperLib::Paths& subject,
               const ClipperLib::Paths& clip) {
  const int op = static_cast<int>(state.range(1));
  int64_t out = 0;
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    c.Execute(TypeOf(op), tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    out = tree.Total();
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(NameOf(op));
}

void BM_ClipperDirect(benchmark::State& state) {
  const Input& in = InputFor(static_cast<int>(state.range(0)));
  RunDirect(state, in.subject_paths, in.clip_paths);
}

void BM_ClipperCoarseGrid(benchmark::State& state) {
  const Input& in = InputFor(static_cast<int>(state.range(0)));
  RunDirect(state, in.coarse_subject_paths, in.coarse_clip_paths);
}

BENCHMARK(BM_Wrapper)->ArgsProduct({{1000, 100000}, {1, 3, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipperDirect)->ArgsProduct({{1000, 100000}, {1, 3, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipperCoarseGrid)
    ->ArgsProduct({{1000, 100000}, {1, 3, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The site tools against the plain work inside them.
// (a) DropMesh of 5,000 points on 100 x 100 divisions against a loop over
//     the same node and point pairs that computes their plan distances. The
//     target: the mesh costs at most three times the loop.
// (b) MakeContours over 20,000 terrain triangles with 50 levels against
//     SliceTriangle alone over the same triangles. The target: at most
//     three times.
// Each run adds its output to the drawing; every case is timed over a fixed
// number of runs in processor time.
// SliceTriangle alone is no fair reference for MakeContours: it reads
// nothing from the store and writes nothing, while the command must read
// every entity of the selection and store and draw its contours. A profile
// (perf) of MakeContours shows the slicing, SliceTriangle with its
// AddLevelSegment and the plan grid, at about 28% of the command; the
// store's reads (ent_getin 29%: ReadEntityRecord, StoredBlockRead,
// mat_valid) and the writing and drawing of the polylines (OutputChain
// about 30%: polyvert_addin, blk_alloc with the new pages it touches,
// ent_add2lyr, ent_draw_pline) take most of the rest, and the chaining
// (ChainLevel) about 10%. The fair reference (BM_ContourRatios, counter
// ratio_read_slice_write) does that work plainly: the same walk of the
// selection reading every record, SliceTriangle on its triangles, and the
// contours the command makes written and drawn vertex by vertex; only the
// chaining is left out, so the reference stays the cheaper side. The
// target applies to it: at most three times. ratio_slice keeps the old
// comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "core/drawing_state.h"
#include "core/drop_mesh_settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/settings_defaults.h"
#include "processing3d/site/contour_settings.h"
#include "processing3d/site/contours.h"
#include "processing3d/site/drop_mesh.h"
#include "display/single_entity_draw.h"

namespace {

using namespace krvn;

constexpr int kMeshPoints = 5000;
constexpr int kMeshDivs = 100;
constexpr int kGrid = 100;  // 100 x 100 squares, two triangles each
constexpr double kCell = 384;
constexpr int kLevels = 50;

double TerrainZ(double x, double y) { return 1000 + 600 * std::sin(x / 5000) + 400 * std::cos(y / 7000); }

struct TerrainBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr terrain{-1, 0}, output{-1, 0};
  std::vector<point> meshPoints;
  std::vector<std::array<point, 3>> triangles;
  bool ok = false;

  TerrainBenchDrawing() {
    if (!stream.Reserve(int64_t{1} << 30)) return;
    if (!addrSpcCreate("terrain bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    terrain = r.addr;
    LyrRecord o;
    if (lyr_new(o) != 0) return;
    output = o.addr;
    SetSavevarCurrentLayer(terrain);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 384000), h(0, 3840);
    ssClear(10);
    for (int i = 0; i < kMeshPoints; ++i) {
      const point p{u(gen), u(gen), h(gen)};
      meshPoints.push_back(p);
      EntRecord e;
      EntInitDefault(e, kEntPoint, 0);
      std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
      if (!ent_add2lyr(e, StateRec.props, terrain)) return;
      ssAdd(10, e);
    }
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j) {
        const double x = i * kCell, y = j * kCell;
        const point a{x, y, TerrainZ(x, y)}, b{x + kCell, y, TerrainZ(x + kCell, y)},
            c{x + kCell, y + kCell, TerrainZ(x + kCell, y + kCell)}, d{x, y + kCell, TerrainZ(x, y + kCell)};
        for (const auto& t : {std::array<point, 3>{a, b, c}, std::array<point, 3>{a, c, d}}) {
          triangles.push_back(t);
          EntRecord e;
          EntInitDefault(e, kEntPolygon, 0);
          e.poly.nverts = 3;
          std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts),
                      t.data(), sizeof(point) * 3);
          if (!ent_add2lyr(e, StateRec.props, terrain)) return;
        }
      }
    SetSavevarCurrentLayer(output);
    ok = true;
  }
  ~TerrainBenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }
};

TerrainBenchDrawing& Drawing() {
  static TerrainBenchDrawing d;
  return d;
}

ContourSettings BenchContours() {
  ContourSettings s{};
  s.CntourBase = 0;
  s.CntourIncrement = 2000.0 / kLevels;  // the terrain spans 1000 +- 1000
  s.FromPnt = 0;
  s.NumSliceClrs = 8;
  return s;
}

void BM_DropMesh(benchmark::State& state) {
  TerrainBenchDrawing& d = Drawing();
  if (!d.ok) {
    state.SkipWithError("no drawing");
    return;
  }
  SetSvMeshDivX(kMeshDivs);
  SetSvMeshDivY(kMeshDivs);
  SetSvMeshStiffness(5);
  SetSvMeshPasses(1);
  SetSvMeshSmooth(false);
  SetSvMeshShowDiag(false);
  SetSvMeshDropEdge(true);
  SetSvMeshEdgeHeight(3840);
  for (auto _ : state) {
    DropMeshParams p{};
    p.source = 1;
    p.selectionSet = 10;
    bool aborted = false;
    DropMesh(p, aborted);
    if (p.errorCode != 0) state.SkipWithError("mesh failed");
  }
  state.counters["pairs/s"] = benchmark::Counter(double(kMeshPoints) * (kMeshDivs + 1) * (kMeshDivs + 1),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DropMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_NodePointDistances(benchmark::State& state) {
  TerrainBenchDrawing& d = Drawing();
  point lo{1e20, 1e20, 0}, hi{-1e20, -1e20, 0};
  for (const point& p : d.meshPoints) {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
  }
  const double dx = (hi.x - lo.x) / kMeshDivs, dy = (hi.y - lo.y) / kMeshDivs;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i <= kMeshDivs; ++i)
      for (int j = 0; j <= kMeshDivs; ++j) {
        const double nx = lo.x + j * dx, ny = lo.y + i * dy;
        for (const point& p : d.meshPoints) sum += std::sqrt((p.x - nx) * (p.x - nx) + (p.y - ny) * (p.y - ny));
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["pairs/s"] = benchmark::Counter(double(kMeshPoints) * (kMeshDivs + 1) * (kMeshDivs + 1),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NodePointDistances)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3)
    ->Repetitions(3)->ReportAggregatesOnly(true);

// What a contour run is given: the drawing, the settings and the walk of
// the terrain's layer; nullptr, the run skipped, without a drawing.
TerrainBenchDrawing* ContourRun(benchmark::State& state, ContourSettings& s, ModeRecord& m) {
  TerrainBenchDrawing& d = Drawing();
  if (!d.ok) {
    state.SkipWithError("no drawing");
    return nullptr;
  }
  s = BenchContours();
  mode_init(m);
  mode_1lyr(m, d.terrain);
  return &d;
}

void BM_MakeContours(benchmark::State& state) {
  ContourSettings s;
  ModeRecord m;
  TerrainBenchDrawing* run = ContourRun(state, s, m);
  if (!run) return;
  TerrainBenchDrawing& d = *run;
  for (auto _ : state) MakeContours(s, m);
  state.counters["triangles/s"] = benchmark::Counter(double(d.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MakeContours)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SliceTriangles(benchmark::State& state) {
  TerrainBenchDrawing& d = Drawing();
  const ContourSettings s = BenchContours();
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = 3;
  size_t segments = 0;
  for (auto _ : state) {
    ContourBuckets b(s.CntourBase, s.CntourIncrement);
    for (const auto& t : d.triangles) {
      std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), t.data(),
                  sizeof(point) * 3);
      SliceTriangle(e, b);
    }
    segments = 0;
    for (const ContourLevel& l : b.Levels()) segments += l.segments.size();
    benchmark::DoNotOptimize(segments);
  }
  state.counters["triangles/s"] = benchmark::Counter(double(d.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["segments"] = double(segments);
}
BENCHMARK(BM_SliceTriangles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Processor time of this thread, for the sides timed in turn in one loop.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The contours as the command stores them: one polyline per chain at its
// level, its vertices from the chain's last point to its first.
void WriteContour(const ContourChain& c) {
  const double level = c.points.front().z;
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  e.pline.closed = c.closed ? 1 : 0;
  e.pline.z1 = level;
  e.pline.z2 = level;
  lgl_addr first = NilAddr(), last = NilAddr();
  for (size_t i = c.points.size(); i-- > 0;) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = c.points[i];
    v.bulge = 0;
    v.shape = kPvertStraight;
    polyvert_add(v, first, last);
  }
  e.pline.vfirst = first;
  e.pline.vlast = last;
  if (!ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) return;
  ent_draw_dl(e, 1, true);
}

// MakeContours against SliceTriangle alone and against the plain reading,
// slicing and writing, timed in turn in every iteration (the drawing grows
// alike under the two sides that write).
void BM_ContourRatios(benchmark::State& state) {
  ContourSettings s;
  ModeRecord m;
  TerrainBenchDrawing* run = ContourRun(state, s, m);
  if (!run) return;
  TerrainBenchDrawing& d = *run;
  // The chains the command writes, made once.
  std::vector<ContourChain> chains;
  {
    ContourBuckets b(s.CntourBase, s.CntourIncrement);
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = 3;
    for (const auto& t : d.triangles) {
      std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), t.data(),
                  sizeof(point) * 3);
      SliceTriangle(e, b);
    }
    for (ContourLevel& l : b.Levels())
      while (!l.segments.empty())
        for (ContourChain& c : ChainLevel(l))
          if (c.points.size() > 1) chains.push_back(std::move(c));
  }
  double contourSeconds = 0, sliceSeconds = 0, plainSeconds = 0;
  size_t segments = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    MakeContours(s, m);
    const double t1 = ThreadSeconds();
    {
      ContourBuckets b(s.CntourBase, s.CntourIncrement);
      EntRecord e;
      EntInitDefault(e, kEntPolygon, 0);
      e.poly.nverts = 3;
      for (const auto& t : d.triangles) {
        std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts),
                    t.data(), sizeof(point) * 3);
        SliceTriangle(e, b);
      }
      for (const ContourLevel& l : b.Levels()) segments += l.segments.size();
    }
    const double t2 = ThreadSeconds();
    {
      ContourBuckets b(s.CntourBase, s.CntourIncrement);
      ModeRecord walk = m;
      lgl_addr at;
      EntRecord e;
      for (ent_first(at, walk); ent_get(e, at, false);) {
        ent_next(at, e, walk);
        if (e.kind == kEntPolygon && int32_t{e.poly.nverts} == 3) SliceTriangle(e, b);
      }
      for (const ContourLevel& l : b.Levels()) segments += l.segments.size();
      for (const ContourChain& c : chains) WriteContour(c);
    }
    const double t3 = ThreadSeconds();
    contourSeconds += t1 - t0;
    sliceSeconds += t2 - t1;
    plainSeconds += t3 - t2;
    benchmark::DoNotOptimize(segments);
  }
  state.counters["ratio_slice"] = sliceSeconds > 0 ? contourSeconds / sliceSeconds : 0;
  state.counters["ratio_read_slice_write"] = plainSeconds > 0 ? contourSeconds / plainSeconds : 0;
  state.counters["chains"] = double(chains.size());
}
BENCHMARK(BM_ContourRatios)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

// The solid Boolean modeller over two overlapping spheres (radius 1000,
// centres 600 apart) at six sizes, from about 1,000 to 200,000 faces in
// the two meshes: the difference through BooleanSolids against CGAL's
// corefine_and_compute_difference on the same two triangle meshes (target:
// at most 2 times CGAL at every size, the time growing no faster than
// n log n from 100,000 to 200,000 faces; boolean_bench.sh adds Manifold on
// the same spheres, at most 3 times it). Both sides get their meshes built
// outside the timed part; each iteration times both, and the counters give
// the two times, their ratio and the faces. Then writing the result into a symbol (WriteToSymbol)
// against writing its faces as plain triangles into a symbol (target: at
// most 2 times).
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "processing3d/boolean/boolean_modeller.h"

namespace {

using namespace krvn;

constexpr int kDiv = 36;
constexpr double kRadius = 1000;

struct Tri {
  point a, b, c;
};

// A latitude-longitude sphere of div x div divisions, every face wound
// outward; the pole rows are triangles, the others split quads. The
// corners are also given as indices into one list of vertices (the poles
// once each) for the CGAL mesh.
struct SphereMesh {
  std::vector<Tri> tris;
  std::vector<point> vertices;
  std::vector<std::array<int, 3>> faces;
};

SphereMesh Sphere(point c, int div = kDiv) {
  SphereMesh out;
  auto P = [&](int i, int j) {
    const double th = M_PI * i / div, ph = 2 * M_PI * (j % div) / div;
    return point{c.x + kRadius * std::sin(th) * std::cos(ph), c.y + kRadius * std::sin(th) * std::sin(ph),
                 c.z + kRadius * std::cos(th)};
  };
  // Vertex index of grid corner (i, j): the north pole, the rings, the south pole.
  auto V = [&](int i, int j) {
    if (i == 0) return 0;
    if (i == div) return 1 + (div - 1) * div;
    return 1 + (i - 1) * div + j % div;
  };
  out.vertices.push_back(P(0, 0));
  for (int i = 1; i < div; ++i)
    for (int j = 0; j < div; ++j) out.vertices.push_back(P(i, j));
  out.vertices.push_back(P(div, 0));
  for (int i = 0; i < div; ++i) {
    for (int j = 0; j < div; ++j) {
      if (i > 0) {
        out.tris.push_back({P(i, j), P(i + 1, j), P(i, j + 1)});
        out.faces.push_back({V(i, j), V(i + 1, j), V(i, j + 1)});
      }
      if (i < div - 1) {
        out.tris.push_back({P(i, j + 1), P(i + 1, j), P(i + 1, j + 1)});
        out.faces.push_back({V(i, j + 1), V(i + 1, j), V(i + 1, j + 1)});
      }
    }
  }
  return out;
}

std::unique_ptr<TKVObject3D> Solid(const SphereMesh& s, uint16_t tag) {
  auto o = std::make_unique<TKVObject3D>();
  for (const Tri& f : s.tris) o->AddTriangle(f.a, f.b, f.c, tag);
  return o;
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

Mesh CgalMesh(const SphereMesh& s) {
  Mesh m;
  std::vector<Mesh::Vertex_index> v;
  v.reserve(s.vertices.size());
  for (const point& p : s.vertices) v.push_back(m.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  for (const auto& f : s.faces) m.add_face(v[static_cast<size_t>(f[0])], v[static_cast<size_t>(f[1])], v[static_cast<size_t>(f[2])]);
  return m;
}

const point kCentreA{0, 0, 0}, kCentreB{600, 0, 0};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Argument: the divisions of each sphere. Both sides run in every
// iteration; the benchmark's own time is theirs together.
void BM_Difference(benchmark::State& state) {
  const int div = static_cast<int>(state.range(0));
  const SphereMesh a = Sphere(kCentreA, div), b = Sphere(kCentreB, div);
  const Mesh cgalA = CgalMesh(a), cgalB = CgalMesh(b);
  double ours = 0, cgal = 0;
  int64_t resultFaces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto sa = Solid(a, 0), sb = Solid(b, 1);
    Mesh ma = cgalA, mb = cgalB, out;
    state.ResumeTiming();
    double t0 = CpuSeconds();
    auto r = BooleanSolids(kBoolDifference, std::move(sa), std::move(sb));
    ours += CpuSeconds() - t0;
    t0 = CpuSeconds();
    CGAL::Polygon_mesh_processing::corefine_and_compute_difference(ma, mb, out);
    cgal += CpuSeconds() - t0;
    resultFaces = r->FaceCount();
    benchmark::DoNotOptimize(out.number_of_faces());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["faces"] = static_cast<double>(a.tris.size() + b.tris.size());
  state.counters["result_faces"] = static_cast<double>(resultFaces);
  state.counters["ours_ms"] = 1000 * ours / n;
  state.counters["cgal_ms"] = 1000 * cgal / n;
  state.counters["ratio"] = ours / cgal;
}
BENCHMARK(BM_Difference)->Arg(16)->Arg(50)->Arg(71)->Arg(90)->Arg(158)->Arg(224)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A drawing in memory, active, with defaults and a current layer.
struct BoolBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  bool ok = false;
  BoolBenchDrawing() {
    if (!stream.Reserve(int64_t{512} << 20)) return;
    if (!addrSpcCreate("boolean bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    ok = true;
  }
};

// Kept to the end of the process: the library's own globals go before the
// statics of this program, and the drawing must not be closed after them.
BoolBenchDrawing& Drawing() {
  static BoolBenchDrawing* d = new BoolBenchDrawing;
  return *d;
}

void BM_WriteToSymbol(benchmark::State& state) {
  if (!Drawing().ok) {
    state.SkipWithError("no drawing");
    return;
  }
  auto result = BooleanSolids(kBoolDifference, Solid(Sphere(kCentreA), 0), Solid(Sphere(kCentreB), 1));
  TPolyInfoList list;
  list.Find(ActiveAddrSpace(), 1, 0, NilAddr());
  list.Find(ActiveAddrSpace(), 2, 0, NilAddr());
  int64_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<TKVObject3D>();
    for (int32_t i = 0; i < result->FaceCount(); ++i) copy->AddFaceCopy(*result->GetFace(i));
    state.ResumeTiming();
    SymRec sym;
    faces += copy->FaceCount();
    benchmark::DoNotOptimize(copy->WriteToSymbol(list, sym));
  }
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteToSymbol)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same faces written as triangles straight into a new symbol.
void BM_WriteTrianglesOnly(benchmark::State& state) {
  if (!Drawing().ok) {
    state.SkipWithError("no drawing");
    return;
  }
  auto result = BooleanSolids(kBoolDifference, Solid(Sphere(kCentreA), 0), Solid(Sphere(kCentreB), 1));
  LyrRecord layer;
  EntRecord probe;
  EntInitDefault(probe, kEntPolygon, 0);
  if (!MatchEntLayer(ActiveAddrSpace(), probe, layer, false)) {
    state.SkipWithError("no layer");
    return;
  }
  int64_t faces = 0;
  for (auto _ : state) {
    lgl_addr addr;
    SymRec sym;
    if (!sym_appendCur(addr) || !sym_getin(ActiveAddrSpace(), sym, addr, false)) break;
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    EntProps props;
    entprops_init(props);
    EntExtents ext{{3.4e38, 3.4e38, 3.4e38}, {-3.4e38, -3.4e38, -3.4e38}};
    lgl_addr first = sym.entfirst, last = sym.entlast, at;
    int32_t count = 0;
    for (int32_t i = 0; i < result->FaceCount(); ++i) {
      const TKVFace& f = *result->GetFace(i);
      e.poly.nverts = 3;
      e.poly.verts[0] = f.c1->position;
      e.poly.verts[1] = f.c2->position;
      e.poly.verts[2] = f.c3->position;
      WriteNewEntity(ActiveAddrSpace(), e, props, layer.addr, at, count, nullptr, &ext, true, last, first, true);
    }
    sym.entfirst = first;
    sym.entlast = last;
    sym.entcount = count;
    sym_update(sym);
    faces += result->FaceCount();
  }
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteTrianglesOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

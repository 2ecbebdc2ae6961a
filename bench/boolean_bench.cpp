// The solid Boolean modeller over two overlapping spheres of 36 x 36
// divisions (radius 1000, centres 600 apart): the difference through
// BooleanSolids against CGAL's corefine_and_compute_difference on the same
// two triangle meshes (target: at most 3 times CGAL), and writing the
// result into a symbol (WriteToSymbol) against writing its faces as plain
// triangles into a symbol (target: at most 2 times). Faces per second are
// reported as counters.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/stored_entity.h"
#include "layers_symbols/symbol_table.h"
#include "processing3d/boolean/boolean_modeller.h"

namespace {

using namespace krvn;

constexpr int kDiv = 36;
constexpr double kRadius = 1000;

struct Tri {
  point a, b, c;
};

// A latitude-longitude sphere, every face wound outward; the pole rows are
// triangles, the others split quads.
std::vector<Tri> Sphere(point c) {
  std::vector<Tri> out;
  auto P = [&](int i, int j) {
    const double th = M_PI * i / kDiv, ph = 2 * M_PI * j / kDiv;
    return point{c.x + kRadius * std::sin(th) * std::cos(ph), c.y + kRadius * std::sin(th) * std::sin(ph),
                 c.z + kRadius * std::cos(th)};
  };
  for (int i = 0; i < kDiv; ++i) {
    for (int j = 0; j < kDiv; ++j) {
      const point p00 = P(i, j), p01 = P(i, j + 1), p10 = P(i + 1, j), p11 = P(i + 1, j + 1);
      if (i > 0) out.push_back({p00, p10, p01});
      if (i < kDiv - 1) out.push_back({p01, p10, p11});
    }
  }
  return out;
}

std::unique_ptr<TKVObject3D> Solid(const std::vector<Tri>& t, uint16_t tag) {
  auto o = std::make_unique<TKVObject3D>();
  for (const Tri& f : t) o->AddTriangle(f.a, f.b, f.c, tag);
  return o;
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

Mesh CgalMesh(const std::vector<Tri>& t) {
  Mesh m;
  std::vector<std::pair<point, Mesh::Vertex_index>> seen;
  auto V = [&](point p) {
    for (const auto& s : seen)
      if (std::fabs(s.first.x - p.x) < 1e-9 && std::fabs(s.first.y - p.y) < 1e-9 && std::fabs(s.first.z - p.z) < 1e-9)
        return s.second;
    const auto v = m.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
    seen.emplace_back(p, v);
    return v;
  };
  for (const Tri& f : t) m.add_face(V(f.a), V(f.b), V(f.c));
  return m;
}

const point kCentreA{0, 0, 0}, kCentreB{600, 0, 0};

void BM_BooleanSolidsDifference(benchmark::State& state) {
  const auto a = Sphere(kCentreA), b = Sphere(kCentreB);
  int64_t faces = 0;
  for (auto _ : state) {
    auto r = BooleanSolids(kBoolDifference, Solid(a, 0), Solid(b, 1));
    faces += static_cast<int64_t>(a.size() + b.size());
    benchmark::DoNotOptimize(r->FaceCount());
  }
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BooleanSolidsDifference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_CgalDifference(benchmark::State& state) {
  const auto a = Sphere(kCentreA), b = Sphere(kCentreB);
  int64_t faces = 0;
  for (auto _ : state) {
    Mesh ma = CgalMesh(a), mb = CgalMesh(b), out;
    CGAL::Polygon_mesh_processing::corefine_and_compute_difference(ma, mb, out);
    faces += static_cast<int64_t>(a.size() + b.size());
    benchmark::DoNotOptimize(out.number_of_faces());
  }
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CgalDifference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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

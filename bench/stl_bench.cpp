// STL export and import against what they cannot do without.
//
// Export: StlExportFile of a drawing of 20,000 slabs, against walking the
// same drawing through poly3_ent into a callback that only counts; the
// target is a ratio of at most 1.5.
// Import: a binary file of 200,000 facets read into a symbol, against
// storing 200,000 three-vertex polygons with ent_add2lyr; the target is a
// ratio of at most 1.5.
// Both time each side turn about (processor time of this thread) and
// report the ratio and the facets per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/streams.h"
#include "display/pipeline.h"
#include "exchange/mesh/stl_file.h"
#include "database/symbol_table.h"
#include "processing3d/tessellation/poly3_ent.h"

namespace {

using namespace krvn;

constexpr int kSlabs = 20000;
constexpr uint32_t kFacets = 200000;

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// In memory when the system has such a folder: the figure is the writer's,
// not the disk's.
std::string TempPath(const char* name) {
  const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
  return folder + "krvn_stl_bench_" + std::to_string(getpid()) + "_" + name;
}

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr layer;
  bool ok = false;
};

bool NewDrawing(Drawing& d, const char* name) {
  ResetGlobalState();
  if (!addrSpcCreate(name, &d.space, &d.stream)) return false;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  LyrRecord layer;
  if (lyr_new(layer) != 0) return false;
  d.layer = layer.addr;
  SetSavevarCurrentLayer(layer.addr);
  return true;
}

Drawing& Slabs() {
  static Drawing& d = *new Drawing;
  static bool ready = false;
  if (ready) {
    SetActiveAddrSpace(&d.space);
    return d;
  }
  ready = true;
  if (!NewDrawing(d, "stlbench")) return d;
  for (int i = 0; i < kSlabs; ++i) {
    const double x = (i % 200) * 100.0, y = (i / 200) * 100.0;
    EntRecord slab;
    ent_init(slab, kEntSlab);
    EntPolygon p = slab.poly;
    const point v[4] = {{x, y, 0}, {x + 80, y, 0}, {x + 80, y + 80, 0}, {x, y + 80, 0}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = point{x, y, 50};
    p.isslab = 1;
    slab.poly = p;
    if (!ent_add2lyr(slab, StateRec.props, d.layer)) return d;
  }
  d.ok = true;
  return d;
}

void CountFace(PipeCtx& c, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
  ++*static_cast<int64_t*>(c.owner);
}

int64_t WalkFaces() {
  PipeCtx c;
  pipe_ctx_init(c);
  int64_t faces = 0;
  c.owner = &faces;
  mat4 ident;
  setident(ident);
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    poly3_ent(c, e, ident, &CountFace, 0);
  }
  return faces;
}

void BM_StlExport(benchmark::State& state) {
  Drawing& d = Slabs();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  const std::string file = TempPath("export.stl");
  double exportSeconds = 0, walkSeconds = 0;
  int64_t faces = 0, facets = 0;
  // The sides take turns at going first: the first walk of a turn reads the
  // drawing's pages in for the second.
  bool exportFirst = true;
  for (auto _ : state) {
    bool ok = true;
    const auto timeExport = [&] {
      const double t0 = ThreadSeconds();
      ok = StlExportFile(file);
      exportSeconds += ThreadSeconds() - t0;
    };
    const auto timeWalk = [&] {
      const double t0 = ThreadSeconds();
      faces += WalkFaces();
      walkSeconds += ThreadSeconds() - t0;
    };
    if (exportFirst) {
      timeExport();
      timeWalk();
    } else {
      timeWalk();
      timeExport();
    }
    exportFirst = !exportFirst;
    if (!ok) {
      state.SkipWithError("the export failed");
      break;
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    facets += (static_cast<int64_t>(in.tellg()) - 84) / 50;
  }
  std::remove(file.c_str());
  benchmark::DoNotOptimize(faces);
  state.counters["facets_per_s"] = exportSeconds > 0 ? static_cast<double>(facets) / exportSeconds : 0;
  state.counters["ratio"] = walkSeconds > 0 ? exportSeconds / walkSeconds : 0;
}

void BM_StlImport(benchmark::State& state) {
  const std::string file = TempPath("import.stl");
  {
    std::string b(80, ' ');
    b.append(reinterpret_cast<const char*>(&kFacets), 4);
    for (uint32_t i = 0; i < kFacets; ++i) {
      const float x = static_cast<float>(i % 1000) * 0.01f, y = static_cast<float>(i / 1000) * 0.01f;
      const float f[12] = {0, 0, 1, x, y, 0, x + 0.01f, y, 0, x, y + 0.01f, 0};
      b.append(reinterpret_cast<const char*>(f), sizeof f);
      b.append("  ");
    }
    std::ofstream(file, std::ios::binary) << b;
  }
  double importSeconds = 0, storeSeconds = 0;
  int64_t facets = 0;
  int32_t colour = 1;
  for (auto _ : state) {
    // Each turn in a new drawing, so neither side pays for the other's
    // entities.
    Drawing d;
    if (!NewDrawing(d, "stlimport")) {
      state.SkipWithError("the drawing could not be made");
      break;
    }
    StateRec.props.color = colour++;
    SymRec sym;
    const double t0 = ThreadSeconds();
    if (!StlImportFile(file, sym, kStlImportScale)) {
      state.SkipWithError("the import failed");
      break;
    }
    const double t1 = ThreadSeconds();
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 3;
    for (uint32_t i = 0; i < kFacets; ++i) {
      const double x = (i % 1000) * 12.6, y = (i / 1000) * 12.6;
      const point v[3] = {{x, y, 0}, {x + 12.6, y, 0}, {x, y + 12.6, 0}};
      for (int k = 0; k < 3; ++k) {
        e.poly.verts[k] = v[k];
        e.poly.edgeflags[k] = 1;
      }
      EntRecord stored = e;
      if (!ent_add2lyr(stored, StateRec.props, d.layer)) break;
    }
    const double t2 = ThreadSeconds();
    facets += sym.entcount;
    importSeconds += t1 - t0;
    storeSeconds += t2 - t1;
    addrSpcClose(&d.space, false, false);
  }
  std::remove(file.c_str());
  state.counters["facets_per_s"] = importSeconds > 0 ? static_cast<double>(facets) / importSeconds : 0;
  state.counters["ratio"] = storeSeconds > 0 ? importSeconds / storeSeconds : 0;
}

BENCHMARK(BM_StlExport)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_StlImport)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

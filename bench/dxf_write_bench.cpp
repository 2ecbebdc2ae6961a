// The DXF export against a plain formatted loop, and the polyface merge.
//
// Export: a drawing in memory of 200,000 entities in equal shares (lines,
// arcs, circles and closed polylines of eight vertices) on ten layers,
// written as DXF 2000 by DwgExportRun, against walking the same entities
// and writing the same group codes with snprintf into one buffer (no
// tables, no file). The target is a ratio of at most 2.5; the benchmark
// reports it with the megabytes per second of the file written.
//
// Mixed: 100,000 entities in equal shares of lines, arcs, circles, closed
// polylines, texts, dimensions and solid-filled squares (a 3DFACE and a
// HATCH each), written as DXF 2000 by DwgExportRun, against importing that
// file into a new drawing (the reading service's open and every record
// through ImportEntity) in the same run. The target is a ratio of at most
// 1.5.
//
// Merge: one polyface of 100,000 corners (25,000 quadrilaterals of a grid,
// each inner corner shared by four faces) against ten meshes of 10,000
// corners each; the target is a ratio of at most 2, time near linear in
// the corners.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/entity_attributes.h"
#include "database/poly_vertices.h"
#include "database/streams.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_polyface.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_entity.h"
#include "style_tables/fills/fill_attributes.h"
#include "text/dimensions/dim_entity.h"

namespace {

using namespace krvn;

constexpr int kWriteBenchEntities = 200000;

double WriteBenchSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A new drawing in memory with ten layers, made the active one.
struct BenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::vector<lgl_addr> layers;
  bool onFile = false;
  // In memory, or, with onFile, on a working file of that name as the
  // program keeps a drawing.
  bool Open(const char* name) {
    if (!onFile) stream.Reserve(int64_t{400} << 20);
    if (!addrSpcCreate(name, &space, onFile ? nullptr : &stream)) return false;
    SetActiveAddrSpace(&space);
    entprops_init(StateRec.props);
    for (int i = 0; i < 10; ++i) {
      LyrRecord l;
      lyr_new(l);
      layers.push_back(l.addr);
    }
    SetSavevarCurrentLayer(layers[0]);
    return true;
  }
  ~BenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, onFile);
  }
};

// One of the four plain shapes at (x, y): 0 a line, 1 an arc, 2 a circle,
// 3 a closed polyline of eight vertices.
void InitPlainShape(EntRecord& e, int shape, double x, double y) {
  switch (shape) {
    case 0:
      EntInitDefault(e, kEntLine, 0);
      e.line.p1 = point{x, y, 0};
      e.line.p2 = point{x + 40, y + 20, 0};
      break;
    case 1:
    case 2: {
      EntInitDefault(e, shape == 1 ? kEntArc : kEntCircle, 0);
      EntCircle c = e.circle;
      c.centre = point{x, y, 0};
      c.radius = 16;
      c.startang = 0;
      c.endang = shape == 1 ? 1.5 : 2 * M_PI;
      e.circle = c;
      break;
    }
    default: {
      EntInitDefault(e, kEntPolyline, 0);
      lgl_addr f = NilAddr(), l = NilAddr();
      for (int k = 0; k < 8; ++k) {
        PvertRecord v;
        polyvert_init(v);
        v.pnt = point{x + 20 * std::cos(k * M_PI / 4), y + 20 * std::sin(k * M_PI / 4), 0};
        polyvert_add(v, f, l);
      }
      EntPolyline pl = e.pline;
      pl.vfirst = f;
      pl.vlast = l;
      pl.closed = 1;
      e.pline = pl;
      break;
    }
  }
}

struct WriteBenchDrawing : BenchDrawing {
  bool Open() {
    if (!BenchDrawing::Open("dxfwritebench")) return false;
    for (int i = 0; i < kWriteBenchEntities; ++i) {
      EntRecord e;
      InitPlainShape(e, i % 4, (i % 1000) * 64.0, (i / 1000) * 64.0);
      if (!ent_add2lyr(e, StateRec.props, layers[static_cast<size_t>(i % 10)])) return false;
    }
    return true;
  }
};

void Fmt(std::string& out, const char* format, double v) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, format, v);
  out.append(buf, static_cast<size_t>(n));
}

// The plain loop: every entity read and its groups formatted.
size_t PlainLoop(TKVAddrSpace* space, std::string& out) {
  out.clear();
  LyrRecord l;
  for (lgl_addr a = space->firstLayer; !isnil(a) && ReadLayerRecord(space, a, l); a = l.next) {
    EntRecord e;
    for (lgl_addr at = l.entfirst; !isnil(at) && ent_getin(e, space, at, false); at = e.next) {
      out += "  0\nLINE\n  5\n1F\n330\n1F\n100\nAcDbEntity\n  8\nL0\n";
      switch (e.kind) {
        case kEntLine:
          for (point p : {e.line.p1, e.line.p2}) {
            Fmt(out, " 10\n%.15g\n", p.x / 32);
            Fmt(out, " 20\n%.15g\n", p.y / 32);
            Fmt(out, " 30\n%.15g\n", p.z / 32);
          }
          break;
        case kEntArc:
        case kEntCircle: {
          const point c = e.circle.centre;
          Fmt(out, " 10\n%.15g\n", c.x / 32);
          Fmt(out, " 20\n%.15g\n", c.y / 32);
          Fmt(out, " 30\n%.15g\n", c.z / 32);
          Fmt(out, " 40\n%.15g\n", e.circle.radius / 32);
          Fmt(out, " 50\n%.15g\n", e.circle.startang);
          Fmt(out, " 51\n%.15g\n", e.circle.endang);
          break;
        }
        case kEntPolyline: {
          PvertWalk walk(space, e.pline.vfirst);
          PvertRecord v;
          while (walk.Next(v)) {
            const point p = v.pnt;
            Fmt(out, " 10\n%.15g\n", p.x / 32);
            Fmt(out, " 20\n%.15g\n", p.y / 32);
          }
          break;
        }
        default: break;
      }
    }
  }
  return out.size();
}

void BM_DxfWrite(benchmark::State& state) {
  WriteBenchDrawing d;
  if (!d.Open()) {
    state.SkipWithError("no drawing");
    return;
  }
  const std::string file = (std::filesystem::temp_directory_path() / "krvn_dxf_write_bench.dxf").string();
  double exportSeconds = 0, plainSeconds = 0;
  size_t bytes = 0, sum = 0;
  std::string buffer;
  buffer.reserve(64u << 20);
  for (auto _ : state) {
    const double t0 = WriteBenchSeconds();
    const bool ok = dxf::DwgExportRun(file, dxf::kRelease2000, dxf::kLayerScopeAll);
    const double t1 = WriteBenchSeconds();
    sum += PlainLoop(&d.space, buffer);
    const double t2 = WriteBenchSeconds();
    if (!ok) {
      state.SkipWithError("the export failed");
      return;
    }
    bytes += std::filesystem::file_size(file);
    exportSeconds += t1 - t0;
    plainSeconds += t2 - t1;
  }
  benchmark::DoNotOptimize(sum);
  std::filesystem::remove(file);
  state.counters["ratio"] = plainSeconds > 0 ? exportSeconds / plainSeconds : 0;
  state.counters["MB_per_s"] = exportSeconds > 0 ? static_cast<double>(bytes) / (1 << 20) / exportSeconds : 0;
}

constexpr int kMixedBenchEntities = 100000;

struct MixedBenchDrawing : BenchDrawing {
  bool Fill(int entities = kMixedBenchEntities) {
    SetSavevarDimtxtsz(16);
    for (int i = 0; i < entities; ++i) {
      EntRecord e;
      const double x = (i % 1000) * 64.0, y = (i / 1000) * 64.0;
      bool filled = false;
      switch (i % 7) {
        case 0:
        case 1:
        case 2:
        case 3:
          InitPlainShape(e, i % 7, x, y);
          break;
        case 4: {
          EntInitDefault(e, kEntText, 0);
          EntText t = e.text;
          t.p1 = t.p2 = point{x, y, 0};
          t.size = 12;
          t.aspect = 1;
          t.font.set("RomanS");
          t.text.set("Room " + std::to_string(i));
          e.text = t;
          break;
        }
        case 5:
          DimEntInit(e, point{x, y, 0}, point{x + 48, y, 0}, point{x + 24, y + 16, 0});
          break;
        default: {
          EntInitDefault(e, kEntPolygon, 0);
          const point q[4] = {{x, y, 0}, {x + 32, y, 0}, {x + 32, y + 32, 0}, {x, y + 32, 0}};
          e.poly.nverts = 4;
          for (int k = 0; k < 4; ++k) {
            e.poly.verts[k] = q[k];
            e.poly.edgeflags[k] = 1;
          }
          filled = true;
          break;
        }
      }
      if (!ent_add2lyr(e, StateRec.props, layers[static_cast<size_t>(i % 10)])) return false;
      if (filled) {
        AtrRecord fill;
        InitSolidFillAttribute(fill, 3, 0, 0);
        if (!atr_add2ent(fill, e)) return false;
      }
    }
    return true;
  }
};

// The import of the file into the active drawing: the service's open and
// every model-space record converted onto the first layer.
bool MixedImport(const std::string& file, const MixedBenchDrawing& d) {
  dxf::DxfDwgRec rec;
  if (dxf::InitAcadR(file, std::string(), rec) < 1) return false;
  dxf::ReadBlocks(nullptr);
  dxf::DxfImportBegin();
  dxf::DxfColorMapLoad(true, false);
  bool ok = dxf::ReadSpace("*MODEL_SPACE", rec) != -1;
  int32_t status = 0;
  while (ok) {
    const dxf::DxfEntity* r = dxf::GetEntity(status);
    if (!r) break;
    dxf::ImportEntity(*r, d.layers[0], 1, 0, false, true, r->lineTypeScale);
    dxf::FreeEntity(r);
  }
  dxf::DxfImportEnd();
  dxf::CloseAllR(rec);
  return ok;
}

// One round of the mixed export and the import of what it wrote, each
// timed; on working files of the names given when onFile, else in memory.
// Fails with the bench's error said.
bool MixedRound(benchmark::State& state, const std::string& file, bool onFile, const char* source, const char* target,
                int entities, double& exportSeconds, double& importSeconds) {
  {
    MixedBenchDrawing d;
    d.onFile = onFile;
    if (!d.Open(source) || !d.Fill(entities)) {
      state.SkipWithError("no drawing");
      return false;
    }
    const double t0 = WriteBenchSeconds();
    const bool ok = dxf::DwgExportRun(file, dxf::kRelease2000, dxf::kLayerScopeAll);
    exportSeconds += WriteBenchSeconds() - t0;
    if (!ok) {
      state.SkipWithError("the export failed");
      return false;
    }
  }
  MixedBenchDrawing into;
  into.onFile = onFile;
  if (!into.Open(target)) {
    state.SkipWithError("no drawing");
    return false;
  }
  const double t0 = WriteBenchSeconds();
  const bool ok = MixedImport(file, into);
  importSeconds += WriteBenchSeconds() - t0;
  if (!ok) state.SkipWithError("the import failed");
  return ok;
}

void BM_DxfWriteMixed(benchmark::State& state) {
  const std::string file = (std::filesystem::temp_directory_path() / "krvn_dxf_write_mixed_bench.dxf").string();
  double exportSeconds = 0, importSeconds = 0;
  for (auto _ : state)
    if (!MixedRound(state, file, false, "dxfmixedbench", "dxfmixedimport", kMixedBenchEntities, exportSeconds,
                    importSeconds))
      return;
  std::filesystem::remove(file);
  state.counters["ratio"] = importSeconds > 0 ? exportSeconds / importSeconds : 0;
}

// The mixed export and import as the program runs them, on drawings kept in
// working files of the store (pages written out and read back as its
// frames turn over), at 100,000 and 1,000,000 entities. Beside the ratio,
// each side's processor time per entity, which must stay as it is from the
// smaller drawing to the larger.
void BM_DxfWriteMixedFile(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  const std::string file = (temp / "krvn_dxf_write_mixed_file_bench.dxf").string();
  const std::string source = (temp / "krvn_dxf_write_mixed_file_bench.kvw").string();
  const std::string target = (temp / "krvn_dxf_write_mixed_file_import.kvw").string();
  double exportSeconds = 0, importSeconds = 0;
  for (auto _ : state)
    if (!MixedRound(state, file, true, source.c_str(), target.c_str(), entities, exportSeconds, importSeconds)) return;
  std::filesystem::remove(file);
  const double n = static_cast<double>(state.iterations()) * entities;
  state.counters["ratio"] = importSeconds > 0 ? exportSeconds / importSeconds : 0;
  state.counters["export_us_per_entity"] = n > 0 ? exportSeconds * 1e6 / n : 0;
  state.counters["import_us_per_entity"] = n > 0 ? importSeconds * 1e6 / n : 0;
  if (state.counters["ratio"] > 1.5)
    std::fprintf(stderr, "mixed export on a working file at %d entities: %.2f times the import (target 1.5)\n",
                 entities, static_cast<double>(state.counters["ratio"]));
}

// A grid mesh of n corners as quadrilateral faces.
void MergeGrid(dxf::MeshList& mesh, int corners, double offset) {
  const int side = static_cast<int>(std::sqrt(corners / 4.0));
  mesh.Open();
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      dxf::MeshFace f;
      f.corners = 4;
      const point q[4] = {{i + offset, double(j), 0}, {i + 1 + offset, double(j), 0},
                          {i + 1 + offset, double(j + 1), 0}, {i + offset, double(j + 1), 0}};
      for (int k = 0; k < 4; ++k) f.index[k] = mesh.AddVertex(q[k], true);
      mesh.AddFace(f);
    }
}

void BM_PolyfaceMerge(benchmark::State& state) {
  double oneSeconds = 0, tenSeconds = 0;
  dxf::MeshList mesh;
  for (auto _ : state) {
    const double t0 = WriteBenchSeconds();
    MergeGrid(mesh, 100000, 0);
    const double t1 = WriteBenchSeconds();
    for (int m = 0; m < 10; ++m) MergeGrid(mesh, 10000, m * 1000.0);
    const double t2 = WriteBenchSeconds();
    oneSeconds += t1 - t0;
    tenSeconds += t2 - t1;
  }
  benchmark::DoNotOptimize(mesh.Vertices().size());
  state.counters["ratio"] = tenSeconds > 0 ? oneSeconds / tenSeconds : 0;
}

}  // namespace

BENCHMARK(BM_DxfWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DxfWriteMixed)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DxfWriteMixedFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PolyfaceMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

// The DXF reader against a bare pass of its group-code reader.
//
// A generated 2000 file of 200,000 entities in equal shares: lines, arcs,
// circles, texts, LWPOLYLINEs of 20 vertices and INSERTs with two ATTRIBs.
// Read: the open (DxfRead with deferred entities, which checks the
// entities' lines, codes and numbers without building records, to refuse a
// damaged file) and the delivery of every record through a DxfEntityStream,
// as GetEntity hands them to the import, against the group-code reader
// stepping over the same bytes; the target is a ratio of at most 2.5.
// deliver_ratio is the delivery alone.
// Both are timed turn about (processor time of this thread); the benchmark
// reports the ratio and the entities per second.
//
// Import: ImportEntity of every record of that file into a new drawing in
// memory, against storing the same entities, made directly, through the
// entity writer (ent_add2lyr) into another new drawing; the target is a
// ratio of at most 1.5. Inserts and their attributes convert elsewhere and
// are left out of both sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/streams.h"
#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/import_entity.h"

namespace {

using namespace krvn::dxf;

constexpr int kDxfBenchEntities = 200000;

double DxfBenchSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void DxfBenchGroup(std::string& s, int code, const std::string& value) {
  s += std::to_string(code);
  s += "\r\n";
  s += value;
  s += "\r\n";
}

void DxfBenchPoint(std::string& s, int code, double x, double y, double z) {
  DxfBenchGroup(s, code, std::to_string(x));
  DxfBenchGroup(s, code + 10, std::to_string(y));
  DxfBenchGroup(s, code + 20, std::to_string(z));
}

const std::string& DxfBenchFile() {
  static const std::string file = [] {
    std::string s;
    s.reserve(60u << 20);
    DxfBenchGroup(s, 0, "SECTION");
    DxfBenchGroup(s, 2, "HEADER");
    DxfBenchGroup(s, 9, "$ACADVER");
    DxfBenchGroup(s, 1, "AC1015");
    DxfBenchGroup(s, 9, "$INSUNITS");
    DxfBenchGroup(s, 70, "4");
    DxfBenchGroup(s, 0, "ENDSEC");
    DxfBenchGroup(s, 0, "SECTION");
    DxfBenchGroup(s, 2, "TABLES");
    DxfBenchGroup(s, 0, "TABLE");
    DxfBenchGroup(s, 2, "LAYER");
    for (int i = 0; i < 10; ++i) {
      DxfBenchGroup(s, 0, "LAYER");
      DxfBenchGroup(s, 2, "L" + std::to_string(i));
      DxfBenchGroup(s, 70, "0");
      DxfBenchGroup(s, 62, std::to_string(i + 1));
      DxfBenchGroup(s, 6, "CONTINUOUS");
    }
    DxfBenchGroup(s, 0, "ENDTAB");
    DxfBenchGroup(s, 0, "ENDSEC");
    DxfBenchGroup(s, 0, "SECTION");
    DxfBenchGroup(s, 2, "BLOCKS");
    DxfBenchGroup(s, 0, "BLOCK");
    DxfBenchGroup(s, 8, "0");
    DxfBenchGroup(s, 2, "TAG2");
    DxfBenchGroup(s, 70, "2");
    DxfBenchPoint(s, 10, 0, 0, 0);
    DxfBenchGroup(s, 0, "LINE");
    DxfBenchGroup(s, 8, "0");
    DxfBenchPoint(s, 10, 0, 0, 0);
    DxfBenchPoint(s, 11, 1, 1, 0);
    DxfBenchGroup(s, 0, "ENDBLK");
    DxfBenchGroup(s, 0, "ENDSEC");
    DxfBenchGroup(s, 0, "SECTION");
    DxfBenchGroup(s, 2, "ENTITIES");
    for (int i = 0; i < kDxfBenchEntities; ++i) {
      const double x = i * 0.5, y = (i % 977) * 1.25;
      const std::string layer = "L" + std::to_string(i % 10);
      switch (i % 6) {
        case 0:
          DxfBenchGroup(s, 0, "LINE");
          DxfBenchGroup(s, 8, layer);
          DxfBenchPoint(s, 10, x, y, 0);
          DxfBenchPoint(s, 11, x + 3, y + 4, 0);
          break;
        case 1:
          DxfBenchGroup(s, 0, "ARC");
          DxfBenchGroup(s, 8, layer);
          DxfBenchPoint(s, 10, x, y, 0);
          DxfBenchGroup(s, 40, "2.5");
          DxfBenchGroup(s, 50, "30.0");
          DxfBenchGroup(s, 51, "120.0");
          break;
        case 2:
          DxfBenchGroup(s, 0, "CIRCLE");
          DxfBenchGroup(s, 8, layer);
          DxfBenchPoint(s, 10, x, y, 0);
          DxfBenchGroup(s, 40, "1.75");
          break;
        case 3:
          DxfBenchGroup(s, 0, "TEXT");
          DxfBenchGroup(s, 8, layer);
          DxfBenchPoint(s, 10, x, y, 0);
          DxfBenchGroup(s, 40, "0.25");
          DxfBenchGroup(s, 1, "Room " + std::to_string(i));
          break;
        case 4:
          DxfBenchGroup(s, 0, "LWPOLYLINE");
          DxfBenchGroup(s, 8, layer);
          DxfBenchGroup(s, 90, "20");
          DxfBenchGroup(s, 70, "0");
          for (int v = 0; v < 20; ++v) {
            DxfBenchGroup(s, 10, std::to_string(x + v));
            DxfBenchGroup(s, 20, std::to_string(y + (v % 2)));
          }
          break;
        default:
          DxfBenchGroup(s, 0, "INSERT");
          DxfBenchGroup(s, 8, layer);
          DxfBenchGroup(s, 66, "1");
          DxfBenchGroup(s, 2, "TAG2");
          DxfBenchPoint(s, 10, x, y, 0);
          for (int a = 0; a < 2; ++a) {
            DxfBenchGroup(s, 0, "ATTRIB");
            DxfBenchGroup(s, 8, layer);
            DxfBenchPoint(s, 10, x, y + a, 0);
            DxfBenchGroup(s, 40, "0.2");
            DxfBenchGroup(s, 1, "V" + std::to_string(a));
            DxfBenchGroup(s, 2, "T" + std::to_string(a));
            DxfBenchGroup(s, 70, "0");
          }
          DxfBenchGroup(s, 0, "SEQEND");
          DxfBenchGroup(s, 8, layer);
          break;
      }
    }
    DxfBenchGroup(s, 0, "ENDSEC");
    DxfBenchGroup(s, 0, "EOF");
    return s;
  }();
  return file;
}

size_t DxfBenchBarePass(const std::string& bytes) {
  DxfGroupReader in(bytes);
  DxfGroup g;
  size_t n = 0;
  while (in.Next(g)) n += static_cast<size_t>(g.code);
  return n;
}

// The bare pass that also converts every real value (codes 10 to 59 and
// 210 to 239), as any reader that delivers all records must: the floor
// under the reader's ratio.
double DxfBenchRealsPass(const std::string& bytes) {
  DxfGroupReader in(bytes);
  DxfGroup g;
  double sum = 0;
  while (in.Next(g))
    if ((g.code >= 10 && g.code <= 59) || (g.code >= 210 && g.code <= 239)) {
      double v = 0;
      if (DxfParseDouble(g.value, v)) sum += v;
    }
  return sum;
}

void BM_DxfRealsFloor(benchmark::State& state) {
  const std::string& bytes = DxfBenchFile();
  double realsSeconds = 0, bareSeconds = 0, sum = 0;
  size_t bare = 0;
  for (auto _ : state) {
    const double t0 = DxfBenchSeconds();
    sum += DxfBenchRealsPass(bytes);
    const double t1 = DxfBenchSeconds();
    bare += DxfBenchBarePass(bytes);
    const double t2 = DxfBenchSeconds();
    realsSeconds += t1 - t0;
    bareSeconds += t2 - t1;
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(bare);
  state.counters["ratio"] = bareSeconds > 0 ? realsSeconds / bareSeconds : 0;
}

void BM_DxfRead(benchmark::State& state) {
  const std::string& bytes = DxfBenchFile();
  double openSeconds = 0, streamSeconds = 0, bareSeconds = 0;
  size_t entities = 0, sum = 0;
  for (auto _ : state) {
    const double t0 = DxfBenchSeconds();
    DxfDrawing d;
    const DxfError err = DxfRead(bytes, d, true);
    const double t1 = DxfBenchSeconds();
    size_t n = 0;
    {
      DxfEntityStream stream(bytes, d, false, 1.0);
      while (const DxfEntity* e = stream.Next()) n += e->kind != 0;
    }
    const double t2 = DxfBenchSeconds();
    sum += DxfBenchBarePass(bytes);
    const double t3 = DxfBenchSeconds();
    if (err || n != static_cast<size_t>(kDxfBenchEntities) || d.modelCount != kDxfBenchEntities) {
      state.SkipWithError("the generated file did not read whole");
      return;
    }
    entities += n;
    openSeconds += t1 - t0;
    streamSeconds += t2 - t1;
    bareSeconds += t3 - t2;
  }
  benchmark::DoNotOptimize(sum);
  const double readSeconds = openSeconds + streamSeconds;
  state.counters["entities_per_s"] = readSeconds > 0 ? static_cast<double>(entities) / readSeconds : 0;
  // The open's checking parse and the delivery together, and the delivery
  // alone.
  state.counters["ratio"] = bareSeconds > 0 ? readSeconds / bareSeconds : 0;
  state.counters["deliver_ratio"] = bareSeconds > 0 ? streamSeconds / bareSeconds : 0;
}

// The records read whole into vectors, as the tests and the fuzz harness
// read them, for comparison.
void BM_DxfReadWhole(benchmark::State& state) {
  const std::string& bytes = DxfBenchFile();
  double readSeconds = 0, bareSeconds = 0;
  size_t sum = 0;
  for (auto _ : state) {
    const double t0 = DxfBenchSeconds();
    DxfDrawing d;
    const DxfError err = DxfRead(bytes, d);
    const double t1 = DxfBenchSeconds();
    sum += DxfBenchBarePass(bytes);
    const double t2 = DxfBenchSeconds();
    if (err || d.modelSpace.size() != static_cast<size_t>(kDxfBenchEntities)) {
      state.SkipWithError("the generated file did not read whole");
      return;
    }
    readSeconds += t1 - t0;
    bareSeconds += t2 - t1;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["ratio"] = bareSeconds > 0 ? readSeconds / bareSeconds : 0;
}

// A new drawing in memory with ten layers, made the active one.
struct DxfBenchDrawing {
  krvn::TKVMemoryStream stream;
  krvn::TKVAddrSpace space;
  std::vector<krvn::lgl_addr> layers;
  bool Open() {
    stream.Reserve(int64_t{400} << 20);
    if (!krvn::addrSpcCreate("dxfbench", &space, &stream)) return false;
    krvn::SetActiveAddrSpace(&space);
    krvn::entprops_init(krvn::StateRec.props);
    for (int i = 0; i < 10; ++i) {
      krvn::LyrRecord l;
      krvn::lyr_new(l);
      layers.push_back(l.addr);
    }
    krvn::SetSavevarCurrentLayer(layers[0]);
    return true;
  }
  ~DxfBenchDrawing() {
    krvn::SetActiveAddrSpace(nullptr);
    krvn::addrSpcClose(&space, false, false);
  }
};

krvn::lgl_addr DxfBenchLayer(const DxfBenchDrawing& d, const DxfEntity& r) {
  const int i = r.layer.size() > 1 ? r.layer[1] - '0' : 0;
  return d.layers[static_cast<size_t>(i >= 0 && i < 10 ? i : 0)];
}

// The entity the import makes of a record, made directly: what the entity
// writer alone costs.
bool DxfBenchStoreDirect(const DxfBenchDrawing& d, const DxfEntity& r) {
  using namespace krvn;
  EntRecord e;
  switch (r.kind) {
    case kDxfLine:
      EntInitDefault(e, kEntLine, 0);
      e.line.p1 = r.p[0];
      e.line.p2 = r.p[1];
      break;
    case kDxfArc:
    case kDxfCircle: {
      EntInitDefault(e, r.kind == kDxfArc ? kEntArc : kEntCircle, 0);
      EntCircle c = e.circle;
      c.centre = r.p[0];
      c.radius = r.radius;
      c.startang = r.kind == kDxfArc ? r.startAngle : 0;
      c.endang = r.kind == kDxfArc ? r.endAngle : 2 * M_PI;
      e.circle = c;
      break;
    }
    case kDxfText:
      EntInitDefault(e, kEntText, 0);
      e.text.p1 = r.p[0];
      e.text.size = r.height;
      e.text.aspect = 1;
      e.text.text.set(r.pieces.empty() ? std::string() : r.pieces[0]);
      break;
    case kDxfLwPolyline: {
      EntInitDefault(e, kEntPolyline, 0);
      lgl_addr f = NilAddr(), l = NilAddr();
      for (const DxfLwVertex& x : r.vertices) {
        PvertRecord v;
        polyvert_init(v);
        v.pnt = x.p;
        polyvert_add(v, f, l);
      }
      EntPolyline pl = e.pline;
      pl.vfirst = f;
      pl.vlast = l;
      e.pline = pl;
      break;
    }
    default: return false;
  }
  e.color = r.colour;
  return ent_add2lyr(e, StateRec.props, DxfBenchLayer(d, r));
}

void BM_DxfImport(benchmark::State& state) {
  const std::string& bytes = DxfBenchFile();
  DxfDrawing file;
  if (DxfRead(bytes, file)) {
    state.SkipWithError("the generated file did not read");
    return;
  }
  DxfColorMapLoad(true, false);
  double importSeconds = 0, writerSeconds = 0;
  size_t entities = 0;
  for (auto _ : state) {
    {
      DxfBenchDrawing d;
      if (!d.Open()) {
        state.SkipWithError("no drawing");
        return;
      }
      DxfImportBegin();
      const double t0 = DxfBenchSeconds();
      for (const DxfEntity& r : file.modelSpace)
        if (r.kind != kDxfInsert) ImportEntity(r, DxfBenchLayer(d, r), 1, 0, false, true, 1.0);
      importSeconds += DxfBenchSeconds() - t0;
      DxfImportEnd();
    }
    {
      DxfBenchDrawing d;
      if (!d.Open()) {
        state.SkipWithError("no drawing");
        return;
      }
      const double t0 = DxfBenchSeconds();
      for (const DxfEntity& r : file.modelSpace) entities += DxfBenchStoreDirect(d, r);
      writerSeconds += DxfBenchSeconds() - t0;
    }
  }
  state.counters["entities_per_s"] = importSeconds > 0 ? static_cast<double>(entities) / importSeconds : 0;
  state.counters["ratio"] = writerSeconds > 0 ? importSeconds / writerSeconds : 0;
}

}  // namespace

BENCHMARK(BM_DxfRealsFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DxfRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DxfReadWhole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(2);

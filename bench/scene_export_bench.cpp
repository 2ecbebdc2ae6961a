// The scene export of boxes in materials to a scene file (10,000 and 40,000
// boxes, in 20 and in 1,000 materials, so that a cost growing with the
// boxes or with the materials shows), against the tessellation of the same
// boxes, read from the drawing as the export reads them, into a callback
// that only counts, followed by the writing of as many bytes as the export
// wrote into a file of the same folder, one write call per 64 KiB buffer.
// That reference leaves out what a scene file asks of any export, and the
// profile of the export (10,000 boxes in 1,000 materials) shows it as a
// third of its time: each face's corners stored in single precision into
// the run of its material (the area's choice and the stores, 11%, with a
// thousand runs apart in memory), those runs written out as the file's
// bytes (the object's bytes, 8%; the areas handed over, 5%). The fair
// reference does that much: the same tessellation, every face's head, its
// corners as five floats and its flag byte appended to the run of its
// box's material, the runs written a 64 KiB buffer at a time. The export
// may cost at most 1.5 times that (it costs about as much: 0.6 to 1.15 in
// runs beside other work on two cores); the ratio to the counting
// tessellation plus the write is reported beside it.
// All of them write into an empty folder of their own.
// Both report triangles per second (a box's six faces as twelve
// triangles); the comparison run times both in each iteration and reports
// their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/pipeline.h"
#include "o2c/export/scene_export.h"
#include "o2c/materials/material_services.h"
#include "database/material_table.h"
#include "processing3d/tessellation/poly3_ent.h"

namespace {

using namespace krvn;

constexpr double kTrianglesPerBox = 12;

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  LyrRecord layer;
  int boxes = 0;
  bool Make(int boxCount, int materials) {
    boxes = boxCount;
    if (!addrSpcCreate("boxes", &space, &stream)) return false;
    if (lyr_newin(layer, &space) != 0) return false;
    SetActiveAddrSpace(&space);
    entprops_init(StateRec.props);
    InstallMaterialTable();
    for (int m = 0; m < materials; ++m) {
      MaterialRec r = MatNoneDefaults();
      SetMatName(r, "Material " + std::to_string(m));
      // Every material its own colour, as in a drawing of many materials:
      // the scene keeps a material for each.
      r.diffuseColor = 0x101010 * (m % 15) + m / 15;
      matTableGet(&space, r, false);
    }
    for (int i = 0; i < boxes; ++i) {
      EntRecord e;
      ent_init(e, kEntBox);
      EntBox b{};
      const point o{(i % 100) * 2000.0, (i / 100) * 2000.0, 0};
      b.corners[0] = o;
      b.corners[1] = point{o.x + 1000, o.y, o.z};
      b.corners[2] = point{o.x, o.y + 1000, o.z};
      b.corners[3] = point{o.x, o.y, o.z + 1000};
      e.box = b;
      if (!ent_add2lyr(e, StateRec.props, layer.addr)) return false;
      e.material = static_cast<int16_t>(1 + i % materials);
      if (!ent_update(e)) return false;
    }
    return true;
  }
  ~Drawing() { addrSpcClose(&space, false, false); }
};

// The drawing of the run's boxes (range 0) and materials (range 1), made
// active. Kept to the end of the process: closed at static destruction it
// would reach the undo buffers the database has already destroyed.
Drawing* TheDrawing(const benchmark::State& state) {
  static std::map<std::pair<int64_t, int64_t>, Drawing*> drawings;
  const auto key = std::make_pair(state.range(0), state.range(1));
  auto it = drawings.find(key);
  if (it == drawings.end()) {
    auto* made = new Drawing;
    if (!made->Make(static_cast<int>(key.first), static_cast<int>(key.second))) {
      delete made;
      made = nullptr;
    }
    it = drawings.emplace(key, made).first;
  }
  if (it->second) SetActiveAddrSpace(&it->second->space);
  return it->second;
}

// 10,000 and 40,000 boxes, each in 20 and in 1,000 materials.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t boxes : {10000, 40000})
    for (int64_t materials : {20, 1000}) b->Args({boxes, materials});
  b->ArgNames({"boxes", "materials"});
}

int64_t g_faces = 0;
void CountFace(PipeCtx&, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) { ++g_faces; }

// The boxes read from the drawing as the export reads them, each handed to
// face(c, e, m) with a drawing context whose owner is the one given.
template <typename Face>
void EachBox(const Drawing& d, void* owner, Face face) {
  PipeCtx c;
  pipe_draw(c);
  c.owner = owner;
  mat4 m;
  setident(m);
  ModeRecord md;
  mode_init(md);
  mode_1lyr(md, d.layer.addr);
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, md); ent_get(e, at, true);) {
    ent_next(at, e, md);
    face(c, e, m);
  }
}

// Each box through poly3_ent into the counter.
void Tessellate(const Drawing& d) {
  EachBox(d, nullptr, [](PipeCtx& c, const EntRecord& e, const mat4& m) { poly3_ent(c, e, m, &CountFace, 0); });
}

// The faces of the boxes gathered by material as a scene file holds them:
// a run of 16 KiB blocks for each material, so that a run grows without
// moving what it holds (a face takes at most a third of a block).
struct Run {
  static constexpr size_t kBlock = 16 * 1024;
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  std::vector<size_t> used;
  uint8_t* End() const { return blocks.empty() ? nullptr : blocks.back().get() + used.back(); }
  uint8_t* Add(size_t n) {
    if (blocks.empty() || used.back() + n > kBlock) {
      blocks.emplace_back(new uint8_t[kBlock]);
      used.push_back(0);
    }
    uint8_t* at = blocks.back().get() + used.back();
    used.back() += n;
    return at;
  }
  size_t Size() const {
    size_t n = 0;
    for (const size_t u : used) n += u;
    return n;
  }
};
struct Gathering {
  int16_t material = 0;
  std::vector<Run> runs;  // by material number
};

void GatherFace(PipeCtx& c, const EntRecord& face, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4* m) {
  Gathering& g = *static_cast<Gathering*>(c.owner);
  const int32_t n = std::min(face.poly.nverts, kPolyMaxVerts);
  const size_t flagBytes = (static_cast<size_t>(n) + 7) / 8;
  uint8_t* to = g.runs[static_cast<size_t>(g.material)].Add(8 + static_cast<size_t>(n) * 5 * sizeof(float) + flagBytes);
  const uint32_t head[2] = {static_cast<uint32_t>(n), static_cast<uint32_t>(g.material)};
  std::memcpy(to, head, sizeof head);
  to += sizeof head;
  for (int32_t i = 0; i < n; ++i) {
    point p = face.poly.verts[i];
    if (m) {
      point placed;
      pnt_xform(p, placed, *m);
      p = placed;
    }
    const float corner[5] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0, 0};
    std::memcpy(to, corner, sizeof corner);
    to += sizeof corner;
  }
  std::memset(to, 0xFF, flagBytes);
}

// The boxes read and tessellated as Tessellate does, their faces gathered
// by material. The end of a box's run is fetched while the box is
// tessellated, as the export fetches its area's room: among a thousand runs
// it is far from the last box's.
void Gather(const Drawing& d, int materials, Gathering& g) {
  g.runs.clear();
  g.runs.resize(static_cast<size_t>(materials) + 1);
  EachBox(d, &g, [&g, materials](PipeCtx& c, const EntRecord& e, const mat4& m) {
    g.material = std::clamp<int16_t>(e.material, 0, static_cast<int16_t>(materials));
    if (const uint8_t* end = g.runs[static_cast<size_t>(g.material)].End())
      for (int line = 0; line < 8; ++line) __builtin_prefetch(end + 64 * line, 1);
    poly3_ent(c, e, m, &GatherFace, 0);
  });
}

// A folder of the benchmark's own, made once and removed at the end: the
// export looks its file's name up in the folder without regard to case, as
// a user's drawing folder is, and in a shared /tmp that lookup read
// hundreds of foreign entries, a cost of whatever else the machine holds,
// not of the scene.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/krvn_scene_export_bench_XXXXXX";
    if (::mkdtemp(name)) path = name;
  }
  ~Folder() {
    if (!path.empty()) ::rmdir(path.c_str());
  }
};

// Where the benchmark's files go: its own folder, or names of this process
// in /tmp when no folder could be made.
const std::string& FilePrefix() {
  static const Folder f;
  static const std::string prefix =
      f.path.empty() ? "/tmp/krvn_scene_export_bench_" + std::to_string(::getpid()) + "_" : f.path + "/";
  return prefix;
}

const std::string& SceneFile() {
  static const std::string f = FilePrefix() + "scene.o2c";
  return f;
}

bool Export() {
  TViewVazez v(false);
  return v.Export(SceneFile());
}

// The file of the last export, removed outside the timed part: its removal
// is no part of the export.
void RemoveSceneFile() { std::remove(SceneFile().c_str()); }

void BM_TessellateBoxes(benchmark::State& state) {
  Drawing* d = TheDrawing(state);
  if (!d) return state.SkipWithError("no drawing");
  for (auto _ : state) Tessellate(*d);
  state.counters["triangles/s"] =
      benchmark::Counter(d->boxes * kTrianglesPerBox * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TessellateBoxes)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_ExportBoxesToSceneFile(benchmark::State& state) {
  Drawing* d = TheDrawing(state);
  if (!d) return state.SkipWithError("no drawing");
  for (auto _ : state) {
    if (!Export()) return state.SkipWithError("nothing written");
    state.PauseTiming();
    RemoveSceneFile();
    state.ResumeTiming();
  }
  state.counters["triangles/s"] =
      benchmark::Counter(d->boxes * kTrianglesPerBox * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportBoxesToSceneFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

const std::string& PlainFile() {
  static const std::string f = FilePrefix() + "plain.bytes";
  return f;
}

// Writes bytes zero bytes to the plain file, a 64 KiB buffer at a time.
bool WritePlain(int64_t bytes) {
  static const std::vector<char> buffer(64 * 1024, 0);
  const int fd = ::open(PlainFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (int64_t left = bytes; left > 0 && ok;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    ok = ::write(fd, buffer.data(), n) == static_cast<ssize_t>(n);
    left -= static_cast<int64_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

const std::string& GatheredFile() {
  static const std::string f = FilePrefix() + "gathered.bytes";
  return f;
}

// The gathered runs to their file, a 64 KiB buffer at a time.
bool WriteGathered(const Gathering& g) {
  static std::vector<uint8_t> buffer(64 * 1024);
  const int fd = ::open(GatheredFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  size_t used = 0;
  auto flush = [&] {
    ok = ok && ::write(fd, buffer.data(), used) == static_cast<ssize_t>(used);
    used = 0;
  };
  for (const Run& run : g.runs)
    for (size_t b = 0; b < run.blocks.size(); ++b)
      for (size_t from = 0; from < run.used[b];) {
        const size_t n = std::min(run.used[b] - from, buffer.size() - used);
        std::memcpy(buffer.data() + used, run.blocks[b].get() + from, n);
        used += n;
        from += n;
        if (used == buffer.size()) flush();
      }
  if (used) flush();
  return ::close(fd) == 0 && ok;
}

// Target: the export at most 1.5 times the gathering plus its write.
void BM_ExportOverTessellation(benchmark::State& state) {
  Drawing* d = TheDrawing(state);
  if (!d) return state.SkipWithError("no drawing");
  if (!Export()) return state.SkipWithError("nothing written");
  struct stat st {};
  if (::stat(SceneFile().c_str(), &st) != 0) return state.SkipWithError("no scene file");
  const int64_t bytes = st.st_size;
  RemoveSceneFile();
  const int materials = static_cast<int>(state.range(1));
  double tess = 0, write = 0, gather = 0, exp = 0;
  int64_t gatheredBytes = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Tessellate(*d);
    const auto t1 = std::chrono::steady_clock::now();
    if (!WritePlain(bytes)) return state.SkipWithError("the plain bytes could not be written");
    const auto t2 = std::chrono::steady_clock::now();
    {
      Gathering g;
      Gather(*d, materials, g);
      if (!WriteGathered(g)) return state.SkipWithError("the gathered faces could not be written");
      gatheredBytes = 0;
      for (const Run& run : g.runs) gatheredBytes += static_cast<int64_t>(run.Size());
    }
    const auto t3 = std::chrono::steady_clock::now();
    if (!Export()) return state.SkipWithError("nothing written");
    const auto t4 = std::chrono::steady_clock::now();
    RemoveSceneFile();
    std::remove(PlainFile().c_str());
    std::remove(GatheredFile().c_str());
    tess += std::chrono::duration<double>(t1 - t0).count();
    write += std::chrono::duration<double>(t2 - t1).count();
    gather += std::chrono::duration<double>(t3 - t2).count();
    exp += std::chrono::duration<double>(t4 - t3).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["export_ms"] = exp / n * 1000;
  state.counters["tessellate_ms"] = tess / n * 1000;
  state.counters["write_ms"] = write / n * 1000;
  state.counters["gather_write_ms"] = gather / n * 1000;
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["gathered_bytes"] = static_cast<double>(gatheredBytes);
  state.counters["ratio_to_counting"] = tess + write > 0 ? exp / (tess + write) : 0;
  const double ratio = gather > 0 ? exp / gather : 0;
  state.counters["ratio"] = ratio;
  if (ratio > 1.5)
    std::fprintf(stderr, "target missed: export / (gathering + write) = %.3f (<= 1.5); %.1f ms against %.1f ms\n",
                 ratio, exp / n * 1000, gather / n * 1000);
}
BENCHMARK(BM_ExportOverTessellation)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

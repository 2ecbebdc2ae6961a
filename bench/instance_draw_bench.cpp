// Drawing symbol instances: 10,000 instances of a 50-line symbol drawn
// through the instance walker, against the same 500,000 lines read and
// drawn as plain entities with the instances' matrices, and the instances
// drawn as their boxes when they are too small to see. The segments end in
// a counting sink, so the figures are the walk and the pipeline, not the
// device. The ratio counters are the targets' measure: instances at most
// 1.5 times the plain lines, boxes at most 0.1 times.
// The drawing has the settings' defaults and the default entity properties,
// as a new drawing has: made with the properties of none, each instance had
// a line-type spacing of 0, so its children's line-type scale was 0 and not
// 1, and every child's record (6.7 KB) was copied to be drawn with it, a
// tenth of the profile that no placed instance costs.
// A box cost 0.14 to 0.20 while the walker copied the whole context twice
// and the instance record once (21 KB an instance); keeping only the fields
// it changes brought it to about 0.05, of which the largest part is now the
// first read of each instance's record: the 10,000 records are held here
// side by side (67 MB), so that each arrives cold from memory, where the
// drawing's walk hands the walker a record it has just read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "display/display_hooks.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "database/symbol_table.h"
#include "memory_drawing.h"

namespace {

using namespace krvn;

constexpr int kInstances = 10000;
constexpr int kLinesPerSymbol = 50;

struct Drawing {
  bench::MemoryDrawing store;
  SymRec def{};
  std::vector<EntRecord> instances;
  std::vector<lgl_addr> lines;
  bool ready = false;
};

// Made once and kept to the end of the process: the store it lives in is
// torn down with the program.
Drawing& TheDrawing() {
  static Drawing& d = *new Drawing;
  if (d.ready) return d;
  d.ready = true;
  InstallDisplayHooks();
  if (!bench::OpenMemoryDrawing(d.store, "instbench")) return d;
  LyrRecord layer;
  if (lyr_new(layer) != 0) return d;
  SetSavevarCurrentLayer(layer.addr);
  lgl_addr a;
  if (!sym_appendCur(a)) return d;
  sym_mustget(d.def, a);
  SetSymName(d.def, "BENCH");
  d.def.extmin = point{0, 0, 0};
  d.def.extmax = point{10, 10, 0};
  lgl_addr first = d.def.entfirst, last = d.def.entlast;
  for (int i = 0; i < kLinesPerSymbol; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{0.2 * i, 0, 0};
    e.line.p2 = point{10 - 0.2 * i, 10, 0};
    int32_t count = 0;
    lgl_addr at;
    if (!WriteNewEntity(&d.store.space, e, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last, first,
                        true))
      return d;
    d.lines.push_back(at);
  }
  d.def.entfirst = first;
  d.def.entlast = last;
  sym_update(d.def);
  for (int i = 0; i < kInstances; ++i) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set("BENCH");
    e.sym.symaddr = d.def.addr;
    mat4 m;
    setident(m);
    cattran(m, 12.0 * (i % 100), 12.0 * (i / 100), 0);
    e.matrix = m;
    if (!ent_add2lyr(e, StateRec.props, layer.addr)) return d;
    d.instances.push_back(e);
  }
  return d;
}

uint8_t Count(void* owner, point, point, int32_t, int32_t, int32_t) {
  ++*static_cast<int64_t*>(owner);
  return 1;
}

PipeCtx Context(int64_t& segments, int32_t minSymPx, double pixel) {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.line_out = &Count;
  c.owner = &segments;
  c.undo_track = 0;
  c.min_sym_px = minSymPx;
  c.pixel = pixel;
  c.poll_break = 0;
  c.count_entities = 0;
  return c;
}

double g_plain_seconds = 0;

void BM_PlainLines(benchmark::State& state) {
  Drawing& d = TheDrawing();
  int64_t segments = 0;
  const auto t0 = std::chrono::steady_clock::now();
  int64_t runs = 0;
  for (auto _ : state) {
    PipeCtx c = Context(segments, 0, 1.0);
    c.xform_depth = 1;
    for (const EntRecord& inst : d.instances) {
      const mat4 m = inst.matrix;
      for (const lgl_addr& a : d.lines) {
        EntRecord e;
        if (ent_getin(e, &d.store.space, a, false)) draw_ent(c, e, -2, false, m, &pipe_line_cb, &pipe_poly_cb);
      }
    }
    ++runs;
  }
  g_plain_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
  state.counters["segments"] = static_cast<double>(segments / runs);
}
BENCHMARK(BM_PlainLines)->Iterations(3)->Unit(benchmark::kMillisecond);

void DrawInstances(benchmark::State& state, int32_t minSymPx, double pixel, double target) {
  Drawing& d = TheDrawing();
  int64_t segments = 0;
  const auto t0 = std::chrono::steady_clock::now();
  int64_t runs = 0;
  mat4 ident;
  setident(ident);
  for (auto _ : state) {
    PipeCtx c = Context(segments, minSymPx, pixel);
    for (const EntRecord& inst : d.instances) draw_ent(c, inst, -2, false, ident, &pipe_line_cb, &pipe_poly_cb);
    ++runs;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
  state.counters["segments"] = static_cast<double>(segments / runs);
  if (g_plain_seconds > 0) {
    const double ratio = seconds / g_plain_seconds;
    state.counters["ratio to plain"] = ratio;
    if (ratio > target) state.SkipWithError(("slower than its target against the plain lines: " + std::to_string(ratio)).c_str());
  }
}

void BM_Instances(benchmark::State& state) { DrawInstances(state, 0, 1.0, 1.5); }
BENCHMARK(BM_Instances)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InstancesAsBoxes(benchmark::State& state) { DrawInstances(state, 5, 100.0, 0.1); }
BENCHMARK(BM_InstancesAsBoxes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

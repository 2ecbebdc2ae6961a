// The display list on a large drawing: a memory-stream drawing of a million
// stored 2D lines whose device images are 2 to 40 pixels long, anywhere in
// a 1920 x 1080 plan view (fixed seed), each recorded as the entity
// dispatcher does it (dl_ent_begin, its segment through the line callback,
// dl_ent_end) in an order unlike address order, on a headless surface.
//
//   Record      records the list; counters: heap bytes per listed entity of
//               the first recording of the process (and of a recording
//               into the cleared list) and statistics bytes.
//   Replay      dl_replay of the million lines onto the back buffer, each
//               iteration after drawing the same device segments with bare
//               QPainter::drawLine; counters: both times and their ratio,
//               whose target is at most 0.5.
//   ReplayPoly  the same for 10,000 polylines of 100 connected segments
//               against bare QPainter::drawPolyline of the same runs; the
//               target is at most 0.8.
// A target missed is named with its figures on the error stream.
//   Pick        dl_pick_near at 100 points of the million-line list.
//   Memory      1 and 10 million lines recorded in address order (as a
//               walk lists them) into a list of their own: heap bytes per
//               line by kind (entity records, vector objects, slots,
//               address index, spatial index, the pool's overhead), their
//               sum, the growth of the heap the recording caused, and for
//               comparison the stored drawing's bytes per line. The target
//               is at most 250 bytes a line. Ten million lines take about
//               5 GB: that case is registered only with KRVN_BENCH_10M=1
//               in the environment, and is then run alone (one size per
//               process) under the shared lock (flock /tmp/krvn-10m.lock),
//               with --benchmark_filter=Memory/10000000.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_list_pick.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "platform/draw_device.h"

namespace {

using namespace krvn;

constexpr int kLines = 1000000;
constexpr int kPolylines = 10000;
constexpr int kPolySegments = 100;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPicks = 100;

struct Segment {
  point p1;
  point p2;
};

// A stored line: what recording it needs.
struct Stored {
  lgl_addr addr;
  point p1;
  point p2;
};

struct Bench {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  EntRecord proto;                    // the fields every line shares
  std::vector<Stored> lines;          // in recording order
  std::vector<Stored> polyHosts;      // the hosts of the polylines
  std::vector<std::vector<point>> polylines;
  std::unique_ptr<DrawingSurface> surface;      // the million lines
  std::unique_ptr<DrawingSurface> polySurface;  // the polylines
  bool ready = false;
  bool ok = false;
};

void View(DrawingSurface& s) {
  SetActiveSurface(&s);
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();
}

void Record(DrawingSurface& s, EntRecord& e, const Stored& st, const point* pts, int n) {
  KVDispList& l = *s.display_list;
  e.addr = st.addr;
  e.line.p1 = st.p1;
  e.line.p2 = st.p2;
  PipeCtx c;
  pipe_ctx_draw(c);
  mat4 m;
  setident(m);
  if (!dl_ent_begin(l, e, m, c, true)) return;
  PipePen pen;
  pipe_pen_set(c, pen, e);
  for (int i = 0; i + 1 < n; ++i) pipe_line_cb(c, pts[i], pts[i + 1], m, pen, 1, nullptr);
  dl_ent_end(l, c, 1);
}

void RecordAllLines(Bench& b) {
  for (const Stored& st : b.lines) {
    const point pts[2] = {st.p1, st.p2};
    Record(*b.surface, b.proto, st, pts, 2);
  }
}

// A new drawing of one layer holding `count` lines 2 to 40 pixels long
// anywhere in the view, each kept as stored; proto is the last one drawn in
// colour 1. False when the store refuses.
bool MakeShortLines(TKVAddrSpace& space, TKVMemoryStream& stream, const char* name, int count, std::mt19937& rng,
                    LyrRecord& layer, std::vector<Stored>& lines, EntRecord& proto) {
  if (!addrSpcCreate(name, &space, &stream)) return false;
  SetActiveAddrSpace(&space);
  entprops_init(StateRec.props);
  if (lyr_new(layer) != 0) return false;
  SetSavevarCurrentLayer(layer.addr);
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), len(2, 40), dir(0, 6.283185307179586);
  lines.reserve(static_cast<size_t>(count));
  EntRecord e;
  for (int i = 0; i < count; ++i) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    if (!ent_add2lyr(e, StateRec.props, layer.addr)) return false;
    lines.push_back(Stored{e.addr, e.line.p1, e.line.p2});
  }
  proto = e;
  proto.color = 1;
  return true;
}

Bench& TheBench() {
  // Left to the end of the process: the drawing and the surfaces outlive
  // every benchmark.
  static Bench& b = *new Bench;
  if (b.ready) return b;
  b.ready = true;
  std::mt19937 rng(20261213);
  LyrRecord layer;
  if (!MakeShortLines(b.space, b.stream, "dlbench", kLines, rng, layer, b.lines, b.proto)) return b;
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), dir(0, 6.283185307179586);
  EntRecord e;
  std::shuffle(b.lines.begin(), b.lines.end(), rng);

  std::uniform_real_distribution<double> step(2, 8);
  for (int i = 0; i < kPolylines; ++i) {
    ent_init(e, kEntLine);
    e.line.p1 = point{0, 0, 0};
    e.line.p2 = point{1, 1, 0};
    if (!ent_add2lyr(e, StateRec.props, layer.addr)) return b;
    b.polyHosts.push_back(Stored{e.addr, e.line.p1, e.line.p2});
    std::vector<point> pts;
    point p{x(rng), y(rng), 0};
    for (int k = 0; k <= kPolySegments; ++k) {
      pts.push_back(p);
      const double a = dir(rng), l = step(rng);
      p = point{std::clamp(p.x + l * std::cos(a), 0.0, kWidth - 1.0), std::clamp(p.y + l * std::sin(a), 0.0, kHeight - 1.0),
                0};
    }
    b.polylines.push_back(std::move(pts));
  }

  b.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  b.polySurface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  View(*b.polySurface);
  for (int i = 0; i < kPolylines; ++i)
    Record(*b.polySurface, b.proto, b.polyHosts[static_cast<size_t>(i)], b.polylines[static_cast<size_t>(i)].data(),
           kPolySegments + 1);
  View(*b.surface);
  b.ok = true;
  return b;
}

void BM_Record(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  View(*b.surface);
  KVDispList& l = *b.surface->display_list;
  // The first recording of the process fills a list that never held
  // anything, as a drawing's first redraw does; later ones (repetitions
  // included) refill memory the cleared list kept, which shows what reuse
  // costs, not what the list takes. Every repetition reports the first.
  static double firstHeapBytes = -1;
  double reusedHeapBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dl_clear(l);
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    RecordAllLines(b);
    state.PauseTiming();
    const double grown = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    if (firstHeapBytes < 0)
      firstHeapBytes = grown;
    else
      reusedHeapBytes = grown;
    state.ResumeTiming();
  }
  const DLStats s = dl_stats(l);
  state.counters["heap_bytes_per_entity"] = firstHeapBytes / static_cast<double>(s.entities);
  state.counters["reused_heap_bytes_per_entity"] = reusedHeapBytes / static_cast<double>(s.entities);
  state.counters["stats_bytes_per_entity"] = static_cast<double>(s.bytes) / static_cast<double>(s.entities);
  state.counters["entities"] = static_cast<double>(s.entities);
  state.SetItemsProcessed(state.iterations() * kLines);
}

int DevY(double y) { return kHeight - 1 - static_cast<int>(std::nearbyint(y)); }

QPen BarePen() {
  QPen pen(QColor(255, 0, 0));
  pen.setWidth(0);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

// The device segments of the million lines, as bare QPainter gets them.
std::vector<QLine> BareLines(const Bench& b) {
  std::vector<QLine> lines;
  lines.reserve(b.lines.size());
  for (const Stored& st : b.lines) {
    const point p1 = st.p1;
    const point p2 = st.p2;
    lines.emplace_back(static_cast<int>(std::nearbyint(p1.x)), DevY(p1.y), static_cast<int>(std::nearbyint(p2.x)),
                       DevY(p2.y));
  }
  return lines;
}

// The runs the list keeps of the polylines: 100 vertices, then the rest
// with the joint repeated.
std::vector<QPolygon> BareRuns(const Bench& b) {
  std::vector<QPolygon> runs;
  for (const std::vector<point>& pl : b.polylines) {
    for (size_t start = 0; start + 1 < pl.size(); start += 99) {
      const size_t end = std::min(pl.size(), start + 100);
      QPolygon run;
      for (size_t i = start; i < end; ++i) run << QPoint(static_cast<int>(std::nearbyint(pl[i].x)), DevY(pl[i].y));
      runs.push_back(run);
    }
  }
  return runs;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Each iteration draws the bare pass (untimed by the framework) and then
// replays the list, so that both meet the same load; the ratio of the two
// is the figure to watch.
template <typename BareFn>
void ReplayAgainstBare(benchmark::State& state, DrawingSurface& surface, BareFn bare, int64_t items, double target,
                       const char* what) {
  KVDispList& l = *surface.display_list;
  QImage image = platform::MakeDeviceImage(kWidth, kHeight, 0xffffff);
  double bareSeconds = 0;
  double replaySeconds = 0;
  bool all = true;
  for (auto _ : state) {
    state.PauseTiming();
    const Clock::time_point t0 = Clock::now();
    {
      QPainter painter(&image);
      painter.setPen(BarePen());
      bare(painter);
    }
    benchmark::DoNotOptimize(image.constBits());
    const Clock::time_point t1 = Clock::now();
    bareSeconds += Seconds(t0, t1);
    state.ResumeTiming();
    const Clock::time_point t2 = Clock::now();
    int32_t code = 0;
    all = dl_replay(l, code) && all;
    benchmark::DoNotOptimize(surface.BackBuffer().constBits());
    replaySeconds += Seconds(t2, Clock::now());
  }
  if (!all) state.SkipWithError("a replay drew nothing");
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareSeconds / n * 1000;
  state.counters["replay_ms"] = replaySeconds / n * 1000;
  const double ratio = replaySeconds / bareSeconds;
  state.counters["ratio_to_bare"] = ratio;
  if (ratio > target)
    std::fprintf(stderr, "target missed: %s replay / bare = %.3f (<= %.2f); %.1f ms against %.1f ms\n",
                 what, ratio, target, replaySeconds / n * 1000, bareSeconds / n * 1000);
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_Replay(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  View(*b.surface);
  if (b.surface->display_list->slot_list.Count() == 0) RecordAllLines(b);
  const std::vector<QLine> lines = BareLines(b);
  ReplayAgainstBare(
      state, *b.surface,
      [&](QPainter& p) {
        for (const QLine& q : lines) p.drawLine(q.p1(), q.p2());
      },
      kLines, 0.5, "lines");
}

void BM_ReplayPoly(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  View(*b.polySurface);
  const std::vector<QPolygon> runs = BareRuns(b);
  ReplayAgainstBare(
      state, *b.polySurface,
      [&](QPainter& p) {
        for (const QPolygon& r : runs) p.drawPolyline(r);
      },
      kPolylines * kPolySegments, 0.8, "polylines");
  View(*b.surface);
}

void BM_Pick(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  View(*b.surface);
  KVDispList& l = *b.surface->display_list;
  if (l.slot_list.Count() == 0) RecordAllLines(b);
  ModeRecord m;
  mode_init(m);
  m.walk = kWalkAllLayers;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1);
  std::vector<point> at;
  for (int i = 0; i < kPicks; ++i) at.push_back(point{x(rng), y(rng), 0});
  int64_t hits = 0;
  for (auto _ : state) {
    for (const point& p : at) {
      lgl_addr a{-1, 0};
      hits += dl_pick_near(l, m, p, 5.0, a);
    }
  }
  state.counters["hits_per_100"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kPicks);
}

// The drawing of the memory case: one size per process.
struct MemoryBench {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  EntRecord proto;
  std::vector<Stored> lines;
  std::unique_ptr<DrawingSurface> surface;
  int size = 0;
  bool ok = false;
};

MemoryBench* TheMemoryBench(int lines) {
  static MemoryBench& b = *new MemoryBench;
  if (b.size != 0) return b.size == lines && b.ok ? &b : nullptr;
  b.size = lines;
  std::mt19937 rng(20261220);
  LyrRecord layer;
  if (!MakeShortLines(b.space, b.stream, "dlmembench", lines, rng, layer, b.lines, b.proto)) return nullptr;
  b.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  b.ok = true;
  return &b;
}

void BM_Memory(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  MemoryBench* b = TheMemoryBench(lines);
  if (!b) {
    state.SkipWithError("the drawing could not be made (one size per process)");
    return;
  }
  SetActiveAddrSpace(&b->space);
  View(*b->surface);
  KVDispList& l = *b->surface->display_list;
  double grown = 0;
  DLPoolMemory pool;
  for (auto _ : state) {
    state.PauseTiming();
    dl_clear(l);
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    const DLPoolMemory poolBefore = dl_pool_memory();
    state.ResumeTiming();
    for (const Stored& st : b->lines) {
      const point pts[2] = {st.p1, st.p2};
      Record(*b->surface, b->proto, st, pts, 2);
    }
    state.PauseTiming();
    grown = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    pool = dl_pool_memory();
    pool.chunk_bytes -= poolBefore.chunk_bytes;
    state.ResumeTiming();
  }
  const DLMemory m = dl_memory(l);
  const double n = static_cast<double>(m.entities);
  // The pool's chunks not handed out as blocks: the tail of the newest and
  // the blocks on its free lists.
  const double overhead = static_cast<double>(dl_pool_memory().chunk_bytes - (pool.live_bytes - pool.large_bytes));
  state.counters["entity_B"] = static_cast<double>(m.entity_bytes) / n;
  state.counters["vector_B"] = static_cast<double>(m.vector_bytes) / n;
  state.counters["other_B"] = static_cast<double>(m.other_bytes) / n;
  state.counters["slot_B"] = static_cast<double>(m.slot_bytes) / n;
  state.counters["index_B"] = static_cast<double>(m.index_bytes) / n;
  state.counters["spatial_B"] = static_cast<double>(m.spatial_bytes) / n;
  state.counters["pool_overhead_B"] = overhead / n;
  const double total = static_cast<double>(m.Total()) + overhead;
  state.counters["total_B"] = total / n;
  state.counters["heap_growth_B"] = grown / n;
  state.counters["stored_drawing_B"] = static_cast<double>(b->stream.Size()) / static_cast<double>(lines);
  state.counters["entities"] = n;
  if (total / n > 250)
    std::fprintf(stderr, "target missed: display memory %.1f bytes a line (<= 250)\n", total / n);
  state.SetItemsProcessed(state.iterations() * lines);
}

BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReplayPoly)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Memory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
[[maybe_unused]] const bool kTenMillion = [] {
  const char* v = std::getenv("KRVN_BENCH_10M");
  if (!v || std::string(v) != "1") return false;
  benchmark::RegisterBenchmark("BM_Memory", BM_Memory)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);
  return true;
}();

}  // namespace

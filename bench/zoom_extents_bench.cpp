// The zoom to extents of a large drawing of short lines, on a headless
// 1920 x 1080 plan view: a memory-stream drawing of 1 or 10 million stored
// 2D lines, 2 to 40 units long, anywhere in a field a hundred times the
// window (so that at the extents each line is far shorter than a pixel),
// added round-robin to 100 layers whose colours cycle through four
// (fixed seed).
//
// Each case, in one run:
//   full_before   today's full redraw at the extents: the walk from an
//                 empty display list, lines within one pixel drawn as any
//                 other (the reference picture)
//   zoom_before   the zoom to extents from a view zoomed in by four, the
//                 same way (a replay of the list at a new scale)
//   zoom_old      the same zoom with the pixel path on and the replay's
//                 own loop for plain lines off: each listed entity through
//                 dl_ent_draw, as the replay drew before that loop
//   replay_old    the redraw of the extents again (a replay at the same
//                 scale), the same way
//   zoom          the zoom with the pixel path and the loop on
//   replay        the replay at the same scale with both on
//   full          the walk from an empty list with both on
// and, to show where the zoom's time goes, dl_replay alone and one bare
// pass over the slots reading each entity's kind.
// Every picture, on the back buffer and on the window, is compared pixel for
// pixel with the reference; a pixel that differs fails the case. With
// KRVN_BENCH_PICTURES set to a folder the window's pictures are kept there,
// to be compared with another build's (ImageMagick's compare -metric AE).
// The targets: zoom <= 1 s at 10 million, and zoom <= 0.5 x replay_old
// (zoom_to_replay_old) at every size.
//
// Ten million lines take about 5 GB: that case is registered only with
// KRVN_BENCH_10M=1 in the environment, and is then run alone (one drawing
// is made per process), under the shared lock, e.g.
// KRVN_BENCH_10M=1 flock /tmp/krvn-10m.lock zoom_extents_bench
// --benchmark_filter=ZoomExtents/10000000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtCore/QString>
#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "display/cached_drawing.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "views3d/view_steps.h"
#include "views3d/zoom_window.h"
#include "zoom_steps.h"

namespace {

using namespace krvn;
using bench::LayOutWhileIdle;
using bench::ZoomExtents;
using bench::ZoomIn;

constexpr int kLayers = 100;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kField = 100.0;  // the field, in windows

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::unique_ptr<DrawingSurface> surface;
  int lines = 0;
  bool ok = false;
};

// One drawing per process (left to its end): ten million lines leave no
// room for a second.
Drawing& OnlyDrawing() {
  static Drawing& d = *new Drawing;
  return d;
}

Drawing& TheDrawing(int lines) {
  Drawing& d = OnlyDrawing();
  static Drawing none;
  if (d.lines == lines) return d;
  if (d.lines != 0) return none;  // another size: not made
  d.lines = lines;
  for (int c = 1; c <= 4; ++c) PaletteSetRGB(c, c == 1 ? 0x0000ff : c == 2 ? 0x00c000 : c == 3 ? 0xff0000 : 0x008080);
  InstallDisplayHooks();
  if (!addrSpcCreate("zoombench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  std::vector<lgl_addr> layers;
  for (int i = 0; i < kLayers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return d;
    r.sflag2 = r.sflag3 = 0;
    r.color = 1 + i % 4;
    lyr_put(r);
    layers.push_back(r.addr);
  }
  SetSavevarCurrentLayer(layers[0]);
  std::mt19937 rng(20261220);
  std::uniform_real_distribution<double> x(0, kWidth * kField), y(0, kHeight * kField), len(2, 40),
      dir(0, 6.283185307179586);
  EntRecord e;
  for (int i = 0; i < lines; ++i) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    StateRec.props.color = 1 + (i % kLayers) % 4;
    if (!ent_add2lyr(e, StateRec.props, layers[static_cast<size_t>(i % kLayers)])) return d;
  }
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  SetActiveSurface(d.surface.get());
  surface_layout_changed(*d.surface);
  // A first view of one unit a pixel, as a new drawing opens.
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = 1;
  ScaleTable.cornerX = 0;
  ScaleTable.cornerY = 0;
  ApplyScaleTableView();
  d.ok = true;
  return d;
}

// A case whose drawing is not made: another size's was made first in this
// process (the cases of one size share it, and there is room for one), or
// making it failed.
void SkipNotMade(benchmark::State& state, int lines) {
  static std::string why;
  const int made = OnlyDrawing().lines;
  why = made != 0 && made != lines
            ? "the drawing of " + std::to_string(lines) + " lines is not made: this process made the one of " +
                  std::to_string(made) + " (one drawing a process); run it alone, e.g. --benchmark_filter=/" +
                  std::to_string(lines) + "/"
            : "the drawing could not be made";
  state.SkipWithError(why.c_str());
}

void SetPixelPath(bool on) { cached_drawing_settings().dot_lines = on; }
void SetReplayLoop(bool on) { cached_drawing_settings().replay_lines = on; }

// Pixels that differ from the reference.
int64_t Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return static_cast<int64_t>(a.width()) * a.height();
  int64_t n = 0;
  for (int yy = 0; yy < a.height(); ++yy) {
    const auto* p = reinterpret_cast<const uint32_t*>(a.constScanLine(yy));
    const auto* q = reinterpret_cast<const uint32_t*>(b.constScanLine(yy));
    for (int xx = 0; xx < a.width(); ++xx) {
      const bool differs = (p[xx] & 0xffffff) != (q[xx] & 0xffffff);
      if (differs && n < 5) std::fprintf(stderr, "  at %d %d: %06x against %06x\n", xx, yy, p[xx] & 0xffffff, q[xx] & 0xffffff);
      n += differs;
    }
  }
  return n;
}

int64_t Report(int64_t n, int line) {
  if (n) std::fprintf(stderr, "line %d: %lld pixels differ\n", line, static_cast<long long>(n));
  return n;
}

// With KRVN_BENCH_PICTURES set to a folder, a picture is kept there as a
// PNG, to be compared with another build's.
void SavePicture(const QImage& image, const char* what) {
  const char* folder = std::getenv("KRVN_BENCH_PICTURES");
  if (!folder || !*folder) return;
  image.save(QString::fromUtf8(folder) + "/" + what + ".png");
}

// The drawing of the case's lines, active with its surface; null, the case
// skipped, when this process cannot have it.
Drawing* ActiveDrawing(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  Drawing& d = TheDrawing(lines);
  if (!d.ok) {
    SkipNotMade(state, lines);
    return nullptr;
  }
  SetActiveAddrSpace(&d.space);
  SetActiveSurface(d.surface.get());
  return &d;
}

template <typename Fn>
double Timed(Fn fn) {
  const Clock::time_point t0 = Clock::now();
  fn();
  return Seconds(t0, Clock::now());
}

void BM_ZoomExtents(benchmark::State& state) {
  Drawing* made = ActiveDrawing(state);
  if (!made) return;
  Drawing& d = *made;
  const int lines = static_cast<int>(state.range(0));
  KVDispList& list = *d.surface->display_list;
  double fullBefore = 0, zoomBefore = 0, zoomOld = 0, replayOld = 0, zoom = 0, replay = 0, full = 0;
  int64_t differing = 0;
  for (auto _ : state) {
    SetPixelPath(false);
    SetReplayLoop(false);
    ZoomExtents();  // the view of the extents, whatever the list held
    dl_clear(list);
    fullBefore += Timed([] { RedrawScaleTableView(); });
    LayOutWhileIdle();
    const QImage reference = d.surface->BackBuffer().copy();
    ZoomIn();
    zoomBefore += Timed(ZoomExtents);
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    SetPixelPath(true);
    ZoomIn();
    zoomOld += Timed(ZoomExtents);
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    replayOld += Timed([] { RedrawScaleTableView(); });
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    SetReplayLoop(true);
    ZoomIn();
    zoom += Timed(ZoomExtents);
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    // What the window shows: the back buffer, copied whole.
    differing += Report(Differing(d.surface->WindowImage(), reference), __LINE__);
    SavePicture(d.surface->WindowImage(), lines >= 10000000 ? "zoom_10m" : "zoom_1m");
    replay += Timed([] { RedrawScaleTableView(); });
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    dl_clear(list);
    full += Timed([] { RedrawScaleTableView(); });
    LayOutWhileIdle();
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
  }
  // Where the zoom's time goes: the list's replay alone (at the extents,
  // the pixel path on), and one pass over the slots reading each entity's
  // kind, as the redraw's search for construction lines makes before it.
  int32_t code = 0;
  const double listOnly = Timed([&] { dl_replay(list, code); });
  int64_t kinds = 0;
  const double slotPass = Timed([&] {
    for (int32_t i = 0, c = list.slot_list.Count(); i < c; ++i)
      if (const DLEntity* e = list.slot_list[i]) kinds += e->kind;
  });
  benchmark::DoNotOptimize(kinds);
  const double n = static_cast<double>(state.iterations());
  state.counters["full_before_ms"] = fullBefore / n * 1000;
  state.counters["zoom_before_ms"] = zoomBefore / n * 1000;
  state.counters["zoom_old_ms"] = zoomOld / n * 1000;
  state.counters["replay_old_ms"] = replayOld / n * 1000;
  state.counters["zoom_to_replay_old"] = zoom / replayOld;
  state.counters["replay_to_replay_old"] = replay / replayOld;
  state.counters["zoom_ms"] = zoom / n * 1000;
  state.counters["replay_ms"] = replay / n * 1000;
  state.counters["list_replay_only_ms"] = listOnly * 1000;
  state.counters["slot_pass_ms"] = slotPass * 1000;
  state.counters["full_ms"] = full / n * 1000;
  state.counters["zoom_to_full_before"] = zoom / fullBefore;
  state.counters["zoom_to_zoom_before"] = zoom / zoomBefore;
  state.counters["zoom_to_replay"] = zoom / replay;
  state.counters["listed"] = list.slot_list.Count();
  state.counters["differing_pixels"] = static_cast<double>(differing);
  if (differing != 0) std::fprintf(stderr, "target missed: %lld pixels differ from the full redraw\n", static_cast<long long>(differing));
  if (zoom / replayOld > 0.5)
    std::fprintf(stderr, "target missed: zoom to extents %.0f ms against the replay before %.0f ms (<= 0.5 x)\n",
                 zoom / n * 1000, replayOld / n * 1000);
  if (lines >= 10000000 && zoom / n > 1.0)
    std::fprintf(stderr, "target missed: zoom to extents %.0f ms (<= 1000 ms)\n", zoom / n * 1000);
}

}  // namespace

BENCHMARK(BM_ZoomExtents)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two and a half million lines stay under 2 GB, as every benchmark must on
// a shared machine (three million take 2.2 GB, ten million about 5 GB).
BENCHMARK(BM_ZoomExtents)->Arg(2500000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
[[maybe_unused]] const bool kTenMillion = [] {
  const char* v = std::getenv("KRVN_BENCH_10M");
  if (!v || std::string(v) != "1") return false;
  benchmark::RegisterBenchmark("BM_ZoomExtents", BM_ZoomExtents)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  return true;
}();

namespace {

// The list's replay at the extents alone, over and over, so that a profile
// of the program is mostly the replay's (the pixel path on): each replay
// and the copy to the window after it must leave both images as the first
// replay left the back buffer.
void BM_ListReplayAtExtents(benchmark::State& state) {
  Drawing* made = ActiveDrawing(state);
  if (!made) return;
  Drawing& d = *made;
  KVDispList& list = *d.surface->display_list;
  SetPixelPath(false);
  ZoomExtents();
  dl_clear(list);
  RedrawScaleTableView();
  LayOutWhileIdle();
  SetPixelPath(true);
  int32_t code = 0;
  dl_replay(list, code);
  dwg_restore_image();
  const QImage reference = d.surface->BackBuffer().copy();
  int64_t differing = 0;
  for (auto _ : state) {
    dl_replay(list, code);
    dwg_restore_image();
  }
  differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
  differing += Report(Differing(d.surface->WindowImage(), reference), __LINE__);
  SavePicture(d.surface->WindowImage(), "replay");
  state.counters["differing_pixels"] = static_cast<double>(differing);
}

}  // namespace

BENCHMARK(BM_ListReplayAtExtents)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The zoom to extents alone, from a view zoomed in by four each time (the
// zoom in not timed), with the pixel path and the replay's loop on: a
// profile of it (callgrind's --toggle-collect='*ZoomExtents()') is the
// zoom's and nothing else's. Each zoom must leave both images as the full
// redraw at the extents leaves the back buffer.
void BM_ZoomAtExtents(benchmark::State& state) {
  Drawing* made = ActiveDrawing(state);
  if (!made) return;
  Drawing& d = *made;
  KVDispList& list = *d.surface->display_list;
  SetPixelPath(false);
  SetReplayLoop(false);
  // The view of the extents, as ZoomExtents sets it, outside the profile.
  point lo{}, hi{}, centre{};
  dwg_extents(lo, hi, centre, false);
  ZoomWindow(lo, hi, false, false);
  dl_clear(list);
  RedrawScaleTableView();
  LayOutWhileIdle();
  const QImage reference = d.surface->BackBuffer().copy();
  SetPixelPath(true);
  SetReplayLoop(true);
  int64_t differing = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ZoomIn();
    state.ResumeTiming();
    ZoomExtents();
    state.PauseTiming();
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    differing += Report(Differing(d.surface->WindowImage(), reference), __LINE__);
    state.ResumeTiming();
  }
  state.counters["differing_pixels"] = static_cast<double>(differing);
  // The slots the replay's loop draws from their rows alone; the others
  // it reads from their records.
  int64_t lean = 0;
  for (const DLLineRow& r : list.line_rows) lean += r.Lean();
  state.counters["lean_rows"] = static_cast<double>(lean);
  state.counters["rows"] = static_cast<double>(list.line_rows.size());
}

}  // namespace

BENCHMARK(BM_ZoomAtExtents)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The View menu's zoom to extents, as its key runs it (Zoom to the
// recalculated extents): every layer's extents taken anew, then the zoom
// to the drawing's box, from a view zoomed in by four each time (the zoom
// in not timed). After the first whole walk the list holds every entity,
// and the zoom replays it; the extents must still come out as the store
// gives them, and each zoom must leave both images as the full redraw at
// the extents leaves the back buffer.
[[gnu::noinline]] void ZoomToRecalculatedExtents() {
  lyr_recalc_extents();
  point lo{}, hi{}, centre{};
  dwg_extents(lo, hi, centre, false);
  ZoomWindow(lo, hi, true, true);
}

void BM_ZoomToRecalculatedExtents(benchmark::State& state) {
  Drawing* made = ActiveDrawing(state);
  if (!made) return;
  Drawing& d = *made;
  KVDispList& list = *d.surface->display_list;
  SetPixelPath(true);
  SetReplayLoop(true);
  point lo{}, hi{}, centre{};
  dwg_extents(lo, hi, centre, false);
  ZoomWindow(lo, hi, false, false);
  dl_clear(list);
  RedrawScaleTableView();
  LayOutWhileIdle();
  const QImage reference = d.surface->BackBuffer().copy();
  // The extents as the store gives them, measured entity by entity.
  std::vector<LyrRecord> stored;
  for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a)) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, a);
    LyrRecord r;
    lyr_get(a, r);
    point mn, mx;
    mode_extents(m, mn, mx, 1);
    r.extmin = mn;
    r.extmax = mx;
    stored.push_back(r);
  }
  int64_t differing = 0, wrongExtents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ZoomIn();
    state.ResumeTiming();
    ZoomToRecalculatedExtents();
    state.PauseTiming();
    differing += Report(Differing(d.surface->BackBuffer(), reference), __LINE__);
    differing += Report(Differing(d.surface->WindowImage(), reference), __LINE__);
    for (const LyrRecord& want : stored) {
      LyrRecord r;
      lyr_get(want.addr, r);
      const point a = r.extmin, b = r.extmax, c = want.extmin, e = want.extmax;
      wrongExtents += std::memcmp(&a, &c, sizeof a) != 0 || std::memcmp(&b, &e, sizeof b) != 0;
    }
    state.ResumeTiming();
  }
  state.counters["differing_pixels"] = static_cast<double>(differing);
  state.counters["layers_not_as_stored"] = static_cast<double>(wrongExtents);
  if (differing != 0 || wrongExtents != 0)
    std::fprintf(stderr, "target missed: %lld pixels differ, %lld layers' extents not as the store gives them\n",
                 static_cast<long long>(differing), static_cast<long long>(wrongExtents));
}

}  // namespace

BENCHMARK(BM_ZoomToRecalculatedExtents)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
[[maybe_unused]] const bool kTenMillionRecalculated = [] {
  const char* v = std::getenv("KRVN_BENCH_10M");
  if (!v || std::string(v) != "1") return false;
  benchmark::RegisterBenchmark("BM_ZoomToRecalculatedExtents", BM_ZoomToRecalculatedExtents)
      ->Arg(10000000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
  return true;
}();

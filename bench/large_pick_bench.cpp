// Picking one entity among very many: a drawing of short lines on the
// grid of the entity-walk benchmarks (a thousand wide, one row per
// thousand lines, 100 layers), redrawn once in a headless 1920 x 1080 plan
// view of the whole drawing so that its display list holds every line,
// then looked at in a detail view of 16 by 9 units round one line in the
// middle of the drawing (the pick box of 20 pixels reaches a sixth of a
// unit):
//   Pick      ent_pick_near at a point on that line, as the pick state asks;
//   PickMiss  the same between lines, where nothing lies within the pick box,
//             before and after the window walks (PickMissAfterWindow);
//   Window    the walk of a window that holds that line alone, as the
//             selection and then the command walk it;
//   Crossing  the same with a box that only that line crosses;
//   Snap      the object snap at a point near the line's end (end points).
// The first of each is timed apart (first_ms): the redraw learns the
// drawing's chains in runs (redraw_runs), which the first walk already
// passes over (first_passed), and window and crossing walks learn finer
// ones where they read. own_ms is the quickest of the later runs; the
// target is at most 10 ms among ten million lines. The crossing here comes
// after the windows; --benchmark_filter=Crossing times the first crossing
// right after the redraw.
//
// The size is KRVN_PICK_LINES (default 1,000,000); a run of 10,000,000
// needs about 5 GB: run it under the machine's lock for large drawings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/palette.h"
#include "database/chain_runs.h"
#include "database/iteration_modes.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "line_drawing.h"
#include "shell/dynamic_snap.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 100;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

int Lines() {
  const char* v = std::getenv("KRVN_PICK_LINES");
  const long n = v ? std::strtol(v, nullptr, 10) : 1000000;
  return static_cast<int>(std::clamp<long>(n, kLayers, 20000000));
}

struct Drawing {
  bench::LineDrawing lines;
  std::unique_ptr<DrawingSurface> surface;
  int count = 0;
  point target{};  // the middle of the line everything here looks for
  double redrawSeconds = 0;
  int32_t redrawRuns = 0;  // the runs of the chains the redraw learnt
  bool ok = false;
};

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void WholeView(int count) {
  const double rows = std::ceil(count / 1000.0);
  // The drawing's box, its aspect widened to the window's.
  const double w = std::max(1000.0, rows * kWidth / kHeight);
  const double h = w * kHeight / kWidth;
  view_window_set(500.0 - w / 2, rows / 2 - h / 2, 500.0 + w / 2, rows / 2 + h / 2);
  view_clip_select(1);
  view_setup();
}

void DetailView(point at) {
  view_window_set(at.x - 8.0, at.y - 4.5, at.x + 8.0, at.y + 4.5);
  view_clip_select(1);
  view_setup();
}

// Made once, left to the end of the process.
Drawing& Ready() {
  static Drawing& d = *new Drawing;
  static bool made = false;
  if (made) return d;
  made = true;
  d.count = Lines();
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  bench::MakeLineDrawing(d.lines, "largepick", kLayers, d.count, [](EntRecord&, int) {});
  if (d.lines.added != d.count) return d;
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  SetSavevarCurrentLayer(d.lines.layers[0]);
  SetSavevarSnapModes(1 << kSnapBitEnd);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  SetActiveSurface(d.surface.get());
  WholeView(d.count);
  const Clock::time_point t0 = Clock::now();
  dwg_redraw(1, false, false);
  d.redrawSeconds = Seconds(t0);
  d.redrawRuns = ChainRunCount(ActiveAddrSpace());
  const int mid = d.count / 2 + 500;
  d.target = point{mid % 1000 + 0.25, mid / 1000 + 0.25, 0.0};
  DetailView(d.target);
  d.ok = d.surface->display_list && d.surface->display_list->slot_list.Count() == d.count;
  return d;
}

ModeRecord LayersOn() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  return m;
}

int64_t Walk(ModeRecord m) {
  return bench::WalkEntities(m, [](const EntRecord&) { return true; });
}

template <typename Work>
void Timed(benchmark::State& state, const char* name, Work work) {
  Drawing& d = Ready();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  double first = -1, own = 1e30;
  int64_t found = 0;
  const int64_t passedBefore = ChainRunsPassed();
  int64_t firstPassed = -1;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    found = work(d);
    const double s = Seconds(t0);
    if (first < 0) {
      first = s;
      firstPassed = ChainRunsPassed() - passedBefore;
    } else {
      own = std::min(own, s);
    }
  }
  if (own > 1e29) own = first;
  state.counters["first_ms"] = first * 1000.0;
  state.counters["own_ms"] = own * 1000.0;
  state.counters["found"] = static_cast<double>(found);
  state.counters["lines"] = d.count;
  state.counters["redraw_s"] = d.redrawSeconds;
  state.counters["redraw_runs"] = d.redrawRuns;
  state.counters["first_passed"] = static_cast<double>(firstPassed);
  if (own > 0.010) std::fprintf(stderr, "target missed: %s %.2f ms (at most 10 ms)\n", name, own * 1e3);
}

void BM_Pick(benchmark::State& state) {
  Timed(state, "Pick", [](Drawing& d) {
    EntRecord e;
    if (!ent_pick_near(e, d.target, LayersOn(), 0, false)) return int64_t{0};
    // The line picked is the one under the point.
    return int64_t{std::fabs(e.line.p1.x + 0.25 - d.target.x) < 1e-9 && std::fabs(e.line.p1.y + 0.25 - d.target.y) < 1e-9};
  });
}
BENCHMARK(BM_Pick)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click between lines: nothing lies within the pick box.
int64_t PickMiss(Drawing& d) {
  EntRecord e;
  return int64_t{ent_pick_near(e, point{d.target.x + 0.5, d.target.y, 0.0}, LayersOn(), 0, false)};
}
void BM_PickMiss(benchmark::State& state) { Timed(state, "PickMiss", PickMiss); }
BENCHMARK(BM_PickMiss)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window round the target line, and the crossing box that only that
// line crosses (not centred on it: a box whose corners the line runs
// through is a case of rounding).
ModeRecord WindowMode(const Drawing& d) {
  ModeRecord m = LayersOn();
  const point t = d.target;
  mode_box_pt(m, point{t.x - 0.4, t.y - 0.4, 0.0}, point{t.x + 0.4, t.y + 0.4, 0.0});
  return m;
}
ModeRecord CrossingMode(const Drawing& d) {
  ModeRecord m = LayersOn();
  const point t = d.target;
  mode_box_pt(m, point{t.x - 0.05, t.y - 0.02, 0.0}, point{t.x + 0.05, t.y + 0.03, 0.0});
  mode_boxoption(m);
  return m;
}

// The entities the walk yields, in its order.
std::vector<lgl_addr> Answer(ModeRecord m) {
  std::vector<lgl_addr> out;
  bench::WalkEntities(m, [&](const EntRecord& e) {
    out.push_back(e.addr);
    return true;
  });
  return out;
}

// Once timed, the walk answers as one that reads every entity (same,
// 1 when it does).
void CompareWithFullWalk(benchmark::State& state, const ModeRecord& m) {
  const std::vector<lgl_addr> quick = Answer(m);
  SetChainRunsEnabled(false);
  const std::vector<lgl_addr> full = Answer(m);
  SetChainRunsEnabled(true);
  bool same = quick.size() == full.size();
  for (size_t i = 0; same && i < full.size(); ++i) same = eq_lgl_addr(quick[i], full[i]);
  state.counters["same"] = same ? 1 : 0;
  if (!same) std::fprintf(stderr, "the walk over the runs answers otherwise than the full walk\n");
}

void BM_Window(benchmark::State& state) {
  Timed(state, "Window", [](Drawing& d) { return Walk(WindowMode(d)); });
  if (Ready().ok) CompareWithFullWalk(state, WindowMode(Ready()));
}
BENCHMARK(BM_Window)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The miss again once the window walks have learnt the drawing's chains.
void BM_PickMissAfterWindow(benchmark::State& state) { Timed(state, "PickMissAfterWindow", PickMiss); }
BENCHMARK(BM_PickMissAfterWindow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crossing(benchmark::State& state) {
  Timed(state, "Crossing", [](Drawing& d) { return Walk(CrossingMode(d)); });
  if (Ready().ok) CompareWithFullWalk(state, CrossingMode(Ready()));
}
BENCHMARK(BM_Crossing)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Snap(benchmark::State& state) {
  Timed(state, "Snap", [](Drawing& d) {
    // Near the line's upper end: the end point is what the snap gives.
    point p{d.target.x + 0.2, d.target.y + 0.2, 0.0};
    if (!DynSnapAtPoint(p, true, false)) return int64_t{0};
    return int64_t{std::fabs(p.x - (d.target.x + 0.25)) < 1e-9 && std::fabs(p.y - (d.target.y + 0.25)) < 1e-9};
  });
}
BENCHMARK(BM_Snap)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The editing passes over a selection made by a window: 100,000 lines of a
// drawing of 100,000 and of one of 1,000,000 lines (the window holds the
// first hundred rows of a grid a thousand wide), held in memory, on a
// headless plan view whose display list is kept. Each pass runs as its
// command runs it after the selection, the window walk included: move the
// selection, copy it by a displacement, mirror it, rotate it, stretch it,
// erase it. The counter gives selected entities per second; per selected
// entity the larger drawing may cost at most 1.2 times the smaller one (1.5
// for the stretch, which looks at every entity of the unlocked layers but
// those of the runs wholly outside its region), so no step may walk the
// whole drawing per entity.
//
// The drawing has been selected from once before the passes are timed, as a
// drawing a user works in has: that first window walk reads every entity and
// learns the runs of the chain later walks pass over (database/chain_runs.h,
// database/region_walk.h).
// BM_FirstWindowWalk times such a first walk on its own.
#include <benchmark/benchmark.h>

#include <memory>

#include "commands/shared_ops.h"
#include "core/drawing_state.h"
#include "database/chain_runs.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "edit2d/copy.h"
#include "edit2d/erase.h"
#include "edit2d/mirror.h"
#include "edit2d/move.h"
#include "edit2d/rotate.h"
#include "edit2d/stretch.h"
#include "line_drawing.h"

namespace {

using namespace krvn;

constexpr int kSelected = 100000;
constexpr int kWidth = 1000;
constexpr int kHeight = 1000;

struct EditDrawing {
  bench::LineDrawing lines;
  std::unique_ptr<DrawingSurface> surface;
};

void Activate(EditDrawing& d) {
  SetActiveAddrSpace(&d.lines.space);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();
}

std::unique_ptr<EditDrawing> Make(int lines) {
  InstallDisplayHooks();
  auto d = std::make_unique<EditDrawing>();
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  d->lines.stream.Reserve(static_cast<int64_t>(lines) * 400);
  bench::MakeLineDrawing(d->lines, "editbench", 1, lines, [](const EntRecord&, int) {});
  d->surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  Activate(*d);
  SetSvViewMode(0);
  SetSavevarCopyKeepsGroups(false);
  SetSvAndCopy(false);
  return d;
}

// Every entity the window holds, walked as a selection walks it.
int32_t WalkWindow();

std::unique_ptr<EditDrawing> MakeSelected(int lines) {
  auto d = Make(lines);
  WalkWindow();
  return d;
}

// The window over the first hundred rows.
ModeRecord Window() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  mode_box_pt(m, point{-1, -1, 0}, point{1001, 99.9, 0});
  return m;
}

void Report(benchmark::State& state, int64_t done) {
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

int32_t WalkWindow() {
  ModeRecord m = Window();
  int32_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false); ++n) ent_next(a, e, m);
  return n;
}

// The first window walk in a drawing, which reads it all.
void BM_FirstWindowWalk(benchmark::State& state) {
  auto d = Make(static_cast<int>(state.range(0)));
  int64_t done = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ChainRunsRelease(d->lines.space);
    state.ResumeTiming();
    done += WalkWindow();
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_FirstWindowWalk)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

void BM_MoveWindow(benchmark::State& state) {
  auto d = MakeSelected(static_cast<int>(state.range(0)));
  if (d->lines.added != state.range(0)) {
    state.SkipWithError("drawing not made");
    return;
  }
  int64_t done = 0;
  // Back and forth, so every pass finds the same entities in the window.
  double dy = 0.001;
  for (auto _ : state) {
    ModeRecord m = Window();
    done += MoveSelection(m, point{0.0, dy, 0.0}, false);
    dy = -dy;
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_MoveWindow)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

void BM_CopyWindow(benchmark::State& state) {
  auto d = MakeSelected(static_cast<int>(state.range(0)));
  if (d->lines.added != state.range(0)) {
    state.SkipWithError("drawing not made");
    return;
  }
  int64_t done = 0;
  for (auto _ : state) {
    ModeRecord m = Window();
    // The copies land outside the window, so a second pass copies the
    // same sources again.
    done += copy_selection(m, point{0.0, 2000.0, 0.0}, 2, false);
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_CopyWindow)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

void BM_MirrorWindow(benchmark::State& state) {
  auto d = MakeSelected(static_cast<int>(state.range(0)));
  if (d->lines.added != state.range(0)) {
    state.SkipWithError("drawing not made");
    return;
  }
  // About the middle of the hundred rows: the selection flips onto itself,
  // so every pass finds the same entities in the window.
  MirrorRec rec{};
  if (!mirror_rec_init(point{0.0, 49.5, 0.0}, point{1000.0, 49.5, 0.0}, 0, rec)) {
    state.SkipWithError("no mirror line");
    return;
  }
  SetSvCopyMode(false);
  int64_t done = 0;
  for (auto _ : state) {
    ModeRecord m = Window();
    done += mirror_selection(m, rec, false);
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_MirrorWindow)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

void BM_RotateWindow(benchmark::State& state) {
  auto d = MakeSelected(static_cast<int>(state.range(0)));
  if (d->lines.added != state.range(0)) {
    state.SkipWithError("drawing not made");
    return;
  }
  // Half a turn about the middle of the hundred rows: the selection turns
  // onto itself, so every pass finds the same entities in the window.
  auto r = std::make_unique<RotateState>();
  r->centre = point{499.75, 49.75, 0.0};
  SetSvRotAndCopy(false);
  SetSvRotateDrag(false);
  SetSavevarAngleClockwise(false);
  SetSavevarRotOwnCentre(false);
  int64_t done = 0;
  for (auto _ : state) {
    ModeRecord m = Window();
    done += rotate_ents(*r, m, 3.141592653589793, false, true, false);
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_RotateWindow)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

void BM_StretchWindow(benchmark::State& state) {
  auto d = MakeSelected(static_cast<int>(state.range(0)));
  if (d->lines.added != state.range(0)) {
    state.SkipWithError("drawing not made");
    return;
  }
  // A window across the hundred rows, wide enough that the lines stay in it
  // as they go by (5, 0) and back.
  auto s = std::make_unique<StretchState>();
  s->runMode = kStretchWindow;
  s->corner1 = point{-10.0, -1.0, 0.0};
  s->corner2 = point{1010.0, 99.9, 0.0};
  SetSvStretchCopy(false);
  int64_t done = 0;
  double dx = 5.0;
  for (auto _ : state) {
    s->disp = point{dx, 0.0, 0.0};
    s->count = 0;
    const int32_t n = stretch_run(*s);
    if (n != kSelected) {
      state.SkipWithError("the window did not hold the lines expected");
      break;
    }
    done += n;
    dx = -dx;
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_StretchWindow)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

// Puts the lines of the window back where the grid had them, so that each
// erase finds the same selection. They join the end of the layer's chain.
bool RestoreWindowLines(EditDrawing& d) {
  EntRecord e;
  for (int i = 0; i < kSelected; ++i) {
    ent_init(e, kEntLine);
    const double x = static_cast<double>(i % kWidth);
    const double y = static_cast<double>(i / kWidth);
    e.line.p1 = point{x, y, 0.0};
    e.line.p2 = point{x + 0.5, y + 0.5, 0.0};
    if (!ent_add2lyr(e, StateRec.props, d.lines.layers[0])) return false;
  }
  return true;
}

// As the erase command runs a selection: the window's entities gathered into
// its scratch set, then erased from the screen and the drawing at once.
int32_t EraseWindow() {
  ModeRecord m = Window();
  mode_lyrlocked(m, false);
  ssClear(kSelSetEraseScratch);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    ssAdd(kSelSetEraseScratch, e);
  }
  ModeRecord set;
  mode_init(set);
  mode_ss(set, kSelSetEraseScratch);
  const int32_t erased = EraseByMode(set, true, true, false);
  ssClear(kSelSetEraseScratch);
  return erased;
}

void BM_EraseWindow(benchmark::State& state) {
  auto d = MakeSelected(static_cast<int>(state.range(0)));
  if (d->lines.added != state.range(0)) {
    state.SkipWithError("drawing not made");
    return;
  }
  int64_t done = 0;
  bool restore = false;
  for (auto _ : state) {
    if (restore) {
      state.PauseTiming();
      const bool ok = RestoreWindowLines(*d);
      state.ResumeTiming();
      if (!ok) {
        state.SkipWithError("lines not restored");
        break;
      }
    }
    const int32_t erased = EraseWindow();
    if (erased != kSelected) {
      state.SkipWithError("the window did not hold the lines expected");
      break;
    }
    done += erased;
    restore = true;
  }
  Report(state, done);
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_EraseWindow)->Arg(kSelected)->Arg(10 * kSelected)->ArgNames({"lines"})->Iterations(2)->Unit(
    benchmark::kMillisecond);

}  // namespace

// The work of one mouse move over a headless 1920 x 1080 plan view: the
// cursor snapped to a grid of 8 units and to 8 angle directions about the
// reference point, and the rubber line from there taken off at the old
// cursor and drawn at the new one. 100,000 moves along a fixed random path;
// the target is at least 50,000 moves per second on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/view_window.h"

namespace {

using namespace krvn;

constexpr int kMoves = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::unique_ptr<DrawingSurface> surface;
  std::vector<point> path;
  bool ok = false;
};

Drawing& Ready() {
  static Drawing& d = *new Drawing;  // left to the end of the process
  static bool made = false;
  if (made) return d;
  made = true;
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!addrSpcCreate("cursorbench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  LyrRecord r;
  if (lyr_new(r) != 0) return d;
  r.sflag1 = 1;  // grid snap
  r.sflag2 = r.sflag3 = 0;
  r.settingA = point{0, 0, 0};
  r.settingB = point{8, 8, 0};
  r.sint = 8;
  r.sreal = 0;
  lyr_put(r);
  SetSavevarCurrentLayer(r.addr);

  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();

  CursorGlobals& c = Cursor();
  c.ref_point = point{kWidth / 2.0, kHeight / 2.0, 0};
  c.rubber_line = 1;
  SetSavevarOrthoMode(true);
  drag_mode = 0;
  cursor_settings();

  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1);
  d.path.reserve(kMoves);
  for (int i = 0; i < kMoves; ++i) d.path.push_back(point{x(rng), y(rng), 0});
  d.ok = Cursor().grid_snap.on && Cursor().angle_snap.active && Cursor().angle_snap.count == 8;
  return d;
}

void BM_CursorMoves(benchmark::State& state) {
  Drawing& d = Ready();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be set up");
    return;
  }
  for (auto _ : state) {
    for (const point& p : d.path) {
      cursor_point_raw = p;
      cursor_snap();
      drag_preview_hide();
      drag_preview_show(cursor_point);
    }
    drag_preview_hide();
  }
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(kMoves) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CursorMoves)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

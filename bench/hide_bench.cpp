// hide_run over an oblique view of a flat grid of boxes, 20 x 20 and
// 40 x 40 (four times the boxes, four times the edges): quiet, storing the
// visible lines on a fresh layer, without merging and with it. Each edge meets only
// the face groups whose plan box it may overlap, so the larger grid should
// cost about four times the smaller; the target is at most five. Reports
// the edges tested per second and the ratio. Each size is timed as the
// shortest of three runs, in processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/view_window.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/hidden_line/hide_settings.h"

namespace {

using namespace krvn;

constexpr double kBoxSide = 96;
constexpr double kBoxGap = 48;
constexpr double kBoxHeight = 120;

struct HideBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr boxes{-1, 0};
  bool ok = false;

  HideBenchDrawing(int n, int32_t options) {
    // The drawing lives in memory: room for the boxes and the lines of the
    // runs up front, so that growing the stream does not copy it over and
    // over (a drawing on disk grows its file instead).
    if (!stream.Reserve(int64_t{256} << 20)) return;
    if (!addrSpcCreate("hide bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    SetSavevarCurrentLayer(r.addr);
    boxes = r.addr;
    SetSvHideOptions(options);
    SetSvHideTiles(false);
    // An oblique view: turned 30 degrees about z, tilted 60 degrees about x.
    mat4 rz, rx;
    setrotate(rz, 30 * M_PI / 180, 2);
    setrotate(rx, -60 * M_PI / 180, 0);
    matmmat(rz, rx, CurMat);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = i * (kBoxSide + kBoxGap), y = j * (kBoxSide + kBoxGap);
        EntRecord e;
        ent_init(e, kEntBox);
        EntBox b{};
        b.corners[0] = point{x, y, 0};
        b.corners[1] = point{x + kBoxSide, y, 0};
        b.corners[2] = point{x, y + kBoxSide, 0};
        b.corners[3] = point{x, y, kBoxHeight};
        e.box = b;
        if (!ent_add2lyr(e, StateRec.props, boxes)) return;
        for (int k = 0; k < 8; ++k) {
          const point c{x + ((k & 1) ? kBoxSide : 0), y + ((k & 2) ? kBoxSide : 0), (k & 4) ? kBoxHeight : 0};
          point v;
          pnt_xform(c, v, CurMat);
          x0 = std::min(x0, v.x);
          y0 = std::min(y0, v.y);
          x1 = std::max(x1, v.x);
          y1 = std::max(y1, v.y);
        }
      }
    ScreenBox.top = y1 + 10;
    ScreenBox.bottom = y0 - 10;
    ScreenBox.right = x1 + 10;
    ScreenBox.left = x0 - 10;
    ok = true;
  }
  ~HideBenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }

  int32_t lines = 0;
  // The shortest of three runs, so that a busy machine disturbs less.
  double Best() {
    double best = -1;
    for (int k = 0; k < 3; ++k) {
      const double t = Run();
      if (t < 0) return -1;
      if (best < 0 || t < best) best = t;
    }
    return best;
  }
  // One quiet run into a fresh layer; the seconds it took.
  double Run() {
    LyrRecord out;
    if (!lyr_initin(out) || lyr_new(out) != 0) return -1;
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, boxes);
    uint8_t result = 0, newLayer = 1;
    lgl_addr layer = out.addr;
    const std::clock_t t0 = std::clock();
    hide_run(result, newLayer, 0, 0, 1, 0, layer, m, 0);
    const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    lyr_fetch(out.addr, out);
    lines = 0;
    EntRecord e;
    for (lgl_addr a = out.entfirst; !isnil(a) && ent_get(e, a, false); a = e.next) ++lines;
    return result ? seconds : -1;
  }
};

void BM_HideGridOfBoxes(benchmark::State& state) {
  const int32_t options = static_cast<int32_t>(state.range(0));
  double small = 0, large = 0;
  int64_t edges = 0;
  int32_t lines = 0;
  for (auto _ : state) {
    {
      HideBenchDrawing d(20, options);
      if (!d.ok) return state.SkipWithError("20 x 20 drawing");
      small = d.Best();
    }
    {
      HideBenchDrawing d(40, options);
      if (!d.ok) return state.SkipWithError("40 x 40 drawing");
      large = d.Best();
      edges = SvHideItemDone();
      lines = d.lines;
    }
    if (small <= 0 || large <= 0) return state.SkipWithError("hide_run gave no result");
  }
  const double ratio = large / small;
  state.counters["ratio_40_to_20"] = ratio;
  // Every stored item of the 40 x 40 run is a face whose four edges are
  // tested.
  state.counters["edges_per_s"] = benchmark::Counter(static_cast<double>(edges) * 4 / large);
  state.counters["lines_40"] = lines;
  state.counters["seconds_40"] = large;
  state.counters["seconds_20"] = small;
  if (ratio > 5) state.SkipWithError(("40 x 40 costs " + std::to_string(ratio) + " times 20 x 20").c_str());
}
// Without merging, and with the drawing's default options (merging,
// seams, colour ignored).
BENCHMARK(BM_HideGridOfBoxes)->Arg(0)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace


// hide_run over an oblique view of a flat grid of boxes of about 1,000,
// 10,000 and 100,000 faces (13 x 13, 41 x 41 and 129 x 129 boxes of six
// faces): quiet, storing the visible lines on a fresh layer, without
// merging and with the drawing's default options. Each edge meets only the
// face groups whose plan box it may overlap. Targets with the default
// options: at least 100,000 faces a second at 100,000 faces, and the time
// growing at most as n^1.1 from 10,000 faces. Reports the faces per second
// at each size and the growth exponents. Each size is timed as the
// shortest of three runs, in processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
    if (!stream.Reserve(int64_t{1} << 30)) return;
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
  // What the last run stored, in a number that another build's run must
  // match (FNV-1a over each line's ends, colour and line type, in order).
  uint64_t digest = 0;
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
    digest = 1469598103934665603ull;
    EntRecord e;
    for (lgl_addr a = out.entfirst; !isnil(a) && ent_get(e, a, false); a = e.next) {
      ++lines;
      // The lines in their order, their ends and style, bit for bit.
      const double v[4] = {e.line.p1.x, e.line.p1.y, e.line.p2.x, e.line.p2.y};
      const int32_t w[2] = {e.color, e.ltype};
      auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) digest = (digest ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
      };
      mix(v, sizeof v);
      mix(w, sizeof w);
    }
    return result ? seconds : -1;
  }
};

void BM_HideGridOfBoxes(benchmark::State& state) {
  const int32_t options = static_cast<int32_t>(state.range(0));
  constexpr int kSides[3] = {13, 41, 129};
  double seconds[3] = {}, faces[3] = {};
  int32_t lines = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      HideBenchDrawing d(kSides[k], options);
      if (!d.ok) return state.SkipWithError("no drawing");
      seconds[k] = d.Best();
      if (seconds[k] <= 0) return state.SkipWithError("hide_run gave no result");
      // Every stored item is a face.
      faces[k] = static_cast<double>(SvHideItemDone());
      lines = d.lines;
    }
  }
  const char* names[3] = {"1k", "10k", "100k"};
  for (int k = 0; k < 3; ++k) {
    state.counters[std::string("faces_") + names[k]] = faces[k];
    state.counters[std::string("faces_per_s_") + names[k]] = faces[k] / seconds[k];
    state.counters[std::string("seconds_") + names[k]] = seconds[k];
  }
  state.counters["lines_100k"] = lines;
  // The exponent e of time ~ faces^e between two sizes.
  auto growth = [&](int i, int j) { return std::log(seconds[j] / seconds[i]) / std::log(faces[j] / faces[i]); };
  state.counters["growth_1k_10k"] = growth(0, 1);
  state.counters["growth_10k_100k"] = growth(1, 2);
}
// Without merging, and with the drawing's default options (merging,
// seams, colour ignored).
BENCHMARK(BM_HideGridOfBoxes)->Arg(0)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace


namespace {

// One quiet run with the default options at 65 x 65, 91 x 91 and 129 x 129
// boxes (about 25,000, 50,000 and 100,000 faces), for a profile: valgrind
// --tool=callgrind --toggle-collect='krvn::hide_run*' counts the run's
// instructions alone, which the machine's load does not change; divided by
// the faces counter they are the instructions per face, and their growth
// over the three sizes shows whether the cost per face stays flat. Run one
// size at a time (--benchmark_filter=BM_HideOnce/129). The digest it prints
// tells whether another build stored the same lines.
void BM_HideOnce(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  double faces = 0;
  int32_t lines = 0;
  for (auto _ : state) {
    HideBenchDrawing d(side, 7);
    if (!d.ok) return state.SkipWithError("no drawing");
    if (d.Run() < 0) return state.SkipWithError("hide_run gave no result");
    faces = static_cast<double>(SvHideItemDone());
    lines = d.lines;
    std::printf("hide output digest %d x %d: %016llx\n", side, side, static_cast<unsigned long long>(d.digest));
  }
  state.counters["faces"] = faces;
  state.counters["lines"] = lines;
}
BENCHMARK(BM_HideOnce)->Arg(65)->Arg(91)->Arg(129)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

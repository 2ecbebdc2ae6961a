// A second section pass (every entity already stamped) over 1,000 closed
// cylinders in a 40 x 25 grid, cut along one column, against tessellating
// the same cylinders through poly3_ent into a callback that only counts.
// The extents test turns away the polygons far from the cut before any
// edge is intersected, so the pass should cost at most three times the
// tessellation. Reports the entities per second of the pass and the ratio;
// each is timed as the shortest of three runs, in processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/pipeline.h"
#include "processing3d/section/section_run.h"
#include "processing3d/tessellation/poly3_ent.h"

namespace {

using namespace krvn;

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr double kPitch = 192;
constexpr double kRadius = 48;
constexpr double kHeight = 120;

int64_t g_polygons = 0;
void CountPolygon(PipeCtx&, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
  ++g_polygons;
}

struct SectionBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr layer{-1, 0};
  std::unique_ptr<SectionStateRecord> s = std::make_unique<SectionStateRecord>();
  bool ok = false;

  SectionBenchDrawing() {
    if (!stream.Reserve(int64_t{128} << 20)) return;
    if (!addrSpcCreate("section bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    SetSavevarCurrentLayer(r.addr);
    layer = r.addr;
    for (int i = 0; i < kColumns; ++i)
      for (int j = 0; j < kRows; ++j) {
        EntRecord e;
        ent_init(e, kEntCylinder);
        EntCylinder c = e.cyl;
        c.divs = 24;
        c.radius = kRadius;
        c.height = kHeight;
        c.startang = 0;
        c.endang = kTwoPi;
        c.closed = 1;
        e.cyl = c;
        mat4 m;
        settran(m, i * kPitch, j * kPitch, 0);
        e.matrix = m;
        if (!ent_add2lyr(e, StateRec.props, layer)) return;
      }
    // The cut line runs along the column at x = 20 pitches, looking along +x.
    ent_init(s->CutLine, kEntLine);
    s->CutLine.line.p1 = point{20 * kPitch, -kPitch, 0};
    s->CutLine.line.p2 = point{20 * kPitch, kRows * kPitch, 0};
    SectnParms& p = s->Settings.parms;
    p.Direction = 0;
    p.PointType = 5;
    p.SectLineBulgeDivs = 24;
    setident(s->WorldToView);
    setident(s->ViewToWorld);
    ok = true;
  }
  ~SectionBenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }

  double Section() {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    const std::clock_t t0 = std::clock();
    SectionRun(*s, true, &m);
    return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  }
  double Tessellate() {
    g_polygons = 0;
    mat4 I;
    setident(I);
    const std::clock_t t0 = std::clock();
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); !isnil(at);) {
      if (!ent_get(e, at, true)) break;
      ent_next(at, e, m);
      PipeCtx c;
      pipe_init(c);
      poly3_ent(c, e, I, &CountPolygon, 0);
    }
    return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  }
};

template <typename F>
double Best(F&& run) {
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const double t = run();
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void BM_SectionSecondRun(benchmark::State& state) {
  double section = 0, tess = 0;
  bool output = false;
  for (auto _ : state) {
    SectionBenchDrawing d;
    if (!d.ok) return state.SkipWithError("drawing");
    d.Section();  // the first run stamps every cylinder
    section = Best([&] { return d.Section(); });
    output = d.s->HasOutput != 0;
    tess = Best([&] { return d.Tessellate(); });
  }
  if (!output) return state.SkipWithError("the pass cut nothing");
  const double ratio = section / std::max(tess, 1e-9);
  state.counters["entities_per_s"] = benchmark::Counter(kColumns * kRows / std::max(section, 1e-9));
  state.counters["ratio_to_tessellation"] = ratio;
  state.counters["polygons"] = static_cast<double>(g_polygons);
  state.counters["seconds_pass"] = section;
  state.counters["seconds_tessellation"] = tess;
  if (ratio > 3) state.SkipWithError(("the pass costs " + std::to_string(ratio) + " times the tessellation").c_str());
}
BENCHMARK(BM_SectionSecondRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

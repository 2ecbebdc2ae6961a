// Dynamic snap over a large drawing: the million lines on 100 layers of the
// pick benchmark in a headless 1920 x 1080 plan view of the whole drawing,
// snap modes end, mid, intersection and nearest on. Each search is set
// against the pick at the same point, measured in the same run:
//   - DynSnapAtPoint near one line with the display list filled by a
//     redraw, against a plain search of the same list (below), at most
//     1.5x (fair_ratio); its ratio to dl_pick_near there is reported too;
//   - the same without a display list, against ent_pick_near, at most 1.5x;
//   - the snap timer's quiet search on a dense spot of 200 short lines (a
//     drawing of its own), 10,000 times: under 1 ms each, the search giving
//     up above a hundred candidates (the first search, which reads the
//     drawing in, reported apart).
// The counters named ratio_* are the quotients of the quickest runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "core/snap_settings.h"
#include "commands/cursor_snap.h"
#include "core/palette.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_list_pick.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "line_drawing.h"
#include "shell/dynamic_snap.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 100;
constexpr int kLines = 1000000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const point kProbe{500.25, 500.2, 0.0};

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// This thread's processor time: what one search costs, without the time the
// machine gave to other work while it ran.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int32_t Modes() {
  return (1 << kSnapBitNearest) | (1 << kSnapBitEnd) | (1 << kSnapBitMid) | (1 << kSnapBitIntersection);
}

ModeRecord LayersOn() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  return m;
}

struct Drawing {
  bench::LineDrawing lines;
  std::unique_ptr<DrawingSurface> surface;
  bool ok = false;
};

void View(double x0, double y0, double x1, double y1) {
  view_window_set(x0, y0, x1, y1);
  view_clip_select(1);
  view_setup();
}

Drawing& Ready() {
  static Drawing& d = *new Drawing;
  static bool made = false;
  if (made) return d;
  made = true;
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  bench::MakeLineDrawing(d.lines, "snapbench", kLayers, kLines, [](EntRecord&, int) {});
  if (d.lines.added != kLines) return d;
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  SetSavevarCurrentLayer(d.lines.layers[0]);
  SetSavevarLayerSearch(true);
  SetSavevarSnapModes(Modes());
  // One pixel: the probe lies near one line and its neighbours only.
  SetSavevarPickBoxHalfSize(1);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  SetActiveSurface(d.surface.get());
  View(-400.0, -6.25, 1400.0, 1006.25);
  Cursor().options.markers_suppressed = 1;
  d.ok = true;
  return d;
}

// The fair reference for the search from the display list. The pick alone
// is not one: at the probe its walk meets five lines within the aperture
// and reads the records of the two that come nearer than the best so far,
// where the search must read all five and find each one's points, among
// them the crossings of every pair. Profiled (callgrind, 10,000 searches),
// a search costs 35,100 instructions: 34% the list walk (the pick's own
// work), 24% reading the five records (1,670 each), the rest collecting,
// finding and offering their points; the pick costs 18,750, its walk and
// two records. The reference does the necessary work plainly: the same
// walk, every hit's record read, and for each line its ends, its middle,
// the nearest point on it and its crossings with the others, the nearest
// of them kept; no labels, no hints, no chooser (26,900). It must find the
// point the search finds.
struct PlainWalk {
  double aperture2 = 0.0;
  std::vector<lgl_addr> hits;
};

int32_t PlainHit(int32_t type, const DLEntity* d, const point& a, const point& b, DLPickReq& req) {
  if (type != 2 || !d) return 0;
  PlainWalk& w = *static_cast<PlainWalk*>(req.context.owner);
  if (dis_from_seg(a, b, req.cursor) >= w.aperture2) return 0;
  for (const lgl_addr& h : w.hits)
    if (eq_lgl_addr(h, d->address)) return 0;
  w.hits.push_back(d->address);
  return 0;
}

double PlanSq(point a, point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool PlainSearch(point probe, double aperture, point& best) {
  DLPickReq req;
  std::memset(static_cast<void*>(&req), 0, sizeof req);
  pnt_xform(probe, req.cursor, view_matrix);
  req.aperture = aperture;
  pipe_init(req.context);
  PlainWalk w;
  w.aperture2 = aperture * aperture;
  req.context.owner = &w;
  dl_walk(*ActiveSurface()->display_list, PlainHit, req);
  struct Segment {
    point a, b;
  };
  std::vector<Segment> lines;
  EntRecord e;
  for (const lgl_addr& h : w.hits)
    if (ent_get(e, h, false) && (e.kind == kEntLine || e.kind == kEntLine3D))
      lines.push_back(Segment{point{e.line.p1}, point{e.line.p2}});
  double bestDist = 0.0;
  bool found = false;
  const auto offer = [&](point q) {
    const double d = PlanSq(q, probe);
    if (found && d >= bestDist) return;
    found = true;
    bestDist = d;
    best = q;
  };
  constexpr double kOnSegment = 1e-6;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Segment& s = lines[i];
    point q{probe.x, probe.y, s.a.z};
    project(s.a, s.b, q);
    if (between(s.a, s.b, q, kOnSegment) >= 0) offer(q);
    offer(s.a);
    offer(s.b);
    offer(point{(s.a.x + s.b.x) / 2.0, (s.a.y + s.b.y) / 2.0, s.a.z});
    for (size_t j = 0; j < lines.size(); ++j) {
      const Segment& t = lines[j];
      point ip;
      if (j == i || lines_parallel(s.a, s.b, t.a, t.b, 1e-5) || !intr_lines_tol(s.a, s.b, t.a, t.b, ip, 1e-24))
        continue;
      if (between(s.a, s.b, ip, kOnSegment) >= 0 && between(t.a, t.b, ip, kOnSegment) >= 0) offer(ip);
    }
  }
  return found;
}

// Times pick() and snap() `rounds` times per iteration, each on its own,
// and with the list the plain search too; the quickest of each counts.
template <typename Pick>
void SnapAgainstPick(benchmark::State& state, bool withList, int rounds, Pick pick) {
  Drawing& d = Ready();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  if (withList) {
    if (!d.surface->display_list) {
      state.SkipWithError("the display list is gone");
      return;
    }
    if (!dl_usable(*d.surface->display_list, LayersOn())) {
      PipeCtx c;
      pipe_ctx_draw(c);
      ModeRecord m = LayersOn();
      ent_pipe_scan(c, m, true, 1, true, false);
    }
    if (!dl_usable(*d.surface->display_list, LayersOn())) {
      state.SkipWithError("the display list could not be filled");
      return;
    }
  } else {
    d.surface->display_list.reset();
  }
  double own = 1e30, base = 1e30, fair = 1e30;
  bool found = false, same = true;
  const double aperture = std::max(1, SavevarPickBoxHalfSize()) * std::fabs(ScreenBox.pixel);
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      Clock::time_point t0 = Clock::now();
      benchmark::DoNotOptimize(pick());
      base = std::min(base, Seconds(t0));
      t0 = Clock::now();
      point p = kProbe;
      found = DynSnapAtPoint(p, true, false);
      own = std::min(own, Seconds(t0));
      if (!withList) continue;
      t0 = Clock::now();
      point plain{};
      const bool plainFound = PlainSearch(kProbe, aperture, plain);
      fair = std::min(fair, Seconds(t0));
      same = same && plainFound == found && (!found || (plain.x == p.x && plain.y == p.y));
    }
  }
  state.counters["snap_ms"] = own * 1000.0;
  state.counters["pick_ms"] = base * 1000.0;
  state.counters["ratio_to_pick"] = own / base;
  state.counters["found"] = found ? 1.0 : 0.0;
  if (withList) {
    state.counters["fair_ms"] = fair * 1000.0;
    state.counters["fair_ratio"] = own / fair;
    state.counters["fair_same"] = same ? 1.0 : 0.0;
    if (!same) state.SkipWithError("the plain search found another point than the search");
  }
}

// A pick and a search from the list take microseconds: many rounds make an
// iteration long enough to profile.
void BM_SnapWithList(benchmark::State& state) {
  SnapAgainstPick(state, true, 2000, [] {
    lgl_addr a;
    const double aperture = std::max(1, SavevarPickBoxHalfSize()) * std::fabs(ScreenBox.pixel);
    return dl_pick_near(*ActiveSurface()->display_list, LayersOn(), kProbe, aperture, a);
  });
}
BENCHMARK(BM_SnapWithList)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapWithoutList(benchmark::State& state) {
  SnapAgainstPick(state, false, 1, [] {
    EntRecord e;
    return ent_pick_near(e, kProbe, LayersOn(), 0, false);
  });
}
BENCHMARK(BM_SnapWithoutList)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 short lines crowded round one spot, in a drawing of their own.
void BM_QuietSearchDenseSpot(benchmark::State& state) {
  static bench::LineDrawing& dense = *new bench::LineDrawing;
  static std::unique_ptr<DrawingSurface> surface;
  if (!surface) {
    bench::MakeLineDrawing(dense, "snapdense", 1, 0, [](EntRecord&, int) {});
    SavevarApplyDefaults(Savevar, ScaleTable);
    SvApplyDefaults(Sv, Savevar);
    SetSavevarCurrentLayer(dense.layers.empty() ? lgl_addr{0, 0} : dense.layers[0]);
    SetSavevarSnapModes(Modes());
    entprops_init(StateRec.props);
    for (int i = 0; i < 200; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = point{100.0 + 0.02 * i, 100.0, 0.0};
      e.line.p2 = point{100.0 + 0.02 * i, 101.0, 0.0};
      if (!dense.layers.empty() && ent_add2lyr(e, StateRec.props, dense.layers[0])) ++dense.added;
    }
    surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
    surface->display_list.reset();
    SetActiveSurface(surface.get());
    View(0.0, 0.0, 1920.0, 1080.0);
  }
  if (dense.added != 200) {
    state.SkipWithError("the dense spot could not be made");
    return;
  }
  double worst = 0.0, worstCpu = 0.0, total = 0.0;
  int found = 0, overOneMs = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const Clock::time_point t0 = Clock::now();
      const double c0 = ThreadSeconds();
      point p{102.0, 100.5, 0.0};
      found += DynSnapAtPoint(p, true, false) ? 1 : 0;
      const double took = Seconds(t0);
      total += took;
      // The first search also brings the drawing's pages and the kept
      // candidates in: it is reported on its own.
      if (i == 0) {
        state.counters["first_ms"] = took * 1000.0;
        continue;
      }
      const double cpu = ThreadSeconds() - c0;
      if (cpu > 0.001) ++overOneMs;
      worstCpu = std::max(worstCpu, cpu);
      worst = std::max(worst, took);
    }
  }
  // The worst single search by the clock also counts the machine's other
  // load; by this thread's processor time it counts only the search.
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["worst_cpu_ms"] = worstCpu * 1000.0;
  state.counters["over_1ms"] = overOneMs;
  state.counters["mean_ms"] = total / 10000.0 * 1000.0;
  state.counters["found"] = found;
}
BENCHMARK(BM_QuietSearchDenseSpot)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

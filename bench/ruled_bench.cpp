// The ruled surface between two polylines of 2,000 vertices each (rows of
// 2,000 points; one arc segment of the second keeps them from being joined
// segment by segment, and the division size leaves that arc undivided),
// made into stored triangles by nearest tracking and by even tracking. The
// target: nearest tracking costs at most four times even tracking of the
// same rows. Reports triangles per second of both and the ratio; each is
// the shortest of three runs in processor time, every run onto a fresh
// layer. The tracking alone (triangles counted, not stored) is reported
// beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/settings_defaults.h"
#include "processing3d/ruled/ruled_surface.h"

namespace {

using namespace krvn;

constexpr int kRuledBenchPoints = 2000;

struct RuledBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  EntRecord first{}, second{};
  bool ok = false;

  RuledBenchDrawing() {
    if (!stream.Reserve(int64_t{512} << 20)) return;
    if (!addrSpcCreate("ruled bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    if (!NewLayer()) return;
    ok = Polyline(first, 0, false) && Polyline(second, 400, true);
  }
  ~RuledBenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }
  static bool NewLayer() {
    LyrRecord r;
    if (lyr_new(r) != 0) return false;
    SetSavevarCurrentLayer(r.addr);
    return true;
  }
  static bool Polyline(EntRecord& e, double y0, bool arcFirst) {
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr head = NilAddr(), tail = NilAddr();
    for (int i = 0; i < kRuledBenchPoints; ++i) {
      PvertRecord v;
      polyvert_init(v);
      const double x = i * 10.0 + (y0 > 0 ? 3 : 0);
      v.pnt = point{x, y0 + 30 * std::sin(i / (y0 > 0 ? 40.0 : 50.0)), 0};
      if (arcFirst && i == 0) {
        v.shape = kPvertArc;
        v.bulge = 0.01;
      }
      if (!polyvert_add(v, head, tail)) return false;
    }
    e.pline.vfirst = head;
    e.pline.vlast = tail;
    e.pline.z2 = y0 / 10;
    return ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  }

  static RuledSurfSettings Settings(bool even) {
    RuledSurfSettings s{};
    s.DivSize = 1e9;  // the arc segment gets no points of its own
    s.EvenTracking = even ? 1 : 0;
    return s;
  }
  double Make(bool even) {
    if (!NewLayer()) return -1;
    const std::clock_t t0 = std::clock();
    MakeRuledSurface(first, second, Settings(even));
    return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  }
  int64_t triangles = 0;
  double Track(bool even) {
    int64_t n = 0;
    const std::clock_t t0 = std::clock();
    BuildRuledSurface(first, second, Settings(even), [&](point, point, point) { ++n; });
    const double s = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    triangles = n;
    return s;
  }
};

template <typename F>
double RuledBest(F f) {
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const double t = f();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void BM_RuledSurface(benchmark::State& state) {
  double nearest = 0, even = 0, trackNearest = 0, trackEven = 0;
  int64_t triangles = 0;
  for (auto _ : state) {
    RuledBenchDrawing d;
    if (!d.ok) return state.SkipWithError("bench drawing");
    trackEven = RuledBest([&] { return d.Track(true); });
    trackNearest = RuledBest([&] { return d.Track(false); });
    triangles = d.triangles;
    even = RuledBest([&] { return d.Make(true); });
    nearest = RuledBest([&] { return d.Make(false); });
    if (even <= 0 || nearest <= 0) return state.SkipWithError("no timing");
  }
  const double n = static_cast<double>(triangles);
  state.counters["triangles"] = n;
  state.counters["nearest_triangles_per_s"] = n / nearest;
  state.counters["even_triangles_per_s"] = n / even;
  state.counters["ratio"] = nearest / even;
  state.counters["tracking_nearest_ms"] = trackNearest * 1e3;
  state.counters["tracking_even_ms"] = trackEven * 1e3;
}
BENCHMARK(BM_RuledSurface)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

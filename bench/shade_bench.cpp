// The shade scene of 5,000 boxes (30,000 facets) in a top view. Gather is
// compared with poly3_ent of the same boxes into a counting callback (the
// target: at most 2 times); Render at 1024 x 768 with the sun and two point
// lights, no edges, with a bare immediate-mode loop that draws the same
// facets with their normals into the same framebuffer and reads it back as
// Render does (the target: at most 1.5 times). Each figure is the shortest
// of nine runs taken in turn with those of its baseline, in wall time (the
// GL driver works on other threads).
// Reports facets per second and both ratios; gathering and its baseline
// also in the processor time of their thread (both run on it alone), which
// a loaded machine's preemption does not add to, as it does to the wall
// time of the longer run.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtOpenGL/QOpenGLFunctions_2_1>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/view_window.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "shading/glshade/shade_gl.h"
#include "database/shade_settings.h"

namespace {

using namespace krvn;

constexpr int kGrid = 100;  // 100 x 50 boxes
constexpr int kRows = 50;
constexpr double kSide = 96, kGap = 48, kHeight = 120;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "shade_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the GL driver's own exit handlers outlive it.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

struct ShadeBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  bool ok = false;
  ShadeBenchDrawing() {
    if (!stream.Reserve(int64_t{128} << 20)) return;
    if (!addrSpcCreate("shade bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    SetSavevarCurrentLayer(r.addr);
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kRows; ++j) {
        const double x = i * (kSide + kGap), y = j * (kSide + kGap);
        EntRecord e;
        ent_init(e, kEntBox);
        EntBox b{};
        b.corners[0] = point{x, y, 0};
        b.corners[1] = point{x + kSide, y, 0};
        b.corners[2] = point{x, y + kSide, 0};
        b.corners[3] = point{x, y, kHeight};
        e.box = b;
        e.color = 1 + (i + j) % 14;
        if (!ent_add2lyr(e, StateRec.props, r.addr)) return;
      }
    setident(CurMat);
    ScreenBox.left = -kGap;
    ScreenBox.bottom = -kGap;
    ScreenBox.right = kGrid * (kSide + kGap);
    ScreenBox.top = ScreenBox.bottom + (ScreenBox.right - ScreenBox.left) * 768.0 / 1024.0;
    SetSvViewMode(0);
    ok = true;
  }
  ~ShadeBenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }
};

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct ShortestRun {
  double wall = 1e300;
  double thread = 1e300;
};

// The wall time of one run.
double WallSeconds(const std::function<void()>& run) {
  const auto t0 = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int64_t g_counted = 0;
void CountPolygons(PipeCtx&, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
  ++g_counted;
}

// poly3_ent of every box of the drawing into the counting callback.
void TessellateAll() {
  g_counted = 0;
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  EntRecord e;
  mat4 I;
  setident(I);
  for (ent_first(a, m); ent_get(e, a, true);) {
    ent_next(a, e, m);
    PipeCtx c;
    pipe_init(c);
    poly3_ent(c, e, I, &CountPolygons, 0);
  }
}

size_t GatherAll() {
  TShadeGL s(0, 0, 0);
  s.Gather(1);
  size_t facets = 0;
  for (const TGlEntity& e : s.entities) facets += e.facets.size();
  return facets;
}

// A gathering and a baseline run taken in turn, pairs times, each figure
// the shortest of its runs: on a shared machine the load changes over
// seconds, and runs taken in turn meet the same load, where a block of
// one kind of run followed by a block of the other would not.
constexpr int kPairs = 9;
void GatherAgainstBaseline(int pairs, size_t& facets, ShortestRun& gather, ShortestRun& tess) {
  auto timed = [](ShortestRun& best, const std::function<void()>& run) {
    const double c0 = ThreadSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    best.thread = std::min(best.thread, ThreadSeconds() - c0);
  };
  for (int k = 0; k < pairs; ++k) {
    timed(gather, [&] { facets = GatherAll(); });
    timed(tess, [] { TessellateAll(); });
  }
}

void BM_ShadeScene(benchmark::State& state) {
  App();
  ShadeBenchDrawing d;
  if (!d.ok) {
    state.SkipWithError("drawing not built");
    return;
  }
  GLLights lights;
  GLShadeSettings settings;
  ReadGLShadeSettings(lights, settings);
  settings.sunOn = 1;
  settings.edgeType = 0;
  lights[0].on = 1;
  lights[0].position = point{2000, 2000, 1000};
  lights[1].on = 1;
  lights[1].position = point{10000, 5000, 1000};
  ShadeSubdivision = 0;

  for (auto _ : state) {
    size_t facets = 0;
    ShortestRun gather, tess;
    GatherAgainstBaseline(kPairs, facets, gather, tess);

    TShadeGL s(1024, 1, 768);
    if (!s.contextReady) {
      state.SkipWithError("no OpenGL context");
      return;
    }
    s.Gather(1);
    // The bare loop in the same context and framebuffer, left current by Render.
    s.Render(lights, settings);
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(QOpenGLContext::currentContext());
    std::vector<uint8_t> pixels(1024 * 768 * 4);
    const auto bareLoop = [&] {
      gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      for (const TGlEntity& e : s.entities) {
        gl->glColor3ub(200, 0, 0);
        for (size_t i = 0; i < e.facets.size(); ++i) {
          const point n = e.facets.Normal(i);
          const point* v = e.facets.Corners(i);
          gl->glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
          gl->glBegin(GL_POLYGON);
          for (int k = 0; k < e.facets.Count(i); ++k)
            gl->glVertex3f(static_cast<float>(v[k].x), static_cast<float>(v[k].y), static_cast<float>(v[k].z));
          gl->glEnd();
        }
      }
      gl->glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    };
    // In turn, as gathering and its baseline.
    double render = 1e300, bare = 1e300;
    for (int k = 0; k < kPairs; ++k) {
      render = std::min(render, WallSeconds([&] { s.Render(lights, settings); }));
      bare = std::min(bare, WallSeconds(bareLoop));
    }
    s.ReleaseContext();
    state.counters["facets"] = static_cast<double>(facets);
    state.counters["render_facets_per_s"] = static_cast<double>(facets) / render;
    state.counters["render_ratio"] = render / bare;
    state.counters["gather_ratio"] = gather.wall / tess.wall;
    state.counters["gather_s"] = gather.wall;
    state.counters["poly3_s"] = tess.wall;
    state.counters["gather_cpu_ratio"] = gather.thread / tess.thread;
    state.counters["gather_cpu_s"] = gather.thread;
    state.counters["poly3_cpu_s"] = tess.thread;
    state.counters["render_s"] = render;
    state.counters["bare_s"] = bare;
  }
}
BENCHMARK(BM_ShadeScene)->Iterations(1)->Unit(benchmark::kMillisecond);

// Gathering alone, repeated, for a profile of it (no OpenGL at all).
void BM_ShadeGather(benchmark::State& state) {
  ShadeBenchDrawing d;
  if (!d.ok) {
    state.SkipWithError("drawing not built");
    return;
  }
  for (auto _ : state) {
    TShadeGL s(0, 0, 0);
    s.Gather(1);
    benchmark::DoNotOptimize(s.entities.data());
  }
}
BENCHMARK(BM_ShadeGather)->Unit(benchmark::kMillisecond);

// The tessellation of the same boxes into a counting callback alone, for a
// profile of what gathering and its baseline share.
void BM_ShadeTessBaseline(benchmark::State& state) {
  ShadeBenchDrawing d;
  if (!d.ok) {
    state.SkipWithError("drawing not built");
    return;
  }
  for (auto _ : state) {
    TessellateAll();
    benchmark::DoNotOptimize(g_counted);
  }
}
BENCHMARK(BM_ShadeTessBaseline)->Unit(benchmark::kMillisecond);

// Gathering against its baseline alone, runs taken in turn (no OpenGL):
// the ratio to watch while changing the gathering.
void BM_ShadeGatherRatio(benchmark::State& state) {
  ShadeBenchDrawing d;
  if (!d.ok) {
    state.SkipWithError("drawing not built");
    return;
  }
  for (auto _ : state) {
    size_t facets = 0;
    ShortestRun gather, tess;
    GatherAgainstBaseline(3 * kPairs, facets, gather, tess);
    state.counters["gather_ratio"] = gather.wall / tess.wall;
    state.counters["gather_cpu_ratio"] = gather.thread / tess.thread;
    state.counters["gather_s"] = gather.wall;
    state.counters["poly3_s"] = tess.wall;
    state.counters["facets"] = static_cast<double>(facets);
  }
}
BENCHMARK(BM_ShadeGatherRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

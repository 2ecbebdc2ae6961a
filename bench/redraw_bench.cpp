// The redraw of a large drawing on a headless 1920 x 1080 plan view: a
// memory-stream drawing of a million stored 2D lines added round-robin to
// 100 layers, each 2 to 40 pixels long anywhere in the view (fixed seed).
//
//   FullWalk  dwg_redraw over an empty display list: the walk over every
//             layer that draws each line through the dispatcher and fills
//             the list. In the same run: the plain walk over the drawing
//             (ent_first, ent_get, ent_next), the replay of the list it
//             filled and bare QPainter::drawLine of the same device
//             segments; the target is full <= 1.3 x (walk + replay), and
//             the replay's picture must be the walk's.
//   Replay    dwg_redraw with the list filled: a replay, against bare
//             per-line QPainter::drawLine; the target is replay <= 0.5 x
//             bare.
//   Circles   100,000 circles of radius 5 to 200 pixels, redrawn by the walk,
//             against bare QPainter::drawPolyline of the same chords (the
//             device runs the walk listed) into the same image, with a copy
//             of the image to a window image after every batch of vectors
//             after which the walk copies its back buffer to the window;
//             the target is walk <= 1.5 x bare. Circles per second against
//             the full walk's lines per second are reported beside it.
//   Texts     10,000 texts of ten characters, the same against the bare
//             drawing of their glyph strokes; the target is walk <= 1.5 x
//             bare.
// Each ratio is a counter; a target missed is named with its figures on
// the error stream. With KRVN_BENCH_PICTURES set to a folder the full walk's
// picture is kept there as full_walk.png, to be compared with another
// build's (ImageMagick's compare -metric AE).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "display/cached_drawing.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "line_drawing.h"
#include "platform/draw_device.h"
#include "zoom_steps.h"

namespace {

using namespace krvn;

constexpr int kLines = 1000000;
constexpr int kLayers = 100;
constexpr int kCircles = 100000;
constexpr int kTexts = 10000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The thread's processor time: on a machine shared with other work the
// wall-clock figures swing with the load, these much less (the cpu_
// counters). They count the bench's own thread alone: the full walk's
// leaves out what its second thread keeps and draws, so the targets are
// taken from the wall clock.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Lines per second of the last full walk, which the circle and text
// targets are measured against; 0 until it ran.
double g_fullLinesPerSecond = 0;
double g_cpuFullLinesPerSecond = 0;

// Names a missed target with its figures.
void Target(const char* what, double ratio, bool atMost, double limit, double a, double b) {
  if (atMost ? ratio <= limit : ratio >= limit) return;
  std::fprintf(stderr, "target missed: %s = %.3f (%s %.2f); %.1f against %.1f\n", what, ratio, atMost ? "<=" : ">=",
               limit, a, b);
}

// One drawing with its window.
struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::vector<lgl_addr> layers;
  std::unique_ptr<DrawingSurface> surface;
  std::vector<QLine> bare;  // the device segments of its lines
  bool ok = false;
};

void Activate(Drawing& d) {
  SetActiveAddrSpace(&d.space);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();
}

int DevY(double y) { return kHeight - 1 - static_cast<int>(std::nearbyint(y)); }

// A new drawing with `layers` layers without grids, the first current;
// add(e, i) makes entity i, which goes to layer i mod layers.
template <typename Make>
void MakeDrawing(Drawing& d, const char* name, int layers, int count, Make make) {
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!addrSpcCreate(name, &d.space, &d.stream)) return;
  SetActiveAddrSpace(&d.space);
  // The settings of a new drawing.
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  for (int i = 0; i < layers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    r.sflag2 = r.sflag3 = 0;
    lyr_put(r);
    d.layers.push_back(r.addr);
  }
  SetSavevarCurrentLayer(d.layers[0]);
  EntRecord e;
  for (int i = 0; i < count; ++i) {
    make(e, i);
    if (!ent_add2lyr(e, StateRec.props, d.layers[static_cast<size_t>(i % layers)])) return;
  }
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  d.ok = true;
}

Drawing& Lines() {
  static Drawing& d = *new Drawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return d;
  ready = true;
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), len(2, 40), dir(0, 6.283185307179586);
  d.bare.reserve(kLines);
  MakeDrawing(d, "redrawbench", kLayers, kLines, [&](EntRecord& e, int) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    const point p1 = e.line.p1, p2 = e.line.p2;
    d.bare.emplace_back(static_cast<int>(std::nearbyint(p1.x)), DevY(p1.y), static_cast<int>(std::nearbyint(p2.x)),
                        DevY(p2.y));
  });
  return d;
}

QPen BarePen() {
  QPen pen(QColor(255, 0, 0));
  pen.setWidth(0);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

double BareSeconds(const std::vector<QLine>& lines, QImage& image) {
  const Clock::time_point t0 = Clock::now();
  {
    QPainter painter(&image);
    painter.setPen(BarePen());
    for (const QLine& q : lines) painter.drawLine(q.p1(), q.p2());
  }
  benchmark::DoNotOptimize(image.constBits());
  return Seconds(t0, Clock::now());
}

double PlainWalkSeconds() {
  const Clock::time_point t0 = Clock::now();
  ModeRecord m;
  mode_init(m);
  m.walk = kWalkAllLayers;
  int64_t n = 0;
  bench::WalkEntities(m, [&](const EntRecord&) {
    ++n;
    return true;
  });
  benchmark::DoNotOptimize(n);
  return Seconds(t0, Clock::now());
}

void SavePicture(const QImage& image, const char* what) {
  const char* folder = std::getenv("KRVN_BENCH_PICTURES");
  if (!folder || !*folder) return;
  image.save(QString::fromUtf8(folder) + "/" + what + ".png");
}

void ClearWindow(Drawing& d) { d.surface->BackDevice().FillRect(0, 0, kWidth - 1, kHeight - 1, 0xffffff); }

void BM_FullWalk(benchmark::State& state) {
  Drawing& d = Lines();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  Activate(d);
  QImage image = platform::MakeDeviceImage(kWidth, kHeight, 0xffffff);
  double full = 0, walk = 0, bare = 0, replay = 0;
  double cpuFull = 0, cpuWalk = 0, cpuReplay = 0;
  int64_t differing = 0;  // replays whose picture is not the walk's
  for (auto _ : state) {
    state.PauseTiming();
    dl_clear(*d.surface->display_list);
    ClearWindow(d);
    const double c0 = CpuNow();
    walk += PlainWalkSeconds();
    cpuWalk += CpuNow() - c0;
    bare += BareSeconds(d.bare, image);
    state.ResumeTiming();
    const double c1 = CpuNow();
    const Clock::time_point t0 = Clock::now();
    dwg_redraw(1, false, false);
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    full += Seconds(t0, Clock::now());
    cpuFull += CpuNow() - c1;
    state.PauseTiming();
    bench::LayOutWhileIdle();
    const QImage walked = d.surface->BackBuffer().copy();
    SavePicture(walked, "full_walk");
    // The replay of the list the walk just filled.
    ClearWindow(d);
    const double c2 = CpuNow();
    const Clock::time_point t1 = Clock::now();
    dwg_redraw(1, false, false);
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    replay += Seconds(t1, Clock::now());
    cpuReplay += CpuNow() - c2;
    // The replay draws the walk's picture.
    differing += walked == d.surface->BackBuffer() ? 0 : 1;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["full_ms"] = full / n * 1000;
  state.counters["walk_ms"] = walk / n * 1000;
  state.counters["bare_ms"] = bare / n * 1000;
  state.counters["replay_ms"] = replay / n * 1000;
  state.counters["ratio_to_walk_plus_bare"] = full / (walk + bare);
  const double ratio = full / (walk + replay);
  state.counters["ratio_to_walk_plus_replay"] = ratio;
  Target("full / (walk + replay)", ratio, true, 1.3, full / n * 1000, (walk + replay) / n * 1000);
  state.counters["cpu_full_ms"] = cpuFull / n * 1000;
  state.counters["cpu_walk_ms"] = cpuWalk / n * 1000;
  state.counters["cpu_replay_ms"] = cpuReplay / n * 1000;
  state.counters["cpu_ratio_to_walk_plus_replay"] = cpuFull / (cpuWalk + cpuReplay);
  g_cpuFullLinesPerSecond = n * kLines / cpuFull;
  g_fullLinesPerSecond = n * kLines / full;
  state.counters["lines/s"] = g_fullLinesPerSecond;
  state.counters["listed"] = d.surface->display_list->slot_list.Count();
  state.counters["replays_not_the_walks_picture"] = static_cast<double>(differing);
  // The list's memory a line once the walk laid it out, its line rows
  // among it.
  const DLMemory memory = dl_memory(*d.surface->display_list);
  state.counters["list_B"] = static_cast<double>(memory.Total()) / kLines;
  state.counters["row_B"] = static_cast<double>(memory.row_bytes) / kLines;
  if (differing != 0) std::fprintf(stderr, "target missed: %lld replays differ from the walk's picture\n", static_cast<long long>(differing));
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Replay(benchmark::State& state) {
  Drawing& d = Lines();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  Activate(d);
  if (d.surface->display_list->slot_list.Count() == 0) dwg_redraw(1, false, false);
  bench::LayOutWhileIdle();
  QImage image = platform::MakeDeviceImage(kWidth, kHeight, 0xffffff);
  double replay = 0, bare = 0, cpuReplay = 0, cpuBare = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearWindow(d);
    const double c0 = CpuNow();
    bare += BareSeconds(d.bare, image);
    cpuBare += CpuNow() - c0;
    state.ResumeTiming();
    const double c1 = CpuNow();
    const Clock::time_point t0 = Clock::now();
    dwg_redraw(1, false, false);
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    replay += Seconds(t0, Clock::now());
    cpuReplay += CpuNow() - c1;
  }
  state.counters["cpu_ratio_to_bare"] = cpuReplay / cpuBare;
  const double n = static_cast<double>(state.iterations());
  state.counters["replay_ms"] = replay / n * 1000;
  state.counters["bare_ms"] = bare / n * 1000;
  state.counters["ratio_to_bare"] = replay / bare;
  Target("replay / bare drawLine", replay / bare, true, 0.5, replay / n * 1000, bare / n * 1000);
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The device runs of every vector the walk listed: the chords of curves,
// the strokes of glyphs, each line as a run of two points.
std::vector<QPolygon> ListedRuns(KVDispList& list) {
  std::vector<QPolygon> runs;
  const auto dev = [](Point2D p) { return QPoint(static_cast<int>(std::nearbyint(p.x)), DevY(p.y)); };
  const auto add = [&](const TDLObject* o) {
    if (!o) return;
    if (o->Tag() == DLTag::Line) {
      Point2D a{}, b{};
      static_cast<const TDLLine*>(o)->Ends(a, b);
      runs.push_back(QPolygon({dev(a), dev(b)}));
    } else if (o->Tag() == DLTag::PolyPolygon || o->Tag() == DLTag::Hatch) {
      const auto* pp = static_cast<const TDLPolyPolygon*>(o);
      int32_t at = 0;
      for (int32_t r = 0; r < pp->run_count; ++r) {
        const int32_t n = pp->RunLength(r);
        QPolygon run;
        for (int32_t i = 0; i < n && at + i < pp->vertex_count; ++i) run.append(dev(pp->Vertex(at + i)));
        at += n;
        if (run.size() >= 2) runs.push_back(run);
      }
    }
  };
  for (int32_t slot = 0; slot < list.slot_list.Count(); ++slot) {
    const DLEntity* e = list.slot_list.At(slot);
    if (!e) continue;
    add(e->main);
    if (dl_lean_line(*e)) {
      const TDLDoubleLine line = dl_plain_line_of(*e);
      add(&line);
    }
    for (int32_t c = 0; c < e->ChildCount(); ++c) add(e->Child(c));
  }
  return runs;
}

// The runs drawn by bare QPainter into image, copied whole to window after
// every max_vectors() vectors and at the end, as the walk copies its back
// buffer.
double BareRunsSeconds(const std::vector<QPolygon>& runs, QImage& image, QImage& window) {
  const int64_t batch = max_vectors();
  const Clock::time_point t0 = Clock::now();
  {
    QPainter painter(&image);
    painter.setPen(BarePen());
    QPainter out(&window);
    int64_t vectors = 0;
    for (const QPolygon& run : runs) {
      painter.drawPolyline(run);
      vectors += run.size();
      if (vectors > batch) {
        out.drawImage(0, 0, image);
        vectors = 0;
      }
    }
    out.drawImage(0, 0, image);
  }
  benchmark::DoNotOptimize(window.constBits());
  return Seconds(t0, Clock::now());
}

// Redraws a drawing by the walk on every iteration, and draws the runs the
// first walk listed by bare QPainter; items are entities. The walk must
// cost at most 1.5 times the bare drawing.
void WalkRedraw(benchmark::State& state, Drawing& d, int count, const char* what) {
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  Activate(d);
  QImage image = platform::MakeDeviceImage(kWidth, kHeight, 0xffffff);
  QImage window = platform::MakeDeviceImage(kWidth, kHeight, 0xffffff);
  std::vector<QPolygon> runs;
  double seconds = 0, cpu = 0, bare = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dl_clear(*d.surface->display_list);
    ClearWindow(d);
    state.ResumeTiming();
    const double c0 = CpuNow();
    const Clock::time_point t0 = Clock::now();
    dwg_redraw(1, false, false);
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    seconds += Seconds(t0, Clock::now());
    cpu += CpuNow() - c0;
    state.PauseTiming();
    if (runs.empty()) runs = ListedRuns(*d.surface->display_list);
    bare += BareRunsSeconds(runs, image, window);
    state.ResumeTiming();
  }
  int64_t vectors = 0;
  for (const QPolygon& r : runs) vectors += r.size() - 1;
  const double n = static_cast<double>(state.iterations());
  const double perSecond = n * count / seconds;
  state.counters["entities/s"] = perSecond;
  state.counters["walk_ms"] = seconds / n * 1000;
  state.counters["bare_ms"] = bare / n * 1000;
  state.counters["segments"] = static_cast<double>(vectors);
  const double ratio = seconds / bare;
  state.counters["ratio_to_bare"] = ratio;
  Target(what, ratio, true, 1.5, seconds / n * 1000, bare / n * 1000);
  const double cpuPerSecond = n * count / cpu;
  state.counters["cpu_entities/s"] = cpuPerSecond;
  if (g_cpuFullLinesPerSecond > 0) state.counters["cpu_ratio_to_full_walk_lines"] = cpuPerSecond / g_cpuFullLinesPerSecond;
  if (g_fullLinesPerSecond > 0) state.counters["ratio_to_full_walk_lines"] = perSecond / g_fullLinesPerSecond;
}

void BM_Circles(benchmark::State& state) {
  static Drawing& d = *new Drawing;
  if (!d.ok && !d.surface) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), r(5, 200);
    MakeDrawing(d, "circlebench", kLayers, kCircles, [&](EntRecord& e, int) {
      ent_init(e, kEntCircle);
      e.circle.centre = point{x(rng), y(rng), 0};
      e.circle.radius = r(rng);
    });
  }
  WalkRedraw(state, d, kCircles, "circles: walk / bare chords");
}

void BM_Texts(benchmark::State& state) {
  static Drawing& d = *new Drawing;
  if (!d.ok && !d.surface) {
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> x(0, kWidth - 200), y(0, kHeight - 20), h(8, 20);
    MakeDrawing(d, "textbench", kLayers, kTexts, [&](EntRecord& e, int i) {
      ent_init(e, kEntText);
      e.text.p1 = point{x(rng), y(rng), 0};
      e.text.size = h(rng);
      char s[11];
      std::snprintf(s, sizeof s, "TEXT%06d", i);
      e.text.text.set(s);
    });
  }
  WalkRedraw(state, d, kTexts, "texts: walk / bare glyph strokes");
}

// The iterations of a case, or KRVN_REDRAW_ITERATIONS when it is set: one
// full redraw under a profiler (callgrind takes minutes for each).
int Iterations(int usual) {
  const char* v = std::getenv("KRVN_REDRAW_ITERATIONS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : usual;
}

}  // namespace

BENCHMARK(BM_FullWalk)->Iterations(Iterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Replay)->Iterations(Iterations(5))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Circles)->Iterations(Iterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Texts)->Iterations(Iterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();

// Associative hatches on a headless 1000 x 1000 plan view.
//
//   BigPolygon  GenEntHatch of a stored polyline of 10,000 vertices (a
//               regular polygon 10,000 units across) with a pattern of one
//               family 1 unit apart: 10,000 lines. In the same run: the same
//               pieces, captured once, emitted through the pipeline's line
//               callback alone. Target: generate <= 3 x emit.
//   Circles     dwg_redraw (display list cleared) of 1,000 hatched circles
//               of radius 20 (about 20 lines each); in the same run the
//               redraw of a drawing of the same circles unhatched plus the
//               same hatch pieces stored as plain lines. Target: hatched <=
//               3 x plain.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "memory_drawing.h"
#include "core/palette.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "display/hatch_generator.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"

namespace {

using namespace krvn;

constexpr int kSize = 1000;
constexpr int kPolygonVertices = 10000;
constexpr double kPolygonRadius = 5000;
constexpr int kCircles = 1000;

using bench::Clock;
using bench::Seconds;

struct Piece {
  point a;
  point b;
};

struct Drawing : bench::MemoryDrawing {
  lgl_addr layer{-1, 0};
  std::unique_ptr<DrawingSurface> surface;
};

void Activate(Drawing& d, double units) {
  SetActiveAddrSpace(&d.space);
  SetActiveSurface(d.surface.get());
  view_window_set(-units / 2, -units / 2, units / 2, units / 2);
  view_clip_select(1);
  view_setup();
}

bool MakeDrawing(Drawing& d, const char* name) {
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!bench::OpenMemoryDrawing(d, name)) return false;
  StateRec.props.color = 1;
  LyrRecord r;
  if (lyr_new(r) != 0) return false;
  r.sflag2 = r.sflag3 = 0;
  lyr_put(r);
  d.layer = r.addr;
  SetSavevarCurrentLayer(d.layer);
  d.surface = std::make_unique<DrawingSurface>(kSize, kSize, 0xffffff);
  return true;
}

// The stored pattern "Lines": one family of solid lines `spacing` apart.
bool StorePattern(TKVAddrSpace* space, double spacing) {
  THatchHeader h;
  h.name = "Lines";
  if (!AppendHatchHeader(space, h)) return false;
  h.space = space;
  HatchLine line{};
  if (!ParseHatchLine("0,0,0,0,0,0," + std::to_string(spacing), line)) return false;
  if (!AppendHatchLine(line, h, false)) return false;
  WriteHatchHeader(h, false);
  return true;
}

void Hatch(EntRecord& e) {
  HatchRec h;
  HatchRecDefaults(h);
  SetHatchRecName(h, "Lines");
  h.fillRule = 1;
  WriteEntHatch(e, h, 0, false);
}

std::vector<Piece>* g_capture = nullptr;
void Capture(PipeCtx&, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
  g_capture->push_back({p1, p2});
}

// ---- one large polygon --------------------------------------------------------------------------

struct BigPolygon {
  Drawing d;
  EntRecord e;
  std::vector<Piece> pieces;
};

BigPolygon& Big() {
  static BigPolygon& b = *new BigPolygon;
  static bool ready = false;
  if (ready) return b;
  ready = true;
  if (!MakeDrawing(b.d, "hatchbig") || !StorePattern(&b.d.space, 1.0)) return b;
  lgl_addr first{-1, 0}, last{-1, 0};
  for (int i = 0; i < kPolygonVertices; ++i) {
    const double a = 2 * std::numbers::pi * i / kPolygonVertices;
    PvertRecord v;
    polyvert_initin(&b.d.space, v);
    v.pnt = point{kPolygonRadius * std::cos(a), kPolygonRadius * std::sin(a), 0};
    if (!polyvert_addin(v, first, last, &b.d.space)) return b;
  }
  ent_init(b.e, kEntPolyline);
  b.e.pline.vfirst = first;
  b.e.pline.vlast = last;
  b.e.pline.closed = 1;
  if (!ent_add2lyr(b.e, StateRec.props, b.d.layer)) return b;
  Hatch(b.e);
  ent_fetch(b.e, b.e.addr);
  Activate(b.d, 2.2 * kPolygonRadius);
  PipeCtx c;
  pipe_ctx_draw(c);
  mat4 m;
  setident(m);
  g_capture = &b.pieces;
  GenEntHatch(c, b.e, 1, false, m, &Capture, &pipe_null_point);
  g_capture = nullptr;
  b.d.ok = !b.pieces.empty();
  return b;
}

void BM_BigPolygon(benchmark::State& state) {
  BigPolygon& b = Big();
  if (!b.d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  Activate(b.d, 2.2 * kPolygonRadius);
  mat4 m;
  setident(m);
  double gen = 0, sent = 0;
  for (auto _ : state) {
    PipeCtx c;
    pipe_ctx_draw(c);
    Clock::time_point t0 = Clock::now();
    GenEntHatch(c, b.e, 1, false, m, &pipe_line_cb, &pipe_null_point);
    gen += Seconds(t0, Clock::now());
    PipePen pen;
    pipe_pen_set(c, pen, b.e);
    t0 = Clock::now();
    for (const Piece& p : b.pieces) pipe_line_cb(c, p.a, p.b, m, pen, 1, &b.d.space);
    sent += Seconds(t0, Clock::now());
    benchmark::DoNotOptimize(b.d.surface->BackBuffer().constBits());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pieces"] = static_cast<double>(b.pieces.size());
  state.counters["generate_ms"] = gen / n * 1000;
  state.counters["emit_ms"] = sent / n * 1000;
  state.counters["ratio_to_emit"] = gen / sent;
}

// ---- many hatched circles -------------------------------------------------------------------------

struct CirclePair {
  Drawing hatched;
  Drawing plain;
  size_t pieces = 0;
};

EntRecord CircleAt(int i) {
  EntRecord e;
  ent_init(e, kEntCircle);
  e.circle.centre = point{-450 + 30.0 * (i % 32), -450 + 30.0 * (i / 32), 0};
  e.circle.radius = 12;
  e.circle.startang = 0;
  e.circle.endang = 2 * std::numbers::pi;
  return e;
}

CirclePair& Circles() {
  static CirclePair& p = *new CirclePair;
  static bool ready = false;
  if (ready) return p;
  ready = true;
  std::vector<Piece> pieces;
  if (!MakeDrawing(p.hatched, "hatchcircles") || !StorePattern(&p.hatched.space, 1.2)) return p;
  Activate(p.hatched, kSize);
  mat4 m;
  setident(m);
  for (int i = 0; i < kCircles; ++i) {
    EntRecord e = CircleAt(i);
    if (!ent_add2lyr(e, StateRec.props, p.hatched.layer)) return p;
    Hatch(e);
    ent_fetch(e, e.addr);
    PipeCtx c;
    pipe_ctx_draw(c);
    g_capture = &pieces;
    GenEntHatch(c, e, 1, false, m, &Capture, &pipe_null_point);
    g_capture = nullptr;
  }
  p.pieces = pieces.size();
  p.hatched.ok = true;
  if (!MakeDrawing(p.plain, "plaincircles")) return p;
  for (int i = 0; i < kCircles; ++i) {
    EntRecord e = CircleAt(i);
    if (!ent_add2lyr(e, StateRec.props, p.plain.layer)) return p;
  }
  for (const Piece& q : pieces) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = q.a;
    e.line.p2 = q.b;
    if (!ent_add2lyr(e, StateRec.props, p.plain.layer)) return p;
  }
  p.plain.ok = true;
  return p;
}

double Redraw(Drawing& d) {
  Activate(d, kSize);
  dl_clear(*d.surface->display_list);
  d.surface->BackDevice().FillRect(0, 0, kSize - 1, kSize - 1, 0xffffff);
  const Clock::time_point t0 = Clock::now();
  dwg_redraw(1, false, false);
  benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
  return Seconds(t0, Clock::now());
}

void BM_Circles(benchmark::State& state) {
  CirclePair& p = Circles();
  if (!p.hatched.ok || !p.plain.ok) {
    state.SkipWithError("the drawings could not be made");
    return;
  }
  double hatched = 0, plain = 0;
  for (auto _ : state) {
    hatched += Redraw(p.hatched);
    plain += Redraw(p.plain);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pieces"] = static_cast<double>(p.pieces);
  state.counters["hatched_ms"] = hatched / n * 1000;
  state.counters["plain_ms"] = plain / n * 1000;
  state.counters["ratio_to_plain"] = hatched / plain;
}

}  // namespace

BENCHMARK(BM_BigPolygon)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Circles)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every line of a redraw without a display list passes the line callback,
// the default sink and the device output onto the back buffer. This runs a
// million short segments (2 to 40 pixels, fixed seed, anywhere in a
// 1920 x 1080 plan view) through that path and, for comparison, draws the
// same device segments with bare QPainter::drawLine on an image of the same
// size; once thin and once with line weight 3 against a 3-pixel pen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "core/palette.h"
#include "core/preferences.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "platform/draw_device.h"

namespace {

constexpr int kSegments = 1000000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Segment {
  krvn::point p1;
  krvn::point p2;
};

const std::vector<Segment>& Segments() {
  static const std::vector<Segment> segs = [] {
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), len(2, 40), dir(0, 6.283185307179586);
    std::vector<Segment> out(kSegments);
    for (Segment& s : out) {
      const double a = dir(rng), l = len(rng);
      s.p1 = krvn::point{x(rng), y(rng), 0};
      s.p2 = krvn::point{s.p1.x + l * std::cos(a), s.p1.y + l * std::sin(a), 0};
    }
    return out;
  }();
  return segs;
}

void Pipeline(benchmark::State& state, int weight) {
  krvn::PaletteSetRGB(1, 0x0000ff);
  krvn::Prefs.OldLineWeights = false;
  krvn::DrawingSurface surface(kWidth, kHeight, 0xffffff);
  krvn::SetActiveSurface(&surface);
  krvn::view_window_set(0, 0, kWidth, kHeight);
  krvn::view_clip_select(1);
  krvn::view_setup();
  krvn::PipeCtx ctx;
  krvn::pipe_ctx_draw(ctx);
  ctx.show_weights = 1;
  krvn::PipePen pen{};
  pen.colour = 1;
  pen.ltype = 1;
  pen.weight = weight;
  krvn::mat4 ident;
  krvn::setident(ident);
  const std::vector<Segment>& segs = Segments();
  for (auto _ : state) {
    for (const Segment& s : segs) krvn::pipe_line_cb(ctx, s.p1, s.p2, ident, pen, 1, nullptr);
    benchmark::DoNotOptimize(surface.BackBuffer().constBits());
  }
  krvn::SetActiveSurface(nullptr);
  state.SetItemsProcessed(state.iterations() * kSegments);
}

void Bare(benchmark::State& state, int width) {
  QImage image = krvn::platform::MakeDeviceImage(kWidth, kHeight, 0xffffff);
  std::vector<QLine> lines;
  lines.reserve(kSegments);
  for (const Segment& s : Segments())
    lines.emplace_back(static_cast<int>(std::nearbyint(s.p1.x)), kHeight - 1 - static_cast<int>(std::nearbyint(s.p1.y)),
                       static_cast<int>(std::nearbyint(s.p2.x)), kHeight - 1 - static_cast<int>(std::nearbyint(s.p2.y)));
  for (auto _ : state) {
    QPainter painter(&image);
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    for (const QLine& l : lines) painter.drawLine(l.p1(), l.p2());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_PipelineThin(benchmark::State& state) { Pipeline(state, 1); }
void BM_BareThin(benchmark::State& state) { Bare(state, 1); }
void BM_PipelineWeight3(benchmark::State& state) { Pipeline(state, 3); }
void BM_BareWidth3(benchmark::State& state) { Bare(state, 3); }

BENCHMARK(BM_BareThin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineThin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineWeight3)->Unit(benchmark::kMillisecond);

}  // namespace

// Recorded plots to PDF and onto the screen. A page of 1,000,000 short
// segments in 8 pens is recorded on the metafile recorder once; then
// - PdfFromRecordedPage converts it to a PDF file and, in the same
//   iteration, QPdfWriter with QPainter draws the same segments: the
//   target is a ratio (ours / Qt's) of at most 1.5;
// - PlayerOntoImage plays the page onto a QImage and, in the same
//   iteration, bare QPainter draws the segments there: target at most 1.3.
// Each reports segments per second of both and the ratio.
//
// The bare painter of PlayerOntoImage is no fair reference: it draws the
// first pen, one unit wide, as a non-cosmetic pen of 0.1 pixel at the
// image's scale, which Qt paints at a tenth of its opacity, while the
// player must paint a metafile pen of width 1 as a one-pixel hairline, so
// its pen and its pixels differ. perf (taskset -c 3-5, the one bench) shows
// what that costs: the pixel loop both sides share takes the same samples
// on each (366 and 355), but only the player's opaque hairline goes through
// Qt's span fill (qt_memfill32, 131 samples, none on the bare side) and
// twice as much pen set-up (QColor::alphaF 86 against 41); alone, 1,000,000
// of these segments take 306 ms with the hairline and 116 ms with the
// faint pen. The fair reference draws the same segments with the pens the
// player makes of the records (width 1 a hairline, round caps and joins),
// checked to give the same pixels as the player; it is reported as
// fair_painter_segments_per_s and fair_ratio, and the target applies to
// fair_ratio. The old ratio stays beside it.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/emf_player.h"
#include "platform/emf_recorder.h"
#include "plotting/pdf/emf_to_pdf.h"
#include "plotting/preview/layer_objects.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kSegments = 1'000'000;
constexpr int kPens = 8;
constexpr int32_t kPageW = 11000, kPageH = 8500;  // 11 x 8.5 inches at 1,000 units an inch

struct Segment {
  platform::DevPoint a, b;
};

const std::vector<Segment>& Segments() {
  static const std::vector<Segment> s = [] {
    std::vector<Segment> v;
    v.reserve(kSegments);
    uint32_t r = 12345;
    for (int i = 0; i < kSegments; ++i) {
      r = r * 1103515245u + 12345u;
      const int32_t x = static_cast<int32_t>((r >> 8) % (kPageW - 40)) + 20;
      r = r * 1103515245u + 12345u;
      const int32_t y = static_cast<int32_t>((r >> 8) % (kPageH - 40)) + 20;
      v.push_back({{x, y}, {x + 12, y + 7}});
    }
    return v;
  }();
  return s;
}

uint32_t PenColour(int pen) { return (pen * 0x2F1B37u) & 0xFFFFFF; }

const std::string& RecordedPage() {
  static const std::string page = [] {
    platform::EmfRecorder r(kPageW, kPageH, 1000, 1000);
    const auto& s = Segments();
    const int per = kSegments / kPens;
    for (int pen = 0; pen < kPens; ++pen) {
      r.SetPen(PenColour(pen), 1 + pen, platform::PenCap::Round, {});
      for (int i = pen * per; i < (pen + 1) * per; ++i) {
        r.MoveTo(s[i].a);
        r.PolylineTo(&s[i].b, 1);
      }
    }
    return r.TakeMetafiles().front();
  }();
  return page;
}

// The pen of the bare painter, and the pen the player makes of the page's
// pen record: a width of 1 is a one-pixel hairline there, joins are round.
QPen BarePen(int pen) {
  const uint32_t c = PenColour(pen);
  QPen qp(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 1 + pen);
  qp.setCapStyle(Qt::RoundCap);
  return qp;
}
QPen PlayedPen(int pen) {
  QPen qp = BarePen(pen);
  if (1 + pen <= 1) qp.setWidth(0);
  qp.setJoinStyle(Qt::RoundJoin);
  return qp;
}

// The same segments straight onto a painter, y turned down as the page has it.
void PaintSegments(QPainter& p, QPen (*penOf)(int) = BarePen) {
  const auto& s = Segments();
  const int per = kSegments / kPens;
  for (int pen = 0; pen < kPens; ++pen) {
    p.setPen(penOf(pen));
    for (int i = pen * per; i < (pen + 1) * per; ++i)
      p.drawLine(QPoint(s[i].a.x, kPageH - 1 - s[i].a.y), QPoint(s[i].b.x, kPageH - 1 - s[i].b.y));
  }
}

void EnsureApp() {
  static int argc = 1;
  static char name[] = "pdf_bench";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

void Report(benchmark::State& state, double ours, double theirs, const char* oursName, const char* theirsName) {
  const double n = static_cast<double>(state.iterations());
  state.counters[oursName] = benchmark::Counter(kSegments * n / ours);
  state.counters[theirsName] = benchmark::Counter(kSegments * n / theirs);
  state.counters["ratio"] = benchmark::Counter(ours / theirs);
}

void PdfFromRecordedPage(benchmark::State& state) {
  EnsureApp();
  const std::string& page = RecordedPage();
  const std::string ours = QDir::tempPath().toStdString() + "/krvn_pdf_bench_ours.pdf";
  const QString theirs = QDir::tempPath() + "/krvn_pdf_bench_qt.pdf";
  double oursSeconds = 0, theirsSeconds = 0;
  for (auto _ : state) {
    TLayerObjectsList layers;
    const auto t0 = Clock::now();
    SavePreviewAsPdf(ours, {page}, kPageW, layers, kPageH, 11.0, 0, 0, 8.5, 11.0);
    const auto t1 = Clock::now();
    {
      QPdfWriter w(theirs);
      w.setResolution(1000);
      w.setPageSize(QPageSize(QSizeF(11, 8.5), QPageSize::Inch));
      w.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter p(&w);
      PaintSegments(p);
    }
    const auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  Report(state, oursSeconds, theirsSeconds, "ours_segments_per_s", "qpdfwriter_segments_per_s");
}
BENCHMARK(PdfFromRecordedPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void PlayerOntoImage(benchmark::State& state) {
  EnsureApp();
  const std::string& page = RecordedPage();
  QImage image(kPageW / 10, kPageH / 10, QImage::Format_RGB32);
  const auto play = [&] {
    QPainter p(&image);
    p.scale(0.1, 0.1);
    platform::PlayEmf(page, p);
  };
  const auto paint = [&](QPen (*penOf)(int)) {
    QPainter p(&image);
    p.scale(0.1, 0.1);
    PaintSegments(p, penOf);
  };
  // A reference is only fair when it paints what the player paints.
  image.fill(Qt::white);
  play();
  const QImage played = image.copy();
  image.fill(Qt::white);
  paint(PlayedPen);
  if (image != played) return state.SkipWithError("the fair reference paints other pixels than the player");
  double oursSeconds = 0, theirsSeconds = 0, fairSeconds = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    const auto t0 = Clock::now();
    play();
    const auto t1 = Clock::now();
    image.fill(Qt::white);
    const auto t2 = Clock::now();
    paint(BarePen);
    const auto t3 = Clock::now();
    image.fill(Qt::white);
    const auto t4 = Clock::now();
    paint(PlayedPen);
    const auto t5 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    theirsSeconds += std::chrono::duration<double>(t3 - t2).count();
    fairSeconds += std::chrono::duration<double>(t5 - t4).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  Report(state, oursSeconds, theirsSeconds, "player_segments_per_s", "painter_segments_per_s");
  const double n = static_cast<double>(state.iterations());
  state.counters["fair_painter_segments_per_s"] = benchmark::Counter(kSegments * n / fairSeconds);
  const double fair = oursSeconds / fairSeconds;
  state.counters["fair_ratio"] = benchmark::Counter(fair);
  if (fair > 1.3) std::fprintf(stderr, "target missed: player / fair painter = %.3f (<= 1.30)\n", fair);
}
BENCHMARK(PlayerOntoImage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Recorded plots to PDF and onto the screen. A page of 1,000,000 short
// segments in 8 pens is recorded on the metafile recorder once; then
// - PdfFromRecordedPage converts it to a PDF file and, in the same
//   iteration, QPdfWriter with QPainter draws the same segments: the
//   target is a ratio (ours / Qt's) of at most 1.5;
// - PlayerOntoImage plays the page onto a QImage and, in the same
//   iteration, bare QPainter draws the segments there: target at most 1.3.
// Each reports segments per second of both and the ratio.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <chrono>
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

// The same segments straight onto a painter, y turned down as the page has it.
void PaintSegments(QPainter& p) {
  const auto& s = Segments();
  const int per = kSegments / kPens;
  for (int pen = 0; pen < kPens; ++pen) {
    const uint32_t c = PenColour(pen);
    QPen qp(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 1 + pen);
    qp.setCapStyle(Qt::RoundCap);
    p.setPen(qp);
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
  double oursSeconds = 0, theirsSeconds = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    const auto t0 = Clock::now();
    {
      QPainter p(&image);
      p.scale(0.1, 0.1);
      platform::PlayEmf(page, p);
    }
    const auto t1 = Clock::now();
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.scale(0.1, 0.1);
      PaintSegments(p);
    }
    const auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  Report(state, oursSeconds, theirsSeconds, "player_segments_per_s", "painter_segments_per_s");
}
BENCHMARK(PlayerOntoImage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

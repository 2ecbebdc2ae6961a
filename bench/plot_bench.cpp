// Plotting through the print pass (menu 342) against Qt drawing the same
// lines once onto a PDF writer.
// - PlotPenByPen: 1,000,000 short lines on 8 pens plotted pen by pen to a
//   file printer; target: at most 3 times QPainter on a QPdfWriter.
// - PlotSinglePass: the same with the single-pass switch; at most 1.5 times.
// - RedrawStamping: 100,000 texts without a stamp word drawn with stamping
//   on and off; target: at most 1.05 times.
// Each reports lines (or texts) per second and the ratio.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "commands/command_state.h"
#include "shell/command_states.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "display/drawing_surface.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "line_drawing.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/plotter/print_pass.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_routines.h"
#include "plotting/stamps/plot_stamper.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 1'000'000;
constexpr int kPens = 8;
constexpr int kTexts = 100'000;

QApplication& App() {
  static int argc = 1;
  static char name[] = "plot_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

struct PlotDrawing {
  bench::LineDrawing d;
  std::string folder;
  bool ok = false;
};

PlotDrawing& Drawing() {
  static PlotDrawing& p = *new PlotDrawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return p;
  ready = true;
  App();
  if (!addrSpcCreate("plot_bench", &p.d.space, &p.d.stream)) return p;
  SetActiveAddrSpace(&p.d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  if (!bench::AddLayers(p.d.layers, 1)) return p;
  // Eight colours in turn, one pen each.
  const int perPen = kLines / kPens;
  for (int pen = 0; pen < kPens; ++pen) {
    StateRec.props.color = 1 + pen;
    std::vector<lgl_addr> one{p.d.layers[0]};
    p.d.added += bench::AddGridLines(one, perPen, [](EntRecord&, int) {});
  }
  for (int c = 1; c <= 255; ++c) ColorPens.pens[c - 1] = c <= kPens ? c : 0;
  p.folder = QDir::tempPath().toStdString() + "/krvn_plot_bench";
  QDir().mkpath(QString::fromStdString(p.folder));
  platform::FilePrinterSpec spec;
  spec.name = "Bench Printer";
  spec.folder = p.folder;
  spec.papers = {{8, "A3", 2970, 4200}};
  spec.resolution = 600;
  platform::RegisterFilePrinter(spec);
  platform::RefreshPrinterList();
  int32_t index = -1;
  FindPrinter("Bench Printer", index);
  SetSetupPrinterName("Bench Printer");
  // The command machine with its root, as a drawing window has it.
  RegisterCommandStates();
  RegisterPlotterStates();
  mstate_clear();
  menu_enter(0);
  p.ok = p.d.added == kLines;
  return p;
}

// One plot of the whole grid through menu 342; seconds.
double PlotOnce() {
  const auto t0 = Clock::now();
  StartPrintJob(false, false);
  Sub342Request q{};
  int32_t next = 0;
  const double paperW = 42.0 / 2.54 * 32, paperH = 29.7 / 2.54 * 32;
  menuSub342(0, point{0, 0, 0}, point{paperW, paperH, 0}, point{0, 0, 0}, point{1000, 1000, 0}, point{0, 0, 0}, 0,
             0, &q, &next);
  menu_enter(next);
  EndPrintJob();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Qt alone: the same lines once onto a PDF writer.
double QtOnce() {
  PlotDrawing& p = Drawing();
  const auto t0 = Clock::now();
  QPdfWriter w(QString::fromStdString(p.folder + "/qt.pdf"));
  w.setResolution(600);
  QPainter painter(&w);
  const double k = 9000.0 / 1000.0;
  const int perPen = kLines / kPens;
  for (int pen = 0; pen < kPens; ++pen) {
    painter.setPen(QPen(QColor::fromRgb((pen * 0x2F1B37u) & 0xFFFFFF), 1 + pen));
    for (int i = 0; i < perPen; ++i) {
      const double x = i % 1000, y = i / 1000;
      painter.drawLine(QLineF(x * k, y * k, (x + 0.5) * k, (y + 0.5) * k));
    }
  }
  painter.end();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Plot(benchmark::State& state, bool singlePass, double target) {
  if (!Drawing().ok) {
    state.SkipWithError("drawing not made");
    return;
  }
  SetActiveAddrSpace(&Drawing().d.space);
  SetPlotterSinglePass(singlePass);
  double ours = 0, qt = 0;
  for (auto _ : state) {
    ours += PlotOnce();
    qt += QtOnce();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lines_per_s"] = kLines * n / ours;
  state.counters["qt_lines_per_s"] = kLines * n / qt;
  state.counters["ratio"] = ours / qt;
  state.counters["target"] = target;
}

void PlotPenByPen(benchmark::State& state) { Plot(state, false, 3.0); }
void PlotSinglePass(benchmark::State& state) { Plot(state, true, 1.5); }

// 100,000 texts without a stamp word in a window; every redraw asks the
// expander about each text.
struct TextDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::unique_ptr<DrawingSurface> surface;
  bool ok = false;
};

TextDrawing& Texts() {
  static TextDrawing& d = *new TextDrawing;
  static bool ready = false;
  if (ready) return d;
  ready = true;
  App();
  if (!addrSpcCreate("stamp_bench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  LyrRecord layer;
  if (lyr_new(layer) != 0) return d;
  SetSavevarCurrentLayer(layer.addr);
  uint32_t r = 777;
  EntRecord e;
  for (int i = 0; i < kTexts; ++i) {
    ent_init(e, kEntText);
    r = r * 1103515245u + 12345u;
    const double x = (r >> 8) % 1700;
    r = r * 1103515245u + 12345u;
    const double y = (r >> 8) % 1060;
    e.text.p1 = point{x, y, 0};
    e.text.size = 12;
    char s[24];
    std::snprintf(s, sizeof s, "ROOM %06d", i);
    e.text.text.set(s);
    if (!ent_add2lyr(e, StateRec.props, layer.addr)) return d;
  }
  d.surface = std::make_unique<DrawingSurface>(1920, 1080, 0xffffff);
  d.ok = true;
  return d;
}

double RedrawOnce(TextDrawing& d) {
  dl_clear(*d.surface->display_list);
  const auto t0 = Clock::now();
  dwg_redraw(1, false, false);
  benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void RedrawStamping(benchmark::State& state) {
  TextDrawing& d = Texts();
  if (!d.ok) {
    state.SkipWithError("drawing not made");
    return;
  }
  SetActiveAddrSpace(&d.space);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, 1920, 1080);
  view_clip_select(1);
  view_setup();
  RedrawOnce(d);  // fonts and caches loaded before anything is timed
  double on = 0, off = 0;
  bool onFirst = true;
  for (auto _ : state) {
    // Turn about which goes first, so that neither pays for the other.
    for (int k = 0; k < 2; ++k) {
      const bool stamping = (k == 0) == onFirst;
      GetPlotStamper().SetEnabled(stamping);
      (stamping ? on : off) += RedrawOnce(d);
    }
    onFirst = !onFirst;
  }
  SetActiveSurface(nullptr);
  const double n = static_cast<double>(state.iterations());
  state.counters["texts_per_s"] = kTexts * n / on;
  state.counters["texts_per_s_unstamped"] = kTexts * n / off;
  state.counters["ratio"] = on / off;
  state.counters["target"] = 1.05;
}

BENCHMARK(PlotPenByPen)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlotSinglePass)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RedrawStamping)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

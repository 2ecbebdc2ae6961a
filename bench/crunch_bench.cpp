// Reduced copies of a drawing of 1,000,000 lines on 100 layers, against the
// save of the same drawing (the flush of header and dirty pages, then the
// working file written over the drawing file). File crunch keeps every other
// layer (50) and writes the copy to a file; the purge in place keeps every
// layer, as the closing save does with the automatic switches off, and puts
// the copy in place of the drawing. The counter x_save is the quickest of three copies
// over the quickest of three saves; the target for File crunch is 2 or less.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "line_drawing.h"
#include "temp_folder.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "files/file_compressor.h"
#include "files/file_crunch.h"
#include "files/new_drawing.h"
#include "files/save_drawing.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using krvn::bench::AddGridLines;
using krvn::bench::AddLayers;
using krvn::bench::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 100;
constexpr int kLines = 1000000;

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "crunch_bench";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The drawing in its working file, made once; its name stays the same when
// a purge in place replaces its record.
const std::string& TheDrawing() {
  static std::string work;
  if (!work.empty()) return work;
  EnsureApplication();
  work = TempFolder() + "lines.kvw";
  if (!NewDrawingSpace() || CreateDrawingFile(work) != 0 || InitDrawingState(false) != 0) std::abort();
  ss_resetall(SelSetTable);
  entprops_init(StateRec.props);
  std::vector<lgl_addr> layers;
  if (!AddLayers(layers, kLayers)) std::abort();
  if (AddGridLines(layers, kLines, [](const EntRecord&, int) {}) != kLines) std::abort();
  if (!FlushDrawing(true)) std::abort();
  return work;
}

// The quickest of three saves of the drawing as it is now.
double SaveSeconds() {
  const std::string target = TempFolder() + "saved.kvd";
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    if (!FlushDrawing(true) || !GetFileCompressor().Compress(ActiveAddrSpace()->fileName, target, 0)) std::abort();
    best = std::min(best, Seconds(t0));
  }
  return best;
}

void BM_CrunchHalfTheLayers(benchmark::State& state) {
  TheDrawing();
  const double save = SaveSeconds();
  const std::string target = TempFolder() + "crunched.kvd";
  double perCrunch = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TfFileCrunch f;
    f.FillLists();
    for (size_t i = 0; i < f.layers.size(); ++i) f.SetLayerTicked(static_cast<int32_t>(i), i % 2 == 0);
    if (f.WriteReducedCopy(target) != 1) state.SkipWithError("crunch failed");
    perCrunch = std::min(perCrunch, Seconds(t0));
  }
  state.counters["save_ms"] = save * 1e3;
  state.counters["x_save"] = perCrunch / save;
}

void BM_PurgeInPlaceEveryLayer(benchmark::State& state) {
  TheDrawing();
  const double save = SaveSeconds();
  double perPurge = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TfFileCrunch f;
    f.FillLists();
    if (f.WriteReducedCopy("") != 1 || !f.Exchanged()) state.SkipWithError("purge failed");
    perPurge = std::min(perPurge, Seconds(t0));
  }
  state.counters["save_ms"] = save * 1e3;
  state.counters["x_save"] = perPurge / save;
}

BENCHMARK(BM_CrunchHalfTheLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PurgeInPlaceEveryLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

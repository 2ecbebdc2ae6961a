// Writes a drawing file of many short lines in the program's own format, as
// the program's New and Save make it:
//
//   krvn_big_drawing FILE.kvd [LINES] [SEED]
//
// LINES (default 10,000,000) lines 2 to 40 pixels long at the scale list's
// 1" = 1', any direction, start anywhere in a square sized so that a view
// at that scale of a 1920 x 1080 window shows about 10,000 of them. They go
// round-robin to 100 layers of seven colours. The drawing opens at that
// view, at the square's centre.
//
// Run it from the build's bin folder's copy (the program's support tree lies
// beside it). Ten million lines take several GB while they are made: run it
// under the shared lock, flock /tmp/krvn-10m.lock.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <QtGui/QGuiApplication>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "platform/paths.h"
#include "shell/startup.h"

namespace {

using namespace krvn;

constexpr int kLayers = 100;
constexpr int kDetailEntry = 14;  // 1" = 1'
constexpr double kShownPerView = 10000;

int Fail(const std::string& what) {
  std::fprintf(stderr, "krvn_big_drawing: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: krvn_big_drawing FILE.kvd [LINES] [SEED]\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  const long lines = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000000L;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 20261220u;
  if (lines < 1 || lines > 100000000L) return Fail("LINES must lie in 1 to 100,000,000");

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  ResetGlobalState();
  InstallProgramServices();
  std::string missing;
  if (!SettleProgramFolder(missing) || !PrepareSession(missing)) return Fail("the installation: " + missing);

  const std::string work = platform::FromNativePath(out.string() + ".kvw");
  if (!CreateNewDrawing(work)) return Fail("no new drawing could be made");
  std::vector<lgl_addr> layers{SavevarCurrentLayer()};
  for (int i = 1; i < kLayers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return Fail("no layer could be made");
    r.on = 1;
    r.color = 1 + i % 7;
    lyr_put(r);
    layers.push_back(r.addr);
  }

  // The new drawing's scale list gives the view's pixels per unit.
  const double scale = ScaleEntryFactor(kDetailEntry);
  if (!(scale > 0)) return Fail("the scale list has no 1\" = 1'");
  const double viewW = 1920 / scale, viewH = 1080 / scale;
  const double side = std::sqrt(static_cast<double>(lines) / kShownPerView * viewW * viewH);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> xy(0, side), len(2 / scale, 40 / scale), dir(0, 6.283185307179586);
  EntRecord e;
  for (long i = 0; i < lines; ++i) {
    ent_init(e, kEntLine);
    const double x = xy(rng), y = xy(rng), a = dir(rng), l = len(rng);
    e.line.p1 = point{x, y, 0};
    e.line.p2 = point{x + l * std::cos(a), y + l * std::sin(a), 0};
    StateRec.props.color = 1 + static_cast<int32_t>(i % kLayers) % 7;
    if (!ent_add2lyr(e, StateRec.props, layers[static_cast<size_t>(i % kLayers)]))
      return Fail("line " + std::to_string(i) + " could not be stored");
    if ((i + 1) % 1000000 == 0) std::fprintf(stderr, "%ld lines\n", i + 1);
  }

  ScaleTable.currentIndex = kDetailEntry;
  ScaleTable.currentFactor = ScaleEntryFactor(kDetailEntry);
  ScaleTable.cornerX = side / 2 - viewW / 2;
  ScaleTable.cornerY = side / 2 - viewH / 2;

  const std::string file = platform::FromNativePath(out.string());
  const bool saved = FlushDrawing(true) && WriteDrawingFile(file, work, false) == 1;
  addrSpcClose(ActiveAddrSpace(), false, true);
  if (!saved) return Fail("the drawing could not be saved to " + out.string());
  std::printf("%s: %ld lines in a square of %.0f units\n", out.string().c_str(), lines, side);
  return 0;
}

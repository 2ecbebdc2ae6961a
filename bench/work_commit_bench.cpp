// What keeping the working file whole across a crash costs a command: the
// journal of committed page images written as the page ring evicts pages,
// and the commit the drawing window makes once a command has ended (the
// header and every dirty page written, the journal's images dropped). The
// drawing is a working file of 100,000 or 1,000,000 lines on one layer with
// the program's page ring; the command is a Move of a window's selection as
// the Move command makes it once the selection is made (one line, or a row
// of a thousand), each time another part of the drawing, on a headless plan
// view. BM_Move runs the command as the program did before, with no
// journal; BM_MoveCommitted with the journal and a commit after each command.
// Counters: command_ms (the command, journal writes included), journal_ms
// (the part of it the journal took to keep images), commit_ms (the commit
// alone), kept_in_command and dirty_at_commit (pages per command), and
// cost_share: the journal's and the commit's time over the edit's own, the
// command less its journal time in the same run. Taken within one run, the
// share does not move with the load other programs put on the machine, as
// a difference of two runs' command times does by more than the share
// itself; it must stay below 0.05 at 1,000,000 lines. BM_Move's command_ms
// shows what the edit cost without the journal at all. BM_MoveSynced adds
// an fdatasync of the working file and of the journal after each commit:
// sync_ms is what making the commit last through a power cut would cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/shared_ops.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/drawing_init.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/work_journal.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "edit2d/move.h"
#include "files/new_drawing.h"
#include "files/save_drawing.h"
#include "line_drawing.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000;
constexpr int kHeight = 1000;

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "work_commit_bench";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
}

std::string TempFolder() {
  static std::string folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "krvnbench-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    return platform::FromNativePath(t) + "\\";
  }();
  return folder;
}

double Ms(Clock::time_point t0, Clock::time_point t1) {
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

struct Drawing {
  std::string work;
  std::unique_ptr<DrawingSurface> surface;
};

// A working file of `lines` lines, flushed whole, with or without its
// journal; the active drawing.
std::unique_ptr<Drawing> Make(int lines, bool journal) {
  EnsureApplication();
  InstallDisplayHooks();
  auto d = std::make_unique<Drawing>();
  d->work = TempFolder() + "lines" + std::to_string(lines) + (journal ? "j" : "") + ".kvw";
  if (!NewDrawingSpace() || CreateDrawingFile(d->work) != 0 || InitDrawingState(false) != 0) std::abort();
  ss_resetall(SelSetTable);
  entprops_init(StateRec.props);
  std::vector<lgl_addr> layers;
  if (!bench::AddLayers(layers, 1)) std::abort();
  if (bench::AddGridLines(layers, lines, [](const EntRecord&, int) {}) != lines) std::abort();
  if (!FlushDrawing(true)) std::abort();
  if (journal && !addrSpcStartJournal(ActiveAddrSpace(), TempFolder() + "lines.kvd")) std::abort();
  d->surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  SetActiveSurface(d->surface.get());
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();
  SetSvViewMode(0);
  return d;
}

void Drop(std::unique_ptr<Drawing>& d) {
  SetActiveSurface(nullptr);
  TKVAddrSpace* space = ActiveAddrSpace();
  addrSpcClose(space, false, true);
  SetActiveAddrSpace(nullptr);
  delete space;
  d.reset();
}

// The selection of command k: one line, or the row of a thousand, each
// time in another row of the drawing.
ModeRecord Selection(int lines, int selected, int64_t k) {
  const int rows = lines / 1000;
  const double y = static_cast<double>((k * 37) % rows);
  const double x = selected == 1 ? static_cast<double>((k * 101) % 1000) : -1.0;
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  mode_box_pt(m, point{x - 0.1, y - 0.1, 0}, point{selected == 1 ? x + 0.6 : 1001.0, y + 0.6, 0});
  return m;
}

void Run(benchmark::State& state, bool journal, bool synced = false) {
  const int lines = static_cast<int>(state.range(0));
  const int selected = static_cast<int>(state.range(1));
  auto d = Make(lines, journal);
  // Another descriptor of each file syncs the same data.
  platform::FileDescriptor workFd, journalFd;
  if (synced) {
    workFd = platform::OpenFile(platform::ToNativePath(d->work), platform::FileAccess::Read);
    journalFd = platform::OpenFile(platform::ToNativePath(WorkJournalName(d->work)), platform::FileAccess::Read);
    if (!workFd.valid() || !journalFd.valid()) std::abort();
  }
  // Selected from once, as a drawing a user works in has been.
  {
    ModeRecord m = Selection(lines, 1000, 0);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) ent_next(a, e, m);
  }
  double command = 0, commit = 0, kept = 0, dirty = 0, keeping = 0, sync = 0;
  int64_t k = 0, moved = 0;
  for (auto _ : state) {
    ModeRecord m = Selection(lines, selected, k);
    const double dx = (k / 37) % 2 == 0 ? 0.001 : -0.001;
    const auto t0 = Clock::now();
    moved += MoveSelection(m, point{dx, 0.0, 0.0}, false);
    const auto t1 = Clock::now();
    auto t2 = t1;
    if (journal) {
      TKVAddrSpace* space = ActiveAddrSpace();
      kept += space->journal->KeptPages();
      keeping += static_cast<double>(space->journal->KeepingNanoseconds()) / 1e6;
      for (int32_t f = 0; f < space->frameCount; ++f) dirty += space->frameDirty[static_cast<size_t>(f)] != 0;
      t2 = Clock::now();
      if (!CommitDrawing()) state.SkipWithError("commit failed");
      const auto t3 = Clock::now();
      commit += Ms(t2, t3);
      if (synced) {
        if (::fdatasync(workFd.get()) != 0 || ::fdatasync(journalFd.get()) != 0) state.SkipWithError("sync failed");
        sync += Ms(t3, Clock::now());
      }
    }
    command += Ms(t0, t1);
    ++k;
  }
  const double n = static_cast<double>(k);
  state.counters["command_ms"] = command / n;
  state.counters["selected"] = static_cast<double>(moved) / n;
  if (journal) {
    state.counters["commit_ms"] = commit / n;
    state.counters["journal_ms"] = keeping / n;
    // Pages whose committed image the command's own evictions kept, and
    // the dirty pages the commit then writes (each also kept first, when
    // it was not yet).
    state.counters["kept_in_command"] = kept / n;
    state.counters["dirty_at_commit"] = dirty / n;
    if (command > keeping) state.counters["cost_share"] = (keeping + commit) / (command - keeping);
    if (synced) state.counters["sync_ms"] = sync / n;
  }
  Drop(d);
}

void BM_Move(benchmark::State& state) { Run(state, false); }
void BM_MoveCommitted(benchmark::State& state) { Run(state, true); }
void BM_MoveSynced(benchmark::State& state) { Run(state, true, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"lines", "selected"});
  for (const int lines : {100000, 1000000})
    for (const int selected : {1, 1000}) b->Args({lines, selected});
  b->Iterations(200)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Move)->Apply(Sizes);
BENCHMARK(BM_MoveCommitted)->Apply(Sizes);
BENCHMARK(BM_MoveSynced)->Apply(Sizes);

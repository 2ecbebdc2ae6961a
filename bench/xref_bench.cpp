// Opening a drawing that holds 100 instances of one referenced drawing of
// 100,000 lines, against opening the referenced drawing alone. The holder
// binds the referenced file once (one entry, one swap file); the counter
// vs_alone is the holder's open time over the referenced drawing's own, and
// the target is 1.3 or less. (The clipped redraw of the holder is measured
// with the display's redraw benchmark once clipped instances are drawn
// there.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/xref_attributes.h"
#include "files/xref_hooks.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kInstances = 100;

std::string TempFolder() {
  static std::string folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "krvnxref-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    return platform::FromNativePath(t) + "\\";
  }();
  return folder;
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

XrefFileHooks& Hooks() {
  static XrefFileHooks hooks;
  return hooks;
}
TXRefAddrSpcList& List() {
  static TXRefAddrSpcList list;
  return list;
}

// Writes the active space's working file to name and closes the space.
void SaveAndClose(const std::string& work, const std::string& name) {
  if (!FlushDrawing(true) || !GetFileCompressor().Compress(work, name, 0)) std::abort();
  addrSpcClose(ActiveAddrSpace(), false, true);
  FreeDrawingSpace();
}

void NewSpace(const std::string& work) {
  // A fresh drawing state: the holder must not inherit the chains of the
  // referenced drawing made before it.
  if (!NewDrawingSpace() || CreateDrawingFile(work) != 0 || InitDrawingState(false) != 0) std::abort();
  ss_resetall(SelSetTable);
  entprops_init(StateRec.props);
  LyrRecord r;
  if (lyr_new(r) != 0) std::abort();
  SetSavevarCurrentLayer(r.addr);
}

struct Files {
  std::string referenced, holder;
};

const Files& TheFiles() {
  static Files f;
  if (!f.referenced.empty()) return f;
  SetFileHooks(&Hooks());
  SetCurrentXRefList(&List());
  f.referenced = TempFolder() + "REF.kvd";
  f.holder = TempFolder() + "HOLDER.kvd";
  NewSpace(TempFolder() + "ref.kvw");
  EntRecord e;
  for (int i = 0; i < kLines; ++i) {
    ent_init(e, kEntLine);
    const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
    e.line.p1 = point{x, y, 0.0};
    e.line.p2 = point{x + 0.5, y + 0.5, 0.0};
    if (!ent_add(e)) std::abort();
  }
  SaveAndClose(TempFolder() + "ref.kvw", f.referenced);

  NewSpace(TempFolder() + "holder.kvw");
  List().SetDrawingName(f.holder);
  for (int i = 0; i < kInstances; ++i) {
    EntRecord x;
    ent_init(x, kEntXRef);
    x.xref.xrefpath.set(FileNameOf(f.referenced));
    x.xref.xrefidx = List().LoadAddrSpc(f.referenced, 0);
    mat4 m = x.matrix;
    m.m[3][0] = 1200.0 * (i % 10);
    m.m[3][1] = 200.0 * (i / 10);
    x.matrix = m;
    if (!ent_add(x)) std::abort();
    XrefAtrAddText(x, kXrefPathAtr, xref_storedpath(f.referenced), kAtrLongString);
    xref_default_layers(x);
    xref_extents(x, true);
  }
  SaveAndClose(TempFolder() + "holder.kvw", f.holder);
  List().Clear();
  return f;
}

// One open of the file; the entries its references took.
double OpenOnce(const std::string& file, int32_t& entries, bool& ok) {
  List().Clear();
  List().SetDrawingName(file);
  const std::string work = TempFolder() + "opened.kvw";
  const auto t0 = Clock::now();
  ok = LoadDrawing(file, work, true, true);
  const double s = Seconds(t0);
  entries = List().Count();
  if (TKVAddrSpace* opened = ActiveAddrSpace()) {
    if (opened->isSetUp) addrSpcClose(opened, false, false);
    FreeDrawingSpace();
  }
  List().Clear();
  platform::DeleteFile(work);
  return s;
}

double g_alone = 0.0;

void BM_OpenReferencedAlone(benchmark::State& state) {
  const Files& f = TheFiles();
  double total = 0.0;
  for (auto _ : state) {
    int32_t entries = 0;
    bool ok = false;
    total += OpenOnce(f.referenced, entries, ok);
    if (!ok) state.SkipWithError("open failed");
  }
  g_alone = total / static_cast<double>(state.iterations());
}

void BM_OpenHolder(benchmark::State& state) {
  const Files& f = TheFiles();
  double total = 0.0;
  int32_t entries = 0;
  for (auto _ : state) {
    bool ok = false;
    total += OpenOnce(f.holder, entries, ok);
    if (!ok) state.SkipWithError("open failed");
  }
  const double perOpen = total / static_cast<double>(state.iterations());
  // Entry 0 is the placeholder: one more means the file was bound once.
  state.counters["entries"] = static_cast<double>(entries);
  if (g_alone > 0.0) state.counters["vs_alone"] = perOpen / g_alone;
}

BENCHMARK(BM_OpenReferencedAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenHolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Opening a drawing that holds 100 instances of one referenced drawing of
// 100,000 lines, against opening the referenced drawing alone. The holder
// binds the referenced file once (one entry, one swap file); the counter
// vs_alone is the holder's open time over the referenced drawing's own, and
// the target is 1.3 or less. The holder's 100 instances are then drawn
// through the pipeline into a counting sink, unclipped and clipped to 1% of
// their extents (a tenth of each side, about the middle); vs_unclipped is
// the clipped redraw's time over the unclipped one, target 0.1 or less.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/display_hooks.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/xref_attributes.h"
#include "files/xref_hooks.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "geometry/matrix.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kInstances = 100;

std::string TempFolder() { return bench::TempFolder("krvnxref"); }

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

// ---- redraw of the holder ------------------------------------------------------------

uint8_t CountSegment(void* owner, point, point, int32_t, int32_t, int32_t) {
  ++*static_cast<int64_t*>(owner);
  return 1;
}

// The holder opened once and kept open for the redraws, its instances read.
std::vector<EntRecord>& OpenHolder() {
  static std::vector<EntRecord> instances;
  static bool opened = false;
  if (opened) return instances;
  opened = true;
  InstallDisplayHooks();
  const Files& f = TheFiles();
  List().Clear();
  List().SetDrawingName(f.holder);
  if (!LoadDrawing(f.holder, TempFolder() + "redraw.kvw", true, true)) std::abort();
  TKVAddrSpace* space = ActiveAddrSpace();
  LyrRecord l;
  for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
    EntRecord e;
    for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next)
      if (e.kind == kEntXRef) instances.push_back(e);
  }
  return instances;
}

// Clips every instance to the middle tenth of each side of its extents, or
// switches the clips off.
void ClipInstances(std::vector<EntRecord>& instances, bool on) {
  for (EntRecord& e : instances) {
    point lo{}, hi{};
    if (!XrefAtrPoint(e, "XREF-MIN", lo) || !XrefAtrPoint(e, "XREF-MAX", hi)) std::abort();
    const mat4 m = e.matrix;
    point a, b;
    pnt_xform(point{lo.x + 0.45 * (hi.x - lo.x), lo.y + 0.45 * (hi.y - lo.y), -1.0}, a, m);
    pnt_xform(point{lo.x + 0.55 * (hi.x - lo.x), lo.y + 0.55 * (hi.y - lo.y), 1.0}, b, m);
    XrefAtrSetInt(e, "KV-XCLIP_ON", on ? 1 : 0);
    XrefAtrSetPoint(e, "KV-XCLIP_MIN", a);
    XrefAtrSetPoint(e, "KV-XCLIP_MAX", b);
    EntRecord fresh;
    const lgl_addr at = e.addr;
    if (ent_get(fresh, at, false)) e = fresh;
  }
}

double RedrawOnce(const std::vector<EntRecord>& instances, int64_t& segments) {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.line_out = &CountSegment;
  c.owner = &segments;
  c.undo_track = 0;
  c.poll_break = 0;
  c.count_entities = 0;
  c.view_mode = 0;
  c.clip_cube = 0;
  mat4 ident;
  setident(ident);
  const auto t0 = Clock::now();
  for (const EntRecord& e : instances) draw_ent(c, e, -2, false, ident, &pipe_line_cb, &pipe_poly_cb);
  return Seconds(t0);
}

double g_unclipped = 0.0;

void BM_RedrawUnclipped(benchmark::State& state) {
  std::vector<EntRecord>& instances = OpenHolder();
  ClipInstances(instances, false);
  double total = 0.0;
  int64_t segments = 0;
  for (auto _ : state) total += RedrawOnce(instances, segments);
  g_unclipped = total / static_cast<double>(state.iterations());
  state.counters["segments"] = static_cast<double>(segments / state.iterations());
}

void BM_RedrawClipped(benchmark::State& state) {
  std::vector<EntRecord>& instances = OpenHolder();
  ClipInstances(instances, true);
  double total = 0.0;
  int64_t segments = 0;
  for (auto _ : state) total += RedrawOnce(instances, segments);
  const double perRedraw = total / static_cast<double>(state.iterations());
  state.counters["segments"] = static_cast<double>(segments / state.iterations());
  if (g_unclipped > 0.0) state.counters["vs_unclipped"] = perRedraw / g_unclipped;
}

BENCHMARK(BM_OpenReferencedAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenHolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawUnclipped)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawClipped)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

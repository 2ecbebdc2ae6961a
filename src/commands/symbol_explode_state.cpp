#include "commands/symbol_explode_state.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "layers_symbols/symbol_explode.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr int32_t kSymbolExplodeStateStepEnd = 0;
constexpr int32_t kSymbolExplodeStateStepSelect = 1;
constexpr int32_t kModeLines = 1;
constexpr int32_t kModePoints = 5;
constexpr int32_t kModeSymbols = 6;
constexpr int32_t kPromptExplode = -200;
constexpr int32_t kLevelExplode = -496;
constexpr uint8_t kSymbolExplodeStateSymTypeNoExplode = 1;
constexpr double kSamePoint = 1e-6;

constexpr int32_t FnSymbolExplodeState(int32_t n) { return n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11; }

// Where the pieces of one source go while its drawing is walked.
struct PieceSink {
  EntProps props;
  lgl_addr layer;
  bool points;
  bool failed = false;
  std::vector<point> seen;
};

bool Add(PieceSink& s, EntRecord& piece) {
  if (!ent_add2lyr(piece, s.props, s.layer)) {
    s.failed = true;
    return false;
  }
  Display().EntDrawDl(piece, 1, true);
  return true;
}

bool Seen(const PieceSink& s, const point& p) {
  for (auto it = s.seen.rbegin(); it != s.seen.rend(); ++it) {
    const double dx = it->x - p.x, dy = it->y - p.y, dz = it->z - p.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kSamePoint) return true;
  }
  return false;
}

void AddPoint(PieceSink& s, const point& p) {
  if (s.failed || Seen(s, p)) return;
  EntRecord e;
  ent_init(e, kEntPoint);
  e.marker.p1 = p;
  if (Add(s, e)) s.seen.push_back(p);
}

void VectorSink(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  auto& s = *static_cast<PieceSink*>(c.owner);
  if (s.failed) return;
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  if (s.points) {
    AddPoint(s, a);
    AddPoint(s, b);
    return;
  }
  EntRecord e;
  ent_init(e, kEntLine3D);
  e.line.p1 = a;
  e.line.p2 = b;
  Add(s, e);
}

void DeleteSource(const EntRecord& source, ExplodeRun& run) {
  if (run.failed) {
    run.stop = true;
    return;
  }
  ++run.sources;
  entname(run.lastName, 255, source, false, 0);
  EntRecord e;
  const lgl_addr at = source.addr;
  if (ent_get(e, at, false)) ent_del(e);
}

int32_t LayerMode() {
  const uint8_t bits = SavevarExplodeLayers();
  if (bits & 1) return kExplodeToCurrentLayer;
  if (bits & 2) return kExplodeToInstanceLayer;
  return kExplodeToMatchingLayer;
}

void LabelsSymbolExplodeState() {
  const int32_t mode = SvExplodeMode();
  Lblsinit();
  if (mode == 2) lblsetti(7, -539, SvExplodeQuadSplit());
  if (mode == kModeSymbols) lblsetti(7, 1427, SavevarExplodeGroupEnds());
  const int32_t modeLabels[] = {-118, -119, -369, -370, -465, -481};
  for (int32_t i = 0; i < 6; ++i) lblsetti(8 + i, modeLabels[i], mode == i + 1);
  if (mode == kModeSymbols) {
    const uint8_t bits = SavevarExplodeLayers();
    lblsetti(14, 1275, (bits & 1) != 0);
    lblsetti(15, 1276, (bits & 2) != 0);
    lblsetti(16, 1277, (bits & 4) != 0);
    lblsetti(17, -482, !SavevarExplodeKeepsAttrTexts());
    lblsetti(18, -518, SavevarExplodeKeepMaterial());
    if (SvSymbolLayerMode() != 0) lblsetti(19, -568, !SavevarSymbolLayerFilter());
  }
  Lblseti(20, 233);
}

void ToggleSymbolExplodeState(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

void KeySymbolExplodeState(SymbolExplodeStateRec& s, int32_t key) {
  const int32_t mode = SvExplodeMode();
  const int32_t modeMessages[] = {-232, -233, -1250, -1251, -1256, -1305};
  for (int32_t i = 0; i < 6; ++i) {
    if (key == FnSymbolExplodeState(8 + i)) {
      SetSvExplodeMode(i + 1);
      wrterri(modeMessages[i], false);
      return;
    }
  }
  switch (key) {
    case FnSymbolExplodeState(7):
      if (mode == 2) ToggleSymbolExplodeState(SvExplodeQuadSplit, SetSvExplodeQuadSplit, -1847, -1848);
      else if (mode == kModeSymbols) ToggleSymbolExplodeState(SavevarExplodeGroupEnds, SetSavevarExplodeGroupEnds, 5132, 5133);
      break;
    case FnSymbolExplodeState(14): SetSavevarExplodeLayers(1); wrterri(4276, false); break;
    case FnSymbolExplodeState(15): SetSavevarExplodeLayers(2); wrterri(4826, false); break;
    case FnSymbolExplodeState(16): SetSavevarExplodeLayers(4); wrterri(4277, false); break;
    case FnSymbolExplodeState(17):
      if (mode == kModeSymbols) ToggleSymbolExplodeState(SavevarExplodeKeepsAttrTexts, SetSavevarExplodeKeepsAttrTexts, -1306, -1307);
      break;
    case FnSymbolExplodeState(18):
      if (mode == kModeSymbols) ToggleSymbolExplodeState(SavevarExplodeKeepMaterial, SetSavevarExplodeKeepMaterial, -1640, -1641);
      break;
    case FnSymbolExplodeState(19):
      if (mode == kModeSymbols && SvSymbolLayerMode() != 0)
        ToggleSymbolExplodeState(SavevarSymbolLayerFilter, SetSavevarSymbolLayerFilter, -1884, -1885);
      break;
    case kKeyExitCode: s.step = kSymbolExplodeStateStepEnd; break;
    default: break;
  }
}

// The selection's entities before anything changes: the pieces of one
// source (inner instances among them) are not exploded in the same run.
std::vector<lgl_addr> SelectedSymbolExplodeState(ModeRecord& mode, bool instancesOnly) {
  mode_lyrlocked(mode, false);
  if (instancesOnly) mode_enttype(mode, kEntSymbol);
  std::vector<lgl_addr> out;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (!instancesOnly || e.kind == kEntSymbol) out.push_back(e.addr);
  }
  return out;
}

void Run(SymbolExplodeStateRec& s) {
  const int32_t mode = SvExplodeMode();
  ExplodeRun run;
  UndoSetStopPoint(GetCurrentUndoBuf());
  Display().ShowBusyCursor(true);
  lyr_endgroup(SavevarCurrentLayer());
  const std::vector<lgl_addr> sources = SelectedSymbolExplodeState(s.mode, mode == kModeSymbols);
  mat4 ident;
  setident(ident);
  for (const lgl_addr& a : sources) {
    if (run.stop) break;
    EntRecord e;
    if (!ent_get(e, a, false)) continue;
    if (mode == kModeSymbols) ExplodeSymbolInstance(e, ident, run);
    else if (mode == kModeLines || mode == kModePoints) ExplodeOneEntity(e, mode == kModePoints, run);
  }
  lyr_endgroup(SavevarCurrentLayer());
  Display().ShowBusyCursor(false);
  if (run.sources == 1)
    ShowErrorMsgNoStr(-kMsgExplodedOne, run.lastName);
  else
    ShowErrorMsgNoNum(run.sources);
}

int32_t ShowSymbolExplodeState(SymbolExplodeStateRec& s) {
  if (s.step != kSymbolExplodeStateStepSelect) return kResultDone;
  LabelsSymbolExplodeState();
  wrtlvli(kLevelExplode);
  int32_t next = kResultDone;
  callSelEntsMsg(kPromptExplode, &s.mode, s.fence, &s.request, &next);
  return next;
}

}  // namespace

bool ExplodeSymbolInstance(const EntRecord& instance, const mat4& X, ExplodeRun& run) {
  SymRec def;
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  if (!space || !sym_getin(space, def, instance.sym.symaddr, false)) return false;
  const bool ok = sym_explode(instance, X, LayerMode(), false, false, true);
  if (ok) {
    DeleteSource(instance, run);
  } else {
    run.failed = true;
    Display().EntDrawDl(instance, 1, true);
  }
  return ok;
}

void ExplodeOneEntity(const EntRecord& source, bool pointsMode, ExplodeRun& run) {
  const int32_t kind = source.kind;
  if (kind == kEntXRef) return;
  if (kind == kEntSymbol) {
    SymRec def;
    TKVAddrSpace* space = AddrSpaceFromId(source.space);
    if (space && sym_getin(space, def, source.sym.symaddr, false) && def.symtype == kSymbolExplodeStateSymTypeNoExplode) return;
  }
  Display().EntDrawDl(source, 0, true);
  PieceSink sink;
  ent_getprops(sink.props, source);
  sink.layer = source.layer;
  sink.points = pointsMode;
  PipeCtx c;
  pipe_ctx_draw(c);
  c.undo_track = 0;
  c.owner = &sink;
  mat4 ident;
  setident(ident);
  draw_ent(c, source, -2, false, ident, &VectorSink, &pipe_null_point);
  run.failed = sink.failed;
  DeleteSource(source, run);
  lyr_endgroup(source.layer);
}

int32_t SymbolExplodeState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymbolExplodeStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<SymbolExplodeStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kSymbolExplodeStateStepSelect;
      if (SvExplodeMode() < 1 || SvExplodeMode() > 6) SetSvExplodeMode(2);
      if (SavevarExplodeLayers() == 0) SetSavevarExplodeLayers(1);
      break;
    case kActionCancel: s.step = kSymbolExplodeStateStepEnd; break;
    default:
      if (s.request.result == 0) Run(s);
      else if (s.request.result == 2) KeySymbolExplodeState(s, s.request.key);
      break;
  }
  return ShowSymbolExplodeState(s);
}

void RegisterSymbolExplodeStates() { RegisterStateProc(kMenuExplode, &SymbolExplodeState); }

}  // namespace krvn

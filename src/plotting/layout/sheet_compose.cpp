#include "plotting/layout/sheet_compose.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "layers_symbols/symbol_explode.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/redraw.h"
#include "files/xref_attributes.h"
#include "files/xref_bind.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/layer_views.h"
#include "layers_symbols/symbol_create.h"
#include "database/symbol_table.h"
#include "database/xref_clip_boundary.h"
#include "plotting/layout/layout_view_edits.h"
#include "plotting/layout/layout_views.h"
#include "plotting/plot_scale_paper.h"

namespace krvn {

namespace {

constexpr int32_t kLabelSheet = 941;
constexpr int32_t kComposeViewGuard = 100'000;
constexpr int32_t kClipChunkGuard = 1000;
constexpr double kNoHeightReach = 1e30;

// The screen's factor of the scale index (a size value that grows with
// the scale); the drawing's plot scale for an index past the table, 1 when
// that is unusable too.
double ScaleFactorOf(int32_t index) {
  double s = ScaleEntryFactor(index);
  if (!(std::isfinite(s) && s > 0)) s = ScaleEntryFactor(SavevarPlotScaleIndex());
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

std::vector<ViewRecord> LayoutViewsOf(int32_t sheet) {
  std::vector<ViewRecord> out;
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kComposeViewGuard && view_get(v, at); ++guard) {
    const lgl_addr next = v.next;
    at = next;
    if (IsLayoutViewOf(v, sheet)) out.push_back(v);
  }
  return out;
}

// The display, the layers' on switches and the current layer, put back
// however composition ends.
class SavedDisplay {
 public:
  SavedDisplay() : current_(SavevarCurrentLayer()) {
    view_init(view_);
    view_fromcurr(view_);
    for (lgl_addr a = lyr_first(); !isnil(a) && layers_.size() < static_cast<size_t>(LayerLimit); a = lyr_next(a))
      layers_.emplace_back(a, lyr_ison(a));
  }
  ~SavedDisplay() {
    for (const auto& [a, on] : layers_)
      if (lyr_ison(a) != on) lyr_seton(a, on, false);
    lyr_setcurr(current_, false, false);
    view_apply(view_, false);
    LayerSymbolWindows().RefreshLayerManager();
  }
  SavedDisplay(const SavedDisplay&) = delete;
  SavedDisplay& operator=(const SavedDisplay&) = delete;

 private:
  ViewRecord view_;
  std::vector<std::pair<lgl_addr, bool>> layers_;
  lgl_addr current_;
};

// The instances exploded for a view leave set 13 and lose their skip mark
// on every way out, so no later walk passes over them.
struct ExplodedMarksCleared {
  ExplodedMarksCleared() { ss_clearunused(); }
  ~ExplodedMarksCleared() { ss_clearunused(); }
};

// A self-reference's matrix is the identity while its symbol is made; it
// gets its own back on every way out.
class MatrixHeldAtIdentity {
 public:
  explicit MatrixHeldAtIdentity(const EntRecord& inst) {
    // Copied out first: the record is packed.
    const lgl_addr addr = inst.addr;
    const mat4 matrix = inst.matrix;
    addr_ = addr;
    matrix_ = matrix;
    EntRecord e;
    if (!ent_get(e, addr_, false)) return;
    mat4 identity;
    setident(identity);
    e.matrix = identity;
    held_ = ent_update(e);
  }
  ~MatrixHeldAtIdentity() {
    EntRecord e;
    if (!held_ || !ent_get(e, addr_, false)) return;
    e.matrix = matrix_;
    ent_update(e);
  }
  MatrixHeldAtIdentity(const MatrixHeldAtIdentity&) = delete;
  MatrixHeldAtIdentity& operator=(const MatrixHeldAtIdentity&) = delete;

 private:
  lgl_addr addr_;
  mat4 matrix_;
  bool held_ = false;
};

// The current scale, for the scale limits of the exploded symbols.
class ScaleHeld {
 public:
  explicit ScaleHeld(int32_t index) : index_(ScaleTable.currentIndex), factor_(ScaleTable.currentFactor) {
    ScaleTable.currentIndex = index >= 1 && index <= kScaleEntries ? index : index_;
    ScaleTable.currentFactor = ScaleFactorOf(index);
  }
  ~ScaleHeld() {
    ScaleTable.currentIndex = index_;
    ScaleTable.currentFactor = factor_;
  }
  ScaleHeld(const ScaleHeld&) = delete;
  ScaleHeld& operator=(const ScaleHeld&) = delete;

 private:
  int32_t index_;
  double factor_;
};

bool ViewHasClipCube(const ViewRecord& v) { return v.clipOn != 0; }

bool BoxesCross(const point& aLo, const point& aHi, const point& bLo, const point& bHi) {
  return aLo.x <= bHi.x && bLo.x <= aHi.x && aLo.y <= bHi.y && bLo.y <= aHi.y && aLo.z <= bHi.z && bLo.z <= aHi.z;
}

// A reference instance the view shows: on a layer that is on, and with the
// view's clip cube, inside it unless it clips itself.
bool ReferenceInView(const EntRecord& inst, const ViewRecord& v) {
  const lgl_addr layer = inst.layer;
  if (!lyr_ison(layer)) return false;
  if (!ViewHasClipCube(v) || xref_clipon(inst, false)) return true;
  point lo{}, hi{};
  if (!xref_content_extents(inst, lo, hi)) return false;
  const point cLo = v.clipMin, cHi = v.clipMax;
  return BoxesCross(lo, hi, point{std::min(cLo.x, cHi.x), std::min(cLo.y, cHi.y), std::min(cLo.z, cHi.z)},
                    point{std::max(cLo.x, cHi.x), std::max(cLo.y, cHi.y), std::max(cLo.z, cHi.z)});
}

std::string FileStem(const std::string& path) {
  std::string s = path;
  const size_t slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s = s.substr(slash + 1);
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos && dot > 0) s.resize(dot);
  return s;
}

// The symbol name of a layout view: "(n)" goes right after the view's name
// while the name is taken.
std::string ViewSymbolName(const std::string& view, const std::string& sheet) {
  const std::string head = msg_get(kMsgViewSymbol) + view;
  const std::string tail = " " + msg_get(kMsgViewSymbolSheet) + sheet;
  std::string name = head + tail;
  SymRec taken;
  for (int32_t n = 1; FindSymbolByName(ActiveAddrSpace(), name, taken) && n < 1'000'000; ++n)
    name = head + "(" + std::to_string(n) + ")" + tail;
  return name;
}

// The clip attributes of a placed instance: the view's clip cube carried by
// the placement; the instance's earlier clip attributes go first.
void WriteClipAttributes(EntRecord& e, const ViewRecord& v, const mat4& M) {
  for (const char* name : {"KV-XCLIP_MIN", "KV-XCLIP_MAX", "KV-XCLIP_ON", "KV-XCLIP_NOZ"}) {
    AtrRecord a;
    for (int32_t guard = 0; guard < kClipChunkGuard && atr_find(e.atrfirst, name, a); ++guard) atr_delent(a, e);
  }
  for (int32_t k = 0; k < kClipChunkGuard; ++k) {
    AtrRecord a;
    if (!atr_find(e.atrfirst, xclipAttrName(k), a)) break;
    atr_delent(a, e);
  }
  point lo{}, hi{};
  pnt_xform(v.clipMin, lo, M);
  pnt_xform(v.clipMax, hi, M);
  for (const auto& [name, p] : {std::pair{"KV-XCLIP_MIN", lo}, std::pair{"KV-XCLIP_MAX", hi}}) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, name);
    a.value.pntVal = p;
    atr_add2ent(a, e);
  }
  ent_addintatr("KV-XCLIP_ON", 1, e);
  // Every reader takes the attribute's presence for a clip in plan only,
  // whatever its value: it goes on only for a view whose clip cube has no
  // height limits.
  const uint8_t noHeight = v.dispFlag;
  if (noHeight != 0) ent_addintatr("KV-XCLIP_NOZ", noHeight, e);
}

bool PlaceInstance(const SymRec& sym, const mat4& M, const EntProps& props, lgl_addr layer, EntRecord& placed) {
  EntRecord e;
  EntInitDefault(e, kEntSymbol, 0);
  e.sym.symname.set(SymName(sym));
  const lgl_addr symAddr = sym.addr;
  e.sym.symaddr = symAddr;
  e.matrix = M;
  if (!ent_add2lyr(e, props, layer)) return false;
  return ent_get(placed, e.addr, false);
}

struct SheetContext {
  int32_t sheet;
  std::string sheetName;
  lgl_addr layer;
};

// Self-references: each becomes a symbol of its own content, placed with
// its matrix followed by M, its clip carried along.
void ComposeSelfReferences(const SheetContext& c, const ViewRecord& v, const mat4& M, double f) {
  for (EntRecord inst : XrefInstances()) {
    if (!ReferenceInView(inst, v) || !xref_isself(inst) || !xref_loaded(inst) || !xref_has_content(inst)) continue;
    xref_copy_symbols(inst);
    std::string path;
    xref_refname(inst, path);
    const std::string name =
        msg_get(kMsgSelfRefSymbol) + FileStem(path) + " " + msg_get(kMsgViewSymbolSheet) + c.sheetName;
    const mat4 own = inst.matrix;
    SymRec sym;
    bool made = false;
    {
      MatrixHeldAtIdentity identity(inst);
      EntRecord held;
      if (!ent_get(held, inst.addr, false)) continue;
      ModeRecord mode;
      mode_init(mode);
      mode_1ent(mode, held);
      SymCreateOptions options;
      made = symCreateFromMode(sym, mode, point{0, 0, 0}, options, name);
    }
    if (!made) continue;
    mat4 placement;
    matmmat(own, M, placement);
    EntProps props = StateRec.props;
    props.spacing = f;
    EntRecord placed;
    if (!PlaceInstance(sym, placement, props, c.layer, placed)) continue;
    EntRecord source;
    if (!ent_get(source, inst.addr, false)) continue;
    for (AtrRecord a : XrefAtrChain(source)) {
      const std::string n = AnsiUpperCase(AtrName(a));
      if (n.rfind("KV-XCLIP", 0) != 0) continue;
      a.next = NilAddr();
      a.prev = NilAddr();
      if (n == "KV-XCLIP_MIN" || n == "KV-XCLIP_MAX") {
        point p = a.value.pntVal, q{};
        pnt_xform(p, q, M);
        a.value.pntVal = q;
      } else if (xclipIsChunkName(n)) {
        xclipChunkTransform(a, M);
      }
      atr_add2ent(a, placed);
    }
  }
}

// Symbols that hold entities on scale-limited layers, and hatched ones, are
// exploded onto the sheet at the view's scale; the walk of the model passes
// over them.
void ExplodeScaleLimited(const SheetContext& c, const ViewRecord& v, const mat4& M) {
  ScaleHeld scale(v.scaleIndex);
  const lgl_addr current = SavevarCurrentLayer();
  lyr_setcurr(c.layer, false, false);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, kEntSymbol);
  lgl_addr a;
  EntRecord e;
  std::vector<lgl_addr> found;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    const lgl_addr layer = e.layer;
    if (e.kind != kEntSymbol || eq_lgl_addr(layer, c.layer)) continue;
    const bool limits = SymHasMinScaleLayer(e) || SymHasMaxScaleLayer(e);
    if (!limits && e.hatched != 1) continue;
    const lgl_addr at = e.addr;
    found.push_back(at);
  }
  for (const lgl_addr at : found) {
    if (!ent_get(e, at, false)) continue;
    const bool limits = SymHasMinScaleLayer(e) || SymHasMaxScaleLayer(e);
    ssAdd(kSelSetUnused, e);
    ent_setunused(e, true);
    sym_explode(e, M, kExplodeToCurrentLayer, limits && v.mode == 0, limits && v.mode != 0, false);
  }
  lyr_setcurr(current, false, false);
}

// The box walk tests entities as drawn, in view coordinates, while the
// clip cube is kept in model space: the cube's corners carried by the
// matrix the applied view draws through bound what it shows. A cube
// without height limits reaches as far up and down as the drawing can.
void ClipBoxInView(const ViewRecord& v, point& lo, point& hi) {
  point cLo = v.clipMin, cHi = v.clipMax;
  if (v.dispFlag != 0) {
    cLo.z = -kNoHeightReach;
    cHi.z = kNoHeightReach;
  }
  const mat4 drawn = CurMat;
  bool first = true;
  for (int corner = 0; corner < 8; ++corner) {
    const point p{corner & 1 ? cHi.x : cLo.x, corner & 2 ? cHi.y : cLo.y, corner & 4 ? cHi.z : cLo.z};
    point q{};
    pnt_xform(p, q, drawn);
    if (first) {
      lo = hi = q;
      first = false;
      continue;
    }
    lo = point{std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = point{std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
}

// The model the view shows, but the references and the exploded symbols,
// as one symbol placed with M.
void ComposeModel(const SheetContext& c, const ViewRecord& v, const mat4& M) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_allkinds(m);
  m.kinds[kEntXRef - 1] = 0;
  mode_ignore(m);
  if (ViewHasClipCube(v)) {
    point lo{}, hi{};
    ClipBoxInView(v, lo, hi);
    mode_box_pt(m, lo, hi);
    m.flags |= kModeFlagCrossing;
  }
  lgl_addr a;
  ModeRecord probe = m;
  if (isnil(ent_first(a, probe))) return;
  SymRec sym;
  SymCreateOptions options;
  options.keepXrefs = true;
  if (!symCreateFromMode(sym, m, point{0, 0, 0}, options, ViewSymbolName(TrimBlanks(ViewName(v)), c.sheetName)))
    return;
  if (sym.entcount <= 0) {
    sym_delete(sym);
    return;
  }
  EntRecord placed;
  if (!PlaceInstance(sym, M, StateRec.props, c.layer, placed)) return;
  if (ViewHasClipCube(v)) WriteClipAttributes(placed, v, M);
}

// Instances of other drawings: a copy of each on the sheet, carried by M.
void ComposeOtherReferences(const SheetContext& c, const ViewRecord& v, const mat4& M, double f) {
  for (EntRecord inst : XrefInstances()) {
    if (!ReferenceInView(inst, v) || xref_isself(inst) || !xref_loaded(inst)) continue;
    const lgl_addr current = SavevarCurrentLayer();
    lyr_setcurr(c.layer, false, false);
    EntRecord copy;
    const bool copied = ent_copy(inst, copy, true, false);
    lyr_setcurr(current, false, false);
    if (!copied) continue;
    copy.spacing *= f;
    const bool clipOn = xref_clipon(copy, false);
    ent_tranmat(copy, M, true, true, false, true, clipOn, false);
    if (!clipOn && ViewHasClipCube(v)) {
      EntRecord stored;
      if (ent_get(stored, copy.addr, false)) WriteClipAttributes(stored, v, M);
    }
  }
}

// The sheet's layer, emptied, or made after the last layer: the current
// layer's display settings, switched off. False when it cannot be made.
bool SheetLayer(const std::string& name, lgl_addr& layer) {
  LyrRecord l;
  if (FindLayerByFullName(ActiveAddrSpace(), lyr_first(), name, l)) {
    {
      const auto addrCopy = l.addr;
      layer = addrCopy;
    }
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      ent_del(e);
    }
    return true;
  }
  LyrRecord r;
  if (lyr_new(r) != 0) return false;
  lyr_setdefaults(r);
  r.sword = 0;
  r.ordinal = numlayer() - 1;
  r.on = 0;
  r.lock = -1;
  WriteLayerRecord(r, false);
  {
    const auto addrCopy = r.addr;
    layer = addrCopy;
  }
  return SetFullLayerNameAt(layer, true, name, false);
}

}  // namespace

double SheetScaleRatio(int32_t scaleIndex) { return 1.0 / PlotPaperRatio(scaleIndex); }

double SheetScaleFor(int32_t sheet, SheetScaleChoice choice) {
  const std::vector<ViewRecord> views = LayoutViewsOf(sheet);
  const int32_t entries = std::clamp(SavevarScaleCount(), 1, kScaleEntries);
  switch (choice) {
    case SheetScaleChoice::Smallest: {
      double best = ScaleFactorOf(1);
      int32_t index = 0;
      for (const ViewRecord& v : views)
        if (ScaleFactorOf(v.scaleIndex) < best) {
          best = ScaleFactorOf(v.scaleIndex);
          index = v.scaleIndex;
        }
      return index ? SheetScaleRatio(index) : 1.0;
    }
    case SheetScaleChoice::Largest: {
      double best = ScaleFactorOf(entries);
      int32_t index = 0;
      for (const ViewRecord& v : views) {
        const double size = ScaleFactorOf(v.scaleIndex);
        if (SheetScaleRatio(v.scaleIndex) != 1.0 && size > best) {
          best = size;
          index = v.scaleIndex;
        }
      }
      return index ? SheetScaleRatio(index) : 1.0;
    }
    case SheetScaleChoice::MostUsed: {
      if (views.empty()) return 1.0;
      int32_t counts[kScaleEntries + 1] = {};
      for (const ViewRecord& v : views) {
        const int32_t i = v.scaleIndex;
        if (i >= 1 && i <= kScaleEntries) ++counts[i];
      }
      int32_t index = 1;
      for (int32_t i = 2; i <= kScaleEntries; ++i)
        if (counts[i] > 0 && (index == 1 || counts[i] > counts[index])) index = i;
      return SheetScaleRatio(index);
    }
  }
  return 1.0;
}

std::string SheetLayerName(int32_t sheet) {
  return TrimBlanks(lbl_caption(kLabelSheet)) + " " + SheetDisplayName(sheet);
}

mat4 ComposePlacement(const ViewRecord& v, double ratio, double& f) {
  double angle = 0;
  point centre{0, 0, 0};
  view_plotrot_get(v, angle, centre);
  mat4 M;
  setrotabout(M, centre, 2, angle);
  const mat4 own = v.viewMat;
  catmat(M, own);
  f = ratio > 0 && std::isfinite(ratio) ? SheetScaleRatio(v.scaleIndex) / ratio : 1.0;
  if (!std::isfinite(f) || f <= 0) f = 1.0;
  catscale(M, f, f, f);
  const double x0 = v.winX, y0 = v.winY;
  cattran(M, -x0 * f, -y0 * f, 0);
  return M;
}

bool ComposeSheet(int32_t sheet, double ratio) {
  if (sheet < 0 || sheet > 255) return false;
  const std::string sheetName = SheetDisplayName(sheet);
  wrterr(msg_get(kMsgComposeBefore) + sheetName + msg_get(kMsgComposeAfter), true);
  NestedStep step;
  const SavedDisplay saved;
  SheetContext c{sheet, sheetName, NilAddr()};
  if (!SheetLayer(SheetLayerName(sheet), c.layer)) {
    wrterri(kMsgSheetLayerRefused, false);
    return false;
  }
  for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a))
    if (lyr_ison(a)) lyr_seton(a, false, false);
  lyr_seton(c.layer, true, false);
  lyr_setcurr(c.layer, false, false);

  for (const ViewRecord& v : LayoutViewsOf(sheet)) {
    if (brkchk() != 0) break;
    double f = 1.0;
    const mat4 M = ComposePlacement(v, ratio, f);
    const std::string name = TrimBlanks(ViewName(v));
    view_apply(v, false);
    view_setlayers(v, false, false);
    xref_view_restore(name);
    xrefSymRefresh(name);
    // The sheet's own content is never part of what a view shows.
    lyr_seton(c.layer, false, false);
    ComposeSelfReferences(c, v, M, f);
    {
      ExplodedMarksCleared marks;
      ExplodeScaleLimited(c, v, M);
      // Making the sheet's layer current for the explosion switched it on.
      lyr_seton(c.layer, false, false);
      ComposeModel(c, v, M);
    }
    ComposeOtherReferences(c, v, M, f);
  }
  return true;
}

int32_t ComposeUsedSheets(SheetScaleChoice choice) {
  ShowBusyCursor(true);
  struct BusyOff {
    ~BusyOff() { ShowBusyCursor(false); }
  } busyOff;
  bool used[256] = {};
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kComposeViewGuard && view_get(v, at); ++guard) {
    const lgl_addr next = v.next;
    at = next;
    if (v.isSheet == kLayoutViewKind) used[v.sheetFlag] = true;
  }
  int32_t count = 0;
  for (int32_t s = 0; s < 256; ++s)
    if (used[s] && ComposeSheet(s, SheetScaleFor(s, choice))) ++count;
  wrterr(std::to_string(count) + msg_get(kMsgComposeDone), false);
  return count;
}

}  // namespace krvn

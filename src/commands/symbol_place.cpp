#include "commands/symbol_place.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/angles.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/entity_transform.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/paper_scale.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/pipeline.h"
#include "geometry/planes.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_layers.h"
#include "layers_symbols/symbol_view_states.h"
#include "platform/virtual_keys.h"

namespace krvn {

namespace {

constexpr double kDefaultSpacing = 384.0;
constexpr uint8_t kSymTypeNoExplode = 1;

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

void CatMove(mat4& M, double x, double y, double z) { cattran(M, x, y, z); }

bool Held(int32_t modifier) { return (platform::KeyboardModifiersNow() & modifier) != 0; }

// The polygon's outline as points, at most its stored count.
std::vector<point> Outline(const EntRecord& e) {
  int32_t n = e.poly.nverts;
  if (n < 0) n = 0;
  if (n > kPolyMaxVerts) n = kPolyMaxVerts;
  std::vector<point> pts(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = point{e.poly.verts[i]};
  return pts;
}

double HeightAt(const std::vector<point>& pts, double x, double y) {
  point q{x, y, 0};
  poly_zat(q, pts.data(), static_cast<int32_t>(pts.size()));
  return q.z;
}

// The view's own transformation undone, so that a symbol placed while
// looking along a parallel view lies in that view's plane.
void CatViewInverse(mat4& M) {
  mat4 inv;
  mat_invert(view_matrix, inv);
  mat4 r;
  matmmat(M, inv, r);
  M = r;
}

}  // namespace

bool SymScaleFlag() { return SavevarPaperUnitSwitch(); }
void SetSymScaleFlag(bool on) { SetSavevarPaperUnitSwitch(on); }
double SymScaleFactor() { return SavevarPaperUnit(); }
bool SymMirrorKeys() { return SavevarModifierCursor(); }
void SetSymMirrorKeys(bool on) { SetSavevarModifierCursor(on); }
bool SymMirrorFlag() { return SavevarSymMirrorFlag(); }
void SetSymMirrorFlag(bool on) { SetSavevarSymMirrorFlag(on); }

double SymPlaceZ() {
  const int32_t bits = SavevarSymZSource();
  if (bits & 1) return SavevarZBase();
  if (bits & 2) return SvSymElevation1();
  if (bits & 4) return SvSymElevation2();
  if (bits & 8) return SavevarZHeight();
  return SavevarBaseElevation();
}

bool SurfaceUnderPoint(double& z, point p, double& tiltX, double& tiltY) {
  bool found = false;
  std::vector<point> pts;
  ForEachEntityOfKind(kEntPolygon, [&](EntRecord& e) {
    if (found) return;
    std::vector<point> outline = Outline(e);
    if (outline.size() < 3) return;
    if (pnt_in_poly(p, outline.data(), static_cast<int32_t>(outline.size()), nullptr, nullptr) < 0) return;
    pts = std::move(outline);
    found = true;
  });
  if (!found) return false;
  z = HeightAt(pts, p.x, p.y);
  tiltX = tiltY = 0;
  if (SavevarSymTiltToSurface()) {
    const double x1 = p.x >= 1.0 ? 2 * p.x : 2.0;
    const double z1 = HeightAt(pts, x1, p.y);
    tiltY = atan2_snap(x1 - p.x, z1 - z) - std::numbers::pi / 2;
    const double y2 = p.y >= 1.0 ? 2 * p.y : 2.0;
    const double z2 = HeightAt(pts, p.x, y2);
    tiltX = atan2_snap(y2 - p.y, z2 - z) - std::numbers::pi / 2;
  }
  return true;
}

void SymInstanceMatrix(mat4& M, point ref, point P, double angle, bool pasteScale, bool dragFlag) {
  M = Ident();
  double z = 0, tiltX = 0, tiltY = 0;
  if (SavevarSymOnSurface() && !pasteScale) {
    if (!SurfaceUnderPoint(z, point{P.x - ref.x, P.y - ref.y, P.z - ref.z}, tiltX, tiltY)) {
      z = SymPlaceZ();
      tiltX = tiltY = 0;
    }
    CatMove(M, -ref.x, -ref.y, 0);
  } else {
    z = SymPlaceZ();
    CatMove(M, -ref.x, -ref.y, -ref.z);
  }
  const bool scaleFlag = SymScaleFlag();
  const bool linked = SavevarSymScaleLinked();
  if (linked && scaleFlag) {
    const double f = pasteScale ? cvpaperdis(false, false, 1.0) : SymScaleFactor();
    catscale(M, f, f, f);
  }
  if (scaleFlag && !linked) {
    const double f = SymScaleFactor();
    catscale(M, f, f, f);
  } else {
    catscale(M, SavevarSymScaleX(), SavevarSymScaleY(), SavevarSymScaleZ());
  }
  const bool mirrorsAct = SymMirrorKeys() && (!SymMirrorFlag() || SavevarSymExplode() || dragFlag);
  if (mirrorsAct && Held(platform::kModCtrl)) catscale(M, -1, 1, 1);
  if (mirrorsAct && Held(platform::kModShift)) catscale(M, 1, -1, 1);
  catrotate(M, angle, 2);
  if (SavevarSymTiltToSurface()) {
    catrotate(M, tiltX, 0);
    catrotate(M, tiltY, 1);
  }
  if (SavevarSym3DPoint())
    CatMove(M, P.x, P.y, P.z);
  else
    CatMove(M, P.x, P.y, z);
  if (IsParallelViewMode(SvViewMode()) && !SavevarSym3DPoint()) CatViewInverse(M);
}

namespace {

// Messages of the copy branch.
constexpr int32_t kMsgPasteLayerLocked = 5020;
constexpr int32_t kMsgPasteCopied = 3019;
constexpr int32_t kMsgPasteSkipped = 948;
constexpr int32_t kMsgPasteEntities = 3020;
constexpr int32_t kMsgPasteEntity = 3021;
constexpr uint8_t kSymTypeCopiesPen255 = 2;
constexpr int32_t kTimeStampCopyKind = 1;

// The matrix of exploded placement and clip paste: as an instance's, but
// with the symbol scale before the mirror keys and the paper scale after
// them, and elevation 0 on request.
mat4 CopyMatrix(point ref, point P, double angle, bool atOrigin) {
  mat4 M = Ident();
  double z = 0, tiltX = 0, tiltY = 0;
  if (SavevarSymOnSurface()) {
    if (!SurfaceUnderPoint(z, point{P.x - ref.x, P.y - ref.y, P.z - ref.z}, tiltX, tiltY)) {
      z = atOrigin ? 0.0 : SymPlaceZ();
      tiltX = tiltY = 0;
    }
    CatMove(M, -ref.x, -ref.y, 0);
  } else {
    z = atOrigin ? 0.0 : SymPlaceZ();
    CatMove(M, -ref.x, -ref.y, -ref.z);
  }
  const bool scaleFlag = SymScaleFlag();
  const bool linked = SavevarSymScaleLinked();
  if (scaleFlag && !linked) {
    const double f = SymScaleFactor();
    catscale(M, f, f, f);
  } else {
    catscale(M, SavevarSymScaleX(), SavevarSymScaleY(), SavevarSymScaleZ());
  }
  if (SymMirrorKeys() && Held(platform::kModCtrl)) catscale(M, -1, 1, 1);
  if (SymMirrorKeys() && Held(platform::kModShift)) catscale(M, 1, -1, 1);
  if (linked && scaleFlag) {
    const double f = cvpaperdis(false, false, 1.0);
    catscale(M, f, f, f);
  }
  catrotate(M, angle, 2);
  if (SavevarSymTiltToSurface()) {
    catrotate(M, tiltX, 0);
    catrotate(M, tiltY, 1);
  }
  CatMove(M, P.x, P.y, z);
  return M;
}

// Puts a copied entity where the matrix says. Text keeps reading from the
// left unless the mirrored-text setting asks for mirrored text.
void TransformCopy(EntRecord& c, const mat4& M) {
  const bool mirrorText = SavevarSymMirrorText();
  const bool isText = c.kind == kEntText || c.kind == kEntAtrText;
  if (ent_transable(c.kind)) {
    ent_tranmat(c, M, false, true, false, true, true, true);
  } else if (isText && !mat_isident(M)) {
    const mat4 own = c.matrix;
    mat4 folded;
    matmmat(own, M, folded);
    double turn = std::atan2(M[0][1], M[0][0]) + c.text.angle;
    angnorm2pi(turn);
    if (ang_leftward(turn)) {
      c.matrix = Ident();
      ent_tranany(c, folded, true, mirrorText, 0);
    } else if (mat_mirror2d(M)) {
      if (mirrorText) {
        ent_trantext(c, folded, false);
        c.matrix = Ident();
      } else {
        c.matrix = folded;
      }
    } else {
      ent_tranany(c, M, true, mirrorText, 0);
    }
  } else {
    ent_tranany(c, M, true, mirrorText, 0);
  }
  c.readable = mirrorText ? 1 : 0;
  ent_update(c);
}

// Attribute points go with their entity; a dimension's own points already
// did, unless the matrix mirrors it.
void TransformCopyAttributes(const EntRecord& c, const mat4& M) {
  if (c.kind == kEntDimension && !mat_mirror2d(M)) return;
  TKVAddrSpace* space = AddrSpaceFromId(c.space);
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = c.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at);) {
    if (a.atrtype == kAtrPoint) {
      point q;
      pnt_xform(point{a.value.pntVal}, q, M);
      a.value.pntVal = q;
      atr_update(a);
    }
    at = lgl_addr{a.next};
  }
}

struct CopyCounts {
  int32_t copied = 0;
  int32_t skipped = 0;
};

// One entity of the symbol's chain copied into the drawing. False when
// the copy failed: the walk ends there.
bool CopyOneEntity(const SymRec& sym, TKVAddrSpace* source, const EntRecord& e, const mat4& M, bool explode,
                   bool clipMode, uint8_t layerBits, bool keepMaterial, bool layersOn, CopyCounts& counts) {
  const EntRecord noInstance{};
  if (SvSymbolLayerMode() == 1 && SavevarSymbolLayerFilter() && !SymLayerCheck(noInstance, e, false)) return true;
  EntRecord src = e;
  if (keepMaterial && src.material == 0) {
    LyrRecord own;
    if (ReadLayerRecord(source, src.layer, own)) src.material = own.material;
  }
  LyrRecord target;
  if (layerBits & 4)
    MatchDwgLayer(src, target);
  else
    lyr_fetchcurr(target);
  if (!lyr_writable(target.addr, ActiveAddrSpace())) {
    ++counts.skipped;
    wrterri(kMsgPasteLayerLocked, false);
    return true;
  }
  EntRecord c;
  const bool ok = ent_copyto(ActiveAddrSpace(), src, c, false, false, true, target);
  if (!isnil(c.addr)) WriteLayerRecord(target, false);
  if (!ok) return false;
  const bool passes = SymLayerCheck(noInstance, src, true);
  if (!lyr_ontestcur(target.addr) && layersOn && passes) {
    lyr_seton(target.addr, true, true);
  }
  ++counts.copied;
  const int32_t sel = SavevarSelSetBits();
  if ((sel & (1 << 15)) && (sel & 0xFF) != 0) {
    int32_t n = 0;
    while (!((sel >> n) & 1)) ++n;
    if (n <= 7) ssAdd(n, c);
  }
  c.spacing = c.spacing * SavevarSymLineTypeScale();
  if (SymScaleFlag()) c.spacing = cvpaperdis(false, false, c.spacing);
  TransformCopy(c, M);
  TransformCopyAttributes(c, M);
  const lgl_addr onLayer = c.layer;
  if (!clipMode && explode && SvSymbolLayerMode() != 2 && !passes) lyr_seton(onLayer, false, false);
  if (lyr_ontestcur(onLayer)) Display().EntDrawDl(c, 1, true);
  if (sym.symtype == kSymTypeCopiesPen255) {
    c.pen = 255;
    ent_update(c);
  }
  if (ent_isgrpend(source, e.addr) &&
      ((SavevarExplodeGroupEnds() && explode && !clipMode) || (SavevarPasteKeepsGroups() && clipMode)))
    ent_setgrpend(c, true);
  return true;
}

// Exploded placement and clip paste: the symbol's entities copied one by
// one into the drawing, transformed.
bool CopySymbolEntities(const SymRec& sym, bool explode, bool clipMode, uint8_t layerBits, point ref, point P,
                        double angle, bool keepMaterial, bool atOrigin, bool layersOn) {
  if (SvViewMode() != 0) {
    wrterri(clipMode ? kMsgPasteNotInPlan : kMsgExplodeNotInPlan, false);
    return false;
  }
  CopyCounts counts;
  const mat4 M = CopyMatrix(ref, P, angle, atOrigin);
  TKVAddrSpace* source = AddrSpaceFromId(sym.space);
  bool success = true;
  if (clipMode && source) ReloadNestedSymbols(lgl_addr{sym.next}, source, success);

  Display().ShowBusyCursor(true);
  TimeStampTracker().Push(kTimeStampCopyKind, TTimeStamp{});
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = sym.entfirst; success && source && !isnil(a) && guard.Visit(a) && ent_getin(e, source, a, false);) {
    const lgl_addr next = e.next;
    success = CopyOneEntity(sym, source, e, M, explode, clipMode, layerBits, keepMaterial, layersOn, counts);
    a = next;
  }
  TimeStampTracker().Pop();
  if (success) stopgroup_all();
  Display().ShowBusyCursor(false);

  if (clipMode) {
    std::string text = msg_get(kMsgPasteCopied) + std::to_string(counts.copied);
    const int32_t total = counts.copied + counts.skipped;
    if (counts.skipped > 0) text += msg_get(kMsgPasteSkipped) + std::to_string(total);
    text += msg_get(total == 1 ? kMsgPasteEntity : kMsgPasteEntities);
    wrterr(text, false);
  }
  return counts.copied > 0;
}

// The links a placed instance takes from its symbol: a symbol made from a
// reference keeps the reference's material attribute; the layer list of
// the symbol-layer modes is built anew.
void LinkInstance(const SymRec& sym, EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  const lgl_addr first = sym.atrfirst;
  AtrRecord found;
  if (space && atr_findin(space, first, "KV-XREF", found)) {
    AtrRecord emat;
    if (atr_findin(space, first, "XREF-EMAT", emat)) {
      AtrRecord a;
      atr_init(a, kAtrLongString);
      SetAtrName(a, AtrName(emat));
      SetAtrString(a, AtrString(emat));
      if (atr_link2ent(a, e)) ent_update(e);
    }
  }
  SymLayerAttrClear(e);
  SymLayerAttrBuild(sym, e, Read_Ini_Bool("General", "Disallow no On layers in Symbols", true));
}

}  // namespace

bool AddSymbolInstance(const SymRec& sym, bool explode, bool clipMode, uint8_t layerBits, point ref, point P,
                       double angle, lgl_addr& newAddress, bool keepMaterial, bool atOrigin, bool layersOn) {
  newAddress = NilAddr();
  const uint8_t symType = sym.symtype;
  if (explode && symType == kSymTypeNoExplode) wrterri(kMsgSymbolNotExplodable, false);
  if ((explode || clipMode) && symType != kSymTypeNoExplode) {
    const bool copied = CopySymbolEntities(sym, explode, clipMode, layerBits, ref, P, angle, keepMaterial, atOrigin,
                                           layersOn);
    if (copied)
      if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(msg_get(kMsgStepSymbolPlaced));
    lyr_endgroup(SavevarCurrentLayer());
    return copied;
  }

  EntRecord e;
  EntInitDefault(e, kEntSymbol, 0);
  e.sym.symname.set(SymName(sym));
  const lgl_addr symAddr{sym.addr.page, sym.addr.offset};
  e.sym.symaddr = symAddr;
  mat4 M;
  SymInstanceMatrix(M, ref, P, angle, false, false);
  e.readable = SavevarSymMirrorText() ? 1 : 0;
  e.sym.symopt2 = SymMirrorFlag() ? 1 : 0;
  if (SvSymbolLayerMode() == 2) SetSymInstViewLinked(e, SavevarSymGtvLink());
  if (SavevarSymScaleLinked() && SymScaleFlag()) {
    matpaperscale(M, false, true);
    e.scaledep = 1;
  }
  e.matrix = M;

  EntProps props = StateRec.props;
  props.spacing = kDefaultSpacing * SavevarSymLineTypeScale();
  if (SymScaleFlag() && !SavevarSymScaleLinked()) props.spacing = props.spacing * SymScaleFactor();

  Display().ShowBusyCursor(true);
  const bool added = ent_add2lyr(e, props, SavevarCurrentLayer());
  if (added) {
    newAddress = e.addr;
    if (symType == kSymTypeNoExplode) {
      e.pen = 255;
      ent_update(e);
    }
    LinkInstance(sym, e);
  }
  Display().ShowBusyCursor(false);
  if (added) Display().EntDrawDl(e, 1, true);
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(msg_get(kMsgStepSymbolPlaced));
  lyr_endgroup(SavevarCurrentLayer());
  return added;
}

}  // namespace krvn

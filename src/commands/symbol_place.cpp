#include "commands/symbol_place.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/paper_scale.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/pipeline.h"
#include "geometry/planes.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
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

bool AddSymbolInstance(const SymRec& sym, bool explode, bool clipMode, uint8_t /*layerBits*/, point ref, point P,
                       double angle, lgl_addr& newAddress, bool /*keepMaterial*/, bool /*atOrigin*/,
                       bool /*layersOn*/) {
  newAddress = NilAddr();
  const uint8_t symType = sym.symtype;
  if (explode && symType == kSymTypeNoExplode) wrterri(kMsgSymbolNotExplodable, false);
  if ((explode || clipMode) && symType != kSymTypeNoExplode) {
    // Exploded placement and clip paste copy the entities one by one; that
    // path comes with the paste of clips.
    if (SvViewMode() != 0) wrterri(clipMode ? kMsgPasteNotInPlan : kMsgExplodeNotInPlan, false);
    return false;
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
  }
  Display().ShowBusyCursor(false);
  if (added) Display().EntDrawDl(e, 1, true);
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(msg_get(kMsgStepSymbolPlaced));
  lyr_endgroup(SavevarCurrentLayer());
  return added;
}

}  // namespace krvn

#include "views3d/modelling_common.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/redraw.h"

namespace krvn {

namespace {

// A value that is not a finite number is refused with this error.
constexpr int32_t kMsgBadNumber = 41;

mat4 g_viewInverse = [] {
  mat4 m{};
  setident(m);
  return m;
}();

void ResetViewInverse() { setident(g_viewInverse); }
const GlobalResetRegistration kResetViewInverse(&ResetViewInverse);

std::string Signed(double v) { return (v < 0 ? "-" : "") + cvdisst(std::fabs(v)); }

std::string Labelled(int32_t label, double v) { return msg_get(label) + Signed(v); }

}  // namespace

double ZModeValue(int32_t mode) {
  switch (mode) {
    case 1: return SvSymElevation1();
    case 2: return SvSymElevation2();
    case 3: return SavevarZHeight();
    default: return SavevarZBase();
  }
}

double PolyZModeValue(int32_t mode) {
  switch (mode) {
    case 0: return SavevarZBase();
    case 1: return SvSymElevation1();
    case 2: return SvSymElevation2();
    default: return SavevarZHeight();
  }
}

void ZModeReadout(int32_t mode) {
  static constexpr int32_t kLabels[] = {-744, -592, -594, -745};
  const int32_t m = mode >= 0 && mode <= 3 ? mode : 3;
  wrterr(Labelled(kLabels[m], PolyZModeValue(m)), true);
}

void LineZReadout(int32_t mode) {
  static constexpr int32_t kLabels[] = {-64, -696, -697, -65};
  if (mode == 4) {
    wrterr(Labelled(-201, SavevarZBase()) + Labelled(-743, SavevarZHeight()), true);
  } else if (mode == 5) {
    wrterr(msg_get(-202), true);
  } else {
    const int32_t m = mode >= 0 && mode <= 3 ? mode : 0;
    wrterr(Labelled(kLabels[m], ZModeValue(m)), true);
  }
}

void CurveZReadout(int32_t mode, bool mesh) {
  std::string text = Labelled(-426, ZModeValue(mode));
  if (mesh) text += msg_get(-291);
  wrterr(text, true);
}

void SlabReadout() {
  switch (SvSlabMode()) {
    case 1: wrterr(Labelled(-744, SavevarZBase()) + Labelled(-746, SvSlabThickness()), true); break;
    case 2: wrterr(Labelled(-745, SavevarZHeight()) + Labelled(-746, SvSlabThickness()), true); break;
    default: wrterr(Labelled(-742, SavevarZBase()) + Labelled(-743, SavevarZHeight()), true); break;
  }
}

void ObjZReadout() {
  if (SvObjZMode() == 2)
    wrterr(Labelled(-745, SavevarZHeight()), true);
  else
    wrterr(Labelled(-744, SavevarZBase()), true);
}

void PointNumberPrompt(int32_t n, PointSeqKind kind) {
  const std::string number = std::to_string(n);
  std::string text;
  const std::string ordinal = msg_get(-46);
  if (!ordinal.empty() && ordinal[0] == '*') {
    // An ordinal language: the suffix is two characters of message -292.
    size_t at = 1;
    const int32_t last = n % 10;
    const bool teen = n >= 10 && n <= 20;
    if (!teen && last == 1) at = 4;
    if (!teen && last == 2) at = 7;
    if (!teen && last == 3) at = 10;
    const std::string suffixes = msg_get(-292);
    const std::string suffix = at - 1 < suffixes.size() ? suffixes.substr(at - 1, 2) : std::string();
    text = msg_get(-36) + number + suffix + msg_get(-37);
  } else {
    text = msg_get(-47) + number + msg_get(-50);
  }
  text += msg_get(kind == PointSeqKind::Polygon ? -89 : kind == PointSeqKind::Slab ? -180 : -408);
  text += msg_get(-291);
  wrtmsg(text, true);
}

int32_t ClampDivisions(int32_t count) {
  const int32_t low = SvSegMin();
  if (count < low) count = low;
  if (count > kMaxDivisions) count = kMaxDivisions;
  // A minimum above the maximum (a damaged drawing) still gives a count
  // the walkers can hold.
  return std::clamp(count, 1, kMaxDivisions);
}

bool ParallelViewInput() {
  const int32_t m = SvViewMode();
  return m == 1 || (m >= 5 && m <= 8);
}

const mat4& ViewInverse() {
  mat_invert(CurViewMat, g_viewInverse);
  return g_viewInverse;
}

point ViewToModel(point p) {
  if (!ParallelViewInput()) return p;
  point r;
  pnt_xform(p, r, ViewInverse());
  return r;
}

bool OldPolygonNormals() { return Prefs.OldPolygonNormals; }

void NormaliseFacing(EntRecord& e) {
  if (OldPolygonNormals()) return;
  const int32_t n = e.poly.nverts;
  if (n < 3 || n > kPolyMaxVerts) return;
  point v[kPolyMaxVerts];
  for (int32_t i = 0; i < n; ++i) v[i] = PolyVert(e, i);
  bool convex = false;
  int32_t orientation = 0;
  poly_orient(v, n, convex, orientation);
  const bool clockwise = orientation != 1;
  if (clockwise != SvReverseFacing()) ent_reverse(e);
}

bool StoreNew3D(EntRecord& e, const StoreNew3DOptions& opt) {
  const lgl_addr layer = SavevarCurrentLayer();
  if (opt.endGroupBefore) lyr_endgroup(layer);
  if (opt.polygonFill && SavevarPolyFillOn()) e.aux3 = SavevarPolyFillOpt() ? 2 : 1;
  const bool stored = ent_add2lyr(e, StateRec.props, layer);
  if (stored) {
    if (opt.article && SvAddArticle()) SetEntCurrArticle(e);
    ent_draw_dl(e, 1, true);
  }
  if (opt.endGroupAfter) lyr_endgroup(layer);
  if (stored && opt.undoStop) UndoSetStopPoint(GetCurrentUndoBuf());
  return stored;
}

bool FiniteValue(double v) {
  if (std::isfinite(v)) return true;
  wrterri(kMsgBadNumber, true);
  return false;
}

}  // namespace krvn

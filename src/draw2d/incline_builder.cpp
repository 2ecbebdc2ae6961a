#include "draw2d/incline_builder.h"

#include <cmath>
#include <string>

#include "core/angles.h"
#include "core/incline_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "core/modelling_settings.h"
#include "core/numbers.h"
#include "database/entity_init.h"
#include "database/undo_buffer.h"
#include "geometry/vectors.h"
#include "views3d/modelling_common.h"
#include "views3d/polygon_slope.h"

namespace krvn {

namespace {

constexpr int kTextMax = 255;

void SetAllEdgesShown(EntRecord& e) {
  EntPolygon p = e.poly;
  for (int32_t i = 0; i < kPolyMaxVerts; ++i) p.edgeflags[i] = 1;
  e.poly = p;
}

void AsPolygonKind(EntRecord& e) {
  e.kind = kEntPolygon;
  e.poly.isslab = 0;
  SetPolyTop(e, point{0, 0, 0});
  NormaliseFacing(e);
}

// The normal of the first three vertices, turned to point up, at length len.
point UpNormal(const EntRecord& e, double len) {
  const point a = PolyVert(e, 0), b = PolyVert(e, 1), c = PolyVert(e, 2);
  point n;
  crossprod(a, b, c, n);
  if (n.z < 0) crossprod(a, c, b, n);
  point r;
  vec_setlen(n, r, len);
  return r;
}

}  // namespace

int32_t SlopeMode() {
  if (SavevarSlopeByPercent()) return 3;
  if (SavevarSlopeByAngle()) return 2;
  if (SavevarSlopeByRise()) return 1;
  return 0;
}

void slope_readout() {
  std::string s;
  switch (SlopeMode()) {
    case 1:
      s = msg_get(-1865);
      strcat_real(s, kTextMax, SlopeRiseValue());
      s += " / ";
      strcat_real(s, kTextMax, SlopeRunValue());
      s += ".";
      break;
    case 2:
      s = msg_get(-1866);
      s += cvangstx(true, false, SlopeAngleValue());
      s += ".";
      break;
    case 3:
      s = msg_get(-1870);
      strcat_real(s, kTextMax, SlopePercentValue());
      s += "%.";
      break;
    default:
      s = msg_get(-1874);
      strcat_dis(s, kTextMax, SavevarZBase());
      s += "   ";
      s += msg_get(-1875);
      strcat_dis(s, kTextMax, SavevarZHeight());
      break;
  }
  wrterr(s, true);
}

void incl_zrange(double& low, double& high, bool lower) {
  low = SavevarZBase();
  high = SavevarZHeight();
  if (SlopeMode() != 0 && std::fabs(high - low) < 0.5) {
    if (lower)
      low = SavevarZBase() - 1.0;
    else
      high = SavevarZHeight() + 1.0;
  }
}

void slope_to_record(InclPolyState& s) {
  switch (SlopeMode()) {
    case 3: s.slopeEntry = SlopePercentValue(); break;
    case 2:
      SetSavevarAngleType(kAngleDecimalDegrees);
      s.slopeEntry = SlopeAngleValue();
      break;
    case 1:
      s.slopeEntry = SlopeRiseValue();
      s.runEntry = SlopeRunValue();
      break;
    default: break;
  }
}

void poly_reslope(EntRecord& e, bool keepTop, double slope) { PolyResloped(e, keepTop, slope); }

void pnt_swap(point& a, point& b) {
  const point t = a;
  a = b;
  b = t;
}

bool inclpoly_build(InclPolyState& s) {
  const int32_t n = s.count;
  if (n < 3 || n > 4) return false;
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = n;
  for (int32_t i = 0; i < n; ++i) SetPolyVert(e, i, s.pts[i]);
  SetAllEdgesShown(e);
  e.poly.voidfirst = NilAddr();
  e.poly.voidlast = NilAddr();
  const double thickness = SvSlabThickness();
  if (SvPolySlabKind() != 2) {
    AsPolygonKind(e);
  } else {
    e.kind = kEntSlab;
    e.poly.isslab = 1;
    const point a = PolyVert(e, 0);
    if (SvSlabNormal() == 1) {
      const point nrm = UpNormal(e, thickness);
      SetPolyTop(e, point{a.x + nrm.x, a.y + nrm.y, a.z + nrm.z});
    } else {
      SetPolyTop(e, point{a.x, a.y, a.z + thickness});
    }
    if (!OldPolygonNormals() && thickness == 0.0) AsPolygonKind(e);
  }
  const int32_t shape = SvInclShape();
  const int32_t mode = SlopeMode();
  if (shape < 5 && mode != 0) {
    double slope = 0;
    if (mode == 1)
      slope = s.runEntry != 0.0 ? s.slopeEntry / s.runEntry : 0.0;
    else if (mode == 2)
      slope = std::tan(s.slopeEntry);
    else
      slope = s.slopeEntry / 100.0;
    poly_reslope(e, shape == 4, slope);
  }
  if (ParallelViewInput() && s.viewPoints) {
    for (int32_t i = 0; i < n; ++i) SetPolyVert(e, i, ViewToModel(PolyVert(e, i)));
    SetPolyTop(e, ViewToModel(PolyTop(e)));
  } else {
    s.viewPoints = 1;
  }
  StoreNew3DOptions opt;
  opt.undoStop = false;
  const bool stored = StoreNew3D(e, opt);
  // The stop is set even when the layer refused the entity.
  UndoSetStopPoint(GetCurrentUndoBuf());
  return stored;
}

}  // namespace krvn

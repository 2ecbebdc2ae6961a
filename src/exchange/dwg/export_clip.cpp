// Instance clips of the DXF export.
#include "exchange/dwg/export_clip.h"

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "exchange/dwg/export_settings.h"
#include "geometry/matrix.h"
#include "geometry/polygon_set.h"
#include "database/xref_clip_boundary.h"

namespace krvn::dxf {

namespace {

TKVAddrSpace* ClipSpaceOf(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space ? space : ActiveAddrSpace();
}

bool ClipPointAtr(TKVAddrSpace* space, lgl_addr first, const char* name, point& p) {
  AtrRecord a;
  if (!atr_findin(space, first, name, a)) return false;
  const point value = a.value.pntVal;
  p = value;
  return true;
}

}  // namespace

void ExportClip(const EntRecord& e, ExportEntityRec& rec) {
  rec.clipped = false;
  rec.clipPoints.clear();
  TKVAddrSpace* space = ClipSpaceOf(e);
  const lgl_addr first = e.atrfirst;
  const bool ignored = e.kind == kEntXRef ? SavevarXrefClipIgnored() : SavevarSymbolClipIgnored();
  AtrRecord on;
  point lo{0, 0, 0}, hi{0, 0, 0};
  if (ignored || !space || !atr_findin(space, first, "KV-XCLIP_ON", on) || on.atrtype != kAtrInteger ||
      (on.value.intVal & 1) == 0 || !ClipPointAtr(space, first, "KV-XCLIP_MIN", lo) ||
      !ClipPointAtr(space, first, "KV-XCLIP_MAX", hi))
    return;
  rec.clipped = true;
  Tgpc_polygon poly;
  point plo = lo, phi = hi;
  mat4 ident;
  setident(ident);
  xclipPolyGet(plo, phi, e, true, poly, ident);
  if (poly.ContourCount() == 1 && poly.VertexCount(0) > 2) {
    for (int32_t i = 0; i < poly.VertexCount(0); ++i) {
      point p;
      poly.GetPoint(0, i, p, 0);
      rec.clipPoints.push_back(ExportPoint(p));
    }
  } else {
    rec.clipPoints = {ExportPoint(lo), ExportPoint(hi)};
  }
  const mat4 m = e.matrix;
  const double s = ExportScale();
  rec.clipTranslation = point{m.m[3][0] / s, m.m[3][1] / s, m.m[3][2] / s};
  mat4 inv;
  double det = 0;
  bool singular = false;
  mat_invert_det(m, inv, det, singular);
  if (singular) setident(inv);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rec.clipInverse[i * 3 + j] = inv.m[i][j];
  rec.clipFront = ExportPoint(lo).z;
  rec.clipBack = ExportPoint(hi).z;
  AtrRecord noz;
  rec.clipPlanOnly = atr_findin(space, first, "KV-XCLIP_NOZ", noz);
}

}  // namespace krvn::dxf

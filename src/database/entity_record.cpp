#include "database/entity_record.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/upcalls.h"

namespace krvn {

bool ent_iskind(int32_t kind) { return kind >= kEntKindMin && kind <= kEntKindMax; }

bool ent_transable(int32_t kind) {
  switch (kind) {
    case kEntPoint:
    case kEntLine3D:
      return true;
    default:
      return (kind >= kEntSymbol && kind <= kEntPolygon) || (kind >= kEntCylinder && kind <= kEntRevolution) ||
             (kind >= kEntSpreadsheet && kind <= kEntLastObject);
  }
}

namespace {

// Rows 0..2 of the identity within 1e-12: the matrix at most translates.
bool OnlyTranslates(const mat4& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(m.m[r][c] - (r == c ? 1.0 : 0.0)) < 1e-12)) return false;
  return true;
}

}  // namespace

bool ent_hasmatrix(const EntRecord& e) {
  switch (e.kind) {
    case kEntSymbol:
    case kEntXRef:
    case kEntArc3D:
    case kEntCylinder:
    case kEntCone:
    case kEntTorus:
    case kEntSphere:
    case kEntTruncCone:
      return true;
    case kEntPolyline: {
      const mat4 m = e.matrix;
      return !OnlyTranslates(m);
    }
    default:
      return false;
  }
}

bool ent_closedkind(const EntRecord& e) {
  switch (e.kind) {
    case kEntCircle:
    case kEntArc:
    case kEntEllipse:
    case kEntPolygon:
    case kEntSlab:
    case kEntPolyline:
      return true;
    default:
      return false;
  }
}

bool ent_isobject(const EntRecord& e) { return e.kind >= kEntObject && e.kind <= kEntLastObject; }

namespace {

constexpr const char* kArrowAtr = "*KV-ARROW";
constexpr const char* kPaperSpaceEntAtr = "PSPC_ENT";
constexpr const char* kPaperSpaceLyrAtr = "LYR_ACAD";

bool gPaperSpaceMarking = false;
void ResetEntityRecordState() { gPaperSpaceMarking = false; }
KRVN_GLOBAL_RESET(&ResetEntityRecordState);

bool HasAtr(AddrSpaceId space, lgl_addr first, const char* name) {
  AtrRecord a;
  return atr_findin(AddrSpaceFromId(space), first, name, a);
}

bool IsKind(const EntRecord& e, std::initializer_list<int32_t> kinds) {
  for (int32_t k : kinds)
    if (e.kind == k) return true;
  return false;
}

}  // namespace

bool ent_getarrow(const EntRecord& e, AtrRecord& atr) {
  return e.kind == kEntPolyline && atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kArrowAtr, atr);
}

bool ent_hasarrow(const EntRecord& e) {
  AtrRecord a;
  return ent_getarrow(e, a);
}

bool ent_fillablekind(const EntRecord& e) {
  if (e.kind == kEntPolyline) return !ent_hasarrow(e);
  return IsKind(e, {kEntCircle, kEntArc, kEntEllipse, kEntText, kEntDimension, kEntPolygon, kEntAtrText,
                    kEntSlab, kEntPlainText, kEntRtfText});
}

bool ent_hastext(const EntRecord& e) {
  if (e.kind == kEntPolyline) return ent_hasarrow(e);
  return IsKind(e, {kEntText, kEntDimension, kEntSymbol, kEntXRef, kEntAtrText, kEntPlainText, kEntRtfText});
}

bool ent_ispspace(const EntRecord& e, bool force) {
  return (gPaperSpaceMarking || force) && HasAtr(e.space, e.atrfirst, kPaperSpaceEntAtr);
}

bool lyr_ispspace(const LyrRecord& layer, bool force) {
  return (gPaperSpaceMarking || force) && HasAtr(layer.space, layer.atrfirst, kPaperSpaceLyrAtr);
}

bool PaperSpaceMarking() { return gPaperSpaceMarking; }
void SetPaperSpaceMarking(bool on) { gPaperSpaceMarking = on; }

bool units_imperial(int32_t system) {
  return system == 0 || system == 1 || system == 2 || system == 4 || system == 5;
}

bool units_metric(int32_t system) { return system == 3 || (system >= 6 && system <= 10); }

void ent_setprops(const EntProps& props, EntRecord& e) {
  e.color = props.color;
  e.ltype = props.ltype;
  e.weight = static_cast<uint8_t>(props.weight);
  e.pen = static_cast<uint8_t>(props.pen);
  e.spacing = props.spacing;
  e.overshoot = props.overshoot;
  e.winltype = props.winltype;
  e.factor = props.factor;
  e.material = props.material;
}

void ent_getprops(EntProps& props, const EntRecord& e) {
  props.color = e.color;
  props.ltype = e.ltype;
  props.weight = e.weight;
  props.pen = e.pen;
  props.spacing = e.spacing;
  props.overshoot = SavevarSessionOvershoot() ? StateRec.props.overshoot : e.overshoot;
  props.winltype = e.winltype;
  props.factor = e.factor;
  props.material = e.material;
}

bool ent_canfill(const EntRecord& e) {
  if (Styles().HasImageFill(e)) return false;
  if (e.kind != kEntPolyline) return ent_fillablekind(e);
  AtrRecord arrow;
  if (!ent_getarrow(e, arrow)) return true;
  // The arrow record lies in the attribute's placement area.
  const uint8_t* area = reinterpret_cast<const uint8_t*>(&arrow) + offsetof(AtrRecord, dispPnt);
  int32_t style;
  std::memcpy(&style, area, sizeof style);
  return (style == 1 || style == 3) && area[36] == 0;
}

uint8_t ent_countbyte(int32_t count) { return static_cast<uint8_t>(count == kPolyMaxVerts ? 0 : count); }

int32_t ent_countfrombyte(uint8_t stored, bool chainHoldsFullCount) {
  return stored == 0 && chainHoldsFullCount ? kPolyMaxVerts : stored;
}

}  // namespace krvn

#include "database/paper_scale.h"

#include <cstddef>
#include <cstring>

#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_text.h"
#include "database/object_entities.h"
#include "database/text_object_fields.h"
#include "geometry/constants.h"

namespace krvn {

namespace {

// The head size of an arrow polyline, a double in the arrow record that the
// attribute keeps in its display area.
constexpr size_t kArrowSizeOffset = offsetof(AtrRecord, dispPnt) + kArrowSizeInRecord;

bool FixArrowSize(const EntRecord& e, bool useWindowScale) {
  AtrRecord a;
  if (!ent_getarrow(e, a)) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(&a);
  double size;
  std::memcpy(&size, bytes + kArrowSizeOffset, sizeof size);
  size = cvpaperdis(useWindowScale, false, size);
  std::memcpy(bytes + kArrowSizeOffset, &size, sizeof size);
  return atr_update(a);
}

}  // namespace

void matpaperscale(mat4& M, bool useWindowScale, bool toPaper) {
  const double s = cvpaperdis(useWindowScale, toPaper, 1.0);
  point at{};
  pnt_xform(origin, at, M);
  mat_catscaleabout(M, at, s, s, s);
}

bool ent_fixpaperscale(EntRecord& e, bool useWindowScale) {
  if (e.scaledep == 0) return false;
  switch (e.kind) {
    case 7: {
      const double size = e.text.size;
      e.text.size = cvpaperdis(useWindowScale, false, size);
      break;
    }
    case 15: {
      const double size = e.atext.size;
      e.atext.size = cvpaperdis(useWindowScale, false, size);
      break;
    }
    case 10:
      // A dimension's sizes go from paper to drawing units with its shown
      // attributes; the window scale does not enter.
      ent_scaledep(e, false, true);
      break;
    case 11: {
      mat4 m = e.matrix;
      matpaperscale(m, false, false);
      e.matrix = m;
      break;
    }
    case 25:
      if (!FixArrowSize(e, useWindowScale)) return false;
      break;
    case kEntPlainText:
    case kEntRtfText: {
      TKVEntityObj* obj = ObjectFromId(e.obj.obj);
      const bool margin = Read_Ini_Bool("Smart Text", "Smart Text Margin Obeys TextScale", true);
      if (!obj || !ParaObjectConvertSizes(*obj, margin, [&](double v) { return cvpaperdis(useWindowScale, false, v); }))
        return false;
      break;
    }
    default:
      return false;
  }
  e.scaledep = 0;
  return true;
}

}  // namespace krvn

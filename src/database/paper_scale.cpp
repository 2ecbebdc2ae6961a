#include "database/paper_scale.h"

#include "core/preferences.h"
#include "geometry/constants.h"

namespace krvn {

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
    case 11: {
      mat4 m = e.matrix;
      matpaperscale(m, false, false);
      e.matrix = m;
      break;
    }
    default:
      return false;
  }
  e.scaledep = 0;
  return true;
}

}  // namespace krvn

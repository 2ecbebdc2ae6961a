// Entities and placements drawn at paper size: scale-dependent sizes follow
// the plot or window scale (cvpaperdis of core/preferences.h) until they are
// fixed at the current scale.
#pragma once

#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// Concatenates a uniform scaling by cvpaperdis(flags, 1) about the point to
// which M maps the origin.
void matpaperscale(mat4& M, bool useWindowScale, bool toPaper);
// Fixes a scale-dependent entity at the current scale: its paper sizes
// become drawing sizes and its scale-dependent flag is cleared. true when
// the record changed. Texts, symbol instances and arrow polylines (whose
// arrow attribute is written back at once) are fixed here; dimensions and
// text objects are not yet and give false. The caller stores the record.
bool ent_fixpaperscale(EntRecord& e, bool useWindowScale);

}  // namespace krvn

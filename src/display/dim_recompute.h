// The recompute of a dimension's stored results (line point, text point,
// text angle, measured length, line angle) without drawing a piece. The
// dimensions install it together with their drawing routine; until then
// it leaves the record as it is.
#pragma once

#include "database/entity_record.h"

namespace krvn {

using DimRecomputeFn = void (*)(EntRecord& e);
void set_dim_recompute(DimRecomputeFn fn);
// Paper-space entities are skipped.
void dim_recompute(EntRecord& e);

}  // namespace krvn

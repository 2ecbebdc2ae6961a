// A TrueType text turned into polylines: its glyph outlines become one
// polyline (the first contour of the text) whose voids are every other
// contour, so that holes and the letters after the first fill as the text
// did.
#pragma once

#include <cstdint>

#include "database/entity_record.h"

namespace krvn {

// Converts a text (kind 7 or 15) whose font kind is 1; false for any other
// entity or when no polyline could be made. With draw the source is erased
// and the result drawn; with addToSet the result joins selection set
// setNumber; with deleteSource the text is deleted.
bool TTFTextToPolys(EntRecord& e, bool deleteSource, bool draw, int32_t setNumber, bool addToSet);

}  // namespace krvn

// The cut line as straight pieces: a line or 3D line is one piece; a
// polyline gives one piece per straight segment, and its arcs are followed
// in steps of a full circle divided by the settings' divisions.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"

namespace krvn {

using SectionPiece = std::pair<point, point>;

// The pieces of one polyline segment from a to b with the given bulge.
void SectionSegmentPieces(point a, point b, double bulge, int32_t divs, std::vector<SectionPiece>& out);
std::vector<SectionPiece> SectionCutLinePieces(const EntRecord& cutLine, int32_t divs);

// The polyline's segments in order (the closing one included).
struct SectionSegment {
  point a, b;
  double bulge = 0;
};
std::vector<SectionSegment> SectionPolylineSegments(const EntRecord& pline);

}  // namespace krvn

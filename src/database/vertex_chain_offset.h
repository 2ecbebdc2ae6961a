// The offset of a polyline's vertex chain, which the parallel copy and the
// offset drag of a polyline compute.
#pragma once

#include <vector>

#include "database/poly_vertices.h"

namespace krvn {

// The offset of a vertex chain by x to the left (side set) or right of its
// run; arcs whose radius would reach 0 are dropped, neighbours joined by
// intersection or bridged. The result's vertices in order (an open chain's
// last vertex ends it).
void pvchain_offset(bool side, const std::vector<PvertRecord>& source, std::vector<PvertRecord>& result, bool closed,
                    double x);

}  // namespace krvn

// The band a polyline with widths covers. A polyline read from another
// program's file keeps that file's segment widths as attributes (one
// constant width, or a start and end width per vertex); its fill is then
// the band those widths sweep along its segments, mitred where straight
// segments meet, and not the area its vertices enclose.
#pragma once

#include <vector>

#include "database/entity_record.h"
#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn {

class Tgpc_polygon;
struct PipeCtx;

// The names the attributes are stored under: the width type (integer: 0
// none, 1 one constant width, otherwise per vertex), the constant width
// (real) and the stem of the per-vertex widths (point: start, end, 0),
// numbered from 1 in vertex order.
inline constexpr char kPlineWidthTypeAtr[] = "KV_Widthtype";
inline constexpr char kPlineConstWidthAtr[] = "KV_Cwidth";
inline constexpr char kPlineVertexWidthStem[] = "KV_Vert_";

// One vertex of a polyline in its own plane: the segment it starts is an
// arc of that bulge, swept from the start to the end width.
struct PlineStation {
  Point2D p;
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
};

// The band's outlines: one closed contour for each straight segment,
// mitred where straight segments meet, and one for each arc; a closed
// polyline of straight segments is mitred at its first vertex too. Empty
// when no width exceeds 0.
std::vector<std::vector<Point2D>> pline_band_outlines(const std::vector<PlineStation>& stations, bool closed);

// Whether the polyline carries widths of which one exceeds 0.
bool pline_has_band(const EntRecord& e);

// The band of a polyline that has one, as contours in the context's view
// coordinates (the entity's own matrix applied as its drawing applies it);
// false for any other entity.
bool pline_band_trace(const PipeCtx& c, const EntRecord& e, const mat4& m, Tgpc_polygon& set);

}  // namespace krvn

// Knock-out masks: the opaque area in the paper or background colour that a
// text (or a dimension's text) paints behind itself, built as a
// four-cornered polygon around its box, and the conversion of a closed
// entity or a dimension's text into such a polygon for the drawing export.
// The mask polygons live on the caller's stack and are never stored.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

inline constexpr int32_t kPolyCollectorPoints = 256;

#pragma pack(push, 1)
struct PolyCollector {
  uint8_t first;   // 1 until the first segment arrives
  int32_t count;   // vertices collected
  point points[kPolyCollectorPoints];
};
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<PolyCollector> && sizeof(PolyCollector) == 5 + 256 * 24);

// A line callback that appends to the PolyCollector at the context's
// owner: the first start point, then every end point, up to 256 points.
void poly_collect_cb(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                     TKVAddrSpace* space);

// The mask polygon of the box A, B, C, D (bottom-left, bottom-right,
// top-right, top-left): a kind-14 record with its knock-out on; with
// margin, a quarter of the box height beyond the base line (and the far
// side with far_side), before its start and a sixteenth after its end.
void mask_polygon(point a, point b, point c, point d, bool far_side, bool margin, EntRecord& out);

// A circle, arc, ellipse, polygon, slab or polyline as a polygon of its
// outline (at most 256 vertices), drawn at a curve quality of at most 5;
// other kinds leave out as it was.
void ent_to_polygon(const EntRecord& e, EntRecord& out);

// The mask of a text box painted in the background colour (white on
// paper), enlarged about its centre by the factors along and across the
// base line, with its border when outline is on (or, on screen, when
// knock-out outlines are shown). The context and matrix are the routine's
// own copies.
void txt_mask_draw(PipeCtx c, mat4 m, point a, point b, point cc, point d, const EntProps& props, int32_t mode,
                   bool far_side, bool margin, bool outline, double factorX, double factorY, uint8_t spare);

// Step of the text routines: the knock-out of a text (kinds 7 and 15)
// whose knock-out byte is 1 or 2, from its box in round order; factors from
// its "KnockOut_ENL" attribute.
void txt_knockout_draw(PipeCtx& c, const EntRecord& e, const std::array<point, 4>& box, const mat4& m,
                       int32_t mode);

}  // namespace krvn

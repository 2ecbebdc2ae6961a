// Drags that preview one entity rather than an outline: an object entity
// (wall, door, cut-out, text object) with the cursor as its next or first
// point, an entity whose elevation follows the cursor, and the offset copy
// of a polyline through the cursor.
//
// Each draws a copy and never writes the drawing or its undo buffer: the
// object drags build a throw-away object from the caller's on every draw,
// the elevation drag changes a copy of the record, and the polyline offset
// is worked out in memory. However long the user drags or wherever a break
// comes, the caller's object, record and drawing are as they were.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"

namespace krvn {

// Drag modes of this file (magnitudes; the elevation drag is stored
// negated).
inline constexpr int32_t kDragEntNext = 1004;   // the cursor as the object's next point
inline constexpr int32_t kDragEntFirst = 1006;  // the cursor as the object's first point
inline constexpr int32_t kDragEntHeight = 1007;
inline constexpr int32_t kDragPlyOffset = 69;

// Starts the preview of the record's object with the cursor as a point
// (mode 1004 or 1006, negated with the variant byte). The record is the
// caller's and is read on every draw, so settings the caller applies to it
// while the drag runs show at once; the three words are kept for the
// caller.
void drag_ent_start(EntRecord& e, uint8_t variant, int32_t mode, int32_t w1, int32_t w2, int32_t w3);
// The record with its base (heightFlag 0) or top elevation following the
// cursor's depth from base, in the entity's own frame.
void drag_ent_height(const EntRecord& e, point base, uint8_t heightFlag);
// The polyline (address pline of the active drawing, record e) offset
// through the cursor by the signed distance from the picked segment.
void drag_ply_offset(const EntRecord& e, lgl_addr pline, uint8_t variant, const PvertRecord& segment);

// The signed distance of c from a polyline segment: positive on the left
// of a straight segment, for an arc its radius less c's distance from its
// centre, negated for a clockwise arc; 0 for other shapes.
double pvert_sdist(const PvertRecord& segment, point c);

// Binds the routines to their drag modes.
void RegisterDragObjects();

}  // namespace krvn

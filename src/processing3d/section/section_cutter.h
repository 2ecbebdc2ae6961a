// The cutter: the polygons of one entity, in the section frame, against
// the pieces of the cut line. It finds where the cut plane crosses each
// polygon (segments), where a line merely pierces it (pierce points) and,
// for solid entities, assembles the segments into the closed outlines of
// the cut faces, then writes "SectLns.tmp" and "SectPlns.tmp".
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "processing3d/section/section_pass.h"

namespace krvn {

// -1 outside, 0 or more inside or on the boundary. Vertical polygons are
// turned so that they can be tested flat; with zCheck a point inside must
// also lie within 0.1 of the polygon's plane.
int32_t SectionPointInPolygon(point p, bool zCheck, const SectPolygon& poly);

// Cuts one polygon with the piece S-E; the segments go to the pass's list.
// With isVoid set only the part beyond the cut would be kept (background).
void SectionCutPolygon(point S, point E, int32_t count, bool isVoid, SectionPass& pass, const uint8_t* edges,
                       const point* verts);

// A 3D polygon (14) or slab (23) with its voids; a slab also with its top
// and side faces. m takes the entity's points into the section frame.
void SectionCutSolid(const EntRecord& e, SectionPass& pass, const mat4& m);

// Every piece over the entity's collected polygons, then the assembly of
// the segments and the records written. The polygons are freed.
void SectionCutEntity(SectionPass& pass, const EntRecord& e);

// Whether the entity kind leaves open segments (no cut faces).
bool SectionOpenKind(const EntRecord& e, bool closedPolyline);

}  // namespace krvn

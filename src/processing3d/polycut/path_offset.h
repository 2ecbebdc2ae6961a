// Offsets of a path polyline (straight and arc segments) to one side, with
// the offset segments joined again where they no longer meet, and the side
// of a path on which a picked point lies. The polygon cut turns its path
// into a strip with these.
//
// The work is done on a vertex list in memory (PathLine); the entity forms
// read a polyline's chain into one and write one back as a new chain.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

struct PathVertex {
  point pnt;
  int32_t shape;  // 0 straight, 1 arc
  double bulge;
};

struct PathLine {
  std::vector<PathVertex> verts;
  bool closed = false;
};

// The polyline's vertex chain (bounded by the chain walk's own guards);
// false, with an empty line, for a record that is not a polyline.
bool ReadPathLine(const EntRecord& polyline, PathLine& out);
// Appends the vertices to the record's (empty) chain; false when a vertex
// block could not be had, with the chain released.
bool WritePathLine(const PathLine& line, EntRecord& polyline);

// The offset by d, to the left of the direction of travel when left is
// true. No segment left (all arcs vanished) gives no vertices.
PathLine OffsetPathLine(bool left, const PathLine& source, double d);
// The entity form: target becomes a new polyline with the source's closed
// flag and settings and the offset chain. A source of another kind leaves
// the target untouched.
void OffsetPolyline(bool left, const EntRecord& source, EntRecord& target, double d);

// Whether p lies to the left of the path's nearest segment.
bool PointLeftOfPathLine(point p, const PathLine& path);
// True for any record that is not a polyline.
bool PointLeftOfPath(point p, const EntRecord& path);

}  // namespace krvn

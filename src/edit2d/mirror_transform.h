// Reflection of geometry about a line in plan: the mirror record, its
// matrix, the reflection of one point and of one entity record by its kind's
// own rule. Heights stay as they are.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// A plan mirror about the line through two points; read-only once built.
struct MirrorRec {
  point first;
  point second;
  double length;  // plan distance of the two points
  double angle;   // direction from the second point to the first
  mat4 matrix;    // the reflection about the line
  uint8_t textFlag;
};

// Closer than this in plan, two points give no line.
inline constexpr double kMirrorPointTol = 1e-12;

// The plan reflection about the line through p1 and p2; elements below 1e-6
// in magnitude become exact zeros.
void mirror_matrix(mat4& M, point p1, point p2);
// Fills the record; false (record untouched) when the points coincide in
// plan, since the reflection divides by their distance.
bool mirror_rec_init(point p1, point p2, uint8_t textFlag, MirrorRec& r);
// Reflects one plan point in place.
void mirror_pt(double& x, double& y, const MirrorRec& r);
point mirror_point(point p, const MirrorRec& r);
// Reflects one entity record by its kind's rule. Owned records (vertices,
// attributes, the hatch definition) are written at once; kinds that go
// through the general transform are also stored when they have an address,
// the others are left to the caller to store.
void mirror_ent(EntRecord& e, const MirrorRec& r);

}  // namespace krvn

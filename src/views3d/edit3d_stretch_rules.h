// The entity rules of 3D Stretch: whether a stretch area touches an entity,
// and how each kind changes when it is stretched. Points are tested where
// the drawing window shows them, in the coordinates the area was picked in;
// the changes are made in world coordinates with the stretch matrix.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Area kinds.
inline constexpr int32_t kStretch3DPoint = 0;
inline constexpr int32_t kStretch3DBox = 1;
inline constexpr int32_t kStretch3DFence = 2;
inline constexpr int32_t kStretch3DFenceMax = 256;

// One stretch operation: the area, the matrix and what it did.
struct Stretch3DRun {
  int32_t kind = kStretch3DBox;
  point lo{};  // the ordered corners, in view coordinates
  point hi{};
  point fence[kStretch3DFenceMax]{};
  int32_t fenceCount = 0;
  mat4 M{};      // world: the stretch
  mat4 Minv{};
  mat4 plane{};  // the working plane the area was seen in
  int32_t projection = 0;
  bool andCopy = false;
  int32_t count = 0;
  std::string name;
  PipeCtx view{};  // maps points into the view
  PipeCtx draw{};  // erases and draws
};

// Sets up the run's contexts and the inverse matrix; call once the area,
// M, plane and projection are set.
void Stretch3DPrepare(Stretch3DRun& run);

// The point mapped into the view lies inside the area (box edges outside);
// a point the view cannot map is outside.
bool stretch_point_inside(const Stretch3DRun& run, point p);
// The whole entity lies inside the box (window mode) or the fence.
bool stretch_whole_inside(const Stretch3DRun& run, const EntRecord& e);
// Whether the stretch would change the entity's geometry.
bool stretch_touches(const Stretch3DRun& run, const EntRecord& e);
// False only when the entity's extents, as the view shows them, lie wholly
// outside the area and nothing beside its geometry (hatch, attributes) could
// be touched: the point tests can be left out.
bool Stretch3DMayTouch(const Stretch3DRun& run, const EntRecord& e);
// Stretches the stored entity in place by its kind's rule, then moves a
// hatch origin and attribute positions that lie in the area; stores, erases
// the old image and draws the new one; counts and names what changed.
void stretch_entity(Stretch3DRun& run, EntRecord& e);

// Unit axes agree within this per component.
inline constexpr double kStretch3DAxisTol = 1e-9;
// The z axis of the working plane and that of the entity's own frame point
// the same way.
bool Stretch3DAxesAgree(const mat4& plane, const mat4& own);

}  // namespace krvn

// 3D Enlarge (menu 1030): scales selections (or copies of them) about a
// base point by separate factors in x, y and z. Entities the general matrix
// transformation takes are scaled by the matrix; plan entities follow rules
// of their own, under which a circle or arc that does not stay circular
// becomes an ellipse or elliptical arc.
#pragma once

#include <cstdint>
#include <type_traits>

#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "geometry/matrix.h"

namespace krvn {

struct Enlarge3DRecord {
  int32_t state;
  int32_t returnState;
  point base;
  int32_t projection;
  uint8_t showFactors;
  mat4 plane;
  mat4 matrix;
  double value;
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t excluding;
  int32_t excludeReturn;
  EditRequest request;
};
static_assert(std::is_trivially_copyable_v<Enlarge3DRecord>);

int32_t edit3d_enlarge(int32_t menu, uint8_t action, void** record, void** args);

// The image of a circle of radius r about c under M: a circle (radius) or
// an ellipse (first radius along the axis angle, second radius).
struct CircleImage {
  bool circle;
  double radius;
  double axisAngle;
  double r1;
  double r2;
};
CircleImage enlarge_circle_axes(point c, double r, const mat4& M);
// The axes of the image of an ellipse (h along g, l across) under M.
struct EllipseImage {
  double axisAngle;
  double r1;
  double r2;
};
EllipseImage enlarge_ellipse_axes(point c, double h, double l, double g, const mat4& M);
// The plan kinds' rules: the record changed in memory (not stored).
void EnlargePlanEntity(EntRecord& e, const mat4& M);
// The walk: entities (or copies) scaled by M, counted.
int32_t Enlarge3DOperation(ModeRecord& mode, const mat4& M, bool excluding, std::string& name);

}  // namespace krvn

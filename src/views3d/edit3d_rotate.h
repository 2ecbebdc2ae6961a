// 3D Rotate (menu 1029): turns selections (or copies of them) about an axis
// parallel to x, y or z through a picked centre. The axis and one angle per
// axis are kept in the drawing, so a turn about z and a tilt about x can be
// kept side by side. Plan entities turn in plan when the rotation leaves z
// alone and are passed over otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/drawing_state.h"
#include "database/entity_transform.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kMenuRotate3D = 1029;

// ---- Fields of 3D Rotate ----
//
//   record   offset  type      name
//   Sv       198     int32     the rotation axis: 0 x, 1 y, 2 z
//   Sv       202     3 double  the angles about x, y and z (radians)
//   Sv       757     byte      3D rotate turns copies
//
// These offsets are part of the drawing file and never move.
KRVN_RECORD_VALUE(Sv, Rotate3DAxis, int32_t, 198)
KRVN_RECORD_VALUE(Sv, Rotate3DAngleX, double, 202)
KRVN_RECORD_VALUE(Sv, Rotate3DAngleY, double, 210)
KRVN_RECORD_VALUE(Sv, Rotate3DAngleZ, double, 218)
KRVN_RECORD_FLAG(Sv, Rotate3DAndCopy, 757)

struct Rotate3DRecord {
  int32_t state;
  int32_t returnState;
  ModeRecord mode;
  point fence[kFenceRoom];
  int32_t projection;  // with the centre
  mat4 plane;          // with the centre
  mat4 matrix;
  point centre;
  uint8_t showRotation;
  uint8_t excluding;
  int32_t excludeReturn;
  double typed;  // what the angle and z inputs write, taken when finite
  EditRequest request;
};
static_assert(std::is_trivially_copyable_v<Rotate3DRecord>);

int32_t edit3d_rotate(int32_t menu, uint8_t action, void** record, void** args);

// The stored axis; a damaged value reads as z.
int32_t Rotate3DAxis();
// The stored angle of an axis; a damaged value reads as 0.
double Rotate3DAngle(int32_t axis);
// The angle the matrix and the plan rotation turn by: the stored one of the
// current axis, negated when the drawing's angles run clockwise.
double Rotate3DSignedAngle();
// The rotation about the current axis through the centre, converted by the
// working-plane rule.
mat4 Rotate3DMatrix(point centre, const mat4& plane, int32_t projection);
// The walk: turned entities (or copies) counted. rot turns the plan kinds.
int32_t Rotate3DOperation(ModeRecord& mode, const mat4& M, RotRecord rot, bool excluding, std::string& name);

}  // namespace krvn

// 3D Mirror (menu 1044): reflects selections (or copies of them) in the
// vertical plane through a picked line, or in the plane through the line
// perpendicular to the working plane when the line was picked in a
// parallel view. The line and the reflection are kept in four attributes
// of the drawing's header, so the last mirror can be taken again, also
// after the drawing was saved and opened. While the command runs the line
// is shown as a dashed preview.
#pragma once

#include <cstdint>
#include <type_traits>

#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr const char* kMirrorAtrFirst3D = "KV-MIRR3X";
inline constexpr const char* kMirrorAtrSecond3D = "KV-MIRR3Y";
inline constexpr const char* kMirrorAtrMatrix3D = "KV-MIRMAT1";
inline constexpr const char* kMirrorAtrPlane3D = "KV-MIRMAT2";

struct Mirror3DRecord {
  int32_t state;
  int32_t returnState;
  ModeRecord mode;
  point fence[kFenceRoom];
  point first;
  point second;
  int32_t projection;
  mat4 plane;
  mat4 matrix;
  uint8_t previewShown;
  EntRecord preview;
  uint8_t excluding;
  int32_t excludeReturn;
  EditRequest request;
};
static_assert(std::is_trivially_copyable_v<Mirror3DRecord>);

int32_t edit3d_mirror(int32_t menu, uint8_t action, void** record, void** args);

// The reflection in the vertical plane through p1 and p2 (z kept).
mat4 MirrorMatrix3D(point p1, point p2);
// The stored mirror: true with both points and both matrices when the four
// attributes are present, of their types, and the points differ in plan.
struct StoredMirror3D {
  point first;
  point second;
  mat4 matrix;
  mat4 plane;
};
bool StoredMirrorLine3D(StoredMirror3D& out);
bool StoredMirror3DFull(StoredMirror3D& out);
// Replaces the four attributes in one nested undo step.
void mirror_store3d(point p1, point p2, const mat4& M, const mat4& W);
// The walk: mirrored entities (or copies) counted.
int32_t Mirror3DOperation(ModeRecord& mode, const mat4& M, bool excluding, std::string& name);

}  // namespace krvn

// 3D Move (menu 1027) and 3D Copy (menu 1028): a displacement given by two
// points (picked, or through the 3D point entry), the Z key or the
// remembered one, then selections moved by it, or copied once or as a
// rectangular 3D array. The two share every step but the operation, so one
// record and one flow serve both.
#pragma once

#include <cstdint>
#include <type_traits>

#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "geometry/matrix.h"
#include "views3d/edit3d_common.h"

namespace krvn {

struct Move3DRecord {
  int32_t state;
  int32_t returnState;
  ModeRecord mode;
  point fence[kFenceRoom];
  Displacement3D d;
  mat4 matrix;        // the move or copy matrix of the last operation
  double zValue;      // the Z key's value
  int32_t counts[3];  // 3D Copy: positions in x, y and z, the source's included
  int32_t array;      // 3D Copy: 1 array copy
  uint8_t excluding;
  int32_t excludeReturn;
  EditRequest request;
};
static_assert(std::is_trivially_copyable_v<Move3DRecord>);

int32_t edit3d_move(int32_t menu, uint8_t action, void** record, void** args);
int32_t edit3d_copy(int32_t menu, uint8_t action, void** record, void** args);

// The operations, for the commands and their measurements. Move: the
// selection moved (or moved copies made) by M. Copy: copies by the
// displacement, or the array of counts. Both return the count made.
int32_t Move3DOperation(ModeRecord& mode, const mat4& M, bool excluding, std::string& name);
// failed: a copy could not be stored.
int32_t Copy3DOperation(ModeRecord& mode, const Displacement3D& d, const int32_t counts[3], bool array,
                        bool excluding, std::string& name, bool& failed);

}  // namespace krvn

// 3D Erase (menu 1026): deletes what the user selects, except the entities
// the exclusion toggle marks. One key layout.
#pragma once

#include <cstdint>
#include <type_traits>

#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"

namespace krvn {

struct Erase3DRecord {
  int32_t state;
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t excluding;
  int32_t excludeReturn;
  EditRequest request;
};
static_assert(std::is_trivially_copyable_v<Erase3DRecord>);

int32_t edit3d_erase(int32_t menu, uint8_t action, void** record, void** args);

// The erase of one selection: the count erased.
int32_t Erase3DOperation(ModeRecord& mode, bool excluding);

}  // namespace krvn

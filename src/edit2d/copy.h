// The copy command (menu 501): a displacement by two points or from the
// last one, then each selection copied by it once or several times.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuCopy = 501;

// The copy command's state record.
struct CopyState {
  int32_t step;
  uint8_t firstPass;
  int32_t instances;
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t multiple;
  point first;
  point second;
  uint8_t exclude;
  int32_t savedStep;
  point offset;
  int32_t savedKey;  // the key that ended the last selection
  EditRequest request;
};

// Copies what the mode walks: instances - 1 copies (the source counted), each
// displaced by offset from the last, or with copy_distribute spread over
// the offset. A break ends it
// between entities; the copies made stay. Returns the copies made.
int32_t copy_selection(ModeRecord& mode, point offset, int32_t instances, bool excluding);

// Menu 501.
int32_t copy_state(int32_t menu, uint8_t action, void** record, void** args);
void copy_labels(bool firstPass);

// Binds the copy, array, move and drag states to their menu numbers.
void RegisterCopyMoveStates();

}  // namespace krvn

// Move by dragging (menu 567): entities are selected into set 15 and
// highlighted, picked up by a handle point (or the middle of their extent
// box), follow the cursor, and are dropped with a point: moved once, or,
// when copying, copied at every drop. Copies pass through set 14.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "edit2d/copy.h"

namespace krvn {

inline constexpr int32_t kMenuMoveDrag = 567;
// The largest preview threshold the user may type.
inline constexpr int32_t kDragThresholdMax = 9999;
inline constexpr int32_t kDragThresholdMin = -999;

struct MovedragState {
  int32_t count;      // entities in set 15
  int32_t step;
  point handle;
  point extMin;
  point extMax;
  ModeRecord selMode;
  ModeRecord dragMode;
  point fence[kFenceRoom];
  int32_t threshold;  // what the user types; copied into the setting when in bounds
  EditRequest request;
};

// The displacement of a drop: drop - handle; 0 in z in a plan view, where
// the cursor has no height of its own.
point movedrag_offset(point handle, point drop);
// The union of the extent boxes of set 15; both corners 0 when it is empty.
void set_extents(point& lo, point& hi);
void movedrag_count_msg(int32_t changed, int32_t count);

int32_t movedrag_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn

// The chamfer command (menu 542): the corner of two picked lines is cut by
// a straight bevel, ChamferDist1 back along the first line and ChamferDist2
// along the second. With FilletTrim on both lines are cut back to the bevel
// points; a new line joins them unless both distances are 0. It repeats
// until the exit key. Walls are not offered until the wall objects are in
// the drawing store.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMsgChamferKinds = 5123;

struct ChamferState {
  int32_t step;
  int32_t savedStep;
  EntRecord first;
  EntRecord second;
  point pick1;
  point pick2;
  double dist;  // the distance being typed
  EditRequest request;
};

// The error line: message 952, ChamferDist1, message 953, ChamferDist2.
void chamfer_msg();
// The chamfer of the two picked entities.
void chamfer_do(ChamferState& r);

int32_t chamfer_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterChamferStates();

}  // namespace krvn

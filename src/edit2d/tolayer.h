// Move to layer (menu 576) and copy to layer (menu 577): selections moved
// (or copied) by a displacement onto a chosen or newly named layer, with the
// target layer's colour, a line type and a line-type spacing on request.
// The move and copy commands enter them with their current displacement.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuMoveToLayer = 576;
inline constexpr int32_t kMenuCopyToLayer = 577;

// The state record of both commands.
struct ToLayerState {
  int32_t step;
  point from;
  point disp;
  lgl_addr target;
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t first;  // no target layer yet
  int32_t menuPosition;
  int32_t menuResult;
  uint8_t name[256];       // short string
  uint8_t nameInput[133];  // short string
  int32_t lineType;
  int32_t lineTypePage;
  uint8_t excluding;
  int32_t returnStep;
  double spacingEntry;  // what the spacing request writes
  union {
    EditRequest edit;
    LayerRequest layer;
    FieldRequest field;
  } request;
};

// The INI keys both commands read at entry.
void ApplyToLayerIni();

// Moves what the mode walks by disp onto target; returns the number moved.
// Each entity leaves its old layer's chain for the end of the target's.
int32_t movetolayer_selection(ModeRecord& mode, lgl_addr target, point disp, bool excluding);
// Copies what the mode walks by disp onto target; returns the number made.
int32_t copytolayer_selection(ModeRecord& mode, lgl_addr target, point disp, bool excluding);

int32_t movetolayer_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t copytolayer_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterToLayerStates();

}  // namespace krvn

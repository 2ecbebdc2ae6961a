// The dimension explode (menu 311): every dimension of a selection is
// replaced by the plain lines, terminators and texts it is drawn with, one
// entity group on its own layer.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/menu_entries.h"
#include "commands/selection.h"
#include "text/dimensions/dim_commands.h"

namespace krvn {

struct DimExplodeState {
  int32_t step;
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
};

// Replaces one dimension by its pieces on its own layer. False, with the
// dimension kept and none of its pieces left, when a piece could not be
// added.
bool DimExplodeOne(const EntRecord& dim);

int32_t DimExplodeMenu(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn

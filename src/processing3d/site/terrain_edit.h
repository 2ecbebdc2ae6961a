// Three small commands on a terrain of 3D triangles: flip the shared edge of
// two triangles (menu 1124), drop picked points onto the selected triangles'
// planes (menu 1122), and undo one step (menu 1107).
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuFlipEdge = 1124;
inline constexpr int32_t kMenuDropPoints = 1122;
inline constexpr int32_t kMenuUndoStep = 1107;

struct FlipEdgeStateRecord {
  int32_t state;
  PointRequest request;
};

struct DropPointStateRecord {
  int32_t state;
  ModeRecord selection;
  point fence[kFenceRoom];
  EntRecord entity;
  int32_t count;
  EntRecord reference;
  union {
    SelEntsMsgRec select;
    PointRequest point;
  } request;
};

struct UndoStepStateRecord {
  int32_t state;
};

int32_t FlipEdgeState(int32_t menu, uint8_t action, void** record, void** args);
int32_t DropPointState(int32_t menu, uint8_t action, void** record, void** args);
int32_t UndoStepState(int32_t menu, uint8_t action, void** record, void** args);

// The flip at a picked point; false (message -994) when it was refused.
bool FlipSharedEdge(point p);
bool HighlightTinPolygons(DropPointStateRecord& s);

void RegisterTerrainEditStates();

}  // namespace krvn

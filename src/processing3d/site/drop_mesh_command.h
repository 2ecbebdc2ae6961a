// The drop mesh command (menu 1105): entities are gathered into selection
// set 10 by repeated selections, Shift+F8 drapes the mesh over them (or,
// with nothing selected, over a points file), Shift+F9 empties the set and
// F8 opens the settings.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "processing3d/site/drop_mesh.h"

namespace krvn {

inline constexpr int32_t kMenuDropMesh = 1105;

struct DropMeshStateRecord {
  uint8_t state;  // 1 selecting, 0 finished
  ModeRecord selection;
  point fence[kFenceRoom];
  EntRecord entity;
  uint8_t haveSet;
  uint8_t runRequested;
  uint8_t firstTime;
  DropMeshParams params;
  int32_t maxDivisions;
  SelEntsMsgRec request;
};

int32_t DropMeshState(int32_t menu, uint8_t action, void** record, void** args);
// The settings summary on the error line.
void ShowMeshStatus();

// The settings dialog and the points-file dialog; tests may put their own
// in their place.
using MeshDialogRunner = bool (*)();
void SetMeshDialogRunner(MeshDialogRunner runner);

void RegisterDropMeshStates();

}  // namespace krvn

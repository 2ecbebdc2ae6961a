// The polygon cut command (menu 1121): asks for the polygons to cut, then
// for the path (a polygon, slab or polyline picked with one point, or a
// polyline entered, with a side point for a side path), runs the cut and
// starts over with a new selection. F8 opens the settings dialog at the
// first two steps.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "processing3d/polycut/polycut_settings.h"

namespace krvn {

inline constexpr int32_t kMenuPolyCut = 1121;

enum PlyCutStep : int32_t { kCutDone = 0, kCutSelect = 1, kCutPathPoint = 2, kCutPathLine = 3, kCutSidePoint = 4 };

struct PlyCutStateRecord {
  int32_t state;
  ModeRecord selection;
  point fence[kFenceRoom];  // the selection input's own points
  ModeRecord pick;
  EntRecord path;
  uint8_t optionA;
  PlyCutSettings settings;
  uint8_t optionB;
  // The entered polyline's chain and closed flag, aligned for the polyline
  // input; copied into the path record when the input returns.
  uint8_t closed;
  lgl_addr first;
  lgl_addr last;
  union {
    SelEntsMsgRec select;
    PointRequest point;
    PlineRequest pline;
  } request;
};

int32_t PlyCutState(int32_t menu, uint8_t action, void** record, void** args);
bool PlyCutHiliteSelection(PlyCutStateRecord& s);

// The dialog runs on the record (OK writes it back); the command installs
// the real one, tests may put their own in its place.
using PlyCutDialogRunner = bool (*)(PlyCutSettings& s);
void SetPlyCutDialogRunner(PlyCutDialogRunner runner);

void RegisterPolyCutStates();

}  // namespace krvn

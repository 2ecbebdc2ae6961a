// The triangulation command (menu 1120): asks for the points, curves and
// polylines to triangulate and builds the terrain from them. F8 opens the
// settings, Shift+F5 thins out duplicate point entities, Shift+F7 imports a
// points file as point entities.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "processing3d/site/points_file.h"
#include "processing3d/site/tin_params.h"

namespace krvn {

inline constexpr int32_t kMenuTin = 1120;

enum TinStep : int32_t { kTinDone = 0, kTinSelect = 1, kTinThinSelect = 6, kTinThinDistance = 7 };

struct TinStateRecord {
  int32_t state;
  ModeRecord selection;
  point fence[kFenceRoom];  // the selection input's own points
  EntRecord entity;
  uint8_t fileName[256];  // length byte and text
  int32_t errorCode;
  TinParams params;
  PointsFileParams fileParams;
  double distance;  // the distance input writes here: an aligned double
  union {
    SelEntsMsgRec select;
    DisRequest dis;
  } request;
};

int32_t TinCommandState(int32_t menu, uint8_t action, void** record, void** args);
void RemoveDuplicatePoints(TinStateRecord& s);
// Imports the points of a file as point entities; the number stored.
int32_t ImportPointsFile(const std::string& name, const PointsFileParams& params);

// The settings dialog runs on the record (OK and Apply write it back); the
// points dialog fills the record and the chosen file. The command installs
// the real ones, tests may put their own in their place.
using TinDialogRunner = bool (*)(TinParams& p);
using PointsDialogRunner = bool (*)(PointsFileParams& p, std::string& fileName);
void SetTinDialogRunner(TinDialogRunner runner);
void SetPointsDialogRunner(PointsDialogRunner runner);
// The points dialog in use (the drop mesh asks it too).
bool RunPointsFileDialogHook(PointsFileParams& p, std::string& fileName);

void RegisterSiteStates();

}  // namespace krvn

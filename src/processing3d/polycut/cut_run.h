// One polygon cut from start to end: the scratch files, the engine's
// preview, the level of Max Cut and Max Fill, the cut and fill volumes, the
// confirmation, and then either the apply or a regeneration that drops the
// preview. The drawing changes only after the user confirms.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "processing3d/polycut/cut_engine.h"

namespace krvn {

// The volumes of a run, in the settings' unit.
struct PlyCutVolumes {
  double cut = 0;
  double fill = 0;
};

void PlyCutExecute(const PlyCutInput& in);
// Volumes of the records in the files (role-0 add records and change
// records; every triangle of each piece), in cubic feet.
PlyCutVolumes PlyCutRecordVolumes(const PlyCutSettings& s, CutChangeFiles& files);
// The volume in cubic feet between the level polygon and the plane through
// the first three ground points.
double CutFillPrismVolume(int32_t count, const point* level, const point* ground);

}  // namespace krvn

// Automatic dimensioning (menu 313): the user spans a measuring line with
// two picks and places the dimension line; every place where lines, walls,
// doors, windows and point markers meet the measuring line is collected,
// sorted along it and merged, and the list goes back to the linear command,
// which dimensions it pair by pair as a baseline or chain series.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/dimension_settings.h"
#include "core/point.h"
#include "text/dimensions/dim_commands.h"

namespace krvn {

struct DimSeries;

// The plan tolerance under which two points count as one (Sv 36, default
// 1e-5): the points of a list closer than it merge.
KRVN_RECORD_VALUE(Sv, PointTolerance, double, 36)
// The ends of doors and windows are dimensioned with the
// automatic-dimensioning switch of menu 308.
inline bool SavevarDimAutoOpeningEnds() { return SavevarDimAutoSwitch(); }

inline constexpr int32_t kMenuDimAutoPoints = 313;
inline constexpr int32_t kDimAutoMaxPoints = 250;

// The point list: x and y of each point, z its plan distance from the first
// pick (what orders the list). Numbered from 1 by the count.
struct DimAutoArgs {
  DimSeries* series;
  point* list;    // kDimAutoMaxPoints entries
  int32_t index;  // the first pair's second point (from 1)
  int32_t count;
  uint8_t found;
};

struct DimAutoState {
  int32_t step;
  point p1, p2;
  point picks[2];
  PointRequest request;
  DimLinePosRequest linePos;
};

int32_t DimAutoPointsMenu(int32_t menu, uint8_t action, void** record, void** args);

// What meets the measuring line p1-p2 on the layers the settings name, in
// the order found (message 73 and the walk stops past 250 points; what was
// found stays). With `ptsonly` the list is cut to its two extremes and the
// point markers between them. True when anything was found.
bool DimAutoCollect(point p1, point p2, point* list, int32_t& count);
// Sorts the list along the measuring line and merges points that lie
// within the drawing's point tolerance of each other.
void DimAutoSortMerge(point* list, int32_t& count);

void RegisterDimensionAutoState();

}  // namespace krvn

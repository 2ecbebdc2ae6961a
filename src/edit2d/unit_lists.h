// The presets that follow the drawing's family of units. Feet and inches and
// the metric units each have their default scale list and distance list in
// the defaults folder; a drawing that changes from one family to the other
// takes the new family's lists, so that a drawing set to metres offers 1:50
// and 500 mm rather than 1/4"=1' and 4'. A list the user has made the
// drawing's own is left alone: only one still as the old family's default
// file has it is replaced.
#pragma once

#include <cstdint>

namespace krvn {

inline constexpr int32_t kMsgMetricScaleListFile = 14300;
inline constexpr int32_t kMsgMetricDistanceListFile = 14301;

bool MetricUnitType(int32_t type);

// After the unit type changed from oldType to newType: the scale list (the
// plot scale and the view moved to the nearest new scale) and the distance
// list of the new family, where the drawing still has the old family's.
void TakeUnitFamilyLists(int32_t oldType, int32_t newType);

}  // namespace krvn

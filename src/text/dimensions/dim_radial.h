// The diameter (menu 303) and radius (menu 304) commands: a circle or arc
// is picked, its value offered as text, and the dimension drawn of plain
// lines, terminators, a centre mark and texts in one entity group, the
// text inside the circle when it fits, else at a leader the user places.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuDimDiameter = 303;
inline constexpr int32_t kMenuDimRadius = 304;

// The state record both commands share.
struct DimRadialState {
  int32_t step;
  EntRecord ent;
  point pick;
  point centre;
  double radius;
  double start, end;  // the arc's sweep; a circle covers every angle
  double u;           // direction from the centre to the dimensioned side
  point a, opposite, mid;
  double value;
  uint8_t text[81];
  uint8_t numerator[81];
  uint8_t denominator[81];
  uint8_t defaultText[133];
  uint8_t sign[2];
  uint8_t notDistance;
  double width;
  double blank;
  int32_t kindArg;
  union {
    PointRequest pick;
    FieldRequest field;
  } request;
};

int32_t DimDiameterMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimRadiusMenu(int32_t menu, uint8_t action, void** record, void** args);

// True when a leader in direction a (any turn) runs within 15 degrees of
// horizontal and so gets no shoulder.
bool DimLeaderNearHorizontal(double a);

// The keys of both commands: the exit key; with keys also the layer search
// toggle and the three settings menus.
void DimDiaLabels(bool keys);

void RegisterDimensionRadialStates();

}  // namespace krvn

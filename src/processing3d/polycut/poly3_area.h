// The true surface area of 3D polygons: each measured in its own plane,
// less its voids; and the command (menu 1123) that shows the total of a
// selection on the error line in a unit picked with the function keys.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuPoly3Area = 1123;

// The area of one polygon (kind 14, at least 3 vertices) in square drawing
// units, measured in its own plane unless plan; false when a piece or a
// void could not be reduced to triangles (the area is then incomplete).
bool Poly3AreaOfEntity(const EntRecord& polygon, double& area, bool plan);
// Sums the polygons of the mode; a polygon that cannot be triangulated is
// drawn in colour 14 so that the user sees which.
bool Poly3Area(ModeRecord mode, double& area, bool plan);
void ShowPoly3Area(double area);
void ShowAreaDecimals();

struct Poly3AreaStateRecord {
  int32_t state;  // 0 done, 1 select, 3 unit keys, 4 decimal places
  ModeRecord selection;
  point fence[kFenceRoom];
  int32_t places;
  EntRecord polygon;  // the last polygon found
  int32_t count;
  double area;
  union {
    SelEntsMsgRec select;
    EscapeRequest escape;
    IntRequest integer;
  } request;
};

bool AreaHiliteSelection(Poly3AreaStateRecord& s);
int32_t Poly3AreaState(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn

// Partial erase (menu 581): the user picks a line, 3D line, circle, arc or
// ellipse, then two break points on it, and for closed and curved shapes a
// side point; the piece between the break points (on the side point's side)
// is removed. Lines and arcs are shortened or split in two, circles and
// full ellipses become arcs. Walls are cut through their objects
// (architecture/wall_erase.h): a straight one as a line, a curved one as an
// arc.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kSelSetPartialErase = 15;

inline constexpr int32_t kMsgPartialPick = 318;
inline constexpr int32_t kMsgPartialFirst = 320;
inline constexpr int32_t kMsgPartialSecond = 321;
inline constexpr int32_t kMsgPartialSide = 674;
inline constexpr int32_t kMsgPartialSideEllipse = 1494;
inline constexpr int32_t kMsgPartialCannotCut = 319;
inline constexpr int32_t kMsgPartialWallLine = 2245;
inline constexpr int32_t kMsgPartialNotOne = 1602;

struct PeraseState {
  int32_t step;
  point second;
  point first;
  point side;
  uint8_t kind;
  EntRecord ent;
  PointRequest request;
};

int32_t perase_state(int32_t menu, uint8_t action, void** record, void** args);

// The one entity of the set; error 1602 when it does not hold exactly one.
bool perase_single(int32_t set, EntRecord& e);
// Cuts the entity by its kind (1 and 8 lines, 2 circles, 4 arcs, 6
// ellipses, 34 walls); other kinds are left alone.
void perase_dispatch(EntRecord& e, const point& second, const point& first, const point& side);

// The z at the plan position of p along the line p1-p2.
double line_z_at(const point& p1, const point& p2, const point& p);

void RegisterPartialEraseStates();

}  // namespace krvn

// Smart walls drawn click by click while menu 11 waits: the run's first two
// points and a side pick make the first wall, every further point one more
// wall of two points, each stored at once as a copy of one template entity
// whose wall object keeps the run's last point as the next wall's start.
//
// The state record of menu 11 lives in the command arena, so it holds the
// wall object by its handle and the template as a plain entity record.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMsgSideOfWall = 520;
inline constexpr int32_t kMsgSideOfWallLine1 = 2437;
inline constexpr int32_t kMsgStepWall = 5019;

// The point data new wall points take: whether the point joins other
// walls, whether its end is capped, and its end code (8, 16 or 32).
// Read from the drawing's object settings.
struct NewWallPointDefaults {
  uint8_t JoinEnd = 1;
  uint8_t TeeEnd = 0;
  uint8_t EndCode = 8;
};
NewWallPointDefaults WallPointDefaults();

struct SmartWallInput {
  ObjectId Wall;      // 0 until the first side pick
  EntRecord Template; // the entity copied into the drawing for every wall
  uint8_t RefLineByte;
  uint8_t DrawnLeft;
  uint8_t Flip;
  uint8_t JoinAtStart, JoinAtEnd, TeeAtStart, TeeAtEnd, CodeAtStart, CodeAtEnd;
  uint8_t SavedJoinDefault, SavedTeeDefault;
};
static_assert(std::is_trivially_copyable_v<SmartWallInput>);

// The first-point prompt: the defaults the run may change are kept.
void SaveJoinDefaults(SmartWallInput& s);
void RestoreJoinDefaults(SmartWallInput& s);
// The current wall style's reference line as a byte (-1, the middle of the
// wall, is 255), as the side pick and the arc store read it.
uint8_t CurrentWallRefLineByte();
void TakeRefLine(SmartWallInput& s);
void ApplyWallSettings(SmartWallInput& s);
// Stores the template when its wall holds two points; p1 := p2 then, and
// the wall keeps only its last point. False when nothing was stored.
bool StoreWall(SmartWallInput& s, point& p1, const point& p2);
// The side pick at c of the first wall p1 -> p2: sides, the wall object and
// its first two points, stored at once.
bool FirstWallFromSide(SmartWallInput& s, point& p1, point& p2, point c);
// A further point: one more wall from the last one's end; false for a point
// that is ignored (the run's start or the next wall's start).
bool NextWallPoint(SmartWallInput& s, point& p1, point p);
// The wall object's last point; false without one.
bool WallLastPoint(const SmartWallInput& s, point& p);
void FreeWall(SmartWallInput& s);
// A 2D line at the drawing's elevations drawn on (or taken off) the screen
// without being stored.
void DrawTempLine(point p, point q, bool draw);

}  // namespace krvn

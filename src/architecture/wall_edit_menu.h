// The smart wall edit menu, menu 4200: breaks a wall at a new point, turns
// polylines into walls, flips walls to their other side and sets the end
// data of wall points for a selection. Every wall it makes or changes by its
// path is left as single-segment walls (WallSplitSegments).
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/object_entities.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuWallEdit = 4200;

// The default end code of new wall points: byte 5 of the object settings'
// flags (8 in a new drawing).
inline uint8_t WallDefaultEndCode() {
  const uint8_t c = ObjEntDefaults.flags[5];
  return c == 16 || c == 32 ? c : 8;
}

struct WallEditState {
  int32_t state;          // 0 end, 1 menu, 2 pick a segment, 3 the break point,
                          // 7 pick a polyline, 9 its side, 8 flip, 10 end data
  int32_t segment;
  EntRecord picked;       // the wall (kind 34) or polyline (kind 25) picked
  lgl_addr pickedAddr;
  point pickedPoint;
  EntRecord dragEnt;      // kind 34, holding the drag wall
  ObjectId dragWall;
  uint8_t highlighted;
  uint8_t endA;
  uint8_t endB;
  uint8_t endCode;        // 8, 16 or 32
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t refLineFlag;
  uint8_t dragging;
  PointRequest request;
  SelEntsMsgRec select;
};
static_assert(std::is_trivially_copyable_v<WallEditState>);

int32_t WallEditMenu(int32_t menu, uint8_t action, void** record, void** args);

// Replaces a stored wall of three or more points by one wall per segment,
// each linked after the source in its layer. The copies are made before the
// source goes; a copy that cannot be stored takes the others out again and
// leaves the wall as it was. False when nothing was split.
bool WallSplitSegments(lgl_addr wall, bool eraseFirst);
// A copy of the source wall entity keeping points first..last (counting
// from 1) of `path`, with the source's selection bits, linked after the
// source and drawn. False when it cannot be stored.
bool WallCopySegment(int32_t first, int32_t last, const EntRecord& source, const TKVEntityObj& path,
                     EntRecord& made);
// Removes the picked wall's highlight when it has one, and highlights it
// again when on.
void WallEditHilite(WallEditState& s, bool on);

// Turns the polyline into single-segment walls on its layer: false (and
// nothing changed) when its layer is locked or it cannot be read.
bool PolylineToWalls(EntRecord& pline, bool side, bool refLineFlag);

void RegisterWallEditMenu();

}  // namespace krvn

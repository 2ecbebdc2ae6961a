// Doors drawn by the door-swing command are plain lines and arcs; each of
// their entities carries a mark that names the door and where its wall is
// cut. Move, Copy and Erase take such a door as one thing with its opening:
// the wall closes where the door stood and is cut where it now lies.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "commands/menu_entries.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// The stored name of the mark (a structure attribute on each entity of the
// door).
inline constexpr const char* kDoorSwingMarkName = "KV_DOORSWING";

struct DoorSwingMark {
  int32_t version;  // 1
  int32_t id;       // shared by the entities of one door
  point cut1, cut2; // the opening's ends on the face the cut was asked on
  point side;       // a point on that face's side
  double widen;     // how far the cut was widened at each end
  uint8_t cuts;     // the door was placed with a cut: it cuts where it goes
  uint8_t gap;      // the wall is cut for this door: ends below hold
  uint8_t pad[6];
  point ends[4];    // the wall lines' ends at the gap: near 1, near 2, far 1, far 2
};
static_assert(std::is_trivially_copyable_v<DoorSwingMark>);
static_assert(sizeof(DoorSwingMark) <= 255);

bool DoorSwingMarkOf(const EntRecord& e, DoorSwingMark& m);

// A new door's number, above every one the drawing holds.
int32_t NewDoorSwingId();

// Cuts the wall's lines at the mark's opening, at once and without a
// question (a pick off the wall cuts nothing), and fills in the gap's ends.
// True when the wall was cut.
bool CutWallForDoorSwing(DoorSwingMark& m);

// The gap of a cut the wall-cut engine reported in r, made between the
// corners c1 and c2 it wrote back; false (no gap) when the cut did not part
// the wall's lines.
bool DoorSwingGapOf(const WallCutRequest& r, point c1, point c2, DoorSwingMark& m);

// Joins again the wall lines the mark's gap parted and takes out the lines
// that closed its ends; the door's own entities are left alone.
void CloseDoorSwingGap(const DoorSwingMark& m);

// The marks of the doors that the walk reaches, one for each door.
std::vector<DoorSwingMark> DoorSwingsIn(const ModeRecord& mode);

// After the doors' entities moved by disp: the old gaps close, the wall is
// cut where each door now lies and the doors' marks say so.
void DoorSwingsMoved(const std::vector<DoorSwingMark>& doors, point disp);
// After copies of the doors were made, displaced by disp: the copies (the
// entities with a door's number outside the set `sources`) become doors of
// their own and cut the wall where they lie.
void DoorSwingsCopied(const std::vector<DoorSwingMark>& doors, point disp, int32_t sources);
// After the doors were erased: their gaps close.
void DoorSwingsErased(const std::vector<DoorSwingMark>& doors);

}  // namespace krvn

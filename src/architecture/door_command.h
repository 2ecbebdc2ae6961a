// The door command, menu 4004: two picks on a wall place a door cut into
// it; a door that is not cut into a wall takes a third pick for its side
// and thickness. Each stored door is a copy of the command's template door
// and one undo step. While the template is being placed the door follows
// the cursor (drag mode 1004).
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuDoor = 4004;
inline constexpr int32_t kDragOpening = 1004;

inline constexpr int32_t kMsgDoorSamePoint = 5044;
inline constexpr int32_t kMsgDoorNoWall = 1448;
inline constexpr int32_t kMsgDoorCannotBuild = -1325;

struct DoorCommandState {
  int32_t subState;   // 0 end, 1 placing
  int32_t step;       // 1 first pick, 2 second pick, 3 side pick
  uint8_t dragging;
  uint8_t showStyle;
  ObjectId door;      // the template door, owned by the command
  EntRecord templ;    // kind 35, holding the template door
  point first;
  PointRequest request;
};
static_assert(std::is_trivially_copyable_v<DoorCommandState>);

int32_t DoorCommand(int32_t menu, uint8_t action, void** record, void** args);
void menuDoor(int32_t* next);
void SyncDoorFromSettings(DoorCommandState& s);
void ShowDoorStyleError();

// The door or window being placed, which drag mode 1004 draws at the cursor.
void SetOpeningPreview(ObjectId door, const EntRecord* templ);
// Regenerates and redraws the walls whose edges a new opening changed.
// The switches the door and window commands share on F1 to F6: pick by the
// edges, centre point, cut the wall, placing by the sill, the wall-layer
// search and the all-layers search. The texts of F1 and of the sill switch
// and the sill setting are each command's own; true when the key was one of
// them.
struct OpeningSwitches {
  int32_t edgesOn, edgesOff;
  int32_t sillOn, sillOff;
  bool (*sill)();
  void (*setSill)(bool);
  bool allLayersNeedsCut;  // F6 only while cutting without the wall-layer search
};
bool OpeningSwitchKey(int32_t key, const OpeningSwitches& sw);

void RedrawCutWalls();

void RegisterDoorStates();

}  // namespace krvn

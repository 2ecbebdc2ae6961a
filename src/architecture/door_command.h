// The door command, menu 4004: two picks on a wall place a door cut into
// it; a door that is not cut into a wall takes a third pick for its side
// and thickness. Each stored door is a copy of the command's template door
// and one undo step. While the template is being placed the door follows
// the cursor (drag mode 1004).
#pragma once

#include <cstdint>

#include "architecture/opening_command.h"

namespace krvn {

inline constexpr int32_t kMenuDoor = 4004;

inline constexpr int32_t kMsgDoorSamePoint = 5044;
inline constexpr int32_t kMsgDoorNoWall = 1448;
inline constexpr int32_t kMsgDoorCannotBuild = -1325;

using DoorCommandState = OpeningCommandState;

int32_t DoorCommand(int32_t menu, uint8_t action, void** record, void** args);
void menuDoor(int32_t* next);
void SyncDoorFromSettings(OpeningCommandState& s);
void ShowDoorStyleError();

// The switches the door and window commands share on F1 to F6: pick by the
// edges, centre point, cut the wall, placing by the sill, the wall-layer
// search and the all-layers search. The texts of F1 and of the sill switch
// and the sill setting are each command's own; true when the key was one of
// them (F5 leaves the layer choice to the caller).
struct OpeningSwitches {
  int32_t edgesOn, edgesOff;
  int32_t sillOn, sillOff;
  bool (*sill)();
  void (*setSill)(bool);
  bool allLayersNeedsCut;  // F6 only while cutting without the wall-layer search
};
bool OpeningSwitchKey(int32_t key, const OpeningSwitches& sw);

void RegisterDoorStates();

}  // namespace krvn

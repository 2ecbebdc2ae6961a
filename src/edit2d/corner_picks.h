// What the fillet, chamfer and trim commands share: the pick of one entity
// of the kinds a step accepts, refused when it is a wall line, lies on a
// layer that may not be changed or is a damaged arc; whether an entity
// picked earlier is still as it was; the layer-search toggle; and the
// registration of the four commands.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuFillet = 541;
inline constexpr int32_t kMenuChamfer = 542;
inline constexpr int32_t kMenuTrim2ln = 543;
inline constexpr int32_t kMenuTrim1ln = 546;

inline constexpr int32_t kMsgWallLinePicked = 2245;
inline constexpr int32_t kMsgLayerNotChangeable = 2500;
inline constexpr int32_t kMsgSameEntityTwice = 776;
inline constexpr int32_t kMsgTrimOn = 197;
inline constexpr int32_t kMsgTrimOff = 198;
inline constexpr int32_t kLabelTrimToggle = 82;

// How a pick narrows its walk.
struct CornerPickOptions {
  bool unlockedOnly = false;  // only unlocked layers are searched
  bool skipMarked = false;    // entities with the skip mark are passed by
  bool* missed = nullptr;     // set when nothing lay within the aperture
};

// The nearest entity of the kinds near p (error 101 when none). Refused
// with a message: a wall line (2245), an entity on a layer that may not be
// changed (2500), an arc or circle whose radius or angles cannot be worked
// (451).
bool CornerPick(point p, EntRecord& e, std::initializer_list<int32_t> kinds, CornerPickOptions opts = {});
// An arc or circle whose radius is above 0 and whose numbers are finite.
bool CircularSound(const EntRecord& e);
// The entity can still be read at its address and lies on the same layer.
bool ent_unchanged(const EntRecord& e);
// F6 of the commands: lyr_search flipped (messages 542, 543), toggles
// relabelled.
void ToggleLayerSearch();
// F2 of the fillet and chamfer: FilletTrim flipped (messages 197, 198).
void ToggleFilletTrim();
// A radius or distance a user typed: finite and not above 1e8.
bool SaneLength(double v);

void RegisterCornerCommands();

}  // namespace krvn

// The 3D voids command (menu 1023): the holes of a 3D polygon (kind 14) or
// slab (kind 23). The user picks the host, then with F8 to F10 either
// selects other polygons or slabs that become its voids, removes a void
// picked near one of its edges, or releases one as an entity of its own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuVoids3D = 1023;
// The set that holds the host while the command runs.
inline constexpr int32_t kSetVoidHost = 12;
inline constexpr int32_t kMsgHostLost = 1602;
inline constexpr int32_t kMsgVoidsAdded = -149;

// The void mode of the session (not stored with the drawing): 0 add voids,
// 1 remove one, 2 release one.
int32_t VoidMode3D();
void SetVoidMode3D(int32_t mode);

struct Voids3DState {
  int32_t state;
  int32_t saved;  // the state before the 3D view menu
  EntRecord host;
  EntRecord found;  // the void a pick found
  ModeRecord selection;
  point pick;
  ModeRecord pickMode;
  uint8_t undoGrouped;
  PointRequest request;
  SelEntsMsgRec sel;
  point fence[kFenceRoom];
};
static_assert(std::is_trivially_copyable_v<Voids3DState>);

// True when the set holds exactly one entity, read into e.
bool ss_single(int32_t set, EntRecord& e);
// The void of the host with the edge nearest p (in view coordinates, within
// the pick aperture; the first of equally near ones): true and the void.
bool void_pick(const EntRecord& host, EntRecord& v, point p);
void void_remove(EntRecord& host, EntRecord& v);
// Removes the void and stores it as a polygon of the host's kind and
// properties on the current layer; false when the layer refused it.
bool void_release(EntRecord& host, EntRecord& v);
// Adds the candidate as a void of the host and deletes it; nothing for a
// candidate that is not a polygon or slab, has voids, or is the host.
void void_absorb(EntRecord& host, EntRecord& candidate, int32_t& count);

int32_t voids3d_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterVoidsState();

}  // namespace krvn

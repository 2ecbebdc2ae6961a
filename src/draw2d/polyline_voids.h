// The polyline voids command (menu 5015): the user picks a closed polyline,
// then turns other polylines into its voids (selected, or drawn through the
// polyline input), deletes a void by pointing near it, or releases a void
// as a polyline of its own. The target is held as the only member of
// selection set 9 and read again from there before every operation; the
// whole session on one target is one undo transaction.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

enum PlVoidsSub : int32_t {
  kVoidsDone = 0,
  kVoidsPick = 1,
  kVoidsSelect = 2,
  kVoidsPoint = 3,
  kVoidsDraw = 4,
  kVoidsEscape = 5,
};

// void_mode of Sv.
inline constexpr int32_t kVoidAdd = 0;
inline constexpr int32_t kVoidDelete = 1;
inline constexpr int32_t kVoidRelease = 2;

struct PlVoidsState {
  int32_t subState;
  point picked;
  ModeRecord selMode;
  point fence[kFenceRoom];
  EntRecord target;
  EntRecord voidRec;
  uint8_t closed;
  uint8_t startNew;
  uint8_t undoFlagsSet;
  lgl_addr first;
  lgl_addr last;
  int32_t undoToken;
  int32_t escKey;
  union {
    PointRequest point;
    SelEntsMsgRec select;
    PlineRequest pline;
    ValueRequest escape;
  } request;
};
static_assert(std::is_trivially_copyable_v<PlVoidsState>);

int32_t plvoids_state(int32_t menu, uint8_t action, void** record, void** args);

// plvoid_absorb_into (database/polyline_voids.h), the source's picture
// erased first when asked (draw).
void plvoid_absorb(EntRecord& target, EntRecord& source, int32_t& count, bool draw);

// The target's void nearest p within the pick aperture: true and the void
// in out. A void chain that loops or cannot be read ends the search with
// error 41 of the second message file.
bool plvoid_nearest(const EntRecord& target, point p, EntRecord& out);

// The set that holds the target of an absorb, alone.
inline constexpr int32_t kSetAbsorbTarget = 9;
inline constexpr int32_t kMsgAbsorbNotOne = 1602;
inline constexpr int32_t kMsgAbsorbHasVoids = 3575;

// Turns every polyline the mode walks into a void of the target, which
// must be the only member of set 9 (else error 1602); a polyline with
// voids of its own gets error 3575 and stays. True when one was absorbed.
bool plvoid_absorb_set(EntRecord& target, ModeRecord& mode, int32_t& count);
// Turns one void of the polyline into a closed polyline of its own on the
// same layer, with the void's vertex chain and attributes; drawn when
// draw, added to the set when addToSet. The void leaves the polyline.
bool void_topline(EntRecord& pline, const EntRecord& voidRec, bool draw, int32_t set, bool addToSet,
                  EntRecord* made = nullptr);

void RegisterPolylineVoidsStates();

}  // namespace krvn

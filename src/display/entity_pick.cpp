#include "display/entity_pick.h"

#include <cstring>

#include "core/global_state.h"
#include "database/address_space.h"
#include "database/entity_filter.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"

namespace krvn {

bool ss_pick_once = false;

namespace {

const GlobalResetRegistration kReset([] { ss_pick_once = false; });

// Offset of the flag word in an entity's first stored block.
constexpr size_t kFlagWordOffset = 60;

bool UnusedMark(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const lgl_addr a = e.addr;
  if (!space || isnil(a) || !addrSpcValid(space, a)) return false;
  int32_t flags = 0;
  std::memcpy(&flags, addrSpcPtr(space, a, false) + kFlagWordOffset, sizeof flags);
  return (flags & kEntFlagUnused) != 0;
}

}  // namespace

bool mode_accepts(const EntRecord& e, const ModeRecord& mode) {
  const int32_t walk = mode.walk;
  const lgl_addr layer = e.layer;
  if (walk % 10 == 0 && walk < kWalkObjectList) {
    const lgl_addr modeLayer = mode.layer;
    if (!eq_lgl_addr(layer, modeLayer)) return false;
  }
  if (walk >= kWalkUnlocked && walk < kWalkObjectList) {
    if (!lyr_writable(layer, AddrSpaceFromId(e.space))) return false;
  } else if (walk >= kWalkLocked && walk < kWalkUnlocked) {
    if (lyr_writable(layer, AddrSpaceFromId(e.space))) return false;
  }
  if (mode.kindOn) {
    const int32_t kind = e.kind;
    if (kind < kEntKindMin || kind > kEntKindMax || !mode.kinds[kind - 1]) return false;
  }
  if (mode.ignore && UnusedMark(e)) return false;
  if (walk % 10 == kWalkSelSet && walk < kWalkObjectList) {
    const bool once = ss_pick_once;
    ss_pick_once = false;
    if (once && !ssMember(mode.ssnum, e)) return false;
  }
  return FilterMatch(e, EntFilterFromId(mode.filter));
}

}  // namespace krvn

// The link command (menu 565): the chosen entities move to the end of the
// current layer's chain as one group, or (unlinking) as one group each.
// Wall lines belong to their wall and are refused.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "core/lgl_addr.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuLinkline = 565;
inline constexpr int32_t kMsgWallLineRefused = 2245;
inline constexpr int32_t kMsgNoScratchLayer = 1357;
// The wall-line word of a line that a wall generated.
inline constexpr int32_t kLinkWallLineTag = kWallTagLine;
// The chosen entities wait in this set.
inline constexpr int32_t kSetLinkPending = 14;

struct LinkState {
  uint8_t unlink;
  int32_t subState;
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
  uint8_t undoOpen;
  int32_t undoToken;
};
static_assert(std::is_trivially_copyable_v<LinkState>);

// Relinks every entity of the set onto the layer; count := the entities
// handled. False when the layer may not be changed or no scratch layer
// could be made.
bool link_set(lgl_addr layer, int32_t& count, bool unlink, int32_t set);
bool link_flush(LinkState& r);

int32_t linkline_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterLinklineState();

}  // namespace krvn

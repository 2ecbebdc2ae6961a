// Purging a drawing's symbols: the definitions no entity uses go, and so do
// the symbol layers that no remaining definition uses.
#pragma once

#include <cstdint>

namespace krvn {

// The caption of the question before the undo history is cleared.
inline constexpr int32_t kMsgPurgeCaption = 2971;

// Deletes the definitions no entity uses and unlinks the symbol layers no
// remaining definition uses; the number deleted. With ask, the first
// deletion asks before the undo history is cleared; No deletes nothing.
int32_t PurgeSymbols(bool ask);

}  // namespace krvn

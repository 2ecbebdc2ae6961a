// The Insert menu's symbol-layer mode: which layers of a symbol definition
// its instances show (0 every layer, 1 by the definition's layers, 2 by each
// instance's own settings), its three items ticked from the drawing's mode,
// and the change of mode over the whole drawing.
#pragma once

#include <cstdint>
#include <string>

#include "shell/menu_items.h"

namespace krvn {

class TfTalvex;

inline constexpr int32_t kMsgLeaveInstanceLayers = 6567;
inline constexpr int32_t kMsgResettingSymbolLayers = 6568;
inline constexpr int32_t kMsgGivingSymbolLayers = 6569;

// Ticks the item of the drawing's mode, none for a value outside 0..2.
void SyncSymLayerMenu();

// Makes m the drawing's mode: the instances are drawn off and on again
// under it; entering mode 2 gives each instance its own settings from its
// definition, leaving it asks whether to keep them (No resets them and
// every saved view forgets its symbol-layer states). Choosing the mode that
// is set does nothing at all.
void SetSymbolLayerMode(int32_t m);

// The handler of a symbol-layer item; empty for others.
MenuHandler SymbolLayerCommandHandler(TfTalvex* owner, const std::string& name);

}  // namespace krvn

// Which layers of a symbol definition an instance shows. Under the
// symbol-layer mode of the drawing (Sv byte 1127: 0 every layer, 1 the
// definition layer's own on flag, 2 the instance's "SYM-LAYER+" and
// "SYM-LAYER-" switches first, then that flag) one answer serves the
// instance walker of the display and the explode, so an exploded instance
// keeps what it showed.
#pragma once

#include <string_view>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr std::string_view kSymLayerShownAtr = "SYM-LAYER+";
inline constexpr std::string_view kSymLayerHiddenAtr = "SYM-LAYER-";

enum class SymLayerSwitch { None, Shown, Hidden };

// The instance's own switch for the layer of that full name: its
// "SYM-LAYER+" attributes are searched first, then its "SYM-LAYER-" ones,
// the names compared without regard to case. The walk of the attribute
// chain ends at a loop or an unreadable record.
SymLayerSwitch SymLayerAttrSwitch(const EntRecord& instance, std::string_view layerFullName);

// Whether entities on the definition layer at `layer` (in defSpace) are
// shown inside the instance. With instanceSwitches off, mode 2 answers as
// mode 1. A layer that cannot be read is shown.
bool SymLayerShown(const EntRecord& instance, TKVAddrSpace* defSpace, lgl_addr layer, bool instanceSwitches);

}  // namespace krvn

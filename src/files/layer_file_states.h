// The layer-file states: menu 579 writes one layer of the active drawing as
// a layer file, menu 578 loads a layer file into a layer and names it so
// that it takes no other layer's name. Neither shows a prompt; the layer
// commands and macro built-ins enter them with their argument records.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "core/lgl_addr.h"

namespace krvn {

// Whether an external reference names the active drawing itself.
bool XrefNamesActiveDrawing(const EntRecord& e);

int32_t SaveLayerFileState(int32_t menu, uint8_t action, void** record, void** args);
int32_t LoadLayerFileState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterLayerFileStates();

}  // namespace krvn

// The section command (menu 1127): choose or draw a cut line, choose the
// side it is seen from, let the engine cut the model, and drop the result
// anywhere in the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "processing3d/section/section_state.h"

namespace krvn {

int32_t SectionState(int32_t menu, uint8_t action, void** record, void** args);

// The name proposed for a new target layer; empty when none is free.
std::string SectionProposedLayerName();

void RegisterSectionStates();

}  // namespace krvn

// Whether the 3D creation commands leave new faces oriented as drawn (set)
// or orient them themselves (clear, the default). The box tessellator hands
// the same byte on as its faces' solid argument.
#pragma once

#include <cstdint>

namespace krvn {

extern uint8_t KeepFaceOrientation;

}  // namespace krvn

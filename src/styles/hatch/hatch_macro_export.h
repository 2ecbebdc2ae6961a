// The macros' way to hatch: the export that hatches the entities of an
// iteration mode with a named pattern, family by family, as the hatch
// command's run does, with the current entity properties and view matrix.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// Hatches the entities of the mode with every family of the pattern (loaded
// from the hatch folder when the drawing does not store it yet; message 440
// when it cannot be). hatchMode as the hatch command's: the units digit the
// fill rule, 11..13 associative. Created lines go to the layer at
// targetLayer, drawn at once. The two spare values are part of the export's
// argument list and not read.
void hatch_mode(ModeRecord* mode, int32_t hatchMode, const std::string& pattern, double angle, double scale,
                point origin, double elevation, double topElevation, int32_t spare1, lgl_addr targetLayer,
                point extMin, point extMax, bool poll, int32_t bndVisible, int32_t spare2);

void RegisterHatchExports();

}  // namespace krvn

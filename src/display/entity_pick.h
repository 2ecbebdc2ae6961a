// Whether an entity belongs to a pick request: the tests of an iteration
// mode record that a single entity met outside a walk must pass (its layer,
// the layer lock, its kind, the unused mark, the selection set, the entity
// filter). The display list's pick and hover ask it of every candidate.
#pragma once

#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// The one-shot selection-set switch: while on, a selection-set request
// holds the next entity tested to the set; every test clears it.
extern bool ss_pick_once;

bool mode_accepts(const EntRecord& e, const ModeRecord& mode);

}  // namespace krvn

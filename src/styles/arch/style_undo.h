// A change of a drawing's style lists as one undo step. The step keeps every
// style of the three lists and the three current style names as they were
// before and after the change; undo and redo put the whole set back.
#pragma once

#include <functional>
#include <string>

#include "database/address_space.h"

namespace krvn {

// Runs change on the space's style lists and records what it changed as one
// step of the drawing's undo buffer, named stepName. Nothing is recorded
// when the lists and current names come out as they went in; true when a
// step was recorded.
bool RecordStyleListChange(TKVAddrSpace* space, const std::string& stepName, const std::function<void()>& change);

}  // namespace krvn

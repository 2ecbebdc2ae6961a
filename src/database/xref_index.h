// The drawings the active window's references show, by the index an
// instance record holds (1 to Count-1). The window's reference list, which
// loads and releases them, publishes its table here when it becomes the
// current one, so that the drawing store and the display reach a
// referenced drawing without calling up into the file code.
#pragma once

#include <cstdint>
#include <vector>

#include "database/address_space.h"

namespace krvn {

// Null for an index outside the table or an entry not loaded.
TKVAddrSpace* XrefIndexSpace(int32_t index);
// The table stays the publisher's; null withdraws it.
void SetXrefIndexTable(const std::vector<TKVAddrSpace*>* table);

}  // namespace krvn

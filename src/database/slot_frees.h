// A count of the record slots freed in every address space. Whatever was
// learnt from walking a chain of records (how many layers the chain holds)
// stays true only while none of its records was freed; a count that has
// not moved shows that cheaply.
#pragma once

#include <cstdint>

namespace krvn {

uint64_t SlotsFreed();
void NoteSlotFreed();

}  // namespace krvn

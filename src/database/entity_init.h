// Initialised entity records. Every new entity starts here: all bytes zero,
// the current entity properties applied, the links nil, the matrix the
// identity, and the kind's own defaults. The creating command then sets its
// geometry and adds the record. Nothing here fails or reports; a number that
// is not a kind, and the kinds without defaults of their own, get the common
// part only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

// Every byte zero: kind 0, no entity.
void ent_clear(EntRecord& e);

// Initialises the record for the given address space; `obj` is the live
// object an object entity (kinds 30..45) carries, 0 for none.
void EntInitIn(TKVAddrSpace* space, EntRecord& e, int32_t kind, ObjectId obj);
// The same for the active drawing's address space.
void EntInitDefault(EntRecord& e, int32_t kind, ObjectId obj);
// The exported form: the active drawing, no object.
void ent_init(EntRecord& e, int32_t kind);

// The program's default vector font, which new texts and dimensions take:
// the text settings' default vector font, "romans" while that is unset. Cut
// to 80 characters.
std::string DefaultVectorFontName();
void SetDefaultVectorFontName(std::string_view name);

}  // namespace krvn

// Regeneration passes over object entities: the objects inside symbol
// definitions are brought up to their stored format and rebuilt under a time
// stamp, so that nested objects generated in one pass can tell which ones
// they already regenerated; and every object of a kind is regenerated and
// redrawn in the drawing window after a change of its class's settings.
#pragma once

#include <cstdint>

#include "core/bits_dates.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

struct SymRec;  // database/symbol_table.h

// The kind of the stamp-tracker list a regeneration pass pushes.
inline constexpr uint8_t kRegenPassKind = 2;

// One pass over the entity chain from first in space, with the space's
// object registry marked busy and a tracker list of kind 2 with the stamp
// pushed. With collect each object entity is registered by its address;
// otherwise each one is updated when its stored format is old and rebuilt
// when the registry allows. The walk stops at an unreadable entity and at a
// chain that loops.
void SymObjEntsRegen(TKVAddrSpace* space, lgl_addr first, bool collect, const TTimeStamp& stamp);
// With collect, a pass with the null stamp registers the symbol's objects;
// then a pass regenerates them under a new stamp.
void SymObjEntsRestamp(const SymRec& sym, bool collect);
// A pass with the null stamp over the entities of every symbol layer of
// the space.
void AllSymsObjEntsRegen(TKVAddrSpace* space);
// One object entity regenerated as in a pass of kind 2 with the null stamp;
// nothing for a record without a live object.
void ObjEntRegen(EntRecord& e, TKVAddrSpace* space);
// Every entity of the kind on every layer of the active drawing: erased from
// the drawing window, regenerated, drawn again.
void RegenKindAll(int32_t kind);
// Every wall erased and drawn again, then every door and window.
void RedrawArchObjects();

}  // namespace krvn

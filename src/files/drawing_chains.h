// The chains of a drawing that saving it rewrites or frees where they lie:
// the blobs the header names, the header's attribute chain and the current
// view's record. Reading passes over a damaged link and keeps the defaults,
// but saving writes along these chains: a damaged one makes every save of
// the drawing fail with a database error, or lets the save write into blocks
// that hold other data. Opening checks them, so that such a drawing is
// refused with a clear message while the user's file is still as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lgl_addr.h"
#include "database/block_chains.h"

namespace krvn {

struct TKVAddrSpace;

// The chains of the active drawing that the next save writes along or
// frees, checked after its header was read: false when one of them is
// damaged.
bool SavedChainsSound(TKVAddrSpace* space);

}  // namespace krvn

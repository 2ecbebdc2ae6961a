// Emptying and erasing layers: deleting every entity of a layer, and
// releasing a layer with its attributes, its entities and its own blocks.
#pragma once

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/layers.h"

namespace krvn {

// Deletes every entity of the layer in the given space, one by one through
// ent_del, taking the next address before each deletion. A layer that may
// not be changed is left alone; withMessage then writes message 2468 on the
// error line. The record is read again afterwards (empty chain, count 0).
// False when the layer may not be changed or cannot be read.
bool lyr_clearin(LyrRecord& r, TKVAddrSpace* space, bool withMessage);
// lyr_clearin on the active drawing, with the message.
bool lyr_clear(LyrRecord& r);

// Erases a layer that is not (or no longer) linked into the layer chain:
// its attributes and entities are deleted, the erasure is recorded for undo,
// its five blocks are released and r.addr becomes nil. A layer that may not
// be changed gets message 2468 on the error line and stays as it was. The
// caller unlinks a chained layer first. False when nothing was erased.
bool lyr_erase(LyrRecord& r);
// Reads the layer at addr of the active drawing and erases it so.
bool lyr_term(lgl_addr addr);
// Takes the layer at addr out of the active drawing's layer chain (the
// unlinking is recorded for undo, the layer keeps no links) and, when
// asked, erases it. False when the layer cannot be read or, asked to
// erase, was not erased.
bool lyr_unlinkerase(lgl_addr addr, bool erase);
// Takes the layer out of the active drawing's chain without erasing it (the
// unlinking is recorded for undo; the layer keeps no links).
bool UndoUnlinkLayer(LyrRecord& r);

}  // namespace krvn

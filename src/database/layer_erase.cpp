#include "database/layer_erase.h"

#include "core/message_lines.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/undo_hooks.h"

namespace krvn {

bool lyr_clearin(LyrRecord& r, TKVAddrSpace* space, bool withMessage) {
  const lgl_addr layer = r.addr;
  if (!lyr_writable(layer, space)) {
    if (withMessage) wrterri(kMsgLayerLocked, true);
    return false;
  }
  LyrRecord cur;
  if (!ReadLayerRecord(space, layer, cur)) return false;
  // Each deletion rewrites the layer's anchors, so the walk follows the
  // stored links taken before each entity goes. The entity is read with its
  // object so that an object entity can release what its object holds.
  ChainWalkGuard guard;
  lgl_addr a = cur.entfirst;
  while (!isnil(a) && guard.Visit(a)) {
    EntRecord e;
    if (!ent_getin(e, space, a, true)) break;
    const lgl_addr next = e.next;
    if (!ent_del(e)) break;
    a = next;
  }
  ReadLayerRecord(space, layer, r);
  return true;
}

bool lyr_clear(LyrRecord& r) { return lyr_clearin(r, ActiveAddrSpace(), true); }

bool lyr_erase(LyrRecord& r) {
  TKVAddrSpace* space = AddrSpaceFromId(r.space);
  const lgl_addr layer = r.addr;
  if (!space || !lyr_writable(layer, space)) {
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  if (!ReadLayerRecord(space, layer, r)) return false;

  if (!isnil(r.atrfirst) || !isnil(r.atrlast)) {
    atr_dellyrall(r);
    // The stored anchors must not name the released attribute blocks: the
    // entity deletions below rewrite the layer from its stored copy, and the
    // undo record of the erasure is taken from it too.
    WriteLayerRecord(r, false);
  }
  lyr_clearin(r, space, false);
  if (!ReadLayerRecord(space, layer, r)) return false;
  UndoHooks().LyrDestroyed(r);
  blk_free(space, layer);
  r.addr = NilAddr();
  return true;
}

bool lyr_term(lgl_addr addr) {
  LyrRecord r{};
  r.addr = addr;
  r.space = AddrSpaceIdOf(ActiveAddrSpace());
  return lyr_erase(r);
}

bool UndoUnlinkLayer(LyrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  // Recorded with the links the layer has now: a re-link puts it back
  // between them.
  UndoHooks().LyrUnlinked(r);
  if (isnil(r.prev))
    space->firstLayer = r.next;
  else
    SetLayerLink(r.prev, true, r.next);
  if (isnil(r.next))
    space->lastLayer = r.prev;
  else
    SetLayerLink(r.next, false, r.prev);
  r.prev = NilAddr();
  r.next = NilAddr();
  lyr_put(r);
  return true;
}

bool lyr_unlinkerase(lgl_addr addr, bool erase) {
  LyrRecord r;
  if (!ReadLayerRecord(ActiveAddrSpace(), addr, r) || !UndoUnlinkLayer(r)) return false;
  return !erase || lyr_erase(r);
}

}  // namespace krvn

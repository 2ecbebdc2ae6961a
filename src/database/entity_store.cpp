#include "database/entity_store.h"

#include <cstring>
#include <memory>

#include "core/message_lines.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_attributes.h"
#include "database/entity_voids.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"
#include "database/symbol_records.h"

namespace krvn {

namespace {

// Frees the chain a blob field of a packed record names and gives the nil
// address to store back: the field itself is never bound by reference.
lgl_addr FreedChain(TKVAddrSpace* space, lgl_addr head) {
  blk_freenil(space, head);
  return head;
}

// Stored header: first block next (8), prev (16), flag word (60); the second
// block's address is the first block's link and holds the layer at 8.
constexpr size_t kHdrNext = 8;
constexpr size_t kHdrPrev = 16;
constexpr size_t kHdrSsBits = 28;
constexpr size_t kHdrFlags = 60;
constexpr size_t kHdrLayer = 8;
constexpr int32_t kSelSetAddBit = 1 << 15;

bool UndoApplying() { return UndoHooks().IsApplying(); }

void CopyChainAnchors(const EntRecord& from, EntRecord& to) {
  if (from.kind == kEntPolyline) {
    to.pline.vfirst = lgl_addr{from.pline.vfirst};
    to.pline.vlast = lgl_addr{from.pline.vlast};
  } else if (from.kind == kEntRevolution) {
    to.rev.vfirst = lgl_addr{from.rev.vfirst};
    to.rev.vlast = lgl_addr{from.rev.vlast};
  }
}

// The voids of a deleted polygon, slab or polyline go with it.
void DeleteVoids(EntRecord& e) {
  if (e.kind == kEntPolyline) {
    plvoid_delall(e);
  } else {
    void_delall(e);
  }
}

// The links of a stored entity, read without raising.
struct StoredLinks {
  lgl_addr next;
  lgl_addr prev;
  lgl_addr layer;
  int32_t flags;
};

bool ReadLinks(TKVAddrSpace* space, lgl_addr addr, StoredLinks& out) {
  uint8_t b[kBlockSize];
  if (isnil(addr) || !StoredBlockRead(space, addr, b)) return false;
  const uint8_t kind = b[32];
  if (kind < kEntKindMin || kind > kEntKindMax) return false;
  out.next = Get<lgl_addr>(b, kHdrNext);
  out.prev = Get<lgl_addr>(b, kHdrPrev);
  out.flags = Get<int32_t>(b, kHdrFlags);
  uint8_t b2[kBlockSize];
  const lgl_addr second = Get<lgl_addr>(b, 0);
  if (isnil(second) || !StoredBlockRead(space, second, b2)) return false;
  out.layer = Get<lgl_addr>(b2, kHdrLayer);
  return true;
}

// A neighbour that a link names must be a readable entity before anything
// is written through the link.
bool Readable(TKVAddrSpace* space, lgl_addr addr) {
  StoredLinks l;
  return ReadLinks(space, addr, l);
}

void PutLink(TKVAddrSpace* space, lgl_addr addr, size_t at, lgl_addr value) {
  Put(addrSpcPtr(space, addr, true), at, value);
}

void PutLayer(TKVAddrSpace* space, lgl_addr addr, lgl_addr layer) {
  const lgl_addr second = Get<lgl_addr>(addrSpcPtr(space, addr, false), 0);
  Put(addrSpcPtr(space, second, true), kHdrLayer, layer);
}

void SetFlagBit(TKVAddrSpace* space, lgl_addr addr, int32_t bit, bool on) {
  uint8_t* p = addrSpcPtr(space, addr, true);
  const int32_t flags = Get<int32_t>(p, kHdrFlags);
  Put(p, kHdrFlags, on ? (flags | bit) : (flags & ~bit));
}

// Whether the working file of the space is open for reading only; such a
// space must never be written, not even by a read that repairs a record.
bool SpaceReadOnly(const TKVAddrSpace* space) {
  return space && !space->onStream && space->fileHandle > 0 && space->fileReadOnly;
}

bool LayerLocked(lgl_addr layer, TKVAddrSpace* space) {
  if (lyr_writable(layer, space)) return false;
  wrterri(kMsgLayerLocked, true);
  return true;
}

// Sets one of the state record's lock-bypass flags for a scope.
class BypassScope {
 public:
  explicit BypassScope(uint8_t& flag) : flag_(flag), old_(flag) { flag_ = 1; }
  ~BypassScope() { flag_ = old_; }
  BypassScope(const BypassScope&) = delete;
  BypassScope& operator=(const BypassScope&) = delete;

 private:
  uint8_t& flag_;
  uint8_t old_;
};

// The record takes the chain links of the stored entity: a record read
// before its neighbours changed must not write stale links back.
void TakeStoredLinks(EntRecord& e, TKVAddrSpace* space) {
  StoredLinks l;
  if (!ReadLinks(space, e.addr, l)) return;
  e.next = l.next;
  e.prev = l.prev;
}

// Moves the stored entity to the end of the new layer. The chain is checked
// against both layers' anchors before anything is written.
bool MoveLayer(EntRecord& e, TKVAddrSpace* space, lgl_addr newLayer) {
  StoredLinks l;
  if (!ReadLinks(space, e.addr, l)) return false;
  const lgl_addr oldLayer = l.layer;
  if (eq_lgl_addr(newLayer, oldLayer) && !isnil(newLayer)) return true;
  if (LayerLocked(newLayer, space) || LayerLocked(oldLayer, space)) return false;
  LyrRecord from, to;
  if (!ReadLayerRecord(space, oldLayer, from) || !ReadLayerRecord(space, newLayer, to)) return false;

  if (isnil(l.prev)) {
    if (!eq_lgl_addr(from.entfirst, e.addr)) raise_dberr(kDbErrEntMovePrev);
  } else if (!Readable(space, l.prev)) {
    raise_dberr(kDbErrEntMovePrev);
  }
  if (isnil(l.next)) {
    if (!eq_lgl_addr(from.entlast, e.addr)) raise_dberr(kDbErrEntMoveNext);
  } else if (!Readable(space, l.next)) {
    raise_dberr(kDbErrEntMoveNext);
  }
  const lgl_addr newPrev = to.entlast;
  if (!isnil(newPrev) && !Readable(space, newPrev)) return false;

  if (isnil(l.prev)) {
    from.entfirst = l.next;
  } else {
    PutLink(space, l.prev, kHdrNext, l.next);
    if ((l.flags & kEntFlagGroupEnd) && !UndoApplying()) ent_setgrpendin(space, l.prev, true);
  }
  if (isnil(l.next)) {
    from.entlast = l.prev;
  } else {
    PutLink(space, l.next, kHdrPrev, l.prev);
  }
  --from.entcount;
  ++to.entcount;

  if (isnil(newPrev)) {
    to.entfirst = e.addr;
  } else {
    PutLink(space, newPrev, kHdrNext, e.addr);
  }
  e.layer = newLayer;
  e.prev = newPrev;
  e.next = NilAddr();
  UndoHooks().EntLayerChanged(e, oldLayer, newPrev, l.prev, newLayer);
  PutLink(space, e.addr, kHdrPrev, e.prev);
  PutLink(space, e.addr, kHdrNext, e.next);
  PutLayer(space, e.addr, newLayer);
  to.entlast = e.addr;
  WriteLayerRecord(from, false);
  WriteLayerRecord(to, false);
  return true;
}

// ent_rewrite of e at e.addr. known is the layer's record when the caller
// has just read it (nullptr: read here); knownValid when the caller has
// just found the record storable.
bool Rewrite(EntRecord& e, TKVAddrSpace* space, const LyrRecord* known, bool knownValid) {
  LyrRecord lyr;
  if (known) {
    lyr = *known;
  } else if (StateRec.lyrSkipLayer || isnil(e.layer) || !ReadLayerRecord(space, e.layer, lyr)) {
    EntExtents none{};
    return ent_write_checked(e, true, &none, true, 0, nullptr, knownValid);
  }
  EntExtents ext{lyr.extmin, lyr.extmax};
  if (!ent_write_checked(e, true, &ext, true, lyr.entcount, nullptr, knownValid)) return false;
  lyr.extmin = ext.min;
  lyr.extmax = ext.max;
  lyr.mark = 1;
  WriteLayerRecord(lyr, false);
  return true;
}

}  // namespace

// ---- reading -------------------------------------------------------------------------------

bool ent_getin(EntRecord& e, TKVAddrSpace* space, lgl_addr addr, bool loadObject, const uint8_t* given,
               int32_t givenCount) {
  if (!space || isnil(addr) || !addrSpcValid(space, addr)) {
    e.kind = kEntNone;
    return false;
  }
  const bool oldNoRepair = NoEntRepair;
  if (SpaceReadOnly(space)) NoEntRepair = true;
  bool ok = false;
  try {
    ok = ReadEntityRecord(e, addr, space, loadObject, given, givenCount);
  } catch (...) {
    NoEntRepair = oldNoRepair;
    throw;
  }
  NoEntRepair = oldNoRepair;
  return ok;
}

bool ent_get(EntRecord& e, lgl_addr addr, bool loadObject) {
  return ent_getin(e, ActiveAddrSpace(), addr, loadObject);
}

void ent_fetchin(EntRecord& e, TKVAddrSpace* space, lgl_addr addr) {
  if (!ent_getin(e, space, addr, true)) raise_dberr(kDbErrEntFetch);
}

void ent_fetch(EntRecord& e, lgl_addr addr) { ent_fetchin(e, ActiveAddrSpace(), addr); }

// ---- adding --------------------------------------------------------------------------------

bool ent_add2lyr(EntRecord& e, const EntProps& props, lgl_addr layerAddr, bool knownValid) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  const bool skipLayer = StateRec.lyrSkipLayer != 0;
  LyrRecord lyr;
  std::memset(&lyr, 0, sizeof lyr);
  lyr.entfirst = NilAddr();
  lyr.entlast = NilAddr();
  if (!skipLayer) {
    if (!ReadLayerRecord(space, layerAddr, lyr)) return false;
    // The lock as lyr_writable judges it, from the record just read.
    if (!StateRec.lyrSkipLockTest && lyr.lock != -1) {
      wrterri(kMsgLayerLocked, true);
      return false;
    }
    // The new entity is linked behind the last one: it must be readable.
    if (!isnil(lyr.entlast) && !Readable(space, lyr.entlast)) return false;
  }
  // The record as stored, for the undo recorder at the write: nothing
  // below writes the layer before that.
  const LyrRecord stored = lyr;
  lgl_addr addr, first = lyr.entfirst, last = lyr.entlast;
  int32_t count = lyr.entcount;
  EntExtents ext{lyr.extmin, lyr.extmax};
  // The layer was found writable above (a skipped layer is writable).
  if (!WriteNewEntityIn(space, e, props, layerAddr, addr, count, nullptr, &ext, true, last, first, true, true,
                        knownValid))
    return false;
  lyr.entfirst = first;
  lyr.entlast = last;
  lyr.entcount = count;
  lyr.extmin = ext.min;
  lyr.extmax = ext.max;

  const int32_t sel = SavevarSelSetBits();
  if ((sel & kSelSetAddBit) && (sel & 0xFF) != 0) {
    int32_t n = 0;
    while (!((sel >> n) & 1)) ++n;
    if (n <= 7) ssAdd(n, e);
  }
  if (!skipLayer) WriteLayerRecordAfterAdd(lyr, stored);
  return true;
}

bool ent_add(EntRecord& e) { return ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()); }

// ---- writing back --------------------------------------------------------------------------

bool ent_update(EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (isnil(e.addr) || !space) return false;
  // The layer's record is read once: for its lock, and for the extents the
  // rewrite widens, when the entity stays on it.
  LyrRecord lyr;
  const bool skipLayer = StateRec.lyrSkipLayer != 0;
  const bool haveLayer = !skipLayer && !isnil(e.layer) && ReadLayerRecord(space, e.layer, lyr);
  if (skipLayer || StateRec.lyrSkipLockTest) {
    // lyr_writable passes every layer then.
  } else if (!haveLayer || lyr.lock != -1) {
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  StoredLinks l;
  if (!ReadLinks(space, e.addr, l)) return false;
  // A record that cannot be written is refused before the chain is resized
  // or the entity moved, so a failed update changes nothing.
  if (!ent_storable(e)) return false;
  // The record takes the chain links of the stored entity (read just now).
  e.next = l.next;
  e.prev = l.prev;

  const int32_t have = blk_count(space, e.addr);
  const int32_t need = ent_blockcount(e);
  lgl_addr head = e.addr;
  if (need > have && !blk_resize(space, head, need)) return false;
  bool moved = false;
  if (!skipLayer && !eq_lgl_addr(l.layer, e.layer)) {
    if (!MoveLayer(e, space, e.layer)) {
      if (need > have) blk_resize(space, head, have);
      return false;
    }
    moved = true;
  }
  // A move rewrote the layer's record: the rewrite reads it anew.
  if (!Rewrite(e, space, haveLayer && !moved ? &lyr : nullptr, true)) {
    if (need > have) blk_resize(space, head, have);
    return false;
  }
  if (need < have) blk_resize(space, head, need);

  if (e.kind >= kEntPlainText && e.kind <= kEntLastObject && Display().DlEntDrop(e.addr, false) && space->objects) {
    space->objects->InvalidateAddr(e.addr);
  }
  return true;
}

bool ent_updates(EntRecord& e) {
  BypassScope bypass(StateRec.lyrSkipLockTest);
  return ent_update(e);
}

bool ent_store(EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || isnil(e.addr)) {
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  if (LayerLocked(e.layer, space)) return false;
  StoredLinks l;
  if (!ReadLinks(space, e.addr, l)) return false;
  // Written in the blocks it has: a record that needs more is refused
  // instead of writing past its chain.
  if (!ent_storable(e) || ent_blockcount(e) > blk_count(space, e.addr)) return false;
  TakeStoredLinks(e, space);
  if (!StateRec.lyrSkipLayer && !eq_lgl_addr(l.layer, e.layer)) {
    if (!MoveLayer(e, space, e.layer)) return false;
  }
  return ent_write(e, false, nullptr, true, 0, nullptr);
}

bool ent_movelyr(EntRecord& e, lgl_addr newLayer) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || isnil(e.addr)) return false;
  return MoveLayer(e, space, newLayer);
}

bool ent_rewrite(EntRecord& e, lgl_addr addr) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  e.addr = addr;
  return Rewrite(e, space, nullptr, false);
}

bool ent_writebare(EntRecord& e) {
  EntExtents none{};
  return ent_write(e, true, &none, true, 0, nullptr);
}

// ---- deleting ------------------------------------------------------------------------------

bool ent_del(EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || isnil(e.addr)) return false;
  StoredLinks l;
  if (!ReadLinks(space, e.addr, l)) return false;
  LyrRecord lyr;
  if (!ReadLayerRecord(space, l.layer, lyr)) return false;
  if (LayerLocked(l.layer, space)) return false;
  if (isnil(l.prev) ? !eq_lgl_addr(lyr.entfirst, e.addr) : !Readable(space, l.prev)) raise_dberr(kDbErrEntDelPrev);
  if (isnil(l.next) ? !eq_lgl_addr(lyr.entlast, e.addr) : !Readable(space, l.next)) raise_dberr(kDbErrEntDelNext);

  if (isnil(l.prev)) {
    lyr.entfirst = l.next;
    WriteLayerRecord(lyr, false);
  }
  if (isnil(l.next)) {
    lyr.entlast = l.prev;
    WriteLayerRecord(lyr, false);
  }
  ent_freedata(e);
  --lyr.entcount;
  WriteLayerRecord(lyr, false);
  return true;
}

void ent_freedata(EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || isnil(e.addr)) return;
  const lgl_addr addr = e.addr;
  std::unique_ptr<EntRecord> chainImage;  // polylines and revolutions, as they were
  Shell().WindowObjectRemove(addr);

  if (e.ssbits != 0 && space == ActiveAddrSpace()) {
    EntRecord stored;
    if (ent_getin(stored, space, addr, false)) {
      const int32_t bits = e.ssbits | stored.ssbits;
      for (int32_t n = 0; n < 16; ++n) {
        if ((bits >> n) & 1) ssDel(n, stored);
      }
    }
  }
  e.ssbits = 0;

  if (e.kind == kEntXRef && Files().XrefLoaded(e)) UndoHooks().XrefDataDeleted(e);
  if (!isnil(e.atrfirst) || !isnil(e.atrlast)) atr_delentall(e);

  const bool applying = UndoApplying();
  switch (e.kind) {
    case kEntSymbol:
      e.sym.nameblob = FreedChain(space, e.sym.nameblob);
      e.sym.symdata = FreedChain(space, e.sym.symdata);
      break;
    case kEntXRef:
      e.xref.pathblob = FreedChain(space, e.xref.pathblob);
      if (!applying) Files().XrefReleaseSpace(e);
      break;
    case kEntPolygon:
    case kEntSlab:
      if (!applying) DeleteVoids(e);
      break;
    case kEntAtrText:
      e.atext.atown = FreedChain(space, e.atext.atown);
      e.atext.atblob2 = FreedChain(space, e.atext.atblob2);
      e.atext.atshared = FreedChain(space, e.atext.atshared);
      break;
    case kEntPolyline:
    case kEntRevolution:
      chainImage = std::make_unique<EntRecord>(e);
      ent_freechains(e, false);
      break;
    default:
      // The live object lets go of what it holds in the drawing (walls
      // release their edges, and the walls they had split join up again)
      // before its registry entry below drops it.
      if (ent_isobject(e) && space->objects)
        if (TKVEntityObj* obj = space->objects->ObjectOf(addr)) obj->ClearEntities(false, true);
      break;
  }

  // The neighbours are joined by the stored links, which are the chain.
  StoredLinks l;
  if (ReadLinks(space, addr, l)) {
    if (!isnil(l.prev) && Readable(space, l.prev)) {
      PutLink(space, l.prev, kHdrNext, l.next);
      if (l.flags & kEntFlagGroupEnd) ent_setgrpendin(space, l.prev, true);
    }
    if (!isnil(l.next) && Readable(space, l.next)) PutLink(space, l.next, kHdrPrev, l.prev);
  }
  if (chainImage) {
    // Undo adds the entity back before its vertices: the image must still
    // name the ends of its chain, so that the vertices coming back after it
    // become its chain again. Only the chain anchors are taken from before.
    EntRecord image = e;
    CopyChainAnchors(*chainImage, image);
    UndoHooks().EntDeleted(image);
  } else {
    UndoHooks().EntDeleted(e);
  }
  if (ent_isobject(e) && space->objects) space->objects->Remove(addr);
  blk_free(space, addr);
  e.addr = NilAddr();
}

bool ent_freechains(EntRecord& e, bool voidMode) {
  if (UndoApplying()) return true;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr first;
  if (e.kind == kEntPolyline) {
    if (!voidMode) DeleteVoids(e);
    first = lgl_addr{e.pline.vfirst};
    e.pline.vfirst = NilAddr();
    e.pline.vlast = NilAddr();
  } else if (e.kind == kEntRevolution) {
    first = lgl_addr{e.rev.vfirst};
    e.rev.vfirst = NilAddr();
    e.rev.vlast = NilAddr();
  } else {
    return true;
  }
  // Undo keeps the stored copy: it must not name a chain that is gone.
  if (space && space == ActiveAddrSpace() && UndoHooks().RecordingAllowed() && !isnil(e.addr)) {
    EntRecord stored;
    const bool read = voidMode ? plvoid_read(stored, e.addr, space) : ent_getin(stored, space, e.addr, false);
    if (read && !voidMode) {
      if (stored.kind == kEntPolyline) {
        stored.pline.vfirst = NilAddr();
        stored.pline.vlast = NilAddr();
        stored.pline.voidfirst = NilAddr();
        stored.pline.voidlast = NilAddr();
        stored.pline.hasvoids = 0;
      } else if (stored.kind == kEntRevolution) {
        stored.rev.vfirst = NilAddr();
        stored.rev.vlast = NilAddr();
      }
      ent_write(stored, false, nullptr, true, 0, nullptr);
    }
  }
  if (isnil(first) || !space) return true;
  lgl_addr last = NilAddr();
  polyvert_delall(space, first, last);
  return true;
}

// ---- reordering ----------------------------------------------------------------------------

void ent_relink(EntRecord& a, EntRecord& b) {
  if (eq_lgl_addr(a.addr, b.addr) && a.space == b.space) return;
  TKVAddrSpace* space = AddrSpaceFromId(a.space);
  if (!space || AddrSpaceFromId(b.space) != space) return;
  if (!ent_getin(a, space, a.addr, false) || !ent_getin(b, space, b.addr, false)) return;
  UndoHooks().EntsLinked(b, a);

  StoredLinks la, lb;
  if (!ReadLinks(space, a.addr, la) || !ReadLinks(space, b.addr, lb)) return;
  const lgl_addr bPrevBefore = lb.prev;
  if (!eq_lgl_addr(lb.layer, la.layer)) {
    b.layer = la.layer;
    if (!ent_store(b)) return;
    if (!ReadLinks(space, b.addr, lb)) return;
  }
  if ((lb.flags & kEntFlagGroupEnd) && !isnil(bPrevBefore)) ent_setgrpendin(space, bPrevBefore, true);

  if (!eq_lgl_addr(la.next, b.addr)) {
    LyrRecord lyr;
    if (!ReadLayerRecord(space, la.layer, lyr)) return;
    // Every anchor and neighbour is checked before the first write.
    if (isnil(lb.next) ? !eq_lgl_addr(lyr.entlast, b.addr) : !Readable(space, lb.next))
      raise_dberr(kDbErrRelinkMovedNext);
    if (isnil(lb.prev) ? !eq_lgl_addr(lyr.entfirst, b.addr) : !Readable(space, lb.prev))
      raise_dberr(kDbErrRelinkMovedPrev);
    if (isnil(la.next) ? !eq_lgl_addr(lyr.entlast, a.addr) : !Readable(space, la.next))
      raise_dberr(kDbErrRelinkAnchorNext);

    bool layerChanged = false;
    if (isnil(lb.next)) {
      lyr.entlast = lb.prev;
      layerChanged = true;
    } else {
      PutLink(space, lb.next, kHdrPrev, lb.prev);
    }
    if (isnil(lb.prev)) {
      lyr.entfirst = lb.next;
      layerChanged = true;
    } else {
      PutLink(space, lb.prev, kHdrNext, lb.next);
    }
    // a's next may have been b's neighbour: read it again.
    ReadLinks(space, a.addr, la);
    PutLink(space, b.addr, kHdrNext, la.next);
    PutLink(space, b.addr, kHdrPrev, a.addr);
    if (isnil(la.next)) {
      lyr.entlast = b.addr;
      layerChanged = true;
    } else {
      PutLink(space, la.next, kHdrPrev, b.addr);
    }
    PutLink(space, a.addr, kHdrNext, b.addr);
    if (layerChanged) WriteLayerRecord(lyr, false);
  }

  const bool aEnd = ent_isgrpend(space, a.addr);
  ent_setgrpendin(space, b.addr, aEnd);
  ent_setgrpendin(space, a.addr, false);
  ent_getin(a, space, a.addr, false);
  ent_getin(b, space, b.addr, false);
}

// ---- groups --------------------------------------------------------------------------------

bool ent_isgrpend(TKVAddrSpace* space, lgl_addr addr) {
  StoredLinks l;
  return ReadLinks(space, addr, l) && (l.flags & kEntFlagGroupEnd) != 0;
}

void ent_setgrpendin(TKVAddrSpace* space, lgl_addr addr, bool value) {
  // Walks call this on leaving a layer, also in spaces opened for reading
  // only (external references, symbol files): those are never written.
  if (SpaceReadOnly(space)) return;
  StoredLinks l;
  if (isnil(addr) || !ReadLinks(space, addr, l)) return;
  if (((l.flags & kEntFlagGroupEnd) != 0) == value) return;
  UndoHooks().EntGroupEndSet(space, addr, value);
  SetFlagBit(space, addr, kEntFlagGroupEnd, value);
}

void ent_setgrpend(const EntRecord& e, bool value) { ent_setgrpendin(AddrSpaceFromId(e.space), e.addr, value); }

void lyr_endgroup(lgl_addr layerAddr) {
  LyrRecord lyr;
  if (!lyr_get(layerAddr, lyr)) return;
  ent_setgrpendin(ActiveAddrSpace(), lyr.entlast, true);
}

void stopgroup() { lyr_endgroup(SavevarCurrentLayer()); }

void stopgroup_all() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  ChainWalkGuard guard;
  LyrRecord lyr;
  for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, lyr);
       a = lyr.next) {
    ent_setgrpendin(space, lyr.entlast, true);
  }
}

bool ent_group(EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || LayerLocked(e.layer, space)) return false;
  ChainWalkGuard guard;
  lgl_addr at = e.addr;
  guard.Visit(at);
  StoredLinks l;
  while (ReadLinks(space, at, l) && !isnil(l.prev) && guard.Visit(l.prev) && Readable(space, l.prev) &&
         !ent_isgrpend(space, l.prev)) {
    at = l.prev;
  }
  ent_fetchin(e, space, at);
  return true;
}

void lyr_nextgroupno(lgl_addr layerAddr, int32_t& n) {
  LyrRecord lyr;
  if (!lyr_get(layerAddr, lyr)) {
    n = 0;
    return;
  }
  ++lyr.grpcounter;
  WriteLayerRecord(lyr, false);
  n = lyr.grpcounter;
}

void lyr_groupno(lgl_addr layerAddr, int32_t& n) {
  LyrRecord lyr;
  n = lyr_get(layerAddr, lyr) ? lyr.grpcounter : 0;
}

void ent_copygroupno(const EntRecord& source, EntRecord& copy, int32_t& lastSource) {
  if (source.grpno > 0) {
    int32_t n = 0;
    if (source.grpno == lastSource) {
      lyr_groupno(copy.layer, n);
    } else {
      lyr_nextgroupno(copy.layer, n);
      lastSource = source.grpno;
    }
    copy.grpno = n;
    ent_update(copy);
  }
  if (ent_isgrpend(AddrSpaceFromId(source.space), source.addr)) {
    ent_setgrpend(copy, true);
    lastSource = 0;
  }
}

void ent_groupcount(const EntRecord& e, int32_t& n) {
  n = 0;
  if (e.extra[0] != 100) return;
  EntRecord first = e;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  ChainWalkGuard guard;
  lgl_addr at = e.addr;
  guard.Visit(at);
  StoredLinks l;
  while (ReadLinks(space, at, l) && !isnil(l.prev) && guard.Visit(l.prev) && Readable(space, l.prev) &&
         !ent_isgrpend(space, l.prev)) {
    at = l.prev;
  }
  if (!ent_getin(first, space, at, true) || WallTag(first) != kWallTagLine) return;
  // The count lives in the stored header word, so it survives a reload.
  SetWallLineCount(first, WallLineCount(first) + 1);
  ent_update(first);
  n = WallLineCount(first);
}

// ---- marks ---------------------------------------------------------------------------------

void ent_setunused(EntRecord& e, bool on) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !Readable(space, e.addr)) return;
  SetFlagBit(space, e.addr, kEntFlagUnused, on);
}

}  // namespace krvn

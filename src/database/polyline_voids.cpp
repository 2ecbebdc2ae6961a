#include "database/polyline_voids.h"

#include <cstring>

#include "core/message_lines.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/undo_hooks.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

const VoidChainOps kOps{plvoid_read, plvoid_update, kPlineVoidBlocks};

bool IsPolyline(const EntRecord& e) { return e.kind == kEntPolyline; }

}  // namespace

void plvoid_init(EntRecord owner, EntRecord& v) {
  EntProps props;
  VoidOwnerProps(props, owner);
  ent_setprops(props, v);
  v.kind = kEntPolyline;
  v.space = owner.space;
  v.next = NilAddr();
  v.prev = NilAddr();
  v.layer = owner.layer;
  std::memset(v.extra, 0, sizeof v.extra);
  v.ssbits = 0;
  v.atrfirst = NilAddr();
  v.atrlast = NilAddr();
  v.work = 0;
  v.grpcount = 0;
  v.grpend = 0;
  v.pline.vfirst = NilAddr();
  v.pline.vlast = NilAddr();
  v.pline.closed = 1;
  v.pline.z1 = owner.pline.z1;
  v.pline.z2 = owner.pline.z2;
  v.pline.hasvoids = 0;
  v.pline.plflag2 = 0;
  v.pline.voidfirst = NilAddr();
  v.pline.voidlast = NilAddr();
}

bool plvoid_get(EntRecord& v, lgl_addr addr) { return plvoid_read(v, addr, ActiveAddrSpace()); }

void plvoid_read_or_raise(EntRecord& v, lgl_addr addr, TKVAddrSpace* space) {
  if (!plvoid_read(v, addr, space)) raise_dberr(kDbErrVoidRead);
}

bool plvoid_write(EntRecord& v, bool noUndo) {
  TKVAddrSpace* space = AddrSpaceFromId(v.space);
  if (!space || !addrSpcValid(space, v.addr)) raise_dberr(kDbErrNilPage);
  if (!noUndo) UndoHooks().PlineVoidChanged(v);

  StepCodeScope step(kStepVoidResize);
  lgl_addr head = v.addr;
  if (!blk_resize(space, head, kPlineVoidBlocks)) {
    ShowErrMsg41();
    return false;
  }

  step.Set(kStepVoidWrite);
  lgl_addr a = v.addr;
  uint8_t* b = addrSpcPtr(space, a, true);
  VoidPutBlock1(b, v);
  b[24] = kEntPolyline;
  a = Get<lgl_addr>(b, 0);

  b = addrSpcPtr(space, a, true);
  VoidPutLayerBytes(b, v);
  Put(b, 40, v.atrfirst);
  Put(b, 48, v.atrlast);
  Put(b, 56, v.grpno);
  a = Get<lgl_addr>(b, 0);

  b = addrSpcPtr(space, a, true);
  Put(b, 8, v.pline.vfirst);
  Put(b, 16, v.pline.vlast);
  uint8_t flags = 0;
  if (v.pline.closed & 1) flags |= kPlineVoidClosed;
  if (!isnil(v.pline.voidfirst)) flags |= kPlineVoidHasVoids;
  if (v.pline.plflag2 & 1) flags |= kPlineVoidPl2;
  b[24] = flags;
  b[26] = 0;
  b[27] = 0;
  Put(b, 32, v.pline.z1);
  Put(b, 40, v.pline.z2);
  Put(b, 48, v.pline.voidfirst);
  Put(b, 56, v.pline.voidlast);
  return true;
}

bool plvoid_update(EntRecord& v) { return plvoid_write(v, false); }

void plvoid_link(EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  VoidChainLink(kOps, v, first, last, space);
}

bool plvoid_insert(EntRecord& v, lgl_addr& first, lgl_addr& last, lgl_addr owner, TKVAddrSpace* space) {
  StepCodeScope step(kStepVoidInsert);
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, kPlineVoidBlocks, true)) return false;
  v.addr = head;
  v.space = AddrSpaceIdOf(space);
  try {
    plvoid_link(v, first, last, space);
  } catch (const EKorvaneInvalidOperation&) {
    blk_free(space, head);  // not linked: its blocks would be lost otherwise
    throw;
  }
  plvoid_write(v, true);
  UndoHooks().PlineVoidAdded(v, owner);
  return true;
}

bool plvoid_add(EntRecord& owner, EntRecord& v) {
  // Other kinds keep different fields where a polyline keeps its void
  // anchors; a void added to them would overwrite those.
  if (!IsPolyline(owner)) return false;
  plvoid_init(owner, v);
  lgl_addr first = owner.pline.voidfirst, last = owner.pline.voidlast;
  const bool ok = plvoid_insert(v, first, last, owner.addr, AddrSpaceFromId(owner.space));
  owner.pline.voidfirst = first;
  owner.pline.voidlast = last;
  ent_update(owner);
  return ok;
}

bool plvoid_del(EntRecord& owner, EntRecord& v) {
  if (!IsPolyline(owner)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(v.space);
  uint8_t own[kBlockSize];
  // A record whose block is not in use is stale: unlinking by it would
  // change whatever now lies around that address.
  if (!StoredBlockRead(space, v.addr, own)) return false;
  lgl_addr first = owner.pline.voidfirst, last = owner.pline.voidlast;
  VoidChainUnlink(kOps, v, first, last, space);
  owner.pline.voidfirst = first;
  owner.pline.voidlast = last;

  // Undo adds the void back before its vertices: its image keeps the ends
  // of the chain so that they become its chain again.
  const lgl_addr chainFirst = v.pline.vfirst, chainLast = v.pline.vlast;
  ent_freechains(v, true);
  if (!isnil(v.atrfirst)) {
    lgl_addr af = v.atrfirst, al = v.atrlast;
    atr_delchain(space, af, al, v.addr, kAtrOwnerEntity);
    v.atrfirst = af;
    v.atrlast = al;
  }
  v.pline.vfirst = chainFirst;
  v.pline.vlast = chainLast;
  UndoHooks().PlineVoidDeleted(v, owner.addr);
  v.pline.vfirst = NilAddr();
  v.pline.vlast = NilAddr();
  return VoidChainFree(kOps, space, v.addr);
}

bool plvoid_delall(EntRecord& owner) {
  if (!IsPolyline(owner)) return false;
  StepCodeScope step(kStepVoidDelAll);
  TKVAddrSpace* space = AddrSpaceFromId(owner.space);
  EntRecord v;
  for (lgl_addr a : VoidChainAddrs(space, owner.pline.voidfirst)) {
    if (!plvoid_read(v, a, space)) break;
    plvoid_del(owner, v);
  }
  return false;
}

int32_t plvoid_count(const EntRecord& owner) {
  if (!IsPolyline(owner)) return 0;
  return static_cast<int32_t>(VoidChainAddrs(AddrSpaceFromId(owner.space), owner.pline.voidfirst).size());
}

bool plvoid_copyall(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr targetOwner, lgl_addr& targetLast,
                    TKVAddrSpace* targetSpace, TKVAddrSpace* sourceSpace) {
  // The source addresses are taken first: copying into the chain being read
  // must not feed the walk.
  EntRecord src, copy;
  for (lgl_addr a : VoidChainAddrs(sourceSpace, sourceFirst)) {
    if (!plvoid_read(src, a, sourceSpace)) return true;
    copy = src;
    plvoid_init(src, copy);
    if (!plvoid_insert(copy, targetFirst, targetLast, targetOwner, targetSpace)) return false;
    lgl_addr vf = NilAddr(), vl = NilAddr();
    const bool vertsOk = polyvert_copychain(src.pline.vfirst, vf, vl, targetSpace, sourceSpace);
    // What was copied stays owned by the copy, even when the chain is cut.
    copy.pline.vfirst = vf;
    copy.pline.vlast = vl;
    bool atrOk = true;
    if (vertsOk && !isnil(src.atrfirst)) {
      lgl_addr af = NilAddr(), al = NilAddr();
      atrOk = atr_copychain(src.atrfirst, af, al, false, false, kAtrOwnerEntity, copy.addr, targetSpace,
                            sourceSpace);
      copy.atrfirst = af;
      copy.atrlast = al;
    }
    const bool written = plvoid_update(copy);
    if (!vertsOk || !atrOk || !written) return false;
  }
  return true;
}

void plvoid_absorb_into(EntRecord& target, EntRecord& source, int32_t& count,
                        void (*beforeRemoval)(const EntRecord& source)) {
  if (source.kind != kEntPolyline || eq_lgl_addr(source.addr, target.addr)) return;
  const EntPolyline sp = source.pline;
  if (sp.hasvoids || !isnil(sp.voidfirst)) return;
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  if (!plvoid_add(target, v)) return;
  EntPolyline vp = v.pline;
  vp.vfirst = sp.vfirst;
  vp.vlast = sp.vlast;
  vp.closed = 1;
  v.pline = vp;
  v.grpno = source.grpno;
  // The void takes the polyline's attributes over: they are unlinked from
  // the polyline before it goes, so they are not deleted with it.
  v.atrfirst = source.atrfirst;
  v.atrlast = source.atrlast;
  plvoid_update(v);
  if (beforeRemoval) beforeRemoval(source);
  EntPolyline gone = source.pline;
  gone.vfirst = NilAddr();
  gone.vlast = NilAddr();
  source.pline = gone;
  source.atrfirst = NilAddr();
  source.atrlast = NilAddr();
  ent_update(source);
  ent_del(source);
  ent_get(target, target.addr, false);
  count += 1;
}

}  // namespace krvn

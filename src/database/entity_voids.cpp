#include "database/entity_voids.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/undo_hooks.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Sets bit 0 of a stored byte, keeping the others.
uint8_t WithBit0(uint8_t stored, bool on) { return static_cast<uint8_t>((stored & 0xFE) | (on ? 1 : 0)); }

constexpr int32_t kVertexBlocksMax = 128;  // 256 vertices, two a block

bool IsVoidOwner(const EntRecord& e) { return e.kind == kEntPolygon || e.kind == kEntSlab; }

const VoidChainOps kOps{void_read, void_update, 3 + kVertexBlocksMax};

}  // namespace

int32_t void_blockcount(int32_t nverts) {
  const int32_t n = std::clamp(nverts, 0, kPolyMaxVerts);
  return 3 + (n + 1) / 2;
}

// ---- voids of polygons and slabs ----------------------------------------------------------------

void void_make(const EntRecord& owner, EntRecord& v, bool clear) {
  // owner may be v itself: take what is needed before anything changes.
  EntProps props;
  VoidOwnerProps(props, owner);
  const lgl_addr layer = owner.layer;
  const AddrSpaceId space = owner.space;
  const point ownerTop = owner.poly.top, ownerFirst = owner.poly.verts[0];

  if (clear) std::memset(&v, 0, sizeof v);
  ent_setprops(props, v);
  v.kind = kEntVoid;
  v.space = space;
  v.next = NilAddr();
  v.prev = NilAddr();
  v.atrfirst = NilAddr();
  v.atrlast = NilAddr();
  v.poly.voidfirst = NilAddr();
  v.poly.voidlast = NilAddr();
  v.layer = layer;
  std::memset(v.extra, 0, sizeof v.extra);
  v.ssbits = 0;
  v.grpend = 0;
  v.material = 0;
  mat4 ident;
  setident(ident);
  v.matrix = ident;
  point off, top;
  pnt_sub(ownerTop, ownerFirst, off);
  pnt_add(v.poly.verts[0], off, top);
  v.poly.top = top;
}

void void_init(const EntRecord& owner, EntRecord& v) { void_make(owner, v, true); }

bool void_read(EntRecord& v, lgl_addr addr, TKVAddrSpace* space) {
  StepCodeScope step(kStepVoidRead);
  uint8_t b[kBlockSize];
  if (!VoidReadBlock1(v, addr, space, kEntVoid, b)) return false;
  v.poly.voidfirst = NilAddr();
  v.poly.voidlast = NilAddr();

  lgl_addr a = Get<lgl_addr>(b, 0);
  if (!StoredBlockRead(space, a, b)) return false;
  VoidGetLayerBytes(b, v);
  v.atrfirst = Get<lgl_addr>(b, 40);
  v.atrlast = Get<lgl_addr>(b, 48);

  a = Get<lgl_addr>(b, 0);
  if (!StoredBlockRead(space, a, b)) return false;
  const uint8_t countByte = b[16];
  v.poly.closed = b[17] & 1;
  v.poly.isslab = b[18] & 1;
  v.poly.voidfirst = Get<lgl_addr>(b, 24);
  v.poly.top = Get<point>(b, 32);
  v.poly.voidlast = Get<lgl_addr>(b, 56);

  // The vertex blocks, read once into a list so that byte 0 can be told
  // apart (no vertices, or a full 256 whose blocks are all there).
  std::vector<lgl_addr> blocks;
  {
    ChainWalkGuard guard;
    uint8_t vb[kBlockSize];
    const int32_t want = countByte == 0 ? kVertexBlocksMax : (countByte + 1) / 2;
    for (lgl_addr c = Get<lgl_addr>(b, 0);
         static_cast<int32_t>(blocks.size()) < want && !isnil(c) && guard.Visit(c) && StoredBlockRead(space, c, vb);
         c = Get<lgl_addr>(vb, 0))
      blocks.push_back(c);
  }
  const int32_t n =
      ent_countfrombyte(countByte, static_cast<int32_t>(blocks.size()) == kVertexBlocksMax);
  const int32_t needBlocks = (n + 1) / 2;
  const int32_t have = std::min<int32_t>(needBlocks, static_cast<int32_t>(blocks.size()));
  uint8_t vb[kBlockSize];
  int32_t got = 0;
  for (int32_t k = 0; k < have; ++k) {
    if (!StoredBlockRead(space, blocks[static_cast<size_t>(k)], vb)) break;
    const int32_t i = 2 * k;
    v.poly.verts[i] = Get<point>(vb, 8);
    v.poly.edgeflags[i] = vb[56] & 1;
    got = i + 1;
    if (i + 1 < n) {
      v.poly.verts[i + 1] = Get<point>(vb, 32);
      v.poly.edgeflags[i + 1] = vb[57] & 1;
      got = i + 2;
    }
  }
  v.poly.nverts = got;
  return got == n;
}

bool void_get(EntRecord& v, lgl_addr addr) { return void_read(v, addr, ActiveAddrSpace()); }

void void_read_or_raise(EntRecord& v, lgl_addr addr, TKVAddrSpace* space) {
  if (!void_read(v, addr, space)) raise_dberr(kDbErrVoidRead);
}

void void_get_di(EntRecord& v, lgl_addr addr) { void_read_or_raise(v, addr, ActiveAddrSpace()); }

bool void_write(EntRecord& v, bool noUndo) {
  const int32_t n = v.poly.nverts;
  if (n < 0 || n > kPolyMaxVerts) return false;
  TKVAddrSpace* space = AddrSpaceFromId(v.space);
  if (!space || !addrSpcValid(space, v.addr)) raise_dberr(kDbErrNilPage);
  if (!noUndo) UndoHooks().EntChanged(v);

  StepCodeScope step(kStepVoidResize);
  lgl_addr head = v.addr;
  const int32_t blocks = void_blockcount(n);
  if (!blk_resize(space, head, blocks)) return false;

  step.Set(kStepVoidWrite);
  lgl_addr a = v.addr;
  uint8_t* b = addrSpcPtr(space, a, true);
  VoidPutBlock1(b, v);
  a = Get<lgl_addr>(b, 0);

  b = addrSpcPtr(space, a, true);
  VoidPutLayerBytes(b, v);
  Put(b, 40, v.atrfirst);
  Put(b, 48, v.atrlast);
  a = Get<lgl_addr>(b, 0);

  b = addrSpcPtr(space, a, true);
  b[16] = ent_countbyte(n);
  b[17] = WithBit0(b[17], v.poly.closed & 1);
  b[18] = WithBit0(b[18], v.poly.isslab & 1);
  Put(b, 24, v.poly.voidfirst);
  Put(b, 32, v.poly.top);
  Put(b, 56, v.poly.voidlast);
  a = Get<lgl_addr>(b, 0);

  for (int32_t k = 0; k < blocks - 3; ++k) {
    b = addrSpcPtr(space, a, true);
    const int32_t i = 2 * k;  // i + 1 <= 255: every slot lies in the record
    Put(b, 8, v.poly.verts[i]);
    Put(b, 32, v.poly.verts[i + 1]);
    b[56] = WithBit0(b[56], v.poly.edgeflags[i] & 1);
    b[57] = WithBit0(b[57], v.poly.edgeflags[i + 1] & 1);
    a = Get<lgl_addr>(b, 0);
  }
  return true;
}

bool void_update(EntRecord& v) { return void_write(v, false); }

void void_link(EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  VoidChainLink(kOps, v, first, last, space);
}

bool void_insert(EntRecord& v, lgl_addr& first, lgl_addr& last, lgl_addr owner, TKVAddrSpace* space) {
  StepCodeScope step(kStepVoidInsert);
  const int32_t n = v.poly.nverts;
  if (n < 0 || n > kPolyMaxVerts) return false;
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, void_blockcount(n), true)) return false;
  v.addr = head;
  v.space = AddrSpaceIdOf(space);
  try {
    void_link(v, first, last, space);
  } catch (const EKorvaneInvalidOperation&) {
    blk_free(space, head);  // not linked: its blocks would be lost otherwise
    throw;
  }
  void_write(v, true);
  UndoHooks().VoidAdded(v, owner);
  return true;
}

bool void_add(EntRecord& owner, EntRecord& v) {
  // Other kinds keep different fields where a polygon keeps its void
  // anchors; a void added to them would overwrite those.
  if (!IsVoidOwner(owner)) return false;
  void_make(owner, v, false);
  lgl_addr first = owner.poly.voidfirst, last = owner.poly.voidlast;
  const bool ok = void_insert(v, first, last, owner.addr, AddrSpaceFromId(owner.space));
  owner.poly.voidfirst = first;
  owner.poly.voidlast = last;
  ent_update(owner);
  return ok;
}

bool void_del(EntRecord& owner, EntRecord& v) {
  if (!IsVoidOwner(owner)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(v.space);
  uint8_t own[kBlockSize];
  // A record whose block is not in use is stale: unlinking by it would
  // change whatever now lies around that address.
  if (!StoredBlockRead(space, v.addr, own)) return false;
  lgl_addr first = owner.poly.voidfirst, last = owner.poly.voidlast;
  VoidChainUnlink(kOps, v, first, last, space);
  owner.poly.voidfirst = first;
  owner.poly.voidlast = last;
  UndoHooks().VoidDeleted(v, owner.addr);
  return VoidChainFree(kOps, space, v.addr);
}

bool void_delall(EntRecord& owner) {
  if (!IsVoidOwner(owner)) return false;
  StepCodeScope step(kStepVoidDelAll);
  TKVAddrSpace* space = AddrSpaceFromId(owner.space);
  EntRecord v;
  for (lgl_addr a : VoidChainAddrs(space, owner.poly.voidfirst)) {
    if (!void_read(v, a, space)) break;
    void_del(owner, v);
  }
  return false;
}

int32_t void_count(const EntRecord& owner) {
  if (!IsVoidOwner(owner)) return 0;
  return static_cast<int32_t>(VoidChainAddrs(AddrSpaceFromId(owner.space), owner.poly.voidfirst).size());
}

bool void_copyall(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, lgl_addr targetOwner,
                  TKVAddrSpace* targetSpace, TKVAddrSpace* sourceSpace) {
  // The source addresses are taken first: copying into the chain being read
  // must not feed the walk.
  EntRecord v;
  for (lgl_addr a : VoidChainAddrs(sourceSpace, sourceFirst)) {
    if (!void_read(v, a, sourceSpace)) return true;
    void_make(v, v, false);
    if (!void_insert(v, targetFirst, targetLast, targetOwner, targetSpace)) return false;
  }
  return true;
}

}  // namespace krvn

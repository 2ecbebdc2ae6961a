#include "database/void_chains.h"

#include <cstddef>
#include <cstring>

#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/poly_vertices.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

constexpr size_t kLayerBytesAt = offsetof(EntRecord, layer);
constexpr size_t kLayerBytes = 28;  // layer, extra, ssbits
static_assert(offsetof(EntRecord, extra) == kLayerBytesAt + 8 && offsetof(EntRecord, ssbits) == kLayerBytesAt + 24);

// The stored back link of the void at addr; false when it cannot be read.
bool StoredVoidPrev(TKVAddrSpace* space, lgl_addr addr, lgl_addr& prev) {
  uint8_t b[kBlockSize];
  if (!StoredBlockRead(space, addr, b)) return false;
  prev = Get<lgl_addr>(b, 16);
  return true;
}

}  // namespace

// ---- shared parts ------------------------------------------------------------------------------

void VoidOwnerProps(EntProps& props, const EntRecord& owner) {
  // The owner's fields as they are: the session's overshoot switch joins
  // them once the entity properties have their reader.
  std::memset(&props, 0, sizeof props);
  props.color = owner.color;
  props.ltype = owner.ltype;
  props.weight = owner.weight;
  props.pen = owner.pen;
  props.spacing = owner.spacing;
  props.overshoot = owner.overshoot;
  props.winltype = owner.winltype;
  props.factor = owner.factor;
  props.material = owner.material;
}

void VoidPutBlock1(uint8_t* b, const EntRecord& v) {
  Put(b, 8, v.next);
  Put(b, 16, v.prev);
  b[24] = v.kind;
  b[25] = static_cast<uint8_t>(v.color & 0xFF);
  b[26] = static_cast<uint8_t>(v.ltype & 0xFF);
  b[27] = v.weight;
  b[32] = v.pen;
  b[33] = v.options;
  Put(b, 40, v.overshoot);
  Put(b, 48, v.spacing);
}

void VoidGetBlock1(const uint8_t* b, EntRecord& v) {
  v.next = Get<lgl_addr>(b, 8);
  v.prev = Get<lgl_addr>(b, 16);
  v.kind = b[24];
  v.color = b[25];
  v.ltype = b[26];
  v.weight = b[27];
  v.pen = b[32];
  v.options = b[33];
  v.overshoot = Get<double>(b, 40);
  v.spacing = Get<double>(b, 48);
}

void VoidPutLayerBytes(uint8_t* b, const EntRecord& v) {
  std::memcpy(b + 8, reinterpret_cast<const uint8_t*>(&v) + kLayerBytesAt, kLayerBytes);
}

bool VoidReadBlock1(EntRecord& v, lgl_addr addr, TKVAddrSpace* space, uint8_t storedKind,
                    uint8_t (&b)[kBlockSize]) {
  if (isnil(addr) || !StoredBlockRead(space, addr, b) || b[24] != storedKind) return false;
  std::memset(&v, 0, sizeof v);
  v.addr = addr;
  v.space = AddrSpaceIdOf(space);
  VoidGetBlock1(b, v);
  v.winltype = 1;
  v.factor = 8.0;
  mat4 ident;
  setident(ident);
  v.matrix = ident;
  return true;
}

void VoidGetLayerBytes(const uint8_t* b, EntRecord& v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&v) + kLayerBytesAt, b + 8, kLayerBytes);
}

void VoidChainLink(const VoidChainOps& ops, EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  StepCodeScope step(kStepVoidLink);
  if (isnil(first)) {
    first = v.addr;
    v.prev = NilAddr();
  } else {
    step.Set(kStepVoidLinkRead);
    EntRecord lastVoid;
    if (!ops.read(lastVoid, last, space)) raise_dberr(kDbErrVoidLink);
    lastVoid.next = v.addr;
    step.Set(kStepVoidLink);
    ops.update(lastVoid);
    v.prev = last;
  }
  v.next = NilAddr();
  last = v.addr;
}

void VoidChainUnlink(const VoidChainOps& ops, EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  // Both neighbours are read before either is rewritten, so a broken link
  // raises with the chain as it was.
  StepCodeScope step(kStepVoidUnlinkPrev);
  const bool hasPrev = !isnil(v.prev), hasNext = !isnil(v.next);
  EntRecord p, n;
  if (hasPrev && !ops.read(p, v.prev, space)) raise_dberr(kDbErrVoidRead);
  step.Set(kStepVoidUnlinkNext);
  if (hasNext && !ops.read(n, v.next, space)) raise_dberr(kDbErrVoidRead);
  step.Set(kStepVoidUnlinkPrev);
  if (!hasPrev) {
    first = v.next;
  } else {
    p.next = v.next;
    ops.update(p);
  }
  step.Set(kStepVoidUnlinkNext);
  if (!hasNext) {
    last = v.prev;
  } else {
    n.prev = v.prev;
    ops.update(n);
  }
}

bool VoidChainFree(const VoidChainOps& ops, TKVAddrSpace* space, lgl_addr head) {
  uint8_t b[kBlockSize];
  int32_t freed = 0;
  lgl_addr a = head;
  while (freed < ops.maxBlocks && !isnil(a) && StoredBlockRead(space, a, b)) {
    addrSpcFreeSlot(space, a);
    ++freed;
    a = Get<lgl_addr>(b, 0);
  }
  return freed > 0;
}

std::vector<lgl_addr> VoidChainAddrs(TKVAddrSpace* space, lgl_addr first) {
  std::vector<lgl_addr> out;
  ChainWalkGuard guard;
  uint8_t b[kBlockSize];
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && StoredBlockRead(space, a, b); a = Get<lgl_addr>(b, 8))
    out.push_back(a);
  return out;
}

// ---- polyline voids --------------------------------------------------------------------------

bool plvoid_read(EntRecord& v, lgl_addr addr, TKVAddrSpace* space) {
  StepCodeScope step(kStepVoidRead);
  uint8_t b[kBlockSize];
  if (!VoidReadBlock1(v, addr, space, kEntPolyline, b)) return false;
  v.pline.vfirst = NilAddr();
  v.pline.vlast = NilAddr();
  v.pline.voidfirst = NilAddr();
  v.pline.voidlast = NilAddr();

  lgl_addr a = Get<lgl_addr>(b, 0);
  if (!StoredBlockRead(space, a, b)) return false;
  VoidGetLayerBytes(b, v);
  v.atrfirst = Get<lgl_addr>(b, 40);
  v.atrlast = Get<lgl_addr>(b, 48);
  v.grpno = Get<int32_t>(b, 56);

  a = Get<lgl_addr>(b, 0);
  if (!StoredBlockRead(space, a, b)) return false;
  v.pline.vfirst = Get<lgl_addr>(b, 8);
  v.pline.vlast = Get<lgl_addr>(b, 16);
  const uint8_t flags = b[24];
  v.pline.closed = (flags & kPlineVoidClosed) ? 1 : 0;
  v.pline.hasvoids = (flags & kPlineVoidHasVoids) ? 1 : 0;
  v.pline.plflag2 = (flags & kPlineVoidPl2) ? 1 : 0;
  v.pline.z1 = Get<double>(b, 32);
  v.pline.z2 = Get<double>(b, 40);
  v.pline.voidfirst = Get<lgl_addr>(b, 48);
  v.pline.voidlast = Get<lgl_addr>(b, 56);
  return true;
}

bool pline_nextbound(bool& firstCall, const EntRecord& pline, lgl_addr& curVoid, lgl_addr& lastVert,
                     lgl_addr& firstVert) {
  const bool wasFirst = firstCall;
  firstCall = false;
  if (pline.kind != kEntPolyline) return false;
  TKVAddrSpace* space = AddrSpaceFromId(pline.space);
  lgl_addr prev;
  if (wasFirst) {
    firstVert = lgl_addr{pline.pline.vfirst};
    lastVert = lgl_addr{pline.pline.vlast};
    curVoid = lgl_addr{pline.pline.voidfirst};
    // The first void has no void before it.
    if (StoredVoidPrev(space, curVoid, prev) && !isnil(prev)) curVoid = NilAddr();
    return true;
  }
  EntRecord v;
  if (!plvoid_read(v, curVoid, space)) return false;
  firstVert = lgl_addr{v.pline.vfirst};
  lastVert = lgl_addr{v.pline.vlast};
  curVoid = lgl_addr{v.next};
  // Each void must link back to the one before it; a chain that loops
  // breaks that somewhere and ends there.
  if (!isnil(curVoid) && StoredVoidPrev(space, curVoid, prev) && !eq_lgl_addr(prev, v.addr)) curVoid = NilAddr();
  return true;
}

}  // namespace krvn

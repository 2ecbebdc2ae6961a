#include "database/blocks.h"

#include <algorithm>
#include <cstring>

#include "core/message_lines.h"
#include "database/byte_fields.h"
#include "database/chain_runs.h"
#include "database/db_errors.h"

namespace krvn {

namespace {

lgl_addr LinkOf(const uint8_t* block) {
  lgl_addr a;
  std::memcpy(&a, block, sizeof a);
  return a;
}

void SetLink(uint8_t* block, lgl_addr a) { std::memcpy(block, &a, sizeof a); }

// The most blocks a chain of this space can have; a walk that goes further
// is going round a loop of a damaged file.
int64_t ChainBound(const TKVAddrSpace* space) {
  return space ? std::max<int64_t>(space->usedTotal, 0) : 0;
}

// Copies bytes [0, n) of the payload stream of the chain at head, while the
// addresses are valid, into or out of buf; the count of bytes moved.
int64_t StreamMove(TKVAddrSpace* space, lgl_addr head, uint8_t* buf, int64_t n, bool toChain) {
  int64_t done = 0;
  lgl_addr a = head;
  while (done < n && addrSpcValid(space, a)) {
    uint8_t* p = addrSpcPtr(space, a, toChain);
    const int64_t k = std::min<int64_t>(kBlockPayload, n - done);
    if (toChain)
      std::memcpy(p + 8, buf + done, static_cast<size_t>(k));
    else
      std::memcpy(buf + done, p + 8, static_cast<size_t>(k));
    done += k;
    a = LinkOf(p);
  }
  return done;
}

// The mover behind blk_readdata and blk_writedata: follows links whatever
// they hold, so a nil or broken link raises its address error.
void MoveData(TKVAddrSpace* space, lgl_addr start, uint8_t* buf, lgl_addr& nextAddr,
              lgl_addr& lastBlock, int32_t count, bool toChain) {
  lgl_addr a = start;
  setnil(lastBlock);
  int32_t done = 0;
  while (done < count) {
    uint8_t* p = addrSpcPtr(space, a, toChain);
    const int32_t k = std::min(kBlockPayload, count - done);
    if (toChain)
      std::memcpy(p + 8, buf + done, static_cast<size_t>(k));
    else
      std::memcpy(buf + done, p + 8, static_cast<size_t>(k));
    done += k;
    lastBlock = a;
    a = LinkOf(p);
  }
  nextAddr = a;
}

void PutDoubles(uint8_t* at, const double* v, int n) { std::memcpy(at, v, sizeof(double) * static_cast<size_t>(n)); }
void GetDoubles(const uint8_t* at, double* v, int n) { std::memcpy(v, at, sizeof(double) * static_cast<size_t>(n)); }

}  // namespace

// ---- chains ----------------------------------------------------------------------

bool blk_alloc(TKVAddrSpace* space, lgl_addr& head, int32_t n, bool fresh) {
  const lgl_addr before = head;
  if (fresh) setnil(head);
  lgl_addr run[kSlotsPerPage];
  for (int32_t made = 0; made < n;) {
    const int32_t want = std::min<int32_t>(n - made, kSlotsPerPage);
    const int32_t got = want == 1 ? (addrSpcAllocSlot(space, run[0]) ? 1 : 0) : addrSpcAllocRun(space, run, want);
    if (got == 0) {
      wrterri(kMsgNoBlock, true);
      // The blocks of this call sit in front of the chain; give them back.
      lgl_addr undo = head;
      if (made > 0) blk_freen(space, undo, made);
      head = before;
      return false;
    }
    // Each block links to the one taken before it, as one slot at a time.
    for (int32_t i = 0; i < got; ++i) {
      uint8_t* p = addrSpcPtr(space, run[i], true);
      SetLink(p, head);
      std::memset(p + 8, 0, kBlockPayload);
      head = run[i];
    }
    made += got;
  }
  return true;
}

int32_t blk_allocsingles(TKVAddrSpace* space, lgl_addr* out, int32_t n) {
  // A run takes the slots that single takes one after another would: the
  // page's lowest free ones, the page staying the one chosen while it has
  // room (see addrSpcAllocRun).
  const int32_t want = std::clamp<int32_t>(n, 0, kSlotsPerPage);
  if (want == 0) return 0;
  const int32_t got = want == 1 ? (addrSpcAllocSlot(space, out[0]) ? 1 : 0) : addrSpcAllocRun(space, out, want);
  if (got == 0) wrterri(kMsgNoBlock, true);
  for (int32_t i = 0; i < got; ++i) {
    uint8_t* p = addrSpcPtr(space, out[i], true);
    SetLink(p, NilAddr());
    std::memset(p + 8, 0, kBlockPayload);
  }
  return got;
}

void blk_free(TKVAddrSpace* space, lgl_addr head) {
  lgl_addr a = head;
  while (!isnil(a)) {
    const lgl_addr next = LinkOf(addrSpcPtr(space, a, false));
    // Freeing a slot twice raises, so a looping chain ends there.
    addrSpcFreeSlot(space, a);
    a = next;
  }
}

void blk_freenil(TKVAddrSpace* space, lgl_addr& head) {
  lgl_addr a = head;
  while (addrSpcValid(space, a)) {
    const lgl_addr next = LinkOf(addrSpcPtr(space, a, false));
    addrSpcFreeSlot(space, a);
    a = next;
  }
  setnil(head);
}

void blk_freen(TKVAddrSpace* space, lgl_addr& addr, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const lgl_addr next = LinkOf(addrSpcPtr(space, addr, false));
    addrSpcFreeSlot(space, addr);
    addr = next;
  }
}

int32_t blk_count(TKVAddrSpace* space, lgl_addr head) {
  const int64_t bound = ChainBound(space);
  int64_t i = 0;
  lgl_addr a = head;
  while (i < bound && addrSpcValid(space, a)) {
    a = LinkOf(addrSpcPtr(space, a, false));
    ++i;
  }
  return static_cast<int32_t>(i);
}

bool blk_resize(TKVAddrSpace* space, lgl_addr& head, int32_t n) {
  if (n < 1) n = 1;
  const int64_t bound = ChainBound(space);
  int32_t i = 0;
  lgl_addr last = NilAddr();
  lgl_addr nth = NilAddr();
  lgl_addr a = head;
  lgl_addr lastLink = NilAddr();
  while (i < bound && addrSpcValid(space, a)) {
    const lgl_addr next = LinkOf(addrSpcPtr(space, a, false));
    ++i;
    last = a;
    lastLink = next;
    if (i == n) nth = a;
    a = next;
  }
  if (i == n) return true;
  if (i > n) {
    uint8_t* p = addrSpcPtr(space, nth, true);
    lgl_addr surplus = LinkOf(p);
    SetLink(p, NilAddr());
    blk_freenil(space, surplus);
    return true;
  }
  lgl_addr more;
  setnil(more);
  if (i > 0 && !isnil(lastLink)) raise_dberr(kDbErrResizeLink);
  if (!blk_alloc(space, more, n - i, true)) return false;
  if (i == 0)
    head = more;
  else
    SetLink(addrSpcPtr(space, last, true), more);
  return true;
}

// ---- movers ----------------------------------------------------------------------

void blk_readdata(TKVAddrSpace* space, lgl_addr start, void* buffer, lgl_addr& nextAddr,
                  lgl_addr& lastBlock, int32_t count) {
  MoveData(space, start, static_cast<uint8_t*>(buffer), nextAddr, lastBlock, count, false);
}

void blk_writedata(TKVAddrSpace* space, lgl_addr start, const void* buffer, lgl_addr& nextAddr,
                   lgl_addr& lastBlock, int32_t count) {
  // The mover only reads from the buffer in this direction.
  MoveData(space, start, const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), nextAddr, lastBlock,
           count, true);
}

uint8_t* blk_ptr_at(TKVAddrSpace* space, const lgl_addr* addresses, int32_t index, bool forWrite) {
  return addrSpcPtr(space, addresses[index], forWrite);
}

void blk_count56(int32_t length, int32_t& blocks, int32_t& rest) {
  blocks = length / kBlockPayload + 1;
  rest = length % kBlockPayload;
}

void blk_putseg(TKVAddrSpace* space, lgl_addr& addr, point firstPoint, point secondPoint,
                bool firstFlag, bool secondFlag) {
  uint8_t* p = addrSpcPtr(space, addr, true);
  std::memcpy(p + offsetof(TSegBlock, p1), &firstPoint, sizeof(point));
  std::memcpy(p + offsetof(TSegBlock, p2), &secondPoint, sizeof(point));
  p[offsetof(TSegBlock, flag1)] = firstFlag ? 1 : 0;
  p[offsetof(TSegBlock, flag2)] = secondFlag ? 1 : 0;
  addr = LinkOf(p);
}

void blk_getseg(TKVAddrSpace* space, lgl_addr& addr, point& firstPoint, point& secondPoint,
                bool& firstFlag, bool& secondFlag) {
  const uint8_t* p = addrSpcPtr(space, addr, false);
  std::memcpy(&firstPoint, p + offsetof(TSegBlock, p1), sizeof(point));
  std::memcpy(&secondPoint, p + offsetof(TSegBlock, p2), sizeof(point));
  firstFlag = (p[offsetof(TSegBlock, flag1)] & 1) != 0;
  secondFlag = (p[offsetof(TSegBlock, flag2)] & 1) != 0;
  addr = LinkOf(p);
}

// Block 1: the translation row, then row 0; block 2: rows 1 and 2 (columns
// 0..2); block 3: column 3 top to bottom.
void mat_putblocks(TKVAddrSpace* space, lgl_addr& addr, const mat4& matrix, bool withColumn3) {
  uint8_t* p = addrSpcPtr(space, addr, true);
  PutDoubles(p + 8, matrix.m[3], 3);
  PutDoubles(p + 32, matrix.m[0], 3);
  addr = LinkOf(p);
  p = addrSpcPtr(space, addr, true);
  PutDoubles(p + 8, matrix.m[1], 3);
  PutDoubles(p + 32, matrix.m[2], 3);
  addr = LinkOf(p);
  if (withColumn3) {
    p = addrSpcPtr(space, addr, true);
    const double c3[4] = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3], matrix.m[3][3]};
    PutDoubles(p + 8, c3, 4);
    addr = LinkOf(p);
  }
}

void mat_getblocks(TKVAddrSpace* space, lgl_addr& addr, mat4& matrix, bool withColumn3) {
  const uint8_t* p = addrSpcPtr(space, addr, false);
  GetDoubles(p + 8, matrix.m[3], 3);
  GetDoubles(p + 32, matrix.m[0], 3);
  addr = LinkOf(p);
  p = addrSpcPtr(space, addr, false);
  GetDoubles(p + 8, matrix.m[1], 3);
  GetDoubles(p + 32, matrix.m[2], 3);
  addr = LinkOf(p);
  double c3[4] = {0.0, 0.0, 0.0, 1.0};
  if (withColumn3) {
    p = addrSpcPtr(space, addr, false);
    GetDoubles(p + 8, c3, 4);
    addr = LinkOf(p);
  }
  for (int r = 0; r < 4; ++r) matrix.m[r][3] = c3[r];
}

// ---- blobs -------------------------------------------------------------------------

bool blob_write(TKVAddrSpace* space, lgl_addr& head, const void* data, bool fresh, int32_t length) {
  if (length < 0 || (length > 0 && !data) || length > INT32_MAX - kBlockPayload) return false;
  if (fresh)
    blk_freenil(space, head);
  else if (!addrSpcValid(space, head))
    setnil(head);
  const int64_t stored = static_cast<int64_t>(length) + 4;
  const int32_t blocks = static_cast<int32_t>((stored + kBlockPayload - 1) / kBlockPayload);
  if (isnil(head)) {
    if (!blk_alloc(space, head, blocks, true)) {
      setnil(head);
      return false;
    }
  } else if (!blk_resize(space, head, blocks)) {
    blk_freenil(space, head);
    return false;
  }
  // The length and the first data bytes share the first block's payload.
  const uint32_t L = static_cast<uint32_t>(stored);
  uint8_t* p = addrSpcPtr(space, head, true);
  std::memcpy(p + 8, &L, 4);
  const int32_t first = std::min(length, kBlockPayload - 4);
  if (first > 0) std::memcpy(p + 12, data, static_cast<size_t>(first));
  int64_t moved = 4 + first;
  if (length > first) {
    const lgl_addr rest = LinkOf(p);
    moved += StreamMove(space, rest, const_cast<uint8_t*>(static_cast<const uint8_t*>(data)) + first,
                        length - first, true);
  }
  return moved == stored;
}

int32_t blob_len(TKVAddrSpace* space, lgl_addr head) {
  if (!addrSpcValid(space, head)) return 0;
  uint32_t L;
  std::memcpy(&L, addrSpcPtr(space, head, false) + 8, 4);
  if (L < 5) return 0;
  const int64_t cap = int64_t{kBlockPayload} * blk_count(space, head) - 4;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(L - 4, cap)));
}

bool blob_read(TKVAddrSpace* space, lgl_addr head, void* buffer, int32_t& length) {
  if (!addrSpcValid(space, head)) return false;
  if (length <= 0) length = blob_len(space, head);
  if (length <= 0 || !buffer) return false;
  uint32_t L;
  const uint8_t* p = addrSpcPtr(space, head, false);
  std::memcpy(&L, p + 8, 4);
  const int64_t amount = std::min<int64_t>(L, int64_t{length} + 4);
  auto* out = static_cast<uint8_t*>(buffer);
  const int64_t want = std::max<int64_t>(0, amount - 4);
  const int64_t first = std::min<int64_t>(want, kBlockPayload - 4);
  if (first > 0) std::memcpy(out, p + 12, static_cast<size_t>(first));
  int64_t got = std::min<int64_t>(amount, kBlockPayload);
  if (want > first) got += StreamMove(space, LinkOf(p), out + first, want - first, false);
  return got == amount;
}

bool blob_read(TKVAddrSpace* space, lgl_addr head, std::vector<uint8_t>& buffer, int32_t& length) {
  if (!addrSpcValid(space, head)) return false;
  if (length <= 0) length = blob_len(space, head);
  if (length <= 0) return false;
  buffer.assign(static_cast<size_t>(length), 0);
  return blob_read(space, head, buffer.data(), length);
}

bool blob_copy(TKVAddrSpace* fromSpace, TKVAddrSpace* toSpace, lgl_addr source, lgl_addr& target) {
  setnil(target);
  if (!addrSpcValid(fromSpace, source)) return false;
  std::vector<uint8_t> data;
  int32_t length = 0;
  if (!blob_read(fromSpace, source, data, length)) return true;
  return blob_write(toSpace, target, data.data(), false, length);
}

[[gnu::noinline]] const uint8_t* LoadPageQuietly(TKVAddrSpace* space, int32_t page) {
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  const uint8_t* frame = nullptr;
  try {
    frame = addrSpcPtr(space, lgl_addr{page, 0}, false);
  } catch (const EKorvaneInvalidOperation&) {
    frame = nullptr;
  }
  DbErrQuiet = quiet;
  return frame;
}

bool StoredBlockRead(TKVAddrSpace* space, lgl_addr addr, uint8_t (&block)[kBlockSize]) {
  // The test of addrSpcValid, in place: this runs for every block read.
  if (!space || !space->isOpen || addr.page < 0 || addr.page >= space->pageCount || addr.offset < 0 ||
      addr.offset >= kPageSize || addr.offset % kBlockSize != 0 || (addr.page == 0 && addr.offset == 0))
    return false;
  const PageSlot& page = space->pages[static_cast<size_t>(addr.page)];
  if ((page.info & kPageExists) == 0) return false;
  const int32_t slot = addr.offset / kBlockSize;
  const uint8_t* frame = nullptr;
  // Entity and layer reads come here block by block, mostly from a page
  // already resident and marked in use: its frame is read in place, as
  // addrSpcPtr would give it, without the guard a page load needs.
  if (const int32_t f = page.frame; f >= 0 && space->frameRef[static_cast<size_t>(f)] == space->refEpoch) {
    frame = space->frames[static_cast<size_t>(f)];
  } else {
    frame = LoadPageQuietly(space, addr.page);
    if (!frame) return false;
  }
  const uint32_t word = Get<uint32_t>(frame, static_cast<size_t>(slot / 32) * 4);
  if ((word & (1u << (slot % 32))) == 0) return false;
  std::memcpy(block, frame + addr.offset, kBlockSize);
  if (std::vector<int32_t>* pages = CollectingBlockPages(); pages && (pages->empty() || pages->back() != addr.page))
    pages->push_back(addr.page);
  return true;
}

bool blob_readsafe(TKVAddrSpace* space, lgl_addr head, std::string& out) {
  out.clear();
  uint8_t b[kBlockSize];
  if (isnil(head) || !StoredBlockRead(space, head, b)) return false;
  uint32_t stored;
  std::memcpy(&stored, b + 8, sizeof stored);
  if (stored <= 4) return true;
  // The buffer grows with the blocks actually read, whatever the length
  // claims.
  const size_t want = stored - 4;
  out.assign(reinterpret_cast<const char*>(b + 12), std::min<size_t>(want, kBlockPayload - 4));
  ChainWalkGuard guard;
  guard.Visit(head);
  lgl_addr a;
  std::memcpy(&a, b, sizeof a);
  while (out.size() < want && !isnil(a) && guard.Visit(a) && StoredBlockRead(space, a, b)) {
    out.append(reinterpret_cast<const char*>(b + 8), std::min<size_t>(want - out.size(), kBlockPayload));
    std::memcpy(&a, b, sizeof a);
  }
  return out.size() == want;
}

}  // namespace krvn

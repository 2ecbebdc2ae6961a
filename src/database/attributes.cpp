#include "database/attributes.h"

#include <algorithm>
#include <cstring>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/undo_hooks.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

bool AtrCopying = false;

namespace {

KRVN_GLOBAL_RESET([] { AtrCopying = false; });

// ---- byte helpers -------------------------------------------------------------------

// A short string field of `width` characters at p: never reads past it.
std::string ShortAt(const uint8_t* p, int width) {
  const size_t len = std::min<size_t>(p[0], static_cast<size_t>(width));
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}
void SetShortAt(uint8_t* p, int width, std::string_view s) {
  const size_t len = std::min<size_t>(s.size(), static_cast<size_t>(width));
  p[0] = static_cast<uint8_t>(len);
  std::memcpy(p + 1, s.data(), len);
  std::memset(p + 1 + len, 0, static_cast<size_t>(width) - len);
}

// The record's bytes by offset; packed members are never bound by reference.
uint8_t* Bytes(AtrRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const AtrRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }
uint8_t* ValueBytes(AtrRecord& r) { return Bytes(r) + offsetof(AtrRecord, value); }
const uint8_t* ValueBytes(const AtrRecord& r) { return Bytes(r) + offsetof(AtrRecord, value); }
constexpr size_t kArtAt = offsetof(AtrRecord, value);

std::string TrimRight(std::string s, char c = ' ') {
  while (!s.empty() && s.back() == c) s.pop_back();
  return s;
}

// Characters i..i+n-1 of s, blank-padded.
void PutPadded(uint8_t* dst, std::string_view s, size_t from, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = from + i < s.size() ? static_cast<uint8_t>(s[from + i]) : ' ';
}

// The addresses of the first n blocks of a chain; error 9 when it is shorter.
std::vector<lgl_addr> ChainAddrs(TKVAddrSpace* space, lgl_addr head, int32_t n) {
  std::vector<lgl_addr> a;
  a.reserve(static_cast<size_t>(n));
  lgl_addr cur = head;
  for (int32_t i = 0; i < n; ++i) {
    a.push_back(cur);
    if (i + 1 < n) cur = Get<lgl_addr>(addrSpcPtr(space, cur, false), 0);
  }
  return a;
}

TKVAddrSpace* SpaceOf(const AtrRecord& r) { return AddrSpaceFromId(r.addrSpace); }

// Writes one address field of a stored attribute's first block in place.
void PutStoredLink(TKVAddrSpace* space, lgl_addr at, size_t field, lgl_addr v) {
  Put(addrSpcPtr(space, at, true), field, v);
}

constexpr size_t kStoredNext = 8;
constexpr size_t kStoredPrev = 16;

}  // namespace

// ---- field access --------------------------------------------------------------------------

std::string AtrName(const AtrRecord& r) { return ShortAt(Bytes(r) + offsetof(AtrRecord, name), kAtrNameWidth); }
void SetAtrName(AtrRecord& r, std::string_view name) {
  SetShortAt(Bytes(r) + offsetof(AtrRecord, name), kAtrNameWidth, name);
}
std::string AtrString(const AtrRecord& r) { return ShortAt(ValueBytes(r), kAtrLongStringWidth); }
void SetAtrString(AtrRecord& r, std::string_view s) { SetShortAt(ValueBytes(r), kAtrLongStringWidth, s); }

std::vector<uint8_t> AtrStructData(const AtrRecord& r) {
  const uint8_t* v = ValueBytes(r);
  return std::vector<uint8_t>(v + 1, v + 1 + v[0]);
}
void SetAtrStructData(AtrRecord& r, const void* data, int32_t length) {
  const int32_t n = std::clamp(length, 0, 255);
  uint8_t* v = ValueBytes(r);
  v[0] = static_cast<uint8_t>(n);
  if (n > 0) std::memcpy(v + 1, data, static_cast<size_t>(n));
  std::memset(v + 1 + n, 0, static_cast<size_t>(255 - n));
}

std::string ArtName(const AtrRecord& r) {
  return ShortAt(Bytes(r) + kArtAt + offsetof(AtrArticle, artName), kArticleNameWidth);
}
void SetArtName(AtrRecord& r, std::string_view s) {
  SetShortAt(Bytes(r) + kArtAt + offsetof(AtrArticle, artName), kArticleNameWidth, s);
}
std::string ArtExt(const AtrRecord& r) {
  return ShortAt(Bytes(r) + kArtAt + offsetof(AtrArticle, artExt), kArticleNameWidth);
}
void SetArtExt(AtrRecord& r, std::string_view s) {
  SetShortAt(Bytes(r) + kArtAt + offsetof(AtrArticle, artExt), kArticleNameWidth, s);
}
std::string ArtText(const AtrRecord& r) {
  return ShortAt(Bytes(r) + kArtAt + offsetof(AtrArticle, artText), kArticleTextWidth);
}
void SetArtText(AtrRecord& r, std::string_view s) {
  SetShortAt(Bytes(r) + kArtAt + offsetof(AtrArticle, artText), kArticleTextWidth, s);
}

// ---- record and value ----------------------------------------------------------------------

void atr_init(AtrRecord& r, int32_t type) {
  std::memset(&r, 0, sizeof r);
  r.atrtype = type;
  r.addr = NilAddr();
  r.next = NilAddr();
  r.prev = NilAddr();
}

int32_t atr_blockcount(AtrRecord& r) {
  const int32_t type = r.atrtype;
  if (type < 0 || type > 8) raise_dberr(kDbErrAtrType);
  uint8_t* v = ValueBytes(r);
  if (type == kAtrString && v[0] > kAtrStringWidth) {
    wrterr(std::to_string(v[0]) + kAtrStringTooLongText, true);
    v[0] = kAtrStringWidth;
  }
  int32_t n = 1;
  switch (type) {
    case kAtrPoint:
    case kAtrArticle:
      n = 2;
      break;
    case kAtrString:
    case kAtrLongString:
      n = v[0] == 0 ? 1 : 1 + v[0] / kBlockPayload + 1;
      break;
    default:
      break;
  }
  if (r.visible || r.positioned) ++n;
  return n;
}

bool ReadAttribRecord(AtrRecord& r, TKVAddrSpace* space, lgl_addr addr) {
  r.addr = addr;
  r.addrSpace = AddrSpaceIdOf(space);
  if (isnil(addr) || !addrSpcValid(space, addr)) return false;
  uint8_t b[kBlockSize];
  if (!StoredBlockRead(space, addr, b)) return false;

  const AddrSpaceId id = r.addrSpace;
  std::memset(&r, 0, sizeof r);
  r.addr = addr;
  r.addrSpace = id;
  r.next = Get<lgl_addr>(b, kStoredNext);
  r.prev = Get<lgl_addr>(b, kStoredPrev);
  r.atrtype = b[24];
  r.visible = b[25] & 1;
  if (r.visible)
    r.color = b[26];
  else
    r.positioned = b[26] & 1;
  r.marked = b[27] & 1;
  const uint8_t stored = b[28];

  std::string name;
  for (size_t at : {size_t{32}, size_t{40}, size_t{48}}) name.append(reinterpret_cast<const char*>(b + at), 4);
  SetAtrName(r, TrimRight(name));

  uint8_t* v = ValueBytes(r);
  lgl_addr cur = Get<lgl_addr>(b, 0);
  bool displayMayFollow = true;
  switch (r.atrtype) {
    case kAtrInteger:
      r.value.intVal = Get<int32_t>(b, 56);
      break;
    case kAtrReal:
    case kAtrDistance:
    case kAtrAngle:
      r.value.realVal = Get<double>(b, 56);
      break;
    case kAtrPair:
      r.value.pair = AtrPair{Get<int32_t>(b, 56), Get<int32_t>(b, 60)};
      break;
    case kAtrPoint:
    case kAtrArticle: {
      uint8_t b2[kBlockSize];
      if (!StoredBlockRead(space, cur, b2)) return false;
      if (r.atrtype == kAtrPoint) {
        r.value.pntVal = Get<point>(b2, 8);
      } else {
        r.value.art.artNum = b[56];
        r.value.art.artFlag = b[57];
        std::string s(reinterpret_cast<const char*>(b2 + 8), 4);
        s.append(reinterpret_cast<const char*>(b2 + 16), 4);
        SetArtName(r, TrimRight(s));
        s.assign(reinterpret_cast<const char*>(b2 + 24), 3);
        SetArtExt(r, TrimRight(TrimRight(s, '\0')));
        s.clear();
        for (size_t at : {size_t{32}, size_t{40}, size_t{48}, size_t{56}})
          s.append(reinterpret_cast<const char*>(b2 + at), 4);
        SetArtText(r, TrimRight(s));
      }
      cur = Get<lgl_addr>(b2, 0);
      break;
    }
    case kAtrString:
    case kAtrLongString: {
      // The value (its length byte and `stored` characters) runs over the
      // blocks after the first; what the chain does not hold is cut off.
      const int32_t want = stored == 0 ? 0 : stored + 1;
      const int32_t blocks = stored == 0 ? 0 : stored / kBlockPayload + 1;
      uint8_t stream[256] = {};
      int32_t got = 0;
      for (int32_t i = 0; i < blocks; ++i) {
        uint8_t vb[kBlockSize];
        if (!StoredBlockRead(space, cur, vb)) {
          displayMayFollow = false;
          break;
        }
        const int32_t n = std::min(kBlockPayload, want - got);
        std::memcpy(stream + got, vb + 8, static_cast<size_t>(n));
        got += n;
        cur = Get<lgl_addr>(vb, 0);
      }
      int32_t len = got > 0 ? std::min<int32_t>(stored, got - 1) : 0;
      if (r.atrtype == kAtrString) len = std::min(len, kAtrStringWidth);
      v[0] = static_cast<uint8_t>(len);
      std::memcpy(v + 1, stream + 1, static_cast<size_t>(len));
      r.strLen = static_cast<uint8_t>(len);
      break;
    }
    default:
      displayMayFollow = false;  // no known layout after the first block
      break;
  }

  uint8_t d[kBlockSize];
  if ((r.visible || r.positioned) && displayMayFollow && StoredBlockRead(space, cur, d)) {
    r.dispPnt = Get<point>(d, 8);
    std::memcpy(Bytes(r) + offsetof(AtrRecord, dispGeom), d + 32, 32);
  } else {
    r.visible = 0;
    r.positioned = 0;
    r.color = 0;
    r.dispPnt = point{0, 0, 0};
    std::memset(Bytes(r) + offsetof(AtrRecord, dispGeom), 0, 32);
  }
  return true;
}

bool atr_get(AtrRecord& r, lgl_addr addr) { return ReadAttribRecord(r, ActiveAddrSpace(), addr); }

bool atr_write(AtrRecord& r, bool noUndo) {
  TKVAddrSpace* space = SpaceOf(r);
  if (isnil(r.addr)) raise_dberr(kDbErrNilPage);
  // The recorder reads the stored image, so it goes before the write.
  if (!noUndo) UndoHooks().AtrChanged(r);
  const int32_t n = atr_blockcount(r);
  lgl_addr head = r.addr;
  if (!blk_resize(space, head, n)) return false;
  const int32_t type = r.atrtype;
  const uint8_t* v = ValueBytes(r);
  r.strLen = (type == kAtrString || type == kAtrLongString) ? v[0] : 0;
  const std::vector<lgl_addr> a = ChainAddrs(space, r.addr, n);
  const std::string name = AtrName(r);

  {
    uint8_t* b = addrSpcPtr(space, a[0], true);
    Put(b, kStoredNext, r.next);
    Put(b, kStoredPrev, r.prev);
    b[24] = static_cast<uint8_t>(type);
    b[25] = r.visible ? 1 : 0;
    b[26] = r.visible ? static_cast<uint8_t>(r.color & 0xFF) : (r.positioned ? 1 : 0);
    b[27] = r.marked & 1;
    b[28] = r.strLen;
    PutPadded(b + 32, name, 0, 4);
    PutPadded(b + 40, name, 4, 4);
    PutPadded(b + 48, name, 8, 4);
    std::memset(b + 56, 0, 8);
    switch (type) {
      case kAtrInteger:
        Put(b, 56, r.value.intVal);
        break;
      case kAtrReal:
      case kAtrDistance:
      case kAtrAngle:
        Put(b, 56, r.value.realVal);
        break;
      case kAtrPair:
        Put(b, 56, r.value.pair.int1);
        Put(b, 60, r.value.pair.int2);
        break;
      case kAtrArticle:
        b[56] = static_cast<uint8_t>(r.value.art.artNum & 0xFF);
        b[57] = static_cast<uint8_t>(r.value.art.artFlag & 0xFF);
        break;
      default:
        break;
    }
  }

  size_t next = 1;
  if (type == kAtrPoint) {
    Put(addrSpcPtr(space, a[next++], true), 8, r.value.pntVal);
  } else if (type == kAtrArticle) {
    uint8_t* b = addrSpcPtr(space, a[next++], true);
    const std::string artName = ArtName(r), artExt = ArtExt(r), artText = ArtText(r);
    PutPadded(b + 8, artName, 0, 4);
    PutPadded(b + 16, artName, 4, 4);
    PutPadded(b + 24, artExt, 0, 3);
    b[27] = 0;
    for (size_t i = 0; i < 4; ++i) PutPadded(b + 32 + 8 * i, artText, 4 * i, 4);
  } else if ((type == kAtrString || type == kAtrLongString) && r.strLen > 0) {
    const int32_t total = r.strLen + 1;
    for (int32_t done = 0; done < total; done += kBlockPayload) {
      const int32_t k = std::min(kBlockPayload, total - done);
      std::memcpy(addrSpcPtr(space, a[next++], true) + 8, v + done, static_cast<size_t>(k));
    }
  }
  if (r.visible || r.positioned) {
    uint8_t* b = addrSpcPtr(space, a[next], true);
    Put(b, 8, r.dispPnt);
    std::memcpy(b + 32, Bytes(r) + offsetof(AtrRecord, dispGeom), 32);
  }
  return true;
}

bool atr_update(AtrRecord& r) { return atr_write(r, false); }

bool atr_update_silent(AtrRecord& r) { return atr_write(r, true); }

void atr_2str(const AtrRecord& r, std::string& text, int maxLen) {
  text.clear();
  switch (r.atrtype) {
    case kAtrInteger:
      cvintst(r.value.intVal, text);
      break;
    case kAtrReal:
      cvrllst(r.value.realVal, text);
      break;
    case kAtrString:
    case kAtrLongString:
      text = AtrString(r);
      break;
    case kAtrDistance:
      cvdisst(r.value.disVal, text, kShortMax);
      break;
    case kAtrAngle:
      cvangst(r.value.angVal, text, kShortMax);
      break;
    // The plain three-dimensional point text: each coordinate through the
    // distance formatter.
    case kAtrPoint: {
      const point p = r.value.pntVal;
      text = "(" + cvdisst(p.x) + ", " + cvdisst(p.y) + ", " + cvdisst(p.z) + ")";
      break;
    }
    case kAtrPair:
      text = cvintst(r.value.pair.int1) + ":" + cvintst(r.value.pair.int2);
      break;
    case kAtrArticle:
      text = ArtName(r) + "." + ArtExt(r) + ":" + ArtText(r);
      break;
    default:
      break;
  }
  strcut(text, maxLen);
}

void atr_next(lgl_addr& addr, const AtrRecord& r) { addr = r.next; }
void atr_prev(const AtrRecord& r, lgl_addr& addr) { addr = r.prev; }

// ---- chains ------------------------------------------------------------------------------------

bool atr_findin(TKVAddrSpace* space, lgl_addr first, std::string_view name, AtrRecord& r) {
  // Stored names have at most 12 characters, so a longer one matches none.
  if (name.size() > static_cast<size_t>(kAtrNameWidth)) return false;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr cur = first; !isnil(cur) && guard.Visit(cur); cur = a.next) {
    if (!ReadAttribRecord(a, space, cur)) return false;
    if (a.name[0] > 0 && a.name[1] == 0) return false;
    if (SameTextIgnoringCase(AtrName(a), name)) {
      r = a;
      return true;
    }
  }
  return false;
}

bool atr_find(lgl_addr first, std::string_view name, AtrRecord& r) {
  return atr_findin(ActiveAddrSpace(), first, name, r);
}

void atr_append(AtrRecord& r, TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  const bool empty = isnil(first);
  const lgl_addr oldLast = last;
  if (empty) {
    first = r.addr;
  } else {
    uint8_t b[kBlockSize];
    if (!StoredBlockRead(space, oldLast, b)) raise_dberr(kDbErrAtrNeighbour);
    PutStoredLink(space, oldLast, kStoredNext, r.addr);
  }
  r.prev = empty ? NilAddr() : oldLast;
  r.next = NilAddr();
  last = lgl_addr{r.addr.page, r.addr.offset};
}

bool atr_linkto(AtrRecord& r, TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  const int32_t n = atr_blockcount(r);
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, n, true)) return false;
  r.addr = head;
  r.addrSpace = AddrSpaceIdOf(space);
  try {
    atr_append(r, space, first, last);
  } catch (const EKorvaneInvalidOperation&) {
    blk_free(space, head);  // not linked: its blocks would be lost otherwise
    throw;
  }
  atr_write(r, true);
  return true;
}

bool atr_linkin(TKVAddrSpace* space, AtrRecord& r, lgl_addr& first, lgl_addr& last) {
  return atr_linkto(r, space, first, last);
}

void atr_unlink(AtrRecord& r, lgl_addr& first, lgl_addr& last) {
  TKVAddrSpace* space = SpaceOf(r);
  const bool noPrev = isnil(r.prev), noNext = isnil(r.next);
  uint8_t b[kBlockSize];
  // Check everything first: releasing the blocks and then finding that the
  // anchors disagree would leave an anchor naming freed blocks.
  if (noPrev) {
    if (!eq_lgl_addr(first, r.addr)) raise_dberr(kDbErrAtrUnlinkPrev);
  } else if (!StoredBlockRead(space, r.prev, b)) {
    raise_dberr(kDbErrAtrNeighbour);
  }
  if (noNext) {
    if (!eq_lgl_addr(last, r.addr)) raise_dberr(kDbErrAtrUnlinkNext);
  } else if (!StoredBlockRead(space, r.next, b)) {
    raise_dberr(kDbErrAtrNeighbour);
  }
  blk_free(space, r.addr);
  if (noPrev)
    first = noNext ? NilAddr() : r.next;
  else
    PutStoredLink(space, r.prev, kStoredNext, noNext ? NilAddr() : r.next);
  if (noNext)
    last = noPrev ? NilAddr() : r.prev;
  else
    PutStoredLink(space, r.next, kStoredPrev, noPrev ? NilAddr() : r.prev);
}

void atr_delchain(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, lgl_addr ownerAddr,
                  int32_t ownerKind) {
  ChainWalkGuard guard;
  AtrRecord a;
  // From the last attribute back: undo re-adds each at the end of the
  // chain, so the chain comes back in its own order.
  while (!isnil(last)) {
    // What cannot be read (or loops back) cannot be deleted either; the
    // owner is left with an empty chain.
    if (!guard.Visit(last) || !ReadAttribRecord(a, space, last)) {
      setnil(first);
      setnil(last);
      return;
    }
    UndoHooks().AtrDeleted(a, ownerKind, ownerAddr);
    atr_unlink(a, first, last);
  }
  setnil(first);
  setnil(last);
}

bool atr_dropbadtypes(lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  bool any = false;
  ChainWalkGuard guard;
  lgl_addr cur = first;
  uint8_t b[kBlockSize];
  while (!isnil(cur) && guard.Visit(cur) && StoredBlockRead(space, cur, b)) {
    const lgl_addr next = Get<lgl_addr>(b, kStoredNext);
    if (b[24] > 8) {
      AtrRecord a;
      atr_init(a, b[24]);
      a.addr = cur;
      a.addrSpace = AddrSpaceIdOf(space);
      a.next = next;
      a.prev = Get<lgl_addr>(b, kStoredPrev);
      atr_unlink(a, first, last);
      any = true;
    }
    cur = next;
  }
  return any;
}

bool atr_copychain(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, bool skipHidden,
                   bool replace, int32_t ownerKind, lgl_addr ownerAddr, TKVAddrSpace* targetSpace,
                   TKVAddrSpace* sourceSpace) {
  bool ok = true;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr cur = sourceFirst; ok && !isnil(cur) && guard.Visit(cur); cur = a.next) {
    if (!ReadAttribRecord(a, sourceSpace, cur)) break;
    const bool wasCopying = AtrCopying;
    AtrCopying = true;
    const lgl_addr first0 = targetFirst, last0 = targetLast;
    try {
      const uint8_t lastDisplayByte = Bytes(a)[offsetof(AtrRecord, dispGeom) + 31];
      if (skipHidden && a.atrtype == kAtrLongString && a.positioned && lastDisplayByte == 1) {
        // a hidden structure: not copied
      } else {
        AtrRecord t;
        const std::string name = AtrName(a);
        if (replace && atr_findin(targetSpace, targetFirst, name, t) && !SameTextIgnoringCase(name, "KV_o2cGTV") &&
            !SameTextIgnoringCase(name, "Atr_LMXView")) {
          t.atrtype = a.atrtype;
          t.visible = a.visible;
          t.positioned = a.positioned;
          t.marked = a.marked;
          t.color = a.color;
          t.dispPnt = point{a.dispPnt};
          std::memcpy(Bytes(t) + offsetof(AtrRecord, dispGeom), Bytes(a) + offsetof(AtrRecord, dispGeom), 32);
          t.value = a.value;
          ok = atr_write(t, false);
        } else {
          AtrRecord c = a;
          ok = atr_linkto(c, targetSpace, targetFirst, targetLast);
          if (ok && !isnil(ownerAddr)) UndoHooks().AtrAdded(c, ownerKind, ownerAddr);
        }
      }
    } catch (const std::exception&) {
      targetFirst = first0;
      targetLast = last0;
    }
    AtrCopying = wasCopying;
  }
  return ok;
}

bool atr_copychain5(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, bool skipHidden,
                    bool replace, TKVAddrSpace* targetSpace, TKVAddrSpace* sourceSpace) {
  return atr_copychain(sourceFirst, targetFirst, targetLast, skipHidden, replace, kAtrOwnerNone, NilAddr(),
                       targetSpace, sourceSpace);
}

// ---- the drawing header's chain ------------------------------------------------------------

bool atr_link2sys(AtrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
  const bool ok = atr_linkto(r, space, first, last);
  SetSavevarHeaderAtrFirst(first);
  SetSavevarHeaderAtrLast(last);
  if (ok) UndoHooks().AtrAdded(r, kAtrOwnerHeader, NilAddr());
  return ok;
}

bool atr_add2sys(AtrRecord& r) { return atr_link2sys(r); }

void atr_unlinksys(AtrRecord& r) {
  UndoHooks().AtrDeleted(r, kAtrOwnerHeader, NilAddr());
  lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
  atr_unlink(r, first, last);
  SetSavevarHeaderAtrFirst(first);
  SetSavevarHeaderAtrLast(last);
}

void atr_delsys(AtrRecord& r) { atr_unlinksys(r); }

// ---- structures -------------------------------------------------------------------------------

namespace {

bool StructLengthOk(std::string_view name, int32_t length) {
  if (length >= 0 && length <= 255) return true;
  std::string text(name);
  strappend(text, kShortMax, msg_get(kMsgAtrStructLength));
  platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK);
  return false;
}

bool NewStruct(lgl_addr& first, lgl_addr& last, std::string_view name, AtrRecord& r, int32_t length,
               const void* data, lgl_addr ownerAddr, int32_t ownerKind) {
  TKVAddrSpace* space = ActiveAddrSpace();
  atr_init(r, kAtrLongString);
  SetAtrName(r, name);
  SetAtrStructData(r, data, length);
  r.addrSpace = AddrSpaceIdOf(space);
  if (!atr_linkto(r, space, first, last)) return false;
  UndoHooks().AtrAdded(r, ownerKind, ownerAddr);
  return true;
}

}  // namespace

bool atr_putstruct(lgl_addr& first, lgl_addr& last, std::string_view name, AtrRecord& r, lgl_addr ownerAddr,
                   int32_t ownerKind, int32_t length, const void* data) {
  if (!StructLengthOk(name, length)) return false;
  if (atr_findin(ActiveAddrSpace(), first, name, r)) {
    r.atrtype = kAtrLongString;
    SetAtrStructData(r, data, length);
    return atr_update(r);
  }
  return NewStruct(first, last, name, r, length, data, ownerAddr, ownerKind);
}

bool atr_addstruct(lgl_addr& first, lgl_addr& last, std::string_view name, AtrRecord& r, lgl_addr ownerAddr,
                   int32_t ownerKind, int32_t length, const void* data) {
  if (!StructLengthOk(name, length)) return false;
  return NewStruct(first, last, name, r, length, data, ownerAddr, ownerKind);
}

bool atr_getstruct(TKVAddrSpace* space, lgl_addr first, std::string_view name, int32_t maxLength, void* buffer) {
  AtrRecord r;
  if (!atr_findin(space, first, name, r)) return false;
  const int32_t n = std::min<int32_t>(std::max(maxLength, 0), ValueBytes(r)[0]);
  if (n > 0) std::memcpy(buffer, ValueBytes(r) + 1, static_cast<size_t>(n));
  return true;
}

namespace {

template <typename Fn>
bool OnHeaderChain(Fn fn) {
  lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
  const bool ok = fn(first, last);
  SetSavevarHeaderAtrFirst(first);
  SetSavevarHeaderAtrLast(last);
  return ok;
}

}  // namespace

bool Hdr_AddPut_AtrStruct(AtrRecord& r, std::string_view name, const void* data, int32_t length) {
  return OnHeaderChain([&](lgl_addr& f, lgl_addr& l) {
    return atr_putstruct(f, l, name, r, NilAddr(), kAtrOwnerHeader, length, data);
  });
}

bool Sys_Add_AtrStruct(AtrRecord& r, std::string_view name, const void* data, int32_t length) {
  return OnHeaderChain([&](lgl_addr& f, lgl_addr& l) {
    return atr_addstruct(f, l, name, r, NilAddr(), kAtrOwnerHeader, length, data);
  });
}

bool Sys_Add_AtrStruct_C(AtrRecord& r, const char* name, const void* data, int32_t length) {
  return Sys_Add_AtrStruct(r, name ? std::string_view(name) : std::string_view(), data, length);
}

bool Get_AtrStruct(lgl_addr first, std::string_view name, void* buffer, int32_t maxLength) {
  return atr_getstruct(ActiveAddrSpace(), first, name, std::clamp(maxLength, 0, 255), buffer);
}

bool Get_AtrStruct_C(int32_t firstPage, int32_t firstOffset, const char* name, void* buffer, int32_t maxLength) {
  return Get_AtrStruct(lgl_addr{firstPage, firstOffset}, name ? std::string_view(name) : std::string_view(),
                       buffer, maxLength);
}

void Sys_Update_AtrStruct_C(AtrRecord& out, const AtrRecord& r, const void* data, int32_t length) {
  out = r;
  uint8_t* v = ValueBytes(out);
  const int32_t n = std::min<int32_t>(std::max(length, 0), v[0]);
  if (n > 0) std::memcpy(v + 1, data, static_cast<size_t>(n));
  atr_update(out);
}

// ---- articles ----------------------------------------------------------------------------------

void ArticleFileName(std::string& path) { path = GetPathFolder(PATH_SUPPORT, false) + "KRVN.ART"; }

bool ArticleLookup(std::string_view key, std::string& description, int maxLen) {
  std::vector<std::string> lines{msg_get(kMsgArticleFileFirstLine)};
  std::string path, bytes;
  ArticleFileName(path);
  // An article list is a short text file; a huge one is not read.
  if (platform::ReadWholeFile(path, bytes, int64_t{1} << 24) == 0) {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      at = end + 1;
    }
  }
  for (const std::string& line : lines) {
    if (std::string_view(line).substr(0, 8) == key) {
      description = line.size() > 9 ? line.substr(9, 8) : std::string();
      strcut(description, maxLen);
      return true;
    }
  }
  return false;
}

std::string ArticleAtrName(std::string_view key) {
  std::string name = msg_get(kMsgArticleAtrPrefix);
  strappend(name, kAtrNameWidth, key.substr(0, kArticleNameWidth));
  return name;
}

bool SetActArticle(std::string_view key, std::string_view name, std::string_view ext, std::string_view text,
                   int32_t number, bool makeActive) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  AtrRecord r;
  bool ok;
  if (atr_findin(space, SavevarHeaderAtrFirst(), ArticleAtrName(key), r)) {
    SetArtName(r, name);
    SetArtExt(r, ext);
    SetArtText(r, text);
    r.value.art.artNum = number;
    ok = atr_update(r);
  } else {
    atr_init(r, kAtrArticle);
    SetAtrName(r, ArticleAtrName(key));
    SetArtName(r, name);
    SetArtExt(r, ext);
    SetArtText(r, text);
    r.value.art.artNum = number;
    r.value.art.artFlag = 0;
    ok = atr_link2sys(r);
  }
  if (ok && makeActive) {
    const std::string_view k = key.substr(0, kArticleNameWidth);
    SetSavevarArticleKey(k);
    SetSavevarArticleText(text.substr(0, 16));
    std::string description;
    if (!ArticleLookup(k, description, kArticleNameWidth)) description = std::string(k);
    SetSavevarArticleDescription(description.substr(0, kArticleNameWidth));
    std::string file(name.substr(0, kArticleNameWidth));
    file += '.';
    file += ext.substr(0, kArticleNameWidth);
    SetSavevarArticleFile(file.substr(0, 16));
  }
  return ok;
}

bool GetActArticle(std::string_view key, std::string& name, std::string& ext, std::string& text, int32_t& number,
                   bool useActive) {
  const std::string k = useActive ? SavevarArticleKey() : std::string(key);
  AtrRecord r;
  if (!atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), ArticleAtrName(k), r)) return false;
  name = ArtName(r);
  ext = ArtExt(r);
  text = ArtText(r);
  number = r.value.art.artNum;
  return true;
}

}  // namespace krvn

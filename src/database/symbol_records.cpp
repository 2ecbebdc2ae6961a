#include "database/symbol_records.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "core/messages.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"

namespace krvn {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The three block addresses of a stored definition; false when any block
// cannot be read (copies of the blocks in b1..b3).
bool ReadSymBlocks(TKVAddrSpace* space, lgl_addr addr, uint8_t (&b1)[kBlockSize], uint8_t (&b2)[kBlockSize],
                   uint8_t (&b3)[kBlockSize], lgl_addr (&at)[3]) {
  if (isnil(addr) || !StoredBlockRead(space, addr, b1)) return false;
  at[0] = addr;
  at[1] = Get<lgl_addr>(b1, 0);
  if (isnil(at[1]) || eq_lgl_addr(at[1], at[0]) || !StoredBlockRead(space, at[1], b2)) return false;
  at[2] = Get<lgl_addr>(b2, 0);
  if (isnil(at[2]) || eq_lgl_addr(at[2], at[0]) || eq_lgl_addr(at[2], at[1]) ||
      !StoredBlockRead(space, at[2], b3))
    return false;
  return true;
}

}  // namespace

bool AsciiTextSame(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// ---- the anchor --------------------------------------------------------------------------

SymAnchor SymAnchorOf(const TKVAddrSpace* space) {
  SymAnchor a;
  if (!space) {
    a.first = NilAddr();
    a.last = NilAddr();
    a.firstLayer = NilAddr();
    a.lastLayer = NilAddr();
    a.count = 0;
    return a;
  }
  std::memcpy(&a, space->symAnchor, sizeof a);
  return a;
}

void SetSymAnchor(TKVAddrSpace* space, const SymAnchor& anchor) {
  if (space) std::memcpy(space->symAnchor, &anchor, sizeof anchor);
}

bool SymAnchorFromHeader(TKVAddrSpace* space) {
  uint8_t b[kBlockSize];
  const lgl_addr at{0, kHdrSymAnchor};
  if (!space || !space->isOpen || space->pagesMade < 1) return false;
  // The header block is not a slot of the page bitmap, so read it directly.
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  try {
    std::memcpy(b, addrSpcPtr(space, at, false), kBlockSize);
  } catch (const EKorvaneInvalidOperation&) {
    DbErrQuiet = quiet;
    return false;
  }
  DbErrQuiet = quiet;
  std::memcpy(space->symAnchor, b, sizeof(SymAnchor));
  return true;
}

bool SymAnchorToHeader(TKVAddrSpace* space) {
  const lgl_addr at{0, kHdrSymAnchor};
  if (!space || !space->isOpen || space->pagesMade < 1) return false;
  std::memcpy(addrSpcPtr(space, at, true), space->symAnchor, sizeof(SymAnchor));
  return true;
}

// ---- names ---------------------------------------------------------------------------------

void SymNameStripExt(std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return;
  const std::string ext = msg_get(kMsgSymbolFileExt);
  if (!ext.empty() && AsciiTextSame(std::string_view(name).substr(dot), ext)) name.erase(dot);
}

bool SymbolNameMatch(std::string_view a, std::string_view b) {
  std::string x(a), y(b);
  SymNameStripExt(x);
  SymNameStripExt(y);
  return AsciiTextSame(x, y);
}

void SetSymName(SymRec& r, std::string_view name) { r.name.set(name); }

void sym_readname(TKVAddrSpace* space, lgl_addr nameblob, std::string& name) {
  name.clear();
  std::string bytes;
  // A chain cut short keeps what it holds.
  blob_readsafe(space, nameblob, bytes);
  if (bytes.empty()) return;
  const size_t len = std::min<size_t>(static_cast<uint8_t>(bytes[0]), bytes.size() - 1);
  name.assign(bytes, 1, len);
}

void sym_putname(TKVAddrSpace* space, lgl_addr& nameblob, std::string& name) {
  SymNameStripExt(name);
  strcut(name, kShortMax);
  std::string bytes(1, static_cast<char>(name.size()));
  bytes += name;
  lgl_addr head = nameblob;
  if (blob_write(space, head, bytes.data(), false, static_cast<int32_t>(bytes.size()))) nameblob = head;
}

// ---- records -----------------------------------------------------------------------------------

void sym_init(SymRec& r) {
  std::memset(&r, 0, sizeof r);
  r.addr = NilAddr();
  r.space = ActiveAddrSpaceId();
  r.nameblob = NilAddr();
  r.entfirst = NilAddr();
  r.entlast = NilAddr();
  r.atrfirst = NilAddr();
  r.atrlast = NilAddr();
  r.resaddr = NilAddr();
  r.next = NilAddr();
  r.prev = NilAddr();
}

bool sym_getin(TKVAddrSpace* space, SymRec& r, lgl_addr addr, bool /*regenerate*/) {
  uint8_t b1[kBlockSize], b2[kBlockSize], b3[kBlockSize];
  lgl_addr at[3];
  if (!ReadSymBlocks(space, addr, b1, b2, b3, at)) return false;
  // Records are compared as bytes: what is not stored reads as zero.
  std::memset(&r, 0, sizeof r);
  r.addr = addr;
  r.space = AddrSpaceIdOf(space);
  r.next = Get<lgl_addr>(b1, kSymB1Next);
  r.prev = Get<lgl_addr>(b1, kSymB1Prev);
  r.entfirst = Get<lgl_addr>(b1, kSymB1EntFirst);
  r.entlast = Get<lgl_addr>(b1, kSymB1EntLast);
  r.atrfirst = Get<lgl_addr>(b1, kSymB1AtrFirst);
  r.atrlast = Get<lgl_addr>(b1, kSymB1AtrLast);
  r.referenced = b1[kSymB1Referenced] & 1;
  r.instcount = Get<int32_t>(b1, kSymB1InstCount);
  r.entcount = Get<int32_t>(b2, kSymB2EntCount);
  r.symtype = b2[kSymB2Type];
  r.flag = b2[kSymB2Flag] & 1;
  r.nameblob = Get<lgl_addr>(b2, kSymB2NameBlob);
  r.resaddr = Get<lgl_addr>(b2, kSymB2Reserved);
  std::string name;
  sym_readname(space, r.nameblob, name);
  r.name.set(name);
  std::memcpy(&r.extmin, b3 + offsetof(TSegBlock, p1), sizeof(point));
  std::memcpy(&r.extmax, b3 + offsetof(TSegBlock, p2), sizeof(point));
  r.modebyte = b2[kSymB2ModeByte];
  return true;
}

bool sym_get(SymRec& r, lgl_addr addr) { return sym_getin(ActiveAddrSpace(), r, addr, false); }

bool sym_getshapein(TKVAddrSpace* space, lgl_addr addr, SymShape& s) {
  uint8_t b1[kBlockSize], b2[kBlockSize], b3[kBlockSize];
  lgl_addr at[3];
  if (!ReadSymBlocks(space, addr, b1, b2, b3, at)) return false;
  s.entfirst = Get<lgl_addr>(b1, kSymB1EntFirst);
  std::memcpy(&s.extmin, b3 + offsetof(TSegBlock, p1), sizeof(point));
  std::memcpy(&s.extmax, b3 + offsetof(TSegBlock, p2), sizeof(point));
  return true;
}

void sym_mustgetin(TKVAddrSpace* space, SymRec& r, lgl_addr addr) {
  if (!sym_getin(space, r, addr, false)) raise_dberr(kDbErrSymbolLookup);
}

void sym_mustget(SymRec& r, lgl_addr addr) {
  if (!sym_get(r, addr)) raise_dberr(kDbErrSymbolFetch);
}

void sym_update(SymRec& r) {
  TKVAddrSpace* space = AddrSpaceFromId(r.space);
  uint8_t* p = addrSpcPtr(space, r.addr, true);
  Put(p, kSymB1Next, r.next);
  Put(p, kSymB1Prev, r.prev);
  Put(p, kSymB1EntFirst, r.entfirst);
  Put(p, kSymB1EntLast, r.entlast);
  Put(p, kSymB1AtrFirst, r.atrfirst);
  Put(p, kSymB1AtrLast, r.atrlast);
  Put<int32_t>(p, kSymB1Referenced, r.referenced ? 1 : 0);
  Put<int32_t>(p, kSymB1InstCount, r.instcount);
  const lgl_addr b2 = Get<lgl_addr>(p, 0);
  std::string name = r.name.str();
  lgl_addr blob = r.nameblob;
  sym_putname(space, blob, name);
  r.nameblob = blob;
  r.name.set(name);
  p = addrSpcPtr(space, b2, true);
  Put<int32_t>(p, kSymB2EntCount, r.entcount);
  p[kSymB2Type] = r.symtype;
  p[kSymB2Flag] = r.flag;
  Put(p, kSymB2NameBlob, r.nameblob);
  Put(p, kSymB2Reserved, r.resaddr);
  lgl_addr b3 = Get<lgl_addr>(p, 0);
  const point mn = r.extmin, mx = r.extmax;
  blk_putseg(space, b3, mn, mx, true, true);
  addrSpcPtr(space, b2, true)[kSymB2ModeByte] = r.modebyte;
}

void sym_first(lgl_addr& addr) {
  addr = SymAnchorOf(ActiveAddrSpace()).first;
  if (isnil(addr)) setnil(addr);
}

void sym_next(lgl_addr& addr, const SymRec& r) { addr = lgl_addr{r.next.page, r.next.offset}; }

bool FindSymbolByName(TKVAddrSpace* space, std::string_view name, SymRec& r) {
  if (!space) return false;
  bool found = false;
  SymRec s;
  WalkSymbolChain(space, SymAnchorOf(space).first, [&](lgl_addr a) {
    if (!sym_getin(space, s, a, false)) return false;
    if (SymbolNameMatch(s.name.str(), name)) {
      r = s;
      found = true;
    }
    return !found;
  });
  return found;
}

namespace {
thread_local SymFoundForEntityStore* symFoundForStore = nullptr;
}  // namespace

SymFoundForEntityStore::SymFoundForEntityStore(TKVAddrSpace* s, std::string n, const SymRec& found)
    : space(s),
      name(std::move(n)),
      addr(lgl_addr{found.addr}),
      scaleDependent(found.symtype == kSymTypeTemplateExtents),
      outer(symFoundForStore) {
  symFoundForStore = this;
}

SymFoundForEntityStore::~SymFoundForEntityStore() { symFoundForStore = outer; }

void SymFindForEntityStore(TKVAddrSpace* space, std::string_view name, lgl_addr& addr, bool& scaleDependent) {
  if (const SymFoundForEntityStore* known = symFoundForStore;
      known && space && known->space == space && known->name == name) {
    addr = known->addr;
    scaleDependent = known->scaleDependent;
    return;
  }
  SymRec r;
  scaleDependent = false;
  if (!FindSymbolByName(space, name, r)) {
    setnil(addr);
    return;
  }
  addr = lgl_addr{r.addr};
  scaleDependent = r.symtype == kSymTypeTemplateExtents;
}

void sym_findadr(TKVAddrSpace* space, std::string_view name, lgl_addr& addr) {
  SymRec r;
  if (FindSymbolByName(space, name, r))
    addr = lgl_addr{r.addr};
  else
    setnil(addr);
}

void SymNameList(std::vector<std::string>& list) {
  list.clear();
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  const auto less = [](const std::string& a, const std::string& b) {
    return AnsiLowerCase(a) < AnsiLowerCase(b);
  };
  std::set<std::string, decltype(less)> names(less);
  SymRec s;
  WalkSymbolChain(space, SymAnchorOf(space).first, [&](lgl_addr a) {
    if (!sym_getin(space, s, a, false)) return false;
    names.insert(s.name.str());
    return true;
  });
  list.assign(names.begin(), names.end());
}

}  // namespace krvn

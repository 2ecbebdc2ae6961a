#include "database/layers.h"

#include <algorithm>
#include <cstring>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/chain_runs.h"
#include "database/db_errors.h"
#include "database/layer_names.h"
#include "database/slot_frees.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// Counts the writes that changed a layer's links (see LayerCountOf).
uint64_t g_layerLinkEdits = 0;

uint8_t* Bytes(LyrRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const LyrRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }

std::string TrimSpaces(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

TKVAddrSpace* SpaceOf(const LyrRecord& r) { return AddrSpaceFromId(r.space); }

// The stored layout: block (0-based) and byte offset of each field.
constexpr size_t kB1Next = 8, kB1Prev = 16, kB1Mark = 24, kB1Zero = 25, kB1Material = 26, kB1Ordinal = 28,
                 kB1Entcount = 32, kB1On = 40, kB1Color = 44, kB1Entfirst = 48, kB1Entlast = 56;
constexpr size_t kB2Name = 8, kB2SettingA = 24, kB2Atrfirst = 56;
constexpr size_t kB3SettingB = 8, kB3SettingC = 24, kB3SettingD = 40, kB3Atrlast = 56;
constexpr size_t kB4Sflag1 = 8, kB4Sflag2 = 12, kB4Sflag3 = 16, kB4Sint = 20, kB4Sreal = 24, kB4Sword = 32,
                 kB4Lock = 36, kB4Extmin = 40;
constexpr size_t kB5ExtmaxXY = 8, kB5Spnt = 24, kB5ExtmaxZ = 48, kB5Grpcounter = 56;

Point2D XY(point p) { return Point2D{p.x, p.y}; }
point FromXY(const uint8_t* b, size_t at) {
  const Point2D q = Get<Point2D>(b, at);
  return point{q.x, q.y, 0};
}

// Walks the layer chain from addr, calling fn for each layer address until it
// answers false; stops at a link that cannot be read or loops back.
template <typename Fn>
void WalkChain(TKVAddrSpace* space, lgl_addr addr, Fn fn) {
  ChainWalkGuard guard;
  uint8_t b[kBlockSize];
  while (!isnil(addr) && guard.Visit(addr) && StoredBlockRead(space, addr, b)) {
    if (!fn(addr)) return;
    addr = Get<lgl_addr>(b, kB1Next);
  }
}

bool HasAtr(const LyrRecord& r, const char* name, AtrRecord& a) {
  return atr_findin(SpaceOf(r), r.atrfirst, name, a);
}

// Removes every attribute of the name from the layer.
void RemoveAtrs(LyrRecord& r, const char* name) {
  AtrRecord a;
  ChainWalkGuard guard;
  while (HasAtr(r, name, a) && guard.Visit(a.addr)) atr_unlinklyr(a, r);
}

void AddAtr(LyrRecord& r, const char* name, AtrRecord& a) {
  SetAtrName(a, name);
  atr_link2lyrin(a, r, SpaceOf(r));
}

void AddIntAtr(LyrRecord& r, const char* name, int32_t v) {
  AtrRecord a;
  atr_init(a, kAtrInteger);
  a.value.intVal = v;
  AddAtr(r, name, a);
}

// Re-reads the layer, replaces every attribute of the name by a, stores it.
void ReplaceAtr(LyrRecord& r, const char* name, AtrRecord& a) {
  if (!ReadLayerRecord(SpaceOf(r), r.addr, r)) return;
  RemoveAtrs(r, name);
  AddAtr(r, name, a);
  WriteLayerRecord(r, false);
}

void CopySettingsGroup(LyrRecord& dst, const LyrRecord& src) {
  dst.color = src.color;
  // Point fields of packed records are copied as values, never bound.
  dst.settingA = point{src.settingA};
  dst.settingB = point{src.settingB};
  dst.settingC = point{src.settingC};
  dst.settingD = point{src.settingD};
  dst.sflag1 = src.sflag1;
  dst.sflag2 = src.sflag2;
  dst.sflag3 = src.sflag3;
  dst.sint = src.sint;
  dst.sreal = src.sreal;
  dst.spnt = point{src.spnt};
}

bool SetLockWord(TKVAddrSpace* space, lgl_addr addr, int32_t record, int32_t word) {
  LyrRecord r;
  if (!ReadLayerRecord(space, addr, r) || r.lock == word) return false;
  r.lock = word;
  // Without record the change is not an undo step of its own.
  WriteLayerRecord(r, record != 1);
  return true;
}

}  // namespace

// ---- fields -----------------------------------------------------------------------------

std::string LyrName(const LyrRecord& r) {
  const uint8_t* p = Bytes(r) + offsetof(LyrRecord, name);
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], kLayerNameWidth));
}

void SetLyrName(LyrRecord& r, std::string_view name) {
  uint8_t* p = Bytes(r) + offsetof(LyrRecord, name);
  const size_t len = std::min<size_t>(name.size(), kLayerNameWidth);
  p[0] = static_cast<uint8_t>(len);
  std::memset(p + 1, ' ', kLayerNameWidth);
  std::memcpy(p + 1, name.data(), len);
}

std::string LyrFullName(const LyrRecord& r) { return GetFullLayerName(r); }

void lyr_setnew(LyrRecord& r) {
  const lgl_addr addr = r.addr;
  const AddrSpaceId space = r.space;
  std::memset(&r, 0, sizeof r);
  r.addr = addr;
  r.space = space;
  const lgl_addr nil = NilAddr();
  r.next = nil;
  r.prev = nil;
  r.atrfirst = nil;
  r.atrlast = nil;
  r.entfirst = nil;
  r.entlast = nil;
  r.mark = 1;
  r.on = 1;
  r.ordinal = -1;
  r.color = 1;
  SetLyrName(r, "INVALID*");
  r.sint = 4;
  r.lock = -1;
  r.extmin = point{-1, -1, -1};
  r.extmax = point{1, 1, 1};
}

// ---- reading and writing -------------------------------------------------------------------

namespace {
bool KeptCopy(const TKVAddrSpace* space, lgl_addr addr, LyrRecord& r);
}  // namespace

bool ReadLayerRecord(TKVAddrSpace* space, lgl_addr addr, LyrRecord& r) {
  r.space = AddrSpaceIdOf(space);
  if (isnil(addr)) return false;
  if (KeptCopy(space, addr, r)) return true;
  uint8_t b[kLayerBlocks][kBlockSize];
  lgl_addr cur = addr;
  for (int i = 0; i < kLayerBlocks; ++i) {
    if (!StoredBlockRead(space, cur, b[i])) return false;
    cur = Get<lgl_addr>(b[i], 0);
  }
  const AddrSpaceId id = r.space;
  std::memset(&r, 0, sizeof r);
  r.addr = addr;
  r.space = id;
  r.next = Get<lgl_addr>(b[0], kB1Next);
  r.prev = Get<lgl_addr>(b[0], kB1Prev);
  r.mark = b[0][kB1Mark] & 1;
  r.material = Get<int16_t>(b[0], kB1Material);
  r.ordinal = Get<int32_t>(b[0], kB1Ordinal);
  r.entcount = Get<int32_t>(b[0], kB1Entcount);
  r.on = b[0][kB1On] & 1;
  r.color = std::max(Get<int32_t>(b[0], kB1Color), 1);
  r.entfirst = Get<lgl_addr>(b[0], kB1Entfirst);
  r.entlast = Get<lgl_addr>(b[0], kB1Entlast);

  uint8_t* name = Bytes(r) + offsetof(LyrRecord, name);
  name[0] = kLayerNameWidth;
  std::memcpy(name + 1, b[1] + kB2Name, kLayerNameWidth);
  r.settingA = FromXY(b[1], kB2SettingA);
  r.atrfirst = Get<lgl_addr>(b[1], kB2Atrfirst);

  r.settingB = FromXY(b[2], kB3SettingB);
  r.settingC = FromXY(b[2], kB3SettingC);
  r.settingD = FromXY(b[2], kB3SettingD);
  r.atrlast = Get<lgl_addr>(b[2], kB3Atrlast);

  r.sflag1 = b[3][kB4Sflag1] & 1;
  r.sflag2 = b[3][kB4Sflag2] & 1;
  r.sflag3 = b[3][kB4Sflag3] & 1;
  // Kept as stored: the snap reads 0 or below as 4 (snap_divisions).
  r.sint = Get<int32_t>(b[3], kB4Sint);
  r.sreal = Get<double>(b[3], kB4Sreal);
  r.sword = Get<int32_t>(b[3], kB4Sword);
  r.lock = Get<int32_t>(b[3], kB4Lock);
  r.extmin = Get<point>(b[3], kB4Extmin);

  const Point2D exy = Get<Point2D>(b[4], kB5ExtmaxXY);
  r.extmax = point{exy.x, exy.y, Get<double>(b[4], kB5ExtmaxZ)};
  r.spnt = Get<point>(b[4], kB5Spnt);
  r.grpcounter = Get<int32_t>(b[4], kB5Grpcounter);
  return true;
}

void lyr_fetchin(LyrRecord& r, TKVAddrSpace* space, lgl_addr addr) {
  if (!ReadLayerRecord(space, addr, r)) raise_dberr(kDbErrLayerReadFault);
}

void lyr_fetch(lgl_addr addr, LyrRecord& r) { lyr_fetchin(r, ActiveAddrSpace(), addr); }

void lyr_fetchcurr(LyrRecord& r) { lyr_fetch(SavevarCurrentLayer(), r); }

// ---- the records of the layers entities are added to ---------------------------------------

namespace {

// Each entity added to a layer reads the layer's record and writes it back
// with new chain anchors, count and extents: an import does so for every
// record it stores. The record last written is kept (when it reads back as
// it was written), and given again instead of its five blocks read anew
// while none of their pages has been written by anything but a layer
// record's write since; the next add then writes only the fields it
// changes, which is what the whole write would change of the blocks as
// they are.
//
// A page's write stamp (PageSlot::written) changes with every write into
// the page, a layer's own included: the layers of a drawing share their
// pages, so each add changes the stamp of every layer's page. Per page we
// keep the stamp the last write of a layer record left and a generation; a
// layer record's write that finds the page as the previous one left it
// keeps the generation, so the other layers kept on the page stay valid;
// any other write in between starts a new generation and so drops every
// layer kept on the page.
struct KeptPage {
  uint64_t stamp = 0;
  uint64_t generation = 0;
};

struct KeptLayer {
  bool valid = false;
  lgl_addr addr{-1, 0};
  lgl_addr blocks[kLayerBlocks] = {};
  // The distinct pages of the blocks, and their generations.
  int32_t pageCount = 0;
  int32_t pages[kLayerBlocks] = {};
  uint64_t generations[kLayerBlocks] = {};
  LyrRecord rec{};
};

constexpr size_t kKeptLayers = 64;

struct KeptLayers {
  // The space set-up the kept records belong to: its address, handle and
  // time stamp (taken anew at each set-up).
  const TKVAddrSpace* space = nullptr;
  AddrSpaceId id = 0;
  TTimeStamp stamp{0, 0};
  uint64_t nextGeneration = 1;
  std::vector<KeptPage> pages;
  KeptLayer layers[kKeptLayers];
};

KeptLayers g_kept;

void ResetKeptLayers() {
  g_kept.space = nullptr;
  g_kept.id = 0;
  g_kept.stamp = TTimeStamp{0, 0};
  g_kept.pages.clear();
  for (KeptLayer& l : g_kept.layers) l.valid = false;
}
KRVN_GLOBAL_RESET(&ResetKeptLayers);

bool KeptFor(const TKVAddrSpace* space) {
  return space && space->isOpen && g_kept.space == space && g_kept.id == space->id && g_kept.id != 0 &&
         g_kept.stamp.date == space->stamp.date && g_kept.stamp.counter == space->stamp.counter;
}

KeptLayer& KeptSlot(lgl_addr addr) {
  // Layers made one after another lie five blocks apart: five is prime to
  // the table's length, so 64 such layers take 64 slots.
  const uint32_t block = static_cast<uint32_t>(addr.page) * (kPageSize / kBlockSize) +
                         static_cast<uint32_t>(addr.offset) / kBlockSize;
  return g_kept.layers[block % kKeptLayers];
}

KeptLayer* KeptRecord(const TKVAddrSpace* space, lgl_addr addr) {
  if (!KeptFor(space)) return nullptr;
  KeptLayer& l = KeptSlot(addr);
  if (!l.valid || !eq_lgl_addr(l.addr, addr)) return nullptr;
  for (int32_t i = 0; i < l.pageCount; ++i) {
    const int32_t page = l.pages[i];
    // The record keeps only pages of the table, and the table never shrinks
    // while the space is set up.
    const PageSlot& slot = space->pages[static_cast<size_t>(page)];
    const KeptPage& kp = g_kept.pages[static_cast<size_t>(page)];
    if ((slot.info & kPageExists) == 0 || slot.frame < 0 || slot.written != kp.stamp ||
        kp.generation != l.generations[i])
      return nullptr;
  }
  return &l;
}

// Whether r is stored with nothing but the entity chain's anchors, its
// count and the extents changed: what the kept record may follow.
bool OnlyEntitiesChanged(const LyrRecord& r, const LyrRecord& stored) {
  LyrRecord same = r;
  same.entfirst = lgl_addr{stored.entfirst};
  same.entlast = lgl_addr{stored.entlast};
  same.entcount = stored.entcount;
  same.extmin = point{stored.extmin};
  same.extmax = point{stored.extmax};
  return std::memcmp(&same, &stored, sizeof same) == 0;
}

// Whether ReadLayerRecord gives r again of the blocks WriteLayerBlocks
// makes of it: what a read gives, and what only fields stored as they are
// changed since (the flags 0 or 1, the colour at least 1, the name's 8
// characters, the settings' z a plain zero).
bool AsRead(const LyrRecord& r) {
  const auto flat = [](point p) {
    const double z = p.z;
    uint64_t bits;
    std::memcpy(&bits, &z, sizeof bits);
    return bits == 0;
  };
  return r.mark <= 1 && r.on <= 1 && r.sflag1 <= 1 && r.sflag2 <= 1 && r.sflag3 <= 1 && r.unused == 0 &&
         r.color >= 1 && r.name[0] == kLayerNameWidth && flat(r.settingA) && flat(r.settingB) &&
         flat(r.settingC) && flat(r.settingD);
}

// The distinct pages of the blocks; false for a block outside the table.
bool PagesOf(const TKVAddrSpace* space, const lgl_addr* blocks, int32_t* pages, int32_t& count) {
  count = 0;
  for (int i = 0; i < kLayerBlocks; ++i) {
    const int32_t page = blocks[i].page;
    if (page < 0 || page >= space->pageCount) return false;
    bool seen = false;
    for (int32_t j = 0; j < count && !seen; ++j) seen = pages[j] == page;
    if (!seen) pages[count++] = page;
  }
  return true;
}

// The stamps of the pages before a layer record's write.
void StampsOf(const TKVAddrSpace* space, const int32_t* pages, int32_t count, uint64_t* stamps) {
  for (int32_t i = 0; i < count; ++i) stamps[i] = space->pages[static_cast<size_t>(pages[i])].written;
}

// Follows a write of the layer record at addr (its blocks' distinct pages
// had the stamps before): a page keeps its generation when it was as the
// last layer record's write left it. kept: what ReadLayerRecord now gives
// of the record, to be kept; nullptr: the record is not kept.
void NoteLayerWrite(TKVAddrSpace* space, lgl_addr addr, const lgl_addr* blocks, const int32_t* pages,
                    int32_t count, const uint64_t* before, const LyrRecord* kept) {
  if (!KeptFor(space)) {
    // Nothing is kept of this space: nothing to follow unless r is kept.
    if (!kept) return;
    ResetKeptLayers();
    g_kept.space = space;
    g_kept.id = space->id;
    g_kept.stamp = space->stamp;
  }
  KeptLayer& mine = KeptSlot(addr);
  if (eq_lgl_addr(mine.addr, addr)) mine.valid = false;
  if (g_kept.pages.size() < static_cast<size_t>(space->pageCount))
    g_kept.pages.resize(static_cast<size_t>(space->pageCount));
  uint64_t generations[kLayerBlocks];
  for (int32_t i = 0; i < count; ++i) {
    KeptPage& kp = g_kept.pages[static_cast<size_t>(pages[i])];
    const uint64_t now = space->pages[static_cast<size_t>(pages[i])].written;
    if (kp.stamp != now) {
      const bool ours = kp.generation != 0 && before[i] == kp.stamp;
      if (!ours) kp.generation = g_kept.nextGeneration++;
      kp.stamp = now;
    }
    generations[i] = kp.generation;
  }
  if (!kept) return;
  mine.addr = lgl_addr{addr};
  std::memcpy(mine.blocks, blocks, sizeof mine.blocks);
  mine.pageCount = count;
  std::memcpy(mine.pages, pages, sizeof(int32_t) * static_cast<size_t>(count));
  std::memcpy(mine.generations, generations, sizeof(uint64_t) * static_cast<size_t>(count));
  mine.rec = *kept;
  mine.rec.space = AddrSpaceIdOf(space);
  mine.valid = true;
}

}  // namespace

namespace {
// Writes the record's five blocks, and keeps the record as it reads back
// (see NoteLayerWrite).
void WriteLayerBlocks(LyrRecord& r) {
  TKVAddrSpace* space = SpaceOf(r);
  const bool keep = AsRead(r);
  lgl_addr a[kLayerBlocks];
  a[0] = lgl_addr{r.addr};
  for (int i = 1; i < kLayerBlocks; ++i) a[i] = Get<lgl_addr>(addrSpcPtr(space, a[i - 1], false), 0);
  int32_t pages[kLayerBlocks];
  int32_t pageCount = 0;
  uint64_t before[kLayerBlocks];
  const bool follow = space && (keep || KeptFor(space)) && PagesOf(space, a, pages, pageCount);
  if (follow) StampsOf(space, pages, pageCount, before);

  uint8_t* b = addrSpcPtr(space, a[0], true);
  if (!eq_lgl_addr(Get<lgl_addr>(b, kB1Next), r.next) || !eq_lgl_addr(Get<lgl_addr>(b, kB1Prev), r.prev))
    ++g_layerLinkEdits;
  Put(b, kB1Next, r.next);
  Put(b, kB1Prev, r.prev);
  b[kB1Mark] = r.mark ? 1 : 0;
  b[kB1Zero] = 0;
  Put(b, kB1Material, r.material);
  Put(b, kB1Ordinal, r.ordinal);
  Put(b, kB1Entcount, r.entcount);
  Put<int32_t>(b, kB1On, r.on ? 1 : 0);
  Put(b, kB1Color, r.color);
  Put(b, kB1Entfirst, r.entfirst);
  Put(b, kB1Entlast, r.entlast);

  b = addrSpcPtr(space, a[1], true);
  // The field always holds 8 characters: a shorter name is padded with
  // blanks, never followed by whatever the record held after it.
  const std::string name = LyrName(r);
  std::memset(b + kB2Name, ' ', kLayerNameWidth);
  std::memcpy(b + kB2Name, name.data(), name.size());
  Put(b, kB2SettingA, r.settingA);
  Put(b, kB2Atrfirst, r.atrfirst);

  b = addrSpcPtr(space, a[2], true);
  Put(b, kB3SettingB, XY(r.settingB));
  Put(b, kB3SettingC, XY(r.settingC));
  Put(b, kB3SettingD, XY(r.settingD));
  Put(b, kB3Atrlast, r.atrlast);

  b = addrSpcPtr(space, a[3], true);
  Put<int32_t>(b, kB4Sflag1, r.sflag1 ? 1 : 0);
  Put<int32_t>(b, kB4Sflag2, r.sflag2 ? 1 : 0);
  Put<int32_t>(b, kB4Sflag3, r.sflag3 ? 1 : 0);
  Put(b, kB4Sint, r.sint);
  Put(b, kB4Sreal, r.sreal);
  Put(b, kB4Sword, r.sword);
  Put(b, kB4Lock, r.lock);
  Put(b, kB4Extmin, r.extmin);

  b = addrSpcPtr(space, a[4], true);
  const point emax = r.extmax;
  Put(b, kB5ExtmaxXY, Point2D{emax.x, emax.y});
  Put(b, kB5Spnt, r.spnt);
  Put(b, kB5ExtmaxZ, emax.z);
  Put(b, kB5Grpcounter, r.grpcounter);
  if (follow) NoteLayerWrite(space, r.addr, a, pages, pageCount, before, keep ? &r : nullptr);
}
}  // namespace

void WriteLayerRecord(LyrRecord& r, bool noUndo) {
  if (isnil(r.addr)) raise_dberr(kDbErrLayerNilAddr);
  // The recorder compares with the stored image, so it runs before the write.
  if (!noUndo) UndoHooks().LyrChanged(r);
  WriteLayerBlocks(r);
}

void WriteLayerRecordOver(LyrRecord& r, const LyrRecord& stored) {
  if (isnil(r.addr)) raise_dberr(kDbErrLayerNilAddr);
  UndoHooks().LyrChangedFrom(r, stored);
  WriteLayerBlocks(r);
}

namespace {
// The kept record of the layer, as ReadLayerRecord would read it. A
// collector of the pages read must see the layer's pages: it reads them.
bool KeptCopy(const TKVAddrSpace* space, lgl_addr addr, LyrRecord& r) {
  if (CollectingBlockPages()) return false;
  const KeptLayer* l = KeptRecord(space, addr);
  if (!l) return false;
  r = l->rec;
  return true;
}
}  // namespace

void WriteLayerRecordAfterAdd(LyrRecord& r, const LyrRecord& stored) {
  if (isnil(r.addr)) raise_dberr(kDbErrLayerNilAddr);
  UndoHooks().LyrChangedFrom(r, stored);
  TKVAddrSpace* space = SpaceOf(r);
  KeptLayer* known = OnlyEntitiesChanged(r, stored) ? KeptRecord(space, r.addr) : nullptr;
  if (!known || std::memcmp(&known->rec, &stored, sizeof stored) != 0) {
    WriteLayerBlocks(r);
    return;
  }
  // The blocks hold what the whole write of stored wrote: the whole write
  // of r would change only these fields.
  uint8_t* b = addrSpcPtr(space, known->blocks[0], true);
  Put(b, kB1Entcount, r.entcount);
  Put(b, kB1Entfirst, r.entfirst);
  Put(b, kB1Entlast, r.entlast);
  b = addrSpcPtr(space, known->blocks[3], true);
  Put(b, kB4Extmin, r.extmin);
  b = addrSpcPtr(space, known->blocks[4], true);
  const point emax = r.extmax;
  Put(b, kB5ExtmaxXY, Point2D{emax.x, emax.y});
  Put(b, kB5ExtmaxZ, emax.z);
  // The pages were as the last layer record's write left them (the record
  // was found kept): they keep their generations, and the record stays
  // kept with the fields written.
  for (int32_t i = 0; i < known->pageCount; ++i) {
    const size_t page = static_cast<size_t>(known->pages[i]);
    g_kept.pages[page].stamp = space->pages[page].written;
  }
  known->rec.entcount = r.entcount;
  known->rec.entfirst = lgl_addr{r.entfirst};
  known->rec.entlast = lgl_addr{r.entlast};
  known->rec.extmin = point{r.extmin};
  known->rec.extmax = point{r.extmax};
}

bool lyr_get(lgl_addr addr, LyrRecord& r) { return ReadLayerRecord(ActiveAddrSpace(), addr, r); }

void lyr_put(LyrRecord& r) { WriteLayerRecord(r, false); }

void SetLayerLink(lgl_addr layer, bool next, lgl_addr value) {
  LyrRecord r;
  if (isnil(layer) || !ReadLayerRecord(ActiveAddrSpace(), layer, r)) return;
  (next ? r.next : r.prev) = value;
  lyr_put(r);
}

bool lyr_ontest(lgl_addr addr, TKVAddrSpace* space) {
  uint8_t b[kBlockSize];
  return StoredBlockRead(space, addr, b) && (b[kB1On] & 1) != 0;
}

int32_t lyr_colortest(lgl_addr addr, TKVAddrSpace* space) {
  uint8_t b[kBlockSize];
  return StoredBlockRead(space, addr, b) ? Get<int32_t>(b, kB1Color) : 1;
}

bool lyr_ontestcur(lgl_addr addr) { return lyr_ontest(addr, ActiveAddrSpace()); }
int32_t lyr_colortestcur(lgl_addr addr) { return lyr_colortest(addr, ActiveAddrSpace()); }

// ---- creating and linking --------------------------------------------------------------------

namespace {

// The layer count of one drawing, kept between layer creations so that
// making many layers does not walk the whole chain for each. It holds
// while the chain's ends and every layer's links are as they were when it
// was counted and no record slot was freed since: every link written
// changes the edit count.
struct LayerCountMemo {
  AddrSpaceId space = 0;
  lgl_addr first{-1, 0}, last{-1, 0};
  uint64_t edits = 0;
  uint64_t frees = 0;
  int32_t count = -1;
  // The walk ended at the last layer, whose link was nil: a layer appended
  // after it makes the count one more.
  bool clean = false;
};
LayerCountMemo g_layerCount;

void ResetLayerCountMemo() { g_layerCount = LayerCountMemo{}; }
KRVN_GLOBAL_RESET(&ResetLayerCountMemo);

bool LayerCountHolds(const TKVAddrSpace* space) {
  const LayerCountMemo& m = g_layerCount;
  return m.count >= 0 && space->id != 0 && m.space == space->id && m.edits == g_layerLinkEdits &&
         m.frees == SlotsFreed() &&
         eq_lgl_addr(m.first, space->firstLayer) && eq_lgl_addr(m.last, space->lastLayer);
}

void RememberLayerCount(TKVAddrSpace* space, int32_t count, bool clean) {
  g_layerCount =
      LayerCountMemo{space->id, space->firstLayer, space->lastLayer, g_layerLinkEdits, SlotsFreed(), count, clean};
}

int32_t LayerCountOf(TKVAddrSpace* space) {
  if (LayerCountHolds(space)) return g_layerCount.count;
  int32_t n = 0;
  lgl_addr end = NilAddr();
  WalkChain(space, space->firstLayer, [&](lgl_addr a) {
    ++n;
    end = a;
    return true;
  });
  uint8_t b[kBlockSize];
  const bool clean = n == 0 ? isnil(space->firstLayer)
                            : eq_lgl_addr(end, space->lastLayer) && StoredBlockRead(space, end, b) &&
                                  isnil(Get<lgl_addr>(b, kB1Next));
  RememberLayerCount(space, n, clean);
  return n;
}

// After r, a new record, was appended to the chain counted just before.
void NoteLayerAppended(TKVAddrSpace* space, const LyrRecord& r) {
  const LayerCountMemo before = g_layerCount;
  if (before.count < 0 || !before.clean || before.space != space->id) return ResetLayerCountMemo();
  uint8_t b[kBlockSize];
  const bool grew = isnil(before.first) ? eq_lgl_addr(space->firstLayer, r.addr)
                                        : StoredBlockRead(space, before.last, b) &&
                                              eq_lgl_addr(Get<lgl_addr>(b, kB1Next), r.addr);
  if (grew && eq_lgl_addr(space->lastLayer, r.addr) && isnil(r.next))
    RememberLayerCount(space, before.count + 1, true);
  else
    ResetLayerCountMemo();
}

}  // namespace

bool lyr_allocin(LyrRecord& r, TKVAddrSpace* space) {
  lgl_addr head = NilAddr();
  r.space = AddrSpaceIdOf(space);
  if (!space || !blk_alloc(space, head, kLayerBlocks, true)) {
    r.addr = NilAddr();
    return false;
  }
  r.addr = head;
  lyr_setnew(r);
  WriteLayerRecord(r, true);
  UndoHooks().LyrCreated(r);
  return true;
}

bool lyr_initin(LyrRecord& r) { return lyr_allocin(r, ActiveAddrSpace()); }

bool lyr_init(lgl_addr& addr) {
  LyrRecord r;
  const bool ok = lyr_initin(r);
  addr = r.addr;
  return ok;
}

void lyr_append(LyrRecord& r, TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  lyr_fetchin(r, space, r.addr);
  const bool empty = isnil(first);
  if (empty) {
    first = r.addr;
    r.prev = NilAddr();
  } else {
    uint8_t b[kBlockSize];
    if (!StoredBlockRead(space, last, b)) raise_dberr(kDbErrLayerReadFault);
    Put(addrSpcPtr(space, last, true), kB1Next, r.addr);
    ++g_layerLinkEdits;
    r.prev = last;
  }
  r.next = NilAddr();
  last = lgl_addr{r.addr};
  WriteLayerRecord(r, false);
  UndoHooks().LyrLinked(r);
}

int32_t lyr_newin(LyrRecord& r, TKVAddrSpace* space) {
  if (!space) return 3;
  const bool active = space == ActiveAddrSpace();
  if (active && LayerCountOf(space) >= LayerLimit) return 1;
  if (!lyr_allocin(r, space)) return 3;
  lgl_addr first = space->firstLayer, last = space->lastLayer;
  lyr_append(r, space, first, last);
  space->firstLayer = first;
  space->lastLayer = last;
  // The new layer ends the chain that was counted: one more, unless the
  // layer that ended it did not lead on to the new one.
  if (active) NoteLayerAppended(space, r);
  return 0;
}

int32_t lyr_new(LyrRecord& r) { return lyr_newin(r, ActiveAddrSpace()); }

void lyr_setdefaults(LyrRecord& r) {
  LyrRecord cur;
  if (ReadLayerRecord(ActiveAddrSpace(), SavevarCurrentLayer(), cur)) CopySettingsGroup(r, cur);
}

bool lyr_addcopy(LyrRecord& r, TKVAddrSpace* space, const LyrRecord& source, bool copyName, bool copyAttributes) {
  if (!lyr_allocin(r, space)) return false;
  const bool sameSpace = source.space == AddrSpaceIdOf(space);
  if (copyName || !sameSpace) SetLyrName(r, LyrName(source));
  // Material numbers index the drawing's own material table; another
  // drawing's number is carried over by the material's name.
  int16_t material = source.material;
  if (!sameSpace && !Materials().Remap(AddrSpaceFromId(source.space), space, material)) material = 0;
  r.material = material;
  CopySettingsGroup(r, source);
  r.on = source.on;
  r.lock = source.lock;
  if (copyAttributes && !isnil(source.atrfirst)) lyr_copyatrs(r, source, false, false);
  WriteLayerRecord(r, false);
  return true;
}

bool lyr_create(std::string_view name) {
  LyrRecord r;
  if (lyr_new(r) != 0) return false;
  LyrRecord cur;
  if (ReadLayerRecord(ActiveAddrSpace(), SavevarCurrentLayer(), cur)) {
    CopySettingsGroup(r, cur);
    r.on = cur.on;
    r.lock = cur.lock;
  }
  r.on = 1;
  r.lock = -1;
  WriteLayerRecord(r, false);
  // Named last: the rename reads the stored record back.
  SetFullLayerName(r, true, name, true);
  return true;
}

bool lyr_addauto(lgl_addr& addr, uint8_t& flag) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || numlayer() >= LayerLimit) return false;
  LyrRecord r;
  if (lyr_newin(r, space) != 0) return false;
  lyr_setdefaults(r);
  r.sword = 0;
  r.on = 1;
  const int32_t count = numlayer();
  r.ordinal = count - 1;
  WriteLayerRecord(r, false);
  std::string number = std::to_string(count + 1);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  SetFullLayerName(r, true, msg_get(kMsgNewLayerName) + number, true);
  addr = r.addr;
  flag = 0;
  return true;
}

// ---- queries and walks ------------------------------------------------------------------------

void lyr_firstadr(lgl_addr& addr) {
  const TKVAddrSpace* s = ActiveAddrSpace();
  addr = s ? s->firstLayer : NilAddr();
}

lgl_addr lyr_first() {
  lgl_addr a;
  lyr_firstadr(a);
  return a;
}

void lyr_lastadr(lgl_addr& addr) {
  const TKVAddrSpace* s = ActiveAddrSpace();
  addr = s ? s->lastLayer : NilAddr();
}

void lyr_firstin(TKVAddrSpace* space, lgl_addr& addr) { addr = space ? space->firstLayer : NilAddr(); }

lgl_addr lyr_next(lgl_addr addr) {
  uint8_t b[kBlockSize];
  return StoredBlockRead(ActiveAddrSpace(), addr, b) ? Get<lgl_addr>(b, kB1Next) : NilAddr();
}

int32_t lyr_countfrom(TKVAddrSpace* space, lgl_addr addr) {
  int32_t n = 0;
  WalkChain(space, addr, [&](lgl_addr) {
    ++n;
    return true;
  });
  return n;
}

// The count memo spares a walk of the chain for each question; it is
// checked against the chain as lyr_newin checks it.
int32_t numlayer() {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space ? LayerCountOf(space) : lyr_countfrom(space, lyr_first());
}

int32_t lyr_index(lgl_addr addr) {
  int32_t n = 0;
  WalkChain(ActiveAddrSpace(), lyr_first(), [&](lgl_addr a) {
    if (eq_lgl_addr(a, addr)) return false;
    ++n;
    return true;
  });
  return n;
}

bool lyr_inspace(TKVAddrSpace* space, lgl_addr addr) {
  bool found = false;
  if (!space) return false;
  WalkChain(space, space->firstLayer, [&](lgl_addr a) {
    found = eq_lgl_addr(a, addr);
    return !found;
  });
  return found;
}

bool lyr_findbyname(TKVAddrSpace* space, std::string_view name, lgl_addr& addr) {
  setnil(addr);
  if (!space) return false;
  bool found = false;
  WalkChain(space, space->firstLayer, [&](lgl_addr a) {
    LyrRecord r;
    if (ReadLayerRecord(space, a, r) && SameTextIgnoringCase(LyrFullName(r), name)) {
      addr = a;
      found = true;
    }
    return !found;
  });
  return found;
}

bool lyr_find(std::string_view name, lgl_addr& addr) { return lyr_findbyname(ActiveAddrSpace(), name, addr); }

void lyr_namelist(std::vector<std::string>& list) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  WalkChain(space, space->firstLayer, [&](lgl_addr a) {
    LyrRecord r;
    if (ReadLayerRecord(space, a, r)) list.push_back(AnsiUpperCase(LyrFullName(r)));
    return true;
  });
}

void lyr_uniquename(std::string& name, const std::vector<std::string>& list) {
  const auto inList = [&](const std::string& s) {
    return std::find(list.begin(), list.end(), AnsiUpperCase(s)) != list.end();
  };
  const std::string base = TrimSpaces(name);
  if (!inList(base)) return;
  for (int32_t n = 1;; ++n) {
    const std::string candidate = base + (n < 10 ? " (0" : " (") + std::to_string(n) + ")";
    if (!inList(candidate)) {
      name = candidate;
      return;
    }
  }
}

void getlyrcurr(lgl_addr& addr) { addr = SavevarCurrentLayer(); }

void getlyrname(lgl_addr addr, std::string& name, int maxLen) {
  LyrRecord r;
  name = lyr_get(addr, r) ? LyrFullName(r) : std::string();
  strcut(name, maxLen);
}

bool lyr_extents(lgl_addr addr, point& min, point& max) {
  LyrRecord r;
  if (!lyr_get(addr, r)) return false;
  min = r.extmin;
  max = r.extmax;
  return true;
}

// ---- on, lock, current layer ----------------------------------------------------------------

bool lyr_ison(lgl_addr addr) {
  LyrRecord r;
  return lyr_get(addr, r) && r.on;
}

void lyr_seton(lgl_addr addr, bool on, bool redraw) {
  LyrRecord r;
  if (!addrSpcValid(ActiveAddrSpace(), addr) || !lyr_get(addr, r) || (r.on != 0) == on) return;
  if (!on && eq_lgl_addr(addr, SavevarCurrentLayer())) return;  // the current layer stays on
  r.on = on ? 1 : 0;
  lyr_put(r);
  if (redraw) Display().LayerVisibilityChanged(addr, on);
}

bool lyr_writable(lgl_addr addr, TKVAddrSpace* space) {
  if (StateRec.lyrSkipLayer || StateRec.lyrSkipLockTest) return true;
  LyrRecord r;
  return ReadLayerRecord(space, addr, r) && r.lock == -1;
}

bool lyr_writablecur() { return lyr_writable(SavevarCurrentLayer(), ActiveAddrSpace()); }

bool lyr_islocked(lgl_addr addr) {
  return addrSpcValid(ActiveAddrSpace(), addr) && lyr_writable(addr, ActiveAddrSpace());
}

void lyr_lock(lgl_addr addr, bool locked) {
  LyrRecord r;
  if (!lyr_get(addr, r)) return;
  r.lock = locked ? 1 : -1;
  lyr_put(r);
}

bool lyr_setlock(TKVAddrSpace* space, lgl_addr addr, int32_t record) { return SetLockWord(space, addr, record, 1); }

bool lyr_clearlock(TKVAddrSpace* space, lgl_addr addr, int32_t record) {
  return SetLockWord(space, addr, record, -1);
}

void lyr_setcurr(lgl_addr addr, bool showStatus, bool refreshManager) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const lgl_addr oldCurrent = SavevarCurrentLayer();
  SetSavevarCurrentLayer(addr);
  LyrRecord r;
  if (!ReadLayerRecord(space, addr, r)) return;
  StateRec.props.color = r.color;
  r.on = 1;

  AtrRecord a;
  if (SavevarLayerZ()) {
    if (HasAtr(r, kLyrAtrZ, a)) {
      const point z = a.value.pntVal;
      SetSavevarZBase(z.x);
      SetSavevarZHeight(z.y);
    } else {
      atr_init(a, kAtrPoint);
      a.value.pntVal = point{SavevarZBase(), SavevarZHeight(), 0};
      AddAtr(r, kLyrAtrZ, a);
    }
  }
  if (SavevarLineTypeByLayer()) {
    if (HasAtr(r, kLyrAtrLineType, a)) {
      StateRec.props.ltype = a.value.intVal;
    } else {
      AddIntAtr(r, kLyrAtrLineType, StateRec.props.ltype);
    }
  }
  if (SavevarLineSpacingByLayer()) {
    if (HasAtr(r, kLyrAtrSpacing, a)) {
      StateRec.props.spacing = a.value.realVal;
    } else {
      atr_init(a, kAtrReal);
      a.value.realVal = StateRec.props.spacing;
      AddAtr(r, kLyrAtrSpacing, a);
    }
  }
  WriteLayerRecord(r, false);
  UndoHooks().LyrMadeCurrent(oldCurrent, addr);
  if (showStatus) {
    Shell().CurrentLayerShown();
    wrterr(LyrFullName(r), true);
  }
  if (refreshManager && !WindowScaleSwitch) LayerSymbolWindows().ReloadKeptOpenLayerManager();
}

void lyr_set(lgl_addr addr) {
  if (addrSpcValid(ActiveAddrSpace(), addr)) lyr_setcurr(addr, false, true);
}

// ---- attribute chains of layers ----------------------------------------------------------------

bool atr_link2lyrin(AtrRecord& a, LyrRecord& lyr, TKVAddrSpace* space) {
  lgl_addr first = lyr.atrfirst, last = lyr.atrlast;
  const bool ok = atr_linkto(a, space, first, last);
  lyr.atrfirst = first;
  lyr.atrlast = last;
  if (ok) UndoHooks().AtrAdded(a, kAtrOwnerLayer, lyr.addr);
  return ok;
}

bool atr_link2lyr(AtrRecord& a, LyrRecord& lyr) { return atr_link2lyrin(a, lyr, ActiveAddrSpace()); }

bool atr_add2lyr(AtrRecord& a, LyrRecord& lyr) { return atr_link2lyr(a, lyr); }

void atr_unlinklyr(AtrRecord& a, LyrRecord& lyr) {
  UndoHooks().AtrDeleted(a, kAtrOwnerLayer, lyr.addr);
  lgl_addr first = lyr.atrfirst, last = lyr.atrlast;
  atr_unlink(a, first, last);
  lyr.atrfirst = first;
  lyr.atrlast = last;
}

void atr_dellyr(AtrRecord& a, LyrRecord& lyr) { atr_unlinklyr(a, lyr); }

void atr_dellyrall(LyrRecord& lyr) {
  lgl_addr first = lyr.atrfirst, last = lyr.atrlast;
  atr_delchain(SpaceOf(lyr), first, last, lyr.addr, kAtrOwnerLayer);
  lyr.atrfirst = first;
  lyr.atrlast = last;
}

bool lyr_copyatrsfrom(LyrRecord& target, TKVAddrSpace* sourceSpace, lgl_addr sourceFirst, bool skipHidden,
                      bool replace) {
  lgl_addr first = target.atrfirst, last = target.atrlast;
  const bool ok = atr_copychain(sourceFirst, first, last, skipHidden, replace, kAtrOwnerLayer, target.addr,
                                SpaceOf(target), sourceSpace);
  target.atrfirst = first;
  target.atrlast = last;
  return ok;
}

bool lyr_copyatrs(LyrRecord& target, const LyrRecord& source, bool skipHidden, bool replace) {
  return lyr_copyatrsfrom(target, SpaceOf(source), source.atrfirst, skipHidden, replace);
}

// ---- layer settings in attributes -------------------------------------------------------------

int32_t lyr_hasltype(TKVAddrSpace* space, lgl_addr layerAddr) {
  LyrRecord r;
  AtrRecord a;
  if (SavevarLineTypeByLayer() && ReadLayerRecord(space, layerAddr, r) && HasAtr(r, kLyrAtrLineType, a))
    return a.value.intVal;
  return -1;
}

double lyr_ltspacing(TKVAddrSpace* space, lgl_addr layerAddr) {
  LyrRecord r;
  AtrRecord a;
  if (SavevarLineSpacingByLayer() && ReadLayerRecord(space, layerAddr, r) && HasAtr(r, kLyrAtrSpacing, a))
    return a.value.realVal;
  return -1.0;
}

void lyr_putz(LyrRecord& r, bool /*refresh*/, double zBase, double zHeight) {
  AtrRecord a;
  atr_init(a, kAtrPoint);
  a.value.pntVal = point{zBase, zHeight, 0};
  ReplaceAtr(r, kLyrAtrZ, a);
}

void lyr_putltype(LyrRecord& r, int32_t ltype, bool /*refresh*/) {
  AtrRecord a;
  atr_init(a, kAtrInteger);
  a.value.intVal = ltype;
  ReplaceAtr(r, kLyrAtrLineType, a);
}

void lyr_putspacing(LyrRecord& r, double spacing) {
  AtrRecord a;
  atr_init(a, kAtrReal);
  a.value.realVal = spacing;
  ReplaceAtr(r, kLyrAtrSpacing, a);
}

void lyr_reapplyz() {
  LyrRecord r;
  if (SavevarLayerZ() && lyr_get(SavevarCurrentLayer(), r)) lyr_putz(r, false, SavevarZBase(), SavevarZHeight());
}

void lyr_reapplyltype() {
  LyrRecord r;
  if (SavevarLineTypeByLayer() && lyr_get(SavevarCurrentLayer(), r)) lyr_putltype(r, StateRec.props.ltype, false);
}

void lyr_reapplyspacing() {
  LyrRecord r;
  if (SavevarLineSpacingByLayer() && lyr_get(SavevarCurrentLayer(), r)) lyr_putspacing(r, StateRec.props.spacing);
}

void lyr_lowerz() {
  SetSavevarZBase(SavevarZBase() - SavevarZStep());
  SetSavevarZHeight(SavevarZHeight() - SavevarZStep());
}

void lyr_show2d3d(const LyrRecord& r, bool& show2d, bool& show3d) {
  AtrRecord a;
  show2d = HasAtr(r, kLyrAtrShow2DOnly, a);
  show3d = HasAtr(r, kLyrAtrShow3DOnly, a);
}

void lyr_setshow2d3d(LyrRecord& r, bool show2d, bool show3d) {
  if (!ReadLayerRecord(SpaceOf(r), r.addr, r)) return;
  RemoveAtrs(r, kLyrAtrShow2DOnly);
  RemoveAtrs(r, kLyrAtrShow3DOnly);
  if (!(show2d && show3d)) {
    if (show2d) AddIntAtr(r, kLyrAtrShow2DOnly, 0);
    if (show3d) AddIntAtr(r, kLyrAtrShow3DOnly, 0);
  }
  WriteLayerRecord(r, false);
}

void lyr_getminmaxscale(const LyrRecord& r, bool& hasMin, bool& hasMax, AtrRecord& minAtr, AtrRecord& maxAtr) {
  hasMin = HasAtr(r, kLyrAtrMinScale, minAtr);
  if (!hasMin) {
    atr_init(minAtr, kAtrInteger);
  }
  hasMax = HasAtr(r, kLyrAtrMaxScale, maxAtr);
  if (!hasMax) {
    atr_init(maxAtr, kAtrInteger);
  }
}

void lyr_setminmaxscale(LyrRecord& r, int32_t minIdx, int32_t maxIdx) {
  if (!ReadLayerRecord(SpaceOf(r), r.addr, r)) return;
  RemoveAtrs(r, kLyrAtrMinScale);
  RemoveAtrs(r, kLyrAtrMaxScale);
  if (minIdx != 0) AddIntAtr(r, kLyrAtrMinScale, minIdx);
  if (maxIdx != 0) AddIntAtr(r, kLyrAtrMaxScale, maxIdx);
  WriteLayerRecord(r, false);
}

bool lyr_visibleatscale(const LyrRecord& r) {
  const double s = ScaleTable.currentFactor;
  const int32_t n = std::min(SavevarScaleCount(), kScaleEntries);
  bool hasMin = false, hasMax = false;
  AtrRecord minAtr, maxAtr;
  lyr_getminmaxscale(r, hasMin, hasMax, minAtr, maxAtr);
  // An index outside the scale list (a list that shrank, a damaged value)
  // sets no limit.
  const int32_t i = minAtr.value.intVal;
  if (hasMin && i >= 1 && i <= n) {
    const bool visible = i == n ? s >= ScaleEntryFactor(n)
                                : (ScaleEntryFactor(i) + ScaleEntryFactor(i + 1)) / 2 <= s;
    if (!visible) return false;
  }
  const int32_t j = maxAtr.value.intVal;
  if (hasMax && j >= 1 && j <= n) {
    return j == 1 ? s <= ScaleEntryFactor(1) : (ScaleEntryFactor(j) + ScaleEntryFactor(j - 1)) / 2 >= s;
  }
  return true;
}

}  // namespace krvn

#include "database/address_space.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

#include "core/bit_count.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/slot_frees.h"
#include "database/chain_runs.h"
#include "database/undo_control.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/mapped_file.h"
#include "platform/page_memory.h"
#include "platform/paths.h"

namespace krvn {

// ---- memory stream ---------------------------------------------------------------

namespace {
// The viewer's side (below): frames showing [pos, pos + n) get their own
// copies; frames showing the stream follow it to its new memory; every
// frame showing the stream gets its own copy.
void StreamViewsWrite(TKVAddrSpace& s, int64_t pos, int64_t n);
void StreamViewsMoved(TKVAddrSpace& s, const uint8_t* base);
void StreamViewsDrop(TKVAddrSpace& s);
}  // namespace

TKVMemoryStream::~TKVMemoryStream() { SetViewer(nullptr); }

void TKVMemoryStream::SetViewer(TKVAddrSpace* space) {
  if (viewer_ == space) return;
  if (viewer_) {
    StreamViewsDrop(*viewer_);
    viewer_->viewsStream = false;
  }
  viewer_ = space;
  if (space) space->viewsStream = true;
}

int64_t TKVMemoryStream::ReadAt(int64_t pos, void* buf, int64_t n) const {
  if (pos < 0 || n < 0) return -1;
  if (pos >= size_) return 0;
  const int64_t k = std::min(n, size_ - pos);
  std::memcpy(buf, data_.get() + pos, static_cast<size_t>(k));
  return k;
}

bool TKVMemoryStream::Reserve(int64_t n) {
  if (n <= capacity_) return true;
  if (static_cast<uint64_t>(n) > std::numeric_limits<size_t>::max()) return false;
  const uint8_t* was = data_.get();
  void* p = std::realloc(data_.get(), static_cast<size_t>(n));
  if (!p) return false;
  (void)data_.release();
  data_.reset(static_cast<uint8_t*>(p));
  capacity_ = n;
  if (viewer_ && data_.get() != was) StreamViewsMoved(*viewer_, data_.get());
  return true;
}

int64_t TKVMemoryStream::WriteAt(int64_t pos, const void* buf, int64_t n) {
  if (pos < 0 || n < 0 || n > std::numeric_limits<int64_t>::max() - pos) return -1;
  // A gap before pos is cleared too.
  if (viewer_) StreamViewsWrite(*viewer_, std::min(pos, size_), pos + n - std::min(pos, size_));
  const int64_t end = pos + n;
  if (end > size_) {
    // The room grows by half again at least, so that a stream written page
    // by page moves its content a bounded number of times.
    if (end > capacity_ && !Reserve(std::max(end, capacity_ + capacity_ / 2)) && !Reserve(end)) return -1;
    // Only the gap before the new bytes is cleared: what lies beyond the
    // old end is never shown before it is written.
    if (pos > size_) std::memset(data_.get() + size_, 0, static_cast<size_t>(pos - size_));
    size_ = end;
  }
  if (n > 0) std::memcpy(data_.get() + pos, buf, static_cast<size_t>(n));
  return n;
}

int TKVMemoryStream::LoadFromFile(const std::string& programPath) {
  const platform::FileDescriptor fd =
      platform::OpenFile(platform::ToNativePath(programPath), platform::FileAccess::Read);
  if (!fd.valid()) return platform::WinErrorForPath(errno, programPath);
  platform::FileStatus facts;
  if (const int error = platform::StatusOfFile(fd.get(), facts); error != 0) return platform::WinErrorFromErrno(error);
  if (!facts.IsRegular()) return platform::kErrAccessDenied;
  // Refused before anything is allocated: a size the stream cannot hold must
  // not turn into an attempt to take that much memory.
  if (facts.size > platform::kMaxWholeFileBytes) return platform::kErrNotEnoughMemory;
  // Read into a stream of its own, so that a failed read leaves this one
  // as it was.
  TKVMemoryStream loaded;
  const int64_t size = facts.size;
  if (size > 0 && !loaded.Reserve(size)) return platform::kErrNotEnoughMemory;
  const platform::IoResult r = platform::ReadFullAt(fd.get(), loaded.data_.get(), static_cast<size_t>(size), 0);
  if (r.error != 0) return platform::WinErrorFromErrno(r.error);
  if (r.bytes < size) return platform::kErrReadFault;  // shrank while read
  if (viewer_) StreamViewsDrop(*viewer_);
  loaded.size_ = size;
  data_ = std::move(loaded.data_);
  size_ = loaded.size_;
  capacity_ = loaded.capacity_;
  return 0;
}

namespace {

// ---- program-wide state -----------------------------------------------------------

struct Settings {
  int32_t frames = 0;
  bool framesKnown = false;
  bool streamReport = false;
  bool streamReportKnown = false;
  AddrSpaceId active = 0;
};

// The module's state is never destroyed: a drawing held in a static object
// closes at exit, after the turn such state would have had.
Settings& S() {
  static Settings* s = new Settings;
  return *s;
}

void ResetSettings() { S() = Settings(); }
KRVN_GLOBAL_RESET(&ResetSettings);

// Handles: low 16 bits the slot number plus one, high 16 bits a generation,
// so a handle of a closed space does not name the next space in its slot.
struct Registry {
  std::vector<TKVAddrSpace*> spaces;
  std::vector<uint16_t> generations;
  std::vector<uint32_t> freeSlots;
};

Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

AddrSpaceTable LiveAddrSpaces;

namespace {

// The table the inline lookup reads, after every change of the registry.
void Publish(const Registry& r) {
  LiveAddrSpaces = AddrSpaceTable{r.spaces.data(), r.generations.data(), static_cast<uint32_t>(r.spaces.size())};
}

AddrSpaceId Register(TKVAddrSpace* space) {
  Registry& r = Reg();
  uint32_t slot;
  if (!r.freeSlots.empty()) {
    slot = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    if (r.spaces.size() >= 0xFFFF) return 0;
    slot = static_cast<uint32_t>(r.spaces.size());
    r.spaces.push_back(nullptr);
    r.generations.push_back(0);
  }
  r.spaces[slot] = space;
  Publish(r);
  return (static_cast<uint32_t>(r.generations[slot]) << 16) | (slot + 1);
}

void Unregister(AddrSpaceId id) {
  Registry& r = Reg();
  const uint32_t low = id & 0xFFFF;
  if (low == 0 || low > r.spaces.size()) return;
  const uint32_t slot = low - 1;
  if (r.generations[slot] != (id >> 16) || !r.spaces[slot]) return;
  r.spaces[slot] = nullptr;
  ++r.generations[slot];
  r.freeSlots.push_back(slot);
  Publish(r);
}

// ---- page header fields -------------------------------------------------------------

// More pages would overflow the int32 slot counters (128 slots a page).
constexpr int32_t kMaxPages = (1 << 24) - 1;

constexpr size_t kRunTimeLinkAt = offsetof(PageHeader, ringLink);
constexpr size_t kOwnerAt = offsetof(PageHeader, owner);

int32_t HdrInt(const uint8_t* frame, size_t at) {
  int32_t v;
  std::memcpy(&v, frame + at, sizeof v);
  return v;
}
void SetHdrInt(uint8_t* frame, size_t at, int32_t v) { std::memcpy(frame + at, &v, sizeof v); }
uint32_t HdrWord(const uint8_t* frame, int w) {
  uint32_t v;
  std::memcpy(&v, frame + offsetof(PageHeader, bitmap) + 4 * static_cast<size_t>(w), sizeof v);
  return v;
}
void SetHdrWord(uint8_t* frame, int w, uint32_t v) {
  std::memcpy(frame + offsetof(PageHeader, bitmap) + 4 * static_cast<size_t>(w), &v, sizeof v);
}

// Zeros the run-time fields and sets the page number and used count.
void SetHdrFields(uint8_t* frame, int32_t page, int32_t used) {
  std::memset(frame + kRunTimeLinkAt, 0, 6);  // ring link, referenced, dirty
  std::memset(frame + kOwnerAt, 0, 4);
  SetHdrInt(frame, offsetof(PageHeader, pageNo), page);
  SetHdrInt(frame, offsetof(PageHeader, usedCount), used);
}

// The used slots a stored header's bitmap marks; 0 when the header's own
// bit is clear (no page header at all). The bitmap is what the slots are
// allocated from, so it is the count that holds when the stored count
// disagrees with it.
int32_t BitmapUsed(const uint8_t* hdr) {
  if ((HdrWord(hdr, 0) & 1u) == 0) return 0;
  int32_t bits = 0;
  for (int w = 0; w < 4; ++w) bits += BitCount(HdrWord(hdr, w));
  return bits;
}

// ---- page table ------------------------------------------------------------------

int32_t UsedOf(const TKVAddrSpace& s, int32_t page) {
  return static_cast<int32_t>(s.pages[static_cast<size_t>(page)].info & 0xFF);
}

void SetBit(std::vector<uint64_t>& bits, int32_t page, bool on, int32_t& hint) {
  uint64_t& word = bits[static_cast<size_t>(page) >> 6];
  const uint64_t mask = uint64_t{1} << (page & 63);
  if (on) {
    word |= mask;
    if (page < hint) hint = page;
  } else {
    word &= ~mask;
  }
}

// Lowest page whose bit is set, or -1.
int32_t FirstSet(const std::vector<uint64_t>& bits, int32_t& hint) {
  size_t w = static_cast<size_t>(hint) >> 6;
  if (w >= bits.size()) return -1;
  uint64_t word = bits[w] & (~uint64_t{0} << (hint & 63));
  while (word == 0) {
    if (++w >= bits.size()) {
      hint = static_cast<int32_t>(bits.size() * 64);
      return -1;
    }
    word = bits[w];
  }
  hint = static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_zero(word)));
  return hint;
}

void UpdateRoom(TKVAddrSpace& s, int32_t page) {
  const PageSlot& e = s.pages[static_cast<size_t>(page)];
  const bool room = (e.info & kPageExists) != 0 && (e.info & 0xFF) < kSlotsPerPage;
  SetBit(s.roomBits, page, room, s.roomHint);
  SetBit(s.residentRoomBits, page, room && e.frame >= 0, s.residentRoomHint);
}

// Grows the table by steps of 64 until it holds the page.
void GrowTable(TKVAddrSpace& s, int32_t page) {
  while (page >= s.pageCount) s.pageCount += kPageTableStep;
  s.pages.resize(static_cast<size_t>(s.pageCount), PageSlot{-1, 0});
  s.roomBits.resize(static_cast<size_t>(s.pageCount) / 64, 0);
  s.residentRoomBits.resize(static_cast<size_t>(s.pageCount) / 64, 0);
}

// ---- page I/O ------------------------------------------------------------------------

int64_t PageOffset(int32_t page) { return static_cast<int64_t>(page) * kPageSize; }

// Bytes moved; -1 when an error comes before the first byte.
int64_t FileRead(int fd, void* buf, int64_t n, int64_t pos) {
  const platform::IoResult r = platform::ReadFullAt(fd, buf, static_cast<size_t>(n), pos);
  return r.error != 0 && r.bytes == 0 ? -1 : r.bytes;
}

int64_t FileWrite(int fd, const void* buf, int64_t n, int64_t pos) {
  const platform::IoResult r = platform::WriteFullAt(fd, buf, static_cast<size_t>(n), pos);
  return r.error != 0 && r.bytes == 0 ? -1 : r.bytes;
}

// Bytes moved, or -1 when there is nothing to move them from or to.
int64_t RawRead(const TKVAddrSpace& s, int64_t pos, void* buf, int64_t n) {
  if (s.onStream) return s.stream ? s.stream->ReadAt(pos, buf, n) : -1;
  if (s.fileHandle > 0) return FileRead(s.fileHandle, buf, n, pos);
  return -1;
}

bool SettlePending(TKVAddrSpace& s);

int64_t RawWrite(TKVAddrSpace& s, int64_t pos, const void* buf, int64_t n) {
  if (s.onStream) return s.stream ? s.stream->WriteAt(pos, buf, n) : -1;
  // Nothing is written into the drawing the pages come from.
  if (s.pending && !SettlePending(s)) return -1;
  if (s.journal && s.fileHandle > 0 && !s.journal->BeforeWrite(s.fileHandle, pos, n, buf, s.fileView, s.fileViewBytes))
    return n;
  if (s.fileHandle > 0) {
    const int64_t wrote = FileWrite(s.fileHandle, buf, n, pos);
    // The file now holds these bytes: the mapping may show them.
    if (wrote > 0 && s.fileView) {
      const size_t end = static_cast<size_t>(pos + wrote);
      if (end > s.fileViewBytes) s.fileViewBytes = std::min(end, s.fileViewRoom);
    }
    return wrote;
  }
  return -1;
}

// Writes a resident page from its frame, the header fields refreshed first.
bool WritePage(TKVAddrSpace& s, int32_t page, int32_t f) {
  uint8_t* frame = s.frames[static_cast<size_t>(f)];
  SetHdrFields(frame, page, UsedOf(s, page));
  return RawWrite(s, PageOffset(page), frame, kPageSize) == kPageSize;
}

// ---- frames --------------------------------------------------------------------------

bool IsReferenced(const TKVAddrSpace& s, int32_t f) {
  return s.frameRef[static_cast<size_t>(f)] == s.refEpoch;
}

enum FrameClass : uint8_t { kClassIdle, kClassUnrefDirty, kClassRefClean, kNoFrameClass };

FrameSet* ClassSet(TKVAddrSpace& s, uint8_t c) {
  switch (c) {
    case kClassIdle: return &s.idleFrames;
    case kClassUnrefDirty: return &s.unrefDirtyFrames;
    case kClassRefClean: return &s.refCleanFrames;
    default: return nullptr;
  }
}

// Puts the frame in the class set its owner and marks give it. Every change
// of framePage, frameDirty or the referenced mark is followed by this. A
// page load changes the marks of a few frames several times over, mostly
// back to the class they had: only a real change touches the sets.
void Classify(TKVAddrSpace& s, int32_t f) {
  const size_t i = static_cast<size_t>(f);
  const bool ref = IsReferenced(s, f);
  const bool dirty = s.frameDirty[i] != 0;
  uint8_t c = kNoFrameClass;  // referenced and dirty: the walk passes over such a frame
  if (s.framePage[i] < 0 || (!ref && !dirty))
    c = kClassIdle;
  else if (!ref)
    c = kClassUnrefDirty;
  else if (!dirty)
    c = kClassRefClean;
  const uint8_t was = s.frameClass[i];
  if (was == c) return;
  if (FrameSet* from = ClassSet(s, was)) from->Erase(f);
  if (FrameSet* to = ClassSet(s, c)) to->Insert(f);
  s.frameClass[i] = c;
}

void SetReferenced(TKVAddrSpace& s, int32_t f) {
  if (IsReferenced(s, f)) return;
  s.frameRef[static_cast<size_t>(f)] = s.refEpoch;
  s.referencedNow.push_back(f);
  Classify(s, f);
}

// Gives a frame that shows a page of the file's mapping its own memory, the
// page copied in, so that it may be written.
void OwnFrame(TKVAddrSpace& s, int32_t f) {
  const size_t i = static_cast<size_t>(f);
  if (!s.frameViewed[i]) return;
  std::memcpy(s.frameOwn[i], s.frames[i], kPageSize);
  s.frames[i] = s.frameOwn[i];
  s.frameViewed[i] = 0;
  s.frameStale[i] = 0;
}

// The frame's own memory, as it was, for a page read into it.
void UnviewFrame(TKVAddrSpace& s, int32_t f) {
  const size_t i = static_cast<size_t>(f);
  s.frames[i] = s.frameOwn[i];
  s.frameViewed[i] = 0;
}

void SetDirty(TKVAddrSpace& s, int32_t f, bool dirty) {
  if (dirty) OwnFrame(s, f);
  s.frameDirty[static_cast<size_t>(f)] = dirty ? 1 : 0;
  Classify(s, f);
}

// Only the frames marked since the last clearing change class, so the cost
// is paid once per mark rather than once per frame of the ring.
void ClearAllReferenced(TKVAddrSpace& s) {
  if (++s.refEpoch == 0) {
    std::fill(s.frameRef.begin(), s.frameRef.end(), 0u);
    s.refEpoch = 1;
  }
  for (const int32_t f : s.referencedNow) Classify(s, f);
  s.referencedNow.clear();
}

// Takes a frame for a page to be loaded or made, writing back the page it
// gives up; -1 when there is no frame or that write fails (the frame then
// keeps its page and its data).
//
// The frame is the one a walk of the ring from the hand would choose: the
// first frame without an owner or neither referenced nor dirty; failing
// that the first unreferenced dirty one, then the first referenced clean
// one, then the frame at the hand. The class sets answer each "first from
// the hand" directly.
int32_t TakeFrame(TKVAddrSpace& s) {
  const int32_t n = s.frameCount;
  if (n <= 0) return -1;
  const int32_t start = s.hand;
  int32_t f = s.idleFrames.FirstRoundFrom(start);
  if (f < 0) f = s.unrefDirtyFrames.FirstRoundFrom(start);
  if (f < 0) f = s.refCleanFrames.FirstRoundFrom(start);
  if (f < 0) f = start;
  s.hand = (start + 1) % n;

  const int32_t old = s.framePage[static_cast<size_t>(f)];
  if (old >= 0) {
    if (s.frameDirty[static_cast<size_t>(f)]) {
      if (!WritePage(s, old, f)) return -1;
      s.frameDirty[static_cast<size_t>(f)] = 0;
    }
    s.pages[static_cast<size_t>(old)].frame = -1;
    s.usedResident -= UsedOf(s, old);
    s.framePage[static_cast<size_t>(f)] = -1;
    Classify(s, f);
    --s.framesInUse;
    UpdateRoom(s, old);
  }
  ++s.framesInUse;
  return f;
}

// Gives a taken frame back unused.
void ReturnFrame(TKVAddrSpace& s, int32_t f) {
  UnviewFrame(s, f);
  s.framePage[static_cast<size_t>(f)] = -1;
  SetDirty(s, f, false);
  --s.framesInUse;
}

// The memory of the last ring given back, kept for the next ring of the
// same size: opening a drawing with a large ring then neither maps nor
// clears its memory again. Its frames still hold pages of the space that
// owned it, so they count as stale until they are overwritten.
struct SpareRing {
  uint8_t* block = nullptr;
  size_t bytes = 0;
  ~SpareRing() { platform::FreeZeroedBlock(block, bytes); }
};

SpareRing& Spare() {
  static SpareRing* spare = new SpareRing;
  return *spare;
}

void KeepSpare(uint8_t* block, size_t bytes) {
  SpareRing& spare = Spare();
  platform::FreeZeroedBlock(spare.block, spare.bytes);
  spare.block = block;
  spare.bytes = bytes;
}

void MakeFrames(TKVAddrSpace& s, int32_t count) {
  // One block for the whole ring: a large ring then costs one mapping whose
  // memory the system clears as it is first used, instead of thousands of
  // heap blocks cleared one by one at every open. When the block cannot be
  // had, frames are taken one at a time until one fails.
  const size_t bytes = static_cast<size_t>(std::max(count, 0)) * kPageSize;
  bool stale = false;
  if (count > 1 && Spare().block && Spare().bytes == bytes) {
    s.frameBlock = Spare().block;
    Spare().block = nullptr;
    Spare().bytes = 0;
    stale = true;
  } else if (count > 1) {
    s.frameBlock = static_cast<uint8_t*>(platform::AllocZeroedBlock(bytes));
  }
  if (s.frameBlock) {
    s.frameBlockBytes = bytes;
    for (int32_t i = 0; i < count; ++i) s.frames.push_back(s.frameBlock + static_cast<size_t>(i) * kPageSize);
  } else {
    for (int32_t i = 0; i < count; ++i) {
      void* p = std::calloc(1, kPageSize);
      if (!p) break;
      s.frames.push_back(static_cast<uint8_t*>(p));
    }
  }
  s.frameCount = static_cast<int32_t>(s.frames.size());
  s.frameOwn = s.frames;
  s.frameViewed.assign(s.frames.size(), 0);
  s.frameStale.assign(s.frames.size(), stale ? 1 : 0);
  s.framePage.assign(s.frames.size(), -1);
  s.frameDirty.assign(s.frames.size(), 0);
  s.frameRef.assign(s.frames.size(), 0);
  s.refEpoch = 1;
  s.hand = 0;
  s.idleFrames.Reset(s.frameCount);
  s.unrefDirtyFrames.Reset(s.frameCount);
  s.refCleanFrames.Reset(s.frameCount);
  s.referencedNow.clear();
  s.frameClass.assign(s.frames.size(), kClassIdle);
  for (int32_t f = 0; f < s.frameCount; ++f) s.idleFrames.Insert(f);
}

// Page n, made at the end of the space: resident, dirty and referenced, its
// header holding only itself. The file holds the page as soon as it exists.
bool NewPage(TKVAddrSpace& s, int32_t n) {
  if (!s.isOpen) raise_dberr(kDbErrSpaceNotOpen);
  GrowTable(s, n);
  const int32_t f = TakeFrame(s);
  if (f < 0) return false;
  // A new page's blocks keep what its frame held (a page it showed from the
  // file's mapping is copied in, as a read would have put it there); never
  // another drawing's.
  OwnFrame(s, f);
  uint8_t* frame = s.frames[static_cast<size_t>(f)];
  if (s.frameStale[static_cast<size_t>(f)]) {
    std::memset(frame, 0, kPageSize);
    s.frameStale[static_cast<size_t>(f)] = 0;
  }
  for (int w = 0; w < 4; ++w) SetHdrWord(frame, w, 0);
  SetHdrWord(frame, 0, 1u);
  SetHdrFields(frame, n, 1);
  if (RawWrite(s, PageOffset(n), frame, kPageSize) != kPageSize) {
    ReturnFrame(s, f);
    return false;
  }
  s.framePage[static_cast<size_t>(f)] = n;
  PageSlot& e = s.pages[static_cast<size_t>(n)];
  e.frame = f;
  e.info = kPageExists | 1u;
  addrSpcStamp(s, n);
  ++s.usedTotal;
  ++s.usedResident;
  if (n >= s.pagesMade) s.pagesMade = n + 1;
  s.frameDirty[static_cast<size_t>(f)] = 1;
  Classify(s, f);
  SetReferenced(s, f);
  UpdateRoom(s, n);
  return true;
}

// The lowest free slot of a resident page.
int32_t FindFreeSlot(TKVAddrSpace& s, int32_t page) {
  const int32_t f = s.pages[static_cast<size_t>(page)].frame;
  if (f < 0) raise_dberr(kDbErrSearchPageNotResident);
  if (UsedOf(s, page) > kSlotsPerPage - 1) raise_dberr(kDbErrSearchPageFull);
  const uint8_t* frame = s.frames[static_cast<size_t>(f)];
  for (int w = 0; w < 4; ++w) {
    const uint32_t word = HdrWord(frame, w);
    if (word != 0xFFFFFFFFu) {
      const int bit = std::countr_one(word);
      if (bit >= 32) raise_dberr(kDbErrSearchWordNoClearBit);
      return w * 32 + bit;
    }
  }
  raise_dberr(kDbErrSearchNoClearBit);
}

void UnmapFileView(TKVAddrSpace& s) {
  platform::ReleaseFileView(s.fileView, s.fileViewRoom);
  s.fileView = nullptr;
  s.fileViewBytes = 0;
  s.fileViewRoom = 0;
  platform::ReleaseFileView(s.settledView, s.settledViewBytes);
  s.settledView = nullptr;
  s.settledViewBytes = 0;
}

// Maps the working file's pages for reading, shared, so that the mapping
// shows every page as the store last wrote it. Loading a clean page then
// costs no copy and no call into the system, which matters because a walk
// of the drawing layer by layer loads each page once for every layer it
// holds. Without the mapping pages are read as before.
//
// A file the store writes is mapped with room for the most pages a space
// may have, so that the pages it makes and writes out later are shown in
// place as well: a drawing made or grown in this session would otherwise
// have every page it reads back copied in by a read of the system. The
// room costs address space only; where it cannot be had the file's own
// size is mapped.
void MapFileView(TKVAddrSpace& s, int64_t size, bool withRoom) {
  if (size < 0 || (size == 0 && !withRoom)) return;
  platform::FileStatus facts;
  if (platform::StatusOfFile(s.fileHandle, facts) != 0 || facts.size != size) return;
  const size_t bytes = static_cast<size_t>(size);
  const size_t room = static_cast<size_t>(kMaxPages) * kPageSize;
  const uint8_t* view = nullptr;
  size_t mapped = 0;
  if (withRoom && room > bytes) {
    view = platform::MapFileForReading(s.fileHandle, room);
    mapped = room;
  }
  if (!view && bytes > 0) {
    view = platform::MapFileForReading(s.fileHandle, bytes);
    mapped = bytes;
  }
  if (!view) return;
  s.fileView = view;
  s.fileViewBytes = bytes;
  s.fileViewRoom = mapped;
}

// The page where the file's mapping holds it, when its frame may show it
// there: its stored header already reads as a loaded page's (run-time fields
// clear, its own number, the count the table holds), so loading writes
// nothing into it. Any other page is read into the frame as before.
const uint8_t* PageView(const TKVAddrSpace& s, int32_t page) {
  const size_t at = static_cast<size_t>(PageOffset(page));
  const uint8_t* base = s.fileView;
  size_t bytes = s.fileViewBytes;
  if (s.onStream) {
    // Only while the stream tells this space of its changes.
    if (!s.viewsStream || !s.stream) return nullptr;
    base = s.stream->Bytes().data();
    bytes = s.stream->Bytes().size();
  }
  if (!base || at + kPageSize > bytes) return nullptr;
  const uint8_t* p = base + at;
  static constexpr uint8_t kClear[6] = {};
  const int32_t used = UsedOf(s, page);
  if (std::memcmp(p + kRunTimeLinkAt, kClear, 6) != 0 || std::memcmp(p + kOwnerAt, kClear, 4) != 0 ||
      HdrInt(p, offsetof(PageHeader, pageNo)) != page || HdrInt(p, offsetof(PageHeader, usedCount)) != used ||
      BitmapUsed(p) != used)
    return nullptr;
  return p;
}

void StreamViewsWrite(TKVAddrSpace& s, int64_t pos, int64_t n) {
  if (n <= 0) return;
  for (int32_t f = 0; f < s.frameCount; ++f) {
    const size_t i = static_cast<size_t>(f);
    if (!s.frameViewed[i]) continue;
    const int64_t at = PageOffset(s.framePage[i]);
    if (at < pos + n && pos < at + kPageSize) OwnFrame(s, f);
  }
}

void StreamViewsMoved(TKVAddrSpace& s, const uint8_t* base) {
  for (int32_t f = 0; f < s.frameCount; ++f) {
    const size_t i = static_cast<size_t>(f);
    if (!s.frameViewed[i]) continue;
    if (s.framePage[i] >= 0)
      s.frames[i] = const_cast<uint8_t*>(base) + PageOffset(s.framePage[i]);
    else
      UnviewFrame(s, f);  // a frame between pages shows nothing worth keeping
  }
}

void StreamViewsDrop(TKVAddrSpace& s) {
  for (int32_t f = 0; f < s.frameCount; ++f) OwnFrame(s, f);
}

// The stream no longer tells this space of its changes; no frame shows it.
void DetachStream(TKVAddrSpace& s) {
  if (s.viewsStream && s.stream) s.stream->SetViewer(nullptr);
  s.viewsStream = false;
}

// The store moves from the drawing it read to its working file, now whole:
// the frames that show pages of the drawing's mapping show the same bytes
// in the working file's.
bool SettlePending(TKVAddrSpace& s) {
  if (!s.pending) return true;
  const int32_t fd = s.pending->Settle();
  if (fd <= 0) return false;
  const uint8_t* oldView = s.fileView;
  const size_t oldBytes = s.fileViewBytes;
  const size_t oldRoom = s.fileViewRoom;
  const int32_t oldFd = s.fileHandle;
  s.fileView = nullptr;
  s.fileViewBytes = 0;
  s.fileViewRoom = 0;
  s.fileHandle = fd;
  s.fileReadOnly = platform::DescriptorReadOnly(fd);
  MapFileView(s, static_cast<int64_t>(oldBytes), !s.fileReadOnly);
  for (int32_t f = 0; f < s.frameCount; ++f) {
    const size_t i = static_cast<size_t>(f);
    if (!s.frameViewed[i]) continue;
    const size_t at = static_cast<size_t>(s.frames[i] - oldView);
    if (s.fileView && at + kPageSize <= s.fileViewBytes)
      s.frames[i] = const_cast<uint8_t*>(s.fileView) + at;
    else
      OwnFrame(s, f);
  }
  platform::ReleaseFileView(s.settledView, s.settledViewBytes);
  s.settledView = oldView;
  s.settledViewBytes = oldRoom;
  // The store reads the working file's mapping from now on: the drawing's
  // pages that the open and the first picture read would otherwise stay
  // in the program's memory beside the same pages of the working file.
  platform::DropFileViewPages(s.settledView, s.settledViewBytes);
  if (oldFd >= 2) platform::CloseDescriptor(oldFd);
  s.pending.reset();
  return true;
}

// Frees what the record holds without writing anything.
std::vector<SpaceReleaseHook>& ReleaseHooks() {
  static std::vector<SpaceReleaseHook> hooks;
  return hooks;
}

void ReleaseRecord(TKVAddrSpace& s) {
  // Threads reading its mapped pages aside end before they go.
  for (const SpaceReleaseHook hook : ReleaseHooks()) hook(&s);
  // A copy not settled is dropped: its working file never gets it.
  s.pending.reset();
  s.journal.reset();
  DetachStream(s);
  if (s.isSetUp) {
    FreeSpaceObjectList(s.objects);
    s.objects = nullptr;
    Styles().SpaceReleased(s);
    if (s.styles && s.releaseStyles) s.releaseStyles(s);
    ReleaseSpaceUndoBuffer(s);
  }
  if (s.fileHandle >= 2) platform::CloseDescriptor(s.fileHandle);
  s.fileHandle = 0;
  s.fileReadOnly = false;
  if (s.frameBlock)
    KeepSpare(s.frameBlock, s.frameBlockBytes);
  else
    for (uint8_t* f : s.frameOwn) std::free(f);
  s.frameBlock = nullptr;
  s.frameBlockBytes = 0;
  s.frames.clear();
  s.frameOwn.clear();
  s.frameViewed.clear();
  UnmapFileView(s);
  ChainRunsRelease(s);
  Unregister(s.id);
}

// Zeroes every field (the record as its owner allocated it).
void ZeroRecord(TKVAddrSpace& s) {
  s.pending.reset();
  s.journal.reset();
  s.commitClock = 0;
  s.pages.clear();
  s.pageCount = s.framesInUse = s.pagesMade = s.usedResident = s.usedTotal = 0;
  s.fileHandle = 0;
  s.fileReadOnly = false;
  s.fileName.clear();
  s.objects = nullptr;
  s.styles = nullptr;
  s.stream = nullptr;
  s.viewsStream = false;
  s.isOpen = s.onStream = s.openedFlag = false;
  s.saveFormat = 0;
  std::fill(std::begin(s.lineTypes), std::end(s.lineTypes), nullptr);
  std::fill(std::begin(s.winLineStyles), std::end(s.winLineStyles), nullptr);
  std::memset(s.symAnchor, 0, sizeof s.symAnchor);
  s.firstLayer = lgl_addr{0, 0};
  s.lastLayer = lgl_addr{0, 0};
  s.hand = s.frameCount = 0;
  s.stamp = TTimeStamp{0, 0};
  s.id = 0;
  s.frames.clear();
  s.frameOwn.clear();
  s.frameViewed.clear();
  s.fileView = nullptr;
  s.fileViewBytes = 0;
  s.fileViewRoom = 0;
  s.settledView = nullptr;
  s.settledViewBytes = 0;
  s.frameBlock = nullptr;
  s.frameBlockBytes = 0;
  s.frameStale.clear();
  s.framePage.clear();
  s.frameDirty.clear();
  s.frameRef.clear();
  s.refEpoch = 1;
  s.idleFrames.Reset(0);
  s.unrefDirtyFrames.Reset(0);
  s.refCleanFrames.Reset(0);
  s.frameClass.clear();
  s.referencedNow.clear();
  s.roomBits.clear();
  s.residentRoomBits.clear();
  s.roomHint = s.residentRoomHint = 0;
  s.isSetUp = false;
  s.hatchFirst = s.hatchLast = s.materialFirst = s.materialLast = lgl_addr{0, 0};
  s.symbolEditor = false;
  s.writeClock = 0;
  s.savedClock = 0;
}

bool LoadStream(TKVMemoryStream& stream, const std::string& fileName) {
  if (stream.LoadFromFile(fileName) == 0) return true;
  if (StreamOpenReport())
    platform::ShowMessageDialog("Error opening " + fileName, platform::kMtError, platform::kMbOK);
  return false;
}

void Log(const std::string& text) { wrtxreflog(text); }

}  // namespace

TKVAddrSpace::~TKVAddrSpace() { ReleaseRecord(*this); }

// ---- program-wide --------------------------------------------------------------------

int32_t PageFramesPerSpace() {
  Settings& s = S();
  if (!s.framesKnown) {
    s.frames = Read_Ini_Integer("Debug", "Per Drawing Page Frames", 0);
    s.framesKnown = true;
  }
  return s.frames > 0 ? s.frames : kDefaultPageFrames;
}

void SetPageFramesPerSpace(int32_t frames) {
  S().frames = frames;
  S().framesKnown = true;
}

bool StreamOpenReport() {
  Settings& s = S();
  if (!s.streamReportKnown) {
    s.streamReport = Read_Debug_Bool("KB4054518", false);
    s.streamReportKnown = true;
  }
  return s.streamReport;
}

void SetStreamOpenReport(bool on) {
  S().streamReport = on;
  S().streamReportKnown = true;
}

TKVAddrSpace* ActiveAddrSpace() { return AddrSpaceFromId(S().active); }
AddrSpaceId ActiveAddrSpaceId() { return S().active; }
void SetActiveAddrSpace(TKVAddrSpace* space) { S().active = AddrSpaceIdOf(space); }


AddrSpaceId AddrSpaceIdOf(const TKVAddrSpace* space) { return space ? space->id : 0; }


// ---- set-up, create, open -----------------------------------------------------------

void addrSpcInit(TKVAddrSpace* space, const std::string& name) {
  if (!space) return;
  TKVAddrSpace& s = *space;
  ReleaseRecord(s);  // a record that was not closed keeps nothing
  ZeroRecord(s);
  GrowTable(s, 0);
  s.fileName = name.size() > 255 ? name.substr(0, 255) : name;
  s.objects = NewSpaceObjectList();
  s.isSetUp = true;
  s.id = Register(&s);
  Styles().SpaceSetUp(s);
  s.stamp = NewTimeStamp();
  MakeFrames(s, PageFramesPerSpace());
}

bool addrSpcCreate(const std::string& name, TKVAddrSpace* space, TKVMemoryStream* stream) {
  if (!space) return false;
  addrSpcInit(space, name);
  TKVAddrSpace& s = *space;
  if (stream) {
    s.stream = stream;
    s.onStream = true;
    stream->SetViewer(&s);
  } else {
    const int fd = platform::OpenFile(platform::ToNativePath(name), platform::FileAccess::ReadWrite,
                                          platform::kOpenCreate | platform::kOpenTruncate)
                           .release();
    if (fd < 0) return false;
    s.fileHandle = fd;
    MapFileView(s, 0, true);
  }
  s.isOpen = true;
  return NewPage(s, 0);
}

int32_t File_Open(const std::string& name) {
  const bool exists = platform::FileExists(name);
  Log("{File_Open} File Exists " + name + ": " + (exists ? "TRUE" : "FALSE"));
  const bool readOnly = platform::IsReadOnly(name);
  // The attribute word as the log has always shown it: read-only 1, else archive 32.
  Log("{File_Open} File Attribute for " + name + ": " + std::to_string(readOnly ? 1 : 32));
  const std::string native = platform::ToNativePath(name);
  int fd = -1;
  if (readOnly) {
    Log("{File_Open} Read Only " + name);
    fd = platform::OpenFile(native, platform::FileAccess::Read).release();
    Log("{File_Open} Read Only Result for " + name + ": " + std::to_string(fd));
  } else {
    fd = platform::OpenFile(native, platform::FileAccess::ReadWrite).release();
    Log("{File_Open} Read Write Result for " + name + ": " + std::to_string(fd));
    if (fd < 0) {
      Log("{File_Open} Read Only " + name);
      fd = platform::OpenFile(native, platform::FileAccess::Read).release();
      Log("{File_Open} Read Only Result for " + name + ": " + std::to_string(fd));
    }
  }
  return fd < 0 ? -1 : fd;
}

namespace {
// The page table from the page headers of an opened file or stream; what
// addrSpcOpen gives.
int32_t ReadPageHeaders(TKVAddrSpace& s);
}  // namespace

int32_t addrSpcOpen(const std::string& fileName, TKVAddrSpace* space, TKVMemoryStream* stream) {
  if (!space) return -1;
  addrSpcInit(space, fileName);
  TKVAddrSpace& s = *space;
  int32_t result = -2;
  int64_t size = 0;
  if (platform::FileExists(fileName)) {
    Log("{addrSpcOpen} File exists: " + fileName);
    size = platform::FileSize(fileName);
  } else {
    result = -1;
  }
  if (size <= 0 || size % kPageSize != 0) return result;

  if (stream) {
    s.stream = stream;
    s.onStream = true;
    if (!LoadStream(*stream, fileName) && !LoadStream(*stream, fileName)) return -1;
    stream->SetViewer(&s);
  } else {
    const int32_t fd = File_Open(fileName);
    Log("{addrSpcOpen} " + fileName + " File Open Handle: " + std::to_string(fd));
    if (fd <= 0) return -1;
    s.fileHandle = fd;
    s.fileReadOnly = platform::DescriptorReadOnly(fd);
    MapFileView(s, size, !s.fileReadOnly);
  }
  s.isOpen = true;
  return ReadPageHeaders(s);
}

int32_t addrSpcOpenPending(const std::string& workFile, const std::string& source,
                           std::unique_ptr<PendingWorkFile> pending, TKVAddrSpace* space) {
  if (!space) return -1;
  addrSpcInit(space, workFile);
  TKVAddrSpace& s = *space;
  s.pending = std::move(pending);
  if (!platform::FileExists(source)) return -1;
  const int64_t size = platform::FileSize(source);
  if (size <= 0 || size % kPageSize != 0) return -2;
  const int fd = platform::OpenFile(platform::ToNativePath(source), platform::FileAccess::Read).release();
  Log("{addrSpcOpen} " + workFile + " pending, read from " + source + ": " + std::to_string(fd));
  if (fd <= 0) {
    if (fd == 0) platform::CloseDescriptor(fd);
    return -1;
  }
  s.fileHandle = fd;
  // The working file it stands for is opened for writing, as the open
  // would have opened it.
  s.fileReadOnly = false;
  // The drawing is never written: its own size is all there is to show.
  MapFileView(s, size, false);
  s.isOpen = true;
  return ReadPageHeaders(s);
}

namespace {

int32_t ReadPageHeaders(TKVAddrSpace& s) {
  // The open reads every page's header now and its walks read every page
  // next: the mapping's page tables are filled in one go.
  platform::PrefaultFileView(s.fileView, s.fileViewBytes);
  // The table grows page by page below: its room for the file's pages is
  // taken once, not moved again at every doubling.
  const int64_t stored = s.onStream ? (s.stream ? s.stream->Size() : 0) : static_cast<int64_t>(s.fileViewBytes);
  if (const int64_t want = std::min<int64_t>(stored / kPageSize, kMaxPages) + kPageTableStep; want > 0) {
    s.pages.reserve(static_cast<size_t>(want));
    s.roomBits.reserve(static_cast<size_t>(want) / 64 + 1);
    s.residentRoomBits.reserve(static_cast<size_t>(want) / 64 + 1);
  }
  // Only the headers are read now. One without its own bit refuses the
  // whole file, so that no page of it is ever trusted; a used count that
  // disagrees with the bitmap is taken from the bitmap, and the repair is
  // reported, so that the drawing opens and its audit can run.
  uint8_t read[kBlockSize];
  for (int32_t page = 0;; ++page) {
    const uint8_t* hdr = read;
    int64_t got = kBlockSize;
    if (static_cast<size_t>(PageOffset(page)) + kPageSize <= s.fileViewBytes)
      hdr = s.fileView + PageOffset(page);
    else
      got = RawRead(s, PageOffset(page), read, kBlockSize);
    if (got == 0) return 0;
    if (got != kBlockSize || page >= kMaxPages) return -2;
    const int32_t used = BitmapUsed(hdr);
    if (used < 1) return -2;
    if (HdrInt(hdr, offsetof(PageHeader, usedCount)) != used)
      wrterr(msg_get(kMsgPageCountRepaired) + " " + std::to_string(page), true);
    GrowTable(s, page);
    s.pages[static_cast<size_t>(page)].info = kPageExists | static_cast<uint32_t>(used);
    s.usedTotal += used;
    s.pagesMade = page + 1;
    UpdateRoom(s, page);
  }
}

}  // namespace

bool addrSpcSettle(TKVAddrSpace* space) { return !space || SettlePending(*space); }

bool addrSpcCopying(const TKVAddrSpace* space) { return space && space->pending && !space->pending->Copied(); }

// ---- flush and close ---------------------------------------------------------------------

void addrSpcFlush(TKVAddrSpace* space) {
  // A flush promises the working file holds the drawing: one still being
  // copied is settled first.
  if (space && space->pending && !SettlePending(*space)) raise_dberr(kDbErrFlushWrite);
  if (!space || space->frameCount <= 0) return;
  TKVAddrSpace& s = *space;
  bool failed = false;
  for (int32_t k = 0; k < s.frameCount; ++k) {
    const int32_t f = (s.hand + k) % s.frameCount;
    const int32_t page = s.framePage[static_cast<size_t>(f)];
    if (page < 0 || !s.frameDirty[static_cast<size_t>(f)]) continue;
    // The mark goes only once the page is on disk: a page that cannot be
    // written stays dirty in its frame, and is neither dropped nor evicted
    // unwritten, so the user's work survives a full disk or a lost file.
    if (WritePage(s, page, f))
      SetDirty(s, f, false);
    else
      failed = true;
  }
  ClearAllReferenced(s);
  if (failed) raise_dberr(kDbErrFlushWrite);
}

bool addrSpcClose(TKVAddrSpace* space, bool flush, bool deleteFile) {
  if (!space) return true;
  TKVAddrSpace& s = *space;
  // A working file kept gets its copy whole under its name; one deleted
  // never gets it. A copy that cannot be made leaves the name holding
  // nothing (the drawing's file still holds everything the copy would).
  if (s.pending && !deleteFile) SettlePending(s);
  if (deleteFile) s.pending.reset();
  if (flush) addrSpcFlush(space);

  if (s.isSetUp) {
    FreeSpaceObjectList(s.objects);
    s.objects = nullptr;
    Styles().SpaceReleased(s);
    if (s.styles && s.releaseStyles) s.releaseStyles(s);
    ReleaseSpaceUndoBuffer(s);
    s.isSetUp = false;
  }
  DetachStream(s);
  for (int32_t f = 0; f < static_cast<int32_t>(s.framePage.size()); ++f) {
    UnviewFrame(s, f);
    s.framePage[static_cast<size_t>(f)] = -1;
    Classify(s, f);
  }

  // A working file kept keeps its journal, for the recovery to read.
  if (s.journal && deleteFile) s.journal->Remove();
  s.journal.reset();
  if (s.fileHandle >= 2) {
    platform::CloseDescriptor(s.fileHandle);
    s.fileHandle = 0;
    s.fileReadOnly = false;
    if (deleteFile) platform::DeleteFile(s.fileName);
  } else if (s.onStream && s.stream) {
    if (deleteFile) delete s.stream;
    s.stream = nullptr;
  } else if (deleteFile && !s.onStream && !s.fileName.empty()) {
    platform::DeleteFile(s.fileName);
  }

  ReleaseRecord(s);
  ZeroRecord(s);
  return true;
}

bool addrSpcCloseKeep(TKVAddrSpace* space, bool discard) {
  return addrSpcClose(space, !discard, discard);
}

bool addrSpcStartJournal(TKVAddrSpace* space, const std::string& drawingName) {
  if (!space || space->onStream || !space->isOpen) return false;
  // A space still read from its drawing has its working file whole under
  // its name once it settles, with the pages the drawing holds.
  space->journal = WorkJournal::Start(space->fileName, space->pagesMade, drawingName);
  space->commitClock = space->writeClock;
  return space->journal != nullptr;
}

bool addrSpcCommitDue(const TKVAddrSpace* space) {
  return space && space->journal && space->writeClock != space->commitClock;
}

bool addrSpcCommit(TKVAddrSpace* space, bool unsaved) {
  if (!space || !space->journal) return false;
  addrSpcFlush(space);
  if (!space->journal->Commit(space->pagesMade, unsaved, space->fileHandle > 0 ? space->fileHandle : -1)) return false;
  space->commitClock = space->writeClock;
  return true;
}

// ---- addresses and pages -----------------------------------------------------------------

bool addrSpcValid(const TKVAddrSpace* /*space*/, lgl_addr addr) {
  if (addr.page == 0 && addr.offset == 0) return false;
  return addr.page >= 0 && addr.offset >= 0 && addr.offset < kPageSize &&
         addr.offset % kBlockSize == 0;
}

void addrSpcLoadPage(TKVAddrSpace* space, int32_t page, uint8_t*& frame, bool forWrite) {
  if (!space || page < 0 || page >= space->pageCount) raise_dberr(kDbErrLoadPage);
  TKVAddrSpace& s = *space;
  PageSlot& e = s.pages[static_cast<size_t>(page)];
  int32_t f = e.frame;
  if (f < 0) {
    // A page that was never made is not read: the backing store may hold
    // leftovers there that no header vouches for.
    if ((e.info & kPageExists) == 0) raise_dberr(kDbErrLoadPage);
    f = TakeFrame(s);
    if (f < 0) raise_dberr(kDbErrLoadPage);
    if (const uint8_t* view = PageView(s, page)) {
      s.frames[static_cast<size_t>(f)] = const_cast<uint8_t*>(view);
      s.frameViewed[static_cast<size_t>(f)] = 1;
    } else {
      UnviewFrame(s, f);
      uint8_t* buf = s.frames[static_cast<size_t>(f)];
      // The page must be whole and its bitmap agree with the count the table
      // holds for it (taken from that bitmap when the file was opened); the
      // stored count is set from the table below. Anything else is a damaged
      // working file.
      if (RawRead(s, PageOffset(page), buf, kPageSize) != kPageSize || BitmapUsed(buf) != UsedOf(s, page)) {
        ReturnFrame(s, f);
        raise_dberr(kDbErrLoadPage);
      }
      SetHdrFields(buf, page, UsedOf(s, page));
      s.frameStale[static_cast<size_t>(f)] = 0;
    }
    e.frame = f;
    s.framePage[static_cast<size_t>(f)] = page;
    SetDirty(s, f, false);
    s.usedResident += UsedOf(s, page);
    ClearAllReferenced(s);
    UpdateRoom(s, page);
  }
  SetReferenced(s, f);
  if (forWrite) {
    addrSpcStamp(s, page);
    if (!s.frameDirty[static_cast<size_t>(f)]) SetDirty(s, f, true);
  }
  frame = s.frames[static_cast<size_t>(f)];
}

void addrSpcMarkFrame(TKVAddrSpace* space, int32_t frame, bool forWrite) {
  if (!space || frame < 0 || frame >= space->frameCount) return;
  SetReferenced(*space, frame);
  if (forWrite && !space->frameDirty[static_cast<size_t>(frame)]) SetDirty(*space, frame, true);
}

uint8_t* addrSpcPtrSlow(TKVAddrSpace* space, lgl_addr addr, bool forWrite) {
  if (addr.page == -1) raise_dberr(kDbErrNilPage);
  if (!space || addr.page < -1 || addr.page >= space->pageCount) raise_dberr(kDbErrPageOutOfTable);
  if (addr.offset < 0 || addr.offset >= kPageSize || addr.offset % kBlockSize != 0)
    raise_dberr(kDbErrBadOffset);
  uint8_t* frame = nullptr;
  addrSpcLoadPage(space, addr.page, frame, forWrite);
  return frame + addr.offset;
}

namespace {
uint64_t g_slotsFreed = 0;
}  // namespace

uint64_t SlotsFreed() { return g_slotsFreed; }
void NoteSlotFreed() { ++g_slotsFreed; }

void addrSpcSlotMark(TKVAddrSpace* space, int32_t page, int32_t slot, bool used) {
  if (!space || page < 0 || page >= space->pageCount || space->pages[static_cast<size_t>(page)].frame < 0)
    raise_dberr(kDbErrSlotPageNotResident);
  if (slot < 0 || slot >= kSlotsPerPage) raise_dberr(kDbErrBadOffset);
  TKVAddrSpace& s = *space;
  PageSlot& e = s.pages[static_cast<size_t>(page)];
  OwnFrame(s, e.frame);
  uint8_t* frame = s.frames[static_cast<size_t>(e.frame)];
  const int w = slot / 32;
  const uint32_t bit = 1u << (slot % 32);
  uint32_t word = HdrWord(frame, w);
  const bool isUsed = (word & bit) != 0;
  if (used && isUsed) raise_dberr(kDbErrSlotAlreadyUsed);
  if (!used && !isUsed) raise_dberr(kDbErrSlotAlreadyFree);
  word = used ? (word | bit) : (word & ~bit);
  SetHdrWord(frame, w, word);
  if (!used) NoteSlotFreed();
  addrSpcStamp(s, page);
  const int32_t d = used ? 1 : -1;
  s.usedTotal += d;
  s.usedResident += d;
  const int32_t count = UsedOf(s, page) + d;
  e.info = (e.info & ~0xFFu) | static_cast<uint32_t>(count & 0xFF);
  SetHdrInt(frame, offsetof(PageHeader, usedCount), count);
  if (!s.frameDirty[static_cast<size_t>(e.frame)]) SetDirty(s, e.frame, true);
  UpdateRoom(s, page);
}

bool addrSpcAllocSlot(TKVAddrSpace* space, lgl_addr& addr) {
  if (!space) return false;
  TKVAddrSpace& s = *space;
  int32_t page = -1;
  if (s.usedResident < s.framesInUse * kSlotsPerPage) {
    // Resident pages first, so a growing drawing touches as few pages as it can.
    page = FirstSet(s.residentRoomBits, s.residentRoomHint);
    if (page < 0) return false;
  } else {
    page = FirstSet(s.roomBits, s.roomHint);
    if (page < 0) {
      if (s.pagesMade >= kMaxPages) return false;
      page = s.pagesMade;
      if (!NewPage(s, page)) return false;
    }
  }
  uint8_t* frame = nullptr;
  addrSpcLoadPage(space, page, frame, true);
  const int32_t slot = FindFreeSlot(s, page);
  addrSpcSlotMark(space, page, slot, true);
  addr = lgl_addr{page, slot * kBlockSize};
  s.pages[static_cast<size_t>(page)].info |= kPageExists;
  return addrSpcValid(space, addr);
}

int32_t addrSpcAllocRun(TKVAddrSpace* space, lgl_addr* out, int32_t n) {
  if (n < 1 || !addrSpcAllocSlot(space, out[0])) return 0;
  TKVAddrSpace& s = *space;
  const int32_t page = out[0].page;
  PageSlot& e = s.pages[static_cast<size_t>(page)];
  int32_t used = UsedOf(s, page);
  // The slot just taken was the page's lowest free one, and the page, now
  // resident with room, is the one the next calls would choose again: each
  // would take the next free slot above. The frame is its own and dirty
  // since the first slot was marked.
  int32_t made = 1;
  if (made < n && used < kSlotsPerPage) {
    uint8_t* frame = s.frames[static_cast<size_t>(e.frame)];
    int32_t slot = out[0].offset / kBlockSize + 1;
    for (; made < n && used < kSlotsPerPage && slot < kSlotsPerPage; ++slot) {
      const int w = slot / 32;
      const uint32_t bit = 1u << (slot % 32);
      const uint32_t word = HdrWord(frame, w);
      if (word & bit) continue;
      SetHdrWord(frame, w, word | bit);
      out[made++] = lgl_addr{page, slot * kBlockSize};
      ++used;
    }
    const int32_t more = made - 1;
    if (more > 0) {
      addrSpcStamp(s, page);
      s.usedTotal += more;
      s.usedResident += more;
      e.info = (e.info & ~0xFFu) | static_cast<uint32_t>(used & 0xFF);
      SetHdrInt(frame, offsetof(PageHeader, usedCount), used);
      UpdateRoom(s, page);
    }
  }
  return made;
}

void addrSpcFreeSlot(TKVAddrSpace* space, lgl_addr addr) {
  // Block 0 of a page is its header, never a record: freeing it (a damaged
  // link pointing there) would let the next allocation hand the header out
  // and a record overwrite the bitmap.
  if (!addrSpcValid(space, addr) || addr.offset == 0) raise_dberr(kDbErrFreeInvalidAddr);
  uint8_t* frame = nullptr;
  addrSpcLoadPage(space, addr.page, frame, true);
  addrSpcSlotMark(space, addr.page, addr.offset / kBlockSize, false);
}

bool addrSpcModified(const TKVAddrSpace* space) { return space && space->writeClock != space->savedClock; }

void addrSpcMarkSaved(TKVAddrSpace* space) {
  if (space) space->savedClock = space->writeClock;
}

void sym_anchor(uint8_t (&anchor)[36]) {
  const TKVAddrSpace* s = ActiveAddrSpace();
  if (s)
    std::memcpy(anchor, s->symAnchor, sizeof anchor);
  else
    std::memset(anchor, 0, sizeof anchor);
}

void* GlobalAllocLocked(size_t size, bool& ok) {
  void* p = std::calloc(1, size == 0 ? 1 : size);
  ok = p != nullptr;
  return p;
}

void GlobalFreeLocked(void* block) { std::free(block); }

void AddSpaceReleaseHook(SpaceReleaseHook hook) { ReleaseHooks().push_back(hook); }

}  // namespace krvn

// The paged address space of a drawing: 8,192-byte pages in a working file
// (or, for scratch stores, in a memory stream) of which only a small ring of
// page frames is in memory. Every stored record occupies 64-byte slots of
// these pages and is named by a logical address.
//
// Records hold address spaces by 32-bit handles (AddrSpaceId), never by
// pointer: a space gets its handle when it is set up and loses it when it is
// closed, so a handle of a closed space resolves to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/bits_dates.h"
#include "core/lgl_addr.h"
#include "database/db_errors.h"
#include "database/frame_sets.h"
#include "database/work_journal.h"

namespace krvn {

inline constexpr int32_t kPageSize = 8192;
inline constexpr int32_t kBlockSize = 64;
inline constexpr int32_t kSlotsPerPage = 128;
inline constexpr int32_t kPageTableStep = 64;
inline constexpr int32_t kDefaultPageFrames = 25;

// Block 0 of every page, as stored. The ring link, the two marks and the
// owner are run-time fields; this store keeps them beside the frames, so the
// header holds zeros there, in memory and on disk.
#pragma pack(push, 1)
struct PageHeader {
  uint32_t bitmap[4];  // slot s used: bit s mod 32 of word s div 32; bit 0 of word 0 always set
  uint32_t ringLink;   // run-time, 0
  uint8_t referenced;  // run-time, 0
  uint8_t dirty;       // run-time, 0
  int32_t pageNo;
  int32_t usedCount;   // 1..128, the header included
  uint32_t owner;      // run-time, 0
  uint8_t unused[30];
};
#pragma pack(pop)
static_assert(sizeof(PageHeader) == 64, "the page header is one block");
static_assert(offsetof(PageHeader, bitmap) == 0);
static_assert(offsetof(PageHeader, ringLink) == 16);
static_assert(offsetof(PageHeader, referenced) == 20);
static_assert(offsetof(PageHeader, dirty) == 21);
static_assert(offsetof(PageHeader, pageNo) == 22);
static_assert(offsetof(PageHeader, usedCount) == 26);
static_assert(offsetof(PageHeader, owner) == 30);
static_assert(offsetof(PageHeader, unused) == 34);

// One entry of the page table.
struct PageSlot {
  int32_t frame;  // index of the frame holding the page, -1 when not resident
  uint32_t info;  // low byte: used slots (0..128); kPageExists: the page exists
  // The space's write clock at the last write into the page (a block through
  // a writable pointer, a slot marked used or free, the page made): what was
  // learnt from reading the page stays true while this is not newer.
  uint64_t written = 0;
};
inline constexpr uint32_t kPageExists = 0x100;

struct TKVAddrSpace;

// A growable byte buffer that backs a scratch space. Whoever creates it owns
// it, unless it is handed over by closing its space with the delete flag.
class TKVMemoryStream {
 public:
  TKVMemoryStream() = default;
  ~TKVMemoryStream();
  TKVMemoryStream(const TKVMemoryStream&) = delete;
  TKVMemoryStream& operator=(const TKVMemoryStream&) = delete;

  int64_t Size() const { return size_; }
  // Empties the stream; the memory stays for what is written next.
  void Clear() { size_ = 0; }
  std::span<const uint8_t> Bytes() const { return {data_.get(), static_cast<size_t>(size_)}; }
  // Room for n bytes in all, so that writing up to n grows nothing; false
  // when it cannot be had.
  bool Reserve(int64_t n);
  // Bytes moved: fewer than n (0 at the end) when the stream is shorter; -1
  // for a negative position. Writing past the end grows the stream (a gap is
  // zero-filled); -1 when it cannot grow.
  int64_t ReadAt(int64_t pos, void* buf, int64_t n) const;
  int64_t WriteAt(int64_t pos, const void* buf, int64_t n);
  // Replaces the content by a file's; 0 or a Windows error code.
  int LoadFromFile(const std::string& programPath);

  // The space whose frames may show clean pages where this stream holds
  // them; it is told before bytes it shows change and when the memory
  // moves, whoever changes the stream. A second space replaces the first,
  // whose frames then get their own copies.
  void SetViewer(TKVAddrSpace* space);
  TKVAddrSpace* Viewer() const { return viewer_; }

 private:
  struct Release {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // The memory comes from realloc, which lets a large stream grow in place
  // or have its pages moved by the system instead of copied byte by byte.
  std::unique_ptr<uint8_t, Release> data_;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  TKVAddrSpace* viewer_ = nullptr;
};

class TSmartEntityObjectList;  // database/object_lists.h
struct ChainRunIndex;          // database/chain_runs.h
class TStyleListObject;        // wall, door and window styles of the drawing
struct line_desc;              // a line-type description
struct WinLineStyle;           // a window line style

// The list of live objects a space owns, made when the space is set up and
// freed with it. The list's own unit (database/object_lists.cpp) makes and
// frees it: it holds the objects, which sit above the store.
TSmartEntityObjectList* NewSpaceObjectList();
void FreeSpaceObjectList(TSmartEntityObjectList* list);

using AddrSpaceId = uint32_t;

// A working file whose copy from the drawing is still being made while the
// drawing is already open: the store reads the drawing's own pages (the
// bytes the copy gives) until it first writes, flushes or closes keeping
// its file, and settles the copy then.
class PendingWorkFile {
 public:
  virtual ~PendingWorkFile() = default;
  // Waits for the copy and puts it whole under the working file's name: the
  // working file opened for reading and writing, or -1 when that failed (the
  // copy is then made again at the next call). Destroying the object
  // without it drops the copy.
  virtual int32_t Settle() = 0;
  // Whether the copy has ended, whole or failed: settling then waits for
  // no copy.
  virtual bool Copied() const = 0;
};

struct TKVAddrSpace {
  TKVAddrSpace() = default;
  // Releases memory and the file handle; pages not flushed are lost, so
  // owners close with addrSpcClose first.
  ~TKVAddrSpace();
  TKVAddrSpace(const TKVAddrSpace&) = delete;
  TKVAddrSpace& operator=(const TKVAddrSpace&) = delete;

  std::vector<PageSlot> pages;  // the page table
  int32_t pageCount = 0;        // its length: 64 at set-up, grows by 64
  int32_t framesInUse = 0;      // frames holding a page of this space
  int32_t pagesMade = 0;        // pages 0..pagesMade-1 exist
  int32_t usedResident = 0;     // used slots over the resident pages
  int32_t usedTotal = 0;        // used slots over all pages
  int32_t fileHandle = 0;       // working file; 0 on a stream
  // Whether `fileHandle` was opened for reading only. Asked at every entity
  // read, so it is taken once when the file is opened, not from the kernel.
  bool fileReadOnly = false;
  std::string fileName;         // short string[255]; a tag for a stream space
  TSmartEntityObjectList* objects = nullptr;  // owned
  TStyleListObject* styles = nullptr;         // made and owned by the styles
  // Set by whoever made `styles`: the space's release frees them through it
  // whatever style services are installed by then.
  void (*releaseStyles)(TKVAddrSpace&) = nullptr;
  TKVMemoryStream* stream = nullptr;          // not owned unless closed with the delete flag
  bool viewsStream = false;                   // the stream's viewer (TKVMemoryStream::SetViewer)
  bool isOpen = false;
  bool onStream = false;
  bool openedFlag = false;  // drawing-window opener and close query
  uint8_t saveFormat = 0;   // 0 current format; 1 leaves out newer entity properties
  line_desc* lineTypes[180] = {};  // entries 1..179
  // Window line styles 1..179: 1..27 the shared built-in records, 28..179
  // owned by the line-type services (StyleHooks releases them).
  WinLineStyle* winLineStyles[180] = {};
  uint8_t symAnchor[36] = {};      // first and last symbol and counters
  lgl_addr firstLayer{0, 0};
  lgl_addr lastLayer{0, 0};
  int32_t hand = 0;         // ring position (frame index)
  int32_t frameCount = 0;   // frames in the ring
  TTimeStamp stamp{0, 0};   // taken at set-up
  AddrSpaceId id = 0;       // handle while set up, 0 otherwise

  // The frame ring, kept beside the frames: the page each frame holds (-1
  // when it has no owner), its dirty mark and its referenced mark (set when
  // equal to refEpoch, so that clearing every mark is one increment).
  std::vector<uint8_t*> frames;
  uint8_t* frameBlock = nullptr;  // the memory of every frame, when it came in one block
  size_t frameBlockBytes = 0;
  // A clean page of the working file (or of the stream) is not copied into
  // its frame: the frame shows the page where the file's read-only mapping
  // (or the stream's memory) holds it, and
  // gets its own memory back (the page copied in) before anything is written
  // into it. frameOwn is each frame's own memory; frames[f] differs from it
  // only while frameViewed[f] is set.
  std::vector<uint8_t*> frameOwn;
  std::vector<uint8_t> frameViewed;
  const uint8_t* fileView = nullptr;  // the working file's first fileViewBytes
  size_t fileViewBytes = 0;
  // The length mapped, fileViewBytes or more: a writable working file is
  // mapped with room past its end, and fileViewBytes follows the file as the
  // store writes pages past it, so that pages made after the open are shown
  // in place too. Never more than the file holds: past its end the mapping
  // shows nothing.
  size_t fileViewRoom = 0;
  std::vector<uint8_t> frameStale;  // 1: the frame may hold bytes of another space
  std::vector<int32_t> framePage;
  std::vector<uint8_t> frameDirty;
  std::vector<uint32_t> frameRef;
  uint32_t refEpoch = 1;
  // The frames by replacement class, in step with the marks above: a frame
  // the ring walk would stop at (no owner, or neither referenced nor dirty),
  // an unreferenced dirty one, a referenced clean one. referencedNow lists
  // the frames marked since the marks were last cleared, so that clearing
  // moves only those between classes.
  FrameSet idleFrames;
  FrameSet unrefDirtyFrames;
  FrameSet refCleanFrames;
  // The class set each frame is in (kNoFrameClass: none), so that a frame
  // whose class stays as it was costs no set operation.
  std::vector<uint8_t> frameClass;
  std::vector<int32_t> referencedNow;

  // Pages with a free slot, among all pages and among the resident ones;
  // every bit below the hint is clear. They keep allocation from scanning
  // the whole page table for every record.
  std::vector<uint64_t> roomBits;
  std::vector<uint64_t> residentRoomBits;
  int32_t roomHint = 0;
  int32_t residentRoomHint = 0;

  bool isSetUp = false;

  // Anchors the drawing-file header reads and writes: the space's stored
  // hatch definitions and material table (first, last), and whether the
  // space is a symbol being edited as a drawing.
  lgl_addr hatchFirst{0, 0};
  lgl_addr hatchLast{0, 0};
  lgl_addr materialFirst{0, 0};
  lgl_addr materialLast{0, 0};
  bool symbolEditor = false;

  // Counts writes into pages (see PageSlot::written).
  uint64_t writeClock = 0;
  // The write clock when the drawing last matched its file (opened, made
  // or saved): a later write is a change the user may want to keep.
  uint64_t savedClock = 0;
  // What window walks learnt of the entity chains; owned, dropped with the
  // record.
  ChainRunIndex* runs = nullptr;
  // While set, fileHandle and fileView are the drawing's that the working
  // file (fileName) is being copied from; see PendingWorkFile.
  std::unique_ptr<PendingWorkFile> pending;
  // The drawing's mapping once the copy settled, kept while the space lives:
  // a block pointer taken before the settling still reads the same bytes.
  // settledViewBytes is the length mapped.
  const uint8_t* settledView = nullptr;
  size_t settledViewBytes = 0;
  // The committed images of the pages written since the last commit, while
  // the space is a drawing's working file (database/work_journal.h).
  std::unique_ptr<WorkJournal> journal;
  // The write clock at the last commit.
  uint64_t commitClock = 0;
};

// ---- program-wide ------------------------------------------------------------

// Frames per space: INI Debug "Per Drawing Page Frames", read once; 0 or less
// gives 25. The setter overrides it (benchmarks, tests); 0 or less restores
// the default.
int32_t PageFramesPerSpace();
void SetPageFramesPerSpace(int32_t frames);
// INI Debug "KB4054518", read once: report stream loading failures.
bool StreamOpenReport();
void SetStreamOpenReport(bool on);

// The active drawing's space (nullptr when none is active or it was closed).
TKVAddrSpace* ActiveAddrSpace();
AddrSpaceId ActiveAddrSpaceId();
void SetActiveAddrSpace(TKVAddrSpace* space);

// The registry's table of live spaces as AddrSpaceFromId reads it, kept by
// the registry: a space is looked up for nearly every record stored or
// read, and a call into the registry for each cost more than the lookup.
struct AddrSpaceTable {
  TKVAddrSpace* const* spaces = nullptr;
  const uint16_t* generations = nullptr;
  uint32_t count = 0;
};
extern AddrSpaceTable LiveAddrSpaces;

// Registry of live spaces: 0 and handles of closed spaces give nullptr.
inline TKVAddrSpace* AddrSpaceFromId(AddrSpaceId id) {
  const AddrSpaceTable& t = LiveAddrSpaces;
  const uint32_t low = id & 0xFFFF;
  if (low == 0 || low > t.count) return nullptr;
  const uint32_t slot = low - 1;
  return t.generations[slot] == (id >> 16) ? t.spaces[slot] : nullptr;
}
AddrSpaceId AddrSpaceIdOf(const TKVAddrSpace* space);

// ---- operations ----------------------------------------------------------------

void addrSpcInit(TKVAddrSpace* space, const std::string& name);
// A new space on a new file (or on the stream when one is given); true when
// page 0 exists.
bool addrSpcCreate(const std::string& name, TKVAddrSpace* space, TKVMemoryStream* stream);
// 0 opened; -1 missing or cannot be opened or loaded; -2 the size is not a
// positive multiple of 8,192 or a page header is unreadable or damaged. The
// record is set up in every case and must be closed. A page whose used
// count disagrees with its slot bitmap takes the bitmap's count, and message
// kMsgPageCountRepaired with the page number goes on the error line.
inline constexpr int32_t kMsgPageCountRepaired = 9131;
int32_t addrSpcOpen(const std::string& fileName, TKVAddrSpace* space, TKVMemoryStream* stream);
// As addrSpcOpen on the working file workFile, whose copy from source is
// still being made by pending: the pages are read from source, opened for
// reading only, until the copy is settled.
int32_t addrSpcOpenPending(const std::string& workFile, const std::string& source,
                           std::unique_ptr<PendingWorkFile> pending, TKVAddrSpace* space);
// Settles a pending working file (nothing to do for any other space): true
// when the store is on its working file, whole under its name; false, with
// the store still reading the drawing, when the copy could not be made.
bool addrSpcSettle(TKVAddrSpace* space);
// Called as a space's record is released, before its file's mappings go:
// what reads them on threads of its own ends there.
using SpaceReleaseHook = void (*)(const TKVAddrSpace* space);
void AddSpaceReleaseHook(SpaceReleaseHook hook);
// Whether the space still reads the drawing while its working file's copy
// is being made: a flush or a commit now would wait for the copy, seconds
// for a drawing of gigabytes.
bool addrSpcCopying(const TKVAddrSpace* space);
// Writes every dirty page back, a pending working file settled first (error
// 21 when it cannot be). A page that cannot be written stays dirty in
// its frame and the flush raises error 21 after trying the others.
void addrSpcFlush(TKVAddrSpace* space);
// Always true. With flush, a failed write raises error 21 before anything is
// released, so the space stays open with its data. A pending working file
// is settled when it is kept (no deleteFile) and dropped when it is deleted.
bool addrSpcClose(TKVAddrSpace* space, bool flush, bool deleteFile);
bool addrSpcCloseKeep(TKVAddrSpace* space, bool discard);
// A drawing's working file gets its journal: from now on a crash leaves the
// working file as it stood at its last commit (or as it is now, before the
// first). Nothing on a stream. False when the journal cannot be made.
bool addrSpcStartJournal(TKVAddrSpace* space, const std::string& drawingName);
// Whether anything was written into the space since its last commit.
bool addrSpcCommitDue(const TKVAddrSpace* space);
// Every dirty page is written and the working file, its header brought up
// to date by the caller first, becomes the state a crash leaves: the
// journal's kept images are dropped. `unsaved`: it differs from the drawing
// file. Raises the flush's database error when a page cannot be written.
bool addrSpcCommit(TKVAddrSpace* space, bool unsaved);

bool addrSpcValid(const TKVAddrSpace* space, lgl_addr addr);
// Makes a page resident and gives its frame; error 36 when it cannot.
void addrSpcLoadPage(TKVAddrSpace* space, int32_t page, uint8_t*& frame, bool forWrite);
bool addrSpcAllocSlot(TKVAddrSpace* space, lgl_addr& addr);
// Up to n slots (n >= 1) into out, the ones that n calls of addrSpcAllocSlot
// would give in turn as long as they stay on the first one's page; the
// count given, 0 when not even one could be had. A chain of several blocks
// takes its slots in one pass over the page instead of one search each.
int32_t addrSpcAllocRun(TKVAddrSpace* space, lgl_addr* out, int32_t n);
// Error 18 for an invalid address or a page's header block (offset 0).
void addrSpcFreeSlot(TKVAddrSpace* space, lgl_addr addr);
void addrSpcSlotMark(TKVAddrSpace* space, int32_t page, int32_t slot, bool used);
// Something was written into the space since it last matched its file.
bool addrSpcModified(const TKVAddrSpace* space);
// The space now matches its file (after opening or saving).
void addrSpcMarkSaved(TKVAddrSpace* space);

// The 64 bytes of the block at addr; valid only until the next call that may
// load a page. Errors 9 (nil page), 10 (page outside the table), 19 (bad
// offset), 36 (the page cannot be loaded).
uint8_t* addrSpcPtrSlow(TKVAddrSpace* space, lgl_addr addr, bool forWrite);
// Marks a resident frame referenced, and dirty when forWrite.
void addrSpcMarkFrame(TKVAddrSpace* space, int32_t frame, bool forWrite);
// Notes a write into a page of the table.
inline void addrSpcStamp(TKVAddrSpace& space, int32_t page) {
  space.pages[static_cast<size_t>(page)].written = ++space.writeClock;
}
inline uint8_t* addrSpcPtr(TKVAddrSpace* space, lgl_addr addr, bool forWrite) {
  if (space && addr.page >= 0 && addr.page < space->pageCount && addr.offset >= 0 &&
      addr.offset < kPageSize && (addr.offset & (kBlockSize - 1)) == 0) {
    if (forWrite) addrSpcStamp(*space, addr.page);
    const int32_t f = space->pages[static_cast<size_t>(addr.page)].frame;
    if (f >= 0) {
      const size_t i = static_cast<size_t>(f);
      if (space->frameRef[i] != space->refEpoch || (forWrite && !space->frameDirty[i]))
        addrSpcMarkFrame(space, f, forWrite);
      return space->frames[i] + addr.offset;
    }
  }
  return addrSpcPtrSlow(space, addr, forWrite);
}

// Where page q's bytes lie without loading it: its frame, the mapping of
// the file or the stream the space reads in place; null when none shows
// it. It raises nothing and changes no mark.
inline const uint8_t* addrSpcPageBytes(const TKVAddrSpace* space, int32_t q) {
  if (q < 0 || q >= space->pageCount) return nullptr;
  if (const int32_t f = space->pages[static_cast<size_t>(q)].frame; f >= 0) return space->frames[static_cast<size_t>(f)];
  const size_t end = (static_cast<size_t>(q) + 1) * kPageSize;
  if (space->fileView && end <= space->fileViewBytes) return space->fileView + end - kPageSize;
  if (space->viewsStream && space->stream && end <= space->stream->Bytes().size())
    return space->stream->Bytes().data() + end - kPageSize;
  return nullptr;
}

// The active drawing's symbol-table anchor (zeros when none is active).
void sym_anchor(uint8_t (&anchor)[36]);

// Zero-filled memory; ok false and nullptr when it cannot be had.
void* GlobalAllocLocked(size_t size, bool& ok);
void GlobalFreeLocked(void* block);

// Opens a working file for reading and writing, read-only when it is
// read-only or cannot be opened otherwise; -1 when it cannot be opened.
int32_t File_Open(const std::string& name);

}  // namespace krvn

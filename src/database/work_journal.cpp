#include "database/work_journal.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/writable_file_view.h"

namespace krvn {

namespace {

constexpr int64_t kPage = 8192;
constexpr char kMagic[8] = {'K', 'R', 'V', 'N', 'J', 'N', 'L', '3'};
// Journals that builds before this one left: without the working file's
// identity, their images summed by the sum below (2) or by CRC-32 (1).
constexpr char kMagicNoIdentity[8] = {'K', 'R', 'V', 'N', 'J', 'N', 'L', '2'};
constexpr char kMagicCrc[8] = {'K', 'R', 'V', 'N', 'J', 'N', 'L', '1'};
constexpr uint32_t kEntryMark = 0x4A504147;  // "GAPJ"
constexpr int32_t kFlagUnsaved = 1;
constexpr int32_t kFlagBroken = 2;
constexpr int64_t kCutAbove = int64_t{64} << 20;
// The room the journal's mapping starts with (about 30 images), and the
// most it grows by at once (about 500): a small command's commit keeps a
// few images, and a drawing that is only looked at should not set aside
// megabytes of disk.
constexpr int64_t kFirstRoom = int64_t{256} << 10;
constexpr int64_t kMostGrowth = int64_t{4} << 20;

// The journal's head, at its start: which commit the images below belong
// to, the page count of that commit, the drawing the working file is of,
// and which file the working file is. A purge in place puts another file
// under the working file's name; killed before that file's own journal
// replaces this one, the images of the old file must not be written into
// it. 0, 0 before the first commit (a copy not settled yet is not that file).
struct Head {
  char magic[8];
  uint32_t generation;
  int32_t committedPages;
  int32_t flags;
  int32_t nameLength;
  uint64_t device;
  uint64_t number;
  char name[472];
};
static_assert(sizeof(Head) == 512);

// The head as builds before the identity wrote it.
struct HeadNoIdentity {
  char magic[8];
  uint32_t generation;
  int32_t committedPages;
  int32_t flags;
  int32_t nameLength;
  char name[488];
};
static_assert(sizeof(HeadNoIdentity) == 512);

// Each kept image: its page, the commit it belongs to, and a check sum over
// both and the image, so that an image cut short by the crash is known.
struct Entry {
  uint32_t mark;
  uint32_t generation;
  int32_t page;
  uint32_t sum;
};
static_assert(sizeof(Entry) == 16);
constexpr int64_t kEntrySize = static_cast<int64_t>(sizeof(Entry)) + kPage;

uint32_t CrcSumOf(uint32_t generation, int32_t page, const unsigned char* image) {
  uLong c = crc32(0L, Z_NULL, 0);
  c = crc32(c, reinterpret_cast<const Bytef*>(&generation), sizeof generation);
  c = crc32(c, reinterpret_cast<const Bytef*>(&page), sizeof page);
  c = crc32(c, image, static_cast<uInt>(kPage));
  return static_cast<uint32_t>(c);
}

// The sum only has to tell an image the crash cut short, or one left from
// another commit, from a whole one: no disk damage to find. Running sums of
// the image's words and of those sums (Fletcher's form), four words abreast
// so that they keep pace with the copy, do that at a tenth of a CRC's time,
// which was a third of a small command's commit.
uint32_t SumOf(uint32_t generation, int32_t page, const unsigned char* image) {
  uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0, b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  for (int64_t at = 0; at < kPage; at += 32) {
    uint64_t w[4];
    std::memcpy(w, image + at, sizeof w);
    a0 += w[0];
    a1 += w[1];
    a2 += w[2];
    a3 += w[3];
    b0 += a0;
    b1 += a1;
    b2 += a2;
    b3 += a3;
  }
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t h = (uint64_t{generation} << 32 | static_cast<uint32_t>(page)) * kMix;
  for (const uint64_t v : {a0, b0, a1, b1, a2, b2, a3, b3}) h = (h ^ v) * kMix;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Adds the time of its scope to a count of nanoseconds.
class Timed {
 public:
  explicit Timed(int64_t& ns) : ns_(ns), start_(std::chrono::steady_clock::now()) {}
  ~Timed() {
    ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  Timed(const Timed&) = delete;
  Timed& operator=(const Timed&) = delete;

 private:
  int64_t& ns_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::string WorkJournalName(const std::string& workFile) { return workFile + ".jnl"; }

std::unique_ptr<WorkJournal> WorkJournal::Start(const std::string& workFile, int32_t committedPages,
                                                const std::string& drawingName) {
  std::unique_ptr<WorkJournal> j(new WorkJournal);
  j->native_ = platform::ToNativePath(WorkJournalName(workFile));
  j->fd_ = platform::OpenFile(j->native_, platform::FileAccess::ReadWrite,
                              platform::kOpenCreate | platform::kOpenTruncate)
               .release();
  if (j->fd_ < 0) return nullptr;
  j->drawingName_ = drawingName;
  j->committedPages_ = std::max(committedPages, 0);
  j->keptWords_ = (static_cast<size_t>(j->committedPages_) + 63) / 64;
  j->keptBits_ = std::make_unique<uint64_t[]>(std::max<size_t>(j->keptWords_, 1));
  j->end_ = sizeof(Head);
  j->entry_.resize(static_cast<size_t>(kEntrySize));
  if (!j->WriteHead()) {
    j->Remove();
    return nullptr;
  }
  return j;
}

WorkJournal::~WorkJournal() {
  ReleaseMap();
  if (fd_ >= 0) platform::CloseDescriptor(fd_);
}

unsigned char* WorkJournal::MappedEntry() {
  if (mapFailed_ || fd_ < 0) return nullptr;
  const int64_t need = end_ + kEntrySize;
  if (static_cast<int64_t>(mapBytes_) < need) {
    const int64_t had = static_cast<int64_t>(mapBytes_);
    ReleaseMap();
    const int64_t grown = std::max({need, kFirstRoom, had + std::min(had, kMostGrowth)});
    const int64_t bytes = (grown + kFirstRoom - 1) / kFirstRoom * kFirstRoom;
    // Reserved, not only sized: a mapping of room the disk cannot give
    // would stop the program at the first image put there.
    if (platform::ReserveFileSpace(fd_, bytes) == 0)
      map_ = platform::MapFileForWriting(fd_, static_cast<size_t>(bytes));
    if (!map_) {
      mapFailed_ = true;
      return nullptr;
    }
    mapBytes_ = static_cast<size_t>(bytes);
  }
  return map_ + end_;
}

void WorkJournal::ReleaseMap() {
  platform::ReleaseWritableView(map_, mapBytes_);
  map_ = nullptr;
  mapBytes_ = 0;
}

bool WorkJournal::WriteHead() {
  Head h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.generation = generation_;
  h.committedPages = committedPages_;
  h.flags = (unsaved_ ? kFlagUnsaved : 0) | (broken_ ? kFlagBroken : 0);
  h.device = device_;
  h.number = number_;
  const size_t n = std::min(drawingName_.size(), sizeof h.name);
  h.nameLength = static_cast<int32_t>(n);
  std::memcpy(h.name, drawingName_.data(), n);
  // One write of less than a page: a process that ends meets it whole or
  // not at all.
  const platform::IoResult r = platform::WriteFullAt(fd_, &h, sizeof h, 0);
  return r.error == 0 && r.bytes == static_cast<int64_t>(sizeof h);
}

bool WorkJournal::BeforeWrite(int workFd, int64_t pos, int64_t n, const void* data, const uint8_t* view,
                              size_t viewBytes) {
  if (fd_ < 0 || broken_ || n <= 0) return true;
  const int64_t first = pos / kPage;
  const int64_t last = std::min<int64_t>((pos + n - 1) / kPage, committedPages_ - 1);
  // One whole page of the last commit that the write would give its own
  // bytes again (a header record or a chain rewritten as it was): nothing
  // to keep, nothing to write.
  const bool wholePage = data && n == kPage && pos % kPage == 0 && first == last;
  for (int64_t page = first; page <= last; ++page) {
    uint64_t& word = keptBits_[static_cast<size_t>(page / 64)];
    const uint64_t bit = uint64_t{1} << (page % 64);
    if (word & bit) continue;
    const Timed timed(keepingNs_);
    unsigned char* mapped = MappedEntry();
    unsigned char* image = entry_.data() + sizeof(Entry);
    const unsigned char* source = image;
    bool kept = false;
    // The file's mapping shows the page as the file holds it: no read.
    if (view && static_cast<size_t>((page + 1) * kPage) <= viewBytes) {
      source = view + page * kPage;
      if (wholePage && std::memcmp(source, data, static_cast<size_t>(kPage)) == 0) return false;
      kept = true;
    } else {
      const platform::IoResult read = platform::ReadFullAt(workFd, image, static_cast<size_t>(kPage), page * kPage);
      kept = read.error == 0 && read.bytes == kPage;
      if (kept && wholePage && std::memcmp(image, data, static_cast<size_t>(kPage)) == 0) return false;
    }
    if (kept) {
      const int32_t at = static_cast<int32_t>(page);
      if (mapped) {
        // The image goes straight where it is kept, its head after it:
        // until the head is whole the entry reads as the end of the
        // journal. Summed after the copy, the image is read from the
        // cache. A page of the mapping that the file no longer gives (a
        // disk error, the file cut shorter) fails the copy as a failed
        // write would; the next commit maps its room anew.
        kept = platform::CopyGuarded(mapped + sizeof(Entry), source, static_cast<size_t>(kPage));
        if (kept) {
          const Entry e{kEntryMark, generation_, at, SumOf(generation_, at, source)};
          kept = platform::CopyGuarded(mapped, &e, sizeof e);
        }
        if (!kept) ReleaseMap();
      } else {
        if (source != image) std::memcpy(image, source, static_cast<size_t>(kPage));
        const Entry e{kEntryMark, generation_, at, SumOf(generation_, at, image)};
        std::memcpy(entry_.data(), &e, sizeof e);
        const platform::IoResult wrote = platform::WriteFullAt(fd_, entry_.data(), entry_.size(), end_);
        kept = wrote.error == 0 && wrote.bytes == kEntrySize;
      }
    }
    if (!kept) {
      broken_ = true;
      WriteHead();
      return true;
    }
    end_ += kEntrySize;
    ++kept_;
    word |= bit;
  }
  return true;
}

bool WorkJournal::Commit(int32_t pages, bool unsaved, int workFd) {
  if (fd_ < 0) return false;
  // Taken at each commit, from the file the store writes: until its first
  // write a working file still being copied is an empty file that the copy
  // later replaces under the same name.
  const uint64_t oldDevice = device_, oldNumber = number_;
  platform::FileStatus st;
  if (workFd >= 0 && platform::StatusOfFile(workFd, st) == 0) {
    device_ = st.device;
    number_ = st.number;
  }
  const uint32_t previous = generation_;
  const bool wasBroken = broken_;
  ++generation_;
  unsaved_ = unsaved;
  broken_ = false;
  const int32_t oldPages = committedPages_;
  committedPages_ = std::max(pages, 0);
  if (!WriteHead()) {
    generation_ = previous;
    broken_ = wasBroken;
    device_ = oldDevice;
    number_ = oldNumber;
    committedPages_ = oldPages;
    return false;
  }
  // The images of the older commit no longer count: the next ones are
  // written over them, and a reader stops at the first of an older commit.
  // Cutting the file at every commit would cost a third of a small
  // command's commit; it is cut only once it has grown large.
  if (end_ > kCutAbove) {
    ReleaseMap();
    platform::SetFileSize(fd_, sizeof(Head));
  }
  end_ = sizeof(Head);
  mapFailed_ = false;
  kept_ = 0;
  keepingNs_ = 0;
  const size_t words = (static_cast<size_t>(committedPages_) + 63) / 64;
  if (words > keptWords_ || !keptBits_) {
    keptWords_ = words;
    keptBits_ = std::make_unique<uint64_t[]>(std::max<size_t>(keptWords_, 1));
  } else {
    std::fill_n(keptBits_.get(), keptWords_, uint64_t{0});
  }
  return true;
}

void WorkJournal::Rename(const std::string& drawingName) {
  drawingName_ = drawingName;
  if (fd_ >= 0) WriteHead();
}

void WorkJournal::Remove() {
  ReleaseMap();
  if (fd_ >= 0) platform::CloseDescriptor(fd_);
  fd_ = -1;
  platform::RemoveNativeFile(native_);
}

JournalRollBack RollBackWorkFile(const std::string& workFile, WorkJournalFacts& facts) {
  facts = WorkJournalFacts();
  const std::string native = platform::ToNativePath(WorkJournalName(workFile));
  JournalRollBack result = JournalRollBack::None;
  {
    const platform::FileDescriptor j = platform::OpenFile(native, platform::FileAccess::ReadWrite);
    if (!j.valid()) return JournalRollBack::None;
    Head h{};
    const platform::IoResult r = platform::ReadFullAt(j.get(), &h, sizeof h, 0);
    const bool whole = r.error == 0 && r.bytes == static_cast<int64_t>(sizeof h);
    const bool crcSums = whole && std::memcmp(h.magic, kMagicCrc, sizeof kMagicCrc) == 0;
    const bool older = crcSums || (whole && std::memcmp(h.magic, kMagicNoIdentity, sizeof kMagicNoIdentity) == 0);
    if (!whole || (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 && !older)) {
      // A head never written whole: the journal was being made, and the
      // working file was still the copy it started from.
      platform::RemoveNativeFile(native);
      return JournalRollBack::None;
    }
    std::string named;
    if (older) {
      HeadNoIdentity o;
      std::memcpy(&o, &h, sizeof o);
      named.assign(o.name, static_cast<size_t>(std::clamp<int32_t>(o.nameLength, 0, sizeof o.name)));
      h.device = h.number = 0;
    } else {
      named.assign(h.name, static_cast<size_t>(std::clamp<int32_t>(h.nameLength, 0, sizeof h.name)));
    }
    if (h.device != 0 || h.number != 0) {
      platform::FileStatus st;
      if (platform::StatusOfPath(platform::ToNativePath(workFile), st) == 0 &&
          (st.device != h.device || st.number != h.number)) {
        // Another file took the working file's name (a purge in place
        // killed before the new file's journal was made): that file was
        // written whole before it took the name, and these images are not
        // of it. The drawing is still the one the head names.
        facts.drawingName = named;
        platform::RemoveNativeFile(native);
        return JournalRollBack::None;
      }
    }
    facts.drawingName = named;
    facts.unsaved = (h.flags & kFlagUnsaved) != 0;
    if (h.flags & kFlagBroken) {
      result = JournalRollBack::Broken;
    } else {
      const platform::FileDescriptor w =
          platform::OpenFile(platform::ToNativePath(workFile), platform::FileAccess::ReadWrite);
      if (!w.valid()) return JournalRollBack::Broken;
      std::vector<unsigned char> entry(static_cast<size_t>(kEntrySize));
      bool whole = true;
      for (int64_t at = sizeof(Head);; at += kEntrySize) {
        const platform::IoResult e = platform::ReadFullAt(j.get(), entry.data(), entry.size(), at);
        if (e.error != 0 || e.bytes != kEntrySize) break;  // the end, or an image the crash cut
        Entry head;
        std::memcpy(&head, entry.data(), sizeof head);
        const unsigned char* image = entry.data() + sizeof(Entry);
        // Images of an older commit, left where the journal was not cut.
        if (head.mark != kEntryMark || head.generation != h.generation ||
            head.sum != (crcSums ? CrcSumOf : SumOf)(head.generation, head.page, image))
          break;
        if (head.page < 0 || head.page >= h.committedPages) continue;
        const platform::IoResult put = platform::WriteFullAt(w.get(), image, static_cast<size_t>(kPage), head.page * kPage);
        if (put.error != 0 || put.bytes != kPage) whole = false;
      }
      if (platform::SetFileSize(w.get(), static_cast<int64_t>(h.committedPages) * kPage) != 0) whole = false;
      if (whole) platform::FlushToDisk(w.get());
      result = whole ? JournalRollBack::Restored : JournalRollBack::Broken;
      // The images are in the working file now. The head stays, and with
      // it what it says of the working file, until the file itself is
      // dealt with: a start that ends while the user is asked finds both
      // as they were (images written back twice give the same file).
      if (whole) platform::SetFileSize(j.get(), sizeof h);
    }
  }
  return result;
}

}  // namespace krvn

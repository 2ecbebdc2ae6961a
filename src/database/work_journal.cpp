#include "database/work_journal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int64_t kPage = 8192;
constexpr char kMagic[8] = {'K', 'R', 'V', 'N', 'J', 'N', 'L', '1'};
constexpr uint32_t kEntryMark = 0x4A504147;  // "GAPJ"
constexpr int32_t kFlagUnsaved = 1;
constexpr int32_t kFlagBroken = 2;
constexpr int64_t kCutAbove = int64_t{64} << 20;

// The journal's head, at its start: which commit the images below belong
// to, the page count of that commit, and the drawing the working file is of.
struct Head {
  char magic[8];
  uint32_t generation;
  int32_t committedPages;
  int32_t flags;
  int32_t nameLength;
  char name[488];
};
static_assert(sizeof(Head) == 512);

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

uint32_t SumOf(uint32_t generation, int32_t page, const unsigned char* image) {
  uLong c = crc32(0L, Z_NULL, 0);
  c = crc32(c, reinterpret_cast<const Bytef*>(&generation), sizeof generation);
  c = crc32(c, reinterpret_cast<const Bytef*>(&page), sizeof page);
  c = crc32(c, image, static_cast<uInt>(kPage));
  return static_cast<uint32_t>(c);
}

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
  if (!j->WriteHead()) {
    j->Remove();
    return nullptr;
  }
  return j;
}

WorkJournal::~WorkJournal() {
  if (fd_ >= 0) platform::CloseDescriptor(fd_);
}

bool WorkJournal::WriteHead() {
  Head h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.generation = generation_;
  h.committedPages = committedPages_;
  h.flags = (unsaved_ ? kFlagUnsaved : 0) | (broken_ ? kFlagBroken : 0);
  const size_t n = std::min(drawingName_.size(), sizeof h.name);
  h.nameLength = static_cast<int32_t>(n);
  std::memcpy(h.name, drawingName_.data(), n);
  // One write of less than a page: a process that ends meets it whole or
  // not at all.
  const platform::IoResult r = platform::WriteFullAt(fd_, &h, sizeof h, 0);
  return r.error == 0 && r.bytes == static_cast<int64_t>(sizeof h);
}

void WorkJournal::BeforeWrite(int workFd, int64_t pos, int64_t n, const uint8_t* view, size_t viewBytes) {
  if (fd_ < 0 || broken_ || n <= 0) return;
  const int64_t first = pos / kPage;
  const int64_t last = std::min<int64_t>((pos + n - 1) / kPage, committedPages_ - 1);
  std::vector<unsigned char> entry;
  for (int64_t page = first; page <= last; ++page) {
    uint64_t& word = keptBits_[static_cast<size_t>(page / 64)];
    const uint64_t bit = uint64_t{1} << (page % 64);
    if (word & bit) continue;
    entry.resize(static_cast<size_t>(kEntrySize));
    unsigned char* image = entry.data() + sizeof(Entry);
    bool kept = false;
    // The file's mapping shows the page as the file holds it: no read.
    if (view && static_cast<size_t>((page + 1) * kPage) <= viewBytes) {
      std::memcpy(image, view + page * kPage, static_cast<size_t>(kPage));
      kept = true;
    } else {
      const platform::IoResult read = platform::ReadFullAt(workFd, image, static_cast<size_t>(kPage), page * kPage);
      kept = read.error == 0 && read.bytes == kPage;
    }
    if (kept) {
      const Entry e{kEntryMark, generation_, static_cast<int32_t>(page),
                    SumOf(generation_, static_cast<int32_t>(page), image)};
      std::memcpy(entry.data(), &e, sizeof e);
      const platform::IoResult wrote = platform::WriteFullAt(fd_, entry.data(), entry.size(), end_);
      kept = wrote.error == 0 && wrote.bytes == kEntrySize;
    }
    if (!kept) {
      broken_ = true;
      WriteHead();
      return;
    }
    end_ += kEntrySize;
    ++kept_;
    word |= bit;
  }
}

bool WorkJournal::Commit(int32_t pages, bool unsaved) {
  if (fd_ < 0) return false;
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
    committedPages_ = oldPages;
    return false;
  }
  // The images of the older commit no longer count: the next ones are
  // written over them, and a reader stops at the first of an older commit.
  // Cutting the file at every commit would cost a third of a small
  // command's commit; it is cut only once it has grown large.
  if (end_ > kCutAbove) platform::SetFileSize(fd_, sizeof(Head));
  end_ = sizeof(Head);
  kept_ = 0;
  keptWords_ = (static_cast<size_t>(committedPages_) + 63) / 64;
  keptBits_ = std::make_unique<uint64_t[]>(std::max<size_t>(keptWords_, 1));
  return true;
}

void WorkJournal::Rename(const std::string& drawingName) {
  drawingName_ = drawingName;
  if (fd_ >= 0) WriteHead();
}

void WorkJournal::Remove() {
  if (fd_ >= 0) platform::CloseDescriptor(fd_);
  fd_ = -1;
  platform::RemoveNativeFile(native_);
}

JournalRollBack RollBackWorkFile(const std::string& workFile, WorkJournalFacts& facts) {
  facts = WorkJournalFacts();
  const std::string native = platform::ToNativePath(WorkJournalName(workFile));
  JournalRollBack result = JournalRollBack::None;
  {
    const platform::FileDescriptor j = platform::OpenFile(native, platform::FileAccess::Read);
    if (!j.valid()) return JournalRollBack::None;
    Head h{};
    const platform::IoResult r = platform::ReadFullAt(j.get(), &h, sizeof h, 0);
    if (r.error != 0 || r.bytes != static_cast<int64_t>(sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
      // A head never written whole: the journal was being made, and the
      // working file was still the copy it started from.
      platform::RemoveNativeFile(native);
      return JournalRollBack::None;
    }
    facts.drawingName.assign(h.name, static_cast<size_t>(std::clamp<int32_t>(h.nameLength, 0, sizeof h.name)));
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
            head.sum != SumOf(head.generation, head.page, image))
          break;
        if (head.page < 0 || head.page >= h.committedPages) continue;
        const platform::IoResult put = platform::WriteFullAt(w.get(), image, static_cast<size_t>(kPage), head.page * kPage);
        if (put.error != 0 || put.bytes != kPage) whole = false;
      }
      if (platform::SetFileSize(w.get(), static_cast<int64_t>(h.committedPages) * kPage) != 0) whole = false;
      if (whole) platform::FlushToDisk(w.get());
      result = whole ? JournalRollBack::Restored : JournalRollBack::Broken;
    }
  }
  if (result == JournalRollBack::Restored || result == JournalRollBack::Broken) platform::RemoveNativeFile(native);
  return result;
}

}  // namespace krvn

// The journal that keeps a working file whole across a crash. Between two
// commits the store writes pages into the working file as its page ring
// evicts them, so a program that ends in the middle of that (a crash, a
// kill) leaves pages of two states side by side, and no header that fits
// them all. Before a page of the last committed state is first overwritten,
// its committed image goes into the journal beside the working file; a
// commit, once every dirty page and the header are in the working file,
// drops those images by one small write of the journal's head. What a
// left-over working file held at its last commit is therefore always its
// pages with the journal's images written back over them, cut to the page
// count of that commit.
//
// The journal's writes reach the system before the working file's page
// does, which is all that a process ending needs; a power cut may lose what
// the system had not written to the disk yet. The images go into a shared
// mapping of room reserved in the journal file: that puts them in the
// system's copy of the file as a write would, at a fraction of a write's
// cost, which was most of the journal's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace krvn {

class WorkJournal {
 public:
  // Starts the journal of a working file (program path) whose first
  // `committedPages` pages hold the drawing as it stands (a copy of the
  // drawing file, or nothing yet); `drawingName` is the drawing it belongs
  // to. nullptr when the journal cannot be made: the working file is then
  // kept as before, without it.
  static std::unique_ptr<WorkJournal> Start(const std::string& workFile, int32_t committedPages,
                                            const std::string& drawingName);
  ~WorkJournal();
  WorkJournal(const WorkJournal&) = delete;
  WorkJournal& operator=(const WorkJournal&) = delete;

  // Before bytes [pos, pos + n) of the working file (descriptor workFd) are
  // written: the committed image of each page among them that has none in
  // the journal yet is read and kept. A journal that cannot keep one
  // marks itself broken, so that no one trusts the working file after a
  // crash until the next commit; the write goes ahead either way.
  // The working file's read mapping, where there is one, gives the images
  // without a read. False when the write may be left out: `data`, one whole
  // page, is what the file holds there since the last commit.
  bool BeforeWrite(int workFd, int64_t pos, int64_t n, const void* data = nullptr, const uint8_t* view = nullptr,
                   size_t viewBytes = 0);
  // The working file holds the drawing whole in its first `pages` pages;
  // `unsaved` says whether that differs from the drawing file. False when
  // the journal's head cannot be written (the previous commit stands).
  // `workFd`, the working file's descriptor, tells the journal which file
  // it is of: a journal found beside another file under that name (one put
  // there by a purge in place) is not applied to it.
  bool Commit(int32_t pages, bool unsaved, int workFd = -1);
  // The drawing now has another name (Save As).
  void Rename(const std::string& drawingName);
  const std::string& DrawingName() const { return drawingName_; }
  // The working file is being deleted: its journal goes too.
  void Remove();

  // Images kept since the last commit, and the time their keeping took
  // (benchmarks, tests).
  int32_t KeptPages() const { return kept_; }
  int64_t KeepingNanoseconds() const { return keepingNs_; }

 private:
  WorkJournal() = default;
  bool WriteHead();
  // Where the entry at end_ goes in the journal's mapping, the room for it
  // reserved and mapped first; nullptr when there is none (the entry is
  // then written through the descriptor).
  unsigned char* MappedEntry();
  void ReleaseMap();

  int fd_ = -1;
  std::string native_;
  std::string drawingName_;
  // The working file's identity (device and file number) as of the last
  // commit; 0, 0 before the first.
  uint64_t device_ = 0;
  uint64_t number_ = 0;
  uint32_t generation_ = 0;
  int32_t committedPages_ = 0;
  bool unsaved_ = false;
  bool broken_ = false;
  int64_t end_ = 0;
  int32_t kept_ = 0;
  int64_t keepingNs_ = 0;
  // One entry as it is written: its head, then the image.
  std::vector<unsigned char> entry_;
  // One bit a committed page: its image is in the journal.
  std::unique_ptr<uint64_t[]> keptBits_;
  size_t keptWords_ = 0;
  // The journal file's first mapBytes_ bytes, reserved and mapped for
  // writing; mapFailed_ until the next commit once they could not be.
  unsigned char* map_ = nullptr;
  size_t mapBytes_ = 0;
  bool mapFailed_ = false;
};

// The journal's name beside a working file.
std::string WorkJournalName(const std::string& workFile);

enum class JournalRollBack {
  None,      // no journal: the working file is as it was left
  Restored,  // the working file holds its last committed state again
  Broken,    // the journal could not keep up: the working file is not whole
};

struct WorkJournalFacts {
  std::string drawingName;  // "" when no journal named one
  bool unsaved = false;     // the committed state differs from the drawing file
};

// Brings a left-over working file back to its last commit and cuts its
// journal to the head, which goes with the working file (removed or moved
// by the caller); what the journal said of it in `facts`.
JournalRollBack RollBackWorkFile(const std::string& workFile, WorkJournalFacts& facts);

}  // namespace krvn

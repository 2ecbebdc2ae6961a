// The first blocks of many entity records, copied out of the store ahead
// of a walk that reads the records one by one in an order known before it
// starts (the layers' entities as a walk in file order found them). In a
// large drawing a layer's next record nearly always lies on another page,
// so the walk's thread spends most of its time waiting on memory and
// taking the page through the store's frames; threads of their own take
// that wait while it draws. They read only where the file's mapping shows
// the pages, and copies of the few pages frames of their own hold, taken
// before they start; nothing they do touches the store.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/kept_lines.h"
#include "database/pages_shown.h"

namespace krvn {

// From this many records on, a walk has them gathered; tests lower it.
extern int32_t record_gather_from;

// Records walks took gathered since start-up.
int64_t RecordsGathered();

class RecordGather {
 public:
  // A line's record: its head and its kind block.
  static constexpr int32_t kBlocks = kEntHeaderBlocks + 1;
  // What a line's record reads as: the head and the line's part, the
  // bytes of an EntRecord ReadEntityRecord sets for a line.
  static constexpr size_t kLineBytes = kEntHeaderSize + sizeof(EntLine);
  // Aligned to the processor's cache lines, and what the walk reads of it
  // first: each line of it the walk's thread reads comes from another
  // core's cache.
  struct alignas(64) Record {
    int32_t count;  // the blocks of the chain that could be taken, from its first
    // A line's record, read by the gathering thread: line holds it in place
    // of the blocks. Reading a record took the walk's thread half its time.
    bool read;
    // The line's matrix is the identity, left out of line: the bytes after
    // it follow on at its place, two cache lines fewer of the six.
    bool identity;
    union {
      uint8_t blocks[kBlocks][kBlockSize];
      uint8_t line[kLineBytes];
    };
  };

  // The record at addr as ent_getin reads it from r's blocks; a line's,
  // read by the gathering thread, taken as that left it.
  static bool Read(const Record& r, EntRecord& e, TKVAddrSpace* space, lgl_addr addr);

  // Gathers the records at chains[0], then chains[1] and so on (which
  // must outlive it), when the space's pages are mapped from a file, the
  // records are at least record_gather_from and a thread can be had;
  // otherwise it stays off. From (chain, at) on: a walk that goes on where
  // an earlier one stopped asks for none before. The lines kept (by chains'
  // places, outliving it) are read from there: those are not gathered, and
  // the records are counted without them.
  RecordGather(TKVAddrSpace* space, const std::vector<std::vector<lgl_addr>>& chains, size_t chain = 0,
               size_t at = 0, const KeptLines* kept = nullptr);
  ~RecordGather();
  RecordGather(const RecordGather&) = delete;
  RecordGather& operator=(const RecordGather&) = delete;

  bool on() const { return !threads_.empty(); }

  // The space's write clock moved from before to after by writes of records
  // that hold no entity (the header, the layers, the line types a commit
  // writes): what the gathers on it read still holds.
  static void NoEntityWritten(const TKVAddrSpace* space, uint64_t before, uint64_t after);
  // The space was marked saved, its saved clock moving from before to
  // after, by a commit that wrote the working file alone: the drawing's own
  // file, which a gather may be reading, is as it was. A save writes that
  // file, and stops the gathers reading it.
  static void FileUnchanged(const TKVAddrSpace* space, uint64_t before, uint64_t after);

  // The gathered blocks of chains[chain][i], to be read with ent_getin's
  // given blocks; null when gathering is off, none could be taken, or the
  // store was written or its file saved since the gather began (what the
  // threads read may then be stale). Asking for a record gives up every
  // one before it, in its chain and the chains before: the walk never goes
  // back.
  const Record* At(size_t chain, size_t i);
  // Asks the processor for chains[chain][i]'s record where a gathering
  // thread leaves it, a few ahead of the one read: it lies in another
  // core's cache. A hint: it waits for nothing and reads nothing.
  void Prefetch(size_t chain, size_t i) const;

 private:
  struct Chunk;
  void Run();
  void Fill(Chunk& chunk, size_t c);
  const uint8_t* Block(lgl_addr a) const;

  TKVAddrSpace* space_;
  const std::vector<std::vector<lgl_addr>>& chains_;
  const KeptLines* kept_ = nullptr;
  std::vector<size_t> starts_;  // of each chain in the records of all, and their count
  FileShown shown_;
  uint64_t clock_ = 0;
  PagesForThreads view_;
  size_t chunks_ = 0;
  std::unique_ptr<Chunk[]> ring_;
  size_t ringSize_ = 0;
  std::atomic<size_t> claimed_{0};
  std::atomic<size_t> given_up_{0};  // chunks before this one are no longer asked for
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace krvn

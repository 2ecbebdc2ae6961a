// Where threads of the store's own may read a drawing's pages while the
// thread that owns the store reads and draws on: the mapping of the
// drawing's own file, and copies of the few pages frames of their own hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

struct TKVAddrSpace;

// Where the pages of a drawing whose working file is still being copied
// are shown: the mapping of the drawing's own file, which nothing writes
// into while the space lives (a write goes into a frame of its own, and
// into the working file), and which the space keeps mapped once the copy
// settled. The file's first `bytes`; none when the space reads elsewhere.
struct FileShown {
  const uint8_t* base = nullptr;
  size_t bytes = 0;
  uint64_t savedClock = 0;  // a save writes the drawing's file
};

FileShown ShownFromFile(const TKVAddrSpace* space);

// Whether the file's mapping a walk read still shows what it showed then.
bool StillShown(const TKVAddrSpace* space, const FileShown& f);

// After threads of their own read the drawing's own file (shown) and are
// done: where the working file's copy settled meanwhile, the settling
// dropped that file's pages from the program's memory, and those the
// threads read since would stay there beside the same pages of the working
// file, the size of the drawing again. They are dropped once more.
void DropPagesReadSinceSettled(const TKVAddrSpace* space, const FileShown& shown);

// Where threads of their own may read the pages while the store's thread
// reads on: the drawing's own file while its working file is still being
// copied (ShownFromFile); else the working file's mapping, which shows a
// page otherwise than the store only once a write reached it, and every
// such write moves the space's write clock and the page's written mark:
// what the threads read is the store's while neither moved. None for a
// space on a stream.
FileShown ShownToThreads(const TKVAddrSpace* space);

// Each of the first `pages` pages as it shows now, for a thread that reads
// it while nothing is written: where the file shows it, or a copy of the
// frame that holds it otherwise (written, or not shown where the file holds
// it); null for a page that does not exist. The pages lie in shown's file.
struct PagesForThreads {
  std::vector<const uint8_t*> shows;
  std::vector<std::unique_ptr<uint8_t[]>> copies;
};
void ShowPagesToThreads(const TKVAddrSpace* space, const FileShown& shown, int32_t pages, PagesForThreads& out);
// The block at a where StoredBlockRead would read it, as the threads see
// the pages: a used slot, null otherwise.
const uint8_t* ShownBlock(const PagesForThreads& view, lgl_addr a);

}  // namespace krvn

#include "database/pages_shown.h"

#include <algorithm>
#include <cstring>

#include "database/address_space.h"

namespace krvn {

FileShown ShownFromFile(const TKVAddrSpace* space) {
  FileShown f;
  if (space && space->pending && space->fileView && !space->onStream) {
    f.base = space->fileView;
    f.bytes = space->fileViewBytes;
    f.savedClock = space->savedClock;
  }
  return f;
}

bool StillShown(const TKVAddrSpace* space, const FileShown& f) {
  if (!f.base || space->savedClock != f.savedClock) return false;
  if (space->fileView == f.base) return f.bytes <= space->fileViewBytes;
  return space->settledView == f.base && f.bytes <= space->settledViewBytes;
}

FileShown ShownToThreads(const TKVAddrSpace* space) {
  FileShown f = ShownFromFile(space);
  if (f.base || !space || !space->fileView || space->onStream) return f;
  f.base = space->fileView;
  f.bytes = space->fileViewBytes;
  f.savedClock = space->savedClock;
  return f;
}

void ShowPagesToThreads(const TKVAddrSpace* space, const FileShown& shown, int32_t pages, PagesForThreads& out) {
  out.shows.assign(static_cast<size_t>(std::max(pages, 0)), nullptr);
  out.copies.clear();
  for (int32_t q = 0; q < pages; ++q) {
    const PageSlot& slot = space->pages[static_cast<size_t>(q)];
    if ((slot.info & kPageExists) == 0) continue;
    const uint8_t* file = shown.base + static_cast<size_t>(q) * kPageSize;
    const uint8_t* frame = slot.frame >= 0 ? space->frames[static_cast<size_t>(slot.frame)] : file;
    if (frame != file) {
      out.copies.emplace_back(new uint8_t[kPageSize]);
      std::memcpy(out.copies.back().get(), frame, kPageSize);
      frame = out.copies.back().get();
    }
    out.shows[static_cast<size_t>(q)] = frame;
  }
}

}  // namespace krvn

#include "database/pages_shown.h"

#include <algorithm>
#include <cstring>

#include "database/address_space.h"
#include "database/byte_fields.h"
#include "platform/mapped_file.h"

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

void DropPagesReadSinceSettled(const TKVAddrSpace* space, const FileShown& shown) {
  if (space && space->settledView && shown.base == space->settledView)
    platform::DropFileViewPages(space->settledView, space->settledViewBytes);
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

const uint8_t* ShownBlock(const PagesForThreads& view, lgl_addr a) {
  const uint32_t offset = static_cast<uint32_t>(a.offset);
  if (static_cast<uint32_t>(a.page) >= view.shows.size() || (offset & ~static_cast<uint32_t>(kPageSize - kBlockSize)) != 0 ||
      (a.page == 0 && offset == 0))
    return nullptr;
  const uint8_t* page = view.shows[static_cast<size_t>(a.page)];
  if (!page) return nullptr;
  const uint32_t slot = offset / kBlockSize;
  if ((Get<uint32_t>(page, static_cast<size_t>(slot / 32) * 4) & (1u << (slot % 32))) == 0) return nullptr;
  return page + offset;
}

}  // namespace krvn

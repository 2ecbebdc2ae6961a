#include "display/first_view_walk.h"

#include <algorithm>
#include <cmath>

#include "database/address_space.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/layer_chain_check.h"
#include "database/layers.h"
#include "display/display_list.h"

namespace krvn {

int32_t first_view_walk_from = 100000;

namespace {

// Reads blocks where the store holds them now, null where a is no used
// slot of a page that can be read. A pointer given holds until the next
// block is asked for: loading a page may take another's frame. The blocks
// of one record mostly share a page, whose frame is then looked up once.
class Blocks {
 public:
  explicit Blocks(TKVAddrSpace* s) : s_(s) {}
  const uint8_t* At(lgl_addr a) {
    const uint32_t offset = static_cast<uint32_t>(a.offset);
    if ((offset & ~static_cast<uint32_t>(kPageSize - kBlockSize)) != 0) return nullptr;
    if (a.page != page_ || !frame_) {
      page_ = a.page;
      frame_ = Frame(a.page);
      if (!frame_) return nullptr;
    }
    if (a.page == 0 && offset == 0) return nullptr;
    const uint32_t slot = offset / kBlockSize;
    if ((Get<uint32_t>(frame_, static_cast<size_t>(slot / 32) * 4) & (1u << (slot % 32))) == 0) return nullptr;
    return frame_ + offset;
  }

 private:
  const uint8_t* Frame(int32_t q) {
    if (q < 0 || q >= s_->pageCount) return nullptr;
    const PageSlot& page = s_->pages[static_cast<size_t>(q)];
    if ((page.info & kPageExists) == 0) return nullptr;
    // A page the open read where the drawing's file shows it has no frame:
    // it is read there too, or loading ten thousand pages for a few lines
    // each would cost the first picture more than the walk.
    if (const uint8_t* p = addrSpcPageBytes(s_, q)) return p;
    return LoadPageQuietly(s_, q);
  }

  TKVAddrSpace* s_;
  int32_t page_ = -1;
  const uint8_t* frame_ = nullptr;
};

// Whether the bare line at a lies clear of the box: its ends, read from its
// kind block, and its overshoot, from its head, keep every piece it draws
// outside. A line that cannot be read so is not clear: the redraw reads it.
bool LineClear(TKVAddrSpace* s, lgl_addr a, Point2D lo, Point2D hi) {
  Blocks blocks(s);
  const uint8_t* b = blocks.At(a);
  if (!b) return false;
  const double overshoot = std::fabs(Get<double>(b, 40));
  lgl_addr link = Get<lgl_addr>(b, 0);
  // The kind block follows the head's four blocks; a link back to the
  // first ends the read as the record's read ends.
  for (int32_t n = 1; n <= kEntHeaderBlocks; ++n) {
    if (eq_lgl_addr(link, a) || !(b = blocks.At(link))) return false;
    link = Get<lgl_addr>(b, 0);
  }
  const double x1 = Get<double>(b, 8), y1 = Get<double>(b, 16);
  const double x2 = Get<double>(b, 32), y2 = Get<double>(b, 40);
  // Comparisons with a value that is not a number are false: such a line is
  // never clear.
  const double r = overshoot;
  if (!(r < 1e300)) return false;
  return std::max(x1, x2) + r < lo.x || std::min(x1, x2) - r > hi.x || std::max(y1, y2) + r < lo.y ||
         std::min(y1, y2) - r > hi.y;
}

}  // namespace

void first_view_box(Point2D lo, Point2D hi, double pixel, Point2D& boxMin, Point2D& boxMax) {
  const double reach = kLineReachPixels * std::fabs(pixel) + std::max(hi.x - lo.x, hi.y - lo.y) / 2;
  boxMin = Point2D{lo.x - reach, lo.y - reach};
  boxMax = Point2D{hi.x + reach, hi.y + reach};
}

bool dl_box_holds_view(const KVDispList& l, Point2D lo, Point2D hi, double pixel) {
  if (l.incomplete != kDLListedBox) return false;
  const double reach = kLineReachPixels * std::fabs(pixel);
  // Comparisons with a value that is not a number are false: no such view
  // is held.
  return lo.x - reach >= l.listed_min.x && lo.y - reach >= l.listed_min.y && hi.x + reach <= l.listed_max.x &&
         hi.y + reach <= l.listed_max.y;
}

bool first_view_box_holds_layers(TKVAddrSpace* space, const std::vector<lgl_addr>& layers, Point2D boxMin,
                                 Point2D boxMax) {
  if (!space) return false;
  for (const lgl_addr a : layers) {
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) return false;
    if (r.entcount == 0) continue;
    const point lo = r.extmin, hi = r.extmax;  // copies: the record is packed
    // Comparisons with a value that is not a number are false: such
    // extents hold nothing.
    if (!(lo.x >= boxMin.x && lo.y >= boxMin.y && hi.x <= boxMax.x && hi.y <= boxMax.y && lo.x <= hi.x &&
          lo.y <= hi.y))
      return false;
  }
  return true;
}

bool first_view_hits(TKVAddrSpace* space, const std::vector<lgl_addr>& layers, Point2D boxMin, Point2D boxMax,
                     std::vector<std::vector<lgl_addr>>& hits, int64_t& leftOut) {
  hits.assign(layers.size(), {});
  leftOut = 0;
  if (!space) return false;
  std::vector<lgl_addr> firsts;
  std::vector<LyrRecord> records(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!ReadLayerRecord(space, layers[i], records[i])) return false;
    const lgl_addr first = records[i].entfirst;  // a copy: the record is packed
    firsts.push_back(first);
  }
  std::vector<int64_t> walked(layers.size(), 0);
  std::vector<lgl_addr> last(layers.size(), NilAddr());
  const std::vector<bool> whole =
      WalkEntityHeadsInFileOrder(space, firsts, [&](size_t i, const EntityHead& h) {
        ++walked[i];
        last[i] = h.addr;
        const bool bare = h.kind == kEntLine && !h.record && isnil(h.atrfirst);
        if (!bare || !LineClear(space, h.addr, boxMin, boxMax))
          hits[i].push_back(h.addr);
        else
          ++leftOut;
        return true;
      }, nullptr, WalkThreads::kOne);
  for (size_t i = 0; i < layers.size(); ++i) {
    const int32_t count = records[i].entcount;
    const lgl_addr entlast = records[i].entlast;
    if (!whole[i] || walked[i] != count || !eq_lgl_addr(last[i], entlast)) {
      hits.assign(layers.size(), {});
      leftOut = 0;
      return false;
    }
  }
  return true;
}

}  // namespace krvn

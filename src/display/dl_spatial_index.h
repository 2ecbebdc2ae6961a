// The boxes of a display list's slots, found by the area they meet: what a
// replay, a pick or a selection inside a small part of a large drawing
// visits instead of every slot.
//
// A box goes into a grid whose cells are several times larger than the box
// (one grid per power of two of the box's size), in the cell of its centre;
// a query looks at the cells that a box meeting the area can have its
// centre in. A grid a query
// would cover with more cells than it holds is read cell by cell instead,
// so a query costs at most what the listed boxes cost. Boxes are kept in
// floats rounded outwards: a box found may lie just outside the area, a box
// meeting it is never missed.
//
// Boxes given to slots not listed before wait (their slots, in one array)
// until the index is next read or a listed slot changes, and then go into
// their cells together, counted by cell or sorted by cell: a walk listing
// millions of boxes then looks up each block once and sizes each cell once,
// instead of searching and growing them for every box.
//
// A cell holds each box beside its slot and the slot's entity, so that a
// query reads its cells in turn and a replay goes from the answer straight
// to the entities: in a list of millions, the boxes by slot and the slots'
// pointers lie far apart, and reading each of them for every entity a
// detail view shows cost the view more than drawing it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/point.h"
#include "display/dl_pool.h"

namespace krvn {

class DLEntity;

// A slot a query found, with the entity it was last given.
struct DLSpatialHit {
  int32_t slot;
  const DLEntity* entity;
};

class DLSpatialIndex {
 public:
  DLSpatialIndex() = default;
  // It keeps pointers into its own grids.
  DLSpatialIndex(const DLSpatialIndex&) = delete;
  DLSpatialIndex& operator=(const DLSpatialIndex&) = delete;
  // Gives the slot this box and entity, replacing what it had; the entity
  // is only kept, to be handed back by the query. A box without extents
  // (min above max) is listed apart and found by every query.
  void Set(int32_t slot, Point2D min, Point2D max, const DLEntity* entity = nullptr);
  void Remove(int32_t slot);
  void Clear();
  // Room for the boxes of slots below n.
  void Reserve(int32_t n);
  // The sizes of the arrays a Reserve(n) of an empty index takes, for
  // dl_large_ahead.
  static std::array<size_t, 3> ReservedArrays(int32_t n);
  // Appends, in ascending order, the slots whose boxes meet [min, max]
  // (edges included) and those listed without extents.
  void Query(Point2D min, Point2D max, std::vector<int32_t>& slots) const;
  // The same slots, each with its entity (appended, ascending by slot).
  void Query(Point2D min, Point2D max, std::vector<DLSpatialHit>& hits) const;
  // True when [min, max] holds every box listed since the last Clear (a
  // query of it would give every slot: the caller walks them all instead).
  bool Covers(Point2D min, Point2D max) const;
  int32_t Count() const { return count_; }
  size_t HeapBytes() const;
  // The box listed for the slot, as kept (rounded outwards); false when
  // the slot is not listed or has no extents.
  bool BoxOf(int32_t slot, Point2D& min, Point2D& max) const;
  // A box holding every box listed since the last Clear; false when none
  // was.
  bool Bounds(Point2D& min, Point2D& max) const;
  // Puts the boxes given since into their cells on a thread of its own
  // while the caller goes on, where a query would put them there first:
  // a million boxes and more take a second. The reads of the boxes
  // (BoxOf, Bounds, Covers, Count) run beside it; every other call waits
  // for it first, and raises what stopped it. Without a thread to be had,
  // the boxes wait for the first query.
  void SettleAside() const;
  // Whether that thread is still at work.
  bool SettlingAside() const {
    return aside_on_.load(std::memory_order_acquire) && !aside_done_.load(std::memory_order_acquire);
  }
  // Waits for that thread; what stopped it is raised here.
  void WaitAside() const {
    if (aside_on_.load(std::memory_order_acquire)) JoinAside();
  }
  bool Settled() const {
    WaitAside();
    return waiting_.empty();
  }
  ~DLSpatialIndex();
  // Gives every listed slot the entity bySlot[slot] (slots beyond count
  // keep theirs): after the records moved.
  void Repoint(const DLEntity* const* bySlot, int32_t count);

 private:
  struct Box {
    float x1, y1, x2, y2;
  };
  // Aligned to four bytes: every listed box has one, and the entity's
  // pointer aligned to eight left four bytes of padding in each.
#pragma pack(push, 4)
  struct Entry {
    Box box;
    int32_t slot;
    const DLEntity* entity;
  };
#pragma pack(pop)
  static_assert(sizeof(Entry) == 28);
  static constexpr int8_t kNone = -128;   // the slot is not listed
  static constexpr int8_t kNoBox = -127;  // listed without extents
  // The cells go by blocks of 8 x 8 cells: a view over a grid of small
  // boxes spans thousands of its cells, and in a large list each cell
  // looked up by itself was a miss of the cache, found or not. A block
  // keeps its cells that hold boxes in the order of their place in it,
  // each bit of `used` telling one place whether it has its cell, and
  // their entries in one array, cell after cell: the k-th cell's begin at
  // starts[k] and end where the next one's begin (the last element, the
  // end of the last). An array of its own for each cell cost a listed line
  // more in the arrays' bookkeeping than its entry's slot and entity.
  struct Block {
    uint64_t used = 0;
    std::vector<Entry> entries;
    std::vector<uint32_t> starts;
  };
  struct Grid {
    double cell = 1;
    double reach = 0.5;  // the largest half size of a box it holds
    std::unordered_map<uint64_t, Block> blocks;
    size_t cell_count = 0;
  };
  // A slot listed and not yet in its cell: its box is the one kept by
  // slot, so that a walk of millions writes the box once.
  struct Waiting {
    int32_t slot;
    const DLEntity* entity;
  };
  static int8_t LevelOf(const Box& b);
  Grid& GridOf(int8_t level) const;
  Entry EntryOf(const Waiting& w) const { return Entry{boxes_[static_cast<size_t>(w.slot)], w.slot, w.entity}; }
  // Puts the waiting boxes into their cells, once a settling aside is
  // done; SettleHere is what that thread runs.
  void Settle() const {
    WaitAside();
    SettleHere();
  }
  void SettleHere() const;
  void JoinAside() const;
  // The two ways Settle takes: each waiting box straight into its cell,
  // false (having changed nothing) when they meet too many cells for it;
  // and by sorting them by cell.
  bool SettleByCell() const;
  // The cell of its grid that the k-th waiting box's centre lies in, and
  // its grid's level; cellOf keeps each level's cell size once looked up.
  uint64_t WaitingCell(size_t k, std::array<double, 256>& cellOf, int8_t& level) const;
  void SettleBySort() const;
  // Makes room in the block for room[p] more entries in the cell at each
  // place p, after those the cell holds, and gives room[p] where the first
  // of them goes.
  static void MakeRoom(Grid& g, Block& b, std::array<uint32_t, 64>& room);
  static uint64_t Key(double x, double y, double cell);
  // Makes room in the arrays by slot for the slot.
  void GrowTo(int32_t slot);
  void Unlist(int32_t slot);
  // Calls take(entry) for every entry whose box meets q, and for every one
  // without a box.
  template <typename Take>
  void Visit(Point2D min, Point2D max, Take take) const;
  template <typename Take>
  void VisitGrid(const Grid& g, const Box& q, Take& take) const;

  DLLargeVector<Box> boxes_;      // by slot
  DLLargeVector<int8_t> levels_;  // by slot: the grid's exponent, kNone, kNoBox
  // Settled by the reads too: the waiting boxes are the index's own
  // business, never an answer's.
  mutable std::unordered_map<int8_t, Grid> grids_;
  mutable std::array<Grid*, 256> grid_at_{};  // grids_'s element of each level, once looked up
  std::vector<Entry> unboxed_;
  mutable DLLargeVector<Waiting> waiting_;  // listed, not yet in their cells
  Box all_{1, 1, 0, 0};  // grows with every box, empty while min > max
  int32_t count_ = 0;
  // The settling aside: started, and done with its work.
  mutable std::atomic<bool> aside_on_{false};
  mutable std::atomic<bool> aside_done_{false};
  mutable std::mutex aside_lock_;  // whoever joins the thread holds it
  mutable std::thread aside_;
  mutable std::exception_ptr aside_error_;
};

}  // namespace krvn

#include "display/dl_spatial_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "core/bit_count.h"

namespace krvn {

namespace {

constexpr int kMinLevel = -120;
constexpr int kMaxLevel = 120;
// A cell is eight times the largest box it holds: a query visits a few more
// boxes near its edges, the grid holds far fewer cells, each with many boxes.
constexpr int kCellShift = 3;

// std::nextafter towards -infinity and +infinity of a finite float, by
// its bits: a call of the library for every other coordinate cost a listed
// box more than the rest of its rounding.
float NextDown(float f) {
  if (f == 0) return -std::numeric_limits<float>::denorm_min();
  const uint32_t b = std::bit_cast<uint32_t>(f);
  return std::bit_cast<float>(f > 0 ? b - 1 : b + 1);
}
float NextUp(float f) {
  if (f == 0) return std::numeric_limits<float>::denorm_min();
  const uint32_t b = std::bit_cast<uint32_t>(f);
  return std::bit_cast<float>(f > 0 ? b + 1 : b - 1);
}

float Down(double v) {
  if (!(v > -3e38)) return -std::numeric_limits<float>::max();
  if (v >= 3e38) return std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = NextDown(f);
  return f;
}

float Up(double v) {
  if (!(v < 3e38)) return std::numeric_limits<float>::max();
  if (v <= -3e38) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = NextUp(f);
  return f;
}

int32_t CellNumber(double v, double cell) {
  const double n = std::floor(v / cell);
  if (n < static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (n > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(n);
}

uint64_t KeyOf(int32_t i, int32_t j) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}
int32_t RowOf(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }
int32_t ColumnOf(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// A block's row or column as a key holds it, 29 bits: from here on, a
// negative one.
constexpr uint32_t kNegativeField = 1u << 28;

// Blocks of 8 x 8 cells.
constexpr int kBlockShift = 3;
constexpr int32_t kBlockMask = (1 << kBlockShift) - 1;
uint64_t BlockOf(uint64_t key) { return KeyOf(RowOf(key) >> kBlockShift, ColumnOf(key) >> kBlockShift); }
// The cell's place in its block, 0 to 63.
int PlaceOf(uint64_t key) { return ((RowOf(key) & kBlockMask) << kBlockShift) | (ColumnOf(key) & kBlockMask); }
// The index in the block's cells of the cell at a place it has.
size_t IndexOf(uint64_t used, int place) {
  return static_cast<size_t>(BitCount(used & ((uint64_t{1} << place) - 1)));
}

}  // namespace

int8_t DLSpatialIndex::LevelOf(const Box& b) {
  const double size = std::max(static_cast<double>(b.x2) - b.x1, static_cast<double>(b.y2) - b.y1);
  if (!(size > 0)) return static_cast<int8_t>(kMinLevel);
  // The e of size = m * 2^e, 0.5 <= m < 1 (2^e >= size), as std::frexp
  // gives it, read from the exponent's bits: the side of a box of floats
  // is a normal double, from 2^-149 to twice the largest float.
  const int e = static_cast<int>((std::bit_cast<uint64_t>(size) >> 52) & 0x7ff) - 1022;
  return static_cast<int8_t>(std::clamp(e, kMinLevel, kMaxLevel));
}

uint64_t DLSpatialIndex::Key(double x, double y, double cell) { return KeyOf(CellNumber(x, cell), CellNumber(y, cell)); }

DLSpatialIndex::Grid& DLSpatialIndex::GridOf(int8_t level) const {
  // The grids of a list's boxes are few, and their boxes come in any order
  // of sizes: each grid is looked up in the table once.
  Grid*& at = grid_at_[static_cast<uint8_t>(level)];
  if (!at) at = &grids_[level];  // the map's elements stay where they are until it is cleared
  Grid& g = *at;
  if (g.blocks.empty()) {
    g.cell = std::ldexp(1.0, level + kCellShift);
    g.reach = std::ldexp(0.5, level);
  }
  return g;
}

DLSpatialIndex::~DLSpatialIndex() {
  try {
    WaitAside();
  } catch (...) {
    // Only the cells were being made; the index goes with them.
  }
}

void DLSpatialIndex::SettleAside() const {
  WaitAside();
  if (waiting_.empty()) return;
  aside_done_.store(false, std::memory_order_relaxed);
  try {
    aside_ = std::thread([this] {
      try {
        SettleHere();
      } catch (...) {
        aside_error_ = std::current_exception();
      }
      aside_done_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return;
  }
  aside_on_.store(true, std::memory_order_release);
}

void DLSpatialIndex::JoinAside() const {
  const std::lock_guard<std::mutex> held(aside_lock_);
  if (aside_.joinable()) aside_.join();
  aside_on_.store(false, std::memory_order_release);
  if (aside_error_) std::rethrow_exception(std::exchange(aside_error_, nullptr));
}

void DLSpatialIndex::SettleHere() const {
  if (waiting_.empty()) return;
  if (!SettleByCell()) SettleBySort();
  // Assigned a new array, not `= {}`: that clears a vector and keeps its
  // room, a walk's whole lot of waiting boxes for as long as the list
  // lives.
  waiting_ = DLLargeVector<Waiting>();
}

uint64_t DLSpatialIndex::WaitingCell(size_t k, std::array<double, 256>& cellOf, int8_t& level) const {
  const size_t slot = static_cast<size_t>(waiting_[k].slot);
  level = levels_[slot];
  double& size = cellOf[static_cast<uint8_t>(level)];
  if (size == 0) size = GridOf(level).cell;
  const Box& b = boxes_[slot];
  return Key(0.5 * (static_cast<double>(b.x1) + b.x2), 0.5 * (static_cast<double>(b.y1) + b.y2), size);
}

bool DLSpatialIndex::SettleByCell() const {
  // A walk's boxes of a view meet a few hundred cells: counted by cell in
  // one pass over them, each then goes straight to the end of its cell in
  // a second, in the order listed, where sorting them by cell first moved
  // every box several times and then fetched each from anywhere. A few
  // boxes are sorted (no table to set up), and so are boxes spread over
  // more cells than a small table holds.
  const size_t n = waiting_.size();
  if (n < 4096) return false;
  const int bits = std::min(16, static_cast<int>(std::bit_width(n - 1)));
  const size_t tableSize = size_t{1} << bits;
  const size_t maxCells = tableSize / 2;
  struct Cell {
    uint64_t key;
    uint32_t id;  // its number among the cells met, plus one; 0: free
    int8_t level;
  };
  std::vector<Cell> table(tableSize, Cell{0, 0, 0});
  DLLargeVector<uint32_t> idOf(n);
  std::vector<Cell> cells;  // by number
  std::vector<uint32_t> counts;
  std::array<double, 256> cellOf{};
  for (size_t k = 0; k < n; ++k) {
    int8_t level = 0;
    const uint64_t key = WaitingCell(k, cellOf, level);
    size_t h = static_cast<size_t>(((key ^ (static_cast<uint64_t>(static_cast<uint8_t>(level)) << 56)) *
                                    0x9E3779B97F4A7C15ull) >> (64 - bits));
    for (;; h = (h + 1) & (tableSize - 1)) {
      Cell& c = table[h];
      if (c.id == 0) {
        if (cells.size() == maxCells) return false;
        cells.push_back(Cell{key, 0, level});
        counts.push_back(0);
        c = Cell{key, static_cast<uint32_t>(cells.size()), level};
      }
      if (c.key == key && c.level == level) {
        idOf[k] = c.id - 1;
        ++counts[c.id - 1];
        break;
      }
    }
  }
  table = std::vector<Cell>();
  // Each block met gets its room for all the boxes coming into it at once:
  // made cell by cell, the room for one cell moves those after it.
  struct Room {
    Grid* grid;
    Block* block;
    std::array<uint32_t, 64> room;
  };
  std::vector<Room> rooms;
  std::unordered_map<const Block*, uint32_t> roomOf;
  std::vector<uint32_t> roomIdOf(cells.size());
  std::vector<uint8_t> placeOf(cells.size());
  for (size_t id = 0; id < cells.size(); ++id) {
    Grid& grid = GridOf(cells[id].level);
    Block& block = grid.blocks[BlockOf(cells[id].key)];  // the map's elements stay where they are
    const auto [at, fresh] = roomOf.try_emplace(&block, static_cast<uint32_t>(rooms.size()));
    if (fresh) rooms.push_back(Room{&grid, &block, {}});
    placeOf[id] = static_cast<uint8_t>(PlaceOf(cells[id].key));
    roomIdOf[id] = at->second;
    rooms[at->second].room[placeOf[id]] += counts[id];
  }
  for (Room& r : rooms) MakeRoom(*r.grid, *r.block, r.room);
  for (size_t k = 0; k < n; ++k) {
    const uint32_t id = idOf[k];
    Room& r = rooms[roomIdOf[id]];
    r.block->entries[r.room[placeOf[id]]++] = EntryOf(waiting_[k]);
  }
  return true;
}

void DLSpatialIndex::MakeRoom(Grid& g, Block& b, std::array<uint32_t, 64>& room) {
  uint64_t more = 0;
  size_t added = 0;
  for (int p = 0; p < 64; ++p)
    if (room[static_cast<size_t>(p)] != 0) {
      more |= uint64_t{1} << p;
      added += room[static_cast<size_t>(p)];
    }
  const uint64_t used = b.used | more;
  const int cellsNow = BitCount(used);
  g.cell_count += static_cast<size_t>(cellsNow - BitCount(b.used));
  const size_t total = b.entries.size() + added;
  // Grown by an eighth at least, not doubled: a walk's lot fills its
  // blocks in one go, and a second lot of the same size doubled every
  // block it met.
  if (total > b.entries.capacity()) b.entries.reserve(std::max(total, b.entries.size() + b.entries.size() / 8));
  b.entries.resize(total);
  // From the last place down each cell's entries move up by the room made
  // below them, onto room already left behind.
  std::vector<uint32_t> starts(static_cast<size_t>(cellsNow) + 1);
  size_t w = total;
  starts[static_cast<size_t>(cellsNow)] = static_cast<uint32_t>(total);
  size_t k = static_cast<size_t>(cellsNow);
  size_t old = static_cast<size_t>(BitCount(b.used));
  for (uint64_t u = used; u != 0;) {
    const int p = 63 - std::countl_zero(u);
    u &= ~(uint64_t{1} << p);
    w -= room[static_cast<size_t>(p)];
    room[static_cast<size_t>(p)] = static_cast<uint32_t>(w);
    if (b.used >> p & 1) {
      --old;
      const size_t from = b.starts[old];
      const size_t count = b.starts[old + 1] - from;
      w -= count;
      if (w != from) std::memmove(b.entries.data() + w, b.entries.data() + from, count * sizeof(Entry));
    }
    starts[--k] = static_cast<uint32_t>(w);
  }
  b.starts = std::move(starts);
  b.used = used;
}

void DLSpatialIndex::SettleBySort() const {
  // The key orders by block, then by the cell's place in it; a block's
  // row and column, cell numbers shifted by three, fit in 29 bits each.
  struct Item {
    uint64_t key;
    uint32_t at;
    int8_t level;
  };
  const size_t n = waiting_.size();
  // Arrays of millions, filled on this one thread: faulted in side by side
  // first, where this thread would wait for every page to be cleared.
  DLLargeVector<Item> items;
  dl_resize_faulted_in(items, n);
  // The cell size of each level, looked up once: the boxes of a walk come
  // in any order of sizes, and a grid still without blocks works its size
  // out anew each time it is asked.
  std::array<double, 256> cellOf{};
  for (size_t k = 0; k < n; ++k) {
    int8_t level = 0;
    const uint64_t cell = WaitingCell(k, cellOf, level);
    const uint64_t block = BlockOf(cell);
    items[k] = Item{(static_cast<uint64_t>(static_cast<uint32_t>(RowOf(block)) & 0x1fffffffu) << 35) |
                        (static_cast<uint64_t>(static_cast<uint32_t>(ColumnOf(block)) & 0x1fffffffu) << 6) |
                        static_cast<uint64_t>(PlaceOf(cell)),
                    static_cast<uint32_t>(k), level};
  }
  // Ties in the order listed: each cell then holds its boxes as listing
  // them one by one did.
  if (n < 4096) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.level != b.level) return a.level < b.level;
      return a.key != b.key ? a.key < b.key : a.at < b.at;
    });
  } else {
    // Millions of boxes: stable counts, eleven bits of the key at a time
    // from the lowest, then by grid, cost a few passes where a comparison
    // sort cost a pass per halving.
    uint64_t lo = std::numeric_limits<uint64_t>::max(), hi = 0;
    int8_t lowLevel = items[0].level, highLevel = items[0].level;
    // The block rows and columns of a view's boxes lie in one or two runs:
    // those from zero up, and the negative ones, which the key keeps as
    // 29-bit fields, so that they sort after the others.
    struct Runs {
      uint32_t lowMin = std::numeric_limits<uint32_t>::max(), lowMax = 0;
      uint32_t highMin = std::numeric_limits<uint32_t>::max(), highMax = 0;
      void Add(uint32_t v) {
        if (v < kNegativeField) {
          lowMin = std::min(lowMin, v);
          lowMax = std::max(lowMax, v);
        } else {
          highMin = std::min(highMin, v);
          highMax = std::max(highMax, v);
        }
      }
      uint32_t LowSpan() const { return lowMin > lowMax ? 0 : lowMax - lowMin + 1; }
      uint32_t Span() const { return LowSpan() + (highMin > highMax ? 0 : highMax - highMin + 1); }
      // Ranks that keep the order of the fields.
      uint32_t Pack(uint32_t v) const { return v < kNegativeField ? v - lowMin : v - highMin + LowSpan(); }
      uint32_t Unpack(uint32_t r) const { return r < LowSpan() ? r + lowMin : r - LowSpan() + highMin; }
    };
    Runs rows, cols;
    const auto rowField = [](uint64_t key) { return static_cast<uint32_t>(key >> 35); };
    const auto colField = [](uint64_t key) { return static_cast<uint32_t>(key >> 6) & 0x1fffffffu; };
    for (const Item& it : items) {
      lo = std::min(lo, it.key);
      hi = std::max(hi, it.key);
      lowLevel = std::min(lowLevel, it.level);
      highLevel = std::max(highLevel, it.level);
      rows.Add(rowField(it.key));
      cols.Add(colField(it.key));
    }
    DLLargeVector<Item> into;
    dl_resize_faulted_in(into, n);
    const auto pass = [&](auto digit, size_t digits) {
      std::vector<size_t> start(digits + 1, 0);
      for (const Item& it : items) ++start[digit(it) + 1];
      for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
      for (const Item& it : items) into[start[digit(it)]++] = it;
      items.swap(into);
    };
    constexpr int kBits = 11;
    constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
    // The boxes of a view lie in a few blocks of a few grids: the grid, the
    // block's row and column ranked among those taken and the place, packed
    // into as few bits as they span, sort in the same order in two or three
    // passes where the key's whole span took five or six.
    const int rowBits = std::bit_width(rows.Span() - 1);
    const int colBits = std::bit_width(cols.Span() - 1);
    const int levelBits = std::bit_width(static_cast<uint32_t>(highLevel - lowLevel));
    if (6 + colBits + rowBits + levelBits <= 63) {
      const auto packed = [&](int8_t level, uint64_t key) {
        return (((static_cast<uint64_t>(level - lowLevel) << (rowBits + colBits)) |
                 (static_cast<uint64_t>(rows.Pack(rowField(key))) << colBits) | cols.Pack(colField(key)))
                << 6) |
               (key & 63);
      };
      for (Item& it : items) it.key = packed(it.level, it.key);
      const uint64_t top = (((static_cast<uint64_t>(highLevel - lowLevel) << (rowBits + colBits)) |
                             (static_cast<uint64_t>(rows.Span() - 1) << colBits) | (cols.Span() - 1))
                            << 6) |
                           63;
      for (int shift = 0; shift < 64 && (top >> shift) != 0; shift += kBits)
        pass([&](const Item& it) { return static_cast<size_t>((it.key >> shift) & kMask); }, kMask + 1);
      const uint64_t colMask = (uint64_t{1} << colBits) - 1;
      const uint64_t rowMask = (uint64_t{1} << rowBits) - 1;
      for (Item& it : items) {
        const uint64_t col = cols.Unpack(static_cast<uint32_t>((it.key >> 6) & colMask));
        const uint64_t row = rows.Unpack(static_cast<uint32_t>((it.key >> (6 + colBits)) & rowMask));
        it.key = (row << 35) | (col << 6) | (it.key & 63);
      }
    } else {
      for (int shift = 0; shift < 64 && ((hi - lo) >> shift) != 0; shift += kBits)
        pass([&](const Item& it) { return static_cast<size_t>(((it.key - lo) >> shift) & kMask); }, kMask + 1);
      if (lowLevel != highLevel)
        pass([&](const Item& it) { return static_cast<size_t>(it.level - lowLevel); },
             static_cast<size_t>(highLevel - lowLevel) + 1);
    }
    // The passes' second array has served. Kept, it would stand in memory
    // beside the cells' entries made next, where at ten million boxes the
    // lay-out that settles them has its highest mark, and the waiting
    // boxes and the items given back at the end stand for its size again.
    dl_large_give_back(into);
  }
  const auto field = [](uint64_t bits) { return static_cast<int32_t>(static_cast<uint32_t>(bits) << 3) >> 3; };
  size_t r = 0;
  while (r < n) {
    const int8_t level = items[r].level;
    const uint64_t blockBits = items[r].key >> 6;
    Grid& grid = GridOf(level);
    Block& block = grid.blocks[KeyOf(field((blockBits >> 29) & 0x1fffffffu), field(blockBits & 0x1fffffffu))];
    const size_t first = r;
    std::array<uint32_t, 64> room{};
    for (; r < n && items[r].level == level && items[r].key >> 6 == blockBits; ++r) ++room[items[r].key & 63];
    MakeRoom(grid, block, room);
    // Listed in slot order, the boxes of one cell lie anywhere among the
    // waiting ones: each is fetched while those before it are copied.
    constexpr size_t kAhead = 16;
    for (size_t t = first; t < r; ++t) {
      if (t + kAhead < n) {
        const Waiting& w = waiting_[items[t + kAhead].at];
        __builtin_prefetch(&w);
        __builtin_prefetch(&boxes_[static_cast<size_t>(w.slot)]);
      }
      block.entries[room[items[t].key & 63]++] = EntryOf(waiting_[items[t].at]);
    }
  }
}

void DLSpatialIndex::Unlist(int32_t slot) {
  const int8_t level = levels_[static_cast<size_t>(slot)];
  if (level == kNone) return;
  if (level == kNoBox) {
    unboxed_.erase(std::find_if(unboxed_.begin(), unboxed_.end(), [slot](const Entry& e) { return e.slot == slot; }));
  } else {
    Settle();
    const Box& b = boxes_[static_cast<size_t>(slot)];
    Grid& g = grids_[level];
    const double cx = 0.5 * (static_cast<double>(b.x1) + b.x2);
    const double cy = 0.5 * (static_cast<double>(b.y1) + b.y2);
    const uint64_t key = Key(cx, cy, g.cell);
    const auto at = g.blocks.find(BlockOf(key));
    if (at != g.blocks.end()) {
      Block& block = at->second;
      const int place = PlaceOf(key);
      if (block.used >> place & 1) {
        const size_t c = IndexOf(block.used, place);
        const auto begin = block.entries.begin() + block.starts[c];
        const auto end = block.entries.begin() + block.starts[c + 1];
        const auto it = std::find_if(begin, end, [slot](const Entry& e) { return e.slot == slot; });
        if (it != end) {
          *it = *(end - 1);
          block.entries.erase(end - 1);
          for (size_t k = c + 1; k < block.starts.size(); ++k) --block.starts[k];
          if (block.starts[c] == block.starts[c + 1]) {
            block.starts.erase(block.starts.begin() + static_cast<std::ptrdiff_t>(c));
            block.used &= ~(uint64_t{1} << place);
            --g.cell_count;
          }
        }
      }
      if (block.used == 0) g.blocks.erase(at);
    }
  }
  levels_[static_cast<size_t>(slot)] = kNone;
  --count_;
}

void DLSpatialIndex::GrowTo(int32_t slot) {
  // Grown by an eighth: the boxes are most of the index, and the slots
  // of a list only grow one at a time.
  size_t n = std::max<size_t>(static_cast<size_t>(slot) + 1, levels_.size() + levels_.size() / 8 + 1024);
  // Within the room made for a walk the arrays stay where they are.
  const size_t room = std::min(levels_.capacity(), boxes_.capacity());
  if (static_cast<size_t>(slot) < room) n = std::min(n, room);
  levels_.reserve(n);
  boxes_.reserve(n);
  levels_.resize(n, kNone);
  boxes_.resize(n);
}

void DLSpatialIndex::Set(int32_t slot, Point2D min, Point2D max, const DLEntity* entity) {
  WaitAside();
  if (slot < 0) return;
  if (static_cast<size_t>(slot) >= levels_.size()) GrowTo(slot);
  // A walk gives each slot its box once.
  if (levels_[static_cast<size_t>(slot)] != kNone) Unlist(slot);
  ++count_;
  if (!(min.x <= max.x && min.y <= max.y)) {
    levels_[static_cast<size_t>(slot)] = kNoBox;
    unboxed_.push_back(Entry{Box{1, 1, 0, 0}, slot, entity});
    return;
  }
  const Box b{Down(min.x), Down(min.y), Up(max.x), Up(max.y)};
  boxes_[static_cast<size_t>(slot)] = b;
  if (all_.x1 > all_.x2) {
    all_ = b;
  } else {
    all_ = {std::min(all_.x1, b.x1), std::min(all_.y1, b.y1), std::max(all_.x2, b.x2), std::max(all_.y2, b.y2)};
  }
  const int8_t level = LevelOf(b);
  levels_[static_cast<size_t>(slot)] = level;
  waiting_.push_back(Waiting{slot, entity});
}

void DLSpatialIndex::Reserve(int32_t n) {
  WaitAside();
  if (n <= 0) return;
  const auto want = static_cast<size_t>(n);
  if (want > levels_.capacity()) levels_.reserve(want);
  if (want > boxes_.capacity()) boxes_.reserve(want);
  if (want > waiting_.capacity()) waiting_.reserve(want);
}

std::array<size_t, 3> DLSpatialIndex::ReservedArrays(int32_t n) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  return {count * sizeof(Box), count * sizeof(int8_t), count * sizeof(Waiting)};
}

void DLSpatialIndex::Remove(int32_t slot) {
  WaitAside();
  if (slot >= 0 && static_cast<size_t>(slot) < levels_.size()) Unlist(slot);
}

void DLSpatialIndex::Clear() {
  WaitAside();
  boxes_ = DLLargeVector<Box>();
  levels_ = DLLargeVector<int8_t>();
  grids_.clear();
  grid_at_ = {};
  unboxed_ = std::vector<Entry>();
  waiting_ = DLLargeVector<Waiting>();
  all_ = {1, 1, 0, 0};
  count_ = 0;
}

bool DLSpatialIndex::Covers(Point2D min, Point2D max) const {
  if (all_.x1 > all_.x2) return true;
  return min.x <= all_.x1 && min.y <= all_.y1 && max.x >= all_.x2 && max.y >= all_.y2;
}

template <typename Take>
void DLSpatialIndex::VisitGrid(const Grid& g, const Box& q, Take& take) const {
  const auto cell = [&](const Entry* e, const Entry* end) {
    for (; e != end; ++e)
      if (e->box.x1 <= q.x2 && e->box.x2 >= q.x1 && e->box.y1 <= q.y2 && e->box.y2 >= q.y1) take(*e);
  };
  const double half = g.reach;
  const int64_t i1 = CellNumber(q.x1 - half, g.cell), i2 = CellNumber(q.x2 + half, g.cell);
  const int64_t j1 = CellNumber(q.y1 - half, g.cell), j2 = CellNumber(q.y2 + half, g.cell);
  const double span = static_cast<double>(i2 - i1 + 1) * static_cast<double>(j2 - j1 + 1);
  if (span > static_cast<double>(g.cell_count)) {
    for (const auto& [key, block] : g.blocks) cell(block.entries.data(), block.entries.data() + block.entries.size());
    return;
  }
  for (int64_t bi = i1 >> kBlockShift; bi <= i2 >> kBlockShift; ++bi)
    for (int64_t bj = j1 >> kBlockShift; bj <= j2 >> kBlockShift; ++bj) {
      const auto at = g.blocks.find(KeyOf(static_cast<int32_t>(bi), static_cast<int32_t>(bj)));
      if (at == g.blocks.end()) continue;
      const Block& block = at->second;
      size_t c = 0;
      for (uint64_t used = block.used; used != 0; used &= used - 1, ++c) {
        const int place = std::countr_zero(used);
        const int64_t i = (bi << kBlockShift) | (place >> kBlockShift);
        const int64_t j = (bj << kBlockShift) | (place & kBlockMask);
        if (i >= i1 && i <= i2 && j >= j1 && j <= j2)
          cell(block.entries.data() + block.starts[c], block.entries.data() + block.starts[c + 1]);
      }
    }
}

template <typename Take>
void DLSpatialIndex::Visit(Point2D min, Point2D max, Take take) const {
  if (min.x <= max.x && min.y <= max.y) {
    Settle();
    const Box q{Down(min.x), Down(min.y), Up(max.x), Up(max.y)};
    for (const auto& [level, g] : grids_) VisitGrid(g, q, take);
  }
  for (const Entry& e : unboxed_) take(e);
}

void DLSpatialIndex::Query(Point2D min, Point2D max, std::vector<int32_t>& slots) const {
  const size_t first = slots.size();
  Visit(min, max, [&](const Entry& e) { slots.push_back(e.slot); });
  std::sort(slots.begin() + static_cast<std::ptrdiff_t>(first), slots.end());
}

void DLSpatialIndex::Query(Point2D min, Point2D max, std::vector<DLSpatialHit>& hits) const {
  const size_t first = hits.size();
  Visit(min, max, [&](const Entry& e) { hits.push_back(DLSpatialHit{e.slot, e.entity}); });
  std::sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(),
            [](const DLSpatialHit& a, const DLSpatialHit& b) { return a.slot < b.slot; });
}

bool DLSpatialIndex::BoxOf(int32_t slot, Point2D& min, Point2D& max) const {
  if (slot < 0 || static_cast<size_t>(slot) >= levels_.size()) return false;
  const int8_t level = levels_[static_cast<size_t>(slot)];
  if (level == kNone || level == kNoBox) return false;
  const Box& b = boxes_[static_cast<size_t>(slot)];
  min = Point2D{b.x1, b.y1};
  max = Point2D{b.x2, b.y2};
  return true;
}

bool DLSpatialIndex::Bounds(Point2D& min, Point2D& max) const {
  if (all_.x1 > all_.x2) return false;
  min = Point2D{all_.x1, all_.y1};
  max = Point2D{all_.x2, all_.y2};
  return true;
}

void DLSpatialIndex::Repoint(const DLEntity* const* bySlot, int32_t count) {
  WaitAside();
  const auto repoint = [&](Entry& e) {
    if (e.slot < count) e.entity = bySlot[e.slot];
  };
  for (auto& [level, g] : grids_)
    for (auto& [key, block] : g.blocks)
      for (Entry& e : block.entries) repoint(e);
  for (Entry& e : unboxed_) repoint(e);
  // A walk lists its boxes in the order of their slots, so the waiting
  // ones are given their records in one pass through both, before they go
  // into their cells, which lie anywhere; and
  // settled here, the walk that laid the list out pays for its cells
  // rather than the first view after it.
  for (Waiting& w : waiting_)
    if (w.slot < count) w.entity = bySlot[w.slot];
  Settle();
}

size_t DLSpatialIndex::HeapBytes() const {
  WaitAside();
  size_t bytes = boxes_.capacity() * sizeof(Box) + levels_.capacity() + unboxed_.capacity() * sizeof(Entry) +
                 waiting_.capacity() * sizeof(Waiting);
  for (const auto& [level, g] : grids_) {
    bytes += g.blocks.bucket_count() * sizeof(void*);
    for (const auto& [key, block] : g.blocks) {
      // The map's node (its link, the key and the block), and the arrays.
      bytes += sizeof(void*) + sizeof(uint64_t) + sizeof(Block) + block.entries.capacity() * sizeof(Entry) +
               block.starts.capacity() * sizeof(uint32_t);
    }
  }
  return bytes;
}

}  // namespace krvn

#include "display/dl_spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/sanitizer.h"

namespace krvn {
namespace {

struct Listed {
  bool on = false;
  Point2D min, max;
};

// What a query must give: every listed box meeting the area, and every slot
// listed without extents, ascending.
std::vector<int32_t> Expected(const std::vector<Listed>& boxes, Point2D min, Point2D max) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Listed& b = boxes[i];
    if (!b.on) continue;
    const bool noBox = !(b.min.x <= b.max.x && b.min.y <= b.max.y);
    if (noBox || (b.min.x <= max.x && b.max.x >= min.x && b.min.y <= max.y && b.max.y >= min.y))
      out.push_back(static_cast<int32_t>(i));
  }
  return out;
}

// A query may also give boxes within float rounding of the area; none
// meeting it may be missing and the order is ascending.
void ExpectAnswer(const DLSpatialIndex& index, const std::vector<Listed>& boxes, Point2D min, Point2D max) {
  std::vector<int32_t> got;
  index.Query(min, max, got);
  const std::vector<int32_t> want = Expected(boxes, min, max);
  ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
  ASSERT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
      << "query " << min.x << "," << min.y << " " << max.x << "," << max.y;
  const double slack = 1e-6 * (1 + std::max(std::fabs(min.x), std::fabs(max.x)) + std::max(std::fabs(min.y), std::fabs(max.y)));
  for (const int32_t s : got) {
    const Listed& b = boxes[static_cast<size_t>(s)];
    ASSERT_TRUE(b.on) << s;
    const bool noBox = !(b.min.x <= b.max.x && b.min.y <= b.max.y);
    if (noBox) continue;
    EXPECT_TRUE(b.min.x <= max.x + slack && b.max.x >= min.x - slack && b.min.y <= max.y + slack &&
                b.max.y >= min.y - slack)
        << s;
  }
}

TEST(DLSpatialIndex, AnswersAsATestOfEveryBoxThroughChangesOfEveryKind) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(-5000, 5000), unit(0, 1);
  std::vector<Listed> boxes(3000);
  DLSpatialIndex index;
  const auto give = [&](int32_t slot) {
    Listed& b = boxes[static_cast<size_t>(slot)];
    const double kind = unit(rng);
    const double x = at(rng), y = at(rng);
    // Points, short lines, long ones, a few across the whole drawing, some
    // without extents.
    const double size = kind < 0.1 ? 0 : kind < 0.7 ? 40 * unit(rng) : kind < 0.95 ? 2000 * unit(rng) : 20000;
    b.on = true;
    if (kind > 0.98) {
      b.min = {1e20, 1e20};
      b.max = {-1e20, -1e20};
    } else {
      b.min = {x, y};
      b.max = {x + size * unit(rng), y + size * unit(rng)};
    }
    index.Set(slot, b.min, b.max);
  };
  for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i) give(i);
  std::uniform_int_distribution<int32_t> slotOf(0, static_cast<int32_t>(boxes.size()) - 1);
  for (int round = 0; round < 200; ++round) {
    // Boxes moved (given anew), removed, removed twice, listed again.
    for (int k = 0; k < 20; ++k) give(slotOf(rng));
    for (int k = 0; k < 10; ++k) {
      const int32_t s = slotOf(rng);
      index.Remove(s);
      index.Remove(s);
      boxes[static_cast<size_t>(s)].on = false;
    }
    const double x = at(rng), y = at(rng), w = round % 10 == 0 ? 30000 : 300 * unit(rng);
    ExpectAnswer(index, boxes, {x, y}, {x + w, y + w * unit(rng)});
    ExpectAnswer(index, boxes, {x, y}, {x, y});  // a pick at one point
  }
  int32_t on = 0;
  for (const Listed& b : boxes) on += b.on ? 1 : 0;
  EXPECT_EQ(index.Count(), on);
}

TEST(DLSpatialIndex, EdgesMeetAndFarCoordinatesStayFound) {
  DLSpatialIndex index;
  index.Set(4, {10, 10}, {20, 20});
  index.Set(9, {1e12, -1e12}, {1e12 + 0.5, -1e12 + 0.5});
  index.Set(2, {-3e38, -3e38}, {3e38, 3e38});  // the size of the float range
  index.Set(7, {5, 5}, {5, 5});                // a point
  std::vector<int32_t> got;
  index.Query({20, 20}, {30, 30}, got);  // touching the corner
  EXPECT_EQ(got, (std::vector<int32_t>{2, 4}));
  got.clear();
  index.Query({1e12 + 0.25, -1e12}, {1e12 + 0.25, -1e12}, got);
  EXPECT_EQ(got, (std::vector<int32_t>{2, 9}));
  got.clear();
  index.Query({5, 5}, {5, 5}, got);
  EXPECT_EQ(got, (std::vector<int32_t>{2, 7}));
  got.clear();
  index.Query({21, 21}, {1, 1}, got);  // an empty area meets nothing
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(index.Covers({0, 0}, {100, 100}));
  index.Remove(2);
  index.Remove(9);
  index.Clear();
  EXPECT_EQ(index.Count(), 0);
  EXPECT_TRUE(index.Covers({0, 0}, {1, 1}));
  got.clear();
  index.Query({-1e30, -1e30}, {1e30, 1e30}, got);
  EXPECT_TRUE(got.empty());
}

// A walk lists its boxes before anything reads the index; a slot given
// twice or removed in that time, and records moved before the first read,
// must leave the same answers and entities as boxes listed one by one.
TEST(DLSpatialIndex, BoxesListedInBulkAnswerWithTheirLatestEntities) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(-3e9, 3e9), unit(0, 1);
  constexpr int32_t kSlots = 20000;
  std::vector<Listed> boxes(kSlots);
  std::vector<char> records(kSlots * 2);  // stand-ins for entities, first and moved
  const auto entity = [&](int32_t slot, int copy) {
    return reinterpret_cast<const DLEntity*>(&records[static_cast<size_t>(slot * 2 + copy)]);
  };
  DLSpatialIndex bulk;
  const auto give = [&](int32_t slot) {
    Listed& b = boxes[static_cast<size_t>(slot)];
    // Clusters far from the origin on either side, of sizes from a point
    // to a tenth of the spread.
    const double x = at(rng), y = at(rng), size = unit(rng) < 0.5 ? 0 : std::pow(10.0, 9 * unit(rng));
    b = {true, {x, y}, {x + size, y + size * unit(rng)}};
    bulk.Set(slot, b.min, b.max, entity(slot, 0));
  };
  // The second half is still waiting when the records move.
  for (int32_t i = 0; i < kSlots / 2; ++i) give(i);
  for (int32_t i = 0; i < kSlots / 2; i += 97) give(i);
  for (int32_t i = 5; i < kSlots / 2; i += 101) {
    bulk.Remove(i);
    boxes[static_cast<size_t>(i)].on = false;
  }
  for (int32_t i = kSlots / 2; i < kSlots; ++i) give(i);
  std::vector<const DLEntity*> moved(kSlots);
  for (int32_t i = 0; i < kSlots; ++i) moved[static_cast<size_t>(i)] = entity(i, 1);
  bulk.Repoint(moved.data(), kSlots);
  for (int q = 0; q < 40; ++q) {
    const double x = at(rng), y = at(rng), w = q % 8 == 0 ? 1e10 : std::pow(10.0, 9 * unit(rng));
    ExpectAnswer(bulk, boxes, {x, y}, {x + w, y + w});
    std::vector<int32_t> slots;
    std::vector<DLSpatialHit> hits;
    bulk.Query({x, y}, {x + w, y + w}, slots);
    bulk.Query({x, y}, {x + w, y + w}, hits);
    ASSERT_EQ(hits.size(), slots.size());
    for (size_t k = 0; k < hits.size(); ++k) {
      ASSERT_EQ(hits[k].slot, slots[k]);
      ASSERT_EQ(hits[k].entity, entity(slots[k], 1)) << slots[k];
    }
  }
  int32_t on = 0;
  for (const Listed& b : boxes) on += b.on ? 1 : 0;
  EXPECT_EQ(bulk.Count(), on);
}

// Tens of thousands of boxes of a view listed together (a walk's lines, from
// points to a few hundred units, in a few blocks of a few grids) go into
// their cells as a test of every box finds them, and each is found again to
// be removed; a second lot straddles the origin.
TEST(DLSpatialIndex, AViewsBoxesListedTogetherAnswerAsATestOfEveryBox) {
  for (const double x0 : {1000.0, -1000.0}) {
    SCOPED_TRACE(x0);
    std::mt19937 rng(x0 > 0 ? 3 : 5);
    std::uniform_real_distribution<double> x(x0, x0 + 1920), y(x0, x0 + 1080), unit(0, 1);
    constexpr int32_t kSlots = 30000;
    std::vector<Listed> boxes(kSlots);
    DLSpatialIndex index;
    for (int32_t i = 0; i < kSlots; ++i) {
      const double px = x(rng), py = y(rng), size = unit(rng) < 0.05 ? 0 : std::pow(2.0, 9 * unit(rng));
      boxes[static_cast<size_t>(i)] = {true, {px, py}, {px + size * unit(rng), py + size * unit(rng)}};
      index.Set(i, boxes[static_cast<size_t>(i)].min, boxes[static_cast<size_t>(i)].max);
    }
    for (int q = 0; q < 30; ++q) {
      const double qx = x(rng), qy = y(rng), w = q % 10 == 0 ? 4000 : 300 * unit(rng);
      ExpectAnswer(index, boxes, {qx - w, qy - w}, {qx + w, qy + w});
    }
    for (int32_t i = 0; i < kSlots; i += 7) {
      index.Remove(i);
      boxes[static_cast<size_t>(i)].on = false;
    }
    for (int q = 0; q < 10; ++q) {
      const double qx = x(rng), qy = y(rng), w = 300 * unit(rng);
      ExpectAnswer(index, boxes, {qx - w, qy - w}, {qx + w, qy + w});
    }
    ExpectAnswer(index, boxes, {-1e7, -1e7}, {1e7, 1e7});
    EXPECT_EQ(index.Count(), kSlots - (kSlots + 6) / 7);
  }
}

// Boxes listed by the thousand settle into their cells straight from the
// waiting ones, or by sorting when they meet more cells than that keeps
// track of; either way every query answers, slot by slot and entity by
// entity, as the same boxes listed one by one and each settled at once,
// through boxes given twice, removals, moved records and later lots.
TEST(DLSpatialIndex, BoxesSettledTogetherAnswerAsBoxesSettledOneByOne) {
  struct Lot {
    const char* what;
    double spread;  // of the places
    double size;    // the largest side
  };
  // A view's lines over a few hundred cells; small boxes over tens of
  // thousands.
  for (const Lot lot : {Lot{"a view's lines", 1920, 40}, Lot{"small boxes far apart", 1e7, 1}}) {
    SCOPED_TRACE(lot.what);
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> at(-lot.spread / 2, lot.spread), unit(0, 1);
    constexpr int32_t kSlots = 40000;
    std::vector<Listed> boxes(kSlots);
    std::vector<char> records(kSlots * 2);
    const auto entity = [&](int32_t slot, int copy) {
      return reinterpret_cast<const DLEntity*>(&records[static_cast<size_t>(slot * 2 + copy)]);
    };
    DLSpatialIndex bulk, single;
    std::vector<int32_t> none;
    const auto give = [&](int32_t slot, int copy) {
      Listed& b = boxes[static_cast<size_t>(slot)];
      const double x = at(rng), y = at(rng), size = lot.size * unit(rng);
      b = unit(rng) < 0.01 ? Listed{true, {1e20, 1e20}, {-1e20, -1e20}} : Listed{true, {x, y}, {x + size, y + size * unit(rng)}};
      bulk.Set(slot, b.min, b.max, entity(slot, copy));
      single.Set(slot, b.min, b.max, entity(slot, copy));
      single.Query({0, 0}, {-1, -1}, none);  // settles it
    };
    for (int32_t i = 0; i < kSlots / 2; ++i) give(i, 0);
    for (int32_t i = 0; i < kSlots / 2; i += 89) give(i, 0);
    for (int32_t i = 3; i < kSlots / 2; i += 97) {
      bulk.Remove(i);
      single.Remove(i);
      boxes[static_cast<size_t>(i)].on = false;
    }
    std::vector<const DLEntity*> moved(kSlots);
    for (int32_t i = 0; i < kSlots; ++i) moved[static_cast<size_t>(i)] = entity(i, 1);
    bulk.Repoint(moved.data(), kSlots / 2);
    single.Repoint(moved.data(), kSlots / 2);
    // A second lot, settled by the first query.
    for (int32_t i = kSlots / 2; i < kSlots; ++i) give(i, 0);
    const auto same = [&](Point2D min, Point2D max) {
      ExpectAnswer(bulk, boxes, min, max);
      std::vector<DLSpatialHit> a, b;
      bulk.Query(min, max, a);
      single.Query(min, max, b);
      ASSERT_EQ(a.size(), b.size());
      for (size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k].slot, b[k].slot);
        ASSERT_EQ(a[k].entity, b[k].entity) << a[k].slot;
      }
    };
    for (int q = 0; q < 30; ++q) {
      const double x = at(rng), y = at(rng), w = q % 10 == 0 ? 2 * lot.spread : lot.spread / 20 * unit(rng);
      same({x, y}, {x + w, y + w});
    }
    for (int32_t i = 0; i < kSlots; i += 5) {
      bulk.Remove(i);
      single.Remove(i);
      boxes[static_cast<size_t>(i)].on = false;
    }
    same({-lot.spread, -lot.spread}, {2 * lot.spread, 2 * lot.spread});
    EXPECT_EQ(bulk.Count(), single.Count());
    Point2D a, b, c, d;
    for (int32_t i = 0; i < kSlots; i += 13) {
      ASSERT_EQ(bulk.BoxOf(i, a, b), single.BoxOf(i, c, d));
      if (bulk.BoxOf(i, a, b)) {
        ASSERT_TRUE(a.x == c.x && a.y == c.y && b.x == d.x && b.y == d.y);
      }
    }
  }
}

// A walk's boxes wait in an array of their own until they go into their
// cells; that room, and the room of the boxes once cleared, goes back: held,
// it cost every listed line as much again as its box.
TEST(DLSpatialIndex, BoxesInTheirCellsHoldNoRoomForWaitingOnesAndAClearedIndexNone) {
  constexpr int32_t kSlots = 100000;
  DLSpatialIndex index;
  index.Reserve(kSlots);
  for (int32_t i = 0; i < kSlots; ++i) {
    const double x = i % 1000, y = i / 1000;
    index.Set(i, {x, y}, {x + 0.5, y + 0.25});
  }
  std::vector<int32_t> got;
  index.Query({10, 10}, {10, 10}, got);  // settles them
  EXPECT_EQ(got, (std::vector<int32_t>{10 * 1000 + 10}));
  // Each box kept by slot (four floats and its grid) and in its cell (the
  // box, the slot and the entity), and a little for the cells themselves:
  // not the sixteen bytes each waited in.
  EXPECT_LT(index.HeapBytes(), size_t{kSlots} * 56);
  index.Clear();
  EXPECT_EQ(index.HeapBytes(), 0u);
}

// The arrays mapped ahead for an index of n slots are the ones its Reserve
// takes: none is left over, and none of its own is mapped anew.
TEST(DLSpatialIndex, AReserveTakesTheArraysMappedAheadForIt) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer no array is kept";
#endif
  constexpr int32_t kSlots = 1 << 20;
  dl_large_release_kept();
  dl_large_ahead(DLSpatialIndex::ReservedArrays(kSlots));
  const size_t ahead = dl_large_kept_bytes();
  EXPECT_GE(ahead, size_t{kSlots} * 32);  // the boxes and the waiting slots
  {
    DLSpatialIndex index;
    index.Reserve(kSlots);
    EXPECT_EQ(dl_large_kept_bytes(), 0u);
    for (int32_t i = 0; i < kSlots; i += 4096) index.Set(i, {1.0 * i, 0}, {1.0 * i + 1, 1});
    std::vector<int32_t> got;
    index.Query({4096, 0}, {4096, 0}, got);
    EXPECT_EQ(got, (std::vector<int32_t>{4096}));
  }
  dl_large_release_kept();
}

}  // namespace
}  // namespace krvn

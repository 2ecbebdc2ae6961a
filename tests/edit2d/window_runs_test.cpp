// Window walks pass over stretches of a chain they have read before when
// the stretch's extents miss the window. Whatever the drawing went through
// since, a walk must yield exactly what a walk without that knowledge
// yields.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/shared_ops.h"
#include "database/chain_runs.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/copy.h"
#include "edit2d/move.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

struct Box {
  double x1, y1, x2, y2;
};

// Windows over parts of the grid, over all of it, over none of it, one
// reaching into the entities that lie outside any run, and one whose sides
// and corners lines end on (a crossing takes those).
const Box kWindows[] = {{-1, -1, 51, 1.9},   {9.9, 9.9, 20.6, 14.6},   {-2, -2, 60, 40},
                        {100, 100, 110, 110}, {30.2, 25.2, 45.9, 29.9}, {10.5, 10.5, 20.0, 14.0}};

// What a walk of the mode yields, in order.
std::vector<lgl_addr> Yielded(ModeRecord& m) {
  std::vector<lgl_addr> out;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    out.push_back(e.addr);
  }
  return out;
}

class WindowRunsTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarCopyKeepsGroups(false);
    SetSvAndCopy(false);
    other = NewLayer();
    // Thirty rows of fifty short lines, with circles, arcs and 3D lines
    // (which no run holds) among them.
    for (int i = 0; i < 1500; ++i) {
      const double x = i % 50;
      const double y = i / 50;
      EntRecord e;
      if (i % 37 == 5) {
        EntInitDefault(e, kEntCircle, 0);
        e.circle.centre = point{x + 0.25, y + 0.25, 0};
        e.circle.radius = 0.2;
        e.circle.startang = 0;
        e.circle.endang = 2 * M_PI;
      } else if (i % 53 == 7) {
        EntInitDefault(e, kEntArc, 0);
        e.circle.centre = point{x + 0.25, y + 0.25, 0};
        e.circle.radius = 0.2;
        e.circle.startang = 0;
        e.circle.endang = M_PI / 2;
      } else if (i % 101 == 9) {
        EntInitDefault(e, kEntLine3D, 0);
        e.line.p1 = point{x, y, 0};
        e.line.p2 = point{x + 0.5, y + 0.5, 1};
      } else {
        EntInitDefault(e, kEntLine, 0);
        e.line.p1 = point{x, y, 0};
        e.line.p2 = point{x + 0.5, y + 0.5, 0};
      }
      AddEntity(e, i % 10 == 3 ? other.addr : layer.addr);
    }
    UseUndo();
  }
  void TearDown() override {
    SetChainRunsEnabled(true);
    SelectTest::TearDown();
  }

  static ModeRecord Window(const Box& b) {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    mode_box(m, b.x1, b.y1, b.x2, b.y2);
    return m;
  }
  // stop: the walk ends each layer at the entity its record names last, as
  // the editing commands walk.
  static std::vector<lgl_addr> Walk(const Box& b, bool stop = false, bool crossing = false) {
    ModeRecord m = Window(b);
    if (stop) mode_stp(m);
    if (crossing) mode_boxoption(m);
    return Yielded(m);
  }
  static std::string Text(const std::vector<lgl_addr>& v) {
    std::string s;
    for (const lgl_addr a : v) s += std::to_string(a.page) + ":" + std::to_string(a.offset) + " ";
    return s;
  }
  // Every window yields what it yields without runs, and the walks learn
  // runs again for the next step.
  void ExpectWalksAgree(const std::string& step) {
    for (const bool crossing : {false, true}) {
      for (const bool stop : {false, true}) {
        for (const Box& b : kWindows) {
          SetChainRunsEnabled(false);
          const auto plain = Walk(b, stop, crossing);
          SetChainRunsEnabled(true);
          EXPECT_EQ(Text(Walk(b, stop, crossing)), Text(plain))
              << step << ", window " << b.x1 << "," << b.y1 << ", stop " << stop << ", crossing " << crossing;
        }
      }
    }
  }
  // The runs that hold along both layers' chains (or the layers given).
  int HeldRuns(std::initializer_list<lgl_addr> layers = {}) {
    int n = 0;
    // A vector, not a list made in the loop's head: that list's array would
    // end with the head's expression.
    const std::vector<lgl_addr> walked =
        layers.size() ? std::vector<lgl_addr>(layers) : std::vector<lgl_addr>{layer.addr, other.addr};
    for (const lgl_addr l : walked) {
      lgl_addr a = ReadLayer(l).entfirst;
      EntRecord e;
      for (int steps = 0; !isnil(a) && steps < 5000; ++steps) {
        if (const ChainRun* r = ChainRunAt(&space, a)) {
          ++n;
          a = r->next;
        } else if (ent_get(e, a, false)) {
          a = e.next;
        } else {
          break;
        }
      }
    }
    return n;
  }
  void Stop() {
    GetCurrentUndoBuf()->AddStop();
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  void UndoRedo(const std::string& step) {
    GetCurrentUndoBuf()->UndoStep();
    ExpectWalksAgree(step + ", undone");
    GetCurrentUndoBuf()->RedoStep();
    ExpectWalksAgree(step + ", redone");
  }
  lgl_addr At(double x, double y) {
    const auto v = Walk(Box{x - 0.1, y - 0.1, x + 0.9, y + 0.9});
    return v.empty() ? NilAddr() : v.front();
  }

  LyrRecord other;
};

TEST_F(WindowRunsTest, ASecondWalkPassesOverWhatMissesTheWindow) {
  const Box rows{-1, -1, 51, 1.9};
  const auto first = Walk(rows);
  EXPECT_GT(ChainRunCount(&space), 0);
  const int64_t passed = ChainRunsPassed();
  EXPECT_EQ(Text(Walk(rows)), Text(first));
  EXPECT_GT(ChainRunsPassed(), passed);
  ExpectWalksAgree("untouched");
  // A crossing walk passes over them too, and answers as the walk that
  // knows none.
  SetChainRunsEnabled(false);
  const auto plain = Walk(rows, false, true);
  SetChainRunsEnabled(true);
  const int64_t before = ChainRunsPassed();
  const auto crossed = Walk(rows, false, true);
  EXPECT_GT(ChainRunsPassed(), before);
  EXPECT_FALSE(crossed.empty());
  EXPECT_EQ(Text(crossed), Text(plain));
}

// The redraw that first shows a drawing reads every entity: its walks learn
// the runs, so that the very first window and crossing over the fresh
// drawing answer as walks that know nothing, the window passing over what
// misses it.
TEST_F(WindowRunsTest, AFirstWindowAfterTheRedrawAnswersAsAWalkThatKnowsNothing) {
  ASSERT_EQ(ChainRunCount(&space), 0);
  dwg_redraw(1, false, false);
  EXPECT_GT(ChainRunCount(&space), 0);
  // The first walk over all layers marks each layer's last entity as a
  // group end once: the runs it passed over and the next layer's first are
  // kept, a run of another layer sharing the page may be dropped (the
  // layers' entities lie mixed here), and the rest are passed over.
  const int held = HeldRuns();
  EXPECT_GT(held, 5);
  EXPECT_TRUE(Walk(kWindows[3]).empty());
  EXPECT_GE(HeldRuns(), held - 2);
  const int64_t passed = ChainRunsPassed();
  for (const bool crossing : {false, true}) {
    for (const Box& b : kWindows) {
      SetChainRunsEnabled(false);
      const auto plain = Walk(b, false, crossing);
      SetChainRunsEnabled(true);
      EXPECT_EQ(Text(Walk(b, false, crossing)), Text(plain)) << "window " << b.x1 << "," << b.y1 << ", crossing "
                                                              << crossing;
    }
  }
  EXPECT_GT(ChainRunsPassed(), passed);
  // A second redraw passes along what it learnt; edits since are seen.
  Stop();
  ModeRecord gone = Window(Box{-1, 4.9, 51, 6.9});
  EXPECT_GT(EraseByMode(gone, false, false, false), 0);
  SetChainRunsEnabled(false);
  const auto plain = Walk(kWindows[0]);
  SetChainRunsEnabled(true);
  dwg_redraw(1, false, false);
  EXPECT_EQ(Text(Walk(kWindows[0])), Text(plain));
  ExpectWalksAgree("erased and redrawn");
}

// Layers drawn one after the other share a page where one ends and the
// next begins. The first walk over them marks each layer's end; that mark
// keeps the runs on either side of it, so the next window passes over all
// of them as the first did. (The first layer here begins on a page where
// the grid's two layers, drawn mixed, end: the mark of the one walked first
// may drop its first run.)
TEST_F(WindowRunsTest, MarkingALayersEndKeepsTheRunsAroundIt) {
  const LyrRecord a = NewLayer();
  const LyrRecord b = NewLayer();
  const LyrRecord c = NewLayer();
  int i = 0;
  for (const LyrRecord& l : {a, b, c}) {
    for (int k = 0; k < 2500; ++k, ++i) {
      EntRecord e;
      EntInitDefault(e, kEntLine, 0);
      e.line.p1 = point{200.0 + i % 100, 200.0 + i / 100, 0};
      e.line.p2 = point{e.line.p1.x + 0.5, e.line.p1.y + 0.5, 0};
      AddEntity(e, l.addr);
    }
  }
  dwg_redraw(1, false, false);
  const int held = HeldRuns({b.addr, c.addr});
  EXPECT_GE(held, 4);
  const Box nowhere{-100, -100, -90, -90};
  EXPECT_TRUE(Walk(nowhere).empty());
  EXPECT_EQ(HeldRuns({b.addr, c.addr}), held);
  const int64_t passed = ChainRunsPassed();
  EXPECT_TRUE(Walk(nowhere, false, true).empty());
  EXPECT_GE(ChainRunsPassed() - passed, held);
  ExpectWalksAgree("three layers");
}

// The circle test of a crossing has a tolerance: a circle that lies just
// off the box within it is taken. A stretch of the chain whose entities all
// lie beyond that circle, the circle included, is still read.
TEST_F(WindowRunsTest, ACrossingReadsAStretchItsToleranceReaches) {
  const LyrRecord apart = NewLayer();
  const double tol = std::min(pixsize(), 1.0);
  const point lo{100, 100, 0};
  const point hi{102, 102, 0};
  // Tangent to the box's diagonal near its lower end, 0.99 of the tolerance
  // away on the upper left: wholly left of the box.
  const double r = 2 * tol;
  const double off = (r + 0.99 * tol) / std::sqrt(2.0);
  const double along = 0.01 * tol / std::sqrt(2.0);
  const auto line = [&](int i) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = point{80.0 + (i % 30) * 0.6, 30.0 + (i / 30) * 0.5, 0};
    e.line.p2 = point{e.line.p1.x + 0.5, e.line.p1.y + 0.4, 0};
    AddEntity(e, apart.addr);
  };
  // More lines than one run the redraw learns holds, on either side.
  for (int i = 0; i < 2100; ++i) line(i);
  EntRecord circle;
  EntInitDefault(circle, kEntCircle, 0);
  circle.circle.centre = point{lo.x + along - off, lo.y + along + off, 0};
  circle.circle.radius = r;
  circle.circle.startang = 0;
  circle.circle.endang = 2 * M_PI;
  AddEntity(circle, apart.addr);
  ASSERT_LT(circle.circle.centre.x + r, lo.x - 0.1 * tol);
  for (int i = 2100; i < 4200; ++i) line(i);
  const auto walk = [&] {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, apart.addr);
    mode_box_pt(m, lo, hi);
    mode_boxoption(m);
    return Yielded(m);
  };
  SetChainRunsEnabled(false);
  const auto plain = walk();
  SetChainRunsEnabled(true);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(plain[0], circle.addr));
  dwg_redraw(1, false, false);  // learns the layer's runs
  const int64_t passed = ChainRunsPassed();
  EXPECT_EQ(Text(walk()), Text(plain));
  EXPECT_GT(ChainRunsPassed(), passed);
  EXPECT_EQ(Text(walk()), Text(plain));
}

// A walk for kinds that no run holds (the search for construction lines)
// passes over every run, and yields what it yields without them; one that
// takes lines as well reads every run.
TEST_F(WindowRunsTest, AWalkForKindsNoRunHoldsPassesOverEveryRun) {
  for (int i = 0; i < 12; ++i) {
    EntRecord e;
    EntInitDefault(e, kEntConstLine, 0);
    e.line.p1 = point{3.0 * i, 0.1, 0};
    e.line.p2 = point{3.0 * i + 1, 20.1, 0};
    AddEntity(e, i % 3 == 0 ? other.addr : layer.addr);
  }
  Walk(Box{-2, -2, 60, 40});  // learns the runs
  ASSERT_GT(ChainRunCount(&space), 0);
  const auto walk = [](std::initializer_list<int32_t> kinds) {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    for (const int32_t k : kinds) mode_enttype(m, k);
    return Yielded(m);
  };
  for (const auto& kinds : {std::initializer_list<int32_t>{kEntConstLine},
                            std::initializer_list<int32_t>{kEntConstLine, kEntLine3D}}) {
    SetChainRunsEnabled(false);
    const auto plain = walk(kinds);
    SetChainRunsEnabled(true);
    const int64_t passed = ChainRunsPassed();
    EXPECT_EQ(Text(walk(kinds)), Text(plain));
    EXPECT_GT(ChainRunsPassed(), passed);
    EXPECT_GE(plain.size(), 12u);
  }
  SetChainRunsEnabled(false);
  const auto plain = walk({kEntConstLine, kEntLine});
  SetChainRunsEnabled(true);
  const int64_t passed = ChainRunsPassed();
  EXPECT_EQ(Text(walk({kEntConstLine, kEntLine})), Text(plain));
  EXPECT_EQ(ChainRunsPassed(), passed);
}

// Each edit goes through the operation its command runs, then is undone and
// redone; after each, every window agrees.
TEST_F(WindowRunsTest, WalksAgreeAfterEveryKindOfEdit) {
  ExpectWalksAgree("learnt");

  Stop();
  ModeRecord far = Window(Box{44.9, 27.9, 45.9, 28.9});
  EXPECT_EQ(MoveSelection(far, point{-40, -27.5, 0}, false), 1);  // into the first rows
  ExpectWalksAgree("moved into a window");
  UndoRedo("moved into a window");

  Stop();
  ModeRecord block = Window(Box{9.9, 9.9, 20.6, 14.6});
  EXPECT_GT(copy_selection(block, point{20, 15, 0}, 2, false), 0);  // onto the last window's area
  ExpectWalksAgree("copied");
  UndoRedo("copied");

  Stop();
  ModeRecord gone = Window(Box{-1, 4.9, 51, 6.9});
  EXPECT_GT(EraseByMode(gone, false, false, false), 0);
  ExpectWalksAgree("erased");
  UndoRedo("erased");

  // A line of a row far from the first is stored moved into them.
  Stop();
  EntRecord e;
  ASSERT_TRUE(ent_get(e, At(20, 20), false));
  e.line.p1 = point{3.2, 0.2, 0};
  e.line.p2 = point{3.4, 0.4, 0};
  ASSERT_TRUE(ent_update(e));
  ExpectWalksAgree("stored");
  UndoRedo("stored");

  // Chain order: a line of the first rows swaps places with one far away.
  Stop();
  EntRecord a, b;
  ASSERT_TRUE(ent_get(a, At(1, 1), false));
  ASSERT_TRUE(ent_get(b, At(40, 25), false));
  ent_relink(a, b);
  ExpectWalksAgree("relinked");
  UndoRedo("relinked");

  // Another layer: a far line joins the end of the other layer's chain.
  Stop();
  ASSERT_TRUE(ent_get(e, At(12, 22), false));
  const lgl_addr to = other.addr;
  ASSERT_TRUE(ent_movelyr(e, to));
  e.line.p1 = point{30.5, 25.5, 0};
  e.line.p2 = point{31, 26, 0};
  ASSERT_TRUE(ent_update(e));
  ExpectWalksAgree("changed layer");
  UndoRedo("changed layer");
}

// A damaged layer record may name an entity in the middle of its chain as
// the last: a walk that stops there must not pass over it inside a run.
TEST_F(WindowRunsTest, AStopInsideARunIsKept) {
  ExpectWalksAgree("learnt");
  LyrRecord r = ReadLayer(layer.addr);
  for (const auto& [x, y] : {std::pair{20.0, 10.0}, {49.0, 29.0}, {0.0, 0.0}}) {
    const lgl_addr last = At(x, y);
    ASSERT_FALSE(isnil(last));
    r.entlast = last;
    lyr_put(r);
    ExpectWalksAgree("last at " + std::to_string(x) + "," + std::to_string(y));
  }
}

}  // namespace
}  // namespace krvn::test

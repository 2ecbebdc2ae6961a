#include "display/display_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "database/upcalls.h"
#include "display/cached_drawing.h"
#include "display/display_list_port.h"
#include "display/dl_pool.h"
#include "display/line_output.h"
#include "display_list_fixture.h"
#include "platform/dialogs.h"
#include "platform/sanitizer.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using test::kBlue;
using test::kRed;
using test::kWhite;
using Seg = std::pair<point, point>;

class DisplayListTest : public test::DisplayListTest {
 protected:
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += DevicePixel(a, x, y) != DevicePixel(b, x, y);
    return n;
  }
};

// A listed entity's cached polyline.
const TDLPolyPolygon* MainRuns(const DLEntity* d) {
  return d && d->main && d->main->Tag() == DLTag::PolyPolygon ? static_cast<const TDLPolyPolygon*>(d->main)
                                                                : nullptr;
}

TEST_F(DisplayListTest, ReplayGivesThePixelsOfDrawingThroughThePipeline) {
  std::vector<EntRecord> ents;
  std::vector<std::vector<Seg>> segs;
  auto add = [&](EntRecord e, std::vector<Seg> s) {
    ents.push_back(e);
    segs.push_back(std::move(s));
  };
  add(Line(3, 4, 190, 90), {});
  add(Line(10, 80, 150, 81, 5), {});
  add(Line(20, 10, 20, 60), {});
  add(Line(0, 0, 1, 1), {});  // drawn as a dot below
  EntRecord zig = Line(0, 0, 1, 1);
  add(zig, {{{30, 20, 0}, {60, 40, 0}}, {{60, 40, 0}, {90, 20, 0}}, {{90, 20, 0}, {120, 45.5, 0}},
            {{130, 20, 0}, {170, 33, 0}}});
  for (size_t i = 0; i < 4; ++i) {
    const point p1 = ents[i].line.p1;
    const point p2 = ents[i].line.p2;
    segs[i] = {{p1, p2}};
  }
  segs[3] = {{{50, 50, 0}, {50, 50, 0}}};
  for (size_t i = 0; i < ents.size(); ++i) Draw(ents[i], segs[i]);
  EXPECT_EQ(List().slot_list.Count(), 5);
  const QImage recorded = surface->BackBuffer().copy();

  ClearBackBuffer();
  int32_t breakCode = 0;
  ASSERT_TRUE(dl_replay(List(), breakCode));
  const QImage replayed = surface->BackBuffer().copy();

  ClearBackBuffer();
  SetDisplayListPort(nullptr);
  for (size_t i = 0; i < ents.size(); ++i) Draw(ents[i], segs[i]);
  const QImage direct = surface->BackBuffer().copy();

  EXPECT_GT(Inked(direct), 300);
  EXPECT_EQ(Differing(replayed, direct), 0);
  EXPECT_EQ(Differing(recorded, direct), 0);
}

TEST_F(DisplayListTest, AnEntityRecordedTwiceReplacesItsEntry) {
  const EntRecord e = Line(10, 10, 40, 10);
  DrawLine(e);
  DrawLine(e);
  EXPECT_EQ(List().slot_list.Count(), 1);
  EXPECT_EQ(List().index.Count(), 1);
  EXPECT_EQ(dl_stats(List()).entities, 1);
}

TEST_F(DisplayListTest, DroppingAnswersWhetherTheEntityWasListed) {
  const EntRecord listed = Line(10, 10, 100, 10);
  const EntRecord never = Line(10, 20, 100, 20);
  DrawLine(listed);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 50, 10), kRed);

  EXPECT_FALSE(dl_ent_drop(List(), never.addr, true));
  EXPECT_TRUE(Display().DlEntDrop(listed.addr, true));
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 50, 10), kWhite);  // erased
  EXPECT_EQ(dl_entity_at(List(), listed.addr), nullptr);
  EXPECT_TRUE(dl_ent_drop(List(), listed.addr, true));  // the slot stays, empty

  DrawLine(listed);  // recorded again into the same slot
  EXPECT_EQ(List().slot_list.Count(), 1);
  List().SetActive(false);
  EXPECT_FALSE(dl_ent_drop(List(), listed.addr, false));
}

TEST_F(DisplayListTest, AnEntityDrawnWhileTheListIsPausedIsDrawnButNotListed) {
  const uint8_t old = dl_item_flags_take(List());
  DrawLine(Line(10, 30, 100, 30));
  dl_item_flags_set(List(), old);
  EXPECT_EQ(List().slot_list.Count(), 0);
  EXPECT_EQ(List().index.Count(), 0);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 60, 30), kRed);
  EXPECT_TRUE(dl_is_on(List()));
}

TEST_F(DisplayListTest, ReplayAfterSwitchingToA3DProjectionClearsTheList) {
  DrawLine(Line(10, 10, 40, 10));
  SetSvViewMode(3);
  int32_t breakCode = 0;
  EXPECT_FALSE(dl_replay(List(), breakCode));
  EXPECT_EQ(List().slot_list.Count(), 0);
  EXPECT_EQ(List().built_proj, kDLNoProjection);
}

TEST_F(DisplayListTest, ReplayOfAListWhoseSlotsAreAllEmptyClearsIt) {
  const EntRecord e = Line(10, 10, 40, 10);
  DrawLine(e);
  ASSERT_TRUE(dl_ent_drop(List(), e.addr, false));
  int32_t breakCode = 0;
  EXPECT_FALSE(dl_replay(List(), breakCode));
  EXPECT_EQ(List().slot_list.Count(), 0);
}

TEST_F(DisplayListTest, SegmentsBecomeRunsOfAtMostOneHundredVertices) {
  // 250 connected segments: runs of 100, 100 and 53 vertices.
  EntRecord e = Line(0, 0, 1, 1);
  std::vector<Seg> segs;
  for (int i = 0; i < 250; ++i) segs.push_back({{10.0 + i * 0.5, 10, 0}, {10.5 + i * 0.5, 10, 0}});
  Draw(e, segs);
  const TDLPolyPolygon* pp = MainRuns(dl_entity_at(List(), e.addr));
  ASSERT_NE(pp, nullptr);
  ASSERT_EQ(pp->run_count, 3);
  EXPECT_EQ(pp->RunLength(0), 100);
  EXPECT_EQ(pp->RunLength(1), 100);
  EXPECT_EQ(pp->RunLength(2), 53);
  EXPECT_EQ(pp->vertex_count, 253);

  // Touching only within rounding starts a new run; one segment of zero
  // length is cached as a point of style 4.
  EntRecord f = Line(0, 0, 1, 1);
  Draw(f, {{{10, 20, 0}, {30, 20, 0}}, {{30 + 1e-9, 20, 0}, {40, 25, 0}}});
  const TDLPolyPolygon* two = MainRuns(dl_entity_at(List(), f.addr));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->run_count, 2);
  EntRecord g = Line(0, 0, 1, 1);
  Draw(g, {{{50, 50, 0}, {50, 50, 0}}});
  const DLEntity* dot = dl_entity_at(List(), g.addr);
  ASSERT_TRUE(dot && dot->main && dot->main->Tag() == DLTag::Point);
  EXPECT_EQ(static_cast<const TDLPoint*>(dot->main)->style, 4);
}

TEST_F(DisplayListTest, SinglePrecisionHalvesTheVertexBytesAndSwitchingClears) {
  DrawLine(Line(10, 10, 40, 10));
  dl_set_precision(List(), true);  // the same: nothing happens
  EXPECT_EQ(List().slot_list.Count(), 1);
  dl_set_precision(List(), false);
  EXPECT_EQ(List().slot_list.Count(), 0);
  const EntRecord e = Line(10, 10, 40, 10);
  DrawLine(e);
  const DLEntity* d = dl_entity_at(List(), e.addr);
  ASSERT_TRUE(d && d->main);
  EXPECT_EQ(d->main->format, kDLSingle);
  EXPECT_EQ(d->main->MemSize(), static_cast<int32_t>(sizeof(TDLSingleLine)));
}

TEST_F(DisplayListTest, SegmentsWithoutAPositionAreNeitherRecordedNorDrawn) {
  const EntRecord e = Line(10, 10, 40, 10);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
  EXPECT_TRUE(dl_add_line(List(), point{nan, 0, 0}, point{10, 10, 0}));
  EXPECT_TRUE(dl_add_line(List(), point{0, 0, 0}, point{inf, 10, 0}));
  EXPECT_TRUE(dl_add_point(List(), point{nan, nan, 0}, 1));
  dl_ent_end(List(), c, 1);
  const DLEntity* d = dl_entity_at(List(), e.addr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->main, nullptr);
  EXPECT_FALSE(d->HasExtents());
  EXPECT_EQ(Inked(surface->BackBuffer()), 0);
  // Nothing open: the caller draws.
  EXPECT_FALSE(dl_add_line(List(), point{0, 0, 0}, point{1, 1, 0}));
}

TEST_F(DisplayListTest, AnEntityWhoseAddressIsNoLongerValidIsDrawnButNotListed) {
  EntRecord e = Line(10, 30, 100, 30);
  e.addr = lgl_addr{3, 65};  // no block starts there
  DrawLine(e);
  EXPECT_EQ(List().slot_list.Count(), 0);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 60, 30), kRed);
  EXPECT_FALSE(dl_ent_drop(List(), e.addr, true));
}

TEST_F(DisplayListTest, LevelsLeftOpenStayConsistentAndAreFreed) {
  const EntRecord outer = Line(10, 10, 40, 10);
  const EntRecord inner = Line(10, 20, 40, 20);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), outer, m, c, true));
  ASSERT_TRUE(dl_ent_begin(List(), inner, m, c, true));
  dl_add_line(List(), point{10, 20, 0}, point{40, 20, 0});
  // A clear while both are open, then only one end: the outer entity is
  // closed with its child and listed; nothing is left open or lost.
  dl_clear(List());
  dl_ent_end(List(), c, 1);
  EXPECT_FALSE(dl_ent_open(List()));
  const DLEntity* d = dl_entity_at(List(), outer.addr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ChildCount(), 1);
  // Left open when the window closes: freed with the list.
  ASSERT_TRUE(dl_ent_begin(List(), outer, m, c, true));
  ASSERT_TRUE(dl_ent_begin(List(), inner, m, c, true));
  dl_state_push(List());
  ASSERT_TRUE(dl_ent_begin(List(), inner, m, c, true));
  SetActiveSurface(nullptr);
  surface.reset();
}

// A walk takes input in the middle of an entity, and the cursor is drawn
// then with recording off: its strokes reach the window alone, neither the
// entity kept for the window nor one drawn through the list's sink as a
// printed entity is, and the entity goes on taking its own segments.
TEST_F(DisplayListTest, WhatIsDrawnWithRecordingOffStaysOutOfTheOpenEntity) {
  for (const bool toWindow : {true, false}) {
    SCOPED_TRACE(toWindow ? "kept for the window" : "drawn through the sink");
    dl_clear(List());
    ClearBackBuffer();
    const EntRecord e = Line(10, 10, 100, 10);
    PipeCtx c = Context();
    mat4 m;
    setident(m);
    ASSERT_TRUE(dl_ent_begin(List(), e, m, c, toWindow));
    PipePen pen;
    pipe_pen_set(c, pen, e);
    pipe_line_cb(c, point{10, 10, 0}, point{50, 10, 0}, m, pen, 1, &space);
    {
      const DLRecordingOff off;
      EXPECT_FALSE(dl_is_on(List()));
      ent_pipe_line(5, 1, 2, 150, 20, 150, 90);  // an arm of the cross-hair, XORed
    }
    EXPECT_TRUE(dl_is_on(List()));
    ASSERT_TRUE(dl_ent_open(List()));
    pipe_line_cb(c, point{50, 10, 0}, point{100, 10, 0}, m, pen, 1, &space);
    dl_ent_end(List(), c, 1);
    EXPECT_EQ(DevicePixel(surface->BackBuffer(), 75, 10), kRed);
    EXPECT_EQ(DevicePixel(surface->BackBuffer(), 150, 50), kWhite);
    if (!toWindow) continue;
    const DLEntity* d = dl_entity_at(List(), e.addr);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->ext_max.x, 100);
    EXPECT_DOUBLE_EQ(d->ext_max.y, 10);
    ClearBackBuffer();
    int32_t breakCode = 0;
    ASSERT_TRUE(dl_replay(List(), breakCode));
    EXPECT_EQ(DevicePixel(surface->BackBuffer(), 75, 10), kRed);
    EXPECT_EQ(DevicePixel(surface->BackBuffer(), 150, 50), kWhite);
  }
}

TEST_F(DisplayListTest, PoppingWithNothingSavedReportsAndChangesNothing) {
  int shown = 0;
  platform::SetMessageDialogHandler([&](const std::string& text, int, int) {
    EXPECT_EQ(text, "cannot pop from display list");
    ++shown;
    return platform::kMrOk;
  });
  dl_state_pop(List());
  platform::SetMessageDialogHandler(nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(List().idle, 1);

  // A state pushed while an entity is open comes back with it.
  const EntRecord e = Line(10, 10, 40, 10);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
  dl_add_line(List(), point{10, 10, 0}, point{40, 10, 0});
  dl_state_push(List());
  EXPECT_FALSE(dl_ent_open(List()));
  dl_state_pop(List());
  ASSERT_TRUE(dl_ent_open(List()));
  dl_ent_end(List(), c, 1);
  EXPECT_NE(dl_entity_at(List(), e.addr), nullptr);
}

// A layer whose "*MinScale" names the index given.
class ScaleLimitTest : public DisplayListTest {
 protected:
  // The scale limits a nested entity on that layer gets.
  struct Limit {
    bool min_on, max_on, limits_on;
    double min_scale, max_scale;
  };
  Limit Limits(int32_t minIndex, int32_t maxIndex) {
    LyrRecord r = NewLayer();
    lyr_setminmaxscale(r, minIndex, maxIndex);
    EntRecord host = Line(0, 0, 1, 1);
    EntRecord inner = Line(0, 0, 1, 1);
    inner.layer = r.addr;
    PipeCtx c = Context();
    mat4 m;
    setident(m);
    EXPECT_TRUE(dl_ent_begin(List(), host, m, c, true));
    c.nest_depth = 1;
    EXPECT_TRUE(dl_ent_begin(List(), inner, m, c, true));
    const DLEntity* d = List().levels[1].entity;
    const Limit copy{d->min_on != 0, d->max_on != 0, d->limits_on != 0, d->MinScale(), d->MaxScale()};
    dl_ent_end(List(), c, 1);
    c.nest_depth = 0;
    dl_ent_end(List(), c, 1);
    return copy;
  }
};

TEST_F(ScaleLimitTest, LayerScaleLimitsComeFromTheScaleListAndBadIndicesGiveNone) {
  SetSavevarScaleCount(3);
  ScaleTable.factors[0] = 10;
  ScaleTable.factors[1] = 20;
  ScaleTable.factors[2] = 40;
  const Limit mid = Limits(2, 2);
  EXPECT_TRUE(mid.limits_on && mid.min_on && mid.max_on);
  EXPECT_DOUBLE_EQ(mid.min_scale, 30);
  EXPECT_DOUBLE_EQ(mid.max_scale, 15);
  const Limit ends = Limits(3, 1);
  EXPECT_DOUBLE_EQ(ends.min_scale, 40);
  EXPECT_DOUBLE_EQ(ends.max_scale, 10);
  for (int32_t bad : {4, 99, -1}) {
    const Limit none = Limits(bad, bad);
    EXPECT_FALSE(none.limits_on || none.min_on || none.max_on) << bad;
  }
}

TEST_F(DisplayListTest, ATextBoxKeepsOnlyItsVisibleEdges) {
  const EntRecord e = Line(0, 0, 1, 1);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
  // The pipeline's clip: a clip cube over the view.
  c.clip_cube = 1;
  c.cube_min = point{0, 0, -1};
  c.cube_max = point{200, 100, 1};
  const point gone[4] = {{300, 10, 0}, {340, 10, 0}, {340, 30, 0}, {300, 30, 0}};
  dl_add_text_box(List(), gone, c, m);  // wholly outside: nothing
  const point one[4] = {{-50, 50, 0}, {250, 50, 0}, {250, 150, 0}, {-50, 150, 0}};
  dl_add_text_box(List(), one, c, m);  // only its bottom edge is inside
  const point whole[4] = {{10, 10, 0}, {50, 10, 0}, {50, 20, 0}, {10, 20, 0}};
  dl_add_text_box(List(), whole, c, m);
  DLEntity* d = List().levels[0].entity;
  ASSERT_EQ(d->ChildCount(), 2);
  const auto* first = static_cast<const TDLTxtBoxInfo*>(d->Child(0));
  EXPECT_EQ(first->run_lengths[0], 2);
  EXPECT_EQ(first->VertexCount(), 2);
  const auto* box = static_cast<const TDLTxtBoxInfo*>(d->Child(1));
  EXPECT_EQ(box->run_lengths[0], 5);  // one closed run
  EXPECT_FLOAT_EQ(box->box_height, 10);
  dl_ent_end(List(), c, 1);
}

// A turned box larger than the view whose corners all lie outside it: each
// side leaves its own run of two vertices, the most a box can keep.
TEST_F(DisplayListTest, ATextBoxCutAtEveryCornerKeepsFourRunsOfTwo) {
  const EntRecord e = Line(0, 0, 1, 1);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
  c.clip_cube = 1;
  c.cube_min = point{0, 0, -1};
  c.cube_max = point{200, 100, 1};
  const point diamond[4] = {{100, -40, 0}, {240, 50, 0}, {100, 140, 0}, {-40, 50, 0}};
  dl_add_text_box(List(), diamond, c, m);
  DLEntity* d = List().levels[0].entity;
  ASSERT_EQ(d->ChildCount(), 1);
  const auto* box = static_cast<const TDLTxtBoxInfo*>(d->Child(0));
  ASSERT_EQ(box->VertexCount(), 8);
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(box->run_lengths[r], 2) << r;
  // Where each side crosses the view's edges, in the order of the sides.
  const Point2D expected[8] = {{100 + 140.0 * 40 / 90, 0},  {200, -40 + 90.0 * 100 / 140},
                               {200, 50 + 90.0 * 40 / 140}, {240 - 140.0 * 50 / 90, 100},
                               {100 - 140.0 * 40 / 90, 100}, {0, 140 - 90.0 * 100 / 140},
                               {0, 50 - 90.0 * 40 / 140},   {140.0 * 50 / 90 - 40, 0}};
  for (int32_t i = 0; i < 8; ++i) {
    const Point2D v = box->Vertex(i);
    EXPECT_NEAR(v.x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(v.y, expected[i].y, 1e-9) << i;
  }
  EXPECT_DOUBLE_EQ(box->Vertex(8).x, 0);  // past the last vertex: none
  dl_ent_end(List(), c, 1);
}

TEST_F(DisplayListTest, StatisticsLineCountsEntitiesAndMemory) {
  DrawLine(Line(10, 10, 40, 10));
  const EntRecord gone = Line(10, 20, 40, 20);
  DrawLine(gone);
  dl_ent_drop(List(), gone.addr, false);
  const DLStats s = dl_stats(List());
  EXPECT_EQ(s.entities, 1);
  EXPECT_EQ(s.vectors, 1);
  // The line is kept lean, in its entry.
  EXPECT_EQ(s.bytes, static_cast<int64_t>(sizeof(KVDispList) + sizeof(DLEntity) + 4 +
                                          2 * sizeof(DLEntIndex)));
  const std::string line = dl_stats_text(List());
  EXPECT_EQ(line.rfind("1 ", 0), 0u);
  EXPECT_LE(line.size(), 81u);
}

TEST_F(DisplayListTest, TheAddressIndexFindsEveryAddressWhateverTheInsertOrder) {
  DLAddrIdxList index;
  std::vector<lgl_addr> addrs;
  for (int32_t i = 0; i < 3000; ++i) addrs.push_back(lgl_addr{(i * 7919) % 613 - 5, (i % 127) * 64});
  int32_t slot = 0;
  for (const lgl_addr a : addrs) {
    int32_t found = -1;
    if (!index.Find(a, found)) index.Insert(a, slot++);
  }
  EXPECT_EQ(index.Count(), slot);
  int32_t n = 0;
  for (const lgl_addr a : addrs) {
    int32_t found = -1;
    n += index.Find(a, found);
  }
  EXPECT_EQ(n, 3000);
  int32_t found = -1;
  EXPECT_FALSE(index.Find(lgl_addr{9999, 0}, found));
  // A listed address given again takes the new slot: no second entry that
  // Find would never reach.
  index.Insert(addrs[10], 77777);
  EXPECT_TRUE(index.Find(addrs[10], found));
  EXPECT_EQ(found, 77777);
  EXPECT_EQ(index.Count(), slot);
  index.Clear();
  EXPECT_EQ(index.Count(), 0);
  EXPECT_FALSE(index.Find(addrs[10], found));
}

// A walk over a large drawing lists addresses on tens of thousands of pages
// in any order, each looked up and listed in one step: the slot found is the
// one listed first, an address whose slot lies beyond the slots is listed
// anew, and a clear forgets every one.
TEST(DLAddrIdxListTest, FindOrAddAgreesWithAMapOverManyPagesAndAClear) {
  DLAddrIdxList index;
  TEntTList slots;
  std::map<std::pair<int32_t, int32_t>, int32_t> want;
  std::mt19937 rng(17);
  // Pages enough for several of the index's blocks of pages, a few
  // addresses off the pages (negative pages, odd offsets).
  std::uniform_int_distribution<int32_t> page(0, 30000), block(0, 127), odd(0, 99);
  const auto address = [&] {
    const int32_t k = odd(rng);
    if (k == 0) return lgl_addr{-3 - block(rng), 64 * block(rng)};
    if (k == 1) return lgl_addr{page(rng), 64 * block(rng) + 8};
    return lgl_addr{page(rng), 64 * block(rng)};
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 60000; ++i) {
      const lgl_addr a = address();
      const auto [it, fresh] = want.emplace(std::make_pair(a.page, a.offset), slots.Count());
      const int32_t slot = index.FindOrAdd(a, slots);
      ASSERT_EQ(slot, it->second) << a.page << " " << a.offset;
      EXPECT_EQ(slots.Count(), static_cast<int32_t>(want.size()));
      (void)fresh;
    }
    EXPECT_EQ(index.Count(), static_cast<int32_t>(want.size()));
    for (const auto& [key, slot] : want) {
      int32_t found = -1;
      ASSERT_TRUE(index.Find(lgl_addr{key.first, key.second}, found));
      ASSERT_EQ(found, slot);
    }
    // A slot the slots no longer hold is not an answer: the address takes a
    // new one, and the count stays.
    const auto [key, old] = *want.begin();
    index.Insert(lgl_addr{key.first, key.second}, slots.Count() + 5);
    const int32_t again = index.FindOrAdd(lgl_addr{key.first, key.second}, slots);
    EXPECT_EQ(again, slots.Count() - 1);
    EXPECT_NE(again, old);
    EXPECT_EQ(index.Count(), static_cast<int32_t>(want.size()));
    index.Clear();
    slots.Clear();
    want.clear();
    EXPECT_EQ(index.Count(), 0);
    int32_t found = -1;
    EXPECT_FALSE(index.Find(lgl_addr{key.first, key.second}, found));
  }
}

// A walk over layers fills the pages side by side, each page's blocks in any
// order: every head keeps its slot while its page's row grows and moves and
// the rows are packed anew, the rows' memory stays near what the slots
// need, and a clear gives it back.
TEST(DLAddrIdxListTest, PagesFilledSideBySideInAnyBlockOrderKeepEverySlot) {
  DLAddrIdxList index;
  constexpr int32_t kPages = 3000, kBlocks = 128;
  std::vector<int32_t> blocks(kBlocks);
  for (int32_t b = 0; b < kBlocks; ++b) blocks[static_cast<size_t>(b)] = b;
  std::mt19937 rng(5);
  std::shuffle(blocks.begin(), blocks.end(), rng);
  std::vector<int32_t> want(static_cast<size_t>(kPages) * kBlocks, -1);
  const auto check = [&] {
    for (int32_t p = 0; p < kPages; ++p) {
      for (int32_t b = 0; b < kBlocks; ++b) {
        int32_t found = -1;
        const int32_t w = want[static_cast<size_t>(p) * kBlocks + static_cast<size_t>(b)];
        ASSERT_EQ(index.Find(lgl_addr{p, b * 64}, found), w >= 0) << p << " " << b;
        if (w >= 0) {
          ASSERT_EQ(found, w) << p << " " << b;
        }
      }
    }
  };
  int32_t slot = 0;
  for (int32_t i = 0; i < kBlocks; ++i) {
    const int32_t b = blocks[static_cast<size_t>(i)];
    for (int32_t k = 0; k < kPages; ++k) {
      const int32_t p = (k * 7) % kPages;
      index.Insert(lgl_addr{p, b * 64}, slot);
      want[static_cast<size_t>(p) * kBlocks + static_cast<size_t>(b)] = slot++;
    }
    if (i == 37) {
      SCOPED_TRACE("pages part full");
      check();
    }
  }
  // Listed heads given new slots, first and last blocks among them.
  for (const int32_t b : {0, 63, 64, 127}) {
    index.Insert(lgl_addr{kPages / 2, b * 64}, slot);
    want[static_cast<size_t>(kPages / 2) * kBlocks + static_cast<size_t>(b)] = slot++;
  }
  EXPECT_EQ(index.Count(), kPages * kBlocks);
  check();
  const size_t need = static_cast<size_t>(kPages) * (16 + 4 * kBlocks);
  EXPECT_LT(index.HeapBytes(), 2 * need);
  index.Clear();
  EXPECT_EQ(index.HeapBytes(), 0u);
  int32_t found = -1;
  EXPECT_FALSE(index.Find(lgl_addr{kPages / 2, 0}, found));
}

// Once every block is back, the pool cuts blocks from its chunks front to
// back again: after a list laid out by place is cleared, its free lists
// hold the blocks in any order, and a walk taking them one by one from
// there missed the cache on each. While any block is out, given-back
// blocks are taken again first.
TEST(DLPoolTest, BlocksComeFrontToBackOnceEveryBlockIsBack) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer every block comes from the general heap";
#endif
  // Blocks left out by anything before would keep the free lists in use.
  ASSERT_EQ(dl_pool_live(), 0);
  char* a = static_cast<char*>(dl_pool_alloc(88));
  char* b = static_cast<char*>(dl_pool_alloc(40));
  char* c = static_cast<char*>(dl_pool_alloc(88));
  dl_pool_free(a, 88);
  char* again = static_cast<char*>(dl_pool_alloc(88));
  EXPECT_EQ(again, a);
  a = again;
  // Given back out of order: the free list of 88 bytes would hand c
  // first, then a.
  dl_pool_free(a, 88);
  dl_pool_free(c, 88);
  dl_pool_free(b, 40);
  EXPECT_EQ(dl_pool_live(), 0);
  EXPECT_EQ(dl_pool_memory().free_bytes, 0);
  char* x = static_cast<char*>(dl_pool_alloc(88));
  char* y = static_cast<char*>(dl_pool_alloc(40));
  char* z = static_cast<char*>(dl_pool_alloc(88));
  EXPECT_EQ(y, x + 88);
  EXPECT_EQ(z, y + 40);
  dl_pool_free(x, 88);
  dl_pool_free(y, 40);
  dl_pool_free(z, 88);
  EXPECT_EQ(dl_pool_live(), 0);
}

// A walk about to list millions takes its chunks at once: the blocks it then
// asks for, up to the bytes reserved, are cut from them without another
// chunk taken, and a reserve the chunks ahead already hold takes none.
TEST(DLPoolTest, BlocksUpToAReserveComeFromTheChunksItTook) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer every block comes from the general heap";
#endif
  ASSERT_EQ(dl_pool_live(), 0);
  constexpr size_t kBlock = 88;
  // More than the chunks the cases before left free hold.
  const size_t had = static_cast<size_t>(dl_pool_memory().chunk_bytes);
  const size_t want = had + (size_t{48} << 20);
  dl_pool_reserve(want);
  const int64_t reserved = dl_pool_memory().chunk_bytes;
  EXPECT_GE(static_cast<size_t>(reserved), want - (size_t{2} << 20));
  dl_pool_reserve(want);
  EXPECT_EQ(dl_pool_memory().chunk_bytes, reserved);
  const size_t count = (want - (size_t{4} << 20)) / kBlock;
  std::vector<char*> blocks;
  blocks.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    blocks.push_back(static_cast<char*>(dl_pool_alloc(kBlock)));
    blocks.back()[kBlock - 1] = 1;  // every block writable
  }
  EXPECT_EQ(dl_pool_memory().chunk_bytes, reserved);
  for (char* b : blocks) dl_pool_free(b, kBlock);
  EXPECT_EQ(dl_pool_live(), 0);
}

// The large arrays of a walk are mapped once and kept for the next walk,
// which asks for the same sizes: an array given back is handed out again
// for a request of about its size, never for a larger one, and a small one
// comes from the general heap.
TEST(DLPoolTest, LargeArraysGivenBackServeTheNextRequestOfTheirSize) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer no array is kept";
#endif
  constexpr size_t kMB = size_t{1} << 20;
  dl_large_release_kept();  // what tests before kept
  void* a = dl_large_alloc(16 * kMB);
  void* b = dl_large_alloc(6 * kMB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  static_cast<char*>(a)[16 * kMB - 1] = 1;  // the whole size is there
  dl_large_free(a, 16 * kMB);
  dl_large_free(b, 6 * kMB);
  void* c = dl_large_alloc(14 * kMB);  // about a's size
  EXPECT_EQ(c, a);
  void* d = dl_large_alloc(7 * kMB);  // larger than b: not b
  EXPECT_NE(d, b);
  EXPECT_NE(d, a);
  static_cast<char*>(d)[7 * kMB - 1] = 1;
  void* e = dl_large_alloc(5 * kMB);  // b, kept
  EXPECT_EQ(e, b);
  // Given back with the size asked for, not the size kept.
  dl_large_free(c, 14 * kMB);
  dl_large_free(d, 7 * kMB);
  dl_large_free(e, 5 * kMB);
  void* f = dl_large_alloc(16 * kMB);
  EXPECT_EQ(f, a);
  dl_large_free(f, 16 * kMB);
  void* small = dl_large_alloc(1000);
  ASSERT_NE(small, nullptr);
  dl_large_free(small, 1000);
  // Vectors over it fill what they are asked to, and keep the rest as it is.
  DLLargeVector<int32_t> v(2 * kMB, 7);
  EXPECT_EQ(v.front(), 7);
  EXPECT_EQ(v.back(), 7);
}

// Arrays mapped ahead for a walk to come wait for it: the end of a walk
// that comes before keeps them, the walk takes each for a request of about
// its size, and a second call gives back what the first mapped and nothing
// took.
TEST(DLPoolTest, ArraysMappedAheadWaitForTheWalkThatTakesThem) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer no array is kept";
#endif
  constexpr size_t kMB = size_t{1} << 20;
  dl_large_release_kept();
  const size_t sizes[] = {16 * kMB, kMB, 8 * kMB};  // the small one comes from the heap when asked for
  dl_large_ahead(sizes);
  EXPECT_EQ(dl_large_kept_bytes(), 24 * kMB);
  dl_large_free(dl_large_alloc(30 * kMB), 30 * kMB);  // a walk's scratch, kept
  dl_large_release_kept(true);
  EXPECT_EQ(dl_large_kept_bytes(), 24 * kMB);
  auto* a = static_cast<char*>(dl_large_alloc(15 * kMB));
  auto* b = static_cast<char*>(dl_large_alloc(8 * kMB));
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
  a[15 * kMB - 1] = 1;
  b[8 * kMB - 1] = 1;
  dl_large_free(a, 15 * kMB);
  dl_large_free(b, 8 * kMB);
  dl_large_release_kept();
  const size_t first[] = {8 * kMB};
  const size_t second[] = {4 * kMB};
  dl_large_ahead(first);
  dl_large_ahead(second);
  EXPECT_EQ(dl_large_kept_bytes(), 4 * kMB);
  dl_large_release_kept();
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
}

// An array marked so goes back to the system when freed; the others of its
// size are kept as before, and one kept serves the next request.
TEST(DLPoolTest, AnArrayMarkedNotKeptIsNotKept) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer no array is kept";
#endif
  constexpr size_t kMB = size_t{1} << 20;
  dl_large_release_kept();
  void* scratch = dl_large_alloc(20 * kMB);
  void* other = dl_large_alloc(20 * kMB);
  dl_large_not_kept(scratch);
  dl_large_free(scratch, 20 * kMB);
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
  dl_large_free(other, 20 * kMB);
  EXPECT_EQ(dl_large_kept_bytes(), 20 * kMB);
  void* again = dl_large_alloc(20 * kMB);
  EXPECT_EQ(again, other);
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
  dl_large_free(again, 20 * kMB);
  dl_large_release_kept();
}

// What the first picture of a large plan maps ahead is what the walk of
// the whole drawing into the emptied list reserves: the slots, and the
// index's boxes, levels and waiting slots.
TEST_F(DisplayListTest, AReserveOfTheEmptyListTakesEveryArrayMappedAheadForIt) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer no array is kept";
#endif
  constexpr int32_t kEntities = 1 << 20;
  dl_clear(List());
  dl_large_release_kept();
  dl_reserve_ahead(kEntities);
  EXPECT_GE(dl_large_kept_bytes(), size_t{kEntities} * (8 + 16 + 16));  // the levels are too small
  dl_reserve(List(), kEntities);
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
  EXPECT_GE(List().slot_list.Capacity(), size_t{kEntities});
}

TEST_F(DisplayListTest, RecordsGoBackToThePoolWhenDroppedOrCleared) {
  const int64_t before = dl_pool_live();
  // A line, a polyline of runs and a point: the three record shapes.
  DrawLine(Line(10, 10, 40, 10));
  const EntRecord bent = Line(10, 20, 40, 20);
  Draw(bent, {{{10, 20, 0}, {20, 30, 0}}, {{20, 30, 0}, {40, 20, 0}}, {{50, 50, 0}, {60, 50, 0}}});
  const EntRecord dot = Line(70, 70, 80, 70);
  Draw(dot, {{{70, 70, 0}, {70, 70, 0}}});
  const int64_t listed = dl_pool_live();
  EXPECT_GT(listed, before);
  ASSERT_NE(dl_entity_at(List(), bent.addr), nullptr);
  EXPECT_EQ(dl_entity_at(List(), bent.addr)->main->VertexCount(), 5);
  dl_ent_drop(List(), bent.addr, false);
  EXPECT_LT(dl_pool_live(), listed);
  dl_clear(List());
  EXPECT_EQ(dl_pool_live(), before);
  // Listed again after the clear: the same entities find their records.
  Draw(dot, {{{70, 70, 0}, {70, 70, 0}}});
  EXPECT_NE(dl_entity_at(List(), dot.addr), nullptr);
  EXPECT_EQ(dl_entity_at(List(), bent.addr), nullptr);
}

}  // namespace
}  // namespace krvn

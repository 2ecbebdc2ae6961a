// The replay of a view that shows part of a drawing: pans and zooms by the
// user's keys redraw from the display list, drawing only the entries whose
// extents meet the view, and must show what a redraw from an empty list
// shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "commands/entity_highlight.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/upcalls.h"
#include "display/cached_drawing.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/entity_flags.h"
#include "display/redraw.h"
#include "platform/draw_device.h"
#include "views3d/view_keys_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kLeft = 331;
constexpr int32_t kRight = 333;
constexpr int32_t kUp = 328;
constexpr int32_t kDown = 336;
constexpr int32_t kZoomIn = 329;   // PgUp: the next entry of the scale list
constexpr int32_t kZoomOut = 337;  // PgDn

// A 400 x 300 window over a drawing of 1600 x 1200 units; the scale list
// goes from a quarter of a pixel per unit (the whole drawing) to three.
class ViewReplayTest : public ViewKeysTest {
 protected:
  static constexpr double kScales[5] = {0.25, 0.5, 1.0, 1.5, 3.0};

  void SetUp() override {
    ViewKeysTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();
    PaletteSetRGB(1, 0x0000ff);
    PaletteSetRGB(3, 0x00ff00);
    PaletteSetRGB(5, 0xff0000);
    for (int32_t n = 1; n <= 5; ++n) ScaleTable.factors[n - 1] = kScales[n - 1];
    Savevar.Set<double>(318, 0.25);
  }

  KVDispList& List() { return *surface->display_list; }

  EntRecord Line(double x1, double y1, double x2, double y2, int32_t colour) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    e.color = colour;
    AddEntity(e, layer.addr);
    return e;
  }

  // Short lines of three colours anywhere in the drawing, crossing each
  // other, and a few that cross all of it.
  void ManyLines(int count) {
    std::mt19937 rng(177);
    std::uniform_real_distribution<double> x(0, 1600), y(0, 1200), len(2, 30), dir(0, 2 * std::numbers::pi);
    const int32_t colours[3] = {1, 3, 5};
    for (int i = 0; i < count; ++i) {
      const double x0 = x(rng), y0 = y(rng), a = dir(rng), l = len(rng);
      Line(x0, y0, x0 + l * std::cos(a), y0 + l * std::sin(a), colours[i % 3]);
    }
    Line(0, 0, 1600, 1200, 5);
    Line(0, 600, 1600, 610, 1);
    Line(800, 0, 805, 1200, 3);
  }

  // Curves and texts among the lines.
  void OtherKinds() {
    for (int i = 0; i < 12; ++i) {
      EntRecord c;
      ent_init(c, i % 2 ? kEntArc : kEntCircle);
      c.circle.centre = point{100.0 + 130 * i, 150.0 + 80 * (i % 9), 0};
      c.circle.radius = 20.0 + 25 * (i % 5);
      c.circle.startang = i % 2 ? 0.4 * i : 0;
      c.circle.endang = i % 2 ? 0.4 * i + 2.5 : 2 * std::numbers::pi;
      c.color = i % 2 ? 1 : 5;
      AddEntity(c, layer.addr);
    }
    for (int i = 0; i < 8; ++i) {
      EntRecord t;
      ent_init(t, kEntText);
      t.text.p1 = point{120.0 + 170 * i, 700.0 - 40 * i, 0};
      t.text.size = 12 + 3 * i;
      t.text.text.set("REPLAY 177");
      t.color = 3;
      AddEntity(t, layer.addr);
    }
  }
  void Mask() {
    EntRecord mask;
    ent_init(mask, kEntPolygon);
    mask.poly.nverts = 4;
    mask.poly.verts[0] = point{650, 500, 0};
    mask.poly.verts[1] = point{900, 480, 0};
    mask.poly.verts[2] = point{950, 700, 0};
    mask.poly.verts[3] = point{700, 720, 0};
    ent_set_knockout(mask, 1);
    mask.color = 1;
    AddEntity(mask, layer.addr);
  }
  // A marker over the knock-out.
  void Marker() {
    EntRecord marker;
    ent_init(marker, kEntPoint);
    marker.marker.p1 = point{760, 560, 0};
    marker.marker.style = 1;
    marker.color = 5;
    AddEntity(marker, layer.addr);
  }

  QImage Picture() { return surface->BackBuffer().convertToFormat(QImage::Format_RGB32); }

  // The view drawn again from an empty list, as a regeneration draws it.
  QImage FullRedraw() {
    dl_clear(List());
    RedrawScaleTableView();
    return Picture();
  }

  // Whether a replay of the view now in force visits fewer slots than the
  // list holds.
  bool ReplayNarrowed() {
    view_setup();
    dd_setup(draw_data, nullptr);
    std::vector<int32_t> slots;
    return dl_view_slots(List(), draw_data, slots) && static_cast<int32_t>(slots.size()) < List().slot_list.Count();
  }

  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  static int Inked(const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
  }
};

// Lines, a filled knock-out and a marker look the same at any scale they
// were listed at: every step replays the list the step before left.
TEST_F(ViewReplayTest, PansAndZoomsShowWhatARedrawFromAnEmptyListShows) {
  ManyLines(3000);
  Mask();
  Marker();
  SetSavevarKnockOutsOn(true);
  Show(1, 0.25, 0, 0);
  dl_clear(List());
  RedrawScaleTableView();  // the whole drawing, listed
  ASSERT_EQ(List().slot_list.Count(), 3005);
  EXPECT_FALSE(ReplayNarrowed());  // a view of everything walks every slot
  Show(3, 1.0, 600, 450);
  RedrawScaleTableView();
  const int32_t steps[] = {kRight, kUp, kZoomIn, kLeft, kLeft, kZoomIn, kDown, kZoomOut, kZoomOut, kLeft, kLeft, kLeft};
  for (const int32_t key : steps) {
    SCOPED_TRACE(testing::Message() << "key " << key << " at " << CornerX() << ", " << CornerY());
    Key(key);
    const QImage replayed = Picture();
    EXPECT_TRUE(ReplayNarrowed());
    const QImage drawn = FullRedraw();
    EXPECT_GT(Inked(drawn), 1000);
    EXPECT_EQ(Differing(replayed, drawn), 0);
  }
}

// Curves and texts are listed for the scale they were drawn at: pans keep
// it. The list is built at each view and the pan replays it; what lay
// beyond the view the list was built at shows after the pan too.
TEST_F(ViewReplayTest, APanShowsCurvesAndTextsAsTheRedrawDoes) {
  ManyLines(1000);
  OtherKinds();
  Mask();
  SetSavevarKnockOutsOn(true);
  Show(3, 1.0, 500, 350);
  const int32_t steps[] = {kRight, kRight, kUp, kLeft, kDown, kDown, kLeft, kLeft, kLeft};
  for (const int32_t key : steps) {
    SCOPED_TRACE(testing::Message() << "key " << key << " at " << CornerX() << ", " << CornerY());
    FullRedraw();
    Key(key);
    const QImage replayed = Picture();
    EXPECT_TRUE(ReplayNarrowed());
    EXPECT_EQ(Differing(replayed, FullRedraw()), 0);
  }
}

// The counts of empty slots decide what the list does next; a replay that
// visits only the view's slots must count those it does not visit too.
TEST_F(ViewReplayTest, EmptySlotsCountTheSameWhenOnlyTheViewIsVisited) {
  std::vector<EntRecord> lines;
  for (int i = 0; i < 3; ++i) lines.push_back(Line(100 + 400 * i, 100, 150 + 400 * i, 120, 1));
  Show(1, 0.25, 0, 0);
  RedrawScaleTableView();
  for (const EntRecord& e : lines) ASSERT_TRUE(dl_ent_drop(List(), e.addr, false));
  Show(3, 1.0, 600, 450);
  view_setup();
  int32_t breakCode = 0;
  EXPECT_FALSE(dl_replay(List(), breakCode));  // all empty: cleared
  EXPECT_EQ(List().slot_list.Count(), 0);

  // More than 100,000 slots of which more than half are empty: sparse.
  for (int i = 0; i < 100001 - 3; ++i) lines.push_back(Line(i % 1600, (i / 1600) * 10 % 1200, i % 1600 + 1, 0, 1));
  struct Case {
    int dropped;
    uint8_t sparse;
  };
  for (const Case c : {Case{50000, 0}, Case{50001, 1}}) {
    SCOPED_TRACE(c.dropped);
    Show(1, 0.25, 0, 0);
    dl_clear(List());
    RedrawScaleTableView();
    ASSERT_EQ(List().slot_list.Count(), 100001);
    for (int i = 0; i < c.dropped; ++i) dl_ent_drop(List(), lines[static_cast<size_t>(i)].addr, false);
    Show(3, 1.0, 600, 450);
    EXPECT_TRUE(ReplayNarrowed());
    EXPECT_TRUE(dl_replay(List(), breakCode));
    EXPECT_EQ(List().too_sparse, c.sparse);
  }
}

// The View menu's zoom to extents takes every layer's extents anew: after a
// walk of the whole drawing it takes those the walk measured instead of
// reading the store again, for each layer of lines and curves, and must
// come out as the store would give them, also after an edit has shrunk a
// layer. A layer of texts is measured from the store.
TEST_F(ViewReplayTest, TheViewMenusZoomToExtentsTakesTheExtentsTheStoreGives) {
  constexpr int32_t kZoomToNewExtents = 6500;
  ManyLines(400);
  OtherKinds();  // texts on the layer too: it is measured from the store
  Line(-900, -700, 10, 10, 1);
  LyrRecord second;
  ASSERT_EQ(lyr_new(second), 0);
  std::vector<EntRecord> curves;
  for (int i = 0; i < 3; ++i) {
    EntRecord c;
    ent_init(c, i == 1 ? kEntArc : kEntCircle);
    c.circle.centre = point{2000.0 + 300 * i, 1500.0 - 100 * i, 0};
    c.circle.radius = 40.0 + 10 * i;
    c.circle.startang = 0.3;
    c.circle.endang = i == 1 ? 2.0 : 2 * std::numbers::pi;
    AddEntity(c, second.addr);
    curves.push_back(c);
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  const auto stored = [](lgl_addr layer) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    point lo, hi;
    mode_extents(m, lo, hi, 1);
    return std::vector<double>{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  };
  const auto kept = [](lgl_addr layer) {
    LyrRecord r;
    lyr_get(layer, r);
    const point lo = r.extmin, hi = r.extmax;
    return std::vector<double>{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  };
  const auto walked = [&](lgl_addr layer) {
    point lo, hi;
    return dl_walked_layer_extents(List(), space, space->writeClock, layer, lo, hi);
  };
  // The window at the extents, listed by a walk: curves and texts are
  // listed for the scale they were drawn at, which the zooms come back to.
  Key(kZoomToNewExtents);
  FullRedraw();
  EXPECT_TRUE(walked(second.addr));
  EXPECT_FALSE(walked(layer.addr));  // it holds texts
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round == 2) {
      // The curve that reached farthest moves in: the store is written.
      EntRecord c = curves[2];
      c.circle.centre = point{2100, 1300, 0};
      ASSERT_TRUE(ent_update(c));
      EXPECT_FALSE(walked(second.addr));
    }
    Show(4, 1.5, 300, 200);
    Key(kZoomToNewExtents);
    EXPECT_EQ(kept(second.addr), stored(second.addr));
    EXPECT_EQ(kept(layer.addr), stored(layer.addr));
    // Storing the extents writes only the layers' records: what the walk
    // measured still holds, until the store is written otherwise.
    EXPECT_EQ(walked(second.addr), round < 2);
    const QImage zoomed = Picture();
    EXPECT_EQ(Differing(zoomed, FullRedraw()), 0);
  }
}

// A construction line is drawn anew for every view, so a replay must know
// whether the list holds one, also one listed after the walk.
TEST_F(ViewReplayTest, AConstructionLineListedAfterTheWalkCrossesThePannedView) {
  ManyLines(200);
  Show(3, 1.0, 600, 450);
  FullRedraw();
  EntRecord cline;
  ent_init(cline, kEntConstLine);
  cline.line.p1 = point{0, 0, 0};
  cline.line.p2 = point{10, 10, 0};
  AddEntity(cline, layer.addr);
  Display().EntDrawDl(cline, 1, true);
  ASSERT_NE(dl_entity_at(List(), cline.addr), nullptr);
  Key(kRight);  // corner (700, 450): the line runs from pixel (0, 250) to (50, 300)
  EXPECT_TRUE(ReplayNarrowed());
  int inked = 0;
  for (int x = 0; x < 45; ++x) inked += platform::DevicePixel(surface->BackBuffer(), x, x + 250) != 0xffffffu;
  EXPECT_GE(inked, 40);
  const QImage replayed = Picture();
  EXPECT_EQ(Differing(replayed, FullRedraw()), 0);
}

// A highlight keeps the entity listed: the pans after it replay the list,
// and every picture, while the highlight set holds the entity and after it
// left it, is what a redraw from an empty list shows.
TEST_F(ViewReplayTest, AHighlightStaysListedAndPansShowWhatARedrawFromAnEmptyListShows) {
  // Short lines apart from each other, so that no drawing order shows.
  std::vector<EntRecord> lines;
  const int32_t colours[3] = {1, 3, 5};
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c)
      lines.push_back(Line(10 + 40 * c, 15 + 30 * r, 35 + 40 * c, 23 + 30 * r, colours[(r + c) % 3]));
  EntRecord lit = lines[16 * 40 + 17];  // (690, 495), in the first view
  const DLEntity* sentinel = nullptr;
  struct Step {
    const char* what;
    int32_t index;
    double x, y;
    bool inSet;
    QImage shown;
  };
  std::vector<Step> steps;
  const auto shown = [&](const char* what, bool inSet) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(List().incomplete) << "the list still holds the picture";
    EXPECT_EQ(List().slot_list[0], sentinel) << "nothing was listed anew";
    steps.push_back(Step{what, Index(), CornerX(), CornerY(), inSet, Picture()});
  };
  Show(3, 1.0, 600, 450);
  FullRedraw();
  sentinel = List().slot_list[0];
  ASSERT_EQ(List().slot_list.Count(), 1600);

  hi_lite(true, lit, true, true);
  shown("highlighted", true);
  Key(kRight);
  shown("panned while highlighted", true);
  Key(kZoomIn);
  shown("zoomed in while highlighted", true);
  ClearHighlights();
  shown("highlight taken off", false);
  Key(kZoomOut);
  shown("zoomed out after", false);
  Key(kUp);
  shown("panned after", false);
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);

  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EntRecord e = ReadEntity(lit.addr);
    if (s.inSet) ssAdd(kSelSetHighlight, e);
    else ssDel(kSelSetHighlight, e);
    Show(s.index, kScales[s.index - 1], s.x, s.y);
    EXPECT_GT(Inked(s.shown), 200);
    EXPECT_EQ(Differing(s.shown, FullRedraw()), 0);
  }
}

// A list laid out by place after each whole walk answers as it did: the
// entities and lines moved in memory are the ones their slots and the
// index name. Between walks lines are added, erased, moved and moved back
// (as Undo puts them back), each listed anew into blocks the pool hands
// out wherever they lie; every pan and zoom replays the list and is drawn
// again from an empty one.
TEST_F(ViewReplayTest, AListLaidOutByPlaceShowsWhatARedrawFromAnEmptyListShowsThroughEdits) {
  ManyLines(3000);
  Mask();
  Marker();
  SetSavevarKnockOutsOn(true);
  List().lay_out_from = 1;
  Show(1, 0.25, 0, 0);
  dl_clear(List());
  RedrawScaleTableView();
  // The window's next wait lays the list out: slots that follow each other
  // no longer follow in memory.
  ASSERT_TRUE(List().lay_out_due);
  EXPECT_FALSE(dwg_list_while_idle(0));
  EXPECT_FALSE(List().lay_out_due);
  int32_t out = 0;
  for (int32_t i = 1; i < List().slot_list.Count(); ++i)
    out += std::less<const DLEntity*>()(List().slot_list[i], List().slot_list[i - 1]);
  EXPECT_GT(out, 500);
  Show(3, 1.0, 600, 450);
  RedrawScaleTableView();
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> near(0, 380);
  std::vector<EntRecord> added;
  const auto edit = [&](int round) {
    const double x0 = CornerX(), y0 = CornerY();
    // New lines where the view is, on top of listed ones.
    for (int i = 0; i < 20; ++i) {
      const double x = x0 + near(rng), y = y0 + 0.75 * near(rng);
      added.push_back(Line(x, y, x + 15 - i, y + i - 5, (round + i) % 2 ? 5 : 3));
      Display().EntDrawDl(added.back(), 1, true);
    }
    // Some erased, some moved, one moved and moved back.
    for (int i = 0; i < 5 && !added.empty(); ++i) {
      EntRecord e = added.back();
      added.pop_back();
      ASSERT_TRUE(Display().DlEntDrop(e.addr, true));
      ASSERT_TRUE(ent_del(e));
    }
    for (size_t i = 0; i < added.size(); i += 3) {
      EntRecord& e = added[i];
      ASSERT_TRUE(Display().DlEntDrop(e.addr, true));
      e.line.p1.x += 7;
      e.line.p2.y -= 4;
      ASSERT_TRUE(ent_update(e));
      Display().EntDrawDl(e, 1, true);
    }
    EntRecord& back = added.front();
    const EntRecord before = back;
    for (const double dx : {40.0, -40.0}) {
      ASSERT_TRUE(Display().DlEntDrop(back.addr, true));
      back.line.p1.x += dx;
      back.line.p2.x += dx;
      ASSERT_TRUE(ent_update(back));
      Display().EntDrawDl(back, 1, true);
    }
    // Copied out: the record's fields are packed, and a check binds references.
    const double movedBack = back.line.p1.x, first = before.line.p1.x;
    EXPECT_EQ(movedBack, first);
  };
  const int32_t steps[] = {kRight, kZoomIn, kUp, kZoomOut, kLeft, kDown, kZoomIn, kLeft};
  int round = 0;
  for (const int32_t key : steps) {
    SCOPED_TRACE(testing::Message() << "round " << round << " key " << key);
    edit(round++);
    if (HasFatalFailure()) return;
    Key(key);
    const QImage replayed = Picture();
    EXPECT_TRUE(ReplayNarrowed());
    // The walk from an empty list lays the list out anew for the next step.
    const QImage drawn = FullRedraw();
    EXPECT_GT(Inked(drawn), 1000);
    EXPECT_EQ(Differing(replayed, drawn), 0);
  }
}

// A lay-out made a step at a time, as the window makes it between its
// input: the list replays without rows between steps, and a line moved
// between two of them (its slot kept) starts the lay-out anew, so that
// the rows and places it leaves are the moved line's.
TEST_F(ViewReplayTest, AListLaidOutAStepAtATimeStartsAnewAfterAnEditAndReplaysAsARedrawDraws) {
  ManyLines(3000);
  List().lay_out_from = 1;
  Show(1, 0.25, 0, 0);
  EntRecord moved = Line(300, 300, 340, 320, 5);
  dl_clear(List());
  RedrawScaleTableView();
  ASSERT_TRUE(List().lay_out_due);
  const int32_t slots = List().slot_list.Count();
  const auto step = [] { return true; };
  ASSERT_EQ(dl_lay_out_some(List(), step), DLLayOutStep::kOngoing);
  ASSERT_EQ(dl_lay_out_some(List(), step), DLLayOutStep::kOngoing);
  EXPECT_TRUE(List().line_rows.empty());
  EXPECT_TRUE(List().lay_out_due);
  Key(kRight);
  EXPECT_EQ(Differing(Picture(), FullRedraw()), 0);
  // The redraw from an empty list left a lay-out due; begun again, then
  // the line moved.
  ASSERT_EQ(dl_lay_out_some(List(), step), DLLayOutStep::kOngoing);
  ASSERT_EQ(dl_lay_out_some(List(), step), DLLayOutStep::kOngoing);
  ASSERT_TRUE(Display().DlEntDrop(moved.addr, true));
  moved.line.p1.x += 200;
  moved.line.p2.x += 200;
  ASSERT_TRUE(ent_update(moved));
  Display().EntDrawDl(moved, 1, true);
  ASSERT_EQ(List().slot_list.Count(), slots);
  // A step also ends at once while the index's cells are still being made.
  int steps = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && dl_lay_out_some(List(), step) == DLLayOutStep::kOngoing) ++steps;
  EXPECT_GT(steps, 1);
  EXPECT_FALSE(List().lay_out_due);
  EXPECT_EQ(List().line_rows.size(), static_cast<size_t>(slots));
  int32_t out = 0;
  for (int32_t i = 1; i < slots; ++i) out += std::less<const DLEntity*>()(List().slot_list[i], List().slot_list[i - 1]);
  EXPECT_GT(out, 500);
  for (const int32_t key : {kLeft, kZoomIn, kUp, kZoomOut}) {
    SCOPED_TRACE(testing::Message() << "key " << key);
    Key(key);
    const QImage replayed = Picture();
    EXPECT_GT(Inked(replayed), 1000);
    // Drawn from an empty list, which leaves a lay-out due: laid out at once.
    EXPECT_EQ(Differing(replayed, FullRedraw()), 0);
    dl_lay_out(List());
  }
}

}  // namespace
}  // namespace krvn::test

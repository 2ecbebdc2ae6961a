#include "display/entity_pick.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "commands/angle_entry.h"
#include "commands/request_functions.h"
#include "commands/value_entry.h"
#include "commands/input_field.h"
#include "commands/entity_highlight.h"
#include "commands/pick_state.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/layers.h"
#include "display/display_hooks.h"
#include "display/redraw.h"
#include "database/chain_runs.h"
#include "display_list_fixture.h"
#include "support/command_driver.h"

namespace krvn {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(EntityDistance, ArcDistancesToTheCircleOrTheNearerEnd) {
  const point o{0, 0, 0};
  EXPECT_DOUBLE_EQ(dis_from_arc(point{-2, -8, 0}, o, 10, 0, kPi / 2), 208);  // beyond the missing part: end (10, 0)
  EXPECT_DOUBLE_EQ(dis_from_arc(point{3, 4, 0}, o, 10, 0, kPi / 2), 25);     // within the arc: to the circle
  EXPECT_DOUBLE_EQ(dis_from_arc(point{0, -3, 0}, o, 10, 0, 2 * kPi), 49);    // a whole circle
  EXPECT_TRUE(ent_kind_2d(kEntLine) && ent_kind_2d(kEntPoint) && ent_kind_2d(kEntLine3D) &&
              ent_kind_2d(kEntDimension));
  EXPECT_FALSE(ent_kind_2d(kEntEllipse) || ent_kind_2d(kEntText) || ent_kind_2d(kEntSymbol) ||
               ent_kind_2d(kEntConstLine) || ent_kind_2d(0));
}

TEST(EntityDistance, TheFirstValueSetsTheMinimum) {
  DistRecord r{1, point{0, 0, 0}, kDistNone};
  double min = -5;
  dist_min_acc(min, r, 9);
  EXPECT_EQ(min, 9);
  EXPECT_EQ(r.first, 0);
  dist_min_acc(min, r, 12);
  dist_min_acc(min, r, 4);
  EXPECT_EQ(min, 4);
}

class EntityPickTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    SetSavevarPickBoxHalfSize(5);
  }

  EntRecord Add(EntRecord e, lgl_addr on) {
    AddEntity(e, on);
    return e;
  }
  EntRecord Line(double x1, double y1, double x2, double y2, lgl_addr on = {}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    return Add(e, isnil(on) ? layer : on);
  }
  EntRecord Arc(double x, double y, double r, double s, double en) {
    EntRecord e;
    ent_init(e, kEntArc);
    e.circle.centre = point{x, y, 0};
    e.circle.radius = r;
    e.circle.startang = s;
    e.circle.endang = en;
    return Add(e, layer);
  }
  EntRecord Marker(double x, double y) {
    EntRecord e;
    ent_init(e, kEntPoint);
    e.marker.p1 = point{x, y, 0};
    return Add(e, layer);
  }

  // A plan context, and one that measures through the pipeline (a clip
  // cube around everything takes the closed forms out of play).
  static PipeCtx Plan() {
    PipeCtx c;
    pipe_ctx_reset(c);
    c.view_mode = 0;
    c.clip_cube = 0;
    return c;
  }
  static PipeCtx Measuring() {
    PipeCtx c = Plan();
    c.clip_cube = 1;
    c.cube_min = point{-1e6, -1e6, -1e6};
    c.cube_max = point{1e6, 1e6, 1e6};
    return c;
  }
  static double Dist(PipeCtx c, const EntRecord& e, double x, double y, bool centre = false) {
    mat4 m;
    setident(m);
    return ent_dist_pt(c, e, point{x, y, 0}, centre, m);
  }

  static ModeRecord Walk(int32_t walk) {
    ModeRecord m;
    mode_init(m);
    m.walk = static_cast<uint8_t>(walk);
    return m;
  }
  // The address picked, nil when nothing.
  lgl_addr Pick(double x, double y, const ModeRecord& m, bool report = true) {
    EntRecord e;
    if (!ent_pick_near(e, point{x, y, 0}, m, 0, report)) return NilAddr();
    return e.addr;
  }
  lgl_addr Pick(double x, double y) { return Pick(x, y, Walk(kWalkAllLayers)); }
  int Misses() const {
    int n = 0;
    for (int k : sink.numbers(platform::Panel::Error)) n += k == 101;
    return n;
  }
  // Two pixels per drawing unit.
  static void Zoom2() {
    view_window_set(0, 0, 100, 50);
    view_clip_select(1);
    view_setup();
  }
};

TEST_F(EntityPickTest, ClosedFormsInPlanAgreeWithWhatIsDrawn) {
  const EntRecord line = Line(0, 0, 100, 0);
  const EntRecord arc = Arc(50, 50, 20, 0, kPi / 2);
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = point{120, 50, 0};
  circle.circle.radius = 20;
  circle = Add(circle, layer);
  EntRecord line3;
  ent_init(line3, kEntLine3D);
  line3.line.p1 = point{0, 80, 5};
  line3.line.p2 = point{60, 80, 9};
  line3 = Add(line3, layer);
  const EntRecord marker = Marker(10, 10);
  struct Case {
    const EntRecord* e;
    double x, y, expected;
  } cases[] = {
      {&line, 50, 0, 0},          // on the line
      {&line, 50, 10, 100},       // 10 off the middle
      {&line, 110, 0, 100},       // beyond the end
      {&arc, 50, 75, 25},         // within the arc, 5 outside it
      {&arc, 40, 30, 1300},       // behind the missing part: end (70, 50), not the circle
      {&circle, 120, 75, 25},     // any angle of a whole circle
      {&line3, 30, 83, 9},        // plan distance, heights aside
      {&marker, 13, 14, 25},      // to the position
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(t.e->kind) << " at " << t.x << ", " << t.y);
    EXPECT_NEAR(Dist(Plan(), *t.e, t.x, t.y), t.expected, 1e-9);
    // The drawn circle is a polygon: compare distances, not their squares.
    EXPECT_NEAR(std::sqrt(Dist(Measuring(), *t.e, t.x, t.y)), std::sqrt(t.expected), 0.05);
  }
  EXPECT_DOUBLE_EQ(Dist(Plan(), circle, 120, 50, true), 0) << "the centre counts with the flag";
  EXPECT_DOUBLE_EQ(Dist(Plan(), circle, 120, 50, false), 400);
}

TEST_F(EntityPickTest, OutsidePlanALineIsMeasuredAsProjected) {
  const EntRecord line = Line(0, 0, 10, 0);
  PipeCtx c = Plan();
  c.view_mode = 1;
  mat4 twice;
  setident(twice);
  twice[0][0] = twice[1][1] = 2;
  EXPECT_NEAR(ent_dist_pt(c, line, point{15, 2, 0}, false, twice), 4, 1e-9) << "onto (0,0)-(20,0)";
  c.view_mode = 0;
  EXPECT_NEAR(ent_dist_pt(c, line, point{15, 2, 0}, false, twice), 29, 1e-9) << "the closed form in plan";
}

TEST_F(EntityPickTest, WithoutAListTheNearestEntityWithinTheApertureIsPicked) {
  const EntRecord a = Line(0, 0, 100, 0);
  const EntRecord b = Line(0, 10, 100, 10);
  ASSERT_FALSE(dl_usable(List(), Walk(kWalkAllLayers))) << "nothing drawn: the list cannot serve";
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 4), a.addr));
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 6), b.addr));
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 5), a.addr)) << "a tie keeps the first met";
  EXPECT_TRUE(isnil(Pick(50, 30))) << "20 pixels away";
  EXPECT_EQ(Misses(), 1);
  EXPECT_TRUE(isnil(Pick(50, 30, Walk(kWalkAllLayers), false)));
  EXPECT_EQ(Misses(), 1) << "no report asked";
}

TEST_F(EntityPickTest, TheApertureCountsInPixels) {
  Zoom2();
  const EntRecord a = Line(0, 0, 40, 0);
  EXPECT_TRUE(isnil(Pick(20, 3))) << "3 units are 6 pixels";
  EXPECT_EQ(Misses(), 1);
  EXPECT_TRUE(eq_lgl_addr(Pick(20, 2), a.addr));
  EXPECT_EQ(Misses(), 1);
}

TEST_F(EntityPickTest, AnApertureOfZeroTakesTheNearestAtAnyDistanceWithoutComplaint) {
  SetSavevarPickBoxHalfSize(0);
  const EntRecord a = Line(0, 0, 100, 0);
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 60), a.addr));
  EXPECT_EQ(Misses(), 0);
  ModeRecord none = Walk(kWalkAllLayers);
  mode_enttype(none, kEntCircle);
  EXPECT_TRUE(isnil(Pick(50, 60, none))) << "no entity of the mode";
  EXPECT_EQ(Misses(), 0);
}

// Once a window walk has learnt the drawing's stretches of lines, circles
// and arcs, a pick without a list passes over those beyond the pick box:
// it picks what it picks without them, and reports the same misses.
TEST_F(EntityPickTest, APickPassingOverLearntStretchesAnswersAsTheWholeWalk) {
  Zoom2();  // the pick box reaches 2.5 units
  std::vector<EntRecord> made;
  for (int i = 0; i < 900; ++i) {
    const double x = (i % 30) * 1.5, y = (i / 30) * 1.5;
    if (i % 41 == 3) {
      made.push_back(Arc(x + 0.5, y + 0.5, 0.4, 0.3, 2.5));
    } else if (i % 97 == 11) {
      made.push_back(Marker(x + 0.2, y + 0.7));
    } else {
      made.push_back(Line(x, y, x + 0.6, y + (i % 3) * 0.3));
    }
  }
  // A layer of lines alone: a pick far from them passes over all of them.
  const lgl_addr lines = NewLayer().addr;
  for (int i = 0; i < 300; ++i) Line(60 + (i % 20), 30 + (i / 20) * 0.5, 60.5 + (i % 20), 30.2 + (i / 20) * 0.5, lines);
  ModeRecord window;
  mode_init(window);
  mode_lyr(window, kWalkAllLayers);
  mode_box(window, -1, -1, 100, 100);
  lgl_addr a;
  EntRecord e;
  // The first walk marks each layer's last entity as it leaves the layer,
  // which drops the stretch that holds it; the second learns that again.
  for (int pass = 0; pass < 2; ++pass)
    for (ent_first(a, window); ent_get(e, a, false);) ent_next(a, e, window);
  ASSERT_GT(ChainRunCount(&space), 1);
  ASSERT_FALSE(dl_usable(List(), Walk(kWalkAllLayers)));
  // Among the lines, past their edge within the pick box and beyond it,
  // far from everything, on a marker.
  const point at[] = {{10.3, 10.1, 0}, {20.95, 3.3, 0}, {44.9, 44.9, 0}, {45.5, 21.1, 0}, {47, 20, 0},
                      {80, 45, 0},     {-3, -3, 0},     {30.2, 31.2, 0}, {0.2, 0.7, 0},   {58.2, 31, 0}};
  ModeRecord onLines;
  mode_init(onLines);
  mode_1lyr(onLines, lines);
  const int64_t passed = ChainRunsPassed();
  for (const auto& [p, m] : {std::pair{at[0], Walk(kWalkAllLayers)}, {at[1], Walk(kWalkAllLayers)},
                             {at[2], Walk(kWalkAllLayers)}, {at[3], Walk(kWalkAllLayers)},
                             {at[4], Walk(kWalkAllLayers)}, {at[5], Walk(kWalkAllLayers)},
                             {at[6], Walk(kWalkAllLayers)}, {at[7], Walk(kWalkAllLayers)},
                             {at[8], Walk(kWalkAllLayers)}, {at[9], onLines}, {at[5], onLines}}) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
    const int m0 = Misses();
    SetChainRunsEnabled(false);
    const lgl_addr whole = Pick(p.x, p.y, m);
    const int m1 = Misses();
    SetChainRunsEnabled(true);
    EXPECT_TRUE(eq_lgl_addr(Pick(p.x, p.y, m), whole));
    EXPECT_EQ(Misses() - m1, m1 - m0);
  }
  EXPECT_GT(ChainRunsPassed(), passed);
  EXPECT_GT(Misses(), 2);
}

TEST_F(EntityPickTest, APointMarkerWinsOverALineThroughIt) {
  Line(0, 50, 100, 50);
  const EntRecord p = Marker(50, 50);
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 51), p.addr));
}

TEST_F(EntityPickTest, LockedAndUnlockedWalksKeepToTheirLayers) {
  const lgl_addr locked = NewLayer().addr;
  const EntRecord near = Line(0, 0, 100, 0, locked);
  lyr_lock(locked, true);
  const EntRecord far = Line(0, 3, 100, 3);
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "from the display list" : "by measuring");
    if (listed) {
      DrawLine(near);
      DrawLine(far);
    }
    ASSERT_EQ(dl_usable(List(), Walk(kWalkAllLayers)), listed);
    EXPECT_TRUE(eq_lgl_addr(Pick(50, 1, Walk(kWalkUnlocked + kWalkAllLayers)), far.addr));
    EXPECT_TRUE(eq_lgl_addr(Pick(50, 2, Walk(kWalkLocked + kWalkAllLayers)), near.addr));
    EXPECT_TRUE(eq_lgl_addr(Pick(50, 1, Walk(kWalkAllLayers)), near.addr));
  }
}

TEST_F(EntityPickTest, ThePickStateFindsTheEntityNearTheCursor) {
  const EntRecord a = Line(0, 0, 100, 0);
  PickServices defaults;
  EntRecord e;
  ASSERT_TRUE(defaults.EntNearCursor(point{50, 2, 0}, e));
  EXPECT_TRUE(eq_lgl_addr(e.addr, a.addr));
  EXPECT_FALSE(defaults.EntNearCursor(point{50, 40, 0}, e));
  EXPECT_EQ(Misses(), 0);
}

TEST_F(EntityPickTest, TheDisplayListAnswersWhenItCan) {
  const EntRecord listed = Line(0, 0, 100, 0);
  DrawLine(listed);
  const EntRecord unlisted = Line(0, 2, 100, 2);  // nearer, but never drawn
  ASSERT_TRUE(dl_usable(List(), Walk(kWalkAllLayers)));
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 1.5), listed.addr));
  EXPECT_TRUE(isnil(Pick(50, 40))) << "outside the aperture";
  EXPECT_EQ(Misses(), 1);
  // The same pick measured over the drawing: a chain walk is never served
  // by the list.
  ModeRecord chain = Walk(kWalkChain);
  mode_startat(chain, listed.addr);
  EXPECT_TRUE(eq_lgl_addr(Pick(50, 1.5, chain), unlisted.addr));
}

TEST_F(EntityPickTest, ConstructionLinesAreMeasuredBesideTheList) {
  DrawLine(Line(0, 0, 100, 0));
  EntRecord cl;
  ent_init(cl, kEntConstLine);
  cl.line.p1 = point{50, 40, 0};
  cl.line.p2 = point{60, 40, 0};
  cl = Add(cl, layer);
  EXPECT_TRUE(eq_lgl_addr(Pick(150, 42), cl.addr)) << "beyond its defining points: the line is infinite";
  EXPECT_EQ(Misses(), 0);
  EXPECT_TRUE(isnil(Pick(150, 60)));
  EXPECT_EQ(Misses(), 1);
  SetSavevarConstLinesHidden(true);
  EXPECT_TRUE(isnil(Pick(150, 42)));
  EXPECT_EQ(Misses(), 2);
}

// A pick answers the same from the display list as from the drawing in
// every pick state: the list holds to what the walk of the mode leaves out
// (other layers, locks, selection sets, an attribute, a box, the window's
// object list), a highlighted entity among the rest.
TEST_F(EntityPickTest, EveryPickStateAnswersTheSameFromTheListAndFromTheDrawing) {
  const lgl_addr other = NewLayer().addr, locked = NewLayer().addr;
  EntRecord lit = Line(0, 0, 100, 0);
  const EntRecord onOther = Line(0, 1.5, 100, 1.5, other);
  const EntRecord onLocked = Line(0, 2, 100, 2, locked);
  EntRecord tagged = Line(0, 2.6, 100, 2.6);
  AtrRecord tag;
  atr_init(tag, kAtrString);
  SetAtrName(tag, "TAG");
  ASSERT_TRUE(atr_link2ent(tag, tagged) && ent_store(tagged));
  EntRecord member = Line(0, 3, 100, 3);
  ASSERT_TRUE(ssAdd(3, member));
  lyr_lock(locked, true);
  hi_lite(true, lit, true, true);
  const lgl_addr none = NilAddr();

  const auto walk = [](int32_t w, int32_t set = 0) {
    ModeRecord m = Walk(w);
    m.ssnum = set;
    return m;
  };
  ModeRecord onLockedLayer = Walk(kWalkLayer);
  mode_1lyr(onLockedLayer, locked);
  ModeRecord withTag = Walk(kWalkAllLayers);
  mode_atr(withTag, "TAG");
  ModeRecord lines = Walk(kWalkAllLayers), arcs = Walk(kWalkAllLayers);
  mode_enttype(lines, kEntLine);
  mode_enttype(arcs, kEntArc);
  ModeRecord boxed = Walk(kWalkAllLayers);
  mode_box(boxed, -1, 2.9, 101, 3.1);
  ModeRecord objects;
  mode_objlist(objects);
  ModeRecord current;
  mode_init(current);
  const struct {
    const char* state;
    ModeRecord mode;
    lgl_addr want;
  } cases[] = {
      {"the current layer", current, lit.addr},
      {"layers that are on", walk(kWalkLayersOn), onOther.addr},
      {"all layers", walk(kWalkAllLayers), onOther.addr},
      {"locked layers", walk(kWalkLocked + kWalkAllLayers), onLocked.addr},
      {"unlocked layers", walk(kWalkUnlocked + kWalkAllLayers), onOther.addr},
      {"one locked layer", onLockedLayer, onLocked.addr},
      {"a selection set", walk(kWalkSelSet, 3), member.addr},
      {"the highlight set", walk(kWalkSelSet, kSelSetHighlight), lit.addr},
      {"a set on unlocked layers", walk(kWalkUnlocked + kWalkSelSet, 3), member.addr},
      {"a set on locked layers", walk(kWalkLocked + kWalkSelSet, 3), none},
      {"an attribute", withTag, tagged.addr},
      {"lines", lines, onOther.addr},
      {"arcs", arcs, none},
      {"a box", boxed, member.addr},
      {"the window's objects", objects, none},
  };
  for (const bool listed : {false, true}) {
    dl_clear(List());
    if (listed) dwg_redraw(1, false, false);
    ASSERT_EQ(List().slot_list.Count(), listed ? 5 : 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.state << (listed ? ", from the display list" : ", from the drawing"));
      EXPECT_EQ(dl_usable(List(), c.mode), listed);
      const lgl_addr got = Pick(50, 1.2, c.mode, false);
      EXPECT_TRUE(eq_lgl_addr(got, c.want)) << got.page << ":" << got.offset;
    }
  }
  EXPECT_FALSE(List().incomplete);
}

// The angle of the entity under the input field's click, from a drawing
// whose display list holds nothing.
class EntityAnglePickTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallDisplayHooks();
  }
};

TEST_F(EntityAnglePickTest, TheInputFieldsClickTakesTheAngleOfALineInTheDrawing) {
  SetSavevarPickBoxHalfSize(5);
  SetSavevarAngleType(kAngleDecimalDegrees);
  TheInputField().SetText("");
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{100, 100, 0};
  AddEntity(e, layer.addr);
  double value = 0;
  DisRequest keys{};
  Script(100, 4, [&](uint8_t action, void*, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = 0;
    callGetang(0, &value, 0, &keys, &next);
    return next;
  });
  mstate_result(100);
  Click(40, 41, kEvInputFieldClick);
  EXPECT_EQ(TheInputField().Text(), ang2str(45 * kPi / 180, false));
  Exit();
  EXPECT_NEAR(value, kPi / 4, 1e-12);
}

}  // namespace
}  // namespace krvn

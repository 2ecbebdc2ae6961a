// 3D Move and 3D Copy through the driver, started from the 3D edit menu:
// array copies, moves in plan and in a parallel view, the exclusion toggle,
// the and-copy and copies-keep-groups settings, each done, undone and redone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/settings.h"
#include "commands/entity_highlight.h"
#include "support/geometry_expect.h"
#include "views3d/edit3d_fixture.h"
#include "display/redraw.h"
#include "views3d/edit3d_move.h"
#include "views3d/view_menu.h"

namespace krvn::test {
namespace {

using Edit3DMoveCopyTest = Edit3DTest;

constexpr int kMoveKey = 1, kCopyKey = 2;

// The entities a walk that skips the not-in-use mark meets.
size_t Unmarked() {
  ModeRecord m;
  mode_init(m);
  mode_ignore(m);
  size_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false); ++n) ent_next(a, e, m);
  return n;
}

// A 3D line and a slab copied as an array of the counts by (100, 50) and a
// Z of 7: every position but the source's holds one copy of each, none a
// copy of a copy.
class Edit3DArrayTest : public Edit3DTest {
 protected:
  void ArrayCase(int32_t cx, int32_t cy, int32_t cz);
};

void Edit3DArrayTest::ArrayCase(int32_t cx, int32_t cy, int32_t cz) {
  Edit3DArrayTest& t = *this;
  SCOPED_TRACE(testing::Message() << cx << "," << cy << "," << cz);
  t.Line3D({10, 10, 0}, {10, 10, 20});
  t.Slab(20, 10, 10);
  const std::string before = t.Whole();
  t.Start(kCopyKey);
  ASSERT_TRUE(StateOnStack(kMenuCopy3D));
  t.FnKey(13);  // S3 (classic, state 1): array copy on
  t.FnKey(8);   // F8 (classic): the displacement's z
  t.TypeInField("7");
  const double dz = SavevarDisplacement3D().z;  // 7 in the drawing's unit
  t.Click(0, 0);
  t.Click(100, 50);
  t.TypeInField(std::to_string(cx));
  t.TypeInField(std::to_string(cy));
  t.TypeInField(std::to_string(cz));
  t.Window(1, 1, 35, 25);
  const size_t made = static_cast<size_t>(cx * cy * cz > 0 ? cx * cy * cz : 1);
  const std::vector<EntRecord> lines = OfKind(kEntLine3D);
  ASSERT_EQ(lines.size(), made);
  ASSERT_EQ(OfKind(kEntSlab).size(), made);
  std::vector<point> ends;
  for (const EntRecord& e : lines) ends.push_back(P1(e));
  for (int32_t i = 0; i < cx; ++i)
    for (int32_t j = 0; j < cy; ++j)
      for (int32_t k = 0; k < cz; ++k) {
        const point want{10.0 + 100 * i, 10.0 + 50 * j, dz * k};
        const bool found = std::any_of(ends.begin(), ends.end(), [&](point p) {
          return std::fabs(p.x - want.x) < 1e-9 && std::fabs(p.y - want.y) < 1e-9 && std::fabs(p.z - want.z) < 1e-9;
        });
        EXPECT_TRUE(found) << i << "," << j << "," << k;
      }
  EXPECT_EQ(ssLength(kSetMade3D), 0);  // the marks of the new copies are gone
  EXPECT_EQ(Unmarked(), t.Stored().size());
  if (made > 1) t.ExpectWholeUndoRedo(before, t.Whole());
}

TEST_F(Edit3DArrayTest, AnArrayOfThreeOneOneCopiesAtOnceAndTwiceTheDisplacement) { ArrayCase(3, 1, 1); }
TEST_F(Edit3DArrayTest, AnArrayOfTwosMakesSevenCopiesAndNeverCopiesACopy) { ArrayCase(2, 2, 2); }
TEST_F(Edit3DArrayTest, AnArrayOfOnesOrAZeroCountMakesNoCopy) {
  ArrayCase(1, 1, 1);
  Exit();
  Exit();
  FnKey(18);
  for (EntRecord e : Stored()) ent_del(e);
  ArrayCase(0, 4, 1);
}

TEST_F(Edit3DMoveCopyTest, TwoPicksMoveInWorldXYInPlanAndParallelToTheScreenInAParallelView) {
  struct Case {
    int32_t view;
    point want;  // the line's first end after the move
  } cases[] = {{0, {30, 10, 0}}, {1, {10, -10, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    const lgl_addr a = Line3D({10, 10, 0}, {10, 10, 20});
    Slab(40, 40, 10);
    const std::string before = Whole();
    SetSvViewMode(c.view);
    // The parallel view looks along z turned a quarter: the screen's x is
    // the model's -y.
    if (c.view == 1) setrotate(CurViewMat, 3.141592653589793 / 2, 2);
    Start(kMoveKey);
    Click(0, 0);
    Click(20, 0);
    Window(5, 5, 15, 15);
    SetSvViewMode(0);
    setident(CurViewMat);
    EXPECT_POINT_NEAR(P1(ReadEntity(a)), c.want, 1e-9);
    EXPECT_POINT_NEAR(SavevarDisplacement3D(), (point{20, 0, 0}), 1e-12);
    ExpectWholeUndoRedo(before, Whole());
    Exit();
    Exit();
    FnKey(18);
    for (EntRecord e : Stored()) ent_del(e);
  }
}

// A storey copied up: the picks lie in the screen plane of the front
// elevation, so a pick straight up is a rise in the model; a typed Z is a
// rise in the model in every view, the isometric one included, and not a
// depth along the line of sight.
TEST_F(Edit3DMoveCopyTest, ACopyRisesByThePicksOfAnElevationAndByTheTypedZInEveryView) {
  struct Case {
    const char* name;
    void (*view)();
    point to;   // the second pick, the first is the origin
    double z;   // typed with the Z key, 0 for none
    point want; // the copy's first end
  } cases[] = {
      {"front", [] { view_mode_set(7); }, {0, 100, 0}, 0, {10, 10, 100}},
      {"front, typed", [] { view_mode_set(7); }, {0, 0, 0}, 7, {10, 10, 7}},
      {"isometric, typed", [] { ViewIsometric(); }, {0, 0, 0}, 7, {10, 10, 7}},
      {"plan, typed", [] { view_mode_set(0); }, {20, 0, 0}, 7, {30, 10, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line3D({10, 10, 0}, {10, 10, 20});
    c.view();
    const std::string before = Whole();
    Start(kCopyKey);
    if (c.z != 0) {
      FnKey(8);  // F8 (classic): the displacement's z
      TypeInField(std::to_string(static_cast<int>(c.z)));
    }
    Click(0, 0);
    Click(c.to.x, c.to.y);
    Window(-1e6, -1e6, 1e6, 1e6);
    const double z = SavevarDisplacement3D().z;  // the typed Z in the drawing's unit
    view_mode_set(0);
    setident(CurViewMat);
    const std::vector<EntRecord> lines = OfKind(kEntLine3D);
    ASSERT_EQ(lines.size(), 2u);
    const point want{c.want.x, c.want.y, c.z != 0 ? z : c.want.z};
    EXPECT_POINT_NEAR(P1(lines[1]), want, 1e-6);
    EXPECT_POINT_NEAR(P1(lines[0]), (point{10, 10, 0}), 0);
    ExpectWholeUndoRedo(before, Whole());
    Exit();
    Exit();
    FnKey(18);
    for (EntRecord e : Stored()) ent_del(e);
  }
}

// The Z of the displacement is typed as the drawing shows lengths, feet
// and inch marks included.
TEST_F(Edit3DMoveCopyTest, TheZOfTheDisplacementTakesFeetAndInches) {
  SetSavevarUnitSystem(0);
  for (const char* text : {"9'", "9'-0\"", "8'-12\"", "9"}) {
    SCOPED_TRACE(text);
    Line3D({10, 10, 0}, {10, 10, 20});
    Start(kCopyKey);
    FnKey(8);  // F8 (classic): the displacement's z
    TypeInField(text);
    Click(0, 0);
    Click(0, 0);
    Window(-1e6, -1e6, 1e6, 1e6);
    const std::vector<EntRecord> lines = OfKind(kEntLine3D);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_POINT_NEAR(P1(lines[1]), (point{10, 10, 9 * 384.0}), 1e-9);
    Exit();
    Exit();
    FnKey(18);
    for (EntRecord e : Stored()) ent_del(e);
  }
}

TEST_F(Edit3DMoveCopyTest, ExcludedEntitiesStayWhereTheyAreAndStayHighlighted) {
  const lgl_addr kept = Line3D({10, 10, 0}, {10, 10, 20});
  const lgl_addr moved = Line3D({30, 10, 0}, {30, 10, 20});
  Start(kMoveKey);
  Click(0, 0);
  Click(0, 100);
  FnKey(7);  // the exclusion toggle: the exclusion selection
  Window(5, 5, 15, 25);
  EXPECT_TRUE(ssMember(kSetHilite, ReadEntity(kept)));
  Exit();  // back to the selection
  const std::string before = Whole();
  Window(1, 1, 50, 30);
  EXPECT_POINT_NEAR(P1(ReadEntity(kept)), (point{10, 10, 0}), 0);
  EXPECT_POINT_NEAR(P1(ReadEntity(moved)), (point{30, 110, 0}), 1e-9);
  EXPECT_TRUE(ssMember(kSetHilite, ReadEntity(kept)));
  ExpectWholeUndoRedo(before, Whole());
  FnKey(7);  // off: no highlight left
  EXPECT_EQ(ssLength(kSetHilite), 0);
  EXPECT_FALSE(ssMember(kSetHilite, ReadEntity(kept)));
}

TEST_F(Edit3DMoveCopyTest, AndCopyMovesCopiesAndTheSourcesStay) {
  const lgl_addr a = Line3D({10, 10, 0}, {10, 10, 20});
  const lgl_addr b = Line2D({20, 10, 0}, {30, 10, 0});
  SetSvMove3DAndCopy(true);
  const std::string before = Whole();
  Start(kMoveKey);
  EXPECT_TRUE(SvMove3DAndCopy());  // remembered, as the INI leaves it
  Click(0, 0);
  Click(0, 100);
  Window(1, 1, 50, 30);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{10, 10, 0}), 0);
  EXPECT_POINT_NEAR(P1(ReadEntity(b)), (point{20, 10, 0}), 0);
  ASSERT_EQ(OfKind(kEntLine3D).size(), 2u);
  EXPECT_POINT_NEAR(P1(OfKind(kEntLine3D)[1]), (point{10, 110, 0}), 1e-9);
  ASSERT_EQ(OfKind(kEntLine).size(), 2u);
  EXPECT_POINT_NEAR(P1(OfKind(kEntLine)[1]), (point{20, 110, 0}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
}

TEST_F(Edit3DMoveCopyTest, EntrySettingsFollowTheIni) {
  // "AndCopyRemembersStatus" false: the flag starts off.
  SetSvMove3DAndCopy(true);
  Write_Ini_Bool("General", "AndCopyRemembersStatus", false);
  Start(kMoveKey);
  EXPECT_FALSE(SvMove3DAndCopy());
  Exit();
  // "Copy Keeps Groups": a one-character value leaves the drawing's flag.
  struct Case {
    const char* value;
    bool stored;
    bool want;
  } cases[] = {{"1", false, false}, {"0", true, true}, {"True", false, true}, {"False", true, false}, {"xy", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Write_Ini_String("General", "Copy Keeps Groups", c.value);
    SetSavevarCopyKeepsGroups3D(c.stored);
    FnKey(2);  // 3D Copy from the menu still shown
    EXPECT_EQ(SavevarCopyKeepsGroups3D(), c.want);
    Exit();
  }
}

TEST_F(Edit3DMoveCopyTest, ACopyEndsAGroupWhereItsSourceDid) {
  const lgl_addr a = Line3D({10, 10, 0}, {10, 10, 20});
  const lgl_addr b = Line3D({20, 10, 0}, {20, 10, 20});
  ent_setgrpendin(&space, a, false);
  ent_setgrpendin(&space, b, true);
  SetSavevarCopyKeepsGroups3D(true);
  Write_Ini_String("General", "Copy Keeps Groups", "");
  Start(kCopyKey);
  Click(0, 0);
  Click(100, 0);
  Window(1, 1, 50, 30);
  const std::vector<EntRecord> lines = OfKind(kEntLine3D);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(ent_isgrpend(&space, lines[2].addr));
  EXPECT_TRUE(ent_isgrpend(&space, lines[3].addr));
}

TEST_F(Edit3DMoveCopyTest, TheDisplacementKeysTakeTheRememberedOneReverseHalveAndDouble) {
  const lgl_addr a = Line3D({50, 10, 0}, {50, 10, 20});
  SetSavevarDisplacement3D(point{8, 0, 4});
  Start(kMoveKey);
  FnKey(13);  // S3 (classic): the remembered displacement, on to the selection
  FnKey(11);  // S1 (classic selection): reverse
  EXPECT_POINT_NEAR(SavevarDisplacement3D(), (point{-8, 0, -4}), 0);
  FnKey(17);  // S7: double
  FnKey(16);  // S6: halve
  FnKey(17);  // S7: double
  Window(45, 5, 55, 25);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{34, 10, -8}), 1e-9);
  // A stored displacement that is no number is taken as none.
  SetSavevarDisplacement3D(point{NAN, 1, 1});
  Exit();
  FnKey(13);
  Window(25, 5, 45, 25);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{34, 10, -8}), 1e-9);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The new layout: F5 takes the remembered displacement, Shift+F2 toggles
// and-copy although it has no label, F8 asks for a new displacement.
TEST_F(Edit3DMoveCopyTest, TheNewLayoutsKeysTakeTheRememberedDisplacementAndToggleAndCopy) {
  Prefs.New3DMenus = true;
  const lgl_addr a = Line3D({50, 10, 0}, {50, 10, 20});
  SetSavevarDisplacement3D(point{0, 30, 0});
  Start(kMoveKey);
  FnKey(12);  // S2 in the point state: and-copy on, no label
  EXPECT_TRUE(SvMove3DAndCopy());
  EXPECT_EQ(Errors().back(), -603);
  FnKey(12);
  EXPECT_FALSE(SvMove3DAndCopy());
  FnKey(5);  // F5: the remembered displacement, on to the selection
  const std::string before = Whole();
  Window(45, 5, 55, 25);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{50, 40, 0}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
  FnKey(8);  // F8: a new displacement
  EXPECT_EQ(Prompts().back(), -84);
}

// The to-layer key of the selection state hands the displacement to the
// move-to-layer state; when it ends the command starts over.
TEST_F(Edit3DMoveCopyTest, TheToLayerKeyHandsTheDisplacementOverAndStartsOverAfterwards) {
  Line3D({50, 10, 0}, {50, 10, 20});
  Start(kMoveKey);
  Click(0, 0);
  Click(20, 0);
  FnKey(14);  // S4 (classic selection state): to layer
  EXPECT_TRUE(StateOnStack(576));
  Exit();  // no layer chosen: the to-layer state ends
  EXPECT_FALSE(StateOnStack(576));
  EXPECT_TRUE(StateOnStack(kMenuMove3D));
  const std::vector<int> prompts = Prompts();
  EXPECT_TRUE(std::find(prompts.begin(), prompts.end(), -84) != prompts.end());
}

// With the 3D point entry (Shift+F6 in the first point's state) both
// points come from the 3D point command, and the displacement is their
// whole difference.
TEST_F(Edit3DMoveCopyTest, ThePointEntryKeyTakesBothPointsFromTheThreeDPointCommand) {
  const lgl_addr a = Line3D({50, 10, 0}, {50, 10, 20});
  Start(kMoveKey);
  FnKey(16);  // S6: 3D point entry on
  Click(0, 0);
  EXPECT_TRUE(StateOnStack(1043));
  Click(20, 0);
  const point d = SavevarDisplacement3D();
  EXPECT_DOUBLE_EQ(d.x, 20);
  Window(45, 5, 55, 25);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{50 + d.x, 10 + d.y, d.z}), 1e-9);
}

}  // namespace
}  // namespace krvn::test

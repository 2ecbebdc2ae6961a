// The diameter (menu 303) and radius (menu 304) commands through the
// command driver: a picked circle gets its value text inside when it fits,
// else at the leader the user places; typed texts that are not distances
// stand as typed; the leader's shoulder; centre marks; every dimension is
// one change that Undo and Redo take back and give again whole.
#include <cmath>
#include <sstream>

#include "database/undo_buffer.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "commands/key_input.h"
#include "dimension_fixture.h"
#include "text/dimensions/dim_linear.h"
#include "text/dimensions/dim_radial.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class DimRadialTest : public DimensionTest {
 protected:
  // The cases add entities behind the display's back: the display list is
  // marked incomplete, so that picks measure the drawing itself.
  static void Unlisted() {
    if (KVDispList* list = ActiveDispList()) list->incomplete = 1;
  }
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    UseUndo();
    // Zoomed out so that every case lies in the view and is listed.
    view_window_set(-1000, -4000, 15000, 8000);
    view_setup();
    SetSavevarDimAutoText(true);
    SetSavevarDimCenterMark(20);
    SetSavevarDimexo1(2);
    SetSavevarDimexe(5);
    MessageTexts({{728, "pick"}, {729, "diameter text"}, {730, "place"}, {745, "radius text"}});
  }
  // A circle (or an arc from start to end) on the current layer.
  void Circle(point c, double r, double start = 0, double end = 0) {
    EntRecord e;
    EntInitDefault(e, end != 0 ? kEntArc : kEntCircle, 0);
    EntCircle x = e.circle;
    x.centre = c;
    x.radius = r;
    x.startang = start;
    x.endang = end != 0 ? end : 2 * kPi;
    e.circle = x;
    AddEntity(e, layer.addr);
    Unlisted();
  }
  void Start(int32_t menu) {
    undo->AddStop();
    before = Drawing();
    mstate_result(menu);
  }
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind) << " " << e.color;
      if (e.kind == kEntText) out << " " << e.text.text.str();
      if (e.kind == kEntLine) {
        const EntLine l = e.line;
        out << " " << l.p1.x << "," << l.p1.y << " " << l.p2.x << "," << l.p2.y;
      }
      out << "\n";
    }
    return out.str();
  }
  void ExpectUndoRedo() {
    undo->AddStop();
    const std::string after = Drawing();
    ASSERT_NE(after, before);
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before) << "one step takes the whole dimension back";
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
  // What the command added after the picked circle.
  static std::vector<EntRecord> Added() {
    std::vector<EntRecord> all = Stored();
    return std::vector<EntRecord>(all.begin() + 1, all.end());
  }
  // Lines of the length, within a hundredth.
  static int LinesOf(const std::vector<EntRecord>& v, double length, bool horizontalOnly = false) {
    int n = 0;
    for (const EntRecord& e : v) {
      if (e.kind != kEntLine) continue;
      const EntLine l = e.line;
      const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
      if (horizontalOnly && std::fabs(dy) > 1e-6) continue;
      n += std::fabs(std::hypot(dx, dy) - length) < 0.01;
    }
    return n;
  }
  std::string before;
};

// Text size 10, ticks, arrow length dimasz * 10 * 3 / 2 = 15.

TEST_F(DimRadialTest, RadiusTextIsADistanceWithRAndTypedWordsStandAlone) {
  struct Case {
    const char* typed;  // nullptr: Enter keeps the offer
    const char* text;
  } const cases[] = {
      {nullptr, "R10"},  // 320 units are ten inches
      {"5", "R5"},       // a typed distance
      {"abc", "abc"},    // not a distance: no "R"
  };
  for (int i = 0; i < 3; ++i) Circle(point{2000.0 * i, 0, 0}, 320);
  Start(kMenuDimRadius);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Click(2000.0 * i + 320, 0);
    ASSERT_EQ(Prompts().back(), 745);
    EXPECT_TRUE(TextEntryFlag()) << "no keyboard shortcuts while the text is typed";
    if (cases[i].typed) TypeInField(cases[i].typed);
    else Type("");
    EXPECT_EQ(Prompts().back(), 728) << "the text fits inside: the next pick";
    EXPECT_FALSE(TextEntryFlag());
  }
  std::vector<EntRecord> all = Stored();
  EXPECT_EQ(Texts(all), (std::vector<std::string>{"R10", "R5", "abc"}));
}

TEST_F(DimRadialTest, RadiusInsideIsOneGroupOfLinesTickCentreMarkAndText) {
  Circle(point{0, 0, 0}, 320);
  Start(kMenuDimRadius);
  Click(0, 320);  // straight up
  Type("");
  const std::vector<EntRecord> added = Added();
  EXPECT_EQ(Count(added, kEntText), 1);
  // Two radius pieces, one tick, the cross of the centre mark.
  EXPECT_EQ(Count(added, kEntLine), 5);
  EXPECT_EQ(LinesOf(added, 40), 2) << "the centre mark's two strokes";
  EXPECT_EQ(LinesOf(added, 2 * std::sqrt(2.0) * 5), 1) << "the tick across the end";
  int ticks = 0;
  for (const EntRecord& e : added) ticks += e.kind == kEntLine && e.color == SavevarDimticclr();
  EXPECT_GE(ticks, 1) << "the terminator in its own colour";
  ExpectUndoRedo();
}

TEST_F(DimRadialTest, LeadersWithinFifteenDegreesOfLevelGetNoShoulder) {
  SetSavevarDimAutoText(false);  // every text is placed
  SetSavevarDimCenterMark(0);
  struct Case {
    double degrees;
    bool shoulder;
  } const cases[] = {{10, false}, {20, true}, {-175, false}, {185, false}, {350, false}, {-90, true}, {170, false}};
  double x0 = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    x0 += 2000;
    const double a = c.degrees * kPi / 180;
    Circle(point{x0, 0, 0}, 320);
    const size_t n0 = Stored().size();
    mstate_result(kMenuDimRadius);
    Click(x0 + 320 * std::cos(a), 320 * std::sin(a));
    Type("");
    EXPECT_EQ(Prompts().back(), 730);
    Click(x0 + 500 * std::cos(a), 500 * std::sin(a));
    std::vector<EntRecord> all = Stored();
    ASSERT_GT(all.size(), n0);
    const std::vector<EntRecord> added(all.begin() + static_cast<long>(n0), all.end());
    EXPECT_EQ(LinesOf(added, 15, true), c.shoulder ? 1 : 0) << "a level shoulder of one arrow length";
    Exit();
  }
}

TEST_F(DimRadialTest, OtherEntitiesAreRefusedAndThePickAskedAgain) {
  EntRecord l;
  EntInitDefault(l, kEntLine, 0);
  EntLine x = l.line;
  x.p1 = point{0, 0, 0};
  x.p2 = point{500, 0, 0};
  l.line = x;
  AddEntity(l, layer.addr);
  Unlisted();
  for (int32_t menu : {kMenuDimRadius, kMenuDimDiameter}) {
    mstate_result(menu);
    Click(250, 0);
    EXPECT_EQ(Errors().back(), 731);
    EXPECT_EQ(Prompts().back(), 728);
    EXPECT_EQ(Stored().size(), 1u);
    Exit();
  }
}

TEST_F(DimRadialTest, DiameterInsideHasTheSignBothTicksAndNoCentreMark) {
  Circle(point{0, 0, 0}, 500);
  Start(kMenuDimDiameter);
  Click(500, 0);
  EXPECT_EQ(Prompts().back(), 729);
  Type("");
  const std::vector<EntRecord> added = Added();
  ASSERT_EQ(Texts(added).size(), 1u);
  EXPECT_EQ(Texts(added)[0], std::string(1, static_cast<char>(216)) + "31.25") << "1000 units";
  EXPECT_EQ(Count(added, kEntLine), 4) << "two ticks, two halves of the diameter line";
  EXPECT_EQ(Prompts().back(), 728) << "the next pick";
  ExpectUndoRedo();
}

TEST_F(DimRadialTest, ASmallDiameterIsPlacedOutsideWithCentreLines) {
  SetSavevarDimCenterMark(-8);
  Circle(point{0, 0, 0}, 12);
  Start(kMenuDimDiameter);
  Click(12, 0);
  TypeInField("xyz");
  EXPECT_EQ(Prompts().back(), 730) << "the text is wider than the circle";
  Click(100, 0);  // exactly right: no shoulder, text to the right
  const std::vector<EntRecord> added = Added();
  EXPECT_EQ(Texts(added), std::vector<std::string>{"xyz"}) << "a typed word has no sign";
  EXPECT_EQ(LinesOf(added, 16), 2) << "the centre cross";
  // Centre lines from 8 + 2 to 12 + 5 from the centre.
  EXPECT_EQ(LinesOf(added, 7), 4);
  EXPECT_EQ(LinesOf(added, 15, true), 0) << "no shoulder";
  for (const EntRecord& e : added) {
    if (e.kind != kEntText) continue;
    EXPECT_GT(EntText{e.text}.p1.x, 12.0) << "the text runs right";
  }
  ExpectUndoRedo();
}

TEST_F(DimRadialTest, APickOutsideAnArcsSweepDimensionsTheOtherSide) {
  Circle(point{0, 0, 0}, 320, 0, kPi);  // the upper half
  SetSavevarDimCenterMark(0);
  mstate_result(kMenuDimRadius);
  // Just below the arc's left end: that direction is not in the sweep, its
  // opposite is.
  Click(-320, -3);
  Type("");
  const std::vector<EntRecord> added = Added();
  ASSERT_EQ(Count(added, kEntLine), 3);
  for (const EntRecord& e : added) {
    if (e.kind != kEntLine) continue;
    const EntLine l = e.line;
    EXPECT_GT(std::max(l.p1.x, l.p2.x), 100.0) << "every piece lies on the right";
  }
}

TEST_F(DimRadialTest, TheRootMenuEntersDiameterAndRadiusOnItsKeys) {
  Circle(point{0, 0, 0}, 320);
  for (int key : {3, 4}) {
    SCOPED_TRACE(key);
    mstate_result(kMenuDimRoot);
    FnKey(key);
    EXPECT_EQ(Prompts().back(), 728);
    Click(320, 0);
    EXPECT_EQ(Prompts().back(), key == 3 ? 729 : 745);
    Exit();  // the text entry ends with the offer
    Exit();  // the command
    Exit();  // the root menu
  }
}

}  // namespace
}  // namespace krvn::test

// The Curves menu and its arc and circle commands run through the driver
// from the root menu, the way a user meets them: keys, clicks through the
// program's own pick state, typed values; then the stored curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/line_output.h"
#include "draw2d/arcs_twopoint.h"
#include "draw2d/circles.h"
#include "draw2d/curve_menu.h"
#include "draw2d/curve_fixture.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class CurveCommandTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    SetSavevarAngleType(kAngleDecimalDegrees);
    // Prompts are told apart by their texts.
    std::map<int, std::string> texts;
    for (int n : {454, 455, 456, 464, 465, 466, 467, 468, 469, 470, 471, 520, 732, 734, 738, 1172, 1173})
      texts[n] = "prompt " + std::to_string(n);
    MessageTexts(texts);
  }
};

TEST_F(CurveCommandTest, TheCurvesMenuOffersItsCommandsAndComesBack) {
  OpenCurves();
  EXPECT_EQ(lbl_level_num(), kCaptionCurves);
  EXPECT_EQ(Prompts().back(), kMsgCurvesPrompt);
  EXPECT_EQ(lbl_key_code(1), 41);
  EXPECT_EQ(lbl_key_code(11), 46);
  EXPECT_EQ(lbl_key_code(15), 44);  // mode 0: the ellipse
  EXPECT_EQ(lbl_key_code(10), 0);
  FnKey(1);
  EXPECT_EQ(lbl_level_num(), kCaptionArcCentre);
  EXPECT_EQ(Prompts().back(), kMsgArcCentre);
  Exit();  // leaves the command at its first point
  EXPECT_EQ(lbl_level_num(), kCaptionCurves);
  Exit();  // leaves the menu
  EXPECT_NE(lbl_level_num(), kCaptionCurves);
}

TEST_F(CurveCommandTest, TheKnockOutSubmenuSetsTheSettings) {
  OpenCurves();
  EXPECT_FALSE(lbl_key_on(14));
  FnKey(14);
  EXPECT_EQ(Menu(), 3);
  // The toggle pair's first key switches knock-out on.
  int32_t onKey = 0;
  for (int32_t k = 1; k <= 20 && !onKey; ++k)
    if (lbl_key_code(k) != 0 && k != 20 && !lbl_key_on(k)) onKey = k;
  ASSERT_NE(onKey, 0);
  FnKey(onKey);
  EXPECT_TRUE(SavevarKnockoutNew());
  Exit();
  EXPECT_EQ(lbl_level_num(), kCaptionCurves);
  EXPECT_TRUE(lbl_key_on(14));
}

TEST_F(CurveCommandTest, ArcByCentreStartAndClockwiseEnd) {
  Open(1);
  undo->AddStop();
  const std::string before = Drawing();
  Pick(0.0, 0.0);
  EXPECT_EQ(Prompts().back(), kMsgArcStart);
  Pick(10.0, 0.0);
  EXPECT_EQ(Prompts().back(), kMsgArcEnd);
  FnKey(2);
  EXPECT_TRUE(lbl_key_on(2));  // clockwise
  Pick(0.0, 10.0);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntArc);
  ExpectArc(s[0], 0.0, 0.0, 10.0, kPi / 2.0, 2.0 * kPi);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.z1), 0.0);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.z2), 96.0);
  // The next arc starts with a new centre.
  EXPECT_EQ(Prompts().back(), kMsgArcCentre);

  undo->AddStop();
  const std::string after = Drawing();
  ExpectUndoRedo(before, after);
}

TEST_F(CurveCommandTest, ArcByCentreRefusesDegeneratePoints) {
  Open(1);
  Pick(20.0, 20.0);
  Pick(20.0, 20.0);  // on the centre
  EXPECT_EQ(Errors().back(), kMsgBadArc);
  EXPECT_EQ(Prompts().back(), kMsgArcStart);
  Pick(30.0, 20.0);
  Pick(40.0, 20.0);  // the end direction of the start: no sweep
  EXPECT_EQ(Errors().back(), kMsgBadArc);
  EXPECT_EQ(Prompts().back(), kMsgArcEnd);
  EXPECT_TRUE(Stored().empty());
  Pick(20.0, 30.0);
  ASSERT_EQ(Stored().size(), 1u);
  ExpectArc(Stored()[0], 20.0, 20.0, 10.0, 0.0, kPi / 2.0);
}

TEST_F(CurveCommandTest, CircleByCentreAndPointWithWalls) {
  SetSavevarWallsOn(1);
  SetSavevarWallLineset(1);
  SetSavevarWallWidth(10.0);
  SetSavevarWallSide(1);
  Open(11);
  EXPECT_EQ(lbl_level_num(), 46);
  EXPECT_EQ(lbl_key_code(5), 0);  // circles have no closed flag
  Pick(0.0, 0.0);
  Pick(50.0, 0.0);
  Pick(100.0, 0.0);  // the side
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(Copy(s[0].kind), kEntCircle);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.radius), 55.0);
  EXPECT_DOUBLE_EQ(Copy(s[1].circle.radius), 45.0);
  EXPECT_EQ(Copy(s[0].pen), 5);
  EXPECT_EQ(Prompts().back(), 464);  // the next circle
}

TEST_F(CurveCommandTest, CirclesByDiameterAndThroughThreePoints) {
  Open(12);
  Pick(10.0, 10.0);
  Pick(10.0, 10.0);  // asked again silently
  EXPECT_TRUE(Stored().empty());
  Pick(30.0, 10.0);
  ASSERT_EQ(Stored().size(), 1u);
  ExpectArc(Stored()[0], 20.0, 10.0, 10.0, 0.0, 2.0 * kPi);
  Exit();
  FnKey(13);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  Pick(20.0, 0.0);  // collinear: the command starts again
  EXPECT_EQ(Prompts().back(), 468);
  EXPECT_EQ(Stored().size(), 1u);
  Pick(0.0, 0.0);
  Pick(20.0, 0.0);
  Pick(10.0, 10.0);
  ASSERT_EQ(Stored().size(), 2u);
  ExpectArc(Stored()[1], 10.0, 0.0, 10.0, 0.0, 2.0 * kPi);
}

TEST_F(CurveCommandTest, TwoPointArcByRadius) {
  SetSavevarUnitSystem(kUnitDecimalInch);  // 32 drawing units to the inch
  Open(6);
  Pick(0.0, 0.0);
  Pick(320.0, 0.0);
  TypeInField("5");
  ASSERT_EQ(Stored().size(), 1u);
  // Half the chord: a half circle about the midpoint, counter-clockwise
  // from the first end.
  ExpectArc(Stored()[0], 160.0, 0.0, 160.0, kPi, 2.0 * kPi);
  // A radius shorter than half the chord gives no arc.
  Pick(0.0, 0.0);
  Pick(320.0, 0.0);
  TypeInField("4");
  EXPECT_EQ(Errors().back(), kMsgNoCentre);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CurveCommandTest, TwoPointArcByIncludedAngle) {
  Open(7);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  TypeInField("180");
  ASSERT_EQ(Stored().size(), 1u);
  const EntCircle c = Stored()[0].circle;
  EXPECT_NEAR(c.centre.x, 5.0, 1e-9);
  EXPECT_NEAR(c.radius, 5.0, 1e-9);
  // An included angle of 0 would be a full circle: error 739.
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  TypeInField("0");
  EXPECT_EQ(Errors().back(), kMsgNoCentre);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CurveCommandTest, TwoPointArcByTangentFollowsTheConstruction) {
  Open(8);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  Pick(0.0, 10.0);  // tangent upwards, to the left of the chord
  ASSERT_EQ(Stored().size(), 1u);
  // The chord's direction less the tangent's is 3 pi / 2, above pi: the
  // angles are exchanged, and the arc runs from the second end.
  ExpectArc(Stored()[0], 5.0, 0.0, 5.0, 0.0, kPi);
  // A tangent along the chord has no centre.
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  Pick(20.0, 0.0);
  EXPECT_EQ(Errors().back(), kMsgNoCentre);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CurveCommandTest, VerticalArcStoresKindThirteenAndRefusesEqualAngles) {
  menu_enter(kMenuArcVertical);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  TypeInField("0");
  TypeInField("360");
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Copy(Stored()[0].kind), kEntArc3D);
  EXPECT_NEAR(Copy(Stored()[0].arc3d.radius), 10.0, 1e-12);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  TypeInField("90");
  TypeInField("90");
  EXPECT_EQ(Errors().back(), kMsgVerticalArcEqualAngles);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CurveCommandTest, InModeOneTheMenuNarrowsAndTheOptionKeysFollowTheFlags) {
  uint8_t filled = 0, closed = 0;
  // A command that opens the Curves menu for polylines with its own flags.
  Script(1012, sizeof(CurveReqRec), [&filled, &closed](uint8_t action, void* record, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = 0;
    menuCurves(&next, static_cast<CurveReqRec*>(record), 1, &filled, &closed);
    return next;
  });
  menu_enter(1012);
  EXPECT_EQ(lbl_level_num(), kCaptionCurves);
  for (int32_t k = 15; k <= 19; ++k) EXPECT_EQ(lbl_key_code(k), 0) << k;
  EXPECT_EQ(lbl_key_code(14), kLabelKnockOut);
  FnKey(15);  // not offered: the menu shows again
  EXPECT_EQ(lbl_level_num(), kCaptionCurves);

  FnKey(1);
  EXPECT_EQ(lbl_key_code(5), kLabelClosed);
  EXPECT_EQ(lbl_key_code(6), 0);  // no fill while open
  FnKey(5);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Errors().back(), kMsgClosedOn);
  EXPECT_EQ(lbl_key_code(6), kLabelFilled);
  FnKey(6);
  EXPECT_EQ(filled, 1);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  Pick(0.0, 10.0);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntPolyline);
  EXPECT_EQ(Copy(s[0].pline.closed), 1);
  EXPECT_EQ(Copy(s[0].pline.plflag2), 1);
}

TEST_F(CurveCommandTest, TheArcFollowsTheCursorWhileDragArcsIsOn) {
  SetSavevarDragArcs(true);
  Open(1);
  EXPECT_TRUE(lbl_key_on(1));
  Pick(100.0, 100.0);
  Pick(150.0, 100.0);
  EXPECT_EQ(drag_mode, -kDragArcCentre);
  const QImage clean = surface->WindowImage().copy();
  Move(100.0, 150.0);
  EXPECT_NE(surface->WindowImage(), clean);
  Pick(100.0, 150.0);
  EXPECT_EQ(drag_mode, 0);
  ASSERT_EQ(Stored().size(), 1u);
  ExpectArc(Stored()[0], 100.0, 100.0, 50.0, 0.0, kPi / 2.0);
  // F1 switches the preview off: the end then has only the rubber line.
  Pick(100.0, 100.0);
  Pick(150.0, 100.0);
  FnKey(1);
  EXPECT_FALSE(SavevarDragArcs());
  EXPECT_EQ(Errors().back(), kMsgDragArcsOff);
}

// Each circle, with its wall rings or as its polyline, is one undo step:
// undo takes back the last one only, redo brings it back whole.
TEST_F(CurveCommandTest, EachCircleUndoesAndRedoesAsOneStep) {
  struct Case {
    const char* what;
    int32_t key;
    std::vector<point> picks;
    int32_t walls;    // walls_on; the last pick is then the side
    bool polylines;   // the Curves menu in mode 1
    size_t stored;
  } cases[] = {
      {"centre and a point", 11, {{0, 0, 0}, {10, 0, 0}}, 0, false, 1},
      {"two ends of a diameter", 12, {{0, 0, 0}, {20, 0, 0}}, 0, false, 1},
      {"three points", 13, {{0, 0, 0}, {20, 0, 0}, {10, 10, 0}}, 0, false, 1},
      {"with its wall rings", 11, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, 1, false, 2},
      {"as a closed polyline", 12, {{0, 0, 0}, {30, 0, 0}}, 0, true, 1},
  };
  SetSavevarWallLineset(1);
  SetSavevarWallWidth(10.0);
  SetSavevarWallSide(1);
  uint8_t filled = 1, closed = 0;
  Script(1012, sizeof(CurveReqRec), [&filled, &closed](uint8_t action, void* record, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = 0;
    menuCurves(&next, static_cast<CurveReqRec*>(record), 1, &filled, &closed);
    return next;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSavevarWallsOn(c.walls);
    if (c.polylines)
      menu_enter(1012);
    else
      OpenCurves();
    FnKey(c.key);
    const std::string before = Drawing();
    const size_t count = Stored().size();
    for (const point& p : c.picks) Pick(p.x, p.y);
    const std::string after = Drawing();
    EXPECT_EQ(Stored().size(), count + c.stored);
    ExpectUndoRedo(before, after);
    Exit();
    Exit();
  }
  EXPECT_EQ(Stored().size(), 6u);
}

// The two-point arcs store through the arc store, the vertical arc on its
// own: each arc is one undo step.
TEST_F(CurveCommandTest, EachTwoPointArcUndoesAndRedoesAsOneStep) {
  struct Case {
    const char* what;
    int32_t key;      // of the Curves menu; 0 for the vertical arc
    std::vector<point> picks;
    std::vector<std::string> typed;
    int kind;
  } cases[] = {
      {"by radius", 6, {{0, 0, 0}, {320, 0, 0}}, {"5"}, kEntArc},
      {"by included angle", 7, {{0, 0, 0}, {10, 0, 0}}, {"120"}, kEntArc},
      {"by tangent", 8, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {}, kEntArc},
      {"vertical", 0, {{0, 0, 0}, {10, 0, 0}}, {"0", "180"}, kEntArc3D},
  };
  SetSavevarUnitSystem(kUnitDecimalInch);  // 32 drawing units to the inch
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.key)
      Open(c.key);
    else
      menu_enter(kMenuArcVertical);
    const std::string before = Drawing();
    for (const point& p : c.picks) Pick(p.x, p.y);
    for (const std::string& t : c.typed) TypeInField(t);
    const std::string after = Drawing();
    ASSERT_FALSE(Stored().empty());
    EXPECT_EQ(Copy(Stored().back().kind), c.kind);
    ExpectUndoRedo(before, after);
    Exit();
    if (c.key) Exit();
  }
  EXPECT_EQ(Stored().size(), 4u);
}

}  // namespace
}  // namespace krvn::test

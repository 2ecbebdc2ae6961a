// The arc calculator: its relations on their own, and menu 379 run from the
// Curves menu through the driver with typed values.
#include <gtest/gtest.h>

#include <cmath>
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
#include "draw2d/arc_calculator.h"
#include "draw2d/curve_fixture.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

void Set(ArcValues& v, int32_t i, double x) {
  v.reals[i - kArcPointCount] = x;
  v.known[i] = 1;
}
double Get(const ArcValues& v, int32_t i) { return v.reals[i - kArcPointCount]; }

TEST(ArcValuesSolve, RadiusAndAngleGiveTheLengthsButNoPoints) {
  ArcValues v;
  arcvalues_reset(v);
  Set(v, kArcRadius, 10);
  Set(v, kArcTheta, kPi / 2);
  EXPECT_FALSE(arcvalues_solve(v));
  EXPECT_NEAR(Get(v, kArcTangent), 10, 1e-9);
  EXPECT_NEAR(Get(v, kArcChord), 10 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(Get(v, kArcLength), 5 * kPi, 1e-9);
  EXPECT_FALSE(v.known[kArcStart]);
  // The centre and a radial direction place the arc.
  v.pts[kArcCentre] = point{0, 0, 0};
  v.known[kArcCentre] = 1;
  Set(v, kArcRadA, kPi / 2);
  EXPECT_TRUE(arcvalues_solve(v));
  EXPECT_NEAR(v.pts[kArcEnd].x, 10, 1e-9);
  EXPECT_NEAR(v.pts[kArcTangentCross].x, 10, 1e-9);
  EXPECT_NEAR(v.pts[kArcTangentCross].y, 10, 1e-9);
}

TEST(ArcValuesSolve, ContradictionsAndTheirDivisors) {
  struct Case {
    const char* what;
    int32_t a;
    double va;
    int32_t b;
    double vb;
  } cases[] = {
      {"a chord longer than the diameter", kArcRadius, 1, kArcChord, 5},
      {"an arc length over a zero angle", kArcLength, 3, kArcTheta, 0},
  };
  for (const Case& k : cases) {
    ArcValues v;
    arcvalues_reset(v);
    Set(v, k.a, k.va);
    Set(v, k.b, k.vb);
    arcvalues_solve(v);
    EXPECT_TRUE(v.contradiction) << k.what;
  }
  // Tangent direction at the start gives the radial direction there; with
  // the start point and the radius the centre follows.
  ArcValues v;
  arcvalues_reset(v);
  Set(v, kArcTanA, 0);
  Set(v, kArcRadius, 5);
  v.pts[kArcStart] = point{0, 5, 0};
  v.known[kArcStart] = 1;
  arcvalues_solve(v);
  EXPECT_NEAR(Get(v, kArcRadA), kPi / 2, 1e-12);
  ASSERT_TRUE(v.known[kArcCentre]);
  EXPECT_NEAR(v.pts[kArcCentre].x, 0, 1e-9);
  EXPECT_NEAR(v.pts[kArcCentre].y, 0, 1e-9);
  EXPECT_FALSE(v.contradiction);
}

class ArcCalculatorTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    SetSavevarAngleType(kAngleDecimalDegrees);
    SetSavevarUnitSystem(kUnitDecimalInch);  // 32 drawing units to the inch
    std::map<int, std::string> texts;
    for (int n : {1115, 1116, 1117, 1118, 1119}) texts[n] = "prompt " + std::to_string(n);
    MessageTexts(texts);
  }
  // Shift+F9 of the Curves menu.
  void Open() { CurveFixture::Open(19); }
};

TEST_F(ArcCalculatorTest, KnownValuesBuildTheArcOnlyWhenEverythingItNeedsIsKnown) {
  Open();
  EXPECT_EQ(lbl_level_num(), 477);
  EXPECT_EQ(Prompts().back(), 1115);
  FnKey(1);  // the centre
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(lbl_level_num(), 478);
  EXPECT_EQ(Prompts().back(), 1116);
  Pick(0, 0);
  EXPECT_TRUE(lbl_key_on(1));
  FnKey(12);  // the start's radial direction
  TypeInField("90");
  EXPECT_TRUE(lbl_key_on(12));
  FnKey(6);  // the radius, 10 units
  TypeInField("0.3125");
  EXPECT_TRUE(lbl_key_on(6));
  EXPECT_EQ(lbl_key_code(15), 0);  // not complete yet: Shift+F5 unlabelled
  FnKey(15);
  EXPECT_TRUE(Stored().empty());
  FnKey(5);  // the included angle
  TypeInField("90");
  EXPECT_EQ(lbl_key_code(15), 489);
  FnKey(15);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntArc);
  const EntCircle a = s[0].circle;
  EXPECT_NEAR(a.centre.x, 0, 1e-9);
  EXPECT_NEAR(a.centre.y, 0, 1e-9);
  EXPECT_NEAR(a.radius, 10, 1e-9);
  EXPECT_NEAR(a.startang, 0, 1e-9);
  EXPECT_NEAR(a.endang, kPi / 2, 1e-9);
  EXPECT_EQ(a.z2, 96.0);
  // The values start afresh.
  EXPECT_FALSE(lbl_key_on(1));
  EXPECT_EQ(lbl_level_num(), 477);
}

TEST_F(ArcCalculatorTest, AContradictionIsReportedAndEveryValueReset) {
  Open();
  FnKey(6);
  TypeInField("1");
  FnKey(8);  // a chord longer than the diameter
  TypeInField("5");
  EXPECT_EQ(Errors().back(), 1508);
  EXPECT_FALSE(lbl_key_on(6));
  EXPECT_FALSE(lbl_key_on(8));
  // A radius of 0 is ignored.
  FnKey(6);
  TypeInField("0");
  EXPECT_FALSE(lbl_key_on(6));
  Exit();
  EXPECT_EQ(lbl_level_num(), 30);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ArcCalculatorTest, AKnownPointIsShownUntilAKey) {
  Open();
  FnKey(2);
  Pick(30, 40);
  FnKey(2);  // known: shown
  EXPECT_EQ(Menu(), 2);
  EXPECT_EQ(Errors().back(), 281);
  Key('a');
  EXPECT_EQ(lbl_level_num(), 477);
  FnKey(6);
  TypeInField("12.5");
  FnKey(6);  // known: its value on the error line, the menu stays
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(lbl_level_num(), 477);
}

// Each arc the calculator builds is one undo step, whichever values placed it.
TEST_F(ArcCalculatorTest, EachBuiltArcUndoesAndRedoesAsOneStep) {
  struct Value {
    int32_t key;
    point at;           // a point value
    const char* typed;  // a number value; null for a point
  };
  struct Case {
    const char* what;
    std::vector<Value> values;
    double radius, start, end;
  } cases[] = {
      {"centre and radial direction",
       {{1, {0, 0, 0}, nullptr}, {12, {}, "90"}, {6, {}, "0.3125"}, {5, {}, "90"}},
       10, 0, kPi / 2},
      {"centre and tangent intersection",
       {{1, {0, 0, 0}, nullptr}, {4, {20, 20, 0}, nullptr}, {6, {}, "0.625"}, {5, {}, "90"}},
       20, 0, kPi / 2},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Drawing();
    for (const Value& v : c.values) {
      FnKey(v.key);
      if (v.typed)
        TypeInField(v.typed);
      else
        Pick(v.at.x, v.at.y);
    }
    FnKey(15);
    ASSERT_FALSE(Stored().empty());
    ExpectArc(Stored().back(), 0, 0, c.radius, c.start, c.end);
    const std::string after = Drawing();
    ExpectUndoRedo(before, after);
  }
  EXPECT_EQ(Stored().size(), 2u);
}

}  // namespace
}  // namespace krvn::test

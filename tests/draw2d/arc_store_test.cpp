// The arc store (362) as a curve command meets it: a scripted command hands
// it a finished curve and continues when the store returns; the drawing,
// the errors and the curve record are compared afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "draw2d/arc_setup.h"
#include "draw2d/arc_store.h"
#include "draw2d/curve_fixture.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kCaller = 1012;  // a number of the table the case binds its caller to

// The caller's state record: its curve, the store's request, what the
// store left in the curve.
struct Caller {
  EntRecord curve;
  ArcStoreRec store;
  uint8_t mode;
  uint8_t* filled;
  uint8_t* closed;
  int32_t calls;
};

class ArcStoreTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    MessageTexts({{kMsgWallSidePoint, "side"}, {kMsgWallFacePoint, "face side"}});
  }

  // Binds a command that stores the curve once through state 362 and ends;
  // returned holds the curve as the store left it.
  void StoreCurve(const EntRecord& curve, uint8_t mode, uint8_t* filled = nullptr, uint8_t* closed = nullptr) {
    Script(kCaller, sizeof(Caller), [this, curve, mode, filled, closed](uint8_t action, void* record, void*) {
      auto& c = *static_cast<Caller*>(record);
      if (action == kActionEnter) {
        c.curve = curve;
        int32_t next = 0;
        callArcStore(&c.curve, 1, mode, filled, closed, &c.store, &next);
        return next;
      }
      returned = c.curve;
      return kResultDone;
    });
    menu_enter(kCaller);
  }

  static EntRecord Circle(double x, double y, double r) {
    EntRecord e;
    EntInitDefault(e, kEntCircle, 0);
    EntCircle c = e.circle;
    c.centre = point{x, y, 0.0};
    c.radius = r;
    e.circle = c;
    return e;
  }
  static EntRecord Arc(double r, double a1, double a2) {
    EntRecord e;
    arc_record(e, point{}, r, a1, a2);
    return e;
  }

  EntRecord returned{};
};

TEST_F(ArcStoreTest, AnArcOfEqualAnglesIsStoredAsACircleAndTheCallerKeepsIt) {
  StoreCurve(Arc(10.0, 1.0, 1.0), 0);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntCircle);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.startang), 0.0);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.endang), 2.0 * kPi);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.z2), 96.0);
  EXPECT_EQ(Copy(returned.kind), kEntCircle);
}

TEST_F(ArcStoreTest, ModeOneStoresACircleAsTwoHalfCircleBulges) {
  uint8_t filled = 1;
  StoreCurve(Circle(0.0, 0.0, 50.0), 1, &filled, nullptr);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(Copy(s[0].kind), kEntPolyline);
  EXPECT_EQ(Copy(s[0].pline.closed), 1);
  EXPECT_EQ(Copy(s[0].pline.plflag2), 1);  // filled: the circle is closed
  const std::vector<PvertRecord> v = polyvert_readchain(&space, s[0].pline.vfirst);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(Copy(v[0].pnt.x), 50.0, 1e-9);
  EXPECT_NEAR(Copy(v[0].pnt.y), 0.0, 1e-9);
  EXPECT_NEAR(Copy(v[1].pnt.x), -50.0, 1e-9);
  EXPECT_NEAR(Copy(v[1].pnt.y), 0.0, 1e-9);
  EXPECT_NEAR(Copy(v[0].bulge), 1.0, 1e-12);
  EXPECT_NEAR(Copy(v[1].bulge), 1.0, 1e-12);
}

TEST_F(ArcStoreTest, ModeOneStoresAnArcOpenUnlessClosedAndFilledOnlyWhenClosed) {
  struct Case {
    uint8_t closed;
    uint8_t filled;
    uint8_t wantClosed;
    uint8_t wantFilled;
  };
  for (const Case c : {Case{0, 1, 0, 0}, Case{1, 0, 1, 0}, Case{1, 1, 1, 1}}) {
    SCOPED_TRACE(int{c.closed} * 10 + c.filled);
    uint8_t closed = c.closed, filled = c.filled;
    const size_t before = Stored().size();
    StoreCurve(Arc(10.0, 0.0, kPi / 2.0), 1, &filled, &closed);
    const std::vector<EntRecord> s = Stored();
    ASSERT_EQ(s.size(), before + 1);
    const EntRecord& p = s.back();
    ASSERT_EQ(Copy(p.kind), kEntPolyline);
    EXPECT_EQ(Copy(p.pline.closed), c.wantClosed);
    EXPECT_EQ(Copy(p.pline.plflag2), c.wantFilled);
    const std::vector<PvertRecord> v = polyvert_readchain(&space, p.pline.vfirst);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(Copy(v[0].bulge), std::tan(kPi / 8.0), 1e-12);
    EXPECT_EQ(Copy(v[1].shape), kPvertStraight);
  }
}

TEST_F(ArcStoreTest, KnockOutSettingsReachTheStoredCurve) {
  SetSavevarKnockoutNew(true);
  SetSavevarKnockoutBorder(true);
  StoreCurve(Circle(0.0, 0.0, 5.0), 0);
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Copy(Stored()[0].aux1), 2);
}

class ArcStoreWallTest : public ArcStoreTest {
 protected:
  void SetUp() override {
    ArcStoreTest::SetUp();
    SetSavevarWallsOn(1);
    SetSavevarWallLineset(1);
    SetSavevarWallWidth(10.0);
    SetSavevarWallSide(1);
  }
  std::vector<double> Radii() {
    std::vector<double> r;
    for (const EntRecord& e : Stored()) r.push_back(Copy(e.circle.radius));
    return r;
  }
};

TEST_F(ArcStoreWallTest, ACentredWallStoresTwoRingsAndTheCallerKeepsItsRadius) {
  StoreCurve(Circle(0.0, 0.0, 50.0), 0);
  EXPECT_EQ(Menu(), 3);  // the side point
  EXPECT_EQ(Prompts().back(), kMsgWallSidePoint);
  EXPECT_TRUE(Stored().empty());
  undo->AddStop();
  const std::string before = Drawing();
  Pick(100.0, 0.0);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_DOUBLE_EQ(Copy(s[0].circle.radius), 55.0);
  EXPECT_DOUBLE_EQ(Copy(s[1].circle.radius), 45.0);
  EXPECT_EQ(Copy(s[0].pen), 5);
  EXPECT_EQ(Copy(s[1].pen), 5);
  EXPECT_EQ(Copy(s[0].kind), kEntCircle);
  EXPECT_DOUBLE_EQ(Copy(returned.circle.radius), 50.0);
  // Both rings undo as one step.
  undo->AddStop();
  ExpectUndoRedo(before, Drawing());
}

TEST_F(ArcStoreWallTest, ModeOneAsksNoSideAndStoresOnePolyline) {
  StoreCurve(Circle(0.0, 0.0, 50.0), 1);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntPolyline);
}

TEST_F(ArcStoreWallTest, FourLinesCentredOutsideTakeTheBands) {
  SetSavevarWallLineset(3);
  SetSavevarWallBandFirst(2.0);
  SetSavevarWallBandSecond(3.0);
  SetSavevarWallBandMiddle(5.0);
  StoreCurve(Circle(0.0, 0.0, 50.0), 0);
  Pick(100.0, 0.0);
  // t = 10: a = 55, b = 45; outside d = a - second, c = d - middle.
  EXPECT_EQ(Radii(), (std::vector<double>{55.0, 45.0, 47.0, 52.0}));
  for (const EntRecord& e : Stored()) EXPECT_EQ(Copy(e.pen), 63);
}

TEST_F(ArcStoreWallTest, FaceWallsLieOnTheSideOfThePoint) {
  SetSavevarWallSide(0);
  StoreCurve(Circle(0.0, 0.0, 50.0), 0);
  EXPECT_EQ(Prompts().back(), kMsgWallSidePoint);
  Pick(10.0, 0.0);  // inside
  EXPECT_EQ(Radii(), (std::vector<double>{50.0, 40.0}));
}

TEST_F(ArcStoreWallTest, ARingWithoutARadiusIsReportedAndNothingIsStored) {
  SetSavevarWallSide(0);
  StoreCurve(Circle(0.0, 0.0, 5.0), 0);
  Pick(1.0, 0.0);  // inside: the inner ring would have radius -5
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Errors().back(), kMsgWallRingNoRadius);
  EXPECT_DOUBLE_EQ(Copy(returned.circle.radius), 5.0);
}

TEST_F(ArcStoreWallTest, TheExitKeyAtTheSideStoresNothing) {
  StoreCurve(Circle(0.0, 0.0, 50.0), 0);
  Exit();
  EXPECT_TRUE(Stored().empty());
  EXPECT_DOUBLE_EQ(Copy(returned.circle.radius), 50.0);
}

}  // namespace
}  // namespace krvn::test

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "edit2d/rectangle.h"
#include "edit2d/select_fixture.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

class RectangleTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarPolyCentre(false);
    SetSavevarPolyWallstyle(true);
    SetSavevarWallsOn(0);
    SetSavevarSmartWalls(false);
    SetSavevarFaceOverride(false);
    SetSavevarFaceOverrideSide(0);
    SetSavevarWallLineset(1);
    SetSavevarWallWidth(0.2);
    SetSavevarZBase(0);
    SetSavevarZHeight(96);
  }
  void TearDown() override {
    Cursor().snap_rotation = SnapRotation{};
    SelectTest::TearDown();
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(kMenuRect);
  }
  // The plan extents of the lines whose wall tag is tag.
  static void Extents(const std::vector<EntRecord>& ents, int32_t tag, point& lo, point& hi, int& n) {
    lo = point{1e9, 1e9, 0};
    hi = point{-1e9, -1e9, 0};
    n = 0;
    for (const EntRecord& e : ents) {
      if (e.kind != kEntLine || WallTag(e) != tag) continue;
      ++n;
      for (point p : {point{e.line.p1}, point{e.line.p2}}) {
        lo = point{std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = point{std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
      }
    }
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
};

TEST_F(RectangleTest, FourLinesFromEitherCornerAndACentreMark) {
  SetSavevarPolyCentre(true);
  const std::string before = Drawing();
  Start();
  Click(5, 5);
  Click(5, 5);  // the same corner
  EXPECT_EQ(Errors().back(), kMsgRectSameCorners);
  Click(1, 2);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 5u);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p1), (point{1, 2, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p2), (point{1, 5, 96}), 1e-12);
  EXPECT_POINT_NEAR(Copy(ents[2].line.p1), (point{5, 5, 0}), 1e-12);
  EXPECT_EQ(ents[4].kind, kEntPoint);
  EXPECT_POINT_NEAR(Copy(ents[4].marker.p1), (point{3, 3.5, 0}), 1e-12);
  ExpectUndoRedo(before);
  Exit();
  EXPECT_NE(Menu(), kMenuRect);
  EXPECT_TRUE(SavevarPolyWallstyle());
}

TEST_F(RectangleTest, ACentredWallIsBuiltAtOnceAroundTheRectangle) {
  SetSavevarWallsOn(1);
  SetSavevarWallSide(1);
  Start();
  Click(0, 0);
  Click(10, 5);
  point lo, hi;
  int n = 0;
  Extents(Entities(), kWallTagLine, lo, hi, n);
  EXPECT_EQ(n, 8);
  EXPECT_POINT_NEAR(lo, (point{-0.1, -0.1, 0}), 1e-12);
  EXPECT_POINT_NEAR(hi, (point{10.1, 5.1, 0}), 1e-12);
  Exit();
}

TEST_F(RectangleTest, AFaceWallGoesToTheSideOfThePoint) {
  SetSavevarWallsOn(1);
  SetSavevarWallSide(0);
  Start();
  Click(0, 0);
  Click(10, 5);
  Click(20, 20);  // outside: outwards
  point lo, hi;
  int n = 0;
  Extents(Entities(), kWallTagLine, lo, hi, n);
  EXPECT_EQ(n, 8);
  EXPECT_POINT_NEAR(lo, (point{-0.2, -0.2, 0}), 1e-12);
  EXPECT_POINT_NEAR(hi, (point{10.2, 5.2, 0}), 1e-12);
  Click(20, 0);
  Click(30, 5);
  Click(25, 2);  // inside: inwards
  std::vector<EntRecord> ents = Entities();
  ents.erase(ents.begin(), ents.begin() + 8);
  Extents(ents, kWallTagLine, lo, hi, n);
  EXPECT_POINT_NEAR(lo, (point{20, 0, 0}), 1e-12);
  EXPECT_POINT_NEAR(hi, (point{30, 5, 0}), 1e-12);
  Exit();
}

TEST_F(RectangleTest, F10LeavesTheRectangleMode) {
  Start();
  FnKey(10);
  EXPECT_FALSE(SavevarPolyWallstyle());
  EXPECT_NE(Menu(), kMenuRect);
}

// In a rotated cross-hair with the area rotation on, the rectangle lies
// along the cross-hair's axes; F2 switches back to the plain one.
TEST_F(RectangleTest, WithTheAreaRotationOnTheRectangleFollowsTheRotatedCrossHair) {
  constexpr double kQuarterPi = 0.78539816339744830962;
  constexpr int32_t kLabelRotatedArea = 1232;
  constexpr int32_t kDragRotatedBoxPlain = 111;  // no crossing look
  Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
  SetSavevarSelAreaRotated(true);
  Start();
  Click(0, 0);
  EXPECT_EQ(lbl_key_code(2), kLabelRotatedArea);
  EXPECT_EQ(drag_mode, kDragRotatedBoxPlain);
  Click(0, 20);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 4u);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p1), (point{0, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p2), (point{-10, 10, 96}), 1e-9);
  EXPECT_POINT_NEAR(Copy(ents[2].line.p1), (point{0, 20, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(ents[2].line.p2), (point{10, 10, 96}), 1e-9);
  Click(30, 0);
  FnKey(2);
  EXPECT_FALSE(SavevarSelAreaRotated());
  Click(40, 10);
  ents = Entities();
  ASSERT_EQ(ents.size(), 8u);
  EXPECT_POINT_NEAR(Copy(ents[4].line.p1), (point{30, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(ents[4].line.p2), (point{30, 10, 96}), 1e-9);
  Exit();
}

}  // namespace
}  // namespace krvn::test

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/rotate.h"
#include "edit2d/select_fixture.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.141592653589793;

// A new drawing in plan view at a pixel size of 0.1; selections by single
// picks through the selection state itself.
class RotateTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarRotAngle(kPi / 2);
    SetSavevarRotOwnCentre(false);
    SetSavevarRotPick(false);
    SetSavevarRotAbsolute(false);
    SetSavevarAngleClockwise(false);
    SetSavevarEntOptFlag(false);
    SetSavevarDragBoxThreshold(0);
    SetSvRotAndCopy(false);
    SetSvRotateDrag(false);
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(kMenuRotate);
  }
  static void ExpectLine(const EntRecord& e, point p1, point p2) {
    EXPECT_POINT_NEAR(Copy(e.line.p1), p1, 1e-9);
    EXPECT_POINT_NEAR(Copy(e.line.p2), p2, 1e-9);
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
  void ExpectDone() {
    EXPECT_NE(Menu(), kMenuRotate);
    ExpectScratchSetsEmpty();
  }
};

TEST_F(RotateTest, TurnsEachSelectionAboutTheCentreAndUndoes) {
  Line({1, 0, 0}, {3, 0, 0});
  Line({5, 5, 0}, {6, 5, 0});
  const std::string before = Drawing();
  Start();
  Click(0, 0);
  EXPECT_POINT_NEAR(SvRotCentre(), (point{0, 0, 0}), 1e-12);
  Click(2, 0);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  ExpectLine(ents[0], {0, 1, 0}, {0, 3, 0});
  ExpectLine(ents[1], {5, 5, 0}, {6, 5, 0});
  ExpectUndoRedo(before);
  Exit();
  ExpectDone();
}

TEST_F(RotateTest, ATypedAngleTurnsClockwiseWhenAnglesAreClockwise) {
  SetSavevarAngleClockwise(true);
  Line({1, 0, 0}, {3, 0, 0});
  Start();
  Click(0, 0);
  FnKey(8);  // a new angle
  TypeInField("90");
  EXPECT_NEAR(SavevarRotAngle(), kPi / 2, 1e-12);
  Click(2, 0);
  ExpectLine(Entities()[0], {0, -1, 0}, {0, -3, 0});
  FnKey(9);  // the angle negated
  EXPECT_NEAR(SavevarRotAngle(), -kPi / 2, 1e-12);
  Exit();
  ExpectDone();
}

TEST_F(RotateTest, ADamagedAngleSettingReadsAsNoTurn) {
  SetSavevarRotAngle(std::nan(""));
  Start();
  EXPECT_EQ(SavevarRotAngle(), 0.0);  // a damaged setting reads as no turn
  Exit();
  ExpectDone();
}

TEST_F(RotateTest, PickModeTurnsAPickedLineBackToAnAbsoluteAngle) {
  Line({0, 0, 0}, {2, 2, 0});
  const std::string before = Drawing();
  SetSavevarRotAngle(0.0);
  SetSavevarRotAbsolute(true);
  Start();
  FnKey(3);  // pick mode
  EXPECT_TRUE(SavevarRotPick());
  Click(1, 1);
  const double h = std::sqrt(2.0);
  ExpectLine(Entities()[0], {1 - h, 1, 0}, {1 + h, 1, 0});
  ExpectUndoRedo(before);
  Click(20, 20);  // nothing there
  EXPECT_EQ(Errors().back(), 101);
  Exit();  // back to the centre
  Exit();
  ExpectDone();
}

TEST_F(RotateTest, OwnCentreTurnsEachEntityInPlaceAndAndCopyKeepsTheOriginals) {
  Line({0, 0, 0}, {2, 0, 0});
  Line({10, 0, 0}, {12, 0, 0});
  SetSavevarSelMode(kSelArea);
  SetSvRotAndCopy(true);
  const std::string before = Drawing();
  Start();
  FnKey(4);  // each about its own centre
  Click(-1, -1);
  Click(13, 1);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 4u);
  ExpectLine(ents[0], {0, 0, 0}, {2, 0, 0});
  ExpectLine(ents[1], {10, 0, 0}, {12, 0, 0});
  ExpectLine(ents[2], {1, -1, 0}, {1, 1, 0});
  ExpectLine(ents[3], {11, -1, 0}, {11, 1, 0});
  ExpectUndoRedo(before);
  Exit();
  ExpectDone();
}

TEST_F(RotateTest, DragModeTurnsTheCollectedSetByTheCursorAndAndCopyRepeats) {
  Line({1, 0, 0}, {3, 0, 0});
  SetSvRotateDrag(true);
  SetSvRotAndCopy(true);
  SetSavevarAngleClockwise(true);  // the cursor's angle is used unchanged
  const std::string before = Drawing();
  Start();
  Click(0, 0);
  Click(2, 0);  // collected
  EXPECT_EQ(ssLength(kSetRotCollect), 1);
  Click(1, 0);  // the start direction
  Click(0, 5);  // a quarter turn
  Click(-5, 0);  // another copy, half a turn
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 3u);
  ExpectLine(ents[0], {1, 0, 0}, {3, 0, 0});
  ExpectLine(ents[1], {0, 1, 0}, {0, 3, 0});
  ExpectLine(ents[2], {-1, 0, 0}, {-3, 0, 0});
  Exit();  // the collected set goes
  EXPECT_EQ(ssLength(kSetRotCollect), 0);
  Exit();
  ExpectDone();
  undo->UndoStep();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(RotateTest, TheOwnAngleOfLinesAndText) {
  EntRecord e{};
  e.kind = kEntLine;
  e.line.p1 = point{1, 1, 0};
  e.line.p2 = point{1, 3, 0};
  EXPECT_NEAR(ent_own_angle(e), kPi / 2, 1e-12);
  e.kind = kEntText;
  e.text.angle = 0.25;
  EXPECT_EQ(ent_own_angle(e), 0.25);
  e.kind = kEntCircle;
  EXPECT_EQ(ent_own_angle(e), 0.0);
}

}  // namespace
}  // namespace krvn::test

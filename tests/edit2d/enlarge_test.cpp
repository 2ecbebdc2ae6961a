#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/enlarge.h"
#include "support/geometry_expect.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

// A new drawing in plan view at a pixel size of 0.1; selections by single
// picks through the selection state itself.
class EnlargeTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarEnlargeOwnCentre(false);
    SetSvEnlargeAndCopy(false);
    Factors(2, 2, 1, 1);
  }
  static void Factors(double fx, double fy, double fz, double fs) {
    SetSavevarEnlargeFx(fx);
    SetSavevarEnlargeFy(fy);
    SetSavevarEnlargeFz(fz);
    SetSavevarEnlargeFspacing(fs);
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(kMenuEnlarge);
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
};

TEST_F(EnlargeTest, ScalesEachSelectionAboutTheBasePointAndUndoes) {
  Line({1, 1, 0}, {3, 1, 0});
  const std::string before = Drawing();
  Start();
  Click(0, 0);
  EXPECT_POINT_NEAR(SavevarEnlargeBase(), (point{0, 0, 0}), 1e-12);
  Click(2, 1);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  ExpectLine(ents[0], {2, 2, 0}, {6, 2, 0});
  ExpectUndoRedo(before);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(EnlargeTest, InvertingTurnsZeroIntoOne) {
  Factors(2, 4, 0, 0.5);
  Start();
  EXPECT_EQ(SavevarEnlargeFz(), 1.0);  // a zero factor counts as 1
  Click(0, 0);
  FnKey(9);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFx(), 0.5);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFy(), 0.25);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFz(), 1.0);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFspacing(), 2.0);
  EXPECT_EQ(enlarge_factor_inv(0.0), 1.0);
  Exit();
}

TEST_F(EnlargeTest, AReferenceLengthAndANewLengthGiveTheFactors) {
  Factors(1, 1, 3, 5);
  Start();
  Click(0, 0);
  FnKey(8);  // the factor menu
  FnKey(8);  // by a reference length
  FnKey(1);  // the new length by two points
  Click(0, 0);
  Click(2, 0);
  Click(0, 0);
  Click(3, 0);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFx(), 1.5);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFy(), 1.5);
  EXPECT_DOUBLE_EQ(SavevarEnlargeFz(), 3.0);  // z and spacing stay
  EXPECT_DOUBLE_EQ(SavevarEnlargeFspacing(), 5.0);
  FnKey(6);  // one factor for all
  TypeInField("0");  // 0 leaves them
  EXPECT_DOUBLE_EQ(SavevarEnlargeFx(), 1.5);
  FnKey(1);
  TypeInField("0");  // a zero x factor counts as 1
  EXPECT_DOUBLE_EQ(SavevarEnlargeFx(), 1.0);
  Exit();
  Exit();
}

TEST_F(EnlargeTest, OwnCentreAndAndCopy) {
  Line({0, 0, 0}, {2, 0, 0});
  SetSavevarEnlargeOwnCentre(true);
  SetSvEnlargeAndCopy(true);
  const std::string before = Drawing();
  Start();  // own centre: straight to the selection
  Click(1, 0);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  ExpectLine(ents[0], {0, 0, 0}, {2, 0, 0});
  ExpectLine(ents[1], {-1, 0, 0}, {3, 0, 0});
  ExpectUndoRedo(before);
  Exit();
  ExpectScratchSetsEmpty();
}

}  // namespace
}  // namespace krvn::test

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/fence.h"
#include "edit2d/select_fixture.h"
#include "edit2d/stretch.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.141592653589793;

class StretchTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarStretchMode(kStretchWindow);
    SetSvStretchCopy(false);
    SetSavevarLastOffset(point{0, 0, 0});
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(kMenuStretch);
  }
  lgl_addr Arc(point c, double r, double a1, double a2) {
    EntRecord e;
    EntInitDefault(e, kEntArc, 0);
    e.circle.centre = c;
    e.circle.radius = r;
    e.circle.startang = a1;
    e.circle.endang = a2;
    AddEntity(e, layer.addr);
    return e.addr;
  }
  static void ExpectLine(const EntRecord& e, point p1, point p2) {
    ASSERT_EQ(e.kind, kEntLine);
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
    EXPECT_NE(Menu(), kMenuStretch);
    ExpectScratchSetsEmpty();
  }
};

TEST_F(StretchTest, AWindowMovesThePointsInsideAndWholeEntities) {
  Line({0, 0, 0}, {10, 0, 0});
  Circle({11, 0, 0}, 0.5);
  const std::string before = Drawing();
  Start();
  Click(0, 0);
  Click(5, 0);
  EXPECT_POINT_NEAR(SavevarLastOffset(), (point{5, 0, 0}), 1e-12);
  Click(12, 1);  // corners in either order
  Click(9, -1);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  ExpectLine(ents[0], {0, 0, 0}, {15, 0, 0});
  EXPECT_POINT_NEAR(Copy(ents[1].circle.centre), (point{16, 0, 0}), 1e-9);
  EXPECT_EQ(Copy(ents[1].circle.radius), 0.5);
  ExpectUndoRedo(before);
  Exit();
  ExpectDone();
}

TEST_F(StretchTest, ALineEndOnTheEdgeMovesAnArcEndOnTheEdgeStays) {
  Line({0, 0, 0}, {10, 0, 0});
  Arc({0, 5, 0}, 10, 0, kPi / 2);  // from (10, 5) to (0, 15)
  SetSavevarLastOffset(point{0, 3, 0});
  Start();
  FnKey(5);  // the last displacement
  Click(10, -1);
  Click(12, 5);  // (10, 0) and (10, 5) lie on the window's edge
  std::vector<EntRecord> ents = Entities();
  ExpectLine(ents[0], {0, 0, 0}, {10, 3, 0});
  EXPECT_POINT_NEAR(Copy(ents[1].circle.centre), (point{0, 5, 0}), 1e-9);
  EXPECT_NEAR(Copy(ents[1].circle.radius), 10, 1e-9);
  Exit();
  ExpectDone();
}

TEST_F(StretchTest, AnArcWithOnlyItsStartInsideKeepsItsBulge) {
  Arc({0, 0, 0}, 5, 0, kPi);  // from (5, 0) to (-5, 0), a half circle
  SetSavevarLastOffset(point{2, 0, 0});
  Start();
  FnKey(5);
  Click(4, -1);
  Click(6, 1);
  const EntRecord a = Entities()[0];
  // A half circle from (7, 0) to (-5, 0).
  EXPECT_POINT_NEAR(Copy(a.circle.centre), (point{1, 0, 0}), 1e-9);
  EXPECT_NEAR(Copy(a.circle.radius), 6, 1e-9);
  Exit();
}

TEST_F(StretchTest, CopyModeStretchesCopiesAndKeepsTheOriginals) {
  Line({0, 0, 0}, {10, 0, 0});
  Line({0, 5, 0}, {4, 5, 0});  // not touched
  SetSvStretchCopy(true);
  SetSavevarLastOffset(point{5, 0, 0});
  const std::string before = Drawing();
  Start();
  FnKey(5);
  Click(9, -1);
  Click(12, 1);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 3u);
  ExpectLine(ents[0], {0, 0, 0}, {10, 0, 0});
  ExpectLine(ents[2], {0, 0, 0}, {15, 0, 0});
  ExpectUndoRedo(before);
  Exit();
  ExpectDone();
}

TEST_F(StretchTest, APointBoxThatCatchesNoPointStretchesTheNearestLineEnd) {
  Line({0, 0, 0}, {10, 0, 0});
  SetSavevarStretchMode(kStretchPointBox);
  SetSavevarLastOffset(point{0, 2, 0});
  SetSavevarPickBoxHalfSize(20);
  Start();
  FnKey(5);
  Click(8, 0.5);
  ExpectLine(Entities()[0], {0, 0, 0}, {10, 2, 0});
  Exit();
  ExpectDone();
}

TEST_F(StretchTest, ADamagedModeReadsAsTheWindow) {
  SetSavevarStretchMode(7);
  EXPECT_EQ(StretchMode(), kStretchWindow);
  Line({0, 0, 0}, {10, 0, 0});
  SetSavevarLastOffset(point{1, 0, 0});
  Start();
  FnKey(5);
  Click(9, -1);
  Click(12, 1);
  ExpectLine(Entities()[0], {0, 0, 0}, {11, 0, 0});
  Exit();
  ExpectDone();
}

TEST_F(StretchTest, AFenceStretchesWhatItEncloses) {
  Line({0, 0, 0}, {10, 0, 0});
  SetSavevarStretchMode(kStretchFence);
  SetSavevarLastOffset(point{0, 4, 0});
  const std::string before = Drawing();
  Start();
  FnKey(5);
  Click(9, -1);
  Click(12, -1);
  Click(12, 1);
  Click(9, 1);
  Exit();  // closes the fence
  ExpectLine(Entities()[0], {0, 0, 0}, {10, 4, 0});
  ExpectUndoRedo(before);
  Exit();  // no points: the key goes back to the command, which ends
  ExpectDone();
}

TEST_F(StretchTest, ExcludedEntitiesStayAndTheirHighlightComesBack) {
  Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr kept = Line({0, 5, 0}, {10, 5, 0});
  SetSavevarSelMode(kSelEntity);
  SetSavevarPickBoxHalfSize(20);
  SetSavevarLastOffset(point{3, 0, 0});
  Start();
  FnKey(5);
  FnKey(7);  // exclusion on
  Click(5, 5);
  Exit();  // back to the window
  Click(9, -1);
  Click(12, 6);
  std::vector<EntRecord> ents = Entities();
  ExpectLine(ents[0], {0, 0, 0}, {13, 0, 0});
  ExpectLine(ents[1], {0, 5, 0}, {10, 5, 0});
  EntRecord k;
  ASSERT_TRUE(ent_get(k, kept, false));
  EXPECT_TRUE(ssMember(kSetHilite, k));
  Exit();
  ExpectDone();
}

TEST_F(StretchTest, ASingleEndGoesToTheNewPoint) {
  Line({0, 0, 0}, {10, 0, 0});
  SetSavevarPickBoxHalfSize(20);
  const std::string before = Drawing();
  Start();
  FnKey(1);
  Click(1, 0);  // near p1
  Click(-3, 4);
  ExpectLine(Entities()[0], {-3, 4, 0}, {10, 0, 0});
  ExpectUndoRedo(before);
  Exit();
  Exit();
  ExpectDone();
}

}  // namespace
}  // namespace krvn::test

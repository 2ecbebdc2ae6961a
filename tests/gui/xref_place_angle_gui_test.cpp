// A reference placed with dynamic rotation as a user places one: F3 in the
// placement, a click for the insertion point, a second click straight above
// it; the instance is stored turned a quarter turn about the first point.
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <cmath>

#include "database/entity_record.h"
#include "files/xref_place_state.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class XrefPlaceAngleGuiTest : public RealWindowTest {
 protected:
  void TearDown() override {
    SetXrefPlacing(XrefPlaceOptions{});
    RealWindowTest::TearDown();
  }
};

TEST_F(XrefPlaceAngleGuiTest, DynamicRotationTurnsTheInstanceTowardsTheSecondClick) {
  ASSERT_NE(newDrawing("B.kvd"), nullptr);
  gridSnapOff();
  click(QPoint(200, 300));
  click(QPoint(400, 300));
  key(Qt::Key_F10, Qt::ShiftModifier);
  menu("mSave");
  settle();

  ASSERT_NE(newDrawing("A.kvd"), nullptr);
  gridSnapOff();
  answerFileDialog(drawingFile("B.kvd"));
  menu("mInsXRef");
  settle();
  key(Qt::Key_F3);  // dynamic rotation on
  const QPoint at(300, 300);
  click(at);
  click(at + QPoint(0, -120));  // straight above on the screen
  settle();

  std::vector<EntRecord> refs;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntXRef) refs.push_back(e);
  ASSERT_EQ(refs.size(), 1u);
  const mat4 m = refs[0].matrix;
  EXPECT_NEAR(mat_rotang(m), M_PI / 2, 1e-6);
  const point origin = drawingAt(at);
  EXPECT_NEAR(m.m[3][0], origin.x, 1e-6);
  EXPECT_NEAR(m.m[3][1], origin.y, 1e-6);
}

}  // namespace
}  // namespace krvn::test

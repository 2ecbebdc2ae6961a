// A hatch changed through the object properties window as a user does it:
// a rectangle hatched with horizontal lines, its boundary double-clicked,
// the hatch angle typed in the window and confirmed; the canvas then shows
// vertical lines, and Edit > Undo brings the horizontal ones back.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cmath>

#include "attributes/properties/entity_property_items.h"
#include "attributes/properties/object_properties_form.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class PropertyRowsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Rows.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    setMessageTexts("KrvnWin.Msg", {{kMsgPatternExtension, ".khp"}});
    writeFile("Support Files/Hatch Patterns/Lines.khp",
              "[Header]\r\nScale=1\r\nAngle=0\r\nSegments=1\r\n[Segments]\r\n001=0,0,0,0,0,0,1\r\n");
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  QImage Shown() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(PropertyRowsGuiTest, TheHatchAngleTypedInTheWindowTurnsTheLinesOnTheCanvasAndUndoTurnsThemBack) {
  const QPoint a(150, 320), b(450, 320), c(450, 120), d(150, 120);
  // Lines 20 pixels apart through pixel (150, 310).
  const double spacing = std::fabs(drawingAt(QPoint(150, 300)).y - drawingAt(QPoint(150, 320)).y);
  SetSvHatchPattern("Lines");
  SetSavevarHatchScale(spacing);
  SetSavevarHatchAngle(0.0);
  SetSavevarHatchOrigin(drawingAt(QPoint(150, 310)));
  SetSavevarHatchMode(11);
  Exit();
  key(Qt::Key_F5);
  key(Qt::Key_F8);
  click(a);
  click(b);
  click(c);
  click(d);
  Exit();
  Exit();
  Exit();
  const std::vector<EntRecord> hatched = StoredEntities();
  ASSERT_EQ(hatched.size(), 1u);
  ASSERT_EQ(Copy(hatched[0].hatched), 1);
  const QImage before = Shown();
  ASSERT_GT(inkAlong(before, QPoint(160, 190), QPoint(440, 190)), 0.9) << "a horizontal hatch line";
  ASSERT_LT(inkAlong(before, QPoint(310, 135), QPoint(310, 300), 0), 0.2) << "no vertical one";

  bool opened = false;
  std::string shownAngle;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr) << "the properties window was expected";
    opened = true;
    TKRVNMenuItem* angle = FindPropItem(&form->Items(), kCapHatchAngle);
    ASSERT_NE(angle, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(angle->Editor);
    ASSERT_NE(edit, nullptr);
    shownAngle = edit->text().toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(ang2str(kPi / 2, false)));
    // Leaving the box takes the value; OK writes it.
    QTest::mouseClick(form->BtnOk(), Qt::LeftButton);
  });
  moveTo(QPoint(300, 320));
  QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 320));
  settle();
  ASSERT_TRUE(opened);
  EXPECT_EQ(shownAngle, ang2str(0.0, false));

  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(StoredEntities()[0], h));
  EXPECT_NEAR(double{h.angle}, kPi / 2, 1e-9);
  const QImage turned = Shown();
  EXPECT_LT(inkAlong(turned, QPoint(160, 190), QPoint(440, 190), 0), 0.2) << "the horizontal lines are gone";
  EXPECT_GT(inkAlong(turned, QPoint(310, 135), QPoint(310, 300)), 0.9) << "a vertical hatch line";

  menu("mEditUndo");
  ASSERT_TRUE(GetEntHatchDef(StoredEntities()[0], h));
  EXPECT_NEAR(double{h.angle}, 0.0, 1e-12);
  const QImage back = Shown();
  EXPECT_GT(inkAlong(back, QPoint(160, 190), QPoint(440, 190)), 0.9);
}

}  // namespace
}  // namespace krvn::test

// The dimension change command's text moving (menu 314) and the coordinate
// labels (menu 552) in the real main window: a click on a drawn dimension
// and a click elsewhere move its text there, and a label placed by a click
// shows at that place.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <cctype>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/messages.h"
#include "core/dimension_settings.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/dimensions/dim_change.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_linear.h"
#include "text/input/coordinate_labels.h"
#include "text/styles/font_dialog.h"

namespace krvn::test {
namespace {

class DimensionChangeGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Change.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    u = drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x;  // per 100 pixels
    SetSavevarDimtxtsz(0.14 * u);
    SetSavevarDimexo1(0.04 * u);
    SetSavevarDimexe(0.08 * u);
    SetSavevarDimtic(1);
    SetSavevarDimtol(false);
    SetSavevarDimlim(false);
    SetSavevarDimOrientation(0);
    SetSavevarDimAssociative(true);
    SetSavevarDimensionsShown(true);
    Savevar.Set<double>(text_settings::kTextSize, 0.14 * u);
  }
  static std::vector<EntRecord> Of(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  double u = 1;
};

TEST_F(DimensionChangeGuiTest, ClicksMoveADimensionsTextToANewPlace) {
  EntRecord dim;
  DimEntInit(dim, drawingAt(QPoint(150, 300)), drawingAt(QPoint(450, 300)), drawingAt(QPoint(150, 220)));
  LyrRecord layer;
  lyr_fetchcurr(layer);
  ASSERT_TRUE(ent_add2lyr(dim, StateRec.props, layer.addr));
  ent_draw_dl(dim, 1, true);
  UndoSetStopPoint(GetCurrentUndoBuf());
  settle();
  const QRect target(QPoint(230, 360), QPoint(380, 440));
  EXPECT_EQ(inkCount(screen(), target), 0);
  mstate_result(kMenuDimChange);
  settle();
  key(Qt::Key_F2, Qt::ShiftModifier);  // key 12: text moving
  click(QPoint(300, 220));             // on the dimension line
  click(QPoint(280, 400));             // the text's new place
  settle();
  const std::vector<EntRecord> dims = Of(kEntDimension);
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(Copy(dims[0].dim.txtplaced), 1);
  EXPECT_GT(inkCount(screen(), target), 10) << "the text shows at its new place";
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// Text moving asks for its pick in a sentence of its own, and its reset
// toggle for its selection in one sentence: the way of picking and the
// reset's own ending, not the pick's sentence after it.
TEST_F(DimensionChangeGuiTest, TextMovingAndItsResetAskInOneSentenceEach) {
  menu("mLinearDim");
  ASSERT_TRUE(StateOnStack(kMenuDimLinear));
  key(Qt::Key_F8, Qt::ShiftModifier);  // key 18: the dimension change
  ASSERT_TRUE(StateOnStack(kMenuDimChange));
  key(Qt::Key_F2, Qt::ShiftModifier);  // key 12: text moving
  ASSERT_FALSE(StateOnStack(503));
  EXPECT_EQ(messageLine(), msg_get(1607));
  key(Qt::Key_F1);  // the reset toggle
  ASSERT_TRUE(StateOnStack(503));
  const std::string line = messageLine();
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_FALSE(std::islower(static_cast<unsigned char>(line[i - 1])) &&
                 std::isupper(static_cast<unsigned char>(line[i])))
        << "two prompts run together: " << line;
  EXPECT_EQ(line.find(msg_get(1607)), std::string::npos) << "the pick's own sentence: " << line;
  for (int k = 0; k < 5 && StateOnStack(kMenuDimLinear); ++k) key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_FALSE(StateOnStack(kMenuDimLinear));
}

// While a picked dimension's text is dragged the dimension is erased and
// its outline (both extension lines and the dimension line) shows in XOR;
// leaving the drag draws the dimension back and takes the outline off, so
// the window is as it was before the pick.
TEST_F(DimensionChangeGuiTest, TheDimensionIsOutlinedWhileItsTextIsDragged) {
  EntRecord dim;
  DimEntInit(dim, drawingAt(QPoint(150, 300)), drawingAt(QPoint(450, 300)), drawingAt(QPoint(150, 220)));
  LyrRecord layer;
  lyr_fetchcurr(layer);
  ASSERT_TRUE(ent_add2lyr(dim, StateRec.props, layer.addr));
  ent_draw_dl(dim, 1, true);
  UndoSetStopPoint(GetCurrentUndoBuf());
  mstate_result(kMenuDimChange);
  settle();
  key(Qt::Key_F2, Qt::ShiftModifier);  // key 12: text moving
  const QPoint corner(2, canvas()->height() - 3);
  moveTo(corner);
  const QImage before = screen();
  const QRect text(QPoint(250, 190), QPoint(350, 206));
  ASSERT_GT(inkCount(before, text), 10) << "the value text shows";
  click(QPoint(300, 220));  // on the dimension line
  moveTo(corner);
  const QImage dragging = screen();
  EXPECT_EQ(inkCount(dragging, text), 0) << "the dimension is erased";
  for (const QPoint q : {QPoint(150, 260), QPoint(450, 260), QPoint(200, 220), QPoint(400, 220)})
    EXPECT_TRUE(inkNear(dragging, q, 2)) << "the outline shows at " << q.x() << "," << q.y();
  key(Qt::Key_F10, Qt::ShiftModifier);  // leave the drag
  moveTo(corner);
  // Every pixel as before, but for the pick's marker and the cursor.
  const QImage after = screen();
  const QRect marker(QPoint(288, 208), QPoint(312, 232));
  const QRect cursor(corner - QPoint(20, 20), corner + QPoint(20, 20));
  int differ = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (!marker.contains(x, y) && !cursor.contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) ++differ;
  EXPECT_EQ(differ, 0);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(DimensionChangeGuiTest, ALabelPlacedByAClickShowsThere) {
  mstate_result(kMenuCoordLabels);
  settle();
  click(QPoint(200, 200));   // the point
  key(Qt::Key_F8);           // all three coordinates
  const QRect target(QPoint(390, 290), QPoint(520, 330));
  EXPECT_EQ(inkCount(screen(), target), 0);
  click(QPoint(400, 310));   // the label's place
  settle();
  ASSERT_EQ(Of(kEntText).size(), 1u);
  EXPECT_GT(inkCount(screen(), target), 10);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// The text group's font key opens the font dialog; what it accepts is
// marked and set for the run and the settings come back at the end.
TEST_F(DimensionChangeGuiTest, TheFontKeyMarksWhatTheDialogAccepts) {
  SetSavevarDmaspct(1);
  int shown = 0;
  bool accepted = false;
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TFFontDlg*>(w);
    if (!d) {
      w->close();
      return;
    }
    ++shown;
    d->CBAspect->setText("2");
    accepted = d->BtnOkClick();
    if (!accepted) d->reject();
  });
  mstate_result(kMenuDimChange);
  settle();
  key(Qt::Key_F8);                     // the text group
  key(Qt::Key_F7, Qt::ShiftModifier);  // key 17: the font dialog
  settle();
  ASSERT_EQ(shown, 1);
  ASSERT_TRUE(accepted);
  EXPECT_DOUBLE_EQ(SavevarDmaspct(), 2.0);
  key(Qt::Key_F10, Qt::ShiftModifier);  // the group's keys
  key(Qt::Key_F10, Qt::ShiftModifier);  // the command
  EXPECT_DOUBLE_EQ(SavevarDmaspct(), 1.0) << "the setting comes back";
}

TEST_F(DimensionChangeGuiTest, EachClickAddsAPointMarker) {
  mstate_result(kMenuPointMarkers);
  settle();
  click(QPoint(200, 200));
  click(QPoint(300, 260));
  settle();
  const std::vector<EntRecord> markers = Of(kEntPoint);
  ASSERT_EQ(markers.size(), 2u);
  const point at = drawingAt(QPoint(300, 260));
  const EntMarker m = markers[1].marker;
  EXPECT_NEAR(Copy(m.p1.x), at.x, u / 50);
  EXPECT_NEAR(Copy(m.p1.y), at.y, u / 50);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test

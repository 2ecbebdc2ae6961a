// The fillet, chamfer, two-line trim and one-line trim in the real main
// window: lines drawn by clicks at the root, the command started as its
// toolbar button starts it, the entities picked by clicks on the canvas, then
// the stored drawing and the pixels checked.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cmath>
#include <filesystem>

#include "commands/cursor_snap.h"
#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "edit2d/trim1ln_command.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// The dialog commands of the toolbar buttons.
constexpr int32_t kCmdFillet = 48;
constexpr int32_t kCmdChamfer = 49;
constexpr int32_t kCmdTrim1ln = 50;
constexpr int32_t kCmdTrim2ln = 51;

class CornerTrimGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Corners.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    SetSavevarFilletTrim(true);
  }
  // One line from a to b drawn at the root.
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
  // A length of so many pixels in drawing units.
  double Pixels(int n) const {
    const point a = drawingAt(QPoint(100, 100)), b = drawingAt(QPoint(100 + n, 100));
    return std::fabs(b.x - a.x);
  }
  static std::vector<EntRecord> Kind(int32_t kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  void Run(int32_t command) {
    menu_cmd_run(command);
    settle();
  }
};

TEST_F(CornerTrimGuiTest, FilletRoundsTheCornerOfTwoClickedLines) {
  const QPoint a(150, 300), corner(450, 300), top(450, 100);
  DrawLine(a, QPoint(500, 300));
  DrawLine(top, QPoint(450, 340));
  SetSavevarFilletRadius(Pixels(60));
  Run(kCmdFillet);
  click(QPoint(250, 300));
  click(QPoint(450, 150));
  ASSERT_EQ(Kind(kEntArc).size(), 1u);
  const QImage shown = restingScreen();
  // The corner is rounded: no ink at the corner, ink where the arc bulges.
  EXPECT_FALSE(inkNear(shown, corner, 2));
  const QPoint arcMid(450 - 60 + static_cast<int>(60 * std::cos(M_PI / 4)),
                      300 - 60 + static_cast<int>(60 * std::sin(M_PI / 4)));
  EXPECT_TRUE(inkNear(shown, arcMid, 2));
  EXPECT_GT(inkAlong(shown, a, QPoint(380, 300)), 0.95);
  EXPECT_LT(inkAlong(shown, QPoint(455, 300), QPoint(500, 300)), 0.05) << "the cut-off end is gone";
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(CornerTrimGuiTest, ChamferBevelsTheCorner) {
  DrawLine(QPoint(150, 300), QPoint(500, 300));
  DrawLine(QPoint(450, 100), QPoint(450, 340));
  SetSavevarChamferDist1(Pixels(50));
  SetSavevarChamferDist2(Pixels(50));
  Run(kCmdChamfer);
  click(QPoint(250, 300));
  click(QPoint(450, 150));
  const std::vector<EntRecord> lines = Kind(kEntLine);
  ASSERT_EQ(lines.size(), 3u);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(400, 300), QPoint(450, 250)), 0.9) << "the bevel shows";
  EXPECT_FALSE(inkNear(shown, QPoint(450, 300), 2));
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(CornerTrimGuiTest, TwoLineTrimCutsBothAtTheCrossing) {
  DrawLine(QPoint(150, 300), QPoint(550, 300));
  DrawLine(QPoint(350, 100), QPoint(350, 500));
  Run(kCmdTrim2ln);
  click(QPoint(200, 300));
  click(QPoint(350, 150));
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(150, 300), QPoint(345, 300)), 0.95);
  EXPECT_LT(inkAlong(shown, QPoint(360, 300), QPoint(550, 300)), 0.05);
  EXPECT_LT(inkAlong(shown, QPoint(350, 310), QPoint(350, 500)), 0.05);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(CornerTrimGuiTest, OneLineTrimKeepsItsLineThroughASaveAndOpen) {
  DrawLine(QPoint(300, 100), QPoint(300, 500));
  Run(kCmdTrim1ln);
  if (SavevarTrim1lnByEntity()) key(Qt::Key_F1);  // the line by two points
  click(QPoint(100, 300));
  click(QPoint(600, 300));
  click(QPoint(200, 150));  // the side above goes
  click(QPoint(300, 450));
  QImage shown = restingScreen();
  EXPECT_LT(inkAlong(shown, QPoint(300, 120), QPoint(300, 290)), 0.05);
  EXPECT_GT(inkAlong(shown, QPoint(300, 310), QPoint(300, 500)), 0.95);
  key(Qt::Key_F10, Qt::ShiftModifier);

  menu("mSave");
  ASSERT_TRUE(std::filesystem::exists(drawingFile("Corners.kvd")));
  menu("mClose");
  ASSERT_NE(openDrawing("Corners.kvd"), nullptr);
  AtrRecord x, y;
  ASSERT_TRUE(trim1ln_last_line(x, y));
  gridSnapOff();
  DrawLine(QPoint(500, 100), QPoint(500, 500));
  std::vector<EntRecord> lines = Kind(kEntLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(std::abs(pixelOf(Copy(lines[1].line.p1)).x() - 500), 1);
  EXPECT_LE(std::abs(pixelOf(Copy(lines[1].line.p2)).x() - 500), 1);
  Run(kCmdTrim1ln);
  if (SavevarTrim1lnByEntity()) key(Qt::Key_F1);
  key(Qt::Key_F5);           // the trim line used last
  click(QPoint(200, 450));   // now the side below goes
  click(QPoint(500, 150));
  shown = restingScreen();
  // (the pick left its marker at the click)
  EXPECT_GT(inkAlong(shown, QPoint(500, 170), QPoint(500, 290)), 0.95);
  EXPECT_LT(inkAlong(shown, QPoint(500, 310), QPoint(500, 500)), 0.05);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test

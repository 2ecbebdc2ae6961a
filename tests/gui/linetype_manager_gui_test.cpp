// The line-type manager, the style preview and the colour table in the real
// main window: the chooser's keys hovered and pressed, the manager and the
// colour table dialog driven inside their modal loops.
#include <gtest/gtest.h>

#include <QtGui/QEnterEvent>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <filesystem>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "dialogs/colour_table_dialog.h"
#include "styles/line_type_commands/linetype_manager.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "style_tables/colours/colour_table.h"
#include "style_tables/colours/palette_files.h"
#include "style_tables/linetypes/line_type_table.h"
#include "styles/line_type_commands/style_preview.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LineManagerGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Managed.kvd"), nullptr);
    setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Dash-dot"},
                                    {kMsgLineTypeExt, ".klt"}, {kMsgColourTableExt, ".act"}});
    Write_Ini_Bool("LineTypes", "ShowExternal", true);
    writeFile("Support Files/Line Types/Fence.klt",
              "[Line Definition]\r\nSegments=2\r\nFactor=24\r\nSeg1=0.5 0\r\nSeg2=100.5 0\r\n");
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // The function key whose caption is the text, as the key column shows it.
  QWidget* KeyButton(const std::string& caption) const {
    for (QWidget* w : mainWindow().findChildren<QWidget*>())
      if (w->isVisible() && w->property("caption").toString().toStdString() == caption) return w;
    return nullptr;
  }
  static int Ink(const QImage& image) {
    const QColor bg = image.pixelColor(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != bg ? 1 : 0;
    return n;
  }
};

TEST_F(LineManagerGuiTest, HoveringAKeyPreviewsItsTypeAndKeyEighteenRunsTheManager) {
  const int32_t before = StateRec.props.ltype;
  key(Qt::Key_F7, Qt::ShiftModifier);  // the line-type command
  EXPECT_EQ(preview_mode_get(), kPreviewLineType);
  QWidget* fence = KeyButton("Fence");
  ASSERT_NE(fence, nullptr);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(fence, &enter);
  const QImage* shown = preview_window_image();
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(Ink(*shown), 20) << "the hovered type is drawn in the preview window";
  EXPECT_EQ(preview_caption(), "Fence");

  bool ran = false;
  whenModalShows([&ran](QWidget* w) {
    auto* m = dynamic_cast<TFLineMgr*>(w);
    ASSERT_NE(m, nullptr);
    ran = true;
    EXPECT_EQ(preview_mode_get(), kPreviewOff);
    const auto found = m->LBExternal->findItems("Fence", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setSelected(true);
    QTest::mouseClick(m->BtnLoad, Qt::LeftButton);
    QTest::mouseClick(m->BtnOk, Qt::LeftButton);
  });
  key(Qt::Key_F8, Qt::ShiftModifier);  // key 18
  settle();
  EXPECT_TRUE(ran);
  int32_t n = 0;
  EXPECT_TRUE(FindLineType(ActiveAddrSpace(), "Fence", n));
  EXPECT_EQ(StateRec.props.ltype, before) << "the manager chooses no type";
  EXPECT_EQ(preview_mode_get(), kPreviewLineType);
  Exit();
  EXPECT_EQ(preview_mode_get(), kPreviewOff);
}

TEST_F(LineManagerGuiTest, TheColourTableItemEditsAndSavesTheTable) {
  SetCurrentPaletteName("Office.pal");
  whenModalShows([](QWidget* w) {
    auto* t = dynamic_cast<TfTbl*>(w);
    ASSERT_NE(t, nullptr);
    t->LeftGrid()->setFixedSize(15 * 16, 17 * 16);
    t->RightGrid()->setFixedSize(15 * 16, 17 * 16);
    QTest::mouseClick(t->LeftGrid(), Qt::LeftButton, {}, QPoint(2 * 16 + 8, 8));        // program colour 3
    QTest::mouseClick(t->RightGrid(), Qt::LeftButton, {}, QPoint(4 * 16 + 8, 16 + 8));  // index 20
    QTest::mouseClick(t->BtnSave, Qt::LeftButton);
  });
  menu("mTbl");
  settle();
  ColourSide program, autocad;
  AcadColorTableLoad(program, autocad);
  EXPECT_EQ(program[3].mapped, 20);
}

}  // namespace
}  // namespace krvn::test

// The layer manager window itself: its row icons, the list font and column
// widths it keeps in the INI, the button column's sizes and side, and the
// keys and clicks it takes wherever they land in it.

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>

#include "core/messages.h"
#include "core/settings.h"
#include "dialogs/layer_manager_dialog.h"
#include "layers_fixture.h"
#include "shell/toolbar_user.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LayerManagerWindowTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    EnsureApplication();
    a = AddLayer("A", 1);
    b = AddLayer("B", 2);
    c = AddLayer("C");
    Stop();
  }
  void TearDown() override {
    Write_Ini_Integer("KeyFile", "IconSize", 16);
    icon_size_init();
    LayersTest::TearDown();
  }
  static int Px(const QWidget& w, int v) { return static_cast<int>(std::lround(v * w.logicalDpiX() / 96.0)); }
  lgl_addr a, b, c;
};

TEST(LayerManagerGlyphs, TheSizeSuffixFollowsTheItemHeight) {
  const std::pair<int, const char*> cases[] = {{16, ""}, {23, ""}, {24, "24"}, {31, "24"},
                                               {32, "32"}, {47, "32"}, {48, "48"}, {96, "48"}};
  for (const auto& [height, suffix] : cases) EXPECT_EQ(GlyphSizeSuffix(height), suffix) << height;
}

TEST_F(LayerManagerWindowTest, EachRowShowsTheIconsOfItsState) {
  LyrRecord l = ReadLayer(b);
  l.lock = 1;
  lyr_put(l);
  lyr_seton(a, false, false);
  TLyrMgr window(nullptr, false);
  window.show();
  // Main is on and active, A off, B locked.
  EXPECT_TRUE(window.GBViews->isVisible()) << "a drawing offers its saved views";
  EXPECT_EQ(window.RowIcon(0, kColOnOff), 2);
  EXPECT_EQ(window.RowIcon(1, kColOnOff), 1);
  EXPECT_EQ(window.RowIcon(2, kColOnOff), 0);
  EXPECT_EQ(window.RowIcon(2, kColLock), 5);
  EXPECT_EQ(window.RowIcon(0, kColLock), 6);
  EXPECT_EQ(window.RowIcon(1, kColCount), -1);
  EXPECT_EQ(window.LyrList->item(1, kColCount)->text().trimmed(), "1");
  // The active layer switched off, and A marked for erasure.
  window.List.Item(0).IsOn = false;
  window.List.Item(1).EraseMark = true;
  window.FillRows();
  EXPECT_EQ(window.RowIcon(0, kColOnOff), 3);
  EXPECT_EQ(window.RowIcon(1, kColCount), 4);
  EXPECT_TRUE(window.LyrList->item(1, kColCount)->text().isEmpty());
  for (const QPixmap& icon : window.ListImages) EXPECT_EQ(icon.height(), window.ItemHeight);
  // The name: bold while on, underlined while active, struck out and red
  // while locked and on.
  const QTableWidgetItem* locked = window.LyrList->item(2, kColName);
  EXPECT_TRUE(locked->font().bold());
  EXPECT_TRUE(locked->font().strikeOut());
  EXPECT_EQ(locked->foreground().color(), QColor(Qt::red));
  EXPECT_TRUE(window.LyrList->item(0, kColName)->font().underline());
  EXPECT_FALSE(window.LyrList->item(1, kColName)->font().bold());
}

TEST_F(LayerManagerWindowTest, ColumnWidthsAndTheListFontComeFromTheIniAndGoBackOnClose) {
  Write_Ini_Integer("Layer Manager", "IndexColWidth", 41);
  Write_Ini_Integer("Layer Manager", "LockedColWidth", 57);
  Write_Ini_Integer("Layer Manager", "CountColWidth", 99999);  // past any screen: not taken
  Write_Ini_Integer("Layer Manager", "List Font Size", 12);
  Write_Ini_String("Layer Manager", "List Font Name", "No Such Font Family");
  Write_Ini_String("Layer Manager", "Stray", "x");
  {
    TLyrMgr window(nullptr, false);
    window.show();
    QHeaderView* header = window.LyrList->horizontalHeader();
    EXPECT_EQ(header->sectionSize(kColIndex), 41);
    EXPECT_EQ(header->sectionSize(kColLock), 57);
    EXPECT_LT(header->sectionSize(kColCount), 4096);
    EXPECT_EQ(window.LyrList->font().pointSize(), 12);
    EXPECT_NE(window.LyrList->font().family(), QString("No Such Font Family"));
    EXPECT_EQ(window.ItemHeight, static_cast<int>(std::lround(24 * window.logicalDpiY() / 96.0)));
    EXPECT_EQ(window.LyrList->verticalHeader()->defaultSectionSize(), window.ItemHeight);
    header->resizeSection(kColOnOff, 63);
    window.reject();
  }
  // The section is written afresh: the widths as they were left, the font
  // as it was asked for, the switches.
  EXPECT_FALSE(Ini_KeyExists("Layer Manager", "Stray"));
  EXPECT_EQ(Read_Ini_Integer("Layer Manager", "OnOffColWidth", 0), 63);
  EXPECT_EQ(Read_Ini_Integer("Layer Manager", "IndexColWidth", 0), 41);
  EXPECT_EQ(Read_Ini_Integer("Layer Manager", "List Font Size", 0), 12);
  EXPECT_EQ(Read_Ini_String("Layer Manager", "List Font Name"), "No Such Font Family");
  for (const char* key : {"NameColWidth", "CountColWidth", "ColorColWidth", "LockedColWidth", "ReadBitmaps",
                          "Persistent", "Dynamic Updates"})
    EXPECT_TRUE(Ini_KeyExists("Layer Manager", key)) << key;
}

TEST_F(LayerManagerWindowTest, TheButtonsTakeTheSizesOfTheIconSizeAndCaptions) {
  struct Case {
    int iconSize;
    bool text;
    int width, height, column, minWidth, minHeight;
  };
  const Case cases[] = {{16, true, 90, 25, 92, 440, 475},
                        {16, false, 25, 25, 28, 375, 475},
                        {48, true, 90, 35, 92, 440, 575},
                        {48, false, 35, 35, 38, 385, 575}};
  MessageTexts({{3710, "All On"}, {5236, "3D"}, {3751, "Up"}, {5098, "Z by layer"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iconSize) + (c.text ? " text" : " glyphs"));
    Write_Ini_Integer("KeyFile", "IconSize", c.iconSize);
    icon_size_init();
    TLyrMgr window(nullptr, false);
    window.ShowText->setChecked(c.text);
    window.ButtonSize();
    for (QPushButton* button : {window.AllOnButton, window.Button3D, window.UpArrowButton}) {
      EXPECT_EQ(button->width(), Px(window, c.width));
      EXPECT_EQ(button->height(), Px(window, c.height));
      EXPECT_EQ(button->text().isEmpty(), !c.text);
    }
    EXPECT_EQ(window.RightPanel->width(), Px(window, c.column));
    EXPECT_EQ(window.ZbyLayerBox->title().isEmpty(), !c.text);
    EXPECT_EQ(window.minimumWidth(), Px(window, c.minWidth));
    EXPECT_EQ(window.minimumHeight(), Px(window, c.minHeight));
  }
}

TEST_F(LayerManagerWindowTest, TheButtonColumnStandsWhereTheGuiFileSaysAndMovesOnADoubleClick) {
  MessageTexts({{4741, "to the right"}, {4742, "to the left"}});
  Write_Dlg_Bool("LyrMgr", "Buttons Left", false);
  Write_Dlg_Bool("LyrMgr", "Text Buttons", false);
  {
    TLyrMgr window(nullptr, false);
    window.show();
    window.layout()->activate();
    EXPECT_GT(window.RightPanel->x(), window.LyrList->x());
    EXPECT_EQ(window.RightPanel->toolTip().toStdString(), msg_get(4742));
    EXPECT_FALSE(window.ShowText->isChecked());
    EXPECT_TRUE(window.AllOnButton->text().isEmpty());
    // A double click on a button is swallowed; on the free panel it moves
    // the column.
    QTest::mouseDClick(window.AllOnButton, Qt::LeftButton);
    EXPECT_FALSE(window.ButtonsLeft());
    QTest::mouseDClick(window.RightPanel, Qt::LeftButton, Qt::NoModifier,
                       QPoint(window.RightPanel->width() / 2, window.RightPanel->height() - 2));
    EXPECT_TRUE(window.ButtonsLeft());
    window.layout()->activate();
    EXPECT_LT(window.RightPanel->x(), window.LyrList->x());
    EXPECT_EQ(window.RightPanel->toolTip().toStdString(), msg_get(4741));
    window.reject();
  }
  EXPECT_TRUE(Read_Dlg_Bool("LyrMgr", "Buttons Left", false));
  EXPECT_FALSE(Read_Dlg_Bool("LyrMgr", "Text Buttons", true));
}

TEST_F(LayerManagerWindowTest, TheWindowsOwnClicksAndKeys) {
  const std::string original = Drawing();
  {
    // A right click outside the list and the buttons closes without applying;
    // one on the list does not close.
    TLyrMgr window(nullptr, false);
    window.show();
    window.List.Item(1).IsOn = false;
    window.FillRows();
    QTest::mouseClick(window.LyrList->horizontalHeader()->viewport(), Qt::RightButton);
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(window.ZbyLayerBox, Qt::RightButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(Drawing(), original);
  }
  {
    // Ctrl+A on the list selects every row; a middle click anywhere applies
    // and closes, even while OK is disabled.
    TLyrMgr window(nullptr, false);
    window.show();
    QTest::keyClick(window.LyrList, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.List.SelectedCount(), 4);
    window.List.Item(1).IsOn = false;
    window.FillRows();
    window.OkButton->setEnabled(false);
    QTest::mouseClick(window.StatusBar, Qt::MiddleButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(lyr_ison(a));
  }
  const std::string applied = Drawing();
  {
    // Kept open, Ctrl+Z and Ctrl+Y undo and redo a step of the drawing and
    // the list follows.
    TLyrMgr window(nullptr, true);
    window.show();
    QTest::keyClick(window.LyrList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Drawing(), original);
    EXPECT_TRUE(window.List.Item(1).IsOn);
    QTest::keyClick(window.LyrList, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Drawing(), applied);
    EXPECT_FALSE(window.List.Item(1).IsOn);
    window.hide();
  }
}

TEST_F(LayerManagerWindowTest, CtrlEnterAppliesAndScrollingTakesARunningNameEdit) {
  for (int i = 0; i < 40; ++i) AddLayer("More" + std::to_string(i));
  Stop();
  TLyrMgr window(nullptr, false);
  window.show();
  window.LyrList->setCurrentCell(1, kColName);
  window.BeginNameEdit();
  ASSERT_TRUE(window.Editing());
  window.IPEdit->setText("Renamed");
  window.LyrList->verticalScrollBar()->setValue(window.LyrList->verticalScrollBar()->maximum());
  EXPECT_FALSE(window.Editing());
  EXPECT_EQ(window.List.Item(1).DisplayName, "Renamed");
  // The index column's edge double-clicked: its least width.
  window.LyrList->horizontalHeader()->resizeSection(kColIndex, 200);
  Q_EMIT window.LyrList->horizontalHeader()->sectionHandleDoubleClicked(kColIndex);
  EXPECT_LT(window.LyrList->horizontalHeader()->sectionSize(kColIndex), 200);
  QTest::keyClick(window.LyrList, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(NameAt(a), "Renamed");
}

TEST_F(LayerManagerWindowTest, AHeldArrowButtonKeepsMovingTheRows) {
  TLyrMgr window(nullptr, false);
  window.show();
  window.List.SelectOnly(3);  // C, the last row
  window.ShowSelection();
  window.UpdateControls();
  ASSERT_TRUE(window.UpArrowButton->isEnabled());
  QTest::mousePress(window.UpArrowButton, Qt::LeftButton);
  EXPECT_EQ(window.List.Item(2).DisplayName, "C") << "one row at the press";
  QTest::qWait(1200);
  // Held, it went on to the top and stayed there: the arrow has no room
  // left (an up move from the first row used to take it to the end).
  EXPECT_EQ(window.List.Item(0).DisplayName, "C");
  EXPECT_FALSE(window.UpArrowButton->isEnabled());
  EXPECT_FALSE(window.ArrowButtonTimer->isActive());
  QTest::mouseRelease(window.UpArrowButton, Qt::LeftButton);
  // Released, the down arrow moves one row only.
  QTest::mouseClick(window.DownArrowButton, Qt::LeftButton);
  QTest::qWait(600);
  EXPECT_EQ(window.List.Item(1).DisplayName, "C");
}

}  // namespace
}  // namespace krvn::test

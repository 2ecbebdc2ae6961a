// The pen-table editor and the pen tables per scale and per layout view,
// driven by keys and clicks on their real widgets.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "database/attributes.h"
#include "database/views.h"
#include "platform/paths.h"
#include "shell/drawing_windows.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/pen_table_dialog.h"
#include "plotting/setup/pen_table_scales.h"
#include "plotting/setup/printer_attrs.h"

namespace krvn::test {
namespace {

class PenTableDialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    own = table("Own.KPF", "[Korvane Pen Assignment File]\nVersion=2.00\n[Pen 1]\nThickness=0.5\n"
                           "[Color 1]\nPen Assignment=2\n");
    pentable(own);
  }
  template <typename T>
  static T* part(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::string own;
};

TEST_F(PenTableDialogTest, EditPenKeysMoveAndClampTheAssignment) {
  bool shown = false;
  WhenModalShows([&](QWidget* w) {
    shown = true;
    auto* list = part<QListWidget>(w, "ListBoxPens");
    auto* pen = part<QLineEdit>(w, "EditPen");
    EXPECT_EQ(pen->text(), "2");
    const std::pair<const char*, int> typed[] = {{"25", 16}, {"-3", 0}, {"x", 1}};
    for (const auto& [text, stored] : typed) {
      pen->selectAll();
      QTest::keyClicks(pen, text);
      EXPECT_EQ(AssignmentPenText(list->currentItem()->text().toStdString()), std::to_string(stored)) << text;
    }
    list->setCurrentRow(5);
    QTest::keyClick(pen, Qt::Key_PageUp);
    EXPECT_EQ(list->currentRow(), 244);
    list->setCurrentRow(250);
    QTest::keyClick(pen, Qt::Key_PageDown);
    EXPECT_EQ(list->currentRow(), 11);
    QTest::keyClick(pen, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 10);
    list->setCurrentRow(0);
    QTest::keyClick(pen, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 254);
    // Colour 3 to pen 7, then Ok.
    list->setCurrentRow(2);
    pen->selectAll();
    QTest::keyClicks(pen, "7");
    QTest::mouseClick(part<QPushButton>(w, "BtnOk"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  ShowPenTable();
  ASSERT_TRUE(shown);
  EXPECT_EQ(Copy(ColorPens.pens[0]), 1);  // "x" typed last on colour 1
  EXPECT_EQ(Copy(ColorPens.pens[2]), 7);
  // Written to the pen-table folder's file of that name, now the drawing's.
  EXPECT_EQ(pentable_file_get(), PathInFolder(PATH_PENTABLE, "Own.KPF"));
  ColorPens.pens[2] = 0;
  ASSERT_TRUE(LoadColorAssignments(std::string()));
  EXPECT_EQ(Copy(ColorPens.pens[2]), 7);
}

// Escape puts the pens back: a cancelled edit does not print.
TEST_F(PenTableDialogTest, EscapeCancelsTheEdits) {
  WhenModalShows([&](QWidget* w) {
    auto* thickness = part<QLineEdit>(w, "Edit1");
    thickness->selectAll();
    QTest::keyClicks(thickness, "2,5");
    QTest::keyClick(w, Qt::Key_Escape);
    CloseIfStillOpen(w);
  });
  ShowPenTable();
  EXPECT_EQ(PenTable.pens[0].thickness, "0.5");
  EXPECT_EQ(Copy(ColorPens.pens[0]), 2);
}

// A list line whose pen is not a number stops Ok before anything is written.
TEST_F(PenTableDialogTest, OkWithABadLineWritesNothing) {
  const std::string before = readFile("Support Files/Pen Tables/Own.KPF");
  WhenModalShows([&](QWidget* w) {
    part<QListWidget>(w, "ListBoxPens")->item(9)->setText("Broken line without a pen");
    QTest::mouseClick(part<QPushButton>(w, "BtnOk"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(part<QPushButton>(w, "BtnCancel"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  ShowPenTable();
  EXPECT_EQ(readFile("Support Files/Pen Tables/Own.KPF"), before);
  EXPECT_EQ(Copy(ColorPens.pens[0]), 2);
}

// Save As writes the file at once; the drawing keeps its own table until Ok.
TEST_F(PenTableDialogTest, SaveAsThenCancelKeepsTheDrawingsTable) {
  const std::string copy = PathInFolder(PATH_PENTABLE, "Copy.KPF");
  SetDrawingFileDialogHandler([copy](const DrawingFileDialog&, std::vector<std::string>& names, int&) {
    names = {copy};
    return true;
  });
  WhenModalShows([&](QWidget* w) {
    QTest::mouseClick(part<QPushButton>(w, "BtnSave"), Qt::LeftButton);
    EXPECT_TRUE(w->windowTitle().contains("COPY.KPF"));
    QTest::mouseClick(part<QPushButton>(w, "BtnCancel"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  ShowPenTable();
  SetDrawingFileDialogHandler(nullptr);
  EXPECT_TRUE(platform::FileExists(copy));
  EXPECT_EQ(pentable_file_get(), own);
}

TEST_F(PenTableDialogTest, PenTablesPerPlotScale) {
  SetSavevarScaleCount(12);
  atr_sys_addstr("KV-PLTSCL5", "Five.KPF");
  TFPenTableScales dialog;
  WhenModalShows([&](QWidget* w) {
    auto* d = static_cast<TFPenTableScales*>(w);
    const auto rows = d->Rows();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[4].second, "Five.KPF");
    auto* third = part<QLineEdit>(w, "Value2");
    QTest::keyClicks(third, "Detail.KPF");
    d->SetRowValue(4, "");
    QTest::mouseClick(part<QPushButton>(w, "OkayButton"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  dialog.exec();
  std::string v;
  ASSERT_TRUE(atr_sys_getlstr("KV-PLTSCL3", v));
  EXPECT_EQ(v, "Detail.KPF");
  EXPECT_FALSE(atr_sys_getlstr("KV-PLTSCL5", v));
  EXPECT_EQ(PlotPenTableFor(false, NilAddr(), 3), "Detail.KPF");
  EXPECT_EQ(PlotPenTableFor(false, NilAddr(), 4), "");

  // A full name longer than a string attribute holds is kept whole.
  const std::string longName = "/projects/" + std::string(100, 'x') + "/Plans.KPF";
  WhenModalShows([&](QWidget* w) {
    static_cast<TFPenTableScales*>(w)->SetRowValue(0, longName);
    QTest::mouseClick(part<QPushButton>(w, "OkayButton"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  TFPenTableScales again;
  again.exec();
  EXPECT_EQ(PlotPenTableFor(false, NilAddr(), 1), longName);
}

// Two pen tables on one layout view (an older drawing) both go before the
// new one is written; the view's pen table wins over its scale's.
TEST_F(PenTableDialogTest, PenTablesPerLayoutView) {
  ViewRecord v;
  view_init(v);
  SetViewName(v, "DETAIL");
  v.isSheet = 1;
  v.scaleIndex = 5;
  ASSERT_TRUE(view_add(v));
  for (const char* old : {"Old1.KPF", "Old2.KPF"}) {
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, "KV-PLOT_PEN");
    SetAtrString(a, old);
    ASSERT_TRUE(atr_link2view(a, v, ActiveAddrSpace()));
    ASSERT_TRUE(view_update(v, false));
  }
  atr_sys_addstr("KV-PLTSCL5", "Five.KPF");
  WhenModalShows([&](QWidget* w) {
    auto* d = static_cast<TFPenTableScales*>(w);
    ASSERT_EQ(d->Rows().size(), 1u);
    EXPECT_EQ(d->Rows()[0].first, "DETAIL");
    EXPECT_EQ(d->Rows()[0].second, "Old1.KPF");
    d->SetRowValue(0, "New.KPF");
    QTest::mouseClick(part<QPushButton>(w, "OkayButton"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  ShowLayoutViewPenTable(v.addr);
  ASSERT_TRUE(view_get(v, v.addr));
  int count = 0;
  lgl_addr a = atr_viewfirst(v);
  AtrRecord r;
  for (int guard = 0; guard < 100 && atr_get(r, a); ++guard) {
    if (AtrName(r) == "KV-PLOT_PEN") ++count;
    atr_next(a, r);
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(PlotPenTableFor(true, v.addr, 0), "New.KPF");

  // Cleared, the view falls back on its scale's table.
  WhenModalShows([&](QWidget* w) {
    QTest::mouseClick(part<QPushButton>(w, "ClearButton"), Qt::LeftButton);
    QTest::mouseClick(part<QPushButton>(w, "OkayButton"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  ShowLayoutViewPenTable(v.addr);
  EXPECT_EQ(PlotPenTableFor(true, v.addr, 0), "Five.KPF");
}

}  // namespace
}  // namespace krvn::test

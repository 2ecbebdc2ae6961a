// File > Print in the real window: F1 plots the drawing to a file printer,
// and the page holds the two lines in their pens' colours.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <filesystem>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/preview/print_preview_form.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PlotWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    RegisterA4FilePrinter("Window A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  std::string printedPdf() {
    for (const auto& f : std::filesystem::directory_iterator(nativePath("printed")))
      if (f.path().extension() == ".pdf") return f.path().string();
    return {};
  }
};

TEST_F(PlotWindowTest, FilePrintThenF1PlotsTheLines) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Window A4", index));
  SetSetupPrinterName("Window A4");
  PrintSetup.paperIndex = 0;
  printer_attrs_store();
  SetSavevarPlotPaperIndex(7);  // A4
  scale_setentry(ScaleTable, 1, 32.0 / 1.0);
  SetSavevarPlotScaleIndex(1);
  SetPlotCentre(0, 0);
  std::string table = "[Korvane Pen Assignment File]\nVersion=2.00\n"
                      "[Pen 1]\nThickness=1\nMap To Color=TRUE\nMapped Color=clRed\n"
                      "[Pen 2]\nThickness=1\nMap To Color=TRUE\nMapped Color=clBlue\n";
  for (int c = 1; c <= 255; ++c)
    table += "[Color " + std::to_string(c) + "]\nPen Assignment=" + std::to_string(c <= 2 ? c : 0) + "\n";
  writeFile("Window.KPF", table);
  pentable_attr_set(nativePath("Window.KPF"));
  // A4 at one drawing unit an inch: 8.27 by 11.69 about the centre.
  for (const auto& [y, colour] : {std::pair{2.9, 1}, std::pair{-2.9, 2}, std::pair{0.0, 3}}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{-2, y, 0};
    e.line.p2 = point{2, y, 0};
    StateRec.props.color = colour;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }

  menu("mPrint");
  settle();
  key(Qt::Key_F1);
  settle();
  const std::string pdf = printedPdf();
  ASSERT_FALSE(pdf.empty());
  const PdfPage info = PdfInfo(pdf);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 595.3, 2);  // A4 portrait
  EXPECT_NEAR(info.height, 841.9, 2);
  const QImage page = RenderPdf(pdf, 40);
  ASSERT_FALSE(page.isNull());
  const auto rowWith = [&](auto test) {
    for (int y = 0; y < page.height(); ++y)
      for (int dx = -2; dx <= 2; ++dx)
        if (test(page.pixel(page.width() / 2 + dx, y))) return y;
    return -1;
  };
  const int red = rowWith([](QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; });
  const int blue = rowWith([](QRgb c) { return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90; });
  EXPECT_NEAR(red, page.height() * (0.5 - 2.9 / 11.69), page.height() / 25.0);
  EXPECT_NEAR(blue, page.height() * (0.5 + 2.9 / 11.69), page.height() / 25.0);
  EXPECT_GT(qGray(page.pixel(page.width() / 2, page.height() / 2)), 200) << "the colour on pen 0 was printed";
  ExpectQpdfAccepts(pdf);
}

// The preview from File > Print and F1: while Shift or Ctrl is held the
// paper shows the zoom-out cursor, and a click there zooms out; a menu
// caption whose message names a key after "|" takes it as its shortcut.
TEST_F(PlotWindowTest, ThePreviewShowsTheZoomOutCursorWhileShiftOrCtrlIsHeld) {
  setMessageTexts("KrvnWin.Msg", {{3080, "Save as PDF...|S"}});
  Write_Ini_Bool("Plot Preview", "DoPreview", true);
  ASSERT_NE(newDrawing("Cursor.kvd"), nullptr);
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Window A4", index));
  SetSetupPrinterName("Window A4");
  PrintSetup.paperIndex = 0;
  printer_attrs_store();
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{-64, 0, 0};
  e.line.p2 = point{64, 0, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  menu("mPrint");
  const auto isCursor = [](QWidget* w, bool out) {
    return w->cursor().pixmap().toImage() == ZoomCursor(out).pixmap().toImage();
  };
  bool shown = false, saveAsked = false;
  whenModalShows([&](QWidget* w) {
    auto* preview = dynamic_cast<TPrintPreviewForm*>(w);
    ASSERT_NE(preview, nullptr);
    shown = true;
    QWidget* paper = preview->findChild<QWidget*>("WhitePaper");
    ASSERT_NE(paper, nullptr);
    EXPECT_FALSE(ZoomCursor(true).pixmap().isNull());
    EXPECT_TRUE(isCursor(paper, false));
    for (const Qt::Key held : {Qt::Key_Shift, Qt::Key_Control}) {
      const Qt::KeyboardModifier mod = held == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
      QTest::keyPress(paper, held, mod);
      EXPECT_TRUE(isCursor(paper, true)) << held;
      QTest::mouseClick(paper, Qt::LeftButton, mod, QPoint(5, 5));
      EXPECT_EQ(preview->zoomlevel(), -1) << held;
      QTest::keyRelease(paper, held);
      EXPECT_TRUE(isCursor(paper, false)) << held;
      QTest::mouseClick(preview->findChild<QPushButton*>("FullPageButton"), Qt::LeftButton);
    }
    QAction* save = preview->findChild<QAction*>("mSave");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Save as PDF..."));
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+S asks where the page goes.
    whenModalShows([&](QWidget* d) {
      saveAsked = qobject_cast<QFileDialog*>(d) != nullptr;
      static_cast<QDialog*>(d)->reject();
    });
    // Shortcuts serve the active window only; a slow run may not have made
    // the preview active yet.
    EXPECT_TRUE(ShowActive(preview));
    QTest::keyClick(paper, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(paper, Qt::Key_Escape);
    CloseIfStillOpen(preview);
  });
  key(Qt::Key_F1);
  settle();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(saveAsked);
}

}  // namespace
}  // namespace krvn::test

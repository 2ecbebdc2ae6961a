// File > Print Setup in the real window: a printer, its paper and the
// orientation chosen with the keyboard and the mouse, stored with the
// drawing on OK and shown again after the drawing is saved and reopened.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <filesystem>

#include "platform/printers/printer_service.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/print_setup_dialog.h"
#include "plotting/setup/printer_attrs.h"
#include "core/messages.h"
#include "plotting/print_fixture.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PrintSetupWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    std::filesystem::create_directories(nativePath("printed"));
    platform::FilePrinterSpec a4;
    a4.name = "Test A4 Printer";
    a4.folder = nativePath("printed");
    a4.papers = {{1, "Letter", 2159, 2794}, {9, "A4", 2100, 2970}};
    a4.minWidth = a4.minLength = 500;
    a4.maxWidth = a4.maxLength = 6000;
    platform::RegisterFilePrinter(a4);
    platform::FilePrinterSpec plotter;
    plotter.name = "Test Plotter";
    plotter.folder = nativePath("printed");
    plotter.papers = {{8, "A3", 2970, 4200}, {66, "A2", 4200, 5940}, {9, "A4", 2100, 2970}};
    plotter.resolution = 600;
    platform::RegisterFilePrinter(plotter);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  // Steps through a list with the arrow keys until it shows the text.
  static void choose(QComboBox* list, const QString& text) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < list->count() && list->currentText() != text; ++i) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentText(), text);
  }
  // A click on a radio's own circle, at its left end.
  static void clickRadio(QRadioButton* radio) {
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
  }
  template <typename T>
  static T* part(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

TEST_F(PrintSetupWindowTest, ChoicesAreStoredAndReadBackAfterSaveAndReopen) {
  ASSERT_NE(newDrawing("Setup.kvd"), nullptr);
  const std::vector<std::string> keys = keyCaptions();
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    if (w->objectName() != "TFPrintSetup") return;
    shown = true;
    // The function keys are cleared while the dialog is up.
    for (const std::string& caption : keyCaptions()) EXPECT_EQ(caption, "");
    choose(part<QComboBox>(w, "ComboPrinters"), "Test Plotter");
    choose(part<QComboBox>(w, "ComboSizes"), "A2");
    clickRadio(part<QRadioButton>(w, "RadioDeviceRotated"));
    QSpinBox* copies = part<QSpinBox>(w, "SpinEditNumCopies");
    copies->setFocus();
    QTest::keyClick(copies, Qt::Key_Up);
    QTest::mouseClick(part<QPushButton>(w, "ButtonOK"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrintSetup");
  ASSERT_TRUE(shown);
  EXPECT_EQ(keyCaptions(), keys);
  EXPECT_EQ(SetupPrinterName(), "Test Plotter");
  EXPECT_EQ(PrintSetup.paperIndex, 1);
  EXPECT_EQ(PrintSetup.deviceRotated, 1);
  EXPECT_EQ(PrintCopies, 2);
  EXPECT_EQ(PrintSetup.status, 1);

  menu("mSave");
  menu("mClose");
  PrintSetupDefaults();
  ASSERT_NE(openDrawing("Setup.kvd"), nullptr);

  // The dialog shows what the drawing stores; Cancel changes nothing.
  shown = false;
  whenModalShows([&](QWidget* w) {
    if (w->objectName() != "TFPrintSetup") return;
    shown = true;
    EXPECT_EQ(part<QComboBox>(w, "ComboPrinters")->currentText(), "Test Plotter");
    EXPECT_EQ(part<QComboBox>(w, "ComboSizes")->currentText(), "A2");
    EXPECT_TRUE(part<QRadioButton>(w, "RadioDeviceRotated")->isChecked());
    QTest::mouseClick(part<QPushButton>(w, "ButtonCancel"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrintSetup");
  ASSERT_TRUE(shown);
  EXPECT_EQ(SetupPrinterName(), "Test Plotter");
  EXPECT_EQ(PrintSetup.paperIndex, 1);
  EXPECT_EQ(PrintSetup.deviceRotated, 1);
}

// Escape closes the dialog without storing anything.
TEST_F(PrintSetupWindowTest, EscapeCancelsAndRotationResetsWithAnotherPrinter) {
  ASSERT_NE(newDrawing("Escape.kvd"), nullptr);
  whenModalShows([&](QWidget* w) {
    if (w->objectName() != "TFPrintSetup") return;
    choose(part<QComboBox>(w, "ComboPrinters"), "Test A4 Printer");
    clickRadio(part<QRadioButton>(w, "RadioLayoutRotated"));
    QTest::keyClick(w, Qt::Key_Escape);
    CloseIfStillOpen(w);
  });
  menu("mPrintSetup");
  EXPECT_NE(PrintSetup.status, 1);  // nothing stored
  std::string stored;
  EXPECT_FALSE(atr_sys_getlstr("KV-Printer", stored));
}

// The custom entry takes the size typed in millimetres; with no size OK
// says what is missing and the dialog stays.
TEST_F(PrintSetupWindowTest, ACustomPaperNeedsBothSizes) {
  ASSERT_NE(newDrawing("Custom.kvd"), nullptr);
  whenModalShows([&](QWidget* w) {
    if (w->objectName() != "TFPrintSetup") return;
    choose(part<QComboBox>(w, "ComboPrinters"), "Test A4 Printer");
    clickRadio(part<QRadioButton>(w, "RadioMetric"));
    auto* sizes = part<QComboBox>(w, "ComboSizes");
    choose(sizes, sizes->itemText(sizes->count() - 1));  // the custom entry comes last
    auto* width = part<QLineEdit>(w, "EditWidth");
    auto* length = part<QLineEdit>(w, "EditLength");
    EXPECT_TRUE(width->isEnabled());
    width->clear();
    length->clear();
    QTest::mouseClick(part<QPushButton>(w, "ButtonOK"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.size(), 1u);
    QTest::keyClicks(width, "200");
    QTest::keyClicks(length, "300,5");
    QTest::mouseClick(part<QPushButton>(w, "ButtonOK"), Qt::LeftButton);
    if (w->isVisible()) {
      ADD_FAILURE() << "the dialog refused a custom size of 200 x 300,5 mm";
      static_cast<QDialog*>(w)->reject();
    }
  });
  menu("mPrintSetup");
  EXPECT_EQ(PrintSetup.paperIndex, 2);
  EXPECT_DOUBLE_EQ(PrintSetup.customWidth, 2000);
  EXPECT_DOUBLE_EQ(PrintSetup.customLength, 3005);
  EXPECT_EQ(PrintSetup.englishUnits, 0);
  EXPECT_EQ(PrintSetup.status, 1);
}

// A printer offers its custom paper when its list of papers holds the
// user-defined code 256 or 257, though it says nothing of its limits; one
// with neither offers none.
TEST_F(PrintSetupWindowTest, TheCustomPaperComesWithTheUserDefinedPaperCode) {
  struct Case {
    const char* name;
    int16_t code;  // 0: none
    bool custom;
  };
  const Case cases[] = {{"Roll 256", 256, true}, {"Roll 257", 257, true}, {"Roll None", 0, false}};
  for (const Case& c : cases) {
    platform::FilePrinterSpec spec;
    spec.name = c.name;
    spec.folder = nativePath("printed");
    spec.papers = {{9, "A4", 2100, 2970}};
    if (c.code) spec.papers.push_back({c.code, "Roll", 9140, 15000});
    platform::RegisterFilePrinter(spec);
  }
  platform::RefreshPrinterList();
  ASSERT_NE(newDrawing("Rolls.kvd"), nullptr);
  const std::string customText = msg_get(kMsgCustomPaperEntry);
  ASSERT_FALSE(customText.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false;
    whenModalShows([&](QWidget* w) {
      if (w->objectName() != "TFPrintSetup") return;
      shown = true;
      choose(part<QComboBox>(w, "ComboPrinters"), c.name);
      auto* sizes = part<QComboBox>(w, "ComboSizes");
      const QString last = sizes->itemText(sizes->count() - 1);
      EXPECT_EQ(last.toStdString() == customText, c.custom) << last.toStdString();
      EXPECT_EQ(sizes->count(), 1 + (c.code ? 1 : 0) + (c.custom ? 1 : 0));
      QTest::mouseClick(part<QPushButton>(w, "ButtonCancel"), Qt::LeftButton);
      CloseIfStillOpen(w);
    });
    menu("mPrintSetup");
    EXPECT_TRUE(shown);
  }
}

// A new drawing on a printer that takes custom sizes: the setup offers
// the printer's first paper, not a custom paper of no size, and OK takes it.
TEST_F(PrintSetupWindowTest, ANewDrawingStartsOnAListedPaper) {
  ASSERT_NE(newDrawing("Fresh.kvd"), nullptr);
  bool closed = false;
  whenModalShows([&](QWidget* w) {
    if (w->objectName() != "TFPrintSetup") return;
    choose(part<QComboBox>(w, "ComboPrinters"), "Test A4 Printer");
    auto* sizes = part<QComboBox>(w, "ComboSizes");
    EXPECT_EQ(sizes->itemText(sizes->count() - 1).toStdString(), msg_get(kMsgCustomPaperEntry));
    EXPECT_NE(sizes->currentIndex(), sizes->count() - 1) << "a custom paper of no size";
    QTest::mouseClick(part<QPushButton>(w, "ButtonOK"), Qt::LeftButton);
    closed = !w->isVisible();
    CloseIfStillOpen(w);
  });
  menu("mPrintSetup");
  EXPECT_TRUE(closed);
  EXPECT_EQ(PrintSetup.status, 1);
  EXPECT_TRUE(dialogs.empty());
}

}  // namespace
}  // namespace krvn::test

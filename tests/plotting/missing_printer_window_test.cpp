// A drawing set up for a printer that has since gone, printed from File >
// Print in the real window: the program asks whether to use another, and
// on OK shows the printer setup with an installed printer chosen; OK there
// starts the plotter, Cancel ends it. The error line says nothing of a
// plotter that did not start.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test::missing_printer {
namespace {

constexpr int32_t kMsgPrinterMissingStart = 4085;

class MissingPrinterWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Gone A4", nativePath("printed"));
    RegisterA4FilePrinter("Staying A4", nativePath("printed"));
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    platform::SetMessageDialogHandler([this](const std::string& text, int, int buttons) {
      boxes.push_back(text);
      if (answers.empty()) return platform::HeadlessAnswer(buttons);
      const int a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  static std::string errorLine() {
    std::string t = platform::CurrentMessageSink().panelText(platform::Panel::Error);
    return t.size() >= 2 && t.compare(0, 2, "  ") == 0 ? t.substr(2) : t;
  }
  // Closes the printer setup with OK (after choosing the printer of that
  // name when one is given) or with Escape; the printer it offered.
  void whenSetupShows(bool ok, std::string* offered, const std::string& choose = {}) {
    whenModalShows([=](QWidget* w) {
      auto* printers = w->findChild<QComboBox*>("ComboPrinters");
      ASSERT_NE(printers, nullptr) << "not the printer setup";
      if (offered) *offered = printers->currentText().toStdString();
      if (!choose.empty()) {
        printers->setFocus();
        QTest::keyClick(printers, Qt::Key_Home);
        for (int n = 0; n < printers->count() && printers->currentText().toStdString() != choose; ++n)
          QTest::keyClick(printers, Qt::Key_Down);
      }
      if (ok) QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
      else QTest::keyClick(w, Qt::Key_Escape);
      CloseIfStillOpen(w);
    });
  }
  // A drawing whose printer settings name "Gone A4", which is then taken
  // away; the user is at the root menu again.
  void drawingForAGonePrinter() {
    ASSERT_NE(newDrawing("Gone.kvd"), nullptr);
    whenSetupShows(true, nullptr, "Gone A4");
    menu("mPrint");
    settle();
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
    ASSERT_EQ(SetupPrinterName(), "Gone A4");
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
    ASSERT_FALSE(StateOnStack(kMenuPlotter));
    platform::UnregisterFilePrinter("Gone A4");
    platform::RefreshPrinterList();
    boxes.clear();
  }
  bool askedAboutTheGonePrinter() const {
    for (const std::string& b : boxes)
      if (b.find(msg_get(kMsgPrinterMissingStart) + "Gone A4") != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> boxes;
  std::vector<int> answers;
};

// OK to "use another" shows the setup with an installed printer; OK there
// starts the plotter on it.
TEST_F(MissingPrinterWindowTest, OkToAnotherPrinterShowsTheSetupWithAnInstalledOne) {
  drawingForAGonePrinter();
  if (HasFatalFailure()) return;
  answers = {platform::kMrOk};
  std::string offered;
  whenSetupShows(true, &offered);
  menu("mPrint");
  settle();
  EXPECT_TRUE(askedAboutTheGonePrinter());
  ASSERT_FALSE(offered.empty()) << "the printer setup did not come";
  EXPECT_NE(offered, "Gone A4");
  const std::vector<std::string>& installed = platform::PrinterList();
  EXPECT_NE(std::find(installed.begin(), installed.end(), offered), installed.end()) << offered;
  EXPECT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_EQ(SetupPrinterName(), offered);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// Every way the plotter is refused at its start leaves the error line
// without the starting message: Cancel to "use another", Escape in the
// setup that OK brought, and Escape in the setup of a drawing that never
// had a printer.
TEST_F(MissingPrinterWindowTest, ARefusedStartLeavesNoStartingMessage) {
  drawingForAGonePrinter();
  if (HasFatalFailure()) return;
  const std::string starting = msg_get(kMsgPlotterStarting);

  answers = {platform::kMrCancel};
  menu("mPrint");
  settle();
  EXPECT_TRUE(askedAboutTheGonePrinter());
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_NE(errorLine(), starting) << "after Cancel to another printer";

  answers = {platform::kMrOk};
  std::string offered;
  whenSetupShows(false, &offered);
  menu("mPrint");
  settle();
  EXPECT_FALSE(offered.empty()) << "the printer setup did not come";
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_NE(errorLine(), starting) << "after Escape in the setup";

  ASSERT_NE(newDrawing("Fresh.kvd"), nullptr);
  offered.clear();
  whenSetupShows(false, &offered);
  menu("mPrint");
  settle();
  EXPECT_FALSE(offered.empty()) << "the printer setup did not come";
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_NE(errorLine(), starting) << "after Escape in a new drawing's setup";
}

}  // namespace
}  // namespace krvn::test::missing_printer

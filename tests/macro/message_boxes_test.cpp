// Message boxes answer with the modal result of the button pressed and put
// the application's key hook back as it was; the exported Macro Output entry
// opens one more window per call, its text broken at every "+nl".
#include "macro/api/message_boxes.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>

#include "database/export_registry.h"
#include "macro/api/api_exports.h"
#include "commands/key_input.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// Presses, on the next modal dialog, the button of that modal result: the
// program's own dialog marks its buttons with it, the platform's box names
// them by standard button.
void PressOnNextDialog(int result, QMessageBox::StandardButton standard) {
  WhenModalShows([result, standard](QWidget* dlg) {
    QAbstractButton* button = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(dlg)) {
      button = box->button(standard);
    } else {
      for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
        if (b->property("modalResult").toInt() == result) button = b;
    }
    if (!button) {
      ADD_FAILURE() << "no button for result " << result;
      if (auto* d = qobject_cast<QDialog*>(dlg)) d->reject();
      return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
  });
}

class MessageBoxesTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
  }
  void TearDown() override {
    FreeMacroOutputWindows();
    RemoveAppMessageHook();
    KrvnTest::TearDown();
  }
};

TEST_F(MessageBoxesTest, AnswersAreModalResultsAndTheHookComesBack) {
  SetAppMessageHook(true);
  PressOnNextDialog(1, QMessageBox::Ok);
  EXPECT_EQ(msgdlg("Saved.", 2, 4, 0), 1);
  EXPECT_EQ(AppMessageHookMode(), 1);

  SetAppMessageHook(false);
  PressOnNextDialog(7, QMessageBox::No);
  EXPECT_EQ(msgdlgcaption("Question", "Go on?", 3, 0x3), 7);
  EXPECT_EQ(AppMessageHookMode(), 2);

  PressOnNextDialog(6, QMessageBox::Yes);
  EXPECT_TRUE(MsgBoxTextCompare("Go on?", "Question", 4, 6));
  EXPECT_EQ(AppMessageHookMode(), 2);

  RemoveAppMessageHook();
  PressOnNextDialog(6, QMessageBox::Yes);
  EXPECT_TRUE(msgyesno("Replace?", 0));
  PressOnNextDialog(7, QMessageBox::No);
  EXPECT_FALSE(msgyesno("Replace?", 0));
  EXPECT_EQ(AppMessageHookMode(), 0);
}

TEST_F(MessageBoxesTest, MacroOutputShowsOneLinePerMark) {
  RegisterProgramExports();
  using Output = void (*)(const char*);
  auto output = FindExportAs<Output>("wrtMacroOutput_C");
  ASSERT_NE(output, nullptr);
  output("one+nlline two+NLline three");
  ASSERT_EQ(MacroOutputWindowCount(), 1);
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("MacroOutput") && w->isVisible()) window = w;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Macro Output"));
  auto* memo = window->findChild<QPlainTextEdit*>();
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->document()->blockCount(), 3);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\nline two\nline three"));

  // Closed windows are hidden, not freed; each call opens another.
  window->close();
  EXPECT_FALSE(window->isVisible());
  output("second");
  EXPECT_EQ(MacroOutputWindowCount(), 2);
  output(nullptr);
  EXPECT_EQ(MacroOutputWindowCount(), 3);
  // A zero-terminated text reaches the window as its first 255 characters.
  const std::string longText = std::string(254, 'a') + "bc";
  output(longText.c_str());
  QPlainTextEdit* lastMemo = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QStringLiteral("MacroOutput") || !w->isVisible()) continue;
    if (auto* m = w->findChild<QPlainTextEdit*>(); m && m->toPlainText().size() > 200) lastMemo = m;
  }
  ASSERT_NE(lastMemo, nullptr);
  EXPECT_EQ(lastMemo->toPlainText(), QString::fromStdString(std::string(254, 'a') + "b"));
}

}  // namespace
}  // namespace krvn::test

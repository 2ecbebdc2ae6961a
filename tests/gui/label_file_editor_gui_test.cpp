// The label-file editor in the real window, switched on in the INI: a
// Shift+click on the function-key column's title opens it on the current
// menu's label, a Shift+click on a key on that key's label without pressing
// the key, the Edit menu item opens it, and closing the program with an
// updated label not saved asks once.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include "commands/function_labels.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "shell/function_key_column.h"
#include "shell/label_file_editor.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LabelFileEditorGuiTest : public RealWindowTest {
 protected:
  void beforeMainWindow() override { Write_Ini_Bool("Debug", "LabelFileEditor", true); }
  TSupFileEditorForm* form() const { return GetLabelFileEditor().FormIfMade(); }
  bool editorShown() const { return form() && form()->isVisible(); }
};

TEST_F(LabelFileEditorGuiTest, ShiftClickOnTheColumnTitleOpensTheEditorOnTheMenuLabel) {
  ASSERT_NE(newDrawing("Labels.kvd"), nullptr);
  settle();
  TBKorvaneMenu* column = mainWindow().FunctionKeys();
  ASSERT_NE(column, nullptr);
  const int32_t menuLabel = lbl_level_num();
  ASSERT_NE(menuLabel, 0);
  const QPoint title = column->LevelLabel()->geometry().center();
  const std::vector<std::string> keysBefore = keyCaptions();

  // A plain click on the title opens nothing.
  QTest::mouseClick(column->Client(), Qt::LeftButton, Qt::NoModifier, title);
  settle();
  EXPECT_FALSE(editorShown());

  QTest::mouseClick(column->Client(), Qt::LeftButton, Qt::ShiftModifier, title);
  settle();
  ASSERT_TRUE(editorShown());
  EXPECT_EQ(form()->LBLNumText->text(), QString::number(menuLabel));
  EXPECT_EQ(form()->PageControl1->currentWidget(), form()->InUseSheet);
  EXPECT_EQ(form()->LBLListInUse->currentItem()->text(0), QString::number(menuLabel));
  EXPECT_EQ(platform::QStringToCp1252(form()->TextEdit->text()), lbl_field(menuLabel, 1));
  EXPECT_EQ(keyCaptions(), keysBefore);
  form()->close();

  // Shift+click on F1 opens it on F1's label instead of pressing the key.
  TColorSpeedButton* f1 = column->Button(1);
  ASSERT_TRUE(f1->isVisible());
  const int32_t f1Label = lbl_key_code(1);
  ASSERT_NE(f1Label, 0);
  QTest::mouseClick(f1, Qt::LeftButton, Qt::ShiftModifier, f1->rect().center());
  settle();
  ASSERT_TRUE(editorShown());
  EXPECT_EQ(form()->LBLNumText->text(), QString::number(f1Label));
  EXPECT_EQ(keyCaptions(), keysBefore);
  EXPECT_EQ(lbl_level_num(), menuLabel);  // still the same menu
  form()->close();

  // The Edit menu's item opens it too.
  menu("mLabelFileEditor");
  EXPECT_TRUE(editorShown());

  // The editor showing does not keep the program running once the main
  // window is closed: it is no window the application waits for.
  EXPECT_FALSE(form()->testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(LabelFileEditorGuiTest, ClosingWithAnUpdatedLabelNotSavedAsksOnce) {
  ASSERT_NE(newDrawing("Labels.kvd"), nullptr);
  settle();
  TBKorvaneMenu* column = mainWindow().FunctionKeys();
  TColorSpeedButton* f1 = column->Button(1);
  QTest::mouseClick(f1, Qt::LeftButton, Qt::ShiftModifier, f1->rect().center());
  settle();
  ASSERT_TRUE(editorShown());
  form()->TextEdit->setFocus();
  form()->TextEdit->selectAll();
  QTest::keyClicks(form()->TextEdit, "Edited");
  QTest::mouseClick(form()->UpdateButton, Qt::LeftButton);
  settle();
  EXPECT_EQ(keyCaptions()[0], "Edited");
  ASSERT_TRUE(form()->SaveButton->isEnabled());

  const std::string question =
      "You made changes to the label file, but did not save the changes. Do you want to save the file now?";
  const auto asked = [&] {
    int n = 0;
    for (const DialogCall& d : dialogs) n += d.text == question ? 1 : 0;
    return n;
  };
  dialogs.clear();
  dialogAnswers = {platform::kMrNo, platform::kMrNo, platform::kMrNo};
  mainWindow().close();
  settle();
  EXPECT_EQ(asked(), 1);
  EXPECT_FALSE(form()->Model().SaveEnabled());
  mainWindow().close();
  settle();
  EXPECT_EQ(asked(), 1);
}

}  // namespace
}  // namespace krvn::test

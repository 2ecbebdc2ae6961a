#include "exchange/dwg/assign_form.h"

#include <string>
#include <vector>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "controls/file_name_input.h"
#include "exchange/dwg/assign_table.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::dxf {
namespace {

class AssignFormTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    Write_Ini_String("DXF_DWG", "Settings File", "TestAssign.ini");
    lineTypes = {DxfLineType{}, DxfLineType{}};
    lineTypes[0].name = "DASHED";
    lineTypes[0].programName = "old";
    lineTypes[1].name = "HIDDEN";
    lineTypes[1].programName = "old";
    fonts = {DxfFontNode{}, DxfFontNode{}, DxfFontNode{}};
    fonts[0].sourceName = "txt";
    fonts[0].programFont = "oldfont";
    fonts[1].sourceName = "arial";
    fonts[1].sourceTrueType = true;
    fonts[1].programFont = "Arial";
    fonts[1].programTrueType = true;
    fonts[2] = fonts[0];  // listed twice by the file: one row
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    DrawingTest::TearDown();
  }

  // Picks the last entry of the line-type combo for the first row, as the
  // user does: a click on the row, then a choice in the list.
  std::string ChooseLine(TAssignForm& form) {
    form.LineGrid->setCurrentCell(0, 0);
    const int last = form.Krvnline->count() - 1;
    EXPECT_GE(last, 0);
    form.Krvnline->setCurrentIndex(last);
    Q_EMIT form.Krvnline->activated(last);
    return form.Krvnline->itemText(last).toStdString();
  }

  std::vector<DxfLineType> lineTypes;
  std::vector<DxfFontNode> fonts;
};

TEST_F(AssignFormTest, OkWritesTheGridsIntoTheRecordsAndTheSettingsFile) {
  TAssignForm form(lineTypes, fonts);
  EXPECT_EQ(form.LineGrid->rowCount(), 2);
  EXPECT_EQ(form.FontGrid->rowCount(), 2);
  EXPECT_TRUE(form.FontGrid->item(0, 0)->icon().isNull());  // no marker on a vector font
  EXPECT_FALSE(form.FontGrid->item(1, 0)->icon().isNull());           // the TrueType marker
  form.show();
  const std::string chosen = ChooseLine(form);
  EXPECT_EQ(form.LineGrid->item(0, 1)->text().toStdString(), chosen);
  QTest::mouseClick(form.BtnOk, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(lineTypes[0].programName, chosen);
  EXPECT_GE(lineTypes[0].number, 1);
  EXPECT_EQ(lineTypes[1].programName, "old");  // its row kept its name
  const TKVIniFile ini(AssignSettingsFilePath());
  EXPECT_EQ(ini.ReadString("LINETYPE", "DASHED", ""), chosen);
  EXPECT_EQ(ini.ReadString("FONTS", "*arial", ""), "*Arial");
  EXPECT_EQ(ini.ReadString("FONTS", "txt", ""), "oldfont");
}

TEST_F(AssignFormTest, CancelWritesNothing) {
  TAssignForm form(lineTypes, fonts);
  form.show();
  ChooseLine(form);
  QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(lineTypes[0].programName, "old");
  EXPECT_FALSE(platform::FileExists(AssignSettingsFilePath()));
}

TEST_F(AssignFormTest, KeysAndMouseButtonsAnswerTheDialog) {
  struct Case {
    const char* what;
    bool ok;
  };
  for (const Case c : {Case{"enter", true}, Case{"escape", false}, Case{"middle", true}, Case{"right", false}}) {
    platform::DeleteFile(AssignSettingsFilePath());
    TAssignForm form(lineTypes, fonts);
    form.show();
    const std::string what = c.what;
    if (what == "enter") QTest::keyClick(&form, Qt::Key_Return);
    else if (what == "escape") QTest::keyClick(&form, Qt::Key_Escape);
    else QTest::mouseClick(&form, what == "middle" ? Qt::MiddleButton : Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(form.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << c.what;
    EXPECT_EQ(platform::FileExists(AssignSettingsFilePath()), c.ok) << c.what;
  }
}

TEST_F(AssignFormTest, ShowRunsModallyAndGivesTheOptionsBack) {
  DxfAssignOptions o;
  o.baseUnitItem = 2;
  o.moveToOrigin = true;
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<TAssignForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ComboBase->currentIndex(), 2);
    EXPECT_TRUE(form->ChkOrigin->isChecked());
    // A new unit resets the enlargement; digits only.
    form->EMult->setText("7");
    form->ComboBase->setCurrentIndex(4);
    EXPECT_EQ(form->EMult->text().toStdString(), "1");
    QTest::keyClicks(form->EMult, "3x");
    form->ChkIncPaperSpace->setChecked(true);
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
  });
  ASSERT_TRUE(AssignShow(lineTypes, fonts, o));
  EXPECT_EQ(o.baseUnitItem, 4);
  EXPECT_EQ(o.enlargement, "13");
  EXPECT_TRUE(o.includePaperSpace);

  QTimer::singleShot(0, [] {
    if (auto* form = dynamic_cast<TAssignForm*>(QApplication::activeModalWidget()))
      QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(AssignShow(lineTypes, fonts, o));
}

TEST_F(AssignFormTest, SaveImportSettingsMakesANewCurrentFileWithTheGrids) {
  {
    TKVIniFile current(AssignSettingsFilePath());
    current.WriteString("DEFAULTS", "ENLARGEMENT", "2");
    current.UpdateFile();
  }
  const std::string target = PathInFolder(PATH_SUPPORT, "Other.ini");
  SetFileDialogRunner([&](const FileDialogQuestion& q, std::string& chosen, int32_t&) {
    EXPECT_EQ(q.defaultExt, "ini");
    chosen = target;
    return true;
  });
  TAssignForm form(lineTypes, fonts);
  form.show();
  const std::string line = ChooseLine(form);
  QTest::mouseClick(form.BtnSaveAs, Qt::LeftButton);
  EXPECT_EQ(AssignSettingsFileName(), "Other.ini");
  EXPECT_NE(form.windowTitle().toStdString().find("[Other.ini]"), std::string::npos);
  const TKVIniFile saved(target);
  EXPECT_EQ(saved.ReadString("DEFAULTS", "ENLARGEMENT", ""), "2");
  EXPECT_EQ(saved.ReadString("LINETYPE", "DASHED", ""), line);
}

}  // namespace
}  // namespace krvn::dxf

// The drawing information dialog: its time texts, the bookkeeping fields
// typed into the real dialog, and the report it builds.

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "attributes/drawinfo/drawing_info_dialog.h"
#include "core/drawing_state.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

using krvn::test::EnsureApplication;

class DrawingInfoTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    EnsureApplication();
    layer = UseLayer();
  }
  LyrRecord layer{};
  // Typed into the edit, then the edit left.
  bool Type(TfMemo& f, QLineEdit* edit, const char* text) {
    edit->setText(text);
    return f.FieldExit(edit);
  }
};

TEST_F(DrawingInfoTest, TimesShowAsHoursMinutesAndSeconds) {
  EXPECT_EQ(InfoTimeText(90), "1:30:00");
  EXPECT_EQ(InfoTimeText(0), "0:00:00");
  EXPECT_EQ(InfoTimeText(61 * 60 + 5), "61:05:00");
}

TEST_F(DrawingInfoTest, NinetyMinutesOfEditingShowInTheReport) {
  SetSavevarInfoTotalMinutes(90);
  StateRec.pausedMinutes = 0;
  StateRec.paused = 0;
  TfMemo f;
  StateRec.startStamp = 0;  // set below to now: no minutes since opening
  ClearInfoTimers();
  SetSavevarInfoTotalMinutes(90);
  f.Rebuild();
  EXPECT_NE(f.TextMemo->toPlainText().indexOf("1:30:00"), -1) << f.TextMemo->toPlainText().toStdString();
}

TEST_F(DrawingInfoTest, NumbersAbove32000OrNotWholeAreRefusedAndTheOldValueKept) {
  TfMemo f;
  SetSavevarInfoDepartment(12);
  for (const char* bad : {"32001", "-1", "12a", ""}) {
    dialogs.clear();
    EXPECT_FALSE(Type(f, f.EDept, bad)) << bad;
    EXPECT_EQ(SavevarInfoDepartment(), 12) << bad;
    ASSERT_EQ(dialogs.size(), 1u) << bad;  // message 244
  }
  dialogs.clear();
  EXPECT_TRUE(Type(f, f.EDept, "32000"));
  EXPECT_EQ(SavevarInfoDepartment(), 32000);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(Type(f, f.EService, "0"));
  EXPECT_EQ(SavevarInfoService(), 0);
}

TEST_F(DrawingInfoTest, ProjectAndEmployeeAreCutToTheirWidthsAndShownInTheReport) {
  TfMemo f;
  f.ChkProj->setChecked(true);
  EXPECT_TRUE(Type(f, f.EProj, "ABCDEFGHIJKL"));  // the edit's own limit aside
  EXPECT_EQ(SavevarInfoProject(), "ABCDEFGHI");
  EXPECT_TRUE(StoreInfoField(InfoField::Employee, "EMPLOYEE9"));
  EXPECT_EQ(SavevarInfoEmployee(), "EMPLOYE");
  f.Rebuild();
  const QStringList lines = f.ReportLines();
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0].mid(15, 9), "ABCDEFGHI");
  EXPECT_EQ(lines[1].mid(15, 7), "EMPLOYE");
}

}  // namespace
}  // namespace krvn::test

// The line-type manager under the offscreen platform: files loaded, values
// typed and buttons clicked as a user does; the drawing's line-type table,
// the files and the questions asked checked.

#include "styles/line_type_commands/linetype_manager.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <filesystem>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/distances.h"
#include "database/entity_init.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "styles/line_type_fixture.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LineManagerTest : public LineTypeTest {
 protected:
  void SetUp() override {
    LineTypeTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    UseDefaultProps();
    setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Dash-dot"},
                                    {kMsgLineTypeExt, ".klt"}});
    WriteType("Border", FileText(2, {"0.5 0", "100.5 0"}, "Factor=30\r\nEndCorrection=0\r\n"));
    WriteType("Fence", FileText(2, {"0.25 0", "100.75 0"}, "Factor=8\r\n"));
    WriteType("Dashed", FileText(2, {"0.5 0", "100.5 0"}));  // the name of a built-in type
    Put(space, 5, Def("fence", 2, 1, 16.0));
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      asked.push_back(text);
      return answer;
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    LineTypeTest::TearDown();
  }
  static void SelectExternal(TFLineMgr& m, std::initializer_list<const char*> names) {
    m.LBExternal->clearSelection();
    for (const char* n : names)
      for (QListWidgetItem* it : m.LBExternal->findItems(n, Qt::MatchExactly)) it->setSelected(true);
  }
  static void SelectInternal(TFLineMgr& m, const char* name) {
    const auto found = m.LBInternal->findItems(name, Qt::MatchFixedString);
    ASSERT_EQ(found.size(), 1);
    m.LBInternal->setCurrentItem(found[0]);
  }
  const line_desc* Stored(const std::string& name) const {
    int32_t n = 0;
    return FindLineType(&space, name, n) ? LineTypeSlot(&space, n) : nullptr;
  }
  // The drawing's user types as text: slot, name, factor, end correction, segments.
  std::string Table() const {
    std::string out;
    for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
      if (const line_desc* d = LineTypeSlot(&space, n)) {
        out += std::to_string(n) + " " + d->name + " " + std::to_string(d->factor) + " " +
               std::to_string(d->endCorrection);
        for (const Point2D& p : d->segments) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        out += "\n";
      }
    return out;
  }
  std::vector<std::string> asked;
  int answer = platform::kMrYes;
};

TEST_F(LineManagerTest, LoadsWaitForApplyAndAListedNameIsReplacedOnlyWhenConfirmed) {
  TFLineMgr m;
  // A file named like a built-in type is never offered.
  EXPECT_EQ(m.ExternalNames(), (std::vector<std::string>{"Border", "Fence"}));
  EXPECT_EQ(m.InternalNames(), (std::vector<std::string>{"fence"}));
  answer = platform::kMrNo;
  SelectExternal(m, {"Border", "Fence"});
  m.BtnLoad->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Fence"), std::string::npos);
  EXPECT_EQ(m.InternalNames(), (std::vector<std::string>{"Border", "fence"}));
  EXPECT_TRUE(m.InternalData("Border")->loadPending);
  EXPECT_EQ(m.InternalData("Border")->endCorrection, 0);
  EXPECT_DOUBLE_EQ(m.InternalData("Border")->factor, 30.0);
  EXPECT_FALSE(m.InternalData("fence")->loadPending);  // No: the drawing's type stays
  EXPECT_EQ(Stored("Border"), nullptr);                 // nothing before Apply
  SelectInternal(m, "Border");
  EXPECT_FALSE(m.BtnSave->isEnabled());

  m.BtnApply->click();
  const line_desc* border = Stored("Border");
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->count, 2);
  EXPECT_DOUBLE_EQ(border->factor, 30.0);
  EXPECT_EQ(border->endCorrection, 0);
  EXPECT_DOUBLE_EQ(Stored("fence")->factor, 16.0);
  EXPECT_TRUE(m.BtnSave->isEnabled());

  // Yes replaces the drawing's type by its file on Apply.
  answer = platform::kMrYes;
  SelectExternal(m, {"Fence"});
  m.BtnLoad->click();
  EXPECT_TRUE(m.InternalData("Fence")->replaces);
  m.BtnOk->click();
  EXPECT_DOUBLE_EQ(Stored("Fence")->factor, 8.0);
  EXPECT_DOUBLE_EQ(Stored("Fence")->segments[0].x, 0.25);
}

TEST_F(LineManagerTest, CancelAfterLoadsAndEditsLeavesTheDrawingAsItWas) {
  const std::string before = Table();
  {
    TFLineMgr m;
    m.show();
    SelectExternal(m, {"Border"});
    m.BtnLoad->click();
    SelectInternal(m, "fence");
    m.RGIntEndCorrOff->click();
    m.EInternalFactor->setText("3");
    m.EInternalFactorExit();
    m.BtnCancel->click();
  }
  EXPECT_EQ(Table(), before);
}

TEST_F(LineManagerTest, TheFactorEditTakesNumbersOnlyAndEditsDisableSaveUntilApply) {
  TFLineMgr m;
  m.show();
  SelectInternal(m, "fence");
  EXPECT_TRUE(m.BtnSave->isEnabled());
  EXPECT_TRUE(m.RGIntEndCorrOn->isChecked());
  m.EInternalFactor->setFocus();
  m.EInternalFactor->clear();
  QTest::keyClicks(m.EInternalFactor, "a1b2.5x");
  EXPECT_EQ(m.EInternalFactor->text().toStdString(), "12.5");
  QTest::keyClick(m.EInternalFactor, Qt::Key_Return);
  EXPECT_TRUE(m.isVisible()) << "Enter in the edit only takes the text";
  // The factor is a distance in the drawing's units.
  double typed = 0, one = 0;
  ASSERT_TRUE(todis("12.5", typed));
  ASSERT_TRUE(todis("1", one));
  EXPECT_DOUBLE_EQ(m.InternalData("fence")->factor, typed);
  EXPECT_TRUE(m.InternalData("fence")->modified);
  EXPECT_FALSE(m.BtnSave->isEnabled());
  EXPECT_FALSE(m.BtnSaveAs->isEnabled());
  EXPECT_DOUBLE_EQ(Stored("fence")->factor, 16.0);

  // A text that is no distance reads as 1.
  m.EInternalFactor->setText("x");
  m.EInternalFactorExit();
  EXPECT_DOUBLE_EQ(m.InternalData("fence")->factor, one);
  m.RGIntEndCorrOff->click();
  m.BtnApply->click();
  EXPECT_DOUBLE_EQ(Stored("fence")->factor, one);
  EXPECT_EQ(Stored("fence")->endCorrection, 0);
  EXPECT_TRUE(m.BtnSave->isEnabled());
}

TEST_F(LineManagerTest, ALoadThatFailsOnApplyLeavesTheTypeAsItWasAndUnsaveable) {
  TFLineMgr m;
  // The file loses its segments between loading into the list and Apply.
  SelectExternal(m, {"Fence"});
  m.BtnLoad->click();
  WriteType("Fence", FileText(0, {}, "Factor=99\r\n"));
  m.BtnApply->click();
  ASSERT_NE(Stored("fence"), nullptr);
  EXPECT_DOUBLE_EQ(Stored("fence")->factor, 16.0);
  EXPECT_EQ(Stored("fence")->count, 2);
  EXPECT_DOUBLE_EQ(Stored("fence")->segments[0].x, 0.125);
  EXPECT_TRUE(m.InternalData("Fence")->loadPending);
  SelectInternal(m, "fence");
  EXPECT_FALSE(m.BtnSave->isEnabled());
  EXPECT_FALSE(m.BtnSaveAs->isEnabled());
}

TEST_F(LineManagerTest, SaveReloadAndPurge) {
  Put(space, 9, Def("Unused", 2, 1, 5.0));
  const LyrRecord layer = UseLayer();
  StateRec.props.ltype = 5;
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p2 = point{1, 0, 0};
  AddEntity(e, layer.addr);
  TFLineMgr m;
  SelectInternal(m, "Unused");
  m.AskSaveAs = [this](std::string& file) {
    file = path("Support Files/Line Types/Spare");
    return true;
  };
  m.BtnSaveAs->click();
  EXPECT_EQ(m.ExternalNames(), (std::vector<std::string>{"Border", "Fence", "Spare"}));
  line_desc spare;
  ReadLineTypeFile("Spare", true, spare);
  EXPECT_EQ(spare.count, 2);
  EXPECT_DOUBLE_EQ(spare.factor, 5.0);

  // Save asks before it overwrites; No leaves the file.
  SelectInternal(m, "fence");
  answer = platform::kMrNo;
  m.BtnSave->click();
  ASSERT_EQ(asked.size(), 1u);
  line_desc file;
  ReadLineTypeFile("Fence", true, file);
  EXPECT_DOUBLE_EQ(file.factor, 8.0);

  // Reload of a type without a file says so and changes nothing.
  SelectInternal(m, "Unused");
  m.BtnReload->click();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("Unused" + msg_get(kMsgNoLineTypeFile)), std::string::npos);
  EXPECT_FALSE(m.InternalData("Unused")->loadPending);

  answer = platform::kMrYes;
  ASSERT_TRUE(m.BtnPurge->isEnabled());
  m.BtnPurge->click();
  EXPECT_EQ(Stored("Unused"), nullptr);
  EXPECT_NE(Stored("fence"), nullptr);  // a line uses it
  EXPECT_EQ(m.InternalNames(), (std::vector<std::string>{"fence"}));
  EXPECT_FALSE(m.BtnPurge->isEnabled());
}

TEST_F(LineManagerTest, ThePanelsShowTheSelectedTypes) {
  TFLineMgr m;
  SelectInternal(m, "fence");
  SelectExternal(m, {"Border"});
  EXPECT_EQ(m.LblExtFactorIni->text().isEmpty(), false);
  EXPECT_EQ(m.LblExtEndCorrIni->text().toStdString(), msg_get(4551));
  auto inked = [](const QImage& image) {
    const QColor bg = image.pixelColor(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != bg ? 1 : 0;
    return n;
  };
  EXPECT_GT(inked(m.InternalPreview()), 20);
  EXPECT_GT(inked(m.ExternalPreview()), 20);
  SelectExternal(m, {"Border", "Fence"});  // more than one: no preview
  EXPECT_EQ(inked(m.ExternalPreview()), 0);
  EXPECT_TRUE(m.LblExtFactorIni->text().isEmpty());
}

}  // namespace
}  // namespace krvn::test

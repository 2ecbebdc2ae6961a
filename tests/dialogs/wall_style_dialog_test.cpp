// The smart wall style dialog's own rules on the shared frame: lines and
// cavities, the comparison behind Apply, the covers buttons, the hatch
// enabling, and Apply as one undo step.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include "dialogs/style_dialog_fixture.h"
#include "dialogs/wall_style_dialog.h"
#include "styles/hatch/hatch_patterns.h"

namespace krvn::test {
namespace {

class WallStyleDialogTest : public StyleDialogTest {
 protected:
  void SetUp() override {
    StyleDialogTest::SetUp();
    if (HasFatalFailure()) return;
    brick = Wall("Brick");
    ASSERT_NE(brick, nullptr);
    brick->SetLineCount(2);
    brick->LineRec(1).inheritFromEntity = 0;
    SetSavevarWallStyle("Brick");
  }
  void TearDown() override {
    dialog.reset();
    StyleDialogTest::TearDown();
  }
  TWallStyleObj* Wall(const std::string& name) {
    std::string n = name;
    return dynamic_cast<TWallStyleObj*>(Lists().Walls().GetStyle(n));
  }
  TfSmartWallStyle& Open() {
    dialog = std::make_unique<TfSmartWallStyle>();
    dialog->show();
    return *dialog;
  }
  void SetLines(int32_t n) {
    dialog->CBNWall->setCurrentIndex(n - 2);
    dialog->CBNWallChange(true);
  }
  void Select(const std::string& name) {
    QListWidget* list = dialog->LBStyles;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
        list->setCurrentRow(i);
        dialog->LBStylesClick();
        return;
      }
    ADD_FAILURE() << "no item " << name;
  }

  TWallStyleObj* brick = nullptr;
  std::unique_ptr<TfSmartWallStyle> dialog;
};

TEST_F(WallStyleDialogTest, TheLineCountSetsTheCavitiesControlChoicesAndWallLineBoxes) {
  TfSmartWallStyle& d = Open();
  EXPECT_EQ(d.Edit().LineCount(), 2);
  struct Case {
    int32_t lines, cavities, choices;
  };
  for (const Case& c : {Case{2, 1, 4}, Case{3, 2, 5}, Case{4, 3, 5}}) {
    SCOPED_TRACE(c.lines);
    SetLines(c.lines);
    EXPECT_EQ(d.Edit().LineCount(), c.lines);
    EXPECT_EQ(d.CBNHatchFillCavity->count(), c.cavities);
    for (const auto& f : d.Faces) EXPECT_EQ(f.cavity->count(), c.cavities);
    EXPECT_EQ(d.CBControl->count(), c.choices);
    EXPECT_EQ(d.CBNLine->count(), c.lines);
  }
  // The wall-line boxes: cavity 1 reads the last line, then lines 1 and 2.
  EXPECT_EQ(CavityWallLine(1, 2), 2);
  EXPECT_EQ(CavityWallLine(1, 3), 3);
  EXPECT_EQ(CavityWallLine(2, 3), 1);
  EXPECT_EQ(CavityWallLine(3, 4), 2);
  d.CBNHatchFillCavity->setCurrentIndex(1);
  d.CBNHatchFillCavityChange(nullptr);
  EXPECT_TRUE(d.HatchEntColorChk->text().endsWith("1"));
}

TEST_F(WallStyleDialogTest, RaisingTheLineCountResetsTheNewCavitiesAndLoweringKeepsTheRest) {
  TfSmartWallStyle& d = Open();
  d.Edit().LineRec(0).doHatch = 1;  // cavity 1, in use
  d.Edit().LineRec(1).doHatch = 1;  // the last line: no cavity yet
  d.Edit().LineRec(1).doFill = 1;
  SetLines(4);
  EXPECT_EQ(d.Edit().LineRec(0).doHatch, 1);
  EXPECT_EQ(d.Edit().LineRec(1).doHatch, 0);
  EXPECT_EQ(d.Edit().LineRec(1).doFill, 0);
  d.Edit().LineRec(0).doFill = 1;
  SetLines(2);
  EXPECT_EQ(d.Edit().LineRec(0).doHatch, 1);
  EXPECT_EQ(d.Edit().LineRec(0).doFill, 1);
}

// Apply follows what the walls use: the last line's cavity fields and the
// properties of a line that takes the current settings are not compared.
TEST_F(WallStyleDialogTest, ApplyIsEnabledOnlyByFieldsTheWallsUse) {
  TfSmartWallStyle& d = Open();
  ASSERT_FALSE(d.BtnApply->isEnabled());
  struct Case {
    const char* name;
    std::function<void(TWallStyleObj&)> change;
    bool differs;
  };
  const std::vector<Case> cases = {
      {"last line's cavity", [](TWallStyleObj& w) { w.LineRec(1).doHatch = 1; }, false},
      {"inheriting line's colour", [](TWallStyleObj& w) { w.LineRec(0).props.color = 77; }, false},
      {"own line's colour", [](TWallStyleObj& w) { w.LineRec(1).props.color = 77; }, true},
      {"first cavity's hatch", [](TWallStyleObj& w) { w.LineRec(0).hatchScale = 3.0; }, true},
      {"offset", [](TWallStyleObj& w) { w.LineRec(1).offsetDistance = 7.0; }, true},
      {"caps flag", [](TWallStyleObj& w) { w.Settings().capsInheritInside ^= 1; }, true},
      {"opening material", [](TWallStyleObj& w) { w.LineRec(1).openingMaterial = 3; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.BtnRevertClick();
    c.change(d.Edit());
    d.RefreshState();
    EXPECT_EQ(d.BtnApply->isEnabled(), c.differs);
    EXPECT_EQ(!WallStylesEqual(*brick, d.Edit()), c.differs);
  }
}

TEST_F(WallStyleDialogTest, TheInheritBoxShowsTheSelectedStylesLine) {
  TWallStyleObj* plain = Wall("Plain");
  ASSERT_NE(plain, nullptr);
  plain->SetLineCount(2);
  plain->LineRec(1).inheritFromEntity = 1;
  plain->LineRec(0).inheritFromEntity = 0;
  TfSmartWallStyle& d = Open();
  d.CBNLine->setCurrentIndex(1);
  d.CBNLineChange(d.CBNLine);
  EXPECT_FALSE(d.ChkInherit->isChecked());  // Brick's line 2 has its own settings
  Select("Plain");
  EXPECT_EQ(d.CBNLine->currentIndex(), 0);
  EXPECT_FALSE(d.ChkInherit->isChecked()) << "Plain's line 1, not a flag left from Brick";
  d.CBNLine->setCurrentIndex(1);
  d.CBNLineChange(d.CBNLine);
  EXPECT_TRUE(d.ChkInherit->isChecked());
  // The box edits the working copy's line.
  d.ChkInherit->setChecked(false);
  d.CBNLineChange(d.ChkInherit);
  EXPECT_EQ(d.Edit().LineRec(1).inheritFromEntity, 0);
  EXPECT_TRUE(d.BtnApply->isEnabled());
}

TEST_F(WallStyleDialogTest, TheCoversButtonsSetTheFlagsAndEnableTheCavityChoice) {
  TfSmartWallStyle& d = Open();
  auto& caps = d.Faces[1];
  caps.assigned->click();
  EXPECT_EQ(d.Edit().Settings().capsInheritInside, 0);
  EXPECT_EQ(d.Edit().Settings().capsInheritOutside, 0);
  EXPECT_TRUE(caps.cavity->isEnabled());
  EXPECT_TRUE(caps.material->isEnabled());
  EXPECT_TRUE(caps.assigned->isChecked());
  caps.outside->click();
  EXPECT_EQ(d.Edit().Settings().capsInheritInside, 0);
  EXPECT_EQ(d.Edit().Settings().capsInheritOutside, 1);
  EXPECT_FALSE(caps.cavity->isEnabled());
  EXPECT_FALSE(caps.material->isEnabled());
  EXPECT_FALSE(caps.assigned->isChecked());
  EXPECT_TRUE(caps.outside->isChecked());
  EXPECT_FALSE(caps.inside->isChecked());
}

TEST_F(WallStyleDialogTest, HatchingOffDisablesItsSettingsAndMatchingTheWallDisablesTheAngle) {
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  d.Edit().LineRec(0).doHatch = 0;
  d.CBNHatchFillCavityChange(nullptr);
  EXPECT_FALSE(d.HatchScale->isEnabled());
  EXPECT_FALSE(d.HatchAngle->isEnabled());
  d.ChkHatch->Click();
  EXPECT_EQ(d.Edit().LineRec(0).doHatch, 1);
  EXPECT_TRUE(d.HatchScale->isEnabled());
  EXPECT_EQ(d.HatchAngle->isEnabled(), d.Edit().LineRec(0).matchWallAngle == 0);
  if (d.Edit().LineRec(0).matchWallAngle) d.MatchWallAngleChk->Click();
  EXPECT_TRUE(d.HatchAngle->isEnabled());
  d.MatchWallAngleChk->Click();
  EXPECT_FALSE(d.HatchAngle->isEnabled());
  EXPECT_TRUE(d.HatchScale->isEnabled());
  // A pattern name is cut to 31 characters.
  d.HatchComboBox->setEditText(QString(40, 'P'));
  d.CBNHatchFillCavityChange(d.HatchComboBox);
  EXPECT_EQ(d.Edit().LineRec(0).patternName.str(), std::string(31, 'P'));
}

TEST_F(WallStyleDialogTest, ApplyIsOneUndoStep) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  const Everything before = State();
  TfSmartWallStyle& d = Open();
  SetLines(3);
  d.BtnApplyClick();
  const Everything after = State();
  ASSERT_NE(after, before);
  EXPECT_EQ(brick->LineCount(), 3);
  d.BtnCancelClick();
  EXPECT_EQ(State(), after);
  buf.UndoStep();
  EXPECT_EQ(State(), before);
  buf.RedoStep();
  EXPECT_EQ(State(), after);
}

// The pattern list holds the drawing's stored patterns among the files of
// the hatch folder; a cavity's pattern shows as the chosen entry.
TEST_F(WallStyleDialogTest, ThePatternListNamesTheStoredPatterns) {
  THatchHeader h;
  h.space = &space;
  h.name = "BRICKWORK";
  ASSERT_TRUE(AppendHatchHeader(&space, h));
  TfSmartWallStyle& d = Open();
  const int at = d.HatchComboBox->findText("BRICKWORK", Qt::MatchFixedString);
  EXPECT_GE(at, 0);
  for (int i = 1; i < d.HatchComboBox->count(); ++i)
    EXPECT_LE(d.HatchComboBox->itemText(i - 1).compare(d.HatchComboBox->itemText(i), Qt::CaseInsensitive), 0);
}

// The colour panels edit the cavity's colours in the working copy (Apply
// then turns on) and hide while their wall-line box takes the line's colour;
// a cancelled choice changes nothing.
TEST_F(WallStyleDialogTest, TheColourPanelsEditTheCavityColours) {
  brick->LineRec(0).doHatch = 1;
  brick->LineRec(0).doFill = 1;
  brick->LineRec(0).doEntHatchClr = 0;
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  d.CBNHatchFillCavityChange(nullptr);
  int32_t answer = 0;
  d.AskColour = [&](int32_t& colour) {
    if (answer == 0) return false;
    colour = answer;
    return true;
  };
  const int32_t before = d.Edit().LineRec(0).hatchColor;
  d.PHatchColor->click();
  EXPECT_EQ(d.Edit().LineRec(0).hatchColor, before);
  EXPECT_FALSE(d.BtnApply->isEnabled());
  struct Case {
    QPushButton* panel;
    int32_t WallLineRecord::*field;
    int32_t colour;
  };
  const Case cases[] = {{d.PHatchColor, &WallLineRecord::hatchColor, 42},
                        {d.PSolidClr, &WallLineRecord::fillColor, 43},
                        {d.PPatternClr, &WallLineRecord::patternColor, 44}};
  for (const Case& c : cases) {
    answer = c.colour;
    c.panel->click();
    const int32_t got = d.Edit().LineRec(0).*c.field;
    EXPECT_EQ(got, c.colour);
  }
  EXPECT_TRUE(d.BtnApply->isEnabled());
  EXPECT_FALSE(d.PHatchColor->isHidden());
  d.HatchEntColorChk->Click();
  EXPECT_TRUE(d.PHatchColor->isHidden());
}

}  // namespace
}  // namespace krvn::test

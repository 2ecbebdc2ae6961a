// The polygon cut's settings dialog on real widgets: loading and reading
// back the record, the controls each cut type enables, the colour
// contrast and the cross-section sketch.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cstring>

#include "display/drawing_surface.h"
#include "processing3d/polycut/cut_dialog.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PolyCutDialogTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
  }
  static PlyCutSettings Sample() {
    PlyCutSettings s{};
    s.CutFromEntity = 1;
    s.EditType = kCutLevel;
    s.PathType = kPathSide;
    s.PathWidth = 3072;
    s.CutColour = 4;
    s.SideColour = 9;
    s.UpliftHeight = 1152;
    s.IndentDepth = 768;
    s.PlineArcDivs = 48;
    s.MaxCordLen = 96;
    s.ZLevel = -120;
    s.HideEdge = 0;
    s.LevelType = 'f';
    s.MaxCut = 10;
    s.MaxFill = 20;
    s.FillUnits = 'm';
    return s;
  }
};

TEST_F(PolyCutDialogTest, ARecordLoadedAndReadBackIsUnchanged) {
  TFPlyCutDlg dlg;
  const PlyCutSettings s = Sample();
  dlg.Load(s);
  EXPECT_TRUE(dlg.RBLevel->isChecked());
  EXPECT_TRUE(dlg.RBMaxFill->isChecked());
  EXPECT_TRUE(dlg.RBSidePath->isChecked());
  EXPECT_TRUE(dlg.RGCutTypeEntity->isChecked());
  EXPECT_EQ(dlg.CBBulgeDivs->currentText().toStdString(), "48");
  EXPECT_FALSE(dlg.ChBHideEdge->isChecked());
  PlyCutSettings back{};
  dlg.ReadSettings(back);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

TEST_F(PolyCutDialogTest, TextsThatAreNoValuesKeepTheRecordsValues) {
  TFPlyCutDlg dlg;
  const PlyCutSettings s = Sample();
  dlg.Load(s);
  dlg.CBBulgeDivs->setEditText("many");
  dlg.DDDPathWidth->Edit()->setText("");
  PlyCutSettings back = s;
  dlg.ReadSettings(back);
  EXPECT_EQ(Copy(back.PlineArcDivs), 48);
  EXPECT_DOUBLE_EQ(Copy(back.PathWidth), 3072);
}

TEST_F(PolyCutDialogTest, EachCutTypeEnablesItsOwnControls) {
  TFPlyCutDlg dlg;
  dlg.Load(Sample());
  dlg.show();
  struct Case {
    QRadioButton* TFPlyCutDlg::*type;
    bool depth, height, level, surfacePanel, sidePanel, units;
  } cases[] = {
      {&TFPlyCutDlg::RBRemove, false, false, false, false, false, false},
      {&TFPlyCutDlg::RBCutEdge, false, false, false, true, false, false},
      {&TFPlyCutDlg::RBIndent, true, false, false, true, true, true},
      {&TFPlyCutDlg::RBUplift, false, true, false, true, true, true},
      {&TFPlyCutDlg::RBLevel, false, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    (dlg.*c.type)->click();
    SCOPED_TRACE((dlg.*c.type)->text().toStdString());
    EXPECT_EQ(dlg.DDDIndentDepth->isEnabled(), c.depth);
    EXPECT_EQ(dlg.DDDUpliftHeight->isEnabled(), c.height);
    EXPECT_EQ(dlg.RBMaxCut->isEnabled(), c.level);
    EXPECT_EQ(dlg.PLevelClr->isEnabled(), c.surfacePanel);
    EXPECT_EQ(dlg.PLevelSdClr->isEnabled(), c.sidePanel);
    // The disabled buttons cover the panels that do not apply.
    EXPECT_EQ(dlg.BtnSurfClr->isVisible(), !c.surfacePanel);
    EXPECT_EQ(dlg.BtnSideClr->isVisible(), !c.sidePanel);
    EXPECT_FALSE(dlg.BtnSideClr->isEnabled());
    EXPECT_EQ(dlg.RBmeters->isEnabled(), c.units);
  }
  dlg.RBPerimiter->click();
  EXPECT_FALSE(dlg.DDDPathWidth->isEnabled());
  dlg.RBCenterPath->click();
  EXPECT_TRUE(dlg.DDDPathWidth->isEnabled());
}

TEST_F(PolyCutDialogTest, ContrastColorPicksBlackOrWhite) {
  constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0;
  struct Case {
    uint8_t r, g, b;
    uint32_t expected;
  } cases[] = {
      {0, 0, 0, kWhite},       {255, 255, 255, kBlack}, {100, 100, 255, kWhite},  // r, g < 128
      {100, 150, 100, kWhite},                                                    // r, b < 128, g < 200
      {100, 220, 100, kBlack}, {200, 100, 50, kWhite},  {200, 130, 50, kBlack},   {200, 50, 200, kBlack},
  };
  for (const Case& c : cases) {
    const uint32_t colour = c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16);
    EXPECT_EQ(ContrastColor(colour), c.expected) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(PolyCutDialogTest, TheSketchDrawsTheGroundInTheContrastOfTheBackground) {
  TFPlyCutDlg dlg;
  dlg.Load(Sample());
  dlg.RBCutEdge->click();
  // No drawing window: the background is white, the ground black.
  QImage img(87, 66, QImage::Format_RGB32);
  {
    QPainter p(&img);
    dlg.DrawDiagram(p);
  }
  EXPECT_EQ(img.pixel(20, 33) & 0xFFFFFF, 0x000000u) << "the ground";
  EXPECT_EQ(img.pixel(20, 50) & 0xFFFFFF, 0xFFFFFFu) << "the background";
  EXPECT_NE(img.pixel(44, 33) & 0xFFFFFF, 0xFFFFFFu) << "the surface";
}

}  // namespace
}  // namespace krvn::test

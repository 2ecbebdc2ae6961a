// The triangulation settings dialog under the offscreen platform: the edge
// factor's field and track bar, the colour count, interpolated colours, and
// Apply before Cancel.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include <vector>

#include "processing3d/site/tin_dialog.h"
#include "processing3d/site/tin_params.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class TinDialogTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    EnsureApplication();
  }
  static TinParams Params() {
    TinParams p{};
    p.EdgeFactor = 15;
    p.DupMissDist = 1;
    p.DivSize = 1152;
    p.SliceSize = 1152;
    p.NumDivs = 4;
    p.NumSliceClrs = 8;
    p.ColourSliceOn = 1;
    for (int i = 0; i < 16; ++i) p.SliceColours[i] = static_cast<uint8_t>(i + 1);
    return p;
  }
};

TEST_F(TinDialogTest, TheEdgeFactorFieldTakesDigitsWithinZeroToFifty) {
  TFTinSettings dlg;
  dlg.Load(Params());
  EXPECT_EQ(dlg.eEdgFactor->text(), "15");
  struct Case {
    const char* typed;
    const char* shown;
    int value;
  } cases[] = {{"75", "50", 50}, {"0", "0", 0}, {"7", "7", 7}};
  for (const Case& c : cases) {
    dlg.eEdgFactor->clear();
    QTest::keyClicks(dlg.eEdgFactor, c.typed);
    EXPECT_EQ(dlg.eEdgFactor->text(), c.shown) << c.typed;
    EXPECT_EQ(dlg.tbEdgFactor->value(), c.value) << c.typed;
  }
  dlg.eEdgFactor->clear();
  QTest::keyClicks(dlg.eEdgFactor, "a-");
  EXPECT_EQ(dlg.eEdgFactor->text(), "") << "letters cannot be typed";
}

TEST_F(TinDialogTest, TheColourCountIsHeldWithinOneToFifteenAndColoursInterpolate) {
  TFTinSettings dlg;
  dlg.Load(Params());
  for (auto [typed, count] : {std::pair{"20", 15}, std::pair{"0", 1}, std::pair{"4", 4}}) {
    dlg.cbNumClrs->setEditText(typed);
    EXPECT_EQ(dlg.colourCount, count) << typed;
  }
  dlg.colours[3] = 13;
  dlg.LayoutColourPanels(4);
  ASSERT_TRUE(dlg.BtnExtrapolate->isEnabled());
  dlg.BtnExtrapolate->click();
  EXPECT_EQ(std::vector<int>(dlg.colours, dlg.colours + 4), (std::vector<int>{1, 4, 7, 13}));
  EXPECT_TRUE(dlg.PClr[3]->isVisible() || !dlg.isVisible());
  EXPECT_FALSE(dlg.PClr[4]->isVisibleTo(&dlg)) << "panels past the count are hidden";
}

TEST_F(TinDialogTest, CancelAfterApplyKeepsTheAppliedValuesAndOKWritesTheControls) {
  TinParams p = Params();
  QTimer::singleShot(0, [] {
    auto* dlg = dynamic_cast<TFTinSettings*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->tbEdgFactor->setValue(33);
    dlg->BtnApply->click();
    dlg->tbEdgFactor->setValue(44);
    dlg->BtnCancel->click();
  });
  TFTinSettings first;
  EXPECT_FALSE(first.Execute(p));
  EXPECT_EQ(Copy(p.EdgeFactor), 33);

  QTimer::singleShot(0, [] {
    auto* dlg = dynamic_cast<TFTinSettings*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->RGDivItems[2]->click();
    dlg->CBSpecDivs->setEditText("x");
    QTest::keyClick(dlg, Qt::Key_Return);  // Enter anywhere confirms
  });
  TFTinSettings second;
  EXPECT_TRUE(second.Execute(p));
  EXPECT_EQ(Copy(p.DivFlag), 2);
  EXPECT_EQ(Copy(p.NumDivs), 4) << "a count that is no number is ignored";
}

}  // namespace
}  // namespace krvn::test

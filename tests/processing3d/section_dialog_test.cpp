// The section settings dialog and the hatch settings dialog on real
// widgets: filling from the records and writing back, the enabling rules
// and the colour panels, the keys that confirm and cancel, the angle texts
// and the preview worker.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cstddef>
#include <cstring>

#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/palette.h"
#include "platform/qt_colour.h"
#include "processing3d/section/section_dialog.h"
#include "processing3d/section/section_hatch_dialog.h"
#include "processing3d/section/section_settings.h"
#include "display/hatch_patterns.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SectionDialogTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    EnsureApplication();
  }
  static SectnParms Parms() {
    SectnParms p{};
    p.SectionColour = 3;
    p.BackgroundColour = 4;
    p.PointType = 2;
    p.PointCircRadius = 12;
    p.SectLineBulgeDivs = 24;
    p.DrawFoldLines = 1;
    p.FoldLineType = 1;
    p.FoldLineColour = 6;
    p.FoldLineWeight = 3;
    p.ArrowSize = 640;
    p.SymbolSize = 2;
    p.ArrowClr = 7;
    p.AddArrows = 1;
    p.Zmin = -3840;
    p.Zmax = 7680;
    p.CutLineSpacing = 96;
    p.FoldLineOvershoot = 32;
    return p;
  }
  static SecHtchPrm Hatch() {
    SecHtchPrm h{};
    h.AutoHatch = 1;
    h.HatchOutline = 2;
    h.HatchClr = 9;
    h.HatchScale = 2;
    h.HatchAngle = 0.5;
    h.FillColour = 5;
    h.PatternClr = 8;
    return h;
  }
  // A pattern of the drawing: one family of solid lines.
  static void StorePattern(const std::string& name, double spacing) {
    THatchHeader h;
    h.space = ActiveAddrSpace();
    h.name = name;
    ASSERT_TRUE(AppendHatchHeader(ActiveAddrSpace(), h));
    HatchLine l{};
    l.angle = 0.7;
    l.offset = point{0, spacing, 0};
    l.first = 1;
    ASSERT_TRUE(AppendHatchLine(l, h, true));
  }
  static void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

TEST_F(SectionDialogTest, TheRecordsComeBackAsTheyWentInAndEachPanelShowsItsOwnColour) {
  TfSectnDlg dlg;
  const SectnParms p = Parms();
  const SecHtchPrm h = Hatch();
  dlg.Load(p, h);
  EXPECT_EQ(dlg.CBPointType->currentIndex(), 3);  // the circle
  EXPECT_TRUE(dlg.LblRadius->isEnabled());
  EXPECT_TRUE(TfSectnDlg::PanelOn(dlg.PSectnClr));
  EXPECT_TRUE(TfSectnDlg::PanelOn(dlg.PArrowClr));
  EXPECT_FALSE(TfSectnDlg::PanelOn(dlg.PBgndClr));       // no background
  EXPECT_FALSE(TfSectnDlg::PanelOn(dlg.PFoldLineClr));   // not unfolded
  EXPECT_TRUE(TfSectnDlg::PanelOn(dlg.PHatchClr));       // hatch with separate outline
  EXPECT_EQ(dlg.arrowColour, 7);
  EXPECT_EQ(dlg.foldLineColour, 6);
  EXPECT_EQ(dlg.PArrowClr->palette().color(QPalette::Button), platform::ToQColor(ClrDisplayRGB(7)));
  EXPECT_EQ(dlg.PSectnClr->palette().color(QPalette::Button), platform::ToQColor(ClrDisplayRGB(3)));

  SectnParms q = p;
  SecHtchPrm g = h;
  dlg.SectionDialogStore(q, g);
  const auto* a = reinterpret_cast<const uint8_t*>(&q);
  const auto* b = reinterpret_cast<const uint8_t*>(&p);
  const size_t lineType = offsetof(SectnParms, FoldLineType);
  for (size_t i = 0; i < sizeof p; ++i)
    if (i != lineType) {
      EXPECT_EQ(+a[i], +b[i]) << "byte " << i;
    }
  // The test drawing holds no line types: a name that is none gives 0.
  EXPECT_EQ(+q.FoldLineType, 0);
  EXPECT_EQ(std::memcmp(&g, &h, sizeof h), 0);
}

TEST_F(SectionDialogTest, PointTypesFollowTheirItemsAndTheRadiusOnlyTheCircle) {
  TfSectnDlg dlg;
  SectnParms p = Parms();
  p.PointType = 0;
  const SecHtchPrm h = Hatch();
  dlg.Load(p, h);
  EXPECT_FALSE(dlg.ChBPoints->isChecked());
  EXPECT_FALSE(dlg.CBPointType->isEnabled());
  EXPECT_EQ(dlg.CBPointType->currentIndex(), -1);
  // Ticked without an item: OK stores no point entity.
  dlg.ChBPoints->click();
  EXPECT_TRUE(dlg.CBPointType->isEnabled());
  SectnParms q = p;
  SecHtchPrm g = h;
  dlg.SectionDialogStore(q, g);
  EXPECT_EQ(+q.PointType, 0);

  // Each item stands for its entity kind; only the circle takes a radius.
  const struct {
    int item;
    uint8_t type;
    bool radius;
  } cases[] = {{0, 5, false}, {1, 8, false}, {2, 1, false}, {3, 2, true}};
  for (const auto& c : cases) {
    dlg.CBPointType->setCurrentIndex(c.item);
    dlg.CBPointTypeChange();
    EXPECT_EQ(dlg.LblRadius->isEnabled(), c.radius) << c.item;
    dlg.SectionDialogStore(q, g);
    EXPECT_EQ(+q.PointType, c.type) << c.item;
  }
}

TEST_F(SectionDialogTest, AColourPanelSwitchesOnWhatItsColourBelongsTo) {
  TfSectnDlg dlg;
  int picks = 0;
  dlg.PickColour = [&](int32_t& c) {
    ++picks;
    c = 12;
    return true;
  };
  dlg.Load(Parms(), Hatch());
  ASSERT_FALSE(dlg.ChBUnfold->isChecked());
  dlg.CBDrawFoldLines->setChecked(false);
  dlg.PFoldLineClr->click();
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(dlg.ChBUnfold->isChecked());
  EXPECT_TRUE(dlg.CBDrawFoldLines->isChecked());
  EXPECT_TRUE(dlg.CBLineWeight->isEnabled());
  EXPECT_TRUE(TfSectnDlg::PanelOn(dlg.PFoldLineClr));
  dlg.PBgndClr->click();
  EXPECT_TRUE(dlg.ChBBackground->isChecked());
  EXPECT_TRUE(TfSectnDlg::PanelOn(dlg.PBgndClr));
  SectnParms q = Parms();
  SecHtchPrm g = Hatch();
  dlg.SectionDialogStore(q, g);
  EXPECT_EQ(+q.FoldLineColour, 12);
  EXPECT_EQ(+q.BackgroundColour, 12);
  EXPECT_EQ(+q.Unfold, 1);
  EXPECT_EQ(+q.Background, 1);
}

TEST_F(SectionDialogTest, TextsThatAreNoNumbersKeepTheirValuesAndAMissingSymbolKeepsItsName) {
  TfSectnDlg dlg;
  SectnParms p = Parms();
  const char old[] = "OLDARROW";
  p.ArrowSymbolFile[0] = sizeof old - 1;
  std::memcpy(p.ArrowSymbolFile + 1, old, sizeof old - 1);
  dlg.Load(p, Hatch());
  dlg.CBbulgedivs->setEditText("many");
  dlg.CBLineWeight->setEditText("x");
  dlg.eSymFileName->setText("/no/such/folder/Arrow.ksf");
  SectnParms q = p;
  SecHtchPrm g = Hatch();
  dlg.SectionDialogStore(q, g);
  EXPECT_EQ(+q.SectLineBulgeDivs, 24);
  EXPECT_EQ(+q.FoldLineWeight, 3);
  uint8_t stored[sizeof p.ArrowSymbolFile], kept[sizeof p.ArrowSymbolFile];
  std::memcpy(stored, q.ArrowSymbolFile, sizeof stored);
  std::memcpy(kept, p.ArrowSymbolFile, sizeof kept);
  EXPECT_EQ(std::memcmp(stored, kept, sizeof kept), 0);
}

TEST_F(SectionDialogTest, EnterConfirmsAndARightClickCancels) {
  SectnParms p = Parms();
  SecHtchPrm h = Hatch();
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    auto* dlg = static_cast<TfSectnDlg*>(d);
    dlg->ChBLimitZ->setChecked(true);
    QTest::keyClick(dlg->ChBOrigClrs, Qt::Key_Return);
  });
  EXPECT_TRUE(SectionSettingsDialog(p, h));
  EXPECT_EQ(+p.LimitZ, 1);

  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    static_cast<TfSectnDlg*>(d)->ChBLimitZ->setChecked(false);
    QTest::mouseClick(d, Qt::RightButton);
  });
  EXPECT_FALSE(SectionSettingsDialog(p, h));
  EXPECT_EQ(+p.LimitZ, 1);
}

TEST(SectionHatchAngle, SeparatorsStandForThePointOfTheAngle) {
  const struct {
    const char* text;
    const char* as;
  } cases[] = {{"30'15", "30.15"}, {"30-15", "30.15"}, {"30'-15", "30.15"}, {"30\"15", "30.15"},
               {"-30", "-30"},     {"45", "45"}};
  for (const auto& c : cases) {
    double want = 0;
    ASSERT_TRUE(Str2Ang(c.as, true, want)) << c.as;
    EXPECT_DOUBLE_EQ(HatchAngleParse(c.text), want) << c.text;
  }
  // Another character ends the scan; what remains is no angle.
  EXPECT_DOUBLE_EQ(HatchAngleParse("3x0"), 0);
}

TEST_F(SectionDialogTest, OnePreviewRunsAtATimeAndClosingJoinsIt) {
  StorePattern("DENSE", 0.01);
  StorePattern("WIDE", 64);
  {
    TFHatchSettings dlg;
    dlg.resize(400, 300);
    dlg.Load("dense", 1, 1, 0);
    EXPECT_EQ(dlg.CBPattern->currentText().toStdString(), "DENSE");  // found in another letter case
    dlg.CBPattern->setCurrentText("WIDE");
    dlg.CBPattern->setCurrentText("DENSE");
    EXPECT_LE(THatchPreview::Running(), 1);
    EXPECT_TRUE(dlg.PreviewRunning());
    WaitFor([&] { return !dlg.PreviewRunning(); });
    EXPECT_FALSE(dlg.PreviewRunning());
    EXPECT_FALSE(dlg.PreviewImage().isNull());
    // An empty scale starts nothing; one that is no number neither.
    dlg.CBScale->setEditText("");
    EXPECT_FALSE(dlg.PreviewRunning());
    dlg.CBScale->setEditText("big");
    EXPECT_FALSE(dlg.PreviewRunning());
    // A preview still drawing when the dialog goes.
    dlg.CBScale->setEditText("0.5");
    EXPECT_TRUE(dlg.PreviewRunning());
  }
  EXPECT_EQ(THatchPreview::Running(), 0);
  QCoreApplication::processEvents();
}

TEST_F(SectionDialogTest, CancelLeavesTheHatchValuesAsTheyWere) {
  StorePattern("WIDE", 64);
  std::string name = "WIDE";
  double scale = 2, angle = 0.25;
  QTimer::singleShot(0, [] {
    auto* d = static_cast<TFHatchSettings*>(QApplication::activeModalWidget());
    d->CBScale->setEditText("7");
    d->CBAngle->setEditText("80");
    d->BtnCancel->click();
  });
  HatchSettingsDialog(name, 255, scale, 1, angle);
  EXPECT_EQ(name, "WIDE");
  EXPECT_DOUBLE_EQ(scale, 2);
  EXPECT_DOUBLE_EQ(angle, 0.25);
  QTimer::singleShot(0, [] {
    auto* d = static_cast<TFHatchSettings*>(QApplication::activeModalWidget());
    d->CBScale->setEditText("7");
    d->BtnOk->click();
  });
  HatchSettingsDialog(name, 255, scale, 1, angle);
  EXPECT_DOUBLE_EQ(scale, 7);
  EXPECT_NEAR(angle, 0.25, 1e-3);
  EXPECT_EQ(THatchPreview::Running(), 0);
}

}  // namespace
}  // namespace krvn::test

// The section settings in the real main window: F8 of the section command
// opens the settings dialog; a click on the fold-line colour panel switches
// unfolding and fold lines on, and OK stores the records in the drawing.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <cstring>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "processing3d/section/section_dialog.h"
#include "processing3d/section/section_settings.h"
#include "processing3d/section/section_state.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SectionSettingsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("SectionSettings.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
  void Fn(int n) { key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier); }
  static SectnParms Stored() {
    SectnParms p{};
    std::vector<uint8_t> b(sizeof p);
    if (Get_AtrStruct(SavevarHeaderAtrFirst(), kSectnParmsAttribute, b.data(), sizeof p))
      std::memcpy(&p, b.data(), sizeof p);
    return p;
  }
};

TEST_F(SectionSettingsGuiTest, F8OpensTheSettingsAndOkStoresThem) {
  Fn(18);  // the root's Shift+F8: the 3D edit menu
  Fn(17);  // its Shift+F7: the section
  ASSERT_TRUE(StateOnStack(kMenuSection));
  ASSERT_EQ(+Stored().Unfold, 0);
  bool opened = false, unfolded = false, folds = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<TfSectnDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    opened = true;
    dlg->PickColour = [](int32_t&) { return false; };
    dlg->CBDrawFoldLines->setChecked(false);
    QTest::mouseClick(dlg->PFoldLineClr, Qt::LeftButton);
    unfolded = dlg->ChBUnfold->isChecked();
    folds = dlg->CBDrawFoldLines->isChecked();
    QTest::keyClick(dlg->ChBLimitZ, Qt::Key_Return);
  });
  Fn(8);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(unfolded);
  EXPECT_TRUE(folds);
  const SectnParms p = Stored();
  EXPECT_EQ(+p.Unfold, 1);
  EXPECT_EQ(+p.DrawFoldLines, 1);
  Fn(20);
  Fn(20);
}

}  // namespace
}  // namespace krvn::test

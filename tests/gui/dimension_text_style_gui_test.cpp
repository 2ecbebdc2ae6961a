// The dimension text menu (305) in the real main window: from the linear
// command its key opens the text style dialog on the dimension text
// settings, and the dialog's OK stores what was typed there.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <string>

#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "support/real_window.h"
#include "text/dimensions/dim_linear.h"
#include "text/styles/font_dialog.h"

namespace krvn::test {
namespace {

class DimensionTextStyleGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("TextStyle.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
};

TEST_F(DimensionTextStyleGuiTest, TheStyleKeyOpensTheDialogOnTheDimensionText) {
  SetSavevarDimtxtsz(10);
  SetSavevarDmaspct(1);
  int shown = 0;
  std::string shownSize;
  bool accepted = false;
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TFFontDlg*>(w);
    if (!d) {
      w->close();
      return;
    }
    ++shown;
    shownSize = d->CBHeight->text().toStdString();
    d->CBAspect->setText("2");
    accepted = d->BtnOkClick();
    if (!accepted) d->reject();
  });
  mstate_result(kMenuDimLinear);
  settle();
  key(Qt::Key_F3, Qt::ShiftModifier);  // the text menu
  key(Qt::Key_F5, Qt::ShiftModifier);  // the text style
  settle();
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(shownSize, "0 5/16\"") << "the dialog shows the dimension text size, 10 units";
  ASSERT_TRUE(accepted);
  EXPECT_DOUBLE_EQ(SavevarDmaspct(), 2.0) << "OK stores the aspect typed";
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 10.0) << "and keeps the size shown";
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test

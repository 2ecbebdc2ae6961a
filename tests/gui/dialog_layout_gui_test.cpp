// The dialogs of the 3D, shading and site commands laid out as a user sees
// them, with the main window at 1600 x 1000 and at 1280 x 800: each opened
// from its menu item or key, grabbed as shown, and every child readable:
// none cut off by its parent, none over a sibling, no text squeezed.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <string>
#include <vector>

#include "support/layout_check.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class DialogLayoutGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Layouts.kvd"), nullptr);
  }
  // Opens the dialog by the step, grabs it and closes it; its faults.
  std::vector<std::string> FaultsOf(const std::function<void()>& open, std::string& shownClass) {
    std::vector<std::string> faults;
    shownClass.clear();
    whenModalShows([&](QWidget* w) {
      settle();
      shownClass = w->metaObject()->className();
      const QImage grabbed = w->grab().toImage();
      EXPECT_FALSE(grabbed.isNull());
      faults = LayoutFaults(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    open();
    settle();
    return faults;
  }
  static std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
  }
};

TEST_F(DialogLayoutGuiTest, EveryDialogIsReadableAtBothScreenSizes) {
  struct Dialog {
    const char* what;
    std::function<void()> open;
  };
  const Dialog dialogs[] = {
      {"Render Settings", [this] { menu("mRenderSettings"); }},
      {"terrain points",
       [this] {
         menu("mTinSurface");
         key(Qt::Key_F7, Qt::ShiftModifier);
       }},
  };
  for (const QSize screen : {QSize(1600, 1000), QSize(1280, 800)}) {
    mainWindow().resize(screen);
    settle();
    for (const Dialog& d : dialogs) {
      SCOPED_TRACE(std::string(d.what) + " at " + std::to_string(screen.width()));
      std::string shown;
      const std::vector<std::string> faults = FaultsOf(d.open, shown);
      EXPECT_FALSE(shown.empty()) << "the dialog showed";
      EXPECT_TRUE(faults.empty()) << shown << Joined(faults);
      for (int i = 0; i < 4; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
      settle();
    }
  }
}

}  // namespace
}  // namespace krvn::test

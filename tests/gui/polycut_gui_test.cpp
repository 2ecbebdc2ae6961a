// The polygon cut and the area of 3D polygons in the real main window,
// reached from the polygon menu's keys (Shift+F8 the 3D edit menu,
// Shift+F10 its creation page, F2 the polygon menu, then Shift+F2 or
// Shift+F5): polygons picked and a perimeter drawn by clicks, OK in the
// confirmation, the stored pieces and the canvas.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QWidget>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "processing3d/polycut/cut_command.h"
#include "processing3d/polycut/cut_dialog.h"
#include "processing3d/polycut/poly3_area.h"
#include "processing3d/polycut/polycut_settings.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/polygon_menu_window.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {


class PolyCutGuiTest : public PolygonMenuWindowTest {
 protected:
  PolyCutGuiTest() : PolygonMenuWindowTest("PolyCut.kvd") {}
  static std::vector<EntRecord> Polygons() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kEntPolygon) out.push_back(e);
    return out;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(PolyCutGuiTest, ShiftF2CutsThePickedPolygonAlongADrawnPerimeter) {
  const QPoint a(150, 350), b(450, 350), c(450, 100), d(150, 100);
  menu("mHorzPoly");
  for (QPoint p : {a, b, c, d}) click(p);
  Exit();
  Exit();
  ASSERT_EQ(Polygons().size(), 1u);
  PlyCutSettings s{};
  PlyCutLoadSettings(s);
  s.EditType = kCutRemove;
  s.PathType = kPathPerimeter;
  s.CutFromEntity = 0;
  ASSERT_TRUE(PlyCutStoreSettings(s));

  PolygonMenuKey(12);
  ASSERT_TRUE(StateOnStack(kMenuPolyCut));
  click(QPoint(300, 350));  // the polygon's bottom edge
  dialogAnswers.push_back(1);
  // A strip across the polygon from below to above.
  const QPoint p1(250, 400), p2(350, 400), p3(350, 50), p4(250, 50);
  for (QPoint p : {p1, p2, p3, p4}) click(p);
  Exit();
  settle();
  ASSERT_FALSE(dialogs.empty()) << "the confirmation";
  const std::vector<EntRecord> pieces = Polygons();
  EXPECT_GE(pieces.size(), 4u) << "two halves, each triangulated";
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(160, 350), QPoint(240, 350)), 0.9) << "the left half stays";
  EXPECT_LT(inkAlong(shown, QPoint(260, 225), QPoint(340, 225)), 0.1) << "nothing drawn inside the strip";
  EXPECT_GT(inkAlong(shown, QPoint(250, 340), QPoint(250, 110)), 0.9) << "the cut edge";
}

TEST_F(PolyCutGuiTest, F8OpensTheSettingsDialogAndOKStoresItsChoice) {
  PolygonMenuKey(12);
  ASSERT_TRUE(StateOnStack(kMenuPolyCut));
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* dlg = dynamic_cast<TFPlyCutDlg*>(w);
    if (!dlg) return;
    shown = true;
    dlg->RBUplift->click();
    dlg->BtnOk->click();
  });
  Fn(8);
  settle();
  EXPECT_TRUE(shown);
  PlyCutSettings s{};
  PlyCutLoadSettings(s);
  EXPECT_EQ(Copy(s.EditType), kCutUplift);
  EXPECT_TRUE(StateOnStack(kMenuPolyCut)) << "still selecting";
}

TEST_F(PolyCutGuiTest, ShiftF5ShowsTheAreaOfThePickedPolygonsOnTheErrorLine) {
  menu("mHorzPoly");
  for (QPoint p : {QPoint(150, 350), QPoint(450, 350), QPoint(450, 100)}) click(p);
  Exit();
  Exit();
  PolygonMenuKey(15);
  ASSERT_TRUE(StateOnStack(kMenuPoly3Area));
  mainWindow().setPanelText(platform::Panel::Error, "", platform::kNoMessageNumber);
  click(QPoint(300, 350));
  settle();
  const std::string shown = mainWindow().panelText(platform::Panel::Error);
  EXPECT_NE(shown.find_first_of("123456789"), std::string::npos) << shown;
}

// The cut and the area start with their selection and ask for it in one
// sentence: the way of picking and the command's own ending.
TEST_F(PolyCutGuiTest, TheCutAndAreaSelectionsAskInOneSentence) {
  for (const auto& [key, state] : {std::pair{12, kMenuPolyCut}, std::pair{15, kMenuPoly3Area}}) {
    SCOPED_TRACE(state);
    PolygonMenuKey(key);
    ASSERT_TRUE(StateOnStack(state));
    const std::string line = messageLine();
    ASSERT_FALSE(line.empty());
    for (size_t i = 1; i < line.size(); ++i)
      EXPECT_FALSE(std::islower(static_cast<unsigned char>(line[i - 1])) &&
                   std::isupper(static_cast<unsigned char>(line[i])))
          << "two prompts run together: " << line;
    Exit();
    ASSERT_FALSE(StateOnStack(state));
  }
}

}  // namespace
}  // namespace krvn::test

// The quick 2D views as the user reaches them: Ctrl+F12 opens the views
// menu (menu 600); its keys recall, store, rename and convert the ten quick
// views kept in the drawing's settings.
#include "views3d/quick_views.h"

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/view_window.h"
#include "support/real_window.h"
#include "views3d/convert_views_dialog.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"

namespace krvn::test {
namespace {

constexpr int32_t kQvCodeViewsMenu = 6053;

class QuickViewsTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    // A list of twelve scales, 1/1 to 1/12.
    for (int32_t n = 1; n <= kScaleEntries; ++n) {
      ScaleTable.factors[n - 1] = n <= 12 ? 1.0 / n : 0.0;
      SetScaleEntryName(ScaleTable, n, "1:" + std::to_string(n));
    }
    SetSavevarScaleCount(12);
  }
  void Open() {
    Key(kQvCodeViewsMenu);
    ASSERT_TRUE(StateOnStack(kMenuQuickViews));
  }
  static void Window(int32_t index, double x, double y) {
    ScaleTable.currentIndex = index;
    ScaleTable.currentFactor = index > 0 ? ScaleEntryFactor(index) : 0.37;
    ScaleTable.cornerX = x;
    ScaleTable.cornerY = y;
    ApplyScaleTableView();
  }
  static void Slot(int32_t n, int32_t index, double x, double y, const std::string& name, int32_t layerPos) {
    ViewSlot s{};
    s.scaleIndex = index;
    s.x = x;
    s.y = y;
    SetViewSlotName(s, name);
    s.layerPos = layerPos;
    SetSavevarViewSlot(n, s);
  }
  static std::vector<std::string> ViewNames() {
    std::vector<std::string> out;
    ViewRecord v;
    for (lgl_addr a = SvFirstView(); !isnil(a) && out.size() < 100 && view_get(v, a); a = v.next) {
      std::string s = ViewName(v);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      if (v.isSheet == 0) out.push_back(s);
    }
    return out;
  }
};

TEST_F(QuickViewsTest, StoringAtAFreeScaleIsRefused) {
  Slot(3, 4, 1, 2, "Three", -1);
  Window(0, 50, 60);
  Open();
  FnKey(12);
  FnKey(3);
  EXPECT_EQ(Errors().back(), kMsgQuickViewFreeZoom);
  EXPECT_EQ(SavevarViewSlot(3).scaleIndex, 4) << "the slot as it was";
  EXPECT_TRUE(StateOnStack(kMenuQuickViews)) << "back in the menu";
}

TEST_F(QuickViewsTest, AStoredViewComesBackWithItsWindowAndItsLayers) {
  LyrRecord other = NewLayer();
  Window(5, 100, 200);
  Open();
  FnKey(12);
  FnKey(3);
  TypeInField("North");
  const ViewSlot s = SavevarViewSlot(3);
  EXPECT_EQ(s.scaleIndex, 5);
  EXPECT_EQ(Copy(s.x), 100.0);
  EXPECT_EQ(Copy(s.y), 200.0);
  EXPECT_EQ(ViewSlotName(s), "North");
  EXPECT_EQ(Copy(s.layerPos), lyr_index(SavevarCurrentLayer()));
  EXPECT_TRUE(LyrViewBit(ReadLayer(other.addr), 3)) << "on when stored";
  // Elsewhere, with the other layer off: the recall puts both back once
  // the layers are restored too.
  Window(2, -30, -40);
  lyr_seton(other.addr, false, false);
  FnKey(16);
  EXPECT_TRUE(SavevarViewsRestoreLayers());
  FnKey(3);
  EXPECT_EQ(+ScaleTable.currentIndex, 5);
  EXPECT_EQ(+ScaleTable.cornerX, 100.0);
  EXPECT_EQ(+ScaleTable.cornerY, 200.0);
  EXPECT_TRUE(lyr_ison(other.addr));
}

TEST_F(QuickViewsTest, WithoutLayerRestoreTheLayersStayAsTheyAre) {
  LyrRecord other = NewLayer();
  Slot(2, 5, 10, 20, "Two", 0);
  SetSavevarViewsRestoreLayers(false);
  ASSERT_TRUE(lyr_ison(other.addr));
  Open();
  FnKey(2);
  EXPECT_EQ(+ScaleTable.cornerX, 10.0);
  EXPECT_TRUE(lyr_ison(other.addr)) << "its bit for view 2 is clear, but layers are not restored";
}

// An empty slot, or one whose scale lies beyond the list in use, shows
// entry 10 with the origin in the middle of the window.
TEST_F(QuickViewsTest, AnEmptySlotOrAScaleBeyondTheListCentresTheOrigin) {
  const int32_t beyond = ScaleEntriesInUse() + 1;
  for (int32_t index : {0, beyond}) {
    SCOPED_TRACE(index);
    Slot(4, index, 7, 8, "Four", -1);
    Window(2, 0, 0);
    quickview_recall(4);
    const double s = ScaleEntryFactor(kQuickViewEmptyScale);
    EXPECT_EQ(+ScaleTable.currentIndex, kQuickViewEmptyScale);
    EXPECT_NEAR(+ScaleTable.cornerX, -(view_areawidth() / 2) / s, 1e-9);
    EXPECT_NEAR(+ScaleTable.cornerY, -(view_areaheight() / 2) / s, 1e-9);
    EXPECT_EQ(Errors().back(), kMsgQuickViewEmpty);
  }
}

TEST_F(QuickViewsTest, ALayerPositionBeyondTheChainSkipsTheLayerRestore) {
  LyrRecord other = NewLayer();
  Slot(5, 5, 10, 20, "Five", 40);
  SetSavevarViewsRestoreLayers(true);
  quickview_recall(5);
  EXPECT_EQ(+ScaleTable.cornerX, 10.0);
  EXPECT_TRUE(lyr_ison(other.addr));
}

TEST_F(QuickViewsTest, ConvertingTwoChosenViewsAddsThemInOrderAndReportsEach) {
  EnsureApplication();
  Slot(1, 5, 10, 20, "First", -1);
  Slot(3, 6, 30, 40, "Third", -1);
  Open();
  FnKey(18);
  FnKey(3);
  FnKey(1);
  std::string memo;
  int32_t steps = -1;
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFConvert*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Converting 2D Views");
    memo = dialog->Memo1->toPlainText().toStdString();
    steps = dialog->ProgressBar1->value();
    dialog->BitBtn1->click();
  });
  FnKey(18);
  EXPECT_EQ(ViewNames(), (std::vector<std::string>{"First", "Third"}));
  EXPECT_EQ(steps, 2);
  EXPECT_LT(memo.find("'First'"), memo.find("'Third'")) << memo;
  EXPECT_TRUE(StateOnStack(kMenuQuickViews));
}

TEST_F(QuickViewsTest, WithTheOptionOffTheOrderIsTenToOneAndABlankNameIsReported) {
  Slot(1, 5, 10, 20, "First", -1);
  Slot(2, 5, 10, 20, "", -1);
  Slot(3, 6, 30, 40, "Third", -1);
  const uint8_t chosen[kViewSlotCount] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::string> lines;
  int steps = 0;
  const int32_t n = QuickViewsConvertChosen(
      chosen, false, [&](const std::string& s) { lines.push_back(s); }, [&] { ++steps; });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(ViewNames(), (std::vector<std::string>{"Third", "First"}));
  bool blankReported = false;
  for (const std::string& s : lines) blankReported = blankReported || s.rfind("''", 0) == 0;
  EXPECT_TRUE(blankReported);
}

}  // namespace
}  // namespace krvn::test

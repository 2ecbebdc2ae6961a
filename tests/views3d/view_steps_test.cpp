#include "views3d/view_steps.h"

#include "commands/pick_state.h"
#include "core/preferences.h"
#include "database/upcalls.h"
#include "views3d/view_keys_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kPgUp = 329;
constexpr int32_t kPgDn = 337;

class ViewHistoryTest : public ViewKeysTest {
 protected:
  void RememberFree(bool on) {
    CreateRememberKey();
    RememberKey()->RememberFreeZoom = on;
  }
};

TEST_F(ViewHistoryTest, KeepsTheNewestTwentyFiveViews) {
  for (int32_t i = 1; i <= 26; ++i) ViewHistoryPush(i, 10.0 * i, -1.0 * i, 0.5 * i);
  EXPECT_EQ(Count(), 25);
  int32_t index = 0;
  double scale = 0.0, x = 0.0, y = 0.0;
  // Newest first; the first push is gone. Entries name table entries up to
  // 26, which this table has not: they come back as free views.
  ASSERT_TRUE(ViewHistoryPop(index, scale, x, y));
  EXPECT_EQ(scale, 13.0);
  EXPECT_EQ(x, -26.0);
  EXPECT_EQ(y, 260.0);
  EXPECT_EQ(index, 0);
  for (int32_t i = 25; i >= 2; --i) {
    ASSERT_TRUE(ViewHistoryPop(index, scale, x, y)) << i;
    EXPECT_EQ(x, -1.0 * i);
  }
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(ViewHistoryPop(index, scale, x, y));
  EXPECT_EQ(Count(), 0);
}

TEST_F(ViewHistoryTest, FreeViewsEnterOnlyWhenRemembered) {
  ViewHistoryPush(0, 1.0, 2.0, 3.0);  // no remember-key object: off
  RememberFree(false);
  ViewHistoryPush(0, 1.0, 2.0, 3.0);
  EXPECT_EQ(Count(), 0);
  RememberFree(true);
  ViewHistoryPush(0, 1.0, 2.0, 3.0);
  EXPECT_EQ(Count(), 1);
}

TEST_F(ViewHistoryTest, ADamagedCountOrIndexNeverReachesPastTheTables) {
  ScaleTable.historyCount = 1000;
  ViewHistoryPush(4, 1.0, 2.0, 3.0);
  EXPECT_EQ(Count(), 25);
  ScaleTable.historyCount = -7;
  int32_t index = 0;
  double scale = 0.0, x = 0.0, y = 0.0;
  EXPECT_FALSE(ViewHistoryPop(index, scale, x, y));
  EXPECT_EQ(Count(), 0);
  ViewHistory().entries[0].index = 77;
  ScaleTable.historyCount = 1;
  ASSERT_TRUE(ViewHistoryPop(index, scale, x, y));
  EXPECT_EQ(index, 0);
}

TEST_F(ViewKeysTest, PageKeysStepThroughTheScalesAboutTheWindowCentre) {
  const point centre = Centre();
  Key(kPgUp);
  EXPECT_EQ(Menu(), kMenuPick);  // the command waits again
  EXPECT_EQ(Index(), 4);
  EXPECT_EQ(Factor(), 0.5);
  EXPECT_PRED_FORMAT3(PointsNear, Centre(), centre, 1e-9);
  // The view it left is the newest of the history.
  EXPECT_EQ(Count(), 1);
  const int32_t newestIndex = ViewHistory().entries[0].index;
  EXPECT_EQ(newestIndex, 3);
  Key(kPgDn);
  Key(kPgDn);
  EXPECT_EQ(Index(), 2);
  EXPECT_EQ(Factor(), 2.0);
  EXPECT_PRED_FORMAT3(PointsNear, Centre(), centre, 1e-9);
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ViewKeysTest, StepsPastEitherEndStayAtTheEndWithTheirMessage) {
  Show(5, 0.25, 10.0, 20.0);
  Key(kPgUp);
  EXPECT_TRUE(ErrorShown(107));
  EXPECT_EQ(Index(), 5);
  EXPECT_EQ(Factor(), 0.25);
  EXPECT_EQ(CornerX(), 10.0);
  EXPECT_EQ(Count(), 0);

  Show(1, 4.0, 10.0, 20.0);
  Key(kPgDn);
  EXPECT_TRUE(ErrorShown(106));
  EXPECT_EQ(Index(), 1);
  EXPECT_EQ(Factor(), 4.0);
}

TEST_F(ViewKeysTest, AFreeScaleContinuesFromTheNearestEntry) {
  // Between entries 3 (1.0) and 4 (0.5).
  Show(0, 0.8, 0.0, 0.0);
  EXPECT_EQ(NearestZoomStep(), 4);
  ZoomStep(1);
  EXPECT_EQ(Index(), 4);
  EXPECT_EQ(Factor(), 0.5);
  Show(0, 0.8, 0.0, 0.0);
  ZoomStep(-1);
  EXPECT_EQ(Index(), 3);
  EXPECT_EQ(Factor(), 1.0);
  // More magnified than entry 1: a step in that direction has nowhere to go.
  Show(0, 9.0, 0.0, 0.0);
  EXPECT_EQ(NearestZoomStep(), 1);
  ZoomStep(-1);
  EXPECT_TRUE(ErrorShown(2697));
  EXPECT_EQ(Index(), 0);
  EXPECT_EQ(Factor(), 9.0);
  // Less magnified than the last entry: limited to it without a message.
  Show(0, 0.1, 0.0, 0.0);
  ZoomStep(1);
  EXPECT_EQ(Index(), 5);
  EXPECT_FALSE(ErrorShown(107));
}

// A table whose factors grow with the entries, as a new drawing's do: a free
// scale between two entries steps to the one on the side of the step.
TEST_F(ViewKeysTest, AFreeScaleInARisingTableStepsToTheNeighbourOnEachSide) {
  const double rising[5] = {0.25, 0.5, 1.0, 2.0, 4.0};
  for (int32_t k = 0; k < 5; ++k) ScaleTable.factors[k] = rising[k];
  struct Case {
    double scale;
    int32_t step, index;
    double factor;
    bool message;
  } cases[] = {{0.8, -1, 2, 0.5, false}, {0.8, 1, 3, 1.0, false}, {9.0, -1, 5, 4.0, false},
               {9.0, 1, 5, 4.0, false},  {0.1, 1, 1, 0.25, false}, {0.1, -1, 0, 0.1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " step " << c.step);
    Show(0, c.scale, 0.0, 0.0);
    const auto shown = [this] {
      const std::vector<int> e = Errors();
      return std::count(e.begin(), e.end(), 2697);
    };
    const auto before = shown();
    ZoomStep(c.step);
    EXPECT_EQ(Index(), c.index);
    EXPECT_EQ(Factor(), c.factor);
    EXPECT_EQ(shown() - before, c.message ? 1 : 0);
  }
}

TEST_F(ViewKeysTest, ADamagedScaleTableIsBoundedByItsEighteenEntries) {
  // A count beyond the table and an index beyond the count: the step reads
  // no entry past the eighteenth, and an empty entry is never a scale.
  SetSavevarScaleCount(250);
  Show(40, 1.0, 0.0, 0.0);
  ZoomStep(1);
  EXPECT_GE(Index(), 0);
  EXPECT_LE(Index(), kScaleEntries);
  EXPECT_GT(Factor(), 0.0);
  EXPECT_TRUE(std::isfinite(ScaleTable.cornerX));

  SetSavevarScaleCount(-3);
  Show(2, 2.0, 0.0, 0.0);
  ZoomStep(1);
  ZoomStep(-1);
  EXPECT_EQ(Factor(), 2.0);

  // A zero scale is never divided by.
  SetSavevarScaleCount(5);
  Show(3, 0.0, 5.0, 6.0);
  ScaleTable.currentFactor = 0.0;
  ZoomStep(1);
  EXPECT_TRUE(std::isfinite(ScaleTable.cornerX));
  EXPECT_TRUE(std::isfinite(ScaleTable.cornerY));
  double x = 1.0, y = 2.0;
  EXPECT_FALSE(KeyPanView(328, x, y, 0.0));
  EXPECT_EQ(y, 2.0);
}

TEST_F(ViewKeysTest, ArrowKeysPanByTheFractionAndHomeCentresTheCursor) {
  struct Case {
    int32_t key;
    double dx, dy;
  };
  // W 400, H 300, fraction 0.2, scale 2.
  const Case cases[] = {{328, 0, 30}, {356, 0, 30}, {336, 0, -30}, {357, 0, -30},
                        {331, -40, 0}, {358, -40, 0}, {333, 40, 0}, {359, 40, 0}};
  for (const Case& c : cases) {
    double x = 100.0, y = 200.0;
    EXPECT_TRUE(KeyPanView(c.key, x, y, 2.0)) << c.key;
    EXPECT_EQ(x, 100.0 + c.dx) << c.key;
    EXPECT_EQ(y, 200.0 + c.dy) << c.key;
  }
  double x = 1.0, y = 2.0;
  EXPECT_FALSE(KeyPanView(330, x, y, 2.0));
  EXPECT_EQ(x, 1.0);

  // Home through the keys: the cursor point comes to the window's centre.
  Move(123.0, 77.0);
  Key(327);
  EXPECT_PRED_FORMAT3(PointsNear, Centre(), P(123.0, 77.0), 1e-9);
  Key(331);
  EXPECT_NEAR(Centre().x, 123.0 - 80.0, 1e-9);  // 400 * 0.2 at scale 1
}

TEST_F(ViewKeysTest, InAPerspectiveTheKeysZoomOnlyWhenZoomingIsAllowed) {
  SetSvViewMode(3);
  SetSavevarPerspOptions(2);
  Key(kPgUp);
  Key(328);
  EXPECT_EQ(Index(), 3);
  EXPECT_EQ(CornerY(), 0.0);
  SetSavevarPerspOptions(3);
  Key(kPgUp);
  EXPECT_EQ(Index(), 4);
}

TEST_F(ViewKeysTest, ADragPanKeepsTheGrabbedPointUnderTheMouse) {
  cursor_point_raw = At(50.0, 60.0);
  const point grabbed = cursor_point_raw;
  // The mouse moved to pixel (70, 45): that pixel showed this point before.
  DragPan(At(70.0, 45.0), 20, -15);
  EXPECT_PRED_FORMAT3(PointsNear, At(70.0, 45.0), grabbed, 1e-9);
}

TEST_F(ViewKeysTest, PlotScaleStepsFromTheCurrentPlotScale) {
  ScaleTable.paperFactors[1] = 1.0;
  ScaleTable.paperFactors[2] = 1.0;
  SetSavevarPlotScaleIndex(2);
  plotscale_step(1);
  EXPECT_EQ(SavevarPlotScaleIndex(), 3);
}

TEST_F(ViewKeysTest, TheStepsOfTheCommandMachinesKeysReachTheViews) {
  // The layer request and the image placement take Shift+Page Up and Down
  // through the steps the views install with their commands.
  ScaleTable.paperFactors[1] = 1.0;
  ScaleTable.paperFactors[2] = 1.0;
  SetSavevarPlotScaleIndex(2);
  ViewSteps().PlotScaleStep(1);
  EXPECT_EQ(SavevarPlotScaleIndex(), 3);
  ViewSteps().ZoomStep(1);
  EXPECT_EQ(Index(), 4);
  EXPECT_EQ(Factor(), 0.5);
}

}  // namespace
}  // namespace krvn::test

#include "views3d/scale_choice.h"

#include <string>

#include <gtest/gtest.h>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "support/command_driver.h"
#include "views3d/view_steps.h"

namespace krvn::test {
namespace {

// The driver's window is 400 x 300 pixels. The list's entry n has the scale
// 20 - n and the name "S<n>".
class ScaleChoiceTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    List(18, 5);
    ScaleTable.currentIndex = 4;
    ScaleTable.currentFactor = 16;
    ScaleTable.cornerX = 100;
    ScaleTable.cornerY = 50;
    MessageTexts({{kMsgChooseScale, "choose"}});
  }
  void List(int32_t entries, int32_t count) {
    for (int32_t n = 1; n <= kScaleEntries; ++n) {
      ScaleTable.factors[n - 1] = n <= entries ? 20.0 - n : 0.0;
      SetScaleEntryName(ScaleTable, n, "S" + std::to_string(n));
    }
    SetSavevarScaleCount(count);
  }
  // The drawing point at the window's centre.
  point Centre() const {
    const double s = ScaleTable.currentFactor;
    return point{ScaleTable.cornerX + 200 / s, ScaleTable.cornerY + 150 / s, 0};
  }
};

TEST_F(ScaleChoiceTest, ChosenScalesZoomAboutTheWindowCentre) {
  const point centre = Centre();
  mstate_result(kMenuToScale);
  EXPECT_EQ(lbl_caption_get(1), "S1");
  EXPECT_EQ(lbl_caption_get(5), "S5");
  EXPECT_EQ(lbl_caption_get(6), "");
  EXPECT_EQ(Prompts().back(), kMsgChooseScale);
  for (int32_t key : {2, 5, 1}) {
    FnKey(key);
    EXPECT_EQ(Copy(ScaleTable.currentIndex), key);
    EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), 20.0 - key);
    EXPECT_NEAR(Centre().x, centre.x, 1e-9);
    EXPECT_NEAR(Centre().y, centre.y, 1e-9);
    EXPECT_EQ(Prompts().back(), kMsgChooseScale);  // offered again
  }
  EXPECT_EQ(ViewHistoryCount(), 0);
  const int32_t depth = Depth();
  Exit();
  EXPECT_EQ(Depth(), depth - 3);  // the key, the choice and the command
  // One entry for the whole command: the view before it.
  ASSERT_EQ(ViewHistoryCount(), 1);
  const ViewHistoryEntry e = ViewHistory().entries[0];
  EXPECT_EQ(Copy(e.index), 4);
  EXPECT_EQ(Copy(e.scale), 16);
  EXPECT_EQ(Copy(e.x), 100);
  EXPECT_EQ(Copy(e.y), 50);
}

TEST_F(ScaleChoiceTest, KeysOffTheListAndTheCurrentScaleChangeNothing) {
  mstate_result(kMenuToScale);
  for (int32_t key : {4, 6, 18}) {
    FnKey(key);
    EXPECT_EQ(Copy(ScaleTable.currentIndex), 4) << key;
    EXPECT_EQ(Copy(ScaleTable.cornerX), 100) << key;
    EXPECT_EQ(Prompts().back(), kMsgChooseScale) << key;
  }
  Exit();
  EXPECT_EQ(ViewHistoryCount(), 0);
}

TEST_F(ScaleChoiceTest, WithEighteenScalesShiftF8ChoosesTheLast) {
  List(18, 18);
  mstate_result(kMenuToScale);
  FnKey(18);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 18);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), 2.0);
}

// A damaged count offers the list's 18 entries at most, and entries without
// a scale are never taken.
TEST_F(ScaleChoiceTest, DamagedCountOffersOnlyTheTable) {
  List(3, 40);
  mstate_result(kMenuToScale);
  EXPECT_EQ(lbl_caption_get(18), "S18");
  FnKey(7);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 4);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), 16.0);
  FnKey(3);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 3);
  // A damaged current scale keeps the corner rather than dividing by it.
  ScaleTable.currentFactor = 0;
  const double cornerX = ScaleTable.cornerX;
  FnKey(2);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 2);
  EXPECT_EQ(Copy(ScaleTable.cornerX), cornerX);
}

}  // namespace
}  // namespace krvn::test

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/function_labels.h"
#include "edit2d/fence.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kCallerMenu = 4031;

// A caller that asks for a fence polygon and records what comes back.
struct Caller {
  uint8_t restart;
  Fence1058Request request;
};

class FenceTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    Script(kCallerMenu, sizeof(Caller), [this](uint8_t action, void* record, void*) {
      auto* c = static_cast<Caller*>(record);
      if (action == kActionCancel) return kResultDone;
      if (action == kActionEnter) {
        c->restart = restartOnEntry;
        c->request.count = countOnEntry;
      }
      if (action == kActionContinue) {
        results.push_back(c->request.result);
        const int32_t key = c->request.key;
        keys.push_back(key);
        counts.push_back(c->request.count);
        if (c->request.result == 2) return kResultDone;
        polygon.clear();
        for (int32_t i = 0; i < c->request.count; ++i) polygon.push_back(point{c->request.points[i]});
        if (stopAfterPolygon) return kResultDone;
      }
      int32_t next = kResultDone;
      menuSub1058(&c->restart, 0, "of the fence", &c->request, &next);
      return next;
    });
  }
  void Start() { mstate_result(kCallerMenu); }

  uint8_t restartOnEntry = 1;
  int32_t countOnEntry = 0;
  bool stopAfterPolygon = true;
  std::vector<uint8_t> results;
  std::vector<int32_t> keys;
  std::vector<int32_t> counts;
  std::vector<point> polygon;
};

TEST_F(FenceTest, AThirdPointOnTheFirstClosesAPolygonOfTwoPoints) {
  Start();
  Click(0, 0);
  Click(10, 0);
  Click(0, 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(counts[0], 2);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), -338);
}

TEST_F(FenceTest, ASecondPointEqualToTheFirstIsTakenWithoutAWord) {
  Start();
  Click(0, 0);
  Click(0, 0);
  Click(5, 5);
  EXPECT_TRUE(Errors().empty());
  Exit();  // three points always close
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(counts[0], 3);
}

TEST_F(FenceTest, CrossingSidesAndRepeatedPointsAreRefusedAndTheExitKeyCloses) {
  Start();
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  Click(0, 10);
  Click(5, -5);  // its side would cross side 1-2
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), -39);
  Click(10, 0);  // repeats point 2
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), -42);
  Key(kKeyShiftF1 + 6);  // back up to three points
  Exit();  // three points always close
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], 0);
  ASSERT_EQ(polygon.size(), 3u);
  EXPECT_EQ(polygon[2].x, 10.0);
  EXPECT_EQ(polygon[2].y, 10.0);
}

TEST_F(FenceTest, KeysWithNoPointsEndTheInputAndAFunctionKeyAlways) {
  Start();
  Exit();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], 2);
  EXPECT_EQ(keys[0], kKeyExitCode);
  Start();
  Click(1, 1);
  FnKey(3);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], 2);
  EXPECT_EQ(keys[1], kKeyF1 + 2);
  EXPECT_EQ(counts[1], 1) << "the point stays for the caller";
}

TEST_F(FenceTest, ACountFromOutsideTheRoomStartsANewPolygon) {
  restartOnEntry = 0;
  countOnEntry = 100000;
  Start();
  Click(0, 0);
  Click(4, 0);
  Click(4, 4);
  Exit();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(counts[0], 3);
}

// The prompt names the next point with its ordinal, the labels follow the
// count, and Shift+F8 starts the polygon again.
TEST_F(FenceTest, ThePromptCountsThePointsAndTheLabelsFollowTheCount) {
  setMessageTexts("KrvnWin3.Msg", {{36, "Pick the "}, {37, " point"}, {46, "*"}, {291, "."}, {292, "th st nd rd"}});
  Start();
  EXPECT_EQ(lbl_key_code(17), -95);
  EXPECT_EQ(lbl_key_code(20), 233);
  // Points on a parabola: no side crosses another.
  const struct {
    int points;
    const char* ordinal;
  } cases[] = {{0, "1st"}, {1, "2nd"}, {2, "3rd"}, {3, "4th"}, {10, "11th"}, {11, "12th"},
               {12, "13th"}, {19, "20th"}, {20, "21st"}, {21, "22nd"}, {22, "23rd"}};
  int placed = 0;
  for (const auto& c : cases) {
    for (; placed < c.points; ++placed) Click(placed, placed * placed / 10.0);
    const std::string shown = sink.line(platform::Panel::Message);
    EXPECT_EQ(shown, std::string("Pick the ") + c.ordinal + " pointof the fence.");
    if (c.points == 1) {
      EXPECT_EQ(lbl_key_code(17), -55);
    }
    if (c.points == 3) {
      EXPECT_EQ(lbl_key_code(18), 231);
      EXPECT_EQ(lbl_key_code(20), 257);
    }
  }
  FnKey(18);  // start again
  EXPECT_TRUE(results.empty());
  Click(0, 0);
  Click(4, 0);
  Click(4, 4);
  Exit();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], 0);
  ASSERT_EQ(polygon.size(), 3u);
  EXPECT_EQ(polygon[1].x, 4.0);
}

}  // namespace
}  // namespace krvn::test

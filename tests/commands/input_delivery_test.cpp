#include <cstring>

#include "commands/input_delivery.h"
#include "core/key_queue.h"
#include "display/view_window.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class InputDeliveryTest : public CommandTest {
 protected:
  // A state that waits on its own record and logs what each event put there.
  void Listening(int32_t menu = 100) {
    Script(menu, static_cast<int32_t>(sizeof(DrawAreaInput)), [this](uint8_t action, void* record, void*) {
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        DrawAreaInput in;
        std::memcpy(&in, record, sizeof in);
        got.push_back(in);
      }
      MState().next_args = record;
      return kResultWait;
    });
    mstate_result(menu);
  }
  std::vector<DrawAreaInput> got;
};

TEST(DrawAreaInputTest, PackedLayout) {
  DrawAreaInput in{1, 0x04030201, point{1.0, 2.0, 0.0}, 0x0d0c0b0a};
  uint8_t bytes[sizeof in];
  std::memcpy(bytes, &in, sizeof in);
  EXPECT_EQ(Hex(bytes, sizeof bytes),
            "01"
            "01020304"
            "000000000000f03f"
            "0000000000000040"
            "0000000000000000"
            "0a0b0c0d");
}

TEST(FunctionKeyTest, CodesGiveTheirKeyNumbers) {
  const struct {
    int32_t code;
    int32_t key;
  } cases[] = {{315, 1}, {324, 10}, {340, 11}, {349, 20}, {314, -1}, {325, -1}, {339, -1}, {350, -1}, {0, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(FnKeyConv(c.code), c.key) << c.code;
    EXPECT_EQ(isFnKey(c.code), c.key != -1) << c.code;
  }
}

TEST_F(InputDeliveryTest, EventCodesFillTheRequestHead) {
  Listening();
  const struct {
    int32_t value;
    int32_t code;
    uint8_t kind;
    int32_t storedValue;
  } cases[] = {
      {0, kEvClick, kInputPoint, 0},
      {7, kEvShiftClick, kInputPoint, 0},  // a point event never keeps a value
      {0, kEvCtrlShiftClick, kInputPoint, 0},
      {0, kEvAltClick, kInputPoint, 0},
      {0, kEvCtrlRightClick, kInputPoint, 0},
      {0, kEvCtrlClick, kInputPoint, 0},
      {0, kEvSnapPopup, kInputPoint, 0},
      {0, kEvInputFieldClick, kInputKey, kKeyInputFieldClick},
      {65, kEvKey, kInputKey, 65},
      {349, kEvCommand, kInputKey, 349},
      {99, kEvReserved, kInputKey, 0},
  };
  for (const auto& c : cases) {
    got.clear();
    cursor_point = point{12.5, 40.0, 0.0};
    DrawAreaEvent(c.value, c.code);
    ASSERT_EQ(got.size(), 1u) << c.code;
    EXPECT_EQ(Copy(got[0].kind), c.kind) << c.code;
    EXPECT_EQ(Copy(got[0].value), c.storedValue) << c.code;
    EXPECT_EQ(Copy(got[0].code), c.code);
    const point p = got[0].pt;
    EXPECT_EQ(p.x, 12.5) << c.code;  // the point is filled for key events too
    EXPECT_EQ(p.y, 40.0) << c.code;
  }
  EXPECT_EQ(surface->input_happened, 1);
}

TEST_F(InputDeliveryTest, NothingChangesWithoutAPendingRequestOrAReadyWindow) {
  Listening();
  const auto unchanged = [this](const char* what) {
    std::vector<uint8_t> arena(MStateArena(), MStateArena() + kMStateArenaSize);
    const CommandState before = MState();
    got.clear();
    Click(5, 5);
    DrawAreaEvent(65, kEvKey);
    EXPECT_TRUE(got.empty()) << what;
    EXPECT_EQ(std::memcmp(arena.data(), MStateArena(), arena.size()), 0) << what;
    EXPECT_EQ(std::memcmp(&before, &MState(), sizeof before), 0) << what;
  };
  void* pending = surface->pending_request;
  surface->pending_request = nullptr;
  unchanged("no request");
  surface->pending_request = pending;
  surface->ready_state = 1;
  unchanged("window not ready");
  surface->ready_state = 2;
  shell.sunShading = true;
  unchanged("sun shading loaded");
  shell.sunShading = false;
  SetActiveSurface(nullptr);
  unchanged("no drawing window");
  SetActiveSurface(surface.get());
  Click(5, 5);
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(InputDeliveryTest, CursorRefreshFillsTheRequestButCallsNoState) {
  Listening();
  DrawAreaEvent(kCodeCursorRefresh, kEvCommand);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(Copy(PendingInput().value), kCodeCursorRefresh);
}

TEST_F(InputDeliveryTest, WaitingArmsTheWindowAndResetsTheView) {
  Listening();
  cursor_point = point{1, 2, 3};
  view_window_set(10, 10, 20, 20);
  int32_t request = 0;
  const int refreshes = shell.refreshes;
  input_wait(&request);
  EXPECT_EQ(Pending(), &request);
  EXPECT_EQ(cursor_point.z, 0.0);
  EXPECT_EQ(surface->rect_selector, 1);
  EXPECT_EQ(view_window.max.x, 400.0);  // the view extents again
  EXPECT_EQ(shell.refreshes, refreshes + 1);
  // A locked view keeps its window.
  surface->view_lock = true;
  view_window_set(10, 10, 20, 20);
  input_wait(&request);
  EXPECT_EQ(view_window.max.x, 20.0);
}

TEST_F(InputDeliveryTest, CommandPathDeliversCodesAsKeysAtTheLastMousePoint) {
  Listening();
  cursor_point = point{7, 8, 0};
  DrawAreaEvent(kCodeCursorRefresh, kEvCommand);  // leaves (7, 8) in the request
  cursor_point = point{30, 40, 0};
  surface->last_mouse = point{-1, -1, 0};
  Key(4711);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Copy(got[0].kind), kInputKey);
  EXPECT_EQ(Copy(got[0].value), 4711);
  EXPECT_EQ(Copy(got[0].code), kEvCommand);
  // Without a mouse position the point stays as the last event left it.
  const point before = got[0].pt;
  EXPECT_NE(before.x, 30.0);
  surface->last_mouse = point{30, 40, 0};
  Key(4712);
  const point p = got[1].pt;
  EXPECT_EQ(p.x, 30.0);
  EXPECT_EQ(p.y, 40.0);
}

TEST_F(InputDeliveryTest, TheRunningCommandsOwnCodeNeverReachesIt) {
  Listening(100);
  Key(100);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(Menu(), 3);  // back at the root's page
}

TEST_F(InputDeliveryTest, QueuedKeysFollowAClickThroughDispatchKey) {
  Listening();
  Queue({65, 66});
  Click(1, 1);
  // The click, then the first queued key; the rest waits for a state that
  // takes keys one after another (menus 2 and 3).
  EXPECT_EQ(shell.dispatched, std::vector<int32_t>{65});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(Copy(got[1].value), 65);
  EXPECT_EQ(keyqueue_get(), 66);
}

TEST_F(InputDeliveryTest, KeysDrainWhileTheStateTakesKeysOneByOne) {
  Listening(2);
  Queue({66, 67});
  Key(65);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(Copy(got[2].value), 67);
}

TEST_F(InputDeliveryTest, TypedTextArrivesAsCharactersThenEnter) {
  Listening();
  Type("d1");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(Copy(got[0].value), 'd');
  EXPECT_EQ(Copy(got[1].value), '1');
  EXPECT_EQ(Copy(got[2].value), kKeyEnter);
  EXPECT_EQ(Copy(got[2].code), kEvKey);
}

TEST_F(InputDeliveryTest, EnteringByNumberLeavesTheResultToTheCaller) {
  Script(100, 4, [](uint8_t, void*, void*) { return 506; });
  int32_t n = 100;
  input_enter(n);
  EXPECT_EQ(n, 506);
  EXPECT_EQ(Menu(), 100);
  EXPECT_EQ(MState().next_action, kActionContinue);
}

TEST_F(InputDeliveryTest, KeyStateFollowsTheModifiers) {
  // No key is held in a headless run.
  EXPECT_FALSE(IsShiftDown());
  EXPECT_FALSE(IsCtrlAltDown());
  EXPECT_EQ(KeyDown(16), IsShiftDown());
  EXPECT_FALSE(KeyDown('A'));
}

}  // namespace
}  // namespace krvn::test

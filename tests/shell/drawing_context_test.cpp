#include <cstring>
#include <vector>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "display/drawing_surface.h"
#include "commands/drawing_context.h"
#include "shell/drawform.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t kRootMenu = 3;  // the pick of the key wait (11) of the root
constexpr int32_t kWaitingCommand = 535;  // key 1 of the root's second page

class DrawingContextTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    RegisterDrawingContext();
    ScriptWaiting(kWaitingCommand);
  }
  // Starts the command that waits for input.
  void StartCommand() {
    FnKey(20);
    FnKey(1);
    ASSERT_EQ(Menu(), kWaitingCommand);
  }
  std::vector<uint8_t> Arena() const { return {MStateArena(), MStateArena() + kMStateArenaSize}; }
};

TEST_F(DrawingContextTest, EachDrawingKeepsItsCommandStackAcrossASwitch) {
  StartCommand();
  const CommandState waiting = MState();
  const std::vector<uint8_t> arena = Arena();
  void* const request = Pending();
  ASSERT_NE(request, nullptr);
  const ValueListRecord values = ValueList2;
  TMDIVars first;
  SaveContext(first);

  // A second drawing becomes active, runs the command to its end and is
  // left at its root.
  DrawingSurface second(400, 300, 0xffffff);
  SetActiveSurface(&second);
  Ready();
  std::memset(&ValueList2, 0x5a, sizeof ValueList2);
  StartCommand();
  Exit();
  EXPECT_EQ(Menu(), kRootMenu);
  const int32_t rootDepth = Depth();
  TMDIVars other;
  SaveContext(other);

  // Back to the first: still waiting in its command, on the same request.
  SetActiveSurface(surface.get());
  ASSERT_TRUE(RestoreContext(first));
  EXPECT_EQ(Menu(), kWaitingCommand);
  EXPECT_EQ(Depth(), waiting.mstate_depth);
  EXPECT_EQ(MState().cur_record, waiting.cur_record);
  EXPECT_EQ(MState().mstate_top, waiting.mstate_top);
  EXPECT_TRUE(Arena() == arena);
  EXPECT_EQ(Pending(), request);
  EXPECT_EQ(std::memcmp(&ValueList2, &values, sizeof values), 0);

  // Its command still takes input and ends on the exit key.
  calls.clear();
  Exit();
  EXPECT_EQ(calls, (std::vector<StateCall>{{kWaitingCommand, kActionContinue}}));
  EXPECT_EQ(Menu(), kRootMenu);

  SetActiveSurface(&second);
  ASSERT_TRUE(RestoreContext(other));
  EXPECT_EQ(Menu(), kRootMenu);
  EXPECT_EQ(Depth(), rootDepth);
  SetActiveSurface(surface.get());
}

TEST_F(DrawingContextTest, AContextNeverSavedOrOfOtherBlocksLeavesTheGlobalsAlone) {
  StartCommand();
  const std::vector<uint8_t> arena = Arena();
  TMDIVars never;
  EXPECT_FALSE(never.saved());
  EXPECT_FALSE(RestoreContext(never));

  TMDIVars older;
  SaveContext(older);
  int32_t extra = 0;
  ASSERT_TRUE(RegisterContextGlobal(extra));
  EXPECT_FALSE(RestoreContext(older));
  EXPECT_EQ(Menu(), kWaitingCommand);
  EXPECT_TRUE(Arena() == arena);
}

TEST_F(DrawingContextTest, BlocksAreRegisteredOnce) {
  const size_t bytes = ContextBytes();
  EXPECT_GE(bytes, sizeof(CommandState) + static_cast<size_t>(kMStateArenaSize));
  RegisterDrawingContext();
  EXPECT_EQ(ContextBytes(), bytes);
  // A block inside one already registered would be copied twice.
  EXPECT_FALSE(RegisterContextBlock(MStateArena() + 16, 16));
  EXPECT_FALSE(RegisterContextBlock(nullptr, 4));
  EXPECT_EQ(ContextBytes(), bytes);
}

}  // namespace
}  // namespace krvn::test

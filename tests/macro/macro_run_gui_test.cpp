// The run-macro command in the real window: Shift+F9 on the root menu, the
// open dialog answered with a compiled macro that divides a real by zero
// after marking its source line; the error line names the fault with the
// line and the root menu comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_state.h"
#include "core/messages.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "platform/message_sink.h"
#include "shell/main_window.h"
#include "support/macro_assembler.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

using MacroRunGuiTest = RealWindowTest;

TEST_F(MacroRunGuiTest, ShiftF9RunsTheChosenMacroAndNamesItsDivisionByZero) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  settle();
  const std::vector<std::string> rootKeys = keyCaptions();
  // The root waits for its key in the escape-key state; the macro's end
  // comes back to that wait.
  const int32_t rootMenu = MState().cur_menu;
  const int32_t rootDepth = MState().mstate_depth;
  MacroAssembler a;
  a.Line(42).PushR(1.0f).PushR(0.0f).Op("op_divr").Op("op_halt");
  const std::string file = drawingFile("divide.kmc");
  a.Write(file);
  answerFileDialog(file);
  key(Qt::Key_F9, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error),
            "  " + msg_get(kEvmErrDivZero) + " 42");
  EXPECT_EQ(MState().cur_menu, rootMenu);
  EXPECT_EQ(MState().mstate_depth, rootDepth);
  EXPECT_EQ(keyCaptions(), rootKeys);
  EXPECT_FALSE(MacroActive());
}

}  // namespace
}  // namespace krvn::test

// The run-macro command in the real window: Shift+F9 on the root menu, the
// open dialog answered with a compiled macro that divides a real by zero
// after marking its source line; the error line names the fault with the
// line and the root menu comes back. A drawing that closes closes its
// macro, and a macro may keep the key buttons' hints hidden.
#include <gtest/gtest.h>

#include <QtGui/QHelpEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <string>
#include <vector>

#include "commands/command_state.h"
#include "core/messages.h"
#include "files/kv_loader_macro.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "shell/function_key_column.h"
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

TEST_F(MacroRunGuiTest, ClosingTheDrawingClosesItsMacro) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  settle();
  MacroAssembler a;
  a.Op("op_halt");
  const std::string file = drawingFile("open.kmc");
  a.Write(file);
  ASSERT_TRUE(evm_open(platform::FromNativePath(file)));
  menu("mClose");
  settle();
  EXPECT_EQ(window(), nullptr);
  EXPECT_FALSE(MacroActive());
  EXPECT_EQ(MacroImagesOpen(), 0);
}

TEST_F(MacroRunGuiTest, AMacroThatTurnsHintsOffKeepsTheKeyButtonsHintsHidden) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  settle();
  TColorSpeedButton* button = mainWindow().FunctionKeys()->Button(1);
  ASSERT_NE(button, nullptr);
  button->setToolTip(QStringLiteral("Move"));
  const auto hover = [button] {
    QToolTip::hideText();
    const QPoint at(2, 2);
    QHelpEvent e(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &e);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  MacroAssembler a;
  a.Op("op_halt");
  const std::string file = drawingFile("quiet.kmc");
  a.Write(file);
  ASSERT_TRUE(evm_open(platform::FromNativePath(file)));
  evm_sethints(false);
  EXPECT_EQ(hover(), "");
  evm_sethints(true);
  EXPECT_EQ(hover(), "Move");
  // Without a macro the switch does not matter.
  evm_sethints(false);
  evm_close();
  EXPECT_EQ(hover(), "Move");
  QToolTip::hideText();
  evm_sethints(true);
}

}  // namespace
}  // namespace krvn::test

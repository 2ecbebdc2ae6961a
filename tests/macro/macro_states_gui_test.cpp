// Macro input states and the 3D function-key menu in the real window: a
// macro started with Shift+F9 asks for an integer and makes it the current
// layer's colour; a macro shows the 3D menu's keys in the function-key
// column and Shift+F10 leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "macro/machine/fkey_menu3d.h"
#include "macro/machine/run_macro_command.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/macro_assembler.h"
#include "support/real_window.h"
#include "views3d/model_menus.h"

namespace krvn::test {
namespace {

constexpr int kSysvarSet = 45;

class MacroStatesGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Macro.kvd"), nullptr);
    gridSnapOff();
    settle();
  }
  static bool OnStack(int32_t menu) { return StateOnStack(menu); }
};

TEST_F(MacroStatesGuiTest, AnIntegerTypedForTheMacroColoursTheLayerAndTheNextLine) {
  MacroAssembler a;
  a.PushA(0x800).Op("getint").LdAbs(2, 0x800).Op(kSysvarSet).I16(2).I16(0).Op("op_halt");
  const std::string file = drawingFile("colour.kmc");
  a.Write(file);
  answerFileDialog(file);
  key(Qt::Key_F9, Qt::ShiftModifier);
  settle();
  ASSERT_TRUE(OnStack(2002));
  type("5");
  key(Qt::Key_Return);
  settle();
  EXPECT_FALSE(MacroActive());
  LyrRecord layer;
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), layer));
  EXPECT_EQ(+layer.color, 5);

  click(QPoint(300, 300));
  click(QPoint(450, 300));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  std::vector<EntRecord> lines;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntLine) lines.push_back(e);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(+lines[0].color, 5);
}

TEST_F(MacroStatesGuiTest, AMacroShowsTheThreeDMenuUntilShiftF10) {
  const std::vector<std::string> rootKeys = keyCaptions();
  // The macro enters the menu through the command table's entry 104.
  MacroAssembler a;
  a.Builtin(3, 104).Op("op_halt");
  const std::string file = drawingFile("menu3d.kmc");
  a.Write(file);
  answerFileDialog(file);
  key(Qt::Key_F9, Qt::ShiftModifier);
  settle();
  ASSERT_TRUE(OnStack(kMenuFkey3D));
  const std::vector<std::string> keys = keyCaptions();
  ASSERT_GE(keys.size(), 19u);
  EXPECT_EQ(keys[0], lbl_caption(22));
  EXPECT_EQ(keys[8], lbl_caption(-496));
  EXPECT_EQ(keys[18], lbl_caption(-49));
  EXPECT_TRUE(Edit3DMenuActive());

  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(OnStack(kMenuFkey3D));
  EXPECT_FALSE(Edit3DMenuActive());
  EXPECT_EQ(keyCaptions(), rootKeys);
}

}  // namespace
}  // namespace krvn::test

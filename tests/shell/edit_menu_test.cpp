#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "commands/command_state.h"
#include "shell/command_states.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "commands/drawing_context.h"
#include "shell/drawing_windows.h"
#include "shell/edit_commands.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

constexpr int32_t kKeyShiftF4 = 343;  // key 14: the kind-27 lines of the root's second page

// The real main window with one new drawing in its drawing window, the
// command states registered as at start-up.
class EditMenuTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetKeyInputTarget(nullptr);
    writeSupportFiles();
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    InstallDrawingWindowServices();
    main = std::make_unique<TfTalvex>();
    main->show();
    OpenDrawing(path("Lines.kvd"), "", true, false);
    window = FindDrawingWindow(path("Lines.kvd"));
    // The window's view is in force: its grid would snap these clicks
    // together.
    // (set up as the drawing was made: no step to undo)
    int32_t token = 0;
    UndoSuspend(GetCurrentUndoBuf(), token);
    LyrRecord layer;
    lyr_fetchcurr(layer);
    layer.sflag1 = 0;
    lyr_put(layer);
    UndoResume(GetCurrentUndoBuf(), token);
    cursor_settings();
  }
  void TearDown() override {
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    main.reset();
    RemoveDrawingWindowServices();
    FreeFileCompressor();
    ShellTest::TearDown();
  }
  // A click at a point of the drawing, as the drawing window delivers it.
  static void Click(double x, double y) {
    cursor_point_raw = point{x, y, 0.0};
    cursor_snap();
    DrawAreaEvent(0, kEvClick);
  }
  // The last entity of the current layer.
  static lgl_addr LastEntity() {
    LyrRecord lyr;
    EXPECT_TRUE(lyr_get(SavevarCurrentLayer(), lyr));
    return lyr.entlast;
  }
  // How many of the drawn lines the drawing holds (read without a walk,
  // which would mark the layer's group end).
  int Lines() const {
    int n = 0;
    for (const lgl_addr at : lines) {
      EntRecord e;
      if (ent_get(e, at, false) && e.kind == kEntConstLine) ++n;
    }
    return n;
  }
  std::vector<lgl_addr> lines;
  QAction* Item(const char* name) const { return main->FindMenuItem(name, false); }
  // Opens a top-level menu as the user does, which runs its refresh.
  void Open(const char* name) const { Q_EMIT Item(name)->menu()->aboutToShow(); }

  std::unique_ptr<TfTalvex> main;
  TDrawform* window = nullptr;
};

TEST_F(EditMenuTest, UndoAndRedoFromTheEditMenuFollowTheBuffer) {
  ASSERT_NE(window, nullptr);
  QAction* undo = Item("mEditUndo");
  QAction* redo = Item("mEditRedo");
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  DispatchKey(kKeyExitCode);  // the root's second page
  DispatchKey(kKeyShiftF4);   // two-point lines
  Click(0.0, 0.0);
  Click(100.0, 0.0);
  lines.push_back(LastEntity());
  Click(0.0, 50.0);
  Click(100.0, 50.0);
  lines.push_back(LastEntity());
  ASSERT_EQ(Lines(), 2);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  undo->trigger();
  EXPECT_EQ(Lines(), 1);
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_TRUE(undo->isEnabled());  // the first line can still go

  redo->trigger();
  EXPECT_EQ(Lines(), 2);
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_TRUE(undo->isEnabled());

  // Opening the menu shows the buffer as it is, whatever the items showed.
  undo->setEnabled(false);
  redo->setEnabled(true);
  Open("mEdit");
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  undo->trigger();
  undo->trigger();
  EXPECT_EQ(Lines(), 0);
  EXPECT_FALSE(undo->isEnabled());
  // A disabled item that is triggered anyway leaves the drawing alone.
  undo->trigger();
  EXPECT_EQ(Lines(), 0);
}

TEST_F(EditMenuTest, ItemsLightUpWhenTheirCommandHasAState) {
  ASSERT_NE(window, nullptr);
  const auto waiting = [](int32_t, uint8_t action, void** record, void**) -> int32_t {
    if (action == kActionSize) {
      MState().local_size = static_cast<int32_t>(sizeof(DrawAreaInput));
      return 0;
    }
    if (action != kActionEnter) return 0;  // any input ends it
    MState().next_args = *record;
    return kResultWait;
  };
  // Templates (menu 400) and the search (4031) are not in the program.
  RegisterStateProc(4031, nullptr);
  Open("mEdit");
  EXPECT_FALSE(Item("mSearchReplace")->isEnabled());
  EXPECT_FALSE(Item("mEditCut")->isEnabled());  // the clipboard is not built
  ASSERT_TRUE(RegisterStateProc(4031, waiting));
  Open("mEdit");
  EXPECT_TRUE(Item("mSearchReplace")->isEnabled());
  // The dialog command item runs its command through the waiting root.
  Item("mSearchReplace")->trigger();
  EXPECT_EQ(MState().cur_menu, 4031);
  DispatchKey(kKeyExitCode);

  // A key item follows the menus its key sequence reaches: the 2-point arc
  // goes through the Curves menu to menu 361.
  RegisterStateProc(360, nullptr);
  RegisterStateProc(361, nullptr);
  Open("mCreate");
  EXPECT_FALSE(Item("m2ptArc2d")->isEnabled());
  ASSERT_TRUE(RegisterStateProc(360, waiting));
  Open("mCreate");
  EXPECT_FALSE(Item("m2ptArc2d")->isEnabled());
  ASSERT_TRUE(RegisterStateProc(361, waiting));
  Open("mCreate");
  EXPECT_TRUE(Item("m2ptArc2d")->isEnabled());
  // A code the key handler acts on by itself is always there; one whose
  // command it does not have is not.
  EXPECT_TRUE(Item("mLine")->isEnabled());
  EXPECT_FALSE(Item("mCurvData")->isEnabled());
  EXPECT_TRUE(Item("msurface4EdgeParallelgm")->isEnabled());  // its sequence starts the inclined polygons
  Open("mInsert");
  EXPECT_FALSE(Item("mInsertStamp")->isEnabled());
}

}  // namespace
}  // namespace krvn

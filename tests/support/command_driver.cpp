#include "support/command_driver.h"

#include <cstring>

#include "shell/command_states.h"
#include "commands/cursor_snap.h"
#include "commands/input_field.h"
#include "commands/pick_state.h"
#include "core/key_queue.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/view_window.h"
#include "files/new_drawing.h"
#include "shell/dynamic_snap_services.h"

namespace krvn::test {

CommandTest* CommandTest::current_ = nullptr;

void CommandTest::SetUp() {
  DrawingTest::SetUp();
  if (HasFatalFailure()) return;
  // Page 0 is the header's, as in every drawing a window holds: the
  // window's commit writes the header over the whole page, and would write
  // it over a record put there.
  ReserveHeaderPage(&space);
  UseDefaultProps();
  layer = UseLayer();
  UseUndo();
  surface = std::make_unique<DrawingSurface>(400, 300, 0xffffff);
  SetActiveSurface(surface.get());
  view_window_set(0, 0, 400, 300);
  view_clip_select(1);
  view_setup();
  SetCommandShellServices(&shell);
  InstallShellPickServices();
  RegisterCommandStates();
  current_ = this;
  Ready();
}

void CommandTest::TearDown() {
  current_ = nullptr;
  SetCommandShellServices(nullptr);
  SetPickServices(nullptr);
  SetActiveSurface(nullptr);
  surface.reset();
  DrawingTest::TearDown();
}

void CommandTest::Ready() {
  mstate_clear();
  setcallflag(1);
  menu_enter(0);
  DrawAreaEvent(kCodeRefresh, kEvCommand);
}

int32_t CommandTest::ScriptedProc(int32_t menu, uint8_t action, void** record, void** args) {
  CommandTest* t = current_;
  auto it = t->scripts_.find(menu);
  if (action == kActionSize) {
    MState().local_size = it->second.size;
    return 0;
  }
  t->calls.push_back({menu, action});
  return it->second.script(action, *record, *args);
}

void CommandTest::Script(int32_t menu, int32_t size, StateScript script) {
  scripts_[menu] = Scripted{size, std::move(script)};
  ASSERT_TRUE(RegisterStateProc(menu, &ScriptedProc)) << menu << " is not a number of the dispatch table";
}

void CommandTest::ScriptWaiting(int32_t menu, int32_t endKey) {
  Script(menu, static_cast<int32_t>(sizeof(DrawAreaInput)), [endKey](uint8_t action, void* record, void*) {
    if (action == kActionCancel) return kResultDone;
    if (action == kActionContinue) {
      DrawAreaInput in;
      std::memcpy(&in, record, sizeof in);
      if (in.kind == kInputKey && in.value == endKey) return kResultDone;
    }
    MState().next_args = record;
    return kResultWait;
  });
}

void CommandTest::Click(double x, double y, int32_t code) {
  cursor_point = point{x, y, 0.0};
  cursor_point_raw = cursor_point;
  surface->last_mouse = cursor_point;
  DrawAreaEvent(0, code);
}

void CommandTest::Key(int32_t code) { CommandShell().DispatchKey(code); }

void CommandTest::Type(const std::string& text) {
  for (unsigned char c : text) DrawAreaEvent(c, kEvKey);
  DrawAreaEvent(kKeyEnter, kEvKey);
}

void CommandTest::TypeInField(const std::string& text) {
  TheInputField().SetText(text);
  input_field_keypress(kKeyEnter);
}

std::vector<EntRecord> CommandTest::Stored() { return StoredEntities(); }

void CommandTest::Queue(std::initializer_list<int32_t> keys) {
  for (int32_t k : keys) keyqueue_put(k);
}

// ---- mouse moves ----
point CommandTest::Move(double x, double y) {
  cursor_point_raw = point{x, y, cursor_point_raw.z};
  cursor_snap();
  surface->last_mouse = cursor_point_raw;
  drag_preview_hide();
  drag_preview_show(cursor_point);
  return cursor_point;
}
// ---- end of mouse moves ----

DrawAreaInput CommandTest::PendingInput() const {
  DrawAreaInput in{};
  if (surface->pending_request) std::memcpy(&in, surface->pending_request, sizeof in);
  return in;
}


bool StateOnStack(int32_t menu) {
  if (MState().cur_menu == menu) return true;
  int32_t frame = MState().mstate_frame;
  for (int32_t i = 0; i < MState().mstate_depth; ++i) {
    MStateHeader h;
    std::memcpy(&h, MStateArena() + frame, sizeof h);
    if (h.prev_menu == menu) return true;
    frame = h.prev_frame;
  }
  return false;
}

}  // namespace krvn::test

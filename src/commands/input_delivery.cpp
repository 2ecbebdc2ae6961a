#include "commands/input_delivery.h"

#include <cstring>
#include <exception>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_text_mode.h"
#include "commands/shell_services.h"
#include "commands/state_machine.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/pick_cursor.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "display/view_split.h"
#include "platform/virtual_keys.h"

namespace krvn {

point cursor_point{0.0, 0.0, 0.0};
point cursor_point_raw{0.0, 0.0, 0.0};

namespace {

InputGlobals g_input;
// On at start and after every reset.
bool g_normalInput = true;

void ResetInputDelivery() {
  g_input = InputGlobals{};
  g_normalInput = true;
  cursor_point = point{0.0, 0.0, 0.0};
  cursor_point_raw = point{0.0, 0.0, 0.0};
}
KRVN_GLOBAL_RESET(&ResetInputDelivery);

void WriteInput(void* request, uint8_t kind, int32_t value, const point& pt, int32_t code) {
  const DrawAreaInput in{kind, value, pt, code};
  std::memcpy(request, &in, sizeof in);
}

void SetRequestPoint(void* request, const point& pt) {
  std::memcpy(static_cast<uint8_t*>(request) + offsetof(DrawAreaInput, pt), &pt, sizeof pt);
}

void SelectSavedRect(const DrawingSurface& w) {
  // Split, the drawing keeps its scale from the whole window (input) to its
  // own part.
  if (w.split) view_clip_select_keep(w.rect_selector);
  else view_clip_select(w.rect_selector);
  view_setup();
}

// A fault that reached the event entry: it is shown on the error line
// unless it was shown when raised, the stack goes back to the root, and the
// program goes on. A root that fails to enter leaves the stack empty rather
// than failing again here.
void Recover(const std::string& text, bool shown) {
  if (!shown) wrterr(text, true);
  try {
    mstate_reset();
  } catch (const std::exception&) {
    mstate_clear();
  }
}

template <typename F>
void Guarded(F&& deliver) {
  try {
    deliver();
  } catch (const EKorvaneInvalidOperation& e) {
    Recover(e.Text(), e.Shown());
  } catch (const std::exception& e) {
    Recover(e.what(), false);
  }
}

void DeliverEvent(int32_t value, int32_t code) {
  if (!IsDrawingWindowActive()) return;
  CommandShell().MultiviewCheck();
  DrawingSurface& w = *ActiveSurface();
  if (!w.pending_request) return;
  if (code == kEvKey || code == kEvCommand)
    WriteInput(w.pending_request, kInputKey, value, cursor_point, code);
  else if (code == kEvReserved)
    WriteInput(w.pending_request, kInputKey, 0, cursor_point, code);
  else if (code == kEvInputFieldClick)
    WriteInput(w.pending_request, kInputKey, kKeyInputFieldClick, cursor_point, code);
  else
    WriteInput(w.pending_request, kInputPoint, 0, cursor_point, code);
  pick_cursor_note(cursor_point, cursor_point_raw);
  w.input_happened = 1;
  SelectSavedRect(w);
  if (ActiveAddrSpace() && numlayer() > 0 && value != kCodeCursorRefresh) {
    clrerr();
    CommandState& s = MState();
    mstate_result(menu_dispatch(s.cur_menu, s.next_action));
  }
  if (keyqueue_haskeys()) CommandShell().DispatchKey(keyqueue_get());
}

// The cursor from the last mouse position, as a code's event carries it.
void CursorFromMouse(DrawingSurface& w) {
  if (w.last_mouse.x == -1.0 || w.last_mouse.y == -1.0) return;
  cursor_point_raw.x = w.last_mouse.x;
  cursor_point_raw.y = w.last_mouse.y;
  cursor_snap();
  pick_cursor_note(cursor_point, cursor_point_raw);
}

void DeliverCommand(int32_t& code) {
  CommandState& s = MState();
  DrawingSurface* w = ActiveSurface();
  if (w && w->pending_request) {
    if (w->last_mouse.x != -1.0 && w->last_mouse.y != -1.0) {
      CursorFromMouse(*w);
      SetRequestPoint(w->pending_request, cursor_point);
    }
    DrawAreaInput in;
    std::memcpy(&in, w->pending_request, sizeof in);
    const point pt = in.pt;
    WriteInput(w->pending_request, kInputKey, code, pt, kEvCommand);
  }
  if (w) SelectSavedRect(*w);
  if (code == s.cur_menu) {
    input_unwind(code);
    return;
  }
  code = menu_dispatch(s.cur_menu, s.next_action);
  mstate_result_cmd(code);
}

}  // namespace

int32_t FnKeyConv(int32_t code) {
  if (code >= kKeyF1 && code <= kKeyF10) return code - kKeyF1 + 1;
  if (code >= kKeyShiftF1 && code <= kKeyExitCode) return code - kKeyShiftF1 + 11;
  return -1;
}

bool isFnKey(int32_t code) { return FnKeyConv(code) != -1; }

InputGlobals& InputState() { return g_input; }

bool IsDrawingWindowActive() {
  const DrawingSurface* w = ActiveSurface();
  return w && w->ready_state == 2 && !CommandShell().SunShadingLoaded();
}

void input_wait(void* request) {
  if (!IsDrawingWindowActive()) return;
  // Stamps show the moment and the drawing of the last wait.
  Plotting().RefreshPlotStamps();
  DrawingSurface& w = *ActiveSurface();
  w.pending_request = request;
  cursor_point.z = 0.0;
  cursor_point_raw.z = 0.0;
  w.rect_selector = draw_rects.active;
  if (!w.view_lock) {
    if (w.split) {
      // The whole window at the drawing's scale: the cursor reaches the
      // strip right of the drawing in the same drawing units.
      view_clip_select_keep(1);
      view_setup();
    } else {
      view_clip_select(1);
      view_window_set(ScreenBox.left, ScreenBox.bottom, ScreenBox.right, ScreenBox.top);
    }
  }
  // Later: while a text-preview font flag is set its font is looked up in the
  // font cache.
  cursor_settings();
  input_refresh();
  // Every wait for input ends an undo step: what the command changed since
  // the last wait undoes as one.
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) {
    undo->AddStop();
    undo->UpdateMenus();
  }
}

void DrawAreaEvent(int32_t value, int32_t code, int32_t, int32_t, int32_t, int32_t) {
  Guarded([&] { DeliverEvent(value, code); });
}

void input_cmd(int32_t& code) {
  Guarded([&] { DeliverCommand(code); });
}

void input_cmd_guarded(const std::function<void()>& deliver) {
  Guarded([&] {
    if (DrawingSurface* w = ActiveSurface()) {
      CursorFromMouse(*w);
      SelectSavedRect(*w);
    }
    deliver();
  });
}

void input_enter(int32_t& number) {
  CommandState& s = MState();
  const int32_t size = mstate_size(number);
  void* record = nullptr;
  if (!mstate_push(size, record)) {
    // The reset has entered the root; a result of its own is not the
    // caller's to act on.
    mstate_reset();
    number = -1;
    return;
  }
  s.cur_record = record;
  s.cur_menu = number;
  s.next_action = kActionEnter;
  number = menu_dispatch(s.cur_menu, kActionEnter);
}

void input_refresh() {
  CommandShell().InputRefresh();
  MyBitBlast();
  // Later: the context toolbar follows here.
  // The copy took the preview and the reference marker off the window image.
  Cursor().marker_shown = 0;
  Cursor().preview_shown = 0;
  ref_marker_draw(1);
}

void clear_preview_requests() {
  g_input.text_preview_font1 = 0;
  g_input.text_preview_font2 = 0;
  CursorGlobals& c = Cursor();
  c.rubber_line = 0;
  c.rubber_box = 0;
  c.preview_colour = 0;
  c.preview_ltype = 0;
  c.preview_spacing = 0.0;
  drag_mode = 0;
  drag_text_mode = 0;
  // Later: the database's batch flag is cleared here.
}

bool IsShiftDown() { return platform::KeyboardModifiersNow() & platform::kModShift; }
bool IsCtrlDown() { return platform::KeyboardModifiersNow() & platform::kModCtrl; }
bool IsAltDown() { return platform::KeyboardModifiersNow() & platform::kModAlt; }
bool IsCtrlAltDown() { return IsCtrlDown() && IsAltDown(); }

bool KeyDown(int32_t virtualKey) {
  switch (virtualKey) {
    case platform::kVkShift:
      return IsShiftDown();
    case platform::kVkControl:
      return IsCtrlDown();
    case platform::kVkMenu:
      return IsAltDown();
    default:
      return false;
  }
}

bool WheelPanMode(bool pageKeys) {
  const bool previous = !g_normalInput;
  g_normalInput = !pageKeys;
  return previous;
}

bool NormalInputMode() { return g_normalInput; }

}  // namespace krvn

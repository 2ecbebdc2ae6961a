#include "commands/state_machine.h"

#include <array>
#include <cstring>
#include <string>

#include "commands/dispatch_table.h"
#include "commands/input_delivery.h"
#include "commands/shell_services.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "display/view_split.h"
#include "database/db_errors.h"
#include "database/export_registry.h"
#include "platform/dialogs.h"
#include "platform/shared_library.h"

namespace krvn {

namespace {

constexpr int32_t kHeaderSize = static_cast<int32_t>(sizeof(MStateHeader));
static_assert(kHeaderSize % 8 == 0);

// Procedures by number: the single numbers of the table live below 10000;
// the macro library's range is dispatched through its "Main".
constexpr int32_t kProcSlots = 10000;
std::array<StateProc, kProcSlots> g_procs{};
void* g_macro_lib = nullptr;

void ResetStateMachine() {
  g_procs.fill(nullptr);
  g_macro_lib = nullptr;
}
KRVN_GLOBAL_RESET(&ResetStateMachine);

MStateHeader ReadHeader(int32_t offset) {
  MStateHeader h;
  std::memcpy(&h, MStateArena() + offset, sizeof h);
  return h;
}

void WriteHeader(int32_t offset, const MStateHeader& h) { std::memcpy(MStateArena() + offset, &h, sizeof h); }

void ShowNoState(int32_t menu) {
  std::string text = std::to_string(menu);
  strappend(text, kShortMax, kNoStateText);
  wrterr(text, true);
}

int32_t DispatchMacroLib(int32_t menu, uint8_t action) {
  CommandState& s = MState();
  if (!g_macro_lib) return 0;
  // Looked up on every call: the library may change between calls.
  auto main = reinterpret_cast<MacroMainFn>(platform::SharedLibrary::SymbolIn(g_macro_lib, "Main"));
  if (!main) return menu_fallback(menu, action, s.cur_record, s.cur_args);
  return main(menu, action, s.cur_record, s.cur_args);
}

// How a result chain was started: the command path (input_cmd) closes the
// program directly when the root itself ends.
enum class Path { Event, Command };

void ApplyResult(int32_t r, Path path);

void EnterMenu(int32_t menu, Path path) {
  CommandState& s = MState();
  const int32_t size = mstate_size(menu);
  void* record = nullptr;
  if (!mstate_push(size, record)) {
    // The reset has entered the root already; dispatching again would enter
    // it a second time.
    mstate_reset();
    return;
  }
  s.cur_record = record;
  s.cur_menu = menu;
  s.next_action = kActionEnter;
  ApplyResult(menu_dispatch(s.cur_menu, kActionEnter), path);
}

// The root itself ended through the command path: the main window's close
// handler decides; when the window stays, the root is pushed again and the
// stack unwound, which enters it afresh.
void RootEndedOnCommandPath() {
  CommandShellServices& shell = CommandShell();
  if (shell.MainFormClose()) {
    shell.Terminate();
    return;
  }
  CommandState& s = MState();
  void* record = nullptr;
  if (mstate_push(mstate_size(0), record)) {
    s.cur_record = record;
    s.cur_menu = 0;
  }
  int32_t code = 0;
  input_unwind(code);
}

void ApplyDone(Path path) {
  CommandState& s = MState();
  if (s.mstate_depth > 0) mstate_pop(s.cur_record);
  if (s.mstate_depth > 0) {
    ApplyResult(menu_dispatch(s.cur_menu, kActionContinue), path);
    return;
  }
  if (path == Path::Command) {
    RootEndedOnCommandPath();
    return;
  }
  // The stack is empty. Only root modes 0 and 1 let the program close; in
  // every other mode, and when the main window stays open, the root comes
  // back as the bottom frame: nothing may pop below it.
  if ((s.root_mode == 0 || s.root_mode == 1) && CommandShell().CloseMainWindow()) return;
  mstate_reset();
}

void ApplyResult(int32_t r, Path path) {
  CommandState& s = MState();
  if (r == kResultWait) {
    input_wait(s.next_args);
  } else if (r == kResultDone) {
    ApplyDone(path);
  } else if (r == kResultAgain) {
    ApplyResult(menu_dispatch(s.cur_menu, kActionContinue), path);
  } else if (r == kResultPopWait) {
    mstate_pop(s.cur_record);
    if (ActiveSurface() && ActiveSurface()->split) view_clip_select_keep(2);
    input_wait(s.next_args);
  } else if (r == kResultAbort) {
    mstate_reset();
  } else if (r > 1) {
    EnterMenu(r, path);
  }
}

}  // namespace

bool RegisterStateProc(int32_t menu, StateProc proc) {
  if (menu < 0 || menu >= kProcSlots || DispatchOwner(menu) == StateOwner::None) return false;
  g_procs[static_cast<size_t>(menu)] = proc;
  return true;
}

StateProc RegisteredStateProc(int32_t menu) {
  return menu >= 0 && menu < kProcSlots ? g_procs[static_cast<size_t>(menu)] : nullptr;
}

int32_t menu_dispatch(int32_t menu, uint8_t action) {
  CommandState& s = MState();
  CommandShellServices& shell = CommandShell();
  shell.MenuWindowUpdate(true);
  int32_t result = 0;
  try {
    if (menu >= kMacroLibFirst && menu <= kMacroLibLast) {
      result = DispatchMacroLib(menu, action);
    } else if (StateProc proc = RegisteredStateProc(menu)) {
      result = proc(menu, action, &s.cur_record, &s.cur_args);
    } else {
      ShowNoState(menu);
    }
  } catch (...) {
    shell.MenuWindowUpdate(false);
    throw;
  }
  if (action == kActionEnter) s.next_action = kActionContinue;
  menu_ctxbar(menu);
  shell.MenuWindowUpdate(false);
  return result;
}

void menu_enter(int32_t menu) { EnterMenu(menu, Path::Event); }

void mstate_result(int32_t result) { ApplyResult(result, Path::Event); }

void mstate_result_cmd(int32_t result) { ApplyResult(result, Path::Command); }

int32_t mstate_size(int32_t menu) {
  menu_dispatch(menu, kActionSize);
  return MState().local_size;
}

bool mstate_push(int32_t size, void*& record) {
  CommandState& s = MState();
  // A size that a macro library reports is outside data: a negative one
  // counts as an empty record.
  const int64_t wanted = size < 0 ? 0 : size;
  // Records hold native pointers and reals: with the header's 16 bytes,
  // frames of whole 8-byte units keep every record aligned for them (the
  // 4-byte units of 32-bit records left them misaligned).
  const int64_t rounded = (wanted + 7) / 8 * 8;
  if (s.mstate_top & 1) raise_dberr(kDbErrStatePushOdd);
  if (s.mstate_top + rounded + kHeaderSize > kMStateArenaSize) {
    wrterri(kMsgStackOverflow, true);
    return false;
  }
  ++s.mstate_depth;
  WriteHeader(s.mstate_top, MStateHeader{s.cur_menu, s.cur_args, s.mstate_frame});
  s.cur_args = s.next_args;
  s.mstate_frame = s.mstate_top;
  s.mstate_top += kHeaderSize;
  record = MStateArena() + s.mstate_top;
  s.mstate_top += static_cast<int32_t>(rounded);
  std::memset(record, 0, static_cast<size_t>(wanted));
  return true;
}

void mstate_pop(void*& record) {
  CommandState& s = MState();
  // The bottom frame's header holds what the stack had before anything was
  // pushed; there is nothing below it to read.
  if (s.mstate_depth <= 0) return;
  --s.mstate_depth;
  if (s.mstate_frame & 1) raise_dberr(kDbErrStatePopOdd);
  if (s.mstate_frame < 0 || s.mstate_frame > kMStateArenaSize - kHeaderSize) raise_dberr(kDbErrStatePopRange);
  s.mstate_top = s.mstate_frame;
  const MStateHeader h = ReadHeader(s.mstate_frame);
  s.cur_menu = h.prev_menu;
  s.cur_args = h.prev_args;
  s.mstate_frame = h.prev_frame;
  record = MStateArena() + mstate_record_offset();
}

bool mstate_frame_below(int32_t below, int32_t& menu, int32_t& recordOffset) {
  const CommandState& s = MState();
  if (below < 0 || below >= s.mstate_depth) return false;
  menu = s.cur_menu;
  int32_t frame = s.mstate_frame;
  for (int32_t i = 0; i < below; ++i) {
    const MStateHeader h = ReadHeader(frame);
    menu = h.prev_menu;
    frame = h.prev_frame;
    if (frame < 0 || frame > kMStateArenaSize - kHeaderSize) return false;
  }
  recordOffset = frame + kHeaderSize;
  return true;
}

void mstate_clear() {
  CommandState& s = MState();
  s.mstate_top = 0;
  s.mstate_depth = 0;
  s.mstate_frame = 0;
  s.cur_menu = kNoMenu;
  // Later: the Identify command's remembered index is forgotten here.
}

void mstate_reset() {
  CommandState& s = MState();
  mstate_clear();
  // Later: the preview tool window is hidden here (preview mode 0).
  s.next_action = kActionEnter;
  menu_enter(0);
  s.cmd_active = 0;
}

void input_unwind(int32_t& code) {
  CommandState& s = MState();
  while (s.mstate_depth != 0) {
    code = menu_dispatch(s.cur_menu, kActionCancel);
    mstate_pop(s.cur_record);
  }
  mstate_clear();
  clear_preview_requests();
  setcallflag(1);
  menu_enter(0);
  if (keyqueue_haskeys()) {
    code = keyqueue_get();
    input_cmd(code);
  }
}

int32_t menu_ctxbar_toolbar(int32_t menu) {
  struct Pair {
    int32_t menu;
    int32_t toolbar;
  };
  static constexpr Pair kToolbars[] = {
      {0, 1},       {16, 68},     {100, 32},    {200, 29},    {250, 20},    {300, 30},    {330, 36},
      {351, 27},    {360, 19},    {392, 17},    {393, 16},    {394, 15},    {400, 26},    {500, 2},
      {501, 3},     {507, 33},    {510, 21},    {512, 37},    {515, 35},    {516, 4},     {517, 7},
      {518, 5},     {519, 25},    {533, 12},    {535, 23},    {538, 38},    {539, 18},    {540, 10},
      {549, 34},    {550, 31},    {560, 28},    {561, 13},    {562, 11},    {563, 6},     {565, 9},
      {566, 8},     {1001, 52},   {1006, 24},   {1009, 53},   {1013, 57},   {1014, 55},   {1016, 58},
      {1017, 59},   {1019, 61},   {1020, 63},   {1021, 62},   {1022, 65},   {1024, 48},   {1026, 45},
      {1027, 39},   {1028, 40},   {1029, 41},   {1030, 44},   {1031, 46},   {1032, 47},   {1033, 49},
      {1036, 60},   {1041, 64},   {1044, 42},   {1045, 43},   {1063, 22},   {1064, 67},   {1066, 54},
      {1067, 56},   {1072, 66},   {1127, 51},   {4004, 70},   {4015, 71},   {4200, 72},   {5011, 50},
  };
  // The walls menu has a toolbar of its own while walls are drawn as smart
  // walls; that switch belongs to the architectural objects, not built yet.
  if (menu == 390) return 14;
  for (const Pair& p : kToolbars)
    if (p.menu == menu) return p.toolbar;
  return 0;
}

void menu_ctxbar(int32_t menu) {
  CommandState& s = MState();
  if (s.next_action != kActionEnter && s.next_action != kActionContinue) return;
  const int32_t toolbar = menu_ctxbar_toolbar(menu);
  // The toolbars themselves come later; the number chosen is kept for them.
  if (toolbar != 0) s.ctx_toolbar = toolbar;
  if (menu == 0 || menu == 6 || menu == 1063 || menu == 6000)
    s.cmd_active = 0;
  else if (toolbar > 1 || menu > 15)
    s.cmd_active = 1;
}

void setcallflag(uint8_t flag) { MState().call_flag = flag; }

void SetArgs(void* args) {
  if (!args) {
    platform::ShowMessageDialog(kNilArgsText, platform::kMtError, platform::kMbOK);
    return;
  }
  MState().next_args = args;
}

void SetLocalSize(int32_t size) { MState().local_size = size; }

int32_t menu_fallback(int32_t /*menu*/, uint8_t action, void* /*record*/, void* /*args*/) {
  if (action == kActionSize) MState().local_size = 2;
  return 0;
}

void* macro_lib_handle() { return g_macro_lib; }
void set_macro_lib_handle(void* handle) { g_macro_lib = handle; }

void RegisterStateMachineExports() {
  KRVN_REGISTER_EXPORT("SetArgs", &SetArgs, "void SetArgs(void* args)");
  KRVN_REGISTER_EXPORT("SetLocalSize", &SetLocalSize, "void SetLocalSize(int32_t size)");
}

}  // namespace krvn

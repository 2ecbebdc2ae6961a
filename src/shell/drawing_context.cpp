#include "shell/drawing_context.h"

#include <cstring>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "display/line_output.h"
#include "commands/selection.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shading/quick/qs_settings.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

struct Block {
  std::byte* data;
  size_t size;
};

std::vector<Block>& Blocks() {
  static std::vector<Block> blocks;
  return blocks;
}

size_t g_bytes = 0;

KRVN_GLOBAL_RESET([] {
  Blocks().clear();
  g_bytes = 0;
});

}  // namespace

bool RegisterContextBlock(void* data, size_t size) {
  if (data == nullptr || size == 0) return false;
  auto* begin = static_cast<std::byte*>(data);
  for (const Block& b : Blocks()) {
    if (b.data == begin && b.size == size) return true;
    if (begin < b.data + b.size && b.data < begin + size) return false;
  }
  Blocks().push_back({begin, size});
  g_bytes += size;
  return true;
}

size_t ContextBytes() { return g_bytes; }

void SaveContext(TMDIVars& vars) {
  vars.bytes_.resize(g_bytes);
  vars.savedEmpty_ = g_bytes == 0;
  size_t at = 0;
  for (const Block& b : Blocks()) {
    std::memcpy(vars.bytes_.data() + at, b.data, b.size);
    at += b.size;
  }
  vars.prevSel_ = PrevSelSnapshot();
}

bool RestoreContext(const TMDIVars& vars) {
  if (!vars.saved() || vars.bytes_.size() != g_bytes) return false;
  size_t at = 0;
  for (const Block& b : Blocks()) {
    std::memcpy(b.data, vars.bytes_.data() + at, b.size);
    at += b.size;
  }
  PrevSelRestore(vars.prevSel_);
  return true;
}

void RegisterDrawingContext() {
  // The cursor points and the input flags of the commands.
  RegisterContextGlobal(cursor_point_raw);
  RegisterContextGlobal(cursor_point);
  RegisterContextGlobal(InputState());
  RegisterContextGlobal(drag_mode);
  // The command-state stack: the record and the whole arena it points into.
  RegisterContextGlobal(MState());
  RegisterContextBlock(MStateArena(), kMStateArenaSize);
  // The drawing's settings records.
  RegisterContextGlobal(Savevar);
  RegisterContextGlobal(Sv);
  RegisterContextGlobal(ValueList1);
  RegisterContextGlobal(ValueList2);
  RegisterContextGlobal(ValueList3);
  // The window's view history.
  RegisterContextGlobal(ViewHistory());
  // The tessellation switches kept with the window's view state.
  RegisterContextGlobal(ViewDependentTess);
  RegisterContextGlobal(SilhouetteEdges);
  // The quick shader's driver flags, likewise.
  RegisterContextGlobal(QsCanSmooth);
  RegisterContextGlobal(QsCanSmoothB);
}

}  // namespace krvn

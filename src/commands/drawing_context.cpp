#include "commands/drawing_context.h"

#include <cstring>

#include "core/global_state.h"
#include "commands/selection.h"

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

}  // namespace krvn

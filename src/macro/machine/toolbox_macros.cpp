#include "macro/machine/toolbox_macros.h"

#include "core/global_state.h"

namespace krvn {

namespace {

std::vector<std::string> g_pending;
bool g_runRequested = false;

void ResetToolboxMacros() {
  g_pending.clear();
  g_runRequested = false;
}
KRVN_GLOBAL_RESET(&ResetToolboxMacros);

}  // namespace

std::string ToolBoxKey(int n) { return (n < 10 ? "MCR_0" : "MCR_") + std::to_string(n); }

bool PushPendingMacro(const std::string& file) {
  if (g_pending.size() >= kPendingMacroLimit) return false;
  g_pending.push_back(file);
  return true;
}

std::vector<std::string>& PendingMacros() { return g_pending; }
bool& MacroRunRequested() { return g_runRequested; }

}  // namespace krvn

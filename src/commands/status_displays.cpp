#include "commands/status_displays.h"

#include "core/global_state.h"

namespace krvn {

namespace {

StatusDisplays g_none;
StatusDisplays* g_displays = &g_none;
InputStyleShownFn g_inputStyleShown = nullptr;

void ResetStatusDisplays() { g_displays = &g_none; }
KRVN_GLOBAL_RESET(&ResetStatusDisplays);

}  // namespace

StatusDisplays& Displays() { return *g_displays; }

StatusDisplays* SetStatusDisplays(StatusDisplays* displays) {
  StatusDisplays* old = g_displays == &g_none ? nullptr : g_displays;
  g_displays = displays ? displays : &g_none;
  return old;
}

void SetInputStyleShown(InputStyleShownFn shown) { g_inputStyleShown = shown; }

void InputStyleShown(int32_t style) {
  if (g_inputStyleShown) g_inputStyleShown(style);
}

}  // namespace krvn

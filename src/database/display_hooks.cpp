#include "database/display_hooks.h"

#include "core/global_state.h"

namespace krvn {

namespace {

DisplayHooks& NoDisplay() {
  static DisplayHooks none;
  return none;
}

DisplayHooks* g_hooks = nullptr;

const GlobalResetRegistration kReset([] { g_hooks = nullptr; });

}  // namespace

DisplayHooks& Display() { return g_hooks ? *g_hooks : NoDisplay(); }

DisplayHooks* SetDisplayHooks(DisplayHooks* hooks) {
  DisplayHooks* old = g_hooks;
  g_hooks = hooks;
  return old;
}

}  // namespace krvn

#include "display/display_list_port.h"

#include "core/global_state.h"

namespace krvn {

namespace {

DisplayListPort& NoList() {
  static DisplayListPort none;
  return none;
}

DisplayListPort* g_port = nullptr;

KRVN_GLOBAL_RESET([] { g_port = nullptr; });

}  // namespace

DisplayListPort& DisplayList() { return g_port ? *g_port : NoList(); }

DisplayListPort* SetDisplayListPort(DisplayListPort* port) {
  DisplayListPort* old = g_port ? g_port : &NoList();
  g_port = port;
  return old;
}

}  // namespace krvn

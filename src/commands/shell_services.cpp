#include "commands/shell_services.h"

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "core/global_state.h"
#include "core/key_queue.h"

namespace krvn {

void CommandShellServices::DispatchKey(int32_t code) {
  input_cmd(code);
  while (keyqueue_haskeys() && (MState().cur_menu == 2 || MState().cur_menu == 3)) {
    int32_t next = keyqueue_get();
    input_cmd(next);
  }
}

namespace {

CommandShellServices g_none;
CommandShellServices* g_services = &g_none;

void ResetShellServices() { g_services = &g_none; }
KRVN_GLOBAL_RESET(&ResetShellServices);

}  // namespace

CommandShellServices& CommandShell() { return *g_services; }

CommandShellServices* SetCommandShellServices(CommandShellServices* services) {
  CommandShellServices* old = g_services == &g_none ? nullptr : g_services;
  g_services = services ? services : &g_none;
  return old;
}

}  // namespace krvn

// A macro library for the tests of the run-macro command: it takes the
// host record in InitDMX, answers its states 8100 and 8101 through Main and
// reports every call to the export "TestMacroLibraryLog" of the test.
#include <cstdint>

#include "database/krvn_host.h"

namespace {

const KrvnHost* g_host = nullptr;

using LogFn = void (*)(int32_t menu, int32_t action);
using SetLocalSizeFn = void (*)(int32_t size);

void Log(int32_t menu, int32_t action) {
  if (!g_host) return;
  if (auto log = reinterpret_cast<LogFn>(g_host->lookup("TestMacroLibraryLog"))) log(menu, action);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDMX(const KrvnHost* host) {
  if (!host || host->size < sizeof(KrvnHost)) return;
  g_host = host;
  Log(0, 0);
}

extern "C" __attribute__((visibility("default"))) int32_t Main(int32_t menu, uint8_t action, void*, void*) {
  Log(menu, action);
  if (action == 3 && g_host) {
    if (auto setSize = reinterpret_cast<SetLocalSizeFn>(g_host->lookup("SetLocalSize"))) setSize(8);
    return 0;
  }
  // 8100 enters 8101 and ends when it comes back; 8101 ends at once.
  if (menu == 8100 && action == 0) return 8101;
  return 0;
}

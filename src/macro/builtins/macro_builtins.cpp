#include "macro/builtins/macro_builtins.h"

#include <algorithm>

#include "macro/machine/host_bridge.h"

namespace krvn {

void RegisterMacroBuiltins() {
  RegisterStringBuiltins();
  RegisterMathBuiltins();
  RegisterFileBuiltins();
  RegisterEntityBuiltins();
  RegisterAnnotationBuiltins();
  RegisterModeBuiltins();
}

void RegisterMacroBuiltinExports() {
  RegisterModeExports();
  RegisterFileExports();
}

void EvmStoreString(int32_t address, const std::string& text, int32_t room, int32_t limit) {
  const int32_t width = std::clamp(std::min(room, limit), 0, 255);
  evm_wrstr(address, text, width);
}

}  // namespace krvn

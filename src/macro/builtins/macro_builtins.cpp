#include "macro/builtins/macro_builtins.h"

#include <algorithm>

#include "macro/builtins/fences.h"
#include "macro/builtins/program_runs.h"
#include "macro/builtins/view_files.h"
#include "macro/machine/host_bridge.h"

namespace krvn {

void RegisterMacroBuiltins() {
  RegisterStringBuiltins();
  RegisterMathBuiltins();
  RegisterFileBuiltins();
  RegisterEntityBuiltins();
  RegisterAnnotationBuiltins();
  RegisterModeBuiltins();
  RegisterLayerBuiltins();
  RegisterAttributeBuiltins();
  RegisterViewBuiltins();
  RegisterProgramBuiltins();
  RegisterFenceBuiltins();
  RegisterVertexBuiltins();
  RegisterScreenBuiltins();
  RegisterPlotBuiltins();
}

void RegisterMacroBuiltinExports() {
  RegisterModeExports();
  RegisterFileExports();
  RegisterViewFileExports();
  RegisterProgramRunExports();
  RegisterFenceExports();
  RegisterScreenExports();
  RegisterMaterialExports();
}

void EvmStoreString(int32_t address, const std::string& text, int32_t room, int32_t limit) {
  const int32_t width = std::clamp(std::min(room, limit), 0, 255);
  evm_wrstr(address, text, width);
}

}  // namespace krvn

// Keeping a drawing's definitions in step with their symbol files: menu
// 424 loads a symbol again from its file, replacing the definition in the
// drawing, for template cells picked one after another, for the browser's
// current symbol, or (F1) for the symbol of every placed instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/symbol_instances.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateReload = 424;

// Message numbers.
inline constexpr int32_t kPromptReloadCell = 1207;
inline constexpr int32_t kPromptReloadAsk = 1208;
inline constexpr int32_t kPromptReloadAll = 1745;
inline constexpr int32_t kMsgReloadFailed = 1746;
inline constexpr int32_t kPromptReloadingAll = 1747;

struct TemplateReloadStateRec {
  int32_t step;
  SymRec sym;
  int32_t cell;
  PackedShortString<255> name;
  ModeRecord mode;
  lgl_addr nextInstance;
  int32_t returnStep;
  uint8_t fromTemplate;
  union {
    PointRequest point;
    AnswerRequest answer;
    Sym411Request load;
    ValueRequest escape;
  } request;
};

int32_t TemplateReloadSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolReloadStates();

}  // namespace krvn

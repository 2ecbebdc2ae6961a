// Two commands of the templates menu that change the template file: menu
// 412 sets the grid's columns and rows, menu 419 takes the entry of a
// picked cell out of the template (every later entry moves up one cell)
// and offers to delete the entry's symbol files. Both refuse a template in
// a write-protected folder; the file is only ever replaced by renaming a
// complete scratch file over it.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateGrid = 412;
inline constexpr int32_t kMenuTemplateRemove = 419;

// Message numbers.
inline constexpr int32_t kPromptGridColumns = 19;
inline constexpr int32_t kPromptGridRows = 20;
inline constexpr int32_t kPromptRemoveCell = 378;
inline constexpr int32_t kPromptRemoveAsk = 379;
inline constexpr int32_t kPromptDeleteFile = 1510;
inline constexpr int32_t kMsgFileDeletedLead = 1008;
inline constexpr int32_t kMsgFileDeletedTail = 1005;
inline constexpr int32_t kMsgFileNotDeleted = 9432;

struct TemplateGridStateRec {
  int32_t step;
  int32_t columns;
  int32_t rows;
  IntRequest request;
};

struct TemplateRemoveStateRec {
  int32_t step;
  int32_t cell;
  PackedShortString<255> entry;
  PackedShortString<255> first;
  PackedShortString<255> second;
  union {
    PointRequest point;
    AnswerRequest answer;
  } request;
};

int32_t TemplateGrid(int32_t menu, uint8_t action, void** record, void** args);
int32_t TemplateRemoveSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolTemplateStates();

}  // namespace krvn

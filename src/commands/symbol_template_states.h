// Two commands of the templates menu that change the template file: menu
// 412 sets the grid's columns and rows, menu 419 takes the entry of a
// picked cell out of the template (every later entry moves up one cell)
// and offers to delete the entry's symbol files. Both refuse a template in
// a write-protected folder; the file is only ever replaced by renaming a
// complete scratch file over it.
#pragma once

#include <cstdint>
#include <string>

#include "commands/request_functions.h"
#include "commands/template_window.h"
#include "database/entity_record.h"
#include "layers_symbols/symbol_templates.h"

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

inline constexpr int32_t kMenuTemplateDraw = 407;
inline constexpr int32_t kMenuTemplateClose = 402;
inline constexpr int32_t kMenuTemplateCell = 414;
inline constexpr int32_t kMsgTemplateNotShown = 399;

inline constexpr int32_t kMenuTemplateRefresh = 405;

int32_t TemplateDrawState(int32_t menu, uint8_t action, void** record, void** args);
int32_t TemplateCloseState(int32_t menu, uint8_t action, void** record, void** args);
// Menu 405: the screen set up and drawn again, the template with it.
int32_t TemplateRefreshState(int32_t menu, uint8_t action, void** record, void** args);
// Menu 414: one symbol drawn into (or erased from) a template cell.
int32_t TemplateCellState(int32_t menu, uint8_t action, void** record, void** args);

inline constexpr int32_t kMenuTemplateSelect = 401;
inline constexpr int32_t kMenuTemplateFields = 408;
inline constexpr int32_t kLevelTemplateSelect = 27;
inline constexpr int32_t kPromptTemplateFile = 405;
inline constexpr int32_t kMsgTemplateMissing1 = 401;
inline constexpr int32_t kMsgTemplateMissing2 = 402;
inline constexpr int32_t kPromptTemplateCreate = 403;
inline constexpr int32_t kMsgTemplateFieldLevel = 377;
inline constexpr int32_t kPromptTemplateFieldName = 387;
inline constexpr int32_t kPromptTemplateFieldType = 391;
inline constexpr int32_t kTemplateFieldNameMax = 20;

struct TemplateSelectStateRec {
  int32_t step;
  PackedShortString<255> name;
  PackedShortString<255> folder;
  PackedShortString<255> fullPath;
  union {
    FileNameSpecRequest file;
    AnswerRequest answer;
  } request;
};

struct TemplateFieldDefsStateRec {
  int32_t step;
  int32_t number;
  uint8_t typed[kTemplateFieldNameMax + 1];  // short string
  int32_t key;
  FieldRequest field;
};

// Menu 401: a template chosen (its first line must be the signature) or,
// when the named file does not exist, made after a question with its grid
// and field definitions (menu 408); then drawn (menu 407).
int32_t TemplateSelect(int32_t menu, uint8_t action, void** record, void** args);
// Menu 408: the field definitions of a new template, one name and type
// ("S" text, "#" integer, "$" real) after another from field 7, ended by
// the exit key; the "*" line closes them.
int32_t TemplateFieldDefs(int32_t menu, uint8_t action, void** record, void** args);

int32_t TemplateGrid(int32_t menu, uint8_t action, void** record, void** args);
int32_t TemplateRemoveSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolTemplateStates();

}  // namespace krvn

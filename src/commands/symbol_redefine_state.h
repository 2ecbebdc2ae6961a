// Menu 423: a symbol gets new contents. The user names the symbol (a
// template cell or the browser's current symbol), selects the entities that
// become its contents and gives a base point; the definition is emptied
// and refilled from them (its attribute definitions stay), its symbol file
// is written again when it has one, and every instance is drawn anew. The
// refill is one undo step.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateRedefine = 423;

// Message numbers.
inline constexpr int32_t kPromptRedefineCell = 1204;
inline constexpr int32_t kPromptRedefineBase = 1143;
inline constexpr int32_t kMsgRedefineSelect = 5753;
inline constexpr int32_t kMsgRedefineSelfUse = 1458;
inline constexpr int32_t kMsgRedefineSelected = 1482;
inline constexpr int32_t kMsgBaseInTemplate = 409;

// The selection set that gathers the new contents.
inline constexpr int32_t kRedefineSet = 15;

struct TemplateRedefineStateRec {
  int32_t step;
  SymRec sym;
  int32_t cell;
  PackedShortString<255> name;
  ModeRecord mode;
  point fence[kFenceRoom];
  point base;
  uint8_t fromTemplate;
  uint8_t found;
  uint8_t boxSet;
  point boxMin;
  point boxMax;
  union {
    PointRequest point;
    SelEntsRec select;
    Sym411Request load;
    Sub409Request create;
  } request;
};

// Takes the highlight off every entity of the gathering set and empties
// it and set 10.
void UnhiliteSelection();

// The words the entity selection shows in front of a caller's prompt under
// the sentence selection method (3), with the caller's message n; and the
// lead for any method (0 to 3), by which a symbol name in the prompt is
// measured.
std::string SelPromptLead(int32_t n);
std::string SelectionPromptLead(int32_t method, int32_t n);

int32_t TemplateRedefineSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolRedefineStates();

}  // namespace krvn

// Menu 420: instances of one symbol are pointed at another. The user names
// the symbol to replace and its replacement (each through menu 403, or the
// browser's current symbol), then selects the entities to work in or takes
// the whole layer-search scope with F8. Only the instances change: each
// gets the replacement's name, is written back (which binds it to that
// definition) and drawn again; the definitions stay as they are.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/symbol_pick_state.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateReplace = 420;

// Message numbers.
inline constexpr int32_t kMsgReplacedOne = 5702;
inline constexpr int32_t kMsgReplacedMany = 5703;
inline constexpr int32_t kMsgReplaceSelect = 5754;
inline constexpr int32_t kMsgReplaceOldLead = 5764;
inline constexpr int32_t kMsgReplaceTail = 5765;
inline constexpr int32_t kMsgReplaceNewLead = 5766;
inline constexpr int32_t kPromptReplaceWhich = 1201;

struct TemplateReplaceStateRec {
  int32_t step;
  SymRec old;
  SymRec repl;
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t any;
  uint8_t announce;  // the error line names the symbol being replaced
  union {
    SymPickRequest pick;
    SelEntsRec select;
  } request;
};

// Replaces in the entities of the mode (narrowed to instances on unlocked
// layers) and reports the count on the error line. An instance qualifies
// when its name matches old's, or with any set when it does not match the
// replacement's. One undo step. Returns the count.
int32_t ReplaceInstances(ModeRecord& mode, const SymRec& old, const SymRec& repl, bool any);
// Points one instance at the replacement: erased, renamed, written back,
// drawn. False when the writer refused it (the instance is drawn as it was).
bool ReplaceInstance(EntRecord& instance, const SymRec& repl);

int32_t TemplateReplaceSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolReplaceStates();

}  // namespace krvn

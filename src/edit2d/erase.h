// The erase command (menu 566): every selection is deleted at once; an
// exclude mode first highlights entities that the following selections
// leave alone, and F9 switches to partial erase (menu 581). The command
// highlights with its own two routines, which write no undo records.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuErase = 566;
inline constexpr int32_t kMenuPartialErase = 581;

inline constexpr int32_t kLabelEraseExclude = 1591;
inline constexpr int32_t kLabelPartialErase = 156;
inline constexpr int32_t kLabelEraseLevel = 32;
inline constexpr int32_t kMsgErasePrompt = 323;
inline constexpr int32_t kMsgEraseExcludePrompt = 6603;

// Scratch set of the entities one selection deletes.
inline constexpr int32_t kSelSetEraseScratch = 12;

struct EraseState {
  int32_t step;
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t exclude;
  int32_t savedStep;
  SelEntsMsgRec request;
};

int32_t erase_state(int32_t menu, uint8_t action, void** record, void** args);

// on: joins set 10 (with useSet) and is drawn highlighted; off: leaves set
// 10 (with useSet), its highlight is erased and, with redraw, it is drawn
// normally again.
void erase_hilite_one(bool on, EntRecord& e, bool useSet, bool redraw);
// Every entity of set 10 loses its highlight, leaving the set with remove
// and drawn normally again with redraw.
void erase_unhilite_all(bool remove, bool redraw);

void RegisterEraseStates();

}  // namespace krvn

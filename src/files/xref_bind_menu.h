// Menu 4034: the chosen references become symbols, each through the
// hidden-line symbol conversion, and a converted reference is deleted.
// References on locked layers and entities of other kinds are left alone.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuBindXrefs = 4034;
inline constexpr int32_t kLevelBindXrefs = -535;
inline constexpr int32_t kMsgBindXrefsPrompt = -1832;

struct BindXrefsState {
  int32_t step;  // 0 end, 1 wait for a selection
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
};

// The conversion's result word and flag byte: 0 converted, -1 stop the
// walk, anything else not converted.
int32_t& XrefConversionResult();
uint8_t& XrefConversionFlag();

void BindXrefsLabels();
int32_t BindXrefsKey(BindXrefsState& s, int32_t key);
int32_t BindXrefsMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterBindXrefsStates();

}  // namespace krvn

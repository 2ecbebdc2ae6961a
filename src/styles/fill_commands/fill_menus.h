// The fill command (menu 5012): puts the current fill on selected closed
// entities or on polylines drawn for the purpose, takes fills off in remove
// mode, opens the fill dialog, and switches the outline of new fills.
// Every change of the drawing is one undo step.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuFill = 5012;

inline constexpr int32_t kMsgFillOutlinePrompt = 3669;
inline constexpr int32_t kMsgFillOutlineOn = 3469;
inline constexpr int32_t kMsgFillOutlineOff = 3470;
inline constexpr int32_t kMsgFillSelect = 3670;
inline constexpr int32_t kMsgFillBoundary = 3671;

struct FillCommandState {
  int32_t step;
  ModeRecord mode;
  point fence[kFenceRoom];
  lgl_addr firstVertex;
  lgl_addr lastVertex;
  uint8_t remove;
  uint8_t closed;
  uint8_t startNew;
  uint8_t filled;
  uint8_t savedSolidShown;
  uint8_t savedImageShown;
  union {
    SelEntsMsgRec select;
    EscapeRequest escape;
    PlineRequest pline;
  } request;
};

int32_t FillCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterFillStates();

}  // namespace krvn

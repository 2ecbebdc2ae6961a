// The settings of the line and wall clean-up commands beside those of
// core/drawing_state.h.
//
//   record   offset  type    name
//   Sv       1125    byte    CleanupActive: 1 while the clean-up menu is on
//                            the stack. No row of the new-drawing defaults
//                            names it and no other setting holds the byte;
//                            it is stored with the drawing and never moves.
//
// entity_pick_active is program-wide and not saved: 1 while a command waits
// for picks or window corners, so that the drawing window does not snap the
// cursor to the grid when INI General "NoGridInSelect" is on.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, CleanupActive, 1125)

inline uint8_t& EntityPickActiveByte() {
  static uint8_t flag = 0;
  return flag;
}
inline bool EntityPickActive() { return EntityPickActiveByte() != 0; }
inline void SetEntityPickActive(bool on) { EntityPickActiveByte() = on ? 1 : 0; }

}  // namespace krvn

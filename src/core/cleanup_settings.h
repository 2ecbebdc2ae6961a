// The settings of the line and wall clean-up commands beside those of
// core/drawing_state.h.
//
//   record   offset  type    name
//   Sv       1271    byte    CleanupActive: 1 while the clean-up menu is on
//                            the stack. No row of the new-drawing defaults
//                            names it and no other setting holds the byte.
//                            It sat at 1125 before, the byte 3D Stretch's
//                            and-copy switch owns; it only means anything
//                            while the menu runs, so the move loses nothing.
//
// entity_pick_active is program-wide and not saved: 1 while a command waits
// for picks or window corners, so that the drawing window does not snap the
// cursor to the grid when INI General "NoGridInSelect" is on.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, CleanupActive, 1271)

inline uint8_t& EntityPickActiveByte() {
  static uint8_t flag = 0;
  return flag;
}
inline bool EntityPickActive() { return EntityPickActiveByte() != 0; }
inline void SetEntityPickActive(bool on) { EntityPickActiveByte() = on ? 1 : 0; }

}  // namespace krvn

// The command-state globals of the active drawing window and the arena that
// holds its stack of state records. A drawing window saves this record and
// the whole arena when it stops being active and restores its own when it
// becomes active again, so every open drawing has its own command stack.
#pragma once

#include <cstdint>

#include "commands/cursor_snap.h"

namespace krvn {

// The arena never moves: drags and requests keep pointers into state
// records for as long as their states live.
inline constexpr int32_t kMStateArenaSize = 1048576;
// cur_menu while the stack is empty.
inline constexpr int32_t kNoMenu = -100;

// Action codes a state procedure is called with.
inline constexpr uint8_t kActionEnter = 0;
inline constexpr uint8_t kActionCancel = 1;
inline constexpr uint8_t kActionContinue = 2;
inline constexpr uint8_t kActionSize = 3;

// Results a state procedure returns (any other positive number enters that
// menu).
inline constexpr int32_t kResultDone = 0;
inline constexpr int32_t kResultWait = 1;
inline constexpr int32_t kResultAgain = 506;
inline constexpr int32_t kResultPopWait = -200;
inline constexpr int32_t kResultAbort = -2;

struct CommandState {
  int32_t mstate_top = 0;          // bytes of the arena in use
  int32_t mstate_frame = 0;        // arena offset of the top frame's header
  int32_t mstate_depth = 0;        // frames on the stack
  int32_t cur_menu = kNoMenu;      // menu number of the top state
  void* cur_record = nullptr;      // the top state's record, inside the arena
  void* cur_args = nullptr;        // the top state's argument record
  void* next_args = nullptr;       // argument record of the next pushed state; the request input_wait arms
  uint8_t next_action = 0;         // action of the next delivered event
  int32_t local_size = 0;          // answer slot of the size query
  int32_t root_mode = 0;           // written by the root state
  uint8_t call_flag = 0;           // copied into every point request
  uint8_t cmd_active = 0;          // a command is running
  int32_t ctx_toolbar = 0;         // context toolbar last selected (0: none yet)
  CursorGlobals cursor;            // cursor snap and preview requests
};

// The globals of the active drawing window.
CommandState& MState();
// The 1 MiB arena of the active drawing window's command stack.
uint8_t* MStateArena();

}  // namespace krvn

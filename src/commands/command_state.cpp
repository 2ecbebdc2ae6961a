#include "commands/command_state.h"

#include <cstring>

#include "core/global_state.h"

namespace krvn {

namespace {

CommandState g_state;
alignas(16) uint8_t g_arena[kMStateArenaSize];

void ResetCommandState() {
  g_state = CommandState{};
  std::memset(g_arena, 0, sizeof g_arena);
}

GlobalResetRegistration g_reset(ResetCommandState);

}  // namespace

CommandState& MState() { return g_state; }

uint8_t* MStateArena() { return g_arena; }

CursorGlobals& Cursor() { return g_state.cursor; }

}  // namespace krvn

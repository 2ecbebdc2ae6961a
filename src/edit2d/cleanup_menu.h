// The clean-up menu (540): a function-key menu that gathers the line and
// wall clean-up commands. It labels its keys, waits for one, enters the
// chosen command by its menu number and shows itself again when that
// command returns, until the exit key. In wall-line mode the fillet and
// chamfer keys are gone and Shift+F3 offers menu 1098.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuWallLineExtra = 1098;

struct CleanupState {
  int32_t step;
  EscapeRequest key;
};

void cleanup_labels();
int32_t cleanup_state(int32_t menu, uint8_t action, void** record, void** args);

// Registers the clean-up menu and the commands it gathers that live beside
// it (T, L and cross intersections, gap closing, weld, free trim).
void RegisterCleanupCommands();

}  // namespace krvn

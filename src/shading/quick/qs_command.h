// Menu 1075, the quick shader command: the shader's settings on the
// function keys, the picture's background colour kept in the main INI file,
// and on F1 a quick-shade run over the chosen entity scope (the drawing
// rectangle filled with the background, then state 1074, which runs it; the
// elapsed time is shown when control comes back).
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "database/layers.h"

namespace krvn {

inline constexpr int32_t kMenuQuickShade = 1075;

struct QsCommandRecord {
  int32_t state;
  int32_t previousState;
  int32_t undoToken;
  Sub1074Request args;
  uint8_t argsBusy;  // the byte state 1074 clears as it starts
  LyrRecord scratch;
  ModeRecord mode;
  int32_t startTime;
  uint32_t background;  // 0x00BBGGRR
  uint8_t smooth;
  int32_t ambient;
  union {
    PointRequest pick;
    IntRequest integer;
  } request;
};
static_assert(std::is_trivially_copyable_v<QsCommandRecord>);

int32_t QuickShadeCommand(int32_t menu, uint8_t action, void** record, void** args);

// "BackGroundColor"/"QuickShaderColor" of the main INI file; black when the
// key is missing or empty.
uint32_t QsReadBackColour();
void QsWriteBackColour(uint32_t colour);
// The mode of the run's scope; false for scope 2 with no selection set
// among sets 0 to 7 marked.
bool QsScopeMode(ModeRecord& mode);
bool QsPrepareRun(QsCommandRecord& r);
void QsLabels();
void QsKey(QsCommandRecord& r, int32_t key);

void RegisterQuickShadeStates();

}  // namespace krvn

#include "database/undo_hooks.h"

#include "core/global_state.h"
#include "database/undo_control.h"

namespace krvn {

namespace {

UndoRecorder* g_recorder = nullptr;

KRVN_GLOBAL_RESET([] { g_recorder = nullptr; });

}  // namespace

UndoRecorder& UndoHooks() { return g_recorder ? *g_recorder : UndoBufferRecorder(); }

UndoRecorder* SetUndoRecorder(UndoRecorder* recorder) {
  UndoRecorder* old = g_recorder;
  g_recorder = recorder;
  return old;
}

}  // namespace krvn

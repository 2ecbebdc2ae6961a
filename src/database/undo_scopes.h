// Scopes over the current undo buffer that end on every way out, a
// database error included: recording held back, and one nested step.
#pragma once

#include <cstdint>

#include "database/undo_control.h"

namespace krvn {

// Suspends recording in the active drawing's buffer for its lifetime.
class QuietUndo {
 public:
  QuietUndo() : buf_(GetCurrentUndoBuf()) { UndoSuspend(buf_, token_); }
  ~QuietUndo() { UndoResume(buf_, token_); }
  QuietUndo(const QuietUndo&) = delete;
  QuietUndo& operator=(const QuietUndo&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

// One nested undo step for its lifetime.
class NestedStep {
 public:
  NestedStep() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~NestedStep() { UndoEndNested(buf_, token_); }
  NestedStep(const NestedStep&) = delete;
  NestedStep& operator=(const NestedStep&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

}  // namespace krvn

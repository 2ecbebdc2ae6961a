// The per-drawing context: every global that belongs to one open drawing,
// copied out of the globals when its window stops being active and back in
// when it becomes active again. While a window is active the globals are the
// truth and its context is stale; while it is inactive its context is.
//
// Each unit's per-drawing globals are registered once, explicitly, by
// RegisterDrawingContext at start-up (tests call it in their fixture); no
// registration happens from a static initialiser. The global reset empties
// the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

// Adds a block of plain bytes to every context. The block must outlive the
// program's drawing windows and must not move: saving copies its bytes
// out and restoring copies them back into the same place, so pointers into
// it (the command records' pointers into the arena) stay valid. Registering
// the same address again is ignored; false for a null or empty block, or
// one that overlaps a block already registered.
bool RegisterContextBlock(void* data, size_t size);

template <typename T>
bool RegisterContextGlobal(T& global) {
  static_assert(std::is_trivially_copyable_v<T>, "a context global is copied as bytes");
  return RegisterContextBlock(&global, sizeof(T));
}

// Bytes of one context: the registered blocks added up.
size_t ContextBytes();

// One drawing's copy of the per-drawing globals.
class TMDIVars {
 public:
  // True once a SaveContext has filled it.
  bool saved() const { return !bytes_.empty() || savedEmpty_; }

 private:
  friend void SaveContext(TMDIVars& vars);
  friend bool RestoreContext(const TMDIVars& vars);
  std::vector<std::byte> bytes_;
  bool savedEmpty_ = false;
  // The window's previous selection, which walk 30 reads: a list of any
  // length, so it is kept beside the byte blocks.
  std::vector<lgl_addr> prevSel_;
};

// Copies every registered global into vars.
void SaveContext(TMDIVars& vars);
// Copies vars back into the globals. False, and the globals untouched, when
// vars was never saved or was saved under another set of blocks: putting
// back part of a drawing's state would mix two drawings.
bool RestoreContext(const TMDIVars& vars);

}  // namespace krvn

// The dispatch table as data: every menu number that has a state, and the
// subsystem that owns its state procedure. The owners bind their procedures
// at start-up (state_machine.h, RegisterStateProc); a number of the table
// whose owner has not bound one yet behaves as a number without a state.
#pragma once

#include <cstdint>

namespace krvn {

enum class StateOwner : uint8_t {
  None,
  Commands,
  Core,
  Files,
  Draw2d,
  Edit2d,
  LayersSymbols,
  Attributes,
  Text,
  Styles,
  Architecture,
  Views3d,
  Processing3d,
  Shading,
  Plotting,
  Macro,
  Exchange,
  O2c,
  Dialogs,
};

// Single numbers in the table (the macro library's range not counted).
inline constexpr int32_t kDispatchSingleNumbers = 349;
inline constexpr int32_t kMacroLibFirst = 8100;
inline constexpr int32_t kMacroLibLast = 8200;

// The owner of a number; None for a number without a state.
StateOwner DispatchOwner(int32_t menu);
// The number of single numbers the table holds, counted from the data.
int32_t DispatchTableCount();
// Visits every single number of the table, row by row.
template <typename F>
void ForEachDispatchNumber(F&& visit);

// The table's rows: inclusive ranges.
struct DispatchRange {
  int32_t first;
  int32_t last;
  StateOwner owner;
};
const DispatchRange* DispatchRanges(int32_t& count);

template <typename F>
void ForEachDispatchNumber(F&& visit) {
  int32_t n = 0;
  const DispatchRange* r = DispatchRanges(n);
  for (int32_t i = 0; i < n; ++i)
    if (r[i].owner != StateOwner::Macro || r[i].first != kMacroLibFirst)
      for (int32_t m = r[i].first; m <= r[i].last; ++m) visit(m, r[i].owner);
}

}  // namespace krvn

// The set-up the drawing benchmarks share: a drawing held in memory, made
// the active one with the settings' defaults and the default entity
// properties; a layer added to it; and the clock their figures are taken
// with.
#pragma once

#include <chrono>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/settings_defaults.h"

namespace krvn::bench {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct MemoryDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  bool ok = false;
};

// Makes d the active drawing, with the settings' defaults and the default
// entity properties; false when it cannot be made.
inline bool OpenMemoryDrawing(MemoryDrawing& d, const char* name) {
  if (!addrSpcCreate(name, &d.space, &d.stream)) return false;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  return true;
}

// A new layer of the active drawing, switched on; nil when none can be
// made.
inline lgl_addr AddLayerOn() {
  LyrRecord r;
  if (lyr_new(r) != 0) return NilAddr();
  r.on = 1;
  lyr_put(r);
  const lgl_addr made = r.addr;
  return made;
}

}  // namespace krvn::bench

// The truncated cone (menu 1019, kind 24): a base circle or arc from the
// circle input at the current Z base and a top of the same angles whose
// centre is picked (or lies straight above the base centre) and whose
// radius is picked. The command repeats until the exit key.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

inline constexpr int32_t kMenuTruncCone = 1019;
inline constexpr int32_t kDragTruncCone = 24;
inline constexpr int32_t kMaxFacets = 256;

struct TruncConeDrag {
  point top;
  double startang;
  double endang;
  PipeCtx ctx;
};

struct TruncConeState {
  int32_t state;
  int32_t saved;
  int32_t escapeKey;
  uint8_t reset;
  point base;
  point top;
  point axis;
  double topRadius;
  double baseRadius;
  double startang;
  double endang;
  CircleRequest circle;
  TruncConeDrag drag;
  PointRequest pick;
  IntRequest intreq;
  int32_t facets;
  ValueRequest esc;
};
static_assert(std::is_trivially_copyable_v<TruncConeState>);

int32_t trunccone_state(int32_t menu, uint8_t action, void** record, void** args);
void trunccone_drag(const point& cursor, uint8_t draw);
// Whether a record of that kind has both radii above zero and a nonzero span.
bool cone_valid(const EntRecord& e, int32_t kind);

void RegisterTruncConeState();

}  // namespace krvn

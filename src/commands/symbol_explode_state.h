// The explode command (menu 1032): selected entities are broken into
// simpler ones by one of six modes, kept as drawing settings so that the
// command reopens in the mode last used. Mode 1 replaces an entity by the
// 3D lines its drawing produces, mode 5 by points at their distinct ends,
// mode 6 replaces symbol instances by copies of their definitions'
// entities. The text and mesh passes of modes 2 to 4 need the polygon
// tessellation and the TrueType outline conversion: until they land those
// modes leave the selection as it is.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kMenuExplode = 1032;
inline constexpr int32_t kMsgExplodedOne = -236;
inline constexpr int32_t kMsgExplodedCount = -149;

struct SymbolExplodeStateRec {
  int32_t step;
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
};

// The counters of one run.
struct ExplodeRun {
  int32_t sources = 0;
  bool stop = false;
  bool failed = false;
  std::string lastName;
};

int32_t SymbolExplodeState(int32_t menu, uint8_t action, void** record, void** args);
// Mode 6 on one instance: its definition's entities copied into the
// drawing, placed by the instance's matrix times X; the instance is
// deleted when every copy was made.
bool ExplodeSymbolInstance(const EntRecord& instance, const mat4& X, ExplodeRun& run);
// Modes 1 and 5 on one entity.
void ExplodeOneEntity(const EntRecord& e, bool pointsMode, ExplodeRun& run);

void RegisterSymbolExplodeStates();

}  // namespace krvn

// The 3D Boolean command (menu 1128): the user picks group A (selection set
// 14), then group B (set 15) and the operation (F8 union, F9 intersection,
// F10 difference, the default); Shift+F2 computes. Each group's entities
// are tessellated into one solid, the two solids combined, and the result
// becomes a new symbol of 3D polygons that the user places at once.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/symbol_place_state.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuBoolean = 1128;
inline constexpr int32_t kSetBooleanA = 14;
inline constexpr int32_t kSetBooleanB = 15;

enum BooleanStep : int32_t {
  kBoolStepEnd = 0,
  kBoolStepSelectA = 1,
  kBoolStepSelectB = 2,
  kBoolStepCompute = 3,
  kBoolStepPlace = 4
};

// Labels, prompts.
inline constexpr int32_t kLabelBooleanCaption = -511;
inline constexpr int32_t kLabelBooleanNext = -513;
inline constexpr int32_t kLabelBooleanUnion = -514;
inline constexpr int32_t kLabelBooleanIntersection = -515;
inline constexpr int32_t kLabelBooleanDifference = -516;
inline constexpr int32_t kLabelBooleanCompute = -525;
inline constexpr int32_t kPromptBooleanGroupA = -1785;

// The extents of everything picked so far; they only grow.
struct BooleanExtents {
  uint8_t empty;
  uint8_t seen;
  point min;
  point max;
};

struct BooleanStateRecord {
  int32_t state;
  int32_t operation;
  int32_t countA;
  int32_t countB;
  SymRec result;
  BooleanExtents extents;
  ModeRecord selection;
  point fence[kFenceRoom];
  union {
    SelEntsMsgRec select;
    SymPlaceRequest place;
  } request;
};

int32_t BooleanMenu(int32_t menu, uint8_t action, void** record, void** args);

// Whether the kind may take part at all.
bool BooleanKindAccepted(int32_t kind);
// Sets 14 and 15 emptied with their highlights removed; the extents empty.
void BooleanReset(BooleanExtents& ext);
// Adds the entity to the group's set or takes it out again; false when it
// is refused (kind, member of group A while choosing B, no polygon).
bool BooleanToggle(EntRecord& e, int32_t set, BooleanExtents& ext, int32_t& count);
// Groups A and B combined by the operation into a new symbol; true when
// one was made (its record in result).
bool BooleanBuild(int32_t operation, SymRec& result, const BooleanExtents& ext);

void RegisterBooleanStates();

}  // namespace krvn

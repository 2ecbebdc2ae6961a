// 3D Stretch (menu 1045): the parts of entities that lie inside an area of
// the drawing window's view move by a 3D displacement; entities wholly
// inside move as a whole. The area is a small box around a click, a box or
// a fence; every entity on the layers in scope is tested, no selection is
// asked. A line-end mode moves one end of a line to a new point, and the
// and-copy switch stretches copies instead.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "database/entity_filter.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "views3d/edit3d_common.h"
#include "views3d/edit3d_stretch_rules.h"

namespace krvn {

inline constexpr int32_t kMenuStretch3D = 1045;

// ---- Fields of 3D Stretch ----
//
//   record   offset  type    name
//   Sv       675     int32   the area kind: 0 point, 1 box, 2 fence
//   Sv       1125    byte    3D stretch stretches copies (the clean-up menu
//                            keeps its on-the-stack mark in the same byte)
//   Savevar  1730    byte    the box follows the rotated cursor
//
// These offsets are part of the drawing file and never move.
KRVN_RECORD_VALUE(Sv, Stretch3DArea, int32_t, 675)
KRVN_RECORD_FLAG(Sv, Stretch3DAndCopy, 1125)
KRVN_RECORD_FLAG(Savevar, Stretch3DRotatedBox, 1730)

struct Stretch3DRecord {
  int32_t state;
  int32_t returnState;
  Displacement3D d;
  point pick;
  point corner1;
  point corner2;
  mat4 matrix;
  uint8_t restartFence;
  Fence1058Request fence;
  EntFilter* filter;
  uint8_t lineEnd;  // 0 none, 1 the first end moves, 2 the second
  EntRecord line;
  uint8_t excluding;
  int32_t excludeReturn;
  ModeRecord exclMode;
  point exclFence[kFenceRoom];
  double zTyped;
  union {
    PointRequest pick;
    SelEntsMsgRec sel;
    MaskRequest mask;
    DisRequest dis;
  } request;
};
static_assert(std::is_trivially_copyable_v<Stretch3DRecord>);

int32_t edit3d_stretch(int32_t menu, uint8_t action, void** record, void** args);

// The stretch matrix of a displacement: with the 3D point entry off and a
// parallel projection recorded, built in the working plane.
mat4 Stretch3DMatrix(const Displacement3D& d);
// The operation over every entity on the layers in scope: run holds the
// area and the matrix (Stretch3DPrepare is called here). filter may be
// null. Returns the count; the single-line fallback of a point area is
// not counted.
int32_t Stretch3DOperation(Stretch3DRun& run, const EntFilter* filter, bool excluding);

}  // namespace krvn

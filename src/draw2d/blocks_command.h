// The 3D blocks (menu 1014): a parallelepiped stored as one entity of kind
// 22, given by a corner A, the ends B and C of its two base edges and the
// end H of its rising edge. The base is picked as a rectangle along the
// cross-hair axes by two corners, or by three points; the top rises by the
// block height straight above the base, or to a picked point.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuBlocks = 1014;
inline constexpr int32_t kDragBlocks = 20;
inline constexpr int32_t kMsgBadBlock = -347;

// What the drag routine draws: 1 the third base point, 2 the top.
struct BlocksDrag {
  int32_t kind;
  point a;
  point b;
  point c;
};

struct BlocksState {
  int32_t state;
  int32_t saved;
  point a;
  point b;
  point c;
  point h;
  double height;  // the block height being typed
  BlocksDrag drag;
  PointRequest pick;
  int32_t escapeKey;
  DisRequest dis;
  ValueRequest esc;
};
static_assert(std::is_trivially_copyable_v<BlocksState>);

int32_t blocks_state(int32_t menu, uint8_t action, void** record, void** args);
void blocks_drag(const point& cursor, uint8_t draw);
void blocks_guides(const BlocksState& s, int32_t mode);
// The three edges A-B, A-C and A-H are all longer than 1e-12.
bool block_valid(const EntRecord& e);
// Builds the block of the state's points; false (error -347, nothing
// stored) for a degenerate one or when the layer refused it.
bool block_build(BlocksState& s);
void block_zmsg();
void blocks_key(BlocksState& s, int32_t key);
void blocks_labels();

void RegisterBlocksState();

}  // namespace krvn

// The parallel copy command (menu 551): a picked line, circle, arc,
// ellipse, polyline boundary or wall copied at the parallel distance on the
// side of a point, or through the point; and a polyline's vertex chain
// written as the offset of another.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"
#include "database/vertex_chain_offset.h"

namespace krvn {

inline constexpr int32_t kMenuParallel = 551;
inline constexpr int32_t kMsgParallelNoEntity = 1418;
inline constexpr int32_t kMsgParallelTooFar = 1419;

struct ParallelState {
  int32_t returnState;
  int32_t key;
  int32_t subState;
  double distance;
  double savedDistance;
  point first;
  point second;
  EntRecord picked;
  uint8_t boundClosed;
  PvertRecord pickedVert;
  lgl_addr boundFirst;
  double ellRef[2];
  uint8_t heightOn;
  double height;
  uint8_t highlighted;
  PointRequest request;
  DisRequest disRequest;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<ParallelState>);

// One offset segment: a vertex and the bulge of the segment that starts
// there (its end is the next vertex, or for the last one `end`).
struct OffsetSeg {
  point start;
  point end;
  double bulge;
};

// The result chain's old vertices are deleted and replaced by the offset of
// the source chain. False when a vertex could not be written.
bool pline_offset(bool side, lgl_addr sourceFirst, TKVAddrSpace* space, bool no_nesting, bool closed,
                  TKVAddrSpace* space2, lgl_addr& resultFirst, lgl_addr& resultLast, double distance);
// False when the point lies on the centre of a circle, arc or ellipse.
bool parallel_pickok(const EntRecord& e, point p);
// +1 when p lies outside the ellipse, -1 inside; inside, ok tells whether
// distance is smaller than both radii.
int32_t ellipse_side(const EntRecord& ellipse, point p, bool& ok, double distance);
// The copy of e on the side of s at distance d (through s when through):
// false with the error written when it cannot be made. The copy is
// written and drawn.
bool parallel_copy(ParallelState& r, point s);

int32_t parallel_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterParallelState();

}  // namespace krvn

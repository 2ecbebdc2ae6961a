// Boundary tracing: from a point picked inside a region of the drawing, the
// closed outline of that region through the lines, arcs, circles, polygons,
// slabs and polylines (with their voids) that a mode record yields, built
// as a new polyline vertex chain in the active drawing, running
// counter-clockwise.
//
// The walk keeps the region on its right and at every junction takes the
// sharpest turn to the right. Every count it makes comes from drawing data,
// so it is bounded: at most 5,005 steps, each over the elements taken from
// the drawing once per trace.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/iteration_modes.h"

namespace krvn {

// Results of the tracers.
inline constexpr int32_t kBndFound = 1;
inline constexpr int32_t kBndNothing = 0;        // no entity, or no element hit by the start rays
inline constexpr int32_t kBndTooSmall = -1;      // no more than 10 square pixels, or too many steps
inline constexpr int32_t kBndOffStart = -2;      // the start point is not on the start element
inline constexpr int32_t kBndEmpty = -4;         // the chain became empty while cleaned
inline constexpr int32_t kBndBreak = -5;         // the user pressed break

inline constexpr int32_t kMsgBndTracing = 13158;

// The gap-tolerant tracer: elements that come within T of each other are
// joined. On every result but 1 both addresses are nil and no vertex is left.
int32_t bnd_trace_tol(point pick, lgl_addr& first, lgl_addr& last, double T, const ModeRecord& mode);
// The exact tracer: the tolerance is the view's pixel size capped at 1.
int32_t bnd_trace(point pick, lgl_addr& first, lgl_addr& last, const ModeRecord& mode);
// What the commands run: the exact tracer, then, unless it found the
// outline or was broken off, the tolerant one with T = 5, 10, ... 50 until
// one of them finds it or is broken off.
int32_t bnd_trace_retry(point pick, lgl_addr& first, lgl_addr& last, const ModeRecord& mode);

}  // namespace krvn

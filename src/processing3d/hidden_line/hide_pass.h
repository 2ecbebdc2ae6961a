// The visibility pass of one tile: every drawable edge of the store (the
// flagged edges of faces and cut-outs, every segment) is tested against the
// faces that could hide it, split where they cover parts of it, and the
// visible pieces are written: drawn on the screen unless quiet, stored as
// 2D lines on the output layer with the new-layer flag. Stored lines of one
// tile absorb overlapping collinear ones and are joined with the lines of
// the neighbouring tiles across the seams.
//
// The four user words of an output line: serial low, serial high (negative
// on a line that has absorbed a corner piece of the tile below), tile-edge
// flags, tile index (column x rows + row).
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/layers.h"
#include "processing3d/hidden_line/hide_collect.h"

namespace krvn {

inline constexpr int32_t kHideEdgeBottom = 0x10;
inline constexpr int32_t kHideEdgeTop = 0x20;
inline constexpr int32_t kHideEdgeLeft = 0x40;
inline constexpr int32_t kHideEdgeRight = 0x80;

void hide_pass(LyrRecord& out, bool newLayer, bool showHidden, bool quiet, bool keepColour, const ViewBoxRec& rect,
               int32_t tileNo, int32_t j, int32_t i);
void hide_out_line(point a, point b, bool hiddenStyle);

// The output layer's last entity before this run wrote anything (nil for
// an empty layer): the lines after it are the run's own, the only ones the
// seam steps look at.
void HideSetRunStart(lgl_addr lastBefore);

// Tests of the plan geometry, shared with the tests.
// 1 at a, 2 at b, 0 strictly between, -1 / -2 outside.
int32_t HidePointOnSegment(point p, point a, point b);
// -1 outside, 0 on an edge, 1 strictly inside a counter-clockwise polygon.
int32_t HideConvexInside(point p, const point* v, int32_t n);
// The even-odd crossing test.
bool HideCrossingInside(point p, const point* v, int32_t n);
// Sorts keys ascending with the points alongside (Shell sort, gaps 1, 4,
// 13, 40, ...).
void HideShellSort(double* keys, point* pts, int32_t n);

}  // namespace krvn

// The pieces that the dimension commands made of plain entities share:
// lines, filled and open arrowheads, ticks and centre marks, each added to
// the current layer at the current elevation and drawn at once.
#pragma once

#include "core/drawing_state.h"
#include "core/point.h"

namespace krvn {

// The current entity properties as the pieces take them: line type 1,
// display line style 1.
EntProps DimPieceProps();
// The same with the terminator colour (dimticclr).
EntProps DimTerminatorProps();

// A two-point line from p to q on the current layer, drawn when added.
bool DimAddLine(point p, point q, const EntProps& props);
// A filled triangle (kind 14, three vertices at the current Z base) with a
// solid fill in the properties' colour.
bool DimFilledArrow(point p1, point p2, point p3, const EntProps& props);
// The arrow's half-width, a = dimasz * dimtxtsz / 2.
double DimArrowHalfWidth();
// A terminator at the tip pointing in direction x: a tick (dimtic 1) or an
// arrowhead, filled with filledarrow.
void DimArrowHead(point tip, const EntProps& props, double x);
// The point moved back by the arrow length against direction x, for
// filled arrowheads only.
point DimArrowBase(point p, double x);
// The centre mark of DimCenterMark: a cross of half-size |c|; a negative c
// adds the four centre lines from |c| + dimexo1 to radius + dimexe.
void DimDrawCenterMark(point centre, const EntProps& props, double radius);

}  // namespace krvn

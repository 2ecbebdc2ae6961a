// Drawing of the free-form curves as straight segments: the control-point
// curves (kind 3, one Bezier curve over all its points; kind 9, a clamped
// uniform B-spline) and the fit-point spline (kind 18, a cubic Hermite
// curve through its points, open, closed or with given end tangents).
//
// The segment counts are fixed in advance (20 or 25 per curve times the
// curve quality, the steps per span for splines), so a curve costs the same
// whatever its size on screen, and the look is the same on screen, paper
// and in exports. Other subsystems call the two routines with callbacks of
// their own to get a curve as segments.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// Kinds 3 and 9; the per-kind contract of draw_ent.
void curve_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
// Kind 18.
void spline_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

// C(n-1, i), exact for every n a curve can hold.
double binom_coef(int32_t i, int32_t n);
// C(n-1, i) t^i (1-t)^(n-1-i).
double bernstein(int32_t i, int32_t n, double t);
// The Bezier point of n control points at t (x and y; z is left 0).
point bezier_pt(const point* pts, int32_t n, double t);
// Clamped uniform knot j of n control points of order k.
double bspline_knot(int32_t j, int32_t n, int32_t k);
// The Cox-de Boor basis N(i,k)(u), the interval test half open.
double bspline_basis(int32_t i, int32_t k, double u, int32_t n);
// The B-spline point of n control points of order k at u (x and y).
point bspline_pt(const point* pts, int32_t n, int32_t k, double u);

// The cubic Hermite point of two ends and their tangents at t.
point hermite_pt(point p0, point p1, point t0, point t1, double t);

}  // namespace krvn

// Geometry of the DWG/DXF exchange beside the drawing's matrix library: the
// object coordinate system (OCS) of an entity from its extrusion normal, the
// block-insert form of a symbol instance's matrix, and the sampling of
// B-splines and fit-point splines into short straight segments. Matrices are
// the drawing's 4x4 matrices applied to row vectors (x, y, z, 1).
#pragma once

#include <functional>

#include "core/point.h"
#include "exchange/dwg/dxf_records.h"
#include "geometry/matrix.h"

namespace krvn::dxf {

inline constexpr double kDxfProgramTolerance = 1e-12;

// OCS classes: the world Z axis, the negative Z axis (a mirror in X), any
// other direction.
enum OcsClass : int { kOcsWorldZ = 0, kOcsNegativeZ = 1, kOcsOther = 2 };

// The normalised vector; the zero vector stays zero.
point UnitVec3(double x, double y, double z);
double Dot3(point a, point b);
point Cross3(point a, point b);

// The arbitrary-axis rule: ax and ay of the OCS whose Z axis is n.
void OcsAxes(point n, point& ax, point& ay);
// Rows ax, ay, n: maps OCS coordinates to world coordinates.
mat4 OcsMatrix(point ax, point ay, point n);
// The class of a normal; classes 0 and 1 set it to exactly (0, 0, 1) and
// (0, 0, -1), whatever its length and within a millionth of the axis.
int OcsClassify(point& normal);
// The class and the OCS matrix (the identity for class 0).
int OcsFromNormal(point& normal, mat4& m);

// The block-insert form of a symbol instance's matrix: extrusion normal,
// insertion point, scales and rotation. A mirrored instance has a negative
// Z scale.
void InsertDecompose(const mat4& m, point& normal, point& insertion, point& scales, double& rotation);
// The simpler form for matrices without an extrusion.
void MatrixDecompose(const mat4& m, point& insertion, point& scales, double& rotation);

// Hands each consecutive pair of sample points of the spline, transformed
// by m, to segment. Knot spans are sampled in ten steps; degree-1 splines
// hand over their control polygon. Rational splines are evaluated in
// homogeneous form.
using DxfSegmentFn = std::function<void(point from, point to)>;
void SplineEvaluate(const DxfSpline& spline, const mat4& m, const DxfSegmentFn& segment);

}  // namespace krvn::dxf

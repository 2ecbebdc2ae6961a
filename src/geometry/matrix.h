// 4x4 transformation matrices. Points are row vectors, (x, y, z, 1) x M, so
// row 3 holds the translation and rows 0..2 are the images of the unit axes.
//
// Every "cat" routine post-multiplies (M := M x X): a sequence of cat calls
// applies to points in the order of the calls. Rotation axis codes are
// 0 = x, 1 = y, 2 = z; positive angles turn counter-clockwise looking from
// the positive axis towards the origin.
//
// Results may alias arguments everywhere: operands are copied first. Nothing
// here raises or allocates; a singular matrix is reported only by
// mat_invert_det's flag.
#pragma once

#include <array>
#include <cstdint>

#include "core/point.h"

namespace krvn {

// Sixteen doubles stored row by row: element [r][c] lies at position 4 r + c.
struct mat4 {
  double m[4][4];

  double* operator[](int r) { return m[r]; }
  const double* operator[](int r) const { return m[r]; }
};
static_assert(sizeof(mat4) == 128, "mat4 is sixteen doubles");

// A homogeneous row vector (x, y, z, w).
using vec4 = std::array<double, 4>;

inline void setident(mat4& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M.m[r][c] = r == c ? 1.0 : 0.0;
}

// ---- builders (write M completely) -----------------------------------------

void settran(mat4& M, double dx, double dy, double dz);
void setscale(mat4& M, double sx, double sy, double sz);
// An axis code other than 0, 1, 2 gives the all-zero matrix with m[3][3] = 1.
// An angle whose sine or cosine cannot be formed (NaN, infinite, magnitude
// 2^63 and above) takes both as 0.
void setrotate(mat4& M, double a, int axis);
// Rotation about the axis through p.
void setrotabout(mat4& M, point p, int axis, double a);
// Scaling about p.
void mat_setscaleabout(mat4& M, point p, double sx, double sy, double sz);
// Rotation that turns the direction n onto +z.
void mat_normal2z(point n, mat4& M);

// ---- concatenation (M := M x X) --------------------------------------------

void cattran(mat4& M, double dx, double dy, double dz);
void catscale(mat4& M, double sx, double sy, double sz);
void catrotate(mat4& M, double a, int axis);
void catrotabout(mat4& M, point p, int axis, double a);
void mat_catscaleabout(mat4& M, point p, double sx, double sy, double sz);
// Oblique projection: x' = x + z f cos a, y' = y + z f sin a.
void catobliq(mat4& M, double a, double f);
// Perspective: m[2][3] := -1 / d (1 for d = 0); users divide by the w that
// pnt4_xform returns.
void catpers(mat4& M, double d);
void catmat(mat4& A, const mat4& B);                   // A := A x B
void matmmat(const mat4& A, const mat4& B, mat4& C);   // C := A x B
// Undoes rotations by angs.x, angs.y, angs.z about x, y, z, in that order.
void mat_unrotxyz(mat4& M, point angs);

// ---- inversion and transposition -------------------------------------------

// B := inverse of A by LU decomposition with partial pivoting; det := the
// determinant. singular is true when det is 0 or not a finite number (a
// matrix holding NaN or infinite elements has no usable inverse); B is then
// not written.
void mat_invert_det(const mat4& A, mat4& B, double& det, bool& singular);
// B := inverse of A; B keeps its contents when A is singular.
void mat_invert(const mat4& A, mat4& B);
void transpose(mat4& M);
void mat_transposeto(const mat4& A, mat4& B);
// Determinant with the opposite sign; > 0 exactly when an affine matrix
// mirrors.
double mat_negdet(const mat4& M);

// ---- point transformation ---------------------------------------------------

// r := (x', y', z') of (p.x, p.y, p.z, 1) x M; the fourth column is ignored.
void pnt_xform(point p, point& r, const mat4& M);
// x' and y' only; r.z is not written. Inline: text and line listing place
// every segment through it.
inline void pnt_xform_xy(point p, point& r, const mat4& M) {
  const double x = p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0];
  const double y = p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1];
  r.x = x;
  r.y = y;
}
// x' and y' of (p.x, p.y, 0, 1) x M; r.z is not written.
void pnt_xform_plan(point p, point& r, const mat4& M);
// (p.x, p.y, p.z, w) x M over all four columns; wout := the fourth component.
void pnt4_xform(const mat4& M, point p, point& r, double& wout, double w);
void vec4_xform(const vec4& v, const mat4& M, vec4& r);
double vec4_dot(const vec4& v, const vec4& w);
// r := (0, 0, 1, 0) x M: the image of the z direction without translation.
void mat_zaxis(const mat4& M, point& r);

// ---- queries ------------------------------------------------------------------

bool mat_isident(const mat4& M);   // exactly the identity
bool mat_istran(const mat4& M);    // rows 0..2 the identity's within fuzz
void mat_notran(mat4& M);          // row 3 := (0, 0, 0, 1)
void mat_gettran(const mat4& M, point& p);
double mat_xscale(const mat4& M);
double mat_yscale(const mat4& M);
double mat_zscale(const mat4& M);
// The three axis scales, each negative when the image's own component is.
void mat_scales(const mat4& M, point& s);
double mat_planscale(const mat4& M);
// Distance from the image of the origin to the image of (k, k, k): in 3D
// with k = 1 / sqrt3, else in plan with k = 1 / sqrt2.
double mat_scalefactor(const mat4& M, bool in3d);
// Plan rotation: the angle of the image of the unit x vector.
double mat_rotang(const mat4& M);
// angs.z: plan rotation; angs.x, angs.y: unsigned tilt angles in [0, pi]
// left after undoing it (0 for an axis whose image has no length).
void mat_rotangs(const mat4& M, point& angs);
bool mat_mirror2d(const mat4& M);
bool mat_mirrored(const mat4& M);
bool mat_tilted(const mat4& M);
// Elements with 0 < abs(e) < fuzz2b become 1 on the diagonal, 0 elsewhere.
void mat_cleanup(mat4& M);
// Checks every element with float_valid(limit, textcheck, e); an element
// that fails, that is non-zero with abs(e) < 1e-100, or that is NaN or
// infinite (whatever the limit), becomes 1 on the diagonal and 0 elsewhere.
// True when nothing was replaced.
bool mat_valid(mat4& M, int16_t limit, bool textcheck);
// Zero diagonal elements become 1; row 3's first three elements become 0.
void mat_fixdiag(mat4& M);

}  // namespace krvn

#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::kNaN;
using test::kInf;
using test::P;
constexpr double kEps = 1e-12;

point Xf(const mat4& M, point p) {
  point r;
  pnt_xform(p, r, M);
  return r;
}

bool SameBytes(const mat4& A, const mat4& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

// A general affine matrix with a mirror, a shear and a translation.
mat4 General() {
  mat4 M;
  setrotate(M, 0.4, 0);
  catscale(M, 2, -3, 0.5);
  catrotate(M, 1.1, 2);
  catobliq(M, 0.3, 0.7);
  cattran(M, 10, -20, 5);
  return M;
}

TEST(Matrix, RotationsTurnCounterClockwise) {
  struct Case {
    int axis;
    point in, out;
  } cases[] = {
      {2, P(1, 0, 0), P(0, 1, 0)},
      {0, P(0, 1, 0), P(0, 0, 1)},
      {1, P(0, 0, 1), P(1, 0, 0)},
      {2, P(0, 1, 5), P(-1, 0, 5)},
  };
  for (const auto& c : cases) {
    mat4 M;
    setrotate(M, halfpi, c.axis);
    EXPECT_POINT_NEAR(Xf(M, c.in), c.out, kEps);
  }
  // An unknown axis maps every point to the origin.
  mat4 M;
  setrotate(M, 1.0, 3);
  EXPECT_POINT_NEAR(Xf(M, P(4, -5, 6)), P(0, 0, 0), 0);
  EXPECT_EQ(M[3][3], 1.0);
  // Angles whose sine and cosine cannot be formed take both as 0.
  for (double a : {kNaN, kInf, 1e19}) {
    setrotate(M, a, 2);
    EXPECT_EQ(M[0][0], 0.0);
    EXPECT_EQ(M[0][1], 0.0);
    EXPECT_EQ(M[2][2], 1.0);
  }
}

TEST(Matrix, ConcatenationAppliesInCallOrder) {
  mat4 M;
  settran(M, 1, 2, 3);
  catrotate(M, halfpi, 2);
  EXPECT_POINT_NEAR(Xf(M, P(0, 0, 0)), P(-2, 1, 3), kEps);

  // Rotation about an axis through a point, scaling about a point.
  setrotabout(M, P(1, 1, 0), 2, halfpi);
  EXPECT_POINT_NEAR(Xf(M, P(2, 1, 7)), P(1, 2, 7), kEps);
  mat_setscaleabout(M, P(1, 1, 1), 2, 3, 4);
  EXPECT_POINT_NEAR(Xf(M, P(1, 1, 1)), P(1, 1, 1), kEps);
  EXPECT_POINT_NEAR(Xf(M, P(2, 2, 2)), P(3, 4, 5), kEps);
  setident(M);
  catrotabout(M, P(5, 0, 0), 0, pi);
  EXPECT_POINT_NEAR(Xf(M, P(0, 1, 1)), P(0, -1, -1), kEps);
  mat_catscaleabout(M, P(0, 0, 0), 2, 2, 2);
  EXPECT_POINT_NEAR(Xf(M, P(0, 1, 1)), P(0, -2, -2), kEps);

  // The oblique projection takes the angle first, the factor second.
  setident(M);
  catobliq(M, halfpi, 0.5);
  EXPECT_POINT_NEAR(Xf(M, P(1, 1, 2)), P(1, 2, 2), kEps);
}

TEST(Matrix, MatmmatMayWriteIntoAnOperand) {
  const mat4 A = General();
  mat4 B;
  setrotate(B, 0.9, 1);
  cattran(B, 1, 2, 3);
  mat4 C;
  matmmat(A, B, C);
  mat4 A2 = A;
  matmmat(A2, B, A2);
  EXPECT_TRUE(SameBytes(A2, C));
  mat4 B2 = B;
  matmmat(A, B2, B2);
  EXPECT_TRUE(SameBytes(B2, C));
  mat4 A3 = A;
  catmat(A3, B);
  EXPECT_TRUE(SameBytes(A3, C));
  // Points go through A first, then B.
  point viaBoth = Xf(B, Xf(A, P(1, 2, 3)));
  EXPECT_POINT_NEAR(Xf(C, P(1, 2, 3)), viaBoth, 1e-10);
}

TEST(Matrix, InverseByLuDecomposition) {
  struct Case {
    const char* name;
    mat4 M;
  } cases[] = {{"general", General()}, {"identity", identmat}, {}, {}};
  // A pure quarter turn has zeros on the diagonal: pivoting is needed.
  cases[2].name = "quarter turn";
  setrotate(cases[2].M, halfpi, 0);
  cattran(cases[2].M, 3, 4, 5);
  cases[3].name = "scale";
  setscale(cases[3].M, 2, 4, 8);

  for (const auto& c : cases) {
    mat4 inv;
    double det = 0;
    bool singular = true;
    mat_invert_det(c.M, inv, det, singular);
    EXPECT_FALSE(singular) << c.name;
    mat4 prod;
    matmmat(c.M, inv, prod);
    EXPECT_MAT_NEAR(prod, identmat, 1e-12);
    EXPECT_NEAR(det, -mat_negdet(c.M), 1e-12) << c.name;
  }
  mat4 S;
  setscale(S, 2, 4, 8);
  mat4 inv;
  double det = 0;
  bool singular = true;
  mat_invert_det(S, inv, det, singular);
  EXPECT_EQ(det, 64.0);

  // The inverse may be written over its own source.
  mat4 G = General();
  mat4 expect;
  mat_invert(G, expect);
  mat_invert(G, G);
  EXPECT_TRUE(SameBytes(G, expect));
}

TEST(Matrix, SingularOrDamagedMatricesLeaveTheDestination) {
  mat4 zeroRow = General();
  zeroRow[1][0] = zeroRow[1][1] = zeroRow[1][2] = zeroRow[1][3] = 0;
  mat4 nanElem = General();
  nanElem[2][1] = kNaN;
  mat4 infElem = General();
  infElem[0][0] = kInf;
  mat4 flat;
  setscale(flat, 1, 1, 0);
  for (const mat4& A : {zeroRow, nanElem, infElem, flat}) {
    mat4 B;
    settran(B, 7, 8, 9);
    const mat4 before = B;
    double det = 5;
    bool singular = false;
    mat_invert_det(A, B, det, singular);
    EXPECT_TRUE(singular);
    EXPECT_TRUE(SameBytes(B, before));
    mat_invert(A, B);
    EXPECT_TRUE(SameBytes(B, before));
  }
  mat4 B;
  double det = 5;
  bool singular = false;
  mat_invert_det(zeroRow, B, det, singular);
  EXPECT_EQ(det, 0.0);
}

TEST(Matrix, NegatedDeterminantDetectsMirrors) {
  EXPECT_EQ(mat_negdet(identmat), -1.0);
  mat4 M;
  setscale(M, -1, 1, 1);
  EXPECT_EQ(mat_negdet(M), 1.0);
  setscale(M, 2, 3, 4);
  cattran(M, 5, 6, 7);
  EXPECT_EQ(mat_negdet(M), -24.0);
  EXPECT_GT(mat_negdet(General()), 0);  // General() holds one mirror
}

TEST(Matrix, Perspective) {
  mat4 M;
  setident(M);
  catpers(M, 0);
  EXPECT_EQ(M[2][3], 1.0);
  setident(M);
  catpers(M, 4);
  EXPECT_EQ(M[2][3], -0.25);
  point r;
  double w = 0;
  pnt4_xform(M, P(8, 4, 2), r, w, 1);
  EXPECT_EQ(w, 0.5);  // 1 - z / d
  EXPECT_POINT_NEAR(r, P(8, 4, 2), 0);
  EXPECT_POINT_NEAR(Xf(M, P(8, 4, 2)), P(8, 4, 2), 0);  // w is ignored
}

TEST(Matrix, PointTransforms) {
  const mat4 M = General();
  point p = P(1, 2, 3);
  const point full = Xf(M, p);
  pnt_xform(p, p, M);  // in place
  EXPECT_POINT_NEAR(p, full, 0);

  point r = P(0, 0, -99);
  pnt_xform_xy(P(1, 2, 3), r, M);
  EXPECT_EQ(r.x, full.x);
  EXPECT_EQ(r.y, full.y);
  EXPECT_EQ(r.z, -99);
  pnt_xform_plan(P(1, 2, 3), r, M);
  const point flat = Xf(M, P(1, 2, 0));
  EXPECT_EQ(r.x, flat.x);
  EXPECT_EQ(r.y, flat.y);
  EXPECT_EQ(r.z, -99);

  vec4 v{1, 2, 3, 1};
  vec4 out;
  vec4_xform(v, M, out);
  EXPECT_NEAR(out[0], full.x, 1e-12);
  EXPECT_NEAR(out[2], full.z, 1e-12);
  EXPECT_EQ(out[3], 1.0);
  vec4_xform(v, M, v);  // in place
  EXPECT_EQ(v, out);
  EXPECT_EQ(vec4_dot({1, 2, 3, 4}, {5, 6, 7, 8}), 70);

  mat_zaxis(M, r);
  EXPECT_EQ(r.x, M[2][0]);
  EXPECT_EQ(r.z, M[2][2]);
}

TEST(Matrix, TransposeAndTranslationAccess) {
  mat4 M = General();
  mat4 T;
  mat_transposeto(M, T);
  EXPECT_EQ(T[0][3], M[3][0]);
  transpose(T);
  EXPECT_TRUE(SameBytes(T, M));
  mat_transposeto(T, T);
  EXPECT_EQ(T[1][3], M[3][1]);

  point t;
  mat_gettran(M, t);
  EXPECT_POINT_NEAR(t, Xf(M, P(0, 0, 0)), 0);
  mat_notran(M);
  EXPECT_POINT_NEAR(Xf(M, P(0, 0, 0)), P(0, 0, 0), 0);
}

TEST(Matrix, ScaleQueries) {
  mat4 M;
  setscale(M, 2, 2, 2);
  EXPECT_DOUBLE_EQ(mat_scalefactor(M, true), 2);
  EXPECT_DOUBLE_EQ(mat_scalefactor(M, false), 2);

  setscale(M, -2, 3, 4);
  catrotate(M, 0.0, 2);
  cattran(M, 100, 100, 100);  // translation plays no part
  point s;
  mat_scales(M, s);
  EXPECT_POINT_NEAR(s, P(-2, 3, 4), kEps);
  EXPECT_EQ(mat_xscale(M), 2);
  EXPECT_EQ(mat_zscale(M), 4);
  EXPECT_EQ(mat_planscale(M), 2.5);
  EXPECT_TRUE(mat_mirrored(M));
  EXPECT_TRUE(mat_mirror2d(M));

  setrotate(M, pi, 2);  // a half turn is no mirror
  EXPECT_FALSE(mat_mirrored(M));
  EXPECT_FALSE(mat_mirror2d(M));
  setscale(M, -1, 1, -1);
  EXPECT_FALSE(mat_mirrored(M));  // z mirrored as well
}

TEST(Matrix, RotationQueries) {
  mat4 M;
  setscale(M, 3, 3, 3);
  catrotate(M, 0.7, 2);
  cattran(M, 5, 5, 5);
  EXPECT_NEAR(mat_rotang(M), 0.7, kEps);
  EXPECT_FALSE(mat_tilted(M));

  setrotate(M, 0.3, 0);
  catrotate(M, 0.7, 2);
  point angs;
  mat_rotangs(M, angs);
  EXPECT_POINT_NEAR(angs, P(0.3, 0, 0.7), kEps);
  EXPECT_TRUE(mat_tilted(M));

  setrotate(M, -0.3, 0);  // tilts come out unsigned
  mat_rotangs(M, angs);
  EXPECT_NEAR(angs.x, 0.3, kEps);

  setscale(M, 0, 0, 0);  // axes without length: no tilt, no NaN
  mat_rotangs(M, angs);
  EXPECT_POINT_NEAR(angs, P(0, 0, 0), 0);

  setrotate(M, 0.9, 2);
  mat_unrotxyz(M, P(0, 0, 0.9));
  EXPECT_MAT_NEAR(M, identmat, kEps);
}

TEST(Matrix, NormalToZ) {
  for (point n : {P(0, 0, 1), P(1, 0, 0), P(0, -2, 0), P(1, 2, 3), P(-1, 1, -5), P(0, 0, -1)}) {
    mat4 M;
    mat_normal2z(n, M);
    point u = n;
    unitvec(n.x, n.y, n.z, u);
    EXPECT_POINT_NEAR(Xf(M, u), P(0, 0, 1), kEps);
  }
}

TEST(Matrix, IdentityAndTranslationTests) {
  mat4 M = identmat;
  EXPECT_TRUE(mat_isident(M));
  EXPECT_TRUE(mat_istran(M));
  settran(M, 4, 5, 6);
  EXPECT_FALSE(mat_isident(M));
  EXPECT_TRUE(mat_istran(M));
  M[0][1] = 1e-13;
  EXPECT_TRUE(mat_istran(M));
  M[0][3] = 2e-12;  // column 3 is looked at too
  EXPECT_FALSE(mat_istran(M));
  setscale(M, 1.001, 1, 1);
  EXPECT_FALSE(mat_istran(M));
  M = identmat;
  M[1][1] = kNaN;
  EXPECT_FALSE(mat_istran(M));
}

TEST(Matrix, ValidityCheckReplacesUnusableElements) {
  mat4 M = General();
  const mat4 before = M;
  EXPECT_TRUE(mat_valid(M, 40, true));
  EXPECT_TRUE(SameBytes(M, before));

  M[0][0] = kNaN;   // diagonal: becomes 1
  M[1][2] = 1e97;   // beyond the window
  M[3][0] = 1e-99;  // below 2^-319: outside the window
  M[2][1] = -1e-101;
  EXPECT_FALSE(mat_valid(M, 40, true));
  EXPECT_EQ(M[0][0], 1.0);
  EXPECT_EQ(M[1][2], 0.0);
  EXPECT_EQ(M[3][0], 0.0);
  EXPECT_EQ(M[2][1], 0.0);
  EXPECT_EQ(M[1][1], before[1][1]);

  // A wide window lets NaN and infinities pass the number test; they are
  // replaced all the same, and so is a tiny element that the window admits.
  M = identmat;
  M[2][2] = kInf;
  M[0][1] = kNaN;
  M[1][0] = 1e-200;
  M[3][1] = 1e-99;  // above the floor: kept
  EXPECT_FALSE(mat_valid(M, 1000, false));
  EXPECT_EQ(M[3][1], 1e-99);
  M[3][1] = 0.0;
  EXPECT_TRUE(SameBytes(M, identmat));
}

TEST(Matrix, CleanupAndDiagonalFix) {
  mat4 M = identmat;
  M[1][1] = 1e-30;
  M[0][2] = 1e-30;
  M[2][0] = 1e-20;
  M[3][1] = -1e-30;
  mat_cleanup(M);
  EXPECT_EQ(M[1][1], 1.0);
  EXPECT_EQ(M[0][2], 0.0);
  EXPECT_EQ(M[2][0], 1e-20);
  EXPECT_EQ(M[3][1], 0.0);

  setscale(M, 0, 2, 0);
  M[3][0] = 5;
  M[3][1] = 6;
  M[3][2] = 7;
  mat_fixdiag(M);
  mat4 want;
  setscale(want, 1, 2, 1);
  EXPECT_TRUE(SameBytes(M, want));
}

}  // namespace
}  // namespace krvn

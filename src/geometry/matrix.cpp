#include "geometry/matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/constants.h"
#include "geometry/number_checks.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// The processor forms no sine or cosine from here on.
constexpr double kTrigLimit = 9223372036854775808.0;  // 2^63

void clear(mat4& M) { std::memset(&M, 0, sizeof M); }

double det3(const double* a, const double* b, const double* c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double row_len(const mat4& M, int r) {
  return std::sqrt(M.m[r][0] * M.m[r][0] + M.m[r][1] * M.m[r][1] + M.m[r][2] * M.m[r][2]);
}

}  // namespace

// ---- builders ------------------------------------------------------------------

void settran(mat4& M, double dx, double dy, double dz) {
  setident(M);
  M.m[3][0] = dx;
  M.m[3][1] = dy;
  M.m[3][2] = dz;
}

void setscale(mat4& M, double sx, double sy, double sz) {
  clear(M);
  M.m[0][0] = sx;
  M.m[1][1] = sy;
  M.m[2][2] = sz;
  M.m[3][3] = one;
}

void setrotate(mat4& M, double a, int axis) {
  clear(M);
  M.m[3][3] = one;
  double c = 0.0;
  double s = 0.0;
  if (std::fabs(a) < kTrigLimit) {  // false for NaN as well
    c = std::cos(a);
    s = std::sin(a);
  }
  switch (axis) {
    case 0:
      M.m[0][0] = one;
      M.m[1][1] = c;
      M.m[1][2] = s;
      M.m[2][1] = -s;
      M.m[2][2] = c;
      break;
    case 1:
      M.m[0][0] = c;
      M.m[0][2] = -s;
      M.m[1][1] = one;
      M.m[2][0] = s;
      M.m[2][2] = c;
      break;
    case 2:
      M.m[0][0] = c;
      M.m[0][1] = s;
      M.m[1][0] = -s;
      M.m[1][1] = c;
      M.m[2][2] = one;
      break;
    default:
      break;
  }
}

void setrotabout(mat4& M, point p, int axis, double a) {
  settran(M, -p.x, -p.y, -p.z);
  catrotate(M, a, axis);
  cattran(M, p.x, p.y, p.z);
}

void mat_setscaleabout(mat4& M, point p, double sx, double sy, double sz) {
  setscale(M, sx, sy, sz);
  M.m[3][0] = p.x - sx * p.x;
  M.m[3][1] = p.y - sy * p.y;
  M.m[3][2] = p.z - sz * p.z;
  M.m[3][3] = one;
}

void mat_normal2z(point n, mat4& M) {
  const double e = atan2_snap(std::sqrt(n.x * n.x + n.y * n.y), n.z);
  setrotate(M, -atan2_snap(n.x, n.y), 2);
  catrotate(M, e - halfpi, 1);
}

// ---- concatenation -------------------------------------------------------------

void cattran(mat4& M, double dx, double dy, double dz) {
  mat4 X;
  settran(X, dx, dy, dz);
  catmat(M, X);
}

void catscale(mat4& M, double sx, double sy, double sz) {
  mat4 X;
  setscale(X, sx, sy, sz);
  catmat(M, X);
}

void catrotate(mat4& M, double a, int axis) {
  mat4 X;
  setrotate(X, a, axis);
  catmat(M, X);
}

void catrotabout(mat4& M, point p, int axis, double a) {
  mat4 X;
  setrotabout(X, p, axis, a);
  catmat(M, X);
}

void mat_catscaleabout(mat4& M, point p, double sx, double sy, double sz) {
  mat4 X;
  mat_setscaleabout(X, p, sx, sy, sz);
  catmat(M, X);
}

void catobliq(mat4& M, double a, double f) {
  mat4 X;
  setident(X);
  X.m[2][0] = f * std::cos(a);
  X.m[2][1] = f * std::sin(a);
  catmat(M, X);
}

void catpers(mat4& M, double d) {
  mat4 X;
  setident(X);
  X.m[2][3] = d != 0.0 ? -one / d : one;
  catmat(M, X);
}

void catmat(mat4& A, const mat4& B) { matmmat(A, B, A); }

void matmmat(const mat4& A, const mat4& B, mat4& C) {
  const mat4 a = A;
  const mat4 b = B;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      C.m[i][j] = sum;
    }
  }
}

void mat_unrotxyz(mat4& M, point angs) {
  catrotate(M, -angs.x, 0);
  catrotate(M, -angs.y, 1);
  catrotate(M, -angs.z, 2);
}

// ---- inversion and transposition -------------------------------------------

void mat_invert_det(const mat4& A, mat4& B, double& det, bool& singular) {
  double lu[4][4];
  std::memcpy(lu, A.m, sizeof lu);
  int perm[4] = {0, 1, 2, 3};
  double d = 1.0;

  for (int i = 0; i < 4; ++i) {
    int p = i;
    double big = std::fabs(lu[i][i]);
    for (int r = i + 1; r < 4; ++r) {
      if (std::fabs(lu[r][i]) > big) {
        big = std::fabs(lu[r][i]);
        p = r;
      }
    }
    if (p != i) {
      for (int c = 0; c < 4; ++c) std::swap(lu[i][c], lu[p][c]);
      std::swap(perm[i], perm[p]);
      d = -d;
    }
    const double pivot = lu[i][i];
    if (pivot != 0.0) {
      for (int r = i + 1; r < 4; ++r) {
        // Stored negated: the elimination then adds.
        const double q = -lu[r][i] / pivot;
        lu[r][i] = q;
        for (int c = i + 1; c < 4; ++c) lu[r][c] += q * lu[i][c];
      }
    }
    d *= pivot;
  }

  det = d;
  // A damaged matrix (NaN or infinite elements) has no usable inverse
  // either; reporting it singular keeps NaN out of the caller's result.
  singular = d == 0.0 || !std::isfinite(d);
  if (singular) return;

  mat4 inv;
  for (int j = 0; j < 4; ++j) {
    // Column j of the inverse solves A x = e_j; the rows of the
    // decomposition are A's rows in the order perm.
    double x[4];
    for (int r = 0; r < 4; ++r) x[r] = perm[r] == j ? 1.0 : 0.0;
    for (int r = 1; r < 4; ++r)
      for (int c = 0; c < r; ++c) x[r] += lu[r][c] * x[c];
    for (int r = 3; r >= 0; --r) {
      double v = x[r];
      for (int c = r + 1; c < 4; ++c) v -= lu[r][c] * x[c];
      x[r] = v / lu[r][r];
    }
    for (int r = 0; r < 4; ++r) inv.m[r][j] = x[r];
  }
  B = inv;
}

void mat_invert(const mat4& A, mat4& B) {
  double det = 0.0;
  bool singular = false;
  mat_invert_det(A, B, det, singular);
}

void transpose(mat4& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(M.m[r][c], M.m[c][r]);
}

void mat_transposeto(const mat4& A, mat4& B) {
  const mat4 a = A;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) B.m[r][c] = a.m[c][r];
}

double mat_negdet(const mat4& M) {
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double sign = (i % 2 == 0) ? 1.0 : -1.0;
    const double D = det3(M.m[(i + 1) % 4], M.m[(i + 2) % 4], M.m[(i + 3) % 4]);
    sum += sign * M.m[i][3] * D;
  }
  return sum;
}

// ---- point transformation ---------------------------------------------------

void pnt_xform(point p, point& r, const mat4& M) {
  const double x = p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0];
  const double y = p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1];
  const double z = p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2];
  r.x = x;
  r.y = y;
  r.z = z;
}

void pnt_xform_plan(point p, point& r, const mat4& M) {
  const double x = p.x * M.m[0][0] + p.y * M.m[1][0] + M.m[3][0];
  const double y = p.x * M.m[0][1] + p.y * M.m[1][1] + M.m[3][1];
  r.x = x;
  r.y = y;
}

void pnt4_xform(const mat4& M, point p, point& r, double& wout, double w) {
  double out[4];
  for (int c = 0; c < 4; ++c)
    out[c] = p.x * M.m[0][c] + p.y * M.m[1][c] + p.z * M.m[2][c] + w * M.m[3][c];
  r = {out[0], out[1], out[2]};
  wout = out[3];
}

void vec4_xform(const vec4& v, const mat4& M, vec4& r) {
  const vec4 a = v;
  for (int c = 0; c < 4; ++c)
    r[c] = a[0] * M.m[0][c] + a[1] * M.m[1][c] + a[2] * M.m[2][c] + a[3] * M.m[3][c];
}

double vec4_dot(const vec4& v, const vec4& w) {
  return v[0] * w[0] + v[1] * w[1] + v[2] * w[2] + v[3] * w[3];
}

void mat_zaxis(const mat4& M, point& r) { r = {M.m[2][0], M.m[2][1], M.m[2][2]}; }

// ---- queries ------------------------------------------------------------------

bool mat_isident(const mat4& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (M.m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

bool mat_istran(const mat4& M) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const double expect = r == c ? one : zero;
      // Written so that NaN fails.
      if (!(std::fabs(M.m[r][c] - expect) <= fuzz)) return false;
    }
  }
  return true;
}

void mat_notran(mat4& M) {
  M.m[3][0] = 0.0;
  M.m[3][1] = 0.0;
  M.m[3][2] = 0.0;
  M.m[3][3] = one;
}

void mat_gettran(const mat4& M, point& p) { p = {M.m[3][0], M.m[3][1], M.m[3][2]}; }

double mat_xscale(const mat4& M) { return row_len(M, 0); }

double mat_yscale(const mat4& M) { return row_len(M, 1); }

double mat_zscale(const mat4& M) { return row_len(M, 2); }

void mat_scales(const mat4& M, point& s) {
  point r{row_len(M, 0), row_len(M, 1), row_len(M, 2)};
  if (M.m[0][0] < 0) r.x = -r.x;
  if (M.m[1][1] < 0) r.y = -r.y;
  if (M.m[2][2] < 0) r.z = -r.z;
  s = r;
}

double mat_planscale(const mat4& M) { return (mat_xscale(M) + mat_yscale(M)) / two; }

double mat_scalefactor(const mat4& M, bool in3d) {
  point o;
  mat_gettran(M, o);
  if (in3d) {
    const double k = one / sqrt3;
    point q{k, k, k};
    pnt_xform(q, q, M);
    return distance3(o, q);
  }
  const double k = one / sqrt2;
  point q{k, k, k};
  pnt_xform_xy(q, q, M);
  return pnt_dist(o, q);
}

double mat_rotang(const mat4& M) { return atan2_snap(M.m[0][0], M.m[0][1]); }

void mat_rotangs(const mat4& M, point& angs) {
  mat4 c = M;
  mat_notran(c);
  point a{0.0, 0.0, 0.0};
  a.z = atan2_snap(c.m[0][0], c.m[0][1]);
  catrotate(c, -a.z, 2);
  // The quotients can stray past +-1 by rounding; the clamped arccosine
  // keeps them in range, and an axis without length reports no tilt.
  const double vlen = row_len(c, 1);
  if (vlen > fuzz) a.x = arccos_clamp(c.m[1][1] / vlen);
  const double ulen = row_len(c, 0);
  if (ulen > fuzz) a.y = arccos_clamp(c.m[0][0] / ulen);
  angs = a;
}

bool mat_mirror2d(const mat4& M) { return M.m[0][0] * M.m[1][1] - M.m[0][1] * M.m[1][0] < 0; }

bool mat_mirrored(const mat4& M) {
  point s;
  mat_scales(M, s);
  return ((s.x < 0 && s.y > 0) || (s.x > 0 && s.y < 0)) && s.z >= 0;
}

bool mat_tilted(const mat4& M) {
  return std::fabs(M.m[0][2]) > fuzz || std::fabs(M.m[1][2]) > fuzz;
}

void mat_cleanup(mat4& M) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const double e = std::fabs(M.m[r][c]);
      if (e > 0 && e < fuzz2b) M.m[r][c] = r == c ? one : zero;
    }
  }
}

bool mat_valid(mat4& M, int16_t limit, bool textcheck) {
  bool intact = true;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const double e = M.m[r][c];
      // A wide limit without textcheck lets NaN and infinities through the
      // exponent window; they are no usable element either way.
      const bool usable = std::isfinite(e) && (e == 0.0 || std::fabs(e) >= 1e-100);
      if (usable && float_valid(limit, textcheck, e)) continue;
      M.m[r][c] = r == c ? one : zero;
      intact = false;
    }
  }
  return intact;
}

void mat_fixdiag(mat4& M) {
  for (int i = 0; i < 4; ++i)
    if (M.m[i][i] == 0.0) M.m[i][i] = one;
  M.m[3][0] = 0.0;
  M.m[3][1] = 0.0;
  M.m[3][2] = 0.0;
}

}  // namespace krvn

// 4 x 4 matrices in OpenGL's column order, built as the fixed-function
// calls build them (glOrtho, glFrustum, glTranslate, glRotate, glScale), so
// the view can keep its camera without a current context.
#pragma once

#include <array>
#include <cmath>

namespace lumbrix::viewmatrix {

using Matrix = std::array<double, 16>;

inline Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// a x b: b is applied first, as glMultMatrix(b) after a.
inline Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = s;
    }
  return m;
}

inline Matrix translation(double x, double y, double z) {
  Matrix m = identity();
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}

inline Matrix scale(double x, double y, double z) {
  Matrix m = identity();
  m[0] = x, m[5] = y, m[10] = z;
  return m;
}

// degrees about the axis (x, y, z), as glRotated.
inline Matrix rotation(double degrees, double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 0)) return identity();
  x /= len, y /= len, z /= len;
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
  Matrix m = identity();
  m[0] = x * x * k + c, m[4] = x * y * k - z * s, m[8] = x * z * k + y * s;
  m[1] = y * x * k + z * s, m[5] = y * y * k + c, m[9] = y * z * k - x * s;
  m[2] = x * z * k - y * s, m[6] = y * z * k + x * s, m[10] = z * z * k + c;
  return m;
}

inline Matrix ortho(double l, double r, double b, double t, double n, double f) {
  Matrix m = identity();
  m[0] = 2 / (r - l), m[5] = 2 / (t - b), m[10] = -2 / (f - n);
  m[12] = -(r + l) / (r - l), m[13] = -(t + b) / (t - b), m[14] = -(f + n) / (f - n);
  return m;
}

inline Matrix frustum(double l, double r, double b, double t, double n, double f) {
  Matrix m{};
  m[0] = 2 * n / (r - l), m[5] = 2 * n / (t - b);
  m[8] = (r + l) / (r - l), m[9] = (t + b) / (t - b), m[10] = -(f + n) / (f - n), m[11] = -1;
  m[14] = -2 * f * n / (f - n);
  return m;
}

// The box a projection was built from; element [row][column] is
// m[column * 4 + row].
inline void decodeProjection(const Matrix& p, double& l, double& r, double& b, double& t, double& n, double& f,
                             bool& ortho) {
  auto at = [&p](int row, int column) { return p[column * 4 + row]; };
  if (at(3, 2) != 0) {
    n = at(2, 3) / (at(2, 2) - 1);
    f = at(2, 3) / (at(2, 2) + 1);
    l = (at(0, 2) - 1) * n / at(0, 0);
    r = (at(0, 2) + 1) * n / at(0, 0);
    b = (at(1, 2) - 1) * n / at(1, 1);
    t = (at(1, 2) + 1) * n / at(1, 1);
    ortho = false;
  } else {
    n = (at(2, 3) + 1) / at(2, 2);
    f = (at(2, 3) - 1) / at(2, 2);
    l = -(at(0, 3) + 1) / at(0, 0);
    r = (1 - at(0, 3)) / at(0, 0);
    b = -(at(1, 3) + 1) / at(1, 1);
    t = (1 - at(1, 3)) / at(1, 1);
    ortho = true;
  }
}

}  // namespace lumbrix::viewmatrix

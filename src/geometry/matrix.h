// 4x4 transformation matrices. Points are row vectors, (x, y, z, 1) x M, so
// row 3 holds the translation and rows 0..2 are the images of the unit axes.
#pragma once

namespace krvn {

// Sixteen doubles stored row by row: element [r][c] lies at position 4 r + c.
struct mat4 {
  double m[4][4];

  double* operator[](int r) { return m[r]; }
  const double* operator[](int r) const { return m[r]; }
};
static_assert(sizeof(mat4) == 128, "mat4 is sixteen doubles");

inline void setident(mat4& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M.m[r][c] = r == c ? 1.0 : 0.0;
}

}  // namespace krvn

// Comparisons of points and matrices within a tolerance, for the tests of
// geometry and of everything that stores it. A failure is reported at the
// caller's line and names the expression and the coordinate that differs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline point P(double x, double y, double z = 0.0) { return point{x, y, z}; }

// As EXPECT_NEAR on each coordinate: NaN never matches, nor do equal
// infinities. Points and matrices come by value: many are fields of packed
// records, which a reference must not bind.
inline ::testing::AssertionResult PointsNear(const char* gotExpr, const char* wantExpr, const char* epsExpr,
                                             point got, point want, double eps) {
  const double g[3] = {got.x, got.y, got.z};
  const double w[3] = {want.x, want.y, want.z};
  std::ostringstream out;
  out.precision(17);
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(g[i] - w[i]) <= eps))
      out << "\n  " << "xyz"[i] << ": " << g[i] << " where " << w[i] << " was expected";
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << gotExpr << " is not within " << epsExpr << " of " << wantExpr
                                       << out.str();
}

inline ::testing::AssertionResult MatricesNear(const char* gotExpr, const char* wantExpr, const char* epsExpr,
                                               mat4 got, mat4 want, double eps) {
  std::ostringstream out;
  out.precision(17);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(got[r][c] - want[r][c]) <= eps))
        out << "\n  [" << r << "][" << c << "]: " << got[r][c] << " where " << want[r][c] << " was expected";
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << gotExpr << " is not within " << epsExpr << " of " << wantExpr
                                       << out.str();
}

}  // namespace krvn::test

#define EXPECT_POINT_NEAR(got, want, eps) EXPECT_PRED_FORMAT3(::krvn::test::PointsNear, got, want, eps)
#define EXPECT_MAT_NEAR(got, want, eps) EXPECT_PRED_FORMAT3(::krvn::test::MatricesNear, got, want, eps)

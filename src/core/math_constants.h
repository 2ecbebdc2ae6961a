// The circle constants every angle computation uses, defined once so that
// sources compiled together do not each bring their own.
#pragma once

#include <numbers>

namespace krvn {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2;

}  // namespace krvn

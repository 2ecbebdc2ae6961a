// The dimension entity (kind 10): a new record from the current dimension
// settings, and the small geometry the regeneration, the leader and the
// placement input share.
//
// Field roles of EntDimension as this code uses them: dimexo1 is the gap at
// the second point and dimexo2 the gap at the first; txtangle the rotation
// angle; txtfixang the line angle; txtangle2 the text angle; z1 the
// elevation, z2 the height; dimint1 the baseline step; dimint2 the unit
// override; p5 the first-point copy; dimflag1 and dimflag2 turn the first
// and second arrow off; dimint3 the own decimal places; nextra the leader
// vertex count; dimtic the arrow kind; txtmode the orientation; hasextra
// the leader flag; dimflag3 the creation flag; dimreal, dimflag4..6 the own
// fraction, no-marks, stacked and fixed-places settings; extrapts the
// leader points. The header's aux1 is the knock-out byte, its pen byte
// makes the second extension line start level with the first, and bit 0
// of dispflags marks a paper-unit dimension.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kDimArrowHead = 0;
inline constexpr int32_t kDimTick = 1;
inline constexpr int32_t kDimDot = 2;

// Fills e as a new dimension from the definition points p1, p2 and the
// dimension-line point p3 with the current settings. Not stored.
void DimEntInit(EntRecord& e, point p1, point p2, point p3);

// The direction of the dimension line by orientation (0 horizontal, 1
// vertical, 2 from the second point to the first, 3 the rotation angle);
// any other orientation counts as 2.
double DimLineDirection(int32_t orientation, point first, point second, double rotation);

// Plan helpers: p moved by d in direction a (z kept), the plan angle of
// a -> b (0 for equal points), and the perpendicular foot of p on the line
// through a with direction dir.
point DimPolar(point p, double a, double d);
// The vector of length d in direction a (z 0); the values of std::cos and
// std::sin, the last few directions looked up rather than computed again.
point DimDirection(double a, double d);
double DimAngle(point a, point b);
point DimFoot(point p, point a, double dir);

namespace dimtrig {

// The cosine and sine of an angle. A regeneration steps along the same few
// directions dozens of times a dimension, and the library's sine and cosine
// cost more than looking the last few up; angles are matched bit for bit,
// so the values are exactly those the library gives. The lookup is inline:
// a call into the library for each step cost as much as the lookup.
struct CosSin {
  double c;
  double s;
};
inline constexpr int kSlots = 4;
struct Memo {
  uint64_t key[kSlots];
  CosSin value[kSlots];
  bool used[kSlots];
  int next;
};
// Initial-exec: the library is linked, not loaded later, and a lookup of
// the general thread-local model cost as much as the memo saves.
inline thread_local Memo memo __attribute__((tls_model("initial-exec"))){};
// Computes and keeps the values of an angle not among the last few.
CosSin Miss(double a, uint64_t bits);

inline CosSin Of(double a) {
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  Memo& m = memo;
  for (int i = 0; i < kSlots; ++i)
    if (m.used[i] && m.key[i] == bits) return m.value[i];
  return Miss(a, bits);
}

}  // namespace dimtrig

inline point DimPolar(point p, double a, double d) {
  const dimtrig::CosSin u = dimtrig::Of(a);
  return point{p.x + d * u.c, p.y + d * u.s, p.z};
}

inline point DimDirection(double a, double d) {
  const dimtrig::CosSin u = dimtrig::Of(a);
  return point{d * u.c, d * u.s, 0};
}

inline point DimFoot(point p, point a, double dir) {
  const dimtrig::CosSin u = dimtrig::Of(dir);
  const double ux = u.c, uy = u.s;
  const double t = (p.x - a.x) * ux + (p.y - a.y) * uy;
  return point{a.x + t * ux, a.y + t * uy, a.z};
}

// The readable angle of the associative dimensions: reduced to [0, 2pi),
// then pi added when it lies in (91 degrees, 271 degrees]; not reduced
// again.
double DimReadable(double a);
// The plain commands' rule: reduced to [0, 2pi), then pi added in
// (90 degrees, 271 degrees].
double DimReadablePlain(double a);

// The record can be drawn: finite points and sizes, a text size above 0,
// a leader count within 0..9. Damaged records draw nothing.
bool DimRecordSound(const EntRecord& e);

// The exported builder: a complete kind-10 record for p1, p2, p3.
void calcdim(EntRecord& e, point p1, point p2, point p3);
void RegisterDimensionExports();

// The extra points of a leader, read and written through bytes: the
// packed record holds them at an odd offset, where no point may be bound.
inline std::array<point, kDimMaxExtra> DimExtraPoints(const EntDimension& d) {
  std::array<point, kDimMaxExtra> a{};
  std::memcpy(a.data(), reinterpret_cast<const unsigned char*>(&d) + offsetof(EntDimension, extrapts), sizeof(point) * a.size());
  return a;
}
inline void DimSetExtraPoint(EntDimension& d, int32_t i, const point& p) {
  if (i < 0 || i >= kDimMaxExtra) return;
  std::memcpy(reinterpret_cast<unsigned char*>(&d) + offsetof(EntDimension, extrapts) + sizeof(point) * static_cast<size_t>(i), &p, sizeof(point));
}

}  // namespace krvn

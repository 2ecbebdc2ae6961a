// The ring buffer that spheres and tori are built with: one ring of points
// kept from the last latitude (tube angle), and the band step that walks a
// new ring round the z axis and joins it to the kept one facet by facet,
// replacing the kept points as it goes. The buffer is sized to the walk
// (one point per step and the end point), so fine divisions never overrun
// it.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/point.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

// One facet of a band, as the view-dependent variants take it: the new
// ring's points at the facet's start and end angle (cur, next), the kept
// ring's at its end and start (kept, old).
struct RingFacet {
  point cur;
  point next;
  point kept;
  point old;
  int32_t column;  // 0 for the facet at the sweep's start
  bool last;       // the facet that ends at the exact end angle
};

// Hands each facet of a band to f as one RingFacet. The plain solids take
// the points as they lie in the walker instead: a facet copied whole for
// every call costs more than the facet itself.
template <typename F>
auto WholeFacets(F&& f) {
  return [&f](const point& cur, const point& next, const point& kept, const point& old, int32_t column, bool last) {
    f(RingFacet{cur, next, kept, old, column, last});
  };
}

class RingWalker {
 public:
  // torusRule: the walk also stops within 1e-4 of the last whole step.
  RingWalker(double start, double end, double step, bool torusRule)
      : start_(start),
        end_(end),
        step_(step),
        cs_(std::cos(step)),
        sn_(std::sin(step)),
        startCos_(std::cos(start)),
        startSin_(std::sin(start)),
        endCos_(std::cos(end)),
        endSin_(std::sin(end)),
        torus_(torusRule) {
    const double span = end > start ? (end - start) / step : 0.0;
    ring_.assign(static_cast<size_t>(span) + 4, point{0, 0, 0});
  }

  void Fill(const point& p) { ring_.assign(ring_.size(), p); }
  const point& Kept(int32_t i) const { return ring_[static_cast<size_t>(i)]; }
  // The index of the last point of the kept ring.
  int32_t LastIndex() const { return last_; }
  double Start() const { return start_; }
  double End() const { return end_; }
  double Step() const { return step_; }

  // The band between the kept ring and the ring of radius rr at height z;
  // facet(cur, next, kept, old, column, last) is called for each facet
  // when emitting is set.
  template <typename F>
  void Band(double rr, double z, bool emitting, F&& facet) {
    const point p0{rr * startCos_, rr * startSin_, z};
    point old = ring_[0];
    ring_[0] = p0;
    point cur = p0;
    double a = start_;
    int32_t i = 0;
    const int32_t room = static_cast<int32_t>(ring_.size()) - 2;
    while (i < room && Continues(a)) {
      const point next{cur.x * cs_ - cur.y * sn_, cur.y * cs_ + cur.x * sn_, z};
      ++i;
      if (emitting) facet(cur, next, ring_[static_cast<size_t>(i)], old, i - 1, false);
      old = ring_[static_cast<size_t>(i)];
      ring_[static_cast<size_t>(i)] = next;
      cur = next;
      a += step_;
    }
    const point next{rr * endCos_, rr * endSin_, z};
    ++i;
    if (emitting) facet(cur, next, ring_[static_cast<size_t>(i)], old, i - 1, true);
    ring_[static_cast<size_t>(i)] = next;
    last_ = i;
  }

 private:
  bool Continues(double a) const {
    if (!(a < end_ - step_ - kTessStepRounding)) return false;
    return !torus_ || std::fabs(a - (end_ - step_)) > 1e-4;
  }

  // Every band starts and ends on the same two angles.
  double start_, end_, step_, cs_, sn_, startCos_, startSin_, endCos_, endSin_;
  bool torus_;
  std::vector<point> ring_;
  int32_t last_ = 0;
};

// The next band of a sphere or dome: the ring of radius rr at height z
// against the kept one.
template <typename F>
void sphere_ring(RingWalker& ring, double rr, double z, bool emitting, F&& facet) {
  ring.Band(rr, z, emitting, std::forward<F>(facet));
}

// The next band of a torus (its walker keeps the torus rule).
template <typename F>
void torus_ring(RingWalker& ring, double rr, double z, bool emitting, F&& facet) {
  ring.Band(rr, z, emitting, std::forward<F>(facet));
}

}  // namespace krvn

// What a door's or window's generation emits, caught by a recording sink
// in the opening's local frame (width along x, depth along y, height
// along z), for the geometry tests to count and measure.
#pragma once

#include <vector>

#include "architecture/arch_emit.h"
#include "geometry/matrix.h"

namespace krvn::test {

struct Caught {
  EntRecord e;
  EntProps props;
};

inline std::vector<Caught>& CaughtOut() {
  static std::vector<Caught> out;
  return out;
}

inline bool RecordCaught(TKVEntityObj*, EntRecord& e, const EntProps& props) {
  CaughtOut().push_back(Caught{e, props});
  return true;
}

// A style record with the defaults of its style object.
template <class StyleObj>
auto DefaultsOf() {
  StyleObj s(nullptr);
  s.SetDefaults();
  return s.Rec();
}

// Runs generate(style, instance, base rectangle, top rectangle, sink) over
// the box w x t x h at the origin and answers what it emitted.
template <class Style, class Instance, class Generate>
const std::vector<Caught>& CatchIn(double w, double t, double h, const Style& s, const Instance& inst,
                                   Generate generate) {
  CaughtOut().clear();
  const point a[4] = {{0, 0, 0}, {w, 0, 0}, {w, t, 0}, {0, t, 0}};
  const point b[4] = {{0, 0, h}, {w, 0, h}, {w, t, h}, {0, t, h}};
  mat4 m;
  setident(m);
  generate(s, inst, a, b, EmitTarget{m, &RecordCaught, nullptr});
  return CaughtOut();
}

}  // namespace krvn::test

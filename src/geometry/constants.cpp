#include "geometry/constants.h"

#include <cmath>

namespace krvn {

namespace {

struct ProgramConstants {
  double zero, one, two, three, four, ten, inchunits, half, threequarters, hundred, footunits,
      mmunit, fuzz, pattern17, pattern06, pattern08, isoangle, fuzz5, fuzz2;
  float pi_single;
  double pi, twopi, halfpi, onehalfpi, sqrt2, sqrt3, zero2, fuzz2b, fuzz2c, ln10;
  point origin;
  mat4 identmat;
  lgl_addr nil_addr;
  TTimeStamp null_stamp;
  double bigreal;
};

// Zero-initialised before any dynamic initialisation, so the start-up
// counter below can run from any unit's initialiser.
ProgramConstants g;
int g_startCount = 0;

}  // namespace

void InitProgramConstants() {
  if (g_startCount++ != 0) return;
  // Stored values; the computed ones follow their operands.
  g.zero = 0.0;
  g.one = 1.0;
  g.two = 2.0;
  g.three = 3.0;
  g.four = 4.0;
  g.ten = 10.0;
  g.inchunits = 32.0;
  g.half = 0.5;
  g.threequarters = 0.75;
  g.hundred = 100.0;
  g.footunits = 384.0;
  g.mmunit = 0.79375;
  g.fuzz = 1e-12;
  g.pattern17 = 1.7;
  g.pattern06 = 0.6;
  g.pattern08 = 0.8;
  g.isoangle = 0.955316618;
  g.fuzz5 = 1e-5;
  g.fuzz2 = g.fuzz * g.fuzz;
  g.pi_single = 3.14159265358979323846f;
  g.pi = 3.141592653589793;
  g.twopi = g.two * g.pi;
  g.halfpi = g.pi * g.half;
  g.onehalfpi = g.pi * (g.three * g.half);
  g.sqrt2 = std::sqrt(g.two);
  g.sqrt3 = std::sqrt(g.three);
  g.zero2 = g.zero;
  g.fuzz2b = g.fuzz * g.fuzz;
  g.fuzz2c = g.fuzz2b;
  g.ln10 = std::log(g.ten);
  setpoint(g.origin, g.zero);
  setident(g.identmat);
  g.nil_addr = NilAddr();
  g.null_stamp = TTimeStamp{0, 0};
  g.bigreal = 3.4e38;
}

const double& zero = g.zero;
const double& one = g.one;
const double& two = g.two;
const double& three = g.three;
const double& four = g.four;
const double& ten = g.ten;
const double& inchunits = g.inchunits;
const double& half = g.half;
const double& threequarters = g.threequarters;
const double& hundred = g.hundred;
const double& footunits = g.footunits;
const double& mmunit = g.mmunit;
const double& fuzz = g.fuzz;
const double& pattern17 = g.pattern17;
const double& pattern06 = g.pattern06;
const double& pattern08 = g.pattern08;
const double& isoangle = g.isoangle;
const double& fuzz5 = g.fuzz5;
const double& fuzz2 = g.fuzz2;
const float& pi_single = g.pi_single;
const double& pi = g.pi;
const double& twopi = g.twopi;
const double& halfpi = g.halfpi;
const double& onehalfpi = g.onehalfpi;
const double& sqrt2 = g.sqrt2;
const double& sqrt3 = g.sqrt3;
const double& zero2 = g.zero2;
const double& fuzz2b = g.fuzz2b;
const double& fuzz2c = g.fuzz2c;
const double& ln10 = g.ln10;
const point& origin = g.origin;
const mat4& identmat = g.identmat;
const lgl_addr& nil_addr = g.nil_addr;
const TTimeStamp& null_stamp = g.null_stamp;
const double& bigreal = g.bigreal;

}  // namespace krvn

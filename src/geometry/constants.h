// The program-wide constants. Numeric literals such as 0, 1, pi and the
// comparison tolerances are read from these rather than written inline, so
// that every subsystem compares with the very same values.
//
// They are filled once while the library loads; the computed ones are
// products and roots of the stored ones, so callers that compare with them
// bit for bit get the same doubles. Nothing writes them afterwards, which the
// const references below enforce.
#pragma once

#include "core/bits_dates.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn {

extern const double& zero;
extern const double& one;
extern const double& two;
extern const double& three;
extern const double& four;
extern const double& ten;
extern const double& inchunits;      // drawing units per inch
extern const double& half;
extern const double& threequarters;
extern const double& hundred;
extern const double& footunits;      // drawing units per foot
extern const double& mmunit;         // millimetres per drawing unit
extern const double& fuzz;           // general tolerance for equal values
extern const double& pattern17;
extern const double& pattern06;
extern const double& pattern08;
extern const double& isoangle;       // the angle whose tangent is sqrt 2
extern const double& fuzz5;          // coarser equality of lengths and angles
extern const double& fuzz2;          // fuzz * fuzz: squared lengths, cross products
extern const float& pi_single;
extern const double& pi;
extern const double& twopi;
extern const double& halfpi;
extern const double& onehalfpi;
extern const double& sqrt2;
extern const double& sqrt3;
extern const double& zero2;
extern const double& fuzz2b;
extern const double& fuzz2c;
extern const double& ln10;
extern const point& origin;
extern const mat4& identmat;
extern const lgl_addr& nil_addr;
extern const TTimeStamp& null_stamp;
extern const double& bigreal;        // start value of extent folding

// Fills the constants. The first call does the work; later calls do nothing.
void InitProgramConstants();

namespace detail {
// Every unit that includes this header fills the constants before its own
// static initialisers run, whatever the order in which the units load.
struct ProgramConstantsInit {
  ProgramConstantsInit() { InitProgramConstants(); }
};
static const ProgramConstantsInit programConstantsInit;
}  // namespace detail

}  // namespace krvn

// The macro language's real functions that the machine does not compute
// inline, its bit operations, and its geometry library: points, matrices,
// coordinate conversions, distances, angles, intersections and polygons.
// The work is the geometry services' (the exports of the same names call
// them too); here the operands are taken off the machine's stack (the last
// argument first), results are written to the macro's variables, and the
// language's own checks end the macro with their errors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/point.h"
#include "database/extents.h"
#include "display/entity_pick.h"
#include "display/view_routines.h"
#include "geometry/clipping.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/opcodes.h"

namespace krvn {

namespace {
namespace evm_math {

constexpr int32_t kErrSqrtNegative = 1274;
constexpr int32_t kErrLogNotPositive = 1275;
constexpr int32_t kErrTanPole = 1539;
// The points of a macro's point array.
constexpr int32_t kMacroPoints = 36;

using namespace evm_operands;

// ---- real functions ----

void OpSqrt(int32_t&) {
  const double x = evm_popreal();
  if (Failed()) return;
  if (x < 0) return evm_error(kErrSqrtNegative);
  evm_pushreal(std::sqrt(x));
}
double Sqr(double x) { return x * x; }
void OpPower(int32_t&) {
  const double n = evm_popreal();
  const double base = evm_popreal();
  if (Failed()) return;
  if (base <= 0) return evm_error(kErrLogNotPositive);
  evm_pushreal(std::exp(n * std::log(base)));
}
double Exp(double x) { return std::exp(x); }
void OpLn(int32_t&) {
  const double x = evm_popreal();
  if (Failed()) return;
  if (x <= 0) return evm_error(kErrLogNotPositive);
  evm_pushreal(std::log(x));
}
void BuiltinTan(int32_t&) {
  const double a = evm_popreal();
  if (Failed()) return;
  const double c = std::cos(a);
  if (c == 0.0) return evm_error(kErrTanPole);
  evm_pushreal(std::sin(a) / c);
}
double Arccos(double x) { return std::numbers::pi / 2 - arcsin_clamp(x); }
double PlanAngle(point p1, point p2) { return atan2_snap(p2.x - p1.x, p2.y - p1.y); }
double Distance2d(point p1, point p2) { return std::hypot(p2.x - p1.x, p2.y - p1.y); }
void OpPolar(int32_t&) {
  const int32_t q = PopAddr();
  const double dist = evm_popreal();
  const double a = evm_popreal();
  const point p = PopPnt();
  if (Failed()) return;
  evm_wrpnt(q, point{p.x + dist * std::cos(a), p.y + dist * std::sin(a), p.z});
}
void OpOrder(int32_t&) {
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  const double y = evm_popreal();
  const double x = evm_popreal();
  if (Failed()) return;
  evm_wrreal(lo, std::min(x, y));
  evm_wrreal(hi, std::max(x, y));
}
void OpSwapstk(int32_t&) {
  const int16_t top = evm_popint();
  const int16_t below = evm_popint();
  if (Failed()) return;
  evm_pushint(top);
  evm_pushint(below);
}

// ---- points ----

void BuiltinSetpoint(int32_t&) {
  const double v = evm_popreal();
  const int32_t p = PopAddr();
  if (!Failed()) evm_wrpnt(p, point{v, v, v});
}
int16_t BetweenSide(point p1, point p2, point p3) { return static_cast<int16_t>(between(p1, p2, p3, 0.0)); }
void BuiltinCirc3pt(int32_t&) {
  const int32_t radius = PopAddr();
  const int32_t centre = PopAddr();
  const point p3 = PopPnt();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  if (Failed()) return;
  point c{};
  double r = 0;
  const bool ok = circ3pt(point{p1.x, p1.y, 0}, point{p2.x, p2.y, 0}, point{p3.x, p3.y, 0}, c, r) != 0;
  if (ok) {
    evm_wrpnt(centre, c);
    evm_wrreal(radius, r);
  }
  if (!Failed()) evm_pushbool(ok);
}
point ProjectOnto(point p, point q) {
  point r{};
  project(p, q, r);
  return r;
}

// Three reals in, three variables out.
template <void (*F)(double, double, double, double&, double&, double&)>
void BuiltinConvert3(int32_t&) {
  const int32_t o3 = PopAddr();
  const int32_t o2 = PopAddr();
  const int32_t o1 = PopAddr();
  const double c = evm_popreal();
  const double b = evm_popreal();
  const double a = evm_popreal();
  if (Failed()) return;
  double r1 = 0, r2 = 0, r3 = 0;
  F(a, b, c, r1, r2, r3);
  evm_wrreal(o1, r1);
  evm_wrreal(o2, r2);
  evm_wrreal(o3, r3);
}

double DisFromArc(point centre, double radius, double start, double end, point p) {
  return dis_from_arc(p, centre, radius, start, end);
}
point Crossprod(point a, point b, point c) {
  point n{};
  crossprod(a, b, c, n);
  return n;
}
double Linelen3(point a, point b) { return linelen3(a.x, a.y, a.z, b.x, b.y, b.z); }

point Addpnt(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }
point Subpnt(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point Meanpnt(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
point Mulpnt(point p, double s) { return point{p.x * s, p.y * s, p.z * s}; }
void BuiltinSwapPnt(int32_t&) {
  const int32_t b = PopAddr();
  const int32_t a = PopAddr();
  if (Failed()) return;
  const point pa = evm_rdpnt(a);
  const point pb = evm_rdpnt(b);
  evm_wrpnt(a, pb);
  evm_wrpnt(b, pa);
}
void BuiltinFixangs(int32_t&) {
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  if (Failed()) return;
  double s = evm_rdreal(a1);
  double e = evm_rdreal(a2);
  fixangs(s, e);
  evm_wrreal(a1, s);
  evm_wrreal(a2, e);
}
void BuiltinAngnormalize(int32_t&) {
  const int32_t a = PopAddr();
  if (Failed()) return;
  double v = evm_rdreal(a);
  constexpr double kTwoPi = 2 * std::numbers::pi;
  if (!std::isfinite(v)) return;
  v = std::fmod(v, kTwoPi);  // the loops of the language, without their run time on huge angles
  while (v < 0) v += kTwoPi;
  while (v >= kTwoPi) v -= kTwoPi;
  evm_wrreal(a, v);
}
bool Pntscolinear(point p1, point p2, point p3, double tol) { return std::fabs(crossz(p1, p2, p3)) < tol; }

// ---- polygons and clipping ----

int32_t PointCount(int32_t n) { return std::clamp(n, 0, kMacroPoints); }

void BuiltinPolyFix(int32_t&) {
  const int32_t hi = PopAddr();
  const int32_t lo = PopAddr();
  const int32_t n = PointCount(evm_popint());
  const int32_t pts = PopAddr();
  if (Failed()) return;
  point v[kMacroPoints] = {};
  evm_rdpnts36(pts, v);
  point mn{}, mx{};
  poly_fix(v, n, mn, mx);
  evm_wrpnts36(pts, v);
  evm_wrpnt(lo, mn);
  evm_wrpnt(hi, mx);
}
void BuiltinPntInPoly(int32_t&) {
  const point hi = PopPnt();
  const point lo = PopPnt();
  const int32_t n = PointCount(evm_popint());
  const int32_t pts = PopAddr();
  const point p = PopPnt();
  if (Failed()) return;
  point v[kMacroPoints] = {};
  evm_rdpnts36(pts, v);
  evm_pushint(static_cast<int16_t>(pnt_in_poly(p, v, n, &lo, &hi)));
}
void BuiltinClip(int32_t&) {
  const bool in3d = evm_popbool();
  const point hi = PopPnt();
  const point lo = PopPnt();
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  if (Failed()) return;
  point p1 = evm_rdpnt(a1);
  point p2 = evm_rdpnt(a2);
  const bool kept = clip(p1, p2, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, in3d);
  if (kept) {
    evm_wrpnt(a1, p1);
    evm_wrpnt(a2, p2);
  }
  if (!Failed()) evm_pushbool(kept);
}

// ---- intersections ----

void BuiltinIntrLinlin(int32_t&) {
  const bool seg = evm_popbool();
  const int32_t out = PopAddr();
  const point p4 = PopPnt();
  const point p3 = PopPnt();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  if (Failed()) return;
  point x{};
  const bool hit = seg ? intr_segs(p1, p2, p3, p4, x, 0.0) : intr_lines_tol(p1, p2, p3, p4, x, 1e-24);
  if (hit) evm_wrpnt(out, point{x.x, x.y, 0.0});
  if (!Failed()) evm_pushbool(hit);
}
void PushHits(int32_t count, int32_t a1, int32_t a2, point i1, point i2) {
  if (count >= 1) evm_wrpnt(a1, i1);
  if (count >= 2) evm_wrpnt(a2, i2);
  if (!Failed()) evm_pushint(static_cast<int16_t>(count));
}
void BuiltinIntrLincrc(int32_t&) {
  const bool seg = evm_popbool();
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  const point l2 = PopPnt();
  const point l1 = PopPnt();
  const double r = evm_popreal();
  const point c = PopPnt();
  if (Failed()) return;
  point i1{}, i2{};
  PushHits(intr_lincrc(c, r, l1, l2, i1, i2, seg), a1, a2, i1, i2);
}
void BuiltinIntrLinarc(int32_t&) {
  const bool seg = evm_popbool();
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  const point l2 = PopPnt();
  const point l1 = PopPnt();
  const double end = evm_popreal();
  const double start = evm_popreal();
  const double r = evm_popreal();
  const point c = PopPnt();
  if (Failed()) return;
  point i1{}, i2{};
  PushHits(intr_linarc(c, r, start, end, l1, l2, i1, i2, seg), a1, a2, i1, i2);
}
void BuiltinIntrCrccrc(int32_t&) {
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  const double r2 = evm_popreal();
  const double r1 = evm_popreal();
  const point c2 = PopPnt();
  const point c1 = PopPnt();
  if (Failed()) return;
  point i1{}, i2{};
  PushHits(intr_crccrc(c1, c2, r1, r2, i1, i2), a1, a2, i1, i2);
}
void BuiltinIntrCrcarc(int32_t&) {
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  const double e = evm_popreal();
  const double s = evm_popreal();
  const double r2 = evm_popreal();
  const double r1 = evm_popreal();
  const point c2 = PopPnt();
  const point c1 = PopPnt();
  if (Failed()) return;
  point i1{}, i2{};
  PushHits(intr_crcarc(c1, c2, r1, r2, s, e, i1, i2), a1, a2, i1, i2);
}
void BuiltinIntrArcarc(int32_t&) {
  const int32_t a2 = PopAddr();
  const int32_t a1 = PopAddr();
  const double b2 = evm_popreal();
  const double b1 = evm_popreal();
  const double e1 = evm_popreal();
  const double s1 = evm_popreal();
  const double r2 = evm_popreal();
  const double r1 = evm_popreal();
  const point c2 = PopPnt();
  const point c1 = PopPnt();
  if (Failed()) return;
  point i1{}, i2{};
  PushHits(intr_arcarc(c1, c2, r1, r2, s1, e1, b1, b2, i1, i2), a1, a2, i1, i2);
}

// ---- matrices ----

void BuiltinSetident(int32_t&) {
  const int32_t m = PopAddr();
  if (Failed()) return;
  mat4 id;
  setident(id);
  WriteMat(m, id);
}

// m := F(m, three reals) for the set and cat forms.
template <void (*F)(mat4&, double, double, double)>
void MatrixThreeReals(int32_t&) {
  const double z = evm_popreal();
  const double y = evm_popreal();
  const double x = evm_popreal();
  ChangeMat(PopAddr(), [&](mat4& m) { F(m, x, y, z); });
}
template <void (*F)(mat4&, double, int)>
void MatrixRotation(int32_t&) {
  const int32_t axis = evm_popint();
  const double a = evm_popreal();
  ChangeMat(PopAddr(), [&](mat4& m) { F(m, a, axis); });
}
template <bool Cat>
void MatrixScaleAbout(int32_t&) {
  const point base = PopPnt();
  const double sz = evm_popreal();
  const double sy = evm_popreal();
  const double sx = evm_popreal();
  ChangeMat(PopAddr(), [&](mat4& m) {
    if (Cat) {
      mat_catscaleabout(m, base, sx, sy, sz);
    } else {
      mat_setscaleabout(m, base, sx, sy, sz);
    }
  });
}
template <bool Cat>
void MatrixRotateAbout(int32_t&) {
  const point centre = PopPnt();
  const int32_t axis = evm_popint();
  const double a = evm_popreal();
  ChangeMat(PopAddr(), [&](mat4& m) {
    if (Cat) {
      catrotabout(m, centre, axis, a);
    } else {
      setrotabout(m, centre, axis, a);
    }
  });
}
void BuiltinCatmat(int32_t&) {
  const int32_t b = PopAddr();
  ChangeMat(PopAddr(), [b](mat4& m) { catmat(m, ReadMat(b)); });
}
void BuiltinMatmmat(int32_t&) {
  const int32_t c = PopAddr();
  const int32_t b = PopAddr();
  const int32_t a = PopAddr();
  if (Failed()) return;
  mat4 out;
  matmmat(ReadMat(a), ReadMat(b), out);
  WriteMat(c, out);
}
void BuiltinTranspose(int32_t&) {
  ChangeMat(PopAddr(), [](mat4& m) { transpose(m); });
}
void BuiltinInvert(int32_t&) {
  const int32_t det = PopAddr();
  const int32_t inv = PopAddr();
  const int32_t a = PopAddr();
  if (Failed()) return;
  mat4 out = ReadMat(inv);
  double d = 0;
  bool singular = false;
  mat_invert_det(ReadMat(a), out, d, singular);
  singular = singular || d == 0.0;
  if (!singular) WriteMat(inv, out);
  evm_wrreal(det, d);
  if (!Failed()) evm_pushbool(!singular);
}
void BuiltinXformpt(int32_t&) {
  const int32_t out = PopAddr();
  const int32_t m = PopAddr();
  const point p = PopPnt();
  if (Failed()) return;
  point r{};
  pnt_xform(p, r, ReadMat(m));
  evm_wrpnt(out, r);
}

// ---- bits ----

int16_t And(int16_t a, int16_t b) { return static_cast<int16_t>(a & b); }
int16_t Or(int16_t a, int16_t b) { return static_cast<int16_t>(a | b); }
int16_t Xor(int16_t a, int16_t b) { return static_cast<int16_t>(a ^ b); }
bool Odd(int16_t n) { return (n & 1) != 0; }
// A macro integer is 16 bits wide, sign-extended to the 32 bits the bit
// numbers count; a bit number outside 0..31 names no bit.
uint32_t BitMask(int32_t bit) { return bit >= 0 && bit <= 31 ? (1u << bit) : 0u; }
uint32_t Bits(int16_t value) { return static_cast<uint32_t>(int32_t{value}); }
bool Bittest(int16_t value, int16_t bit) { return (Bits(value) & BitMask(bit)) != 0; }
int16_t Bitset(int16_t value, int16_t bit) { return static_cast<int16_t>(Bits(value) | BitMask(bit)); }
int16_t Bitclear(int16_t value, int16_t bit) { return static_cast<int16_t>(Bits(value) & ~BitMask(bit)); }

}  // namespace evm_math
}  // namespace

void RegisterMathBuiltins() {
  using namespace evm_math;
  RegisterEvmEntries({
      {kEvmOpcodeTable, 78, &OpSqrt},
      {kEvmOpcodeTable, 79, &ValueBuiltin<&Sqr>},
      {kEvmOpcodeTable, 80, &OpPower},
      {kEvmOpcodeTable, 81, &ValueBuiltin<&Exp>},
      {kEvmOpcodeTable, 82, &OpLn},
      {kEvmOpcodeTable, 89, &ValueBuiltin<&PlanAngle>},
      {kEvmOpcodeTable, 90, &ValueBuiltin<&Distance2d>},
      {kEvmOpcodeTable, 91, &OpPolar},
      {kEvmOpcodeTable, 170, &ValueBuiltin<&arcsin_clamp>},
      {kEvmOpcodeTable, 171, &ValueBuiltin<&Arccos>},
      {kEvmOpcodeTable, 175, &ValueBuiltin<&atan2_snap>},
      {kEvmOpcodeTable, 181, &OpOrder},
      {kEvmOpcodeTable, 184, &OpSwapstk},
      {1, 0, &BuiltinSetpoint},
      {1, 13, &ValueBuiltin<&betweenang>},
      {1, 14, &BuiltinCirc3pt},
      {1, 33, &BuiltinSetident},
      {1, 34, &MatrixThreeReals<settran>},
      {1, 35, &MatrixRotation<setrotate>},
      {1, 36, &MatrixThreeReals<setscale>},
      {1, 37, &BuiltinCatmat},
      {1, 38, &BuiltinMatmmat},
      {1, 39, &BuiltinXformpt},
      {1, 49, &ValueBuiltin<&And>},
      {1, 50, &ValueBuiltin<&Or>},
      {1, 51, &ValueBuiltin<&Xor>},
      {1, 52, &ValueBuiltin<&Bittest>},
      {1, 53, &ValueBuiltin<&Bitset>},
      {1, 54, &ValueBuiltin<&Bitclear>},
      {1, 60, &MatrixThreeReals<cattran>},
      {1, 61, &MatrixRotation<catrotate>},
      {1, 62, &MatrixThreeReals<catscale>},
      {1, 63, &MatrixScaleAbout<true>},
      {1, 64, &MatrixRotateAbout<true>},
      {1, 65, &BuiltinTranspose},
      {1, 66, &BuiltinInvert},
      {1, 67, &MatrixScaleAbout<false>},
      {1, 68, &MatrixRotateAbout<false>},
      {1, 69, &BuiltinIntrLinlin},
      {1, 70, &BuiltinIntrLinarc},
      {1, 71, &BuiltinIntrLincrc},
      {1, 86, &PointBuiltin<&ProjectOnto>},
      {1, 90, &BuiltinConvert3<cart_cylind>},
      {1, 91, &BuiltinConvert3<cylind_cart>},
      {1, 92, &BuiltinConvert3<cart_sphere>},
      {1, 93, &BuiltinConvert3<sphere_cart>},
      {1, 94, &ValueBuiltin<&dis_from_line>},
      {1, 95, &ValueBuiltin<&dis_from_seg>},
      {1, 109, &PointBuiltin<&Crossprod>},
      {1, 110, &ValueBuiltin<&crossz>},
      {1, 111, &ValueBuiltin<&dotprod>},
      {1, 112, &ValueBuiltin<&Linelen3>},
      {1, 113, &ValueBuiltin<&Odd>},
      {1, 114, &PointBuiltin<&Addpnt>},
      {1, 115, &PointBuiltin<&Subpnt>},
      {1, 116, &PointBuiltin<&Mulpnt>},
      {1, 117, &BuiltinTan},
      {1, 155, &ValueBuiltin<&BetweenSide>},
      {1, 156, &BuiltinIntrCrccrc},
      {1, 157, &BuiltinIntrCrcarc},
      {1, 158, &BuiltinIntrArcarc},
      {1, 169, &BuiltinPolyFix},
      {1, 170, &BuiltinPntInPoly},
      {1, 215, &ValueBuiltin<&DisFromArc>},
      {1, 218, &BuiltinClip},
      {1, 232, &BuiltinFixangs},
      {1, 233, &PointBuiltin<&Meanpnt>},
      {1, 234, &BuiltinSwapPnt},
      {1, 235, &BuiltinAngnormalize},
      {1, 236, &ValueBuiltin<&Pntscolinear>},
  });
}

}  // namespace krvn

#include "core/math_constants.h"
#include "text/dimensions/dim_entity.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/dimension_settings.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kDeg = kPi / 180.0;

bool Finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double Reduce(double a) {
  // Within one turn already, the remainder is the angle itself: most
  // angles a redraw asks about need no division.
  if (a >= 0 && a < kTwoPi) return a;
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

}  // namespace

namespace dimtrig {

CosSin Miss(double a, uint64_t bits) {
  const CosSin v{std::cos(a), std::sin(a)};
  Memo& m = memo;
  const int i = m.next;
  m.key[i] = bits;
  m.value[i] = v;
  m.used[i] = true;
  m.next = (i + 1) % kSlots;
  return v;
}

}  // namespace dimtrig

double DimAngle(point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return 0;
  return std::atan2(dy, dx);
}

double DimLineDirection(int32_t orientation, point first, point second, double rotation) {
  switch (orientation) {
    case 0: return 0;
    case 1: return kPi / 2;
    case 3: return rotation;
    default: return DimAngle(second, first);
  }
}

double DimReadable(double a) {
  a = Reduce(a);
  if (a > kPi / 2 + kDeg && a <= 3 * kPi / 2 + kDeg) a += kPi;
  return a;
}

double DimReadablePlain(double a) {
  a = Reduce(a);
  if (a > kPi / 2 && a <= 3 * kPi / 2 + 0.017453292) a += kPi;
  return a;
}

bool DimRecordSound(const EntRecord& e) {
  if (e.kind != kEntDimension) return false;
  // Field by field: a redraw reads every dimension record from memory, and
  // the extra points of a record without them need not be read at all.
  const EntDimension& d = e.dim;  // a packed record: fields are read by value only
  if (!Finite(d.p1) || !Finite(d.p2) || !Finite(d.p3) || !Finite(d.p4) || !Finite(d.p5)) return false;
  const double reals[] = {d.dimexo1, d.dimexo2, d.dimexe, d.dimdli, d.txtangle, d.dimmovr, d.dimtxtsz,
                          d.dimasz,  d.arratio, d.dmaspct, d.txtangle2, d.z1, d.dmslant, d.dmtxtoff,
                          d.dimtp,   d.dimtm};
  for (double v : reals)
    if (!std::isfinite(v)) return false;
  if (!(d.dimtxtsz > 0)) return false;
  const int32_t nextra = d.nextra;
  if (nextra < 0 || nextra > kDimMaxExtra) return false;
  if (d.hasextra) {
    const std::array<point, kDimMaxExtra> extra = DimExtraPoints(d);
    for (int32_t i = 0; i < nextra; ++i)
      if (!Finite(extra[static_cast<size_t>(i)])) return false;
  }
  return true;
}

void DimEntInit(EntRecord& e, point p1, point p2, point p3) {
  const double a = atan2_snap(p1.x - p2.x, p1.y - p2.y);
  double s = DimLineDirection(SavevarDimOrientation(), p1, p2, SavevarDimRotateAngle());
  if (SavevarDimOrientation() == 2) s = a;
  const point q1 = DimFoot(p1, p3, s), q2 = DimFoot(p2, p3, s);
  s = atan2_snap(q2.x - q1.x, q2.y - q1.y);

  EntInitDefault(e, kEntDimension, 0);
  EntDimension d = e.dim;
  d.dimflag1 = 0;
  d.dimflag2 = 0;
  d.p1 = p1;
  d.p2 = p2;
  d.p3 = p3;
  d.p5 = p1;
  d.txtmode = SavevarDimOrientation();
  d.dimexo1 = SavevarDimexo1();
  d.dimexo2 = SavevarDimexo1();
  d.dimexe = SavevarDimexe();
  d.dimtih = SavevarDimtih() ? 1 : 0;
  d.dimtoh = SavevarDimtoh() ? 1 : 0;
  d.dimse1 = SavevarDimse1() ? 1 : 0;
  d.dimse2 = SavevarDimse2() ? 1 : 0;
  d.txtangle = s;
  d.txtfixang = SavevarDimRotateAngle();
  d.txtplaced = 0;
  d.dimdli = SavevarDimdli();
  d.dimflag3 = SavevarDimExtraFlag() ? 1 : 0;
  if (SavevarDimAssociative()) d.measlen = std::hypot(p1.x - p2.x, p1.y - p2.y, p1.z - p2.z) * std::fabs(std::cos(s - a));
  d.dimval2 = 0;
  d.dimmovr = SavevarDimmovr();
  d.dimtxtsz = SavevarDimtxtsz();
  d.dmtxtwt = SavevarDmtxtwt();
  d.dmslant = SavevarDmslant();
  d.dmaspct = SavevarDmaspct();
  d.dimtad = SavevarDimtad() ? 1 : 0;
  d.dmtxtoff = SavevarDmtxtoff();
  d.dimfont.set(SavevarDimfont());
  d.fontkind = SavevarDmwinfont() ? 1 : 0;
  d.dimtic = SavevarDimtic();
  d.filledarrow = SavevarFilledarrow() ? 1 : 0;
  d.dimasz = SavevarDimasz();
  d.arratio = SavevarArratio();
  d.dmticwt = d.dimtic == kDimTick ? SavevarDmticwt() : 1;
  d.hasextra = 0;
  d.nextra = 0;
  d.z1 = SavevarZBase();
  d.z2 = SavevarZHeight();
  d.dinstd = SavevarDinstd() ? 1 : 0;
  d.dimtp = SavevarDimtp();
  d.dimtm = SavevarDimtm();
  d.dimtol = SavevarDimtol() ? 1 : 0;
  d.dimlim = SavevarDimlim() ? 1 : 0;
  d.dimtxtclr = SavevarDimtxtclr();
  d.dimticclr = SavevarDimticclr();
  e.dim = d;
}

// The dimension is shown where it would stand but not stored: nothing
// enters the display list, a redraw takes it away.
void calcdim(EntRecord& e, point p1, point p2, point p3) {
  DimEntInit(e, p1, p2, p3);
  ent_draw_dl(e, 1, false);
}

void RegisterDimensionExports() {
  KRVN_REGISTER_EXPORT("calcdim", &calcdim, "void calcdim(EntRecord& e, point p1, point p2, point p3)");
}

}  // namespace krvn

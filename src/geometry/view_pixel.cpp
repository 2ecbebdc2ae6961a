#include "geometry/view_pixel.h"

#include <cmath>

#include "core/global_state.h"

namespace krvn {

namespace {

constexpr double kDefaultPixSize = 1.0;

double g_pixSize = kDefaultPixSize;

void ResetViewPixel() { g_pixSize = kDefaultPixSize; }
KRVN_GLOBAL_RESET(&ResetViewPixel);

}  // namespace

double pixsize() { return g_pixSize; }

void DistToPixels(double& out, double distance) {
  const double px = pixsize();
  out = px > 0.0 ? distance / px : distance;
}

void SetPixSize(double size) {
  if (!std::isfinite(size) || size < 0.0) return;
  g_pixSize = size;
}

double bnd_pixtol() { return g_pixSize < 1.0 ? g_pixSize : 1.0; }

double bnd_pixtol2() {
  const double t = bnd_pixtol();
  return t * t;
}

double pix_tol2() { return bnd_pixtol2(); }

}  // namespace krvn

#include "geometry/clipping.h"

#include <cmath>

#include "geometry/vectors.h"

namespace krvn {

namespace {

struct Box {
  double xmin, ymin, zmin, xmax, ymax, zmax;
};

// Each cut puts one coordinate exactly on a boundary, so a segment settles
// within a few rounds; the bound only stops rounding from making it swing
// between two boundaries forever.
constexpr int kMaxCuts = 64;

unsigned outcode(const point& p, const Box& b, bool in3d) {
  unsigned c = 0;
  if (p.x < b.xmin)
    c |= kClipXMin;
  else if (p.x > b.xmax)
    c |= kClipXMax;
  if (p.y < b.ymin)
    c |= kClipYMin;
  else if (p.y > b.ymax)
    c |= kClipYMax;
  if (in3d) {
    if (p.z < b.zmin)
      c |= kClipZMin;
    else if (p.z > b.zmax)
      c |= kClipZMax;
  }
  return c;
}

// Outcodes see NaN as inside; such a point must not pass as drawable.
bool usable(const point& p, bool in3d) {
  return std::isfinite(p.x) && std::isfinite(p.y) && (!in3d || std::isfinite(p.z));
}

}  // namespace

bool clip(point& p1, point& p2, double xmin, double ymin, double zmin, double xmax,
          double ymax, double zmax, bool in3d) {
  const Box b{xmin, ymin, zmin, xmax, ymax, zmax};
  if (!usable(p1, in3d) || !usable(p2, in3d)) return false;
  unsigned c1 = outcode(p1, b, in3d);
  unsigned c2 = outcode(p2, b, in3d);
  for (int round = 0; round < kMaxCuts; ++round) {
    if (c1 == 0 && c2 == 0) return true;
    if ((c1 & c2) != 0) return false;
    const unsigned c = c1 != 0 ? c1 : c2;
    point q = c == c1 ? p1 : p2;
    if (c & (kClipXMin | kClipXMax)) {
      const double X = (c & kClipXMin) ? b.xmin : b.xmax;
      q.x = X;
      q.y = p1.y + (p2.y - p1.y) * (X - p1.x) / (p2.x - p1.x);
      if (in3d) q.z = p1.z + (p2.z - p1.z) * (X - p1.x) / (p2.x - p1.x);
    } else if (c & (kClipYMin | kClipYMax)) {
      const double Y = (c & kClipYMin) ? b.ymin : b.ymax;
      q.x = p1.x + (p2.x - p1.x) * (Y - p1.y) / (p2.y - p1.y);
      q.y = Y;
      if (in3d) q.z = p1.z + (p2.z - p1.z) * (Y - p1.y) / (p2.y - p1.y);
    } else {
      const double Z = (c & kClipZMin) ? b.zmin : b.zmax;
      q.x = p1.x + (p2.x - p1.x) * (Z - p1.z) / (p2.z - p1.z);
      q.y = p1.y + (p2.y - p1.y) * (Z - p1.z) / (p2.z - p1.z);
      q.z = Z;
    }
    // Coordinates near the double range can overflow in the interpolation.
    if (!usable(q, in3d)) return false;
    if (c == c1) {
      p1 = q;
      c1 = outcode(p1, b, in3d);
    } else {
      p2 = q;
      c2 = outcode(p2, b, in3d);
    }
  }
  return false;
}

bool infline_clip(point& p1, point& p2, point ref, double width, point boxlo, point boxhi) {
  point m;
  pnt_mid(p1, p2, m);
  point d;
  pnt_sub(p1, p2, d);
  point u{0.0, 0.0, 0.0};  // stays zero for coincident points
  unitvec(d.x, d.y, d.z, u);
  // Far enough beyond the window whatever its size and wherever m lies.
  const double L = 100000.0 * pnt_distsq(m, ref) + width;
  point ul;
  pnt_mul(u, L, ul);
  pnt_add(m, ul, p1);
  pnt_sub(m, ul, p2);
  return clip(p1, p2, boxlo.x, boxlo.y, boxlo.z, boxhi.x, boxhi.y, boxhi.z, false);
}

}  // namespace krvn

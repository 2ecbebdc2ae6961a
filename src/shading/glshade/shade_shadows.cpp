// The geometry of the planar shadow pass: which side of a receiving plane a
// light or a corner lies on, cutting a caster's facet to the light's side,
// and the matrix that flattens casters onto the receiving plane.
#include <algorithm>
#include <cmath>

#include "shading/glshade/shade_gl.h"

namespace krvn {

int32_t LightSide(const point& p, const double (&plane)[4]) {
  const double a = plane[0], b = plane[1], c = plane[2], d = plane[3];
  // Vertical planes never take shadows: the side is judged along z.
  if (c == 0) return 0;
  const double zOnPlane = (-a * p.x - b * p.y - d) / c;
  const double dz = p.z - zOnPlane;
  if (std::fabs(dz) < 0.1) return 0;
  return dz > 0 ? 1 : -1;
}

bool SegPlaneIntersect(const point& p, const point& q, const double (&plane)[4], point& out) {
  const double a = plane[0], b = plane[1], c = plane[2], d = plane[3];
  const double den = a * (q.x - p.x) + b * (q.y - p.y) + c * (q.z - p.z);
  if (std::fabs(den) <= 1e-12) return false;
  const double t = -(a * p.x + b * p.y + c * p.z + d) / den;
  out = point{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)};
  return true;
}

bool ClipFacetToSide(int32_t side, const double (&plane)[4], GlFacet& facet) {
  const bool keep = side >= 0;
  const int32_t n = std::min(facet.count, kGlFacetMax);
  bool inside[kGlFacetMax];
  int32_t in = 0;
  for (int32_t k = 0; k < n; ++k) {
    inside[k] = (LightSide(facet.vertices[k], plane) > 0) == keep;
    if (inside[k]) ++in;
  }
  if (in == n) return true;
  if (in == 0) return false;
  // Sutherland-Hodgman against the one plane; a ring cut by a plane gains
  // at most one corner, but the record holds six.
  point out[2 * kGlFacetMax];
  int32_t count = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t next = k + 1 < n ? k + 1 : 0;
    const point& v = facet.vertices[k];
    const point& w = facet.vertices[next];
    point cut;
    if (inside[k]) {
      out[count++] = v;
      if (!inside[next] && SegPlaneIntersect(v, w, plane, cut)) out[count++] = cut;
    } else if (inside[next] && SegPlaneIntersect(v, w, plane, cut)) {
      out[count++] = cut;
    }
  }
  facet.count = std::min(count, kGlFacetMax);
  for (int32_t k = 0; k < facet.count; ++k) facet.vertices[k] = out[k];
  return true;
}

void ShadowMatrix(const point& normal, const point& firstVertex, const point& light, double (&out)[16]) {
  const double p[4] = {normal.x, normal.y, normal.z,
                       -(normal.x * firstVertex.x + normal.y * firstVertex.y + normal.z * firstVertex.z)};
  const double l[4] = {light.x, light.y, light.z, 1.0};
  const double s = p[0] * l[0] + p[1] * l[1] + p[2] * l[2] + p[3] * l[3];
  for (int32_t k = 0; k < 16; ++k) {
    const int32_t i = k % 4, j = k / 4;
    out[k] = (i == j ? s : 0.0) - l[i] * p[j];
  }
}

}  // namespace krvn

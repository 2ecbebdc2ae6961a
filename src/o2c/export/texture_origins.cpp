#include "o2c/export/texture_origins.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/ini_file.h"
#include "core/main_ini_snapshot.h"
#include "core/math_constants.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/poly_vertices.h"
#include "database/undo_scopes.h"
#include "database/material_record.h"

namespace krvn {

namespace {

constexpr double kTiny = 1e-6;

bool PointAttribute(const EntRecord& e, const char* name, point& p, bool& isPoint) {
  AtrRecord a;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  if (!atr_findin(space, e.atrfirst, name, a)) return false;
  isPoint = a.atrtype == kAtrPoint;
  if (isPoint) p = point{a.value.pntVal};
  return true;
}

// Asked for every level face of a textured surface: the settings file is
// read again only when it changed.
double TextureZAngle() {
  const std::shared_ptr<const TKVIniFile> ini = MainIniSnapshot();
  double degrees = 0;
  if (!MatTextToReal(ini->ReadString("o2cViewer", "Texture_Z_Angle", "0"), degrees)) degrees = 0;
  if (degrees < 0 || degrees > 360) degrees = 0;
  return degrees * kPi / 180.0;
}

point Times(point p, const double (&m)[3][3]) {
  return point{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
               p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}

}  // namespace

point TextureReferencePoint(const EntRecord& e) {
  switch (e.kind) {
    case kEntLine:
      return point{e.line.p1};
    case kEntCircle:
    case kEntArc:
      return point{e.circle.centre};
    case kEntEllipse:
      return point{e.ellipse.centre};
    case kEntText:
      return point{e.text.p1};
    case kEntSpline:
      return point{e.spline.pts[0]};
    case kEntPatch:
      return point{e.patch.cpts[0]};
    case kEntBox:
      return point{e.box.corners[0]};
    case kEntCylinder:
    case kEntCone:
    case kEntTorus:
    case kEntSphere:
    case kEntTruncCone:
    case kEntRevolution:
    case 13: {
      const mat4 m = e.matrix;
      point r{0, 0, 0};
      pnt_xform(point{0, 0, 0}, r, m);
      return r;
    }
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid:
      return point{e.poly.verts[0]};
    case kEntPolyline: {
      PvertRecord v;
      TKVAddrSpace* space = AddrSpaceFromId(e.space);
      if (polyvert_readsafe(v, e.pline.vfirst, e.pline.vfirst, space ? space : ActiveAddrSpace()))
        return point{v.pnt};
      return point{0, 0, 0};
    }
    default:
      return point{0, 0, 0};
  }
}

void GetEntityTextureOrigin(EntRecord e, point& origin, const mat4& m, double factor) {
  origin = point{0, 0, 0};
  point p{0, 0, 0};
  bool isPoint = false;
  if (PointAttribute(e, kTexOriginFixedAtrName, p, isPoint)) {
    if (isPoint) origin = point{p.x * factor, p.y * factor, p.z * factor};
    return;
  }
  if (PointAttribute(e, kTexOriginAtrName, p, isPoint) && isPoint) {
    const point ref = TextureReferencePoint(e);
    origin = point{p.x + ref.x, p.y + ref.y, p.z + ref.z};
  }
  point r{0, 0, 0};
  pnt_xform(origin, r, m);
  origin = point{r.x * factor, r.y * factor, r.z * factor};
}

bool GetTextureUV(point* pts, int32_t n, double s, point o) {
  if (!pts || n < 3) return false;
  if (!(std::fabs(s) > 0.0) || !std::isfinite(s)) s = 1.0;
  point normal{0, 0, 0};
  bool found = false;
  for (int32_t i = 0; i < n && !found; ++i) {
    const point a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    const point u{c.x - b.x, c.y - b.y, c.z - b.z}, w{a.x - b.x, a.y - b.y, a.z - b.z};
    const point x{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const double len = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    if (len > kTiny) {
      normal = point{x.x / len, x.y / len, x.z / len};
      found = true;
    }
  }
  if (!found) return false;

  double a = 0;
  if (std::fabs(normal.x) < kTiny) {
    if (std::fabs(normal.y) < kTiny)
      a = TextureZAngle();
    else
      a = normal.y >= 0 ? 1.5 * kPi : 0.5 * kPi;
  } else if (normal.x > 0) {
    a = std::atan(-normal.y / normal.x);
  } else {
    a = std::atan(-normal.y / normal.x) + kPi;
  }
  double c = a - kPi / 2;
  if (c < -kPi) c += 2 * kPi;
  double t = normal.z > 1 ? 0.0 : (normal.z < -1 ? kPi : std::acos(normal.z));
  t -= kPi;
  while (t < -kPi) t += 2 * kPi;

  const double cc = std::cos(c), sc = std::sin(c), ct = std::cos(t), st = std::sin(t);
  const double m[3][3] = {{cc / s, sc * ct / s, -sc * st / s}, {-sc / s, cc * ct / s, -cc * st / s}, {0.0, st / s, -ct / s}};
  const point om = Times(o, m);
  const double ox = om.x - std::trunc(om.x), oy = om.y - std::trunc(om.y);
  double fx = 0, fy = 0;
  for (int32_t i = 0; i < n; ++i) {
    const point q = Times(pts[i], m);
    if (i == 0) {
      fx = std::trunc(q.x);
      fy = std::trunc(q.y);
    }
    pts[i] = point{q.x - fx - ox, q.y - fy - oy, 0.0};
  }
  return true;
}

bool TextureExportable(const EntRecord& e) {
  switch (e.kind) {
    case kEntPoint:
    case 8:
    case kEntDimension:
    case kEntAtrText:
      return false;
    case kEntText:
      return e.text.fontkind == 1;
    default:
      return true;
  }
}

bool SetTextureOrigin(EntRecord& e, point at) {
  NestedStep step;
  AtrRecord a;
  for (int guard = 0; guard < 4096 && atr_find(e.atrfirst, kTexOriginAtrName, a); ++guard) atr_delent(a, e);
  const point ref = TextureReferencePoint(e);
  atr_init(a, kAtrPoint);
  SetAtrName(a, kTexOriginAtrName);
  a.value.pntVal = point{at.x - ref.x, at.y - ref.y, at.z - ref.z};
  if (!atr_link2ent(a, e)) return false;
  return ent_update(e);
}

bool RemoveTextureOrigins(EntRecord& e) {
  NestedStep step;
  bool removed = false;
  AtrRecord a;
  for (int guard = 0; guard < 4096 && atr_find(e.atrfirst, kTexOriginAtrName, a); ++guard) {
    atr_delent(a, e);
    removed = true;
  }
  if (removed) ent_update(e);
  return removed;
}

namespace {
void ExportEntityTextureOrigin(EntRecord e, point& origin, const mat4& m, double factor) {
  GetEntityTextureOrigin(e, origin, m, factor);
}
bool ExportTextureUV(point* points, int32_t count, double scale, point origin) {
  return GetTextureUV(points, count, scale, origin);
}
}  // namespace

void RegisterTextureExports() {
  KRVN_REGISTER_EXPORT("GetEntityTextureOrigin", &ExportEntityTextureOrigin,
                       "void GetEntityTextureOrigin(EntRecord e, point& origin, const mat4& m, double factor)");
  KRVN_REGISTER_EXPORT("GetTextureUV", &ExportTextureUV,
                       "bool GetTextureUV(point* points, int32_t count, double scale, point origin)");
}

}  // namespace krvn

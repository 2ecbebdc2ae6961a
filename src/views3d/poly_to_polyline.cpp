#include "views3d/poly_to_polyline.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "display/redraw.h"
#include "geometry/planes.h"
#include "commands/active_drawing.h"
#include "core/numbers.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

int32_t CountOf(const EntRecord& e) {
  const int32_t n = e.poly.nverts;
  return n < 0 ? 0 : n > kPolyMaxVerts ? kPolyMaxVerts : n;
}

bool IsPolygonKind(const EntRecord& e) { return e.kind == kEntPolygon || e.kind == kEntSlab; }

// The direction d turned by M (no translation).
point TurnVector(point d, const mat4& M) {
  point o{0, 0, 0}, a, b;
  pnt_xform(o, a, M);
  pnt_xform(d, b, M);
  return point{b.x - a.x, b.y - a.y, b.z - a.z};
}

// The rotation that turns the normal n onto the z axis: about z by minus
// its plan angle, then about y. The signs of the two angles are checked on
// the normal itself, so the rotation convention cannot turn it away.
mat4 PlaneRotation(point n) {
  mat4 best;
  setident(best);
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(len > 0) || !std::isfinite(len)) return best;
  const double phi = std::atan2(n.y, n.x);
  const double theta = std::atan2(std::hypot(n.x, n.y), n.z);
  double bestErr = 1e300;
  for (double zs : {-1.0, 1.0}) {
    for (double ys : {-1.0, 1.0}) {
      mat4 rz, ry;
      setrotate(rz, zs * phi, 2);
      setrotate(ry, ys * theta, 1);
      catmat(rz, ry);
      const point t = TurnVector(n, rz);
      const double err = std::fabs(t.x) + std::fabs(t.y) + std::fabs(t.z - len);
      if (err < bestErr) {
        bestErr = err;
        best = rz;
      }
    }
  }
  mat_cleanup(best);
  return best;
}

std::vector<point> Vertices(const EntRecord& e) {
  std::vector<point> v;
  const int32_t n = CountOf(e);
  for (int32_t i = 0; i < n; ++i) v.push_back(PolyVert(e, i));
  return v;
}

}  // namespace

bool PolyToPolylineRec(const EntRecord& src, mat4& A, const mat4& B, EntRecord& out) {
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  mat_invert(B, A);
  lgl_addr first = NilAddr(), last = NilAddr();
  double zbase = 0;
  const int32_t n = CountOf(src);
  for (int32_t i = 0; i < n; ++i) {
    PvertRecord v;
    polyvert_init(v);
    point p;
    pnt_xform(PolyVert(src, i), p, B);
    if (i == 0) zbase = p.z;
    v.pnt = p;
    v.bulge = 0.0;
    v.shape = kPvertStraight;
    if (!polyvert_add(v, first, last)) {
      polyvert_delall(ActiveAddrSpace(), first, last);
      return false;
    }
  }
  EntPolyline p = pl.pline;
  p.vfirst = first;
  p.vlast = last;
  p.closed = 1;
  p.plflag2 = 1;
  p.z1 = zbase;
  p.z2 = zbase;
  if (src.kind == kEntSlab) {
    point top;
    pnt_xform(PolyTop(src), top, B);
    p.z2 = top.z;
  }
  pl.pline = p;
  pl.matrix = A;
  out = pl;
  return true;
}

bool PolyToPolyline(const EntRecord& e) {
  if (!IsPolygonKind(e) || CountOf(e) < 3) return false;
  EntRecord c = e;
  EntProps props;
  ent_getprops(props, c);
  std::vector<point> v = Vertices(c);
  point mn, mx;
  poly_fix(v.data(), static_cast<int32_t>(v.size()), mn, mx);
  for (size_t i = 0; i < v.size(); ++i) SetPolyVert(c, static_cast<int32_t>(i), v[i]);
  Plane plane;
  poly_plane(v.data(), static_cast<int32_t>(v.size()), plane);
  const mat4 B = PlaneRotation(point{plane.A, plane.B, plane.C});
  mat4 A;
  EntRecord pl;
  if (!PolyToPolylineRec(c, A, B, pl)) return false;
  pl.material = c.material;
  const lgl_addr layer = e.layer;
  if (!ent_add2lyr(pl, props, layer)) {
    EntPolyline p = pl.pline;
    lgl_addr f = p.vfirst, l = p.vlast;
    polyvert_delall(ActiveAddrSpace(), f, l);
    return false;
  }
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  int32_t count = 0;
  for (lgl_addr a : VoidChainAddrs(space, e.poly.voidfirst)) {
    EntRecord vd;
    if (!void_read(vd, a, space)) break;
    EntRecord vpl;
    mat4 va;
    if (!PolyToPolylineRec(vd, va, B, vpl)) continue;
    vpl.material = c.material;
    if (!ent_add2lyr(vpl, props, layer)) {
      EntPolyline p = vpl.pline;
      lgl_addr f = p.vfirst, l = p.vlast;
      polyvert_delall(ActiveAddrSpace(), f, l);
      continue;
    }
    plvoid_absorb_into(pl, vpl, count);
  }
  ent_draw_dl(pl, 1, false);
  return true;
}

int32_t PolyToPolylineAll(ModeRecord& mode, bool slabs) {
  mode_lyrlocked(mode, false);
  TimeTrackStart();
  int32_t count = 0;
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (!IsPolygonKind(e)) continue;
    ent_draw_dl(e, 0, false);
    if (PolyToPolyline(e)) {
      ent_del(e);
      ++count;
    } else {
      ent_draw_dl(e, 1, false);
    }
  }
  TimeTrackStop();
  std::string t = msg_get(kMsgConvertedCount);
  strcat_int(t, 255, count);
  if (count == 1) {
    t += msg_get(slabs ? -1838 : -1836);
    t += msg_get(-1840);
  } else {
    t += msg_get(slabs ? -1839 : -1837);
    t += msg_get(-1841);
  }
  wrterr(t, true);
  return count;
}

}  // namespace krvn

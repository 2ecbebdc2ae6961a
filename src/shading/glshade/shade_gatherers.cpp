// The per-kind gatherers of the shade scene: lines with and without a
// height, flat circles, arcs and ellipses as strokes, curves with a height,
// and the members of symbols and references.
#include <cmath>

#include "core/key_queue.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/paper_scale.h"
#include "database/stored_entity.h"
#include "display/entity_visibility.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "shading/glshade/shade_gl.h"
#include "core/drawing_state.h"

namespace krvn {

namespace {

constexpr double kHeightTol = 1e-12;
constexpr int32_t kArcMaxPoints = 256;
// Members of a reference chain read at most this many times: a damaged
// chain that loops ends there.
constexpr int32_t kChainGuard = 10000000;

EntRecord ArcRecordFrom(const EntRecord& source, const mat4& m, int32_t divs, double radius, double a0, double a1) {
  EntRecord arc;
  EntInitDefault(arc, kEntArc3D, 0);
  arc.matrix = m;
  arc.arc3d.divs = divs;
  arc.arc3d.radius = radius;
  arc.arc3d.startang = a0;
  arc.arc3d.endang = a1;
  arc.arc3d.closed = 0;
  arc.color = source.color;
  arc.weight = source.weight;
  arc.space = source.space;
  return arc;
}

}  // namespace

void GatherLine2D(const EntRecord& e) {
  const point p1 = e.line.p1;
  const point p2 = e.line.p2;
  if (p1.z == p2.z) {
    GatherLine3D(e);
    return;
  }
  EntRecord face;
  EntInitDefault(face, kEntPolygon, 0);
  face.poly.nverts = 4;
  face.poly.verts[0] = point{p1.x, p1.y, p1.z};
  face.poly.verts[1] = point{p2.x, p2.y, p1.z};
  face.poly.verts[2] = point{p2.x, p2.y, p2.z};
  face.poly.verts[3] = point{p1.x, p1.y, p2.z};
  for (int k = 0; k < 4; ++k) face.poly.edgeflags[k] = 1;
  face.poly.voidfirst = NilAddr();
  face.poly.voidlast = NilAddr();
  mat4 I;
  setident(I);
  face.matrix = I;
  face.color = e.color;
  face.space = e.space;
  GatherFacet(face);
}

void GatherLine3D(const EntRecord& e) { GatherSegment(e.line.p1, e.line.p2, e.color, e.weight); }

void GatherCircle(const EntRecord& e) {
  const EntCircle c = e.circle;  // by value: the record is packed
  if (std::fabs(c.z1 - c.z2) > kHeightTol) {
    GatherTessRoute(e);
    return;
  }
  mat4 m;
  settran(m, c.centre.x, c.centre.y, c.z1);
  GatherArc3D(ArcRecordFrom(e, m, 36, c.radius, c.startang, c.endang));
}

void GatherEllipse(const EntRecord& e) {
  const EntEllipse el = e.ellipse;
  if (std::fabs(el.z1 - el.z2) > kHeightTol) {
    GatherTessRoute(e);
    return;
  }
  mat4 m;
  double radius = 0;
  if (el.xrad > el.yrad) {
    setscale(m, 1, el.xrad != 0 ? el.yrad / el.xrad : 1, 1);
    radius = el.xrad;
  } else {
    setscale(m, el.yrad != 0 ? el.xrad / el.yrad : 1, 1, 1);
    radius = el.yrad;
  }
  catrotate(m, el.rotang, 2);
  cattran(m, el.centre.x, el.centre.y, el.z1);
  GatherArc3D(ArcRecordFrom(e, m, 32, radius, el.startang, el.endang));
}

void GatherCurve(const EntRecord& e) {
  if (std::fabs(e.curve.z1 - e.curve.z2) > kHeightTol)
    GatherTessRoute(e);
  else
    GatherStrokeRoute(e);
}

void GatherArc3D(const EntRecord& arc) {
  const EntArc3D a = arc.arc3d;
  if (a.divs <= 0 || !std::isfinite(a.radius) || !std::isfinite(a.startang) || !std::isfinite(a.endang)) return;
  const mat4 m = arc.matrix;
  PushSceneMatrix(m);
  const double s = 2 * M_PI / a.divs;
  const double cs = std::cos(s), sn = std::sin(s);
  point pts[kArcMaxPoints];
  pts[0] = point{a.radius * std::cos(a.startang), a.radius * std::sin(a.startang), 0};
  double ang = a.startang;
  int32_t c = 1;
  // The tolerance keeps a full turn at its n steps whatever the rounding
  // of the summed angle.
  while (ang < a.endang - s - 1e-9 && c != kArcMaxPoints) {
    const point p = pts[c - 1];
    pts[c] = point{p.x * cs - p.y * sn, p.y * cs + p.x * sn, 0};
    ++c;
    ang += s;
  }
  if (c != kArcMaxPoints) {
    pts[c] = point{a.radius * std::cos(a.endang), a.radius * std::sin(a.endang), 0};
    ++c;
  }
  for (int32_t k = 1; k < c; ++k) GatherSegment(pts[k - 1], pts[k], arc.color, arc.weight);
  PopSceneMatrix();
}

void GatherSymbol(const EntRecord& instance, PipeCtx& c) {
  if (ent_ispspace(instance, false)) return;
  const mat4 kept = SceneMatrix;
  EntRecord inst = instance;
  mat4 m = inst.matrix;
  if (inst.scaledep == 1) matpaperscale(m, false, true);
  PushSceneMatrix(m);
  c.sym_nesting += 1;
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  if (!space) space = ActiveAddrSpace();
  SymRec sym;
  bool setIn = false;
  if (space && sym_getin(space, sym, inst.sym.symaddr, false)) {
    if (c.sym_nesting == 1) c.top_instance = inst;
    c.in_symbol = 1;
    setIn = true;
    lgl_addr at = sym.entfirst;
    for (int32_t guard = 0; !isnil(at) && guard < kChainGuard; ++guard) {
      EntRecord member;
      if (!ReadEntityRecord(member, at, space, true)) break;
      at = member.next;
      if (brkchk() == -1) break;
      if (SavevarSymbolLayerFilter() && !SymLayerShown(c.top_instance, space, member.layer, !c.no_sym_layers))
        continue;
      if (!ent_vis_check(member, SvViewMode(), 0, true, false)) continue;
      const mat4 before = SceneMatrix;
      GatherEntity(member, c);
      SceneMatrix = before;
    }
  }
  if (setIn) c.in_symbol = 0;
  c.sym_nesting -= 1;
  PopSceneMatrix();
  SceneMatrix = kept;
}

void GatherXref(const EntRecord& instance, PipeCtx& c) {
  if (!EntInXrefDrawing(instance) || ent_ispspace(instance, false)) return;
  TKVAddrSpace* space = xref_space(instance);
  if (!space) return;
  const mat4 kept = SceneMatrix;
  const mat4 m = instance.matrix;
  PushSceneMatrix(m);
  lgl_addr la = space->firstLayer;
  for (int32_t lg = 0; !isnil(la) && lg < kChainGuard; ++lg) {
    LyrRecord l;
    if (!ReadLayerRecord(space, la, l)) break;
    la = l.next;
    AtrRecord found;
    if (!xref_findlyr(instance, xref_layername(l), found)) continue;
    lgl_addr at = l.entfirst;
    for (int32_t guard = 0; !isnil(at) && guard < kChainGuard; ++guard) {
      EntRecord member;
      if (!ReadEntityRecord(member, at, space, true)) break;
      at = member.next;
      if (member.kind == kEntXRef &&
          ((instance.xref.xrefidx == -2 && xref_isself(member)) || instance.xref.xrefopt1 != 0))
        continue;
      const mat4 before = SceneMatrix;
      GatherEntity(member, c);
      SceneMatrix = before;
    }
  }
  PopSceneMatrix();
  SceneMatrix = kept;
}

}  // namespace krvn

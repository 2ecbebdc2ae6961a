// Drawing of the kinds whose shape is a chain of vertices or a set of
// straight edges: polylines ring by ring (outer boundary, then each void),
// polygons and slabs with their voids, and boxes.
//
// The chains come from the drawing and are not trusted: a vertex or void
// chain ends at a link it has already visited or cannot read, and a polygon
// or void whose vertex count lies outside 1..256 draws nothing.
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/snap_points.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/pline_arrows.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr size_t kShowKnockOutOutlines = 1949;
constexpr int32_t kHighlightSet = 10;

TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

bool CountDrawable(int32_t n) { return n >= 1 && n <= kPolyMaxVerts; }

// Reads the next void of a chain; false at its end, at an unreadable void
// and at a link back to a void already drawn.
template <typename ReadFn>
bool NextVoid(ChainWalkGuard& guard, lgl_addr addr, TKVAddrSpace* space, EntRecord& v, ReadFn read) {
  if (isnil(addr) || !guard.Visit(addr)) return false;
  return read(v, addr, space);
}

// Mirrors about the perpendicular bisector of the chord p1-p2, so that an
// arc drawn counter-clockwise runs from p1 to p2 the other way round.
mat4 ChordMirror(point p1, point p2) {
  const point mid{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2, 0};
  const double theta = std::atan2(p2.y - p1.y, p2.x - p1.x);
  mat4 x;
  settran(x, -mid.x, -mid.y, 0);
  catrotate(x, -theta, 2);
  catscale(x, -1, 1, 1);
  catrotate(x, theta, 2);
  cattran(x, mid.x, mid.y, 0);
  return x;
}

void AreaLabel(PipeCtx& c, const EntRecord& e, const AtrRecord& label, int32_t mode, const mat4& m, PipeLineFn line,
               PipePointFn pt) {
  EntRecord text;
  atrtext2ent(label, e, text);
  const uint8_t* v = reinterpret_cast<const uint8_t*>(&label) + offsetof(AtrRecord, value);
  if (v[159] != 0) {
    point centre{0, 0, 0};
    pline_centroidpt(e, centre);
    text.text.p1 = centre;
  }
  if (EntDrawFn txt = ent_draw_routine(kEntText)) txt(c, text, mode, m, line, pt);
}

}  // namespace

// ---- polylines ------------------------------------------------------------------------------

bool pdf_page_frame(const EntRecord& e, bool printing, point& centre, double& width, double& height) {
  if (e.kind != kEntPolyline || (ent_annot(e) & 1) == 0) return false;
  TKVAddrSpace* space = SpaceOf(e);
  if (!space) return false;
  AtrRecord h;
  AtrRecord w;
  AtrRecord at;
  const lgl_addr first = e.atrfirst;
  // Only a page placed as a picture has the page attributes' meaning.
  if (!atr_findin(space, first, "PDF2BMPNAME", h) || !atr_findin(space, first, "PDF2BMPSCL", h)) return false;
  if (!atr_findin(space, first, "PDF2BMPPGHT", h) || !atr_findin(space, first, "PDF2BMPPGWD", w) ||
      !atr_findin(space, first, "PDF2BMPINSPT", at))
    return false;
  height = cvpaperdis(printing, false, h.value.realVal * 32);
  width = cvpaperdis(printing, false, w.value.realVal * 32);
  const point inserted = at.value.pntVal;  // copied out of the packed record
  centre = inserted;
  return std::isfinite(height) && std::isfinite(width) && std::isfinite(centre.x) && std::isfinite(centre.y);
}

void ring_draw(PipeCtx& c, const EntRecord& owner, const EntRecord& ring, int32_t mode, const mat4& m,
               PipeLineFn line, PipePointFn pt) {
  TKVAddrSpace* space = SpaceOf(owner);
  const EntPolyline pl = owner.pline;
  const double z1 = pl.z1;
  const double z2 = pl.z2;
  PipePen pen;
  pipe_pen_set(c, pen, owner);

  point centre;
  double width = 0;
  double height = 0;
  if (pdf_page_frame(owner, false, centre, width, height)) {
    const double x0 = centre.x - width / 2;
    const double x1 = centre.x + width / 2;
    const double y0 = centre.y - height / 2;
    const double y1 = centre.y + height / 2;
    const point corners[] = {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    for (int i = 0; i < 4 && c.break_code == 0; ++i) {
      point b = corners[(i + 1) % 4];
      b.z = z2;
      line_draw_h(c, corners[i], b, m, pen, mode, line, space, true);
    }
    return;
  }

  c.drawn = 1;
  const bool closed = ring.pline.closed != 0;
  PvertWalk walk(space, ring.pline.vfirst);
  PvertRecord v;
  int32_t counted = 0;
  bool firstStraight = true;
  while (c.break_code == 0 && walk.Next(v)) {
    const point a = v.pnt;
    const point b = v.nextPnt;
    if (samepnt2(a, b, 1e-12)) continue;
    ++counted;
    const bool last = isnil(v.next);
    if (counted == 1) {
      if (last) break;
      firstStraight = v.shape == kPvertStraight;
    } else if (counted == 2 && last && closed && firstStraight) {
      break;
    }
    if (c.ref_points) pt(c, point{a.x, a.y, z1}, 1, m, pen, mode);
    const bool hidden = v.segFlag == 1;
    const bool visible = (!v.isLast || closed) && !(hidden && c.skip_hidden_edges);
    c.flag_b = hidden ? 1 : 0;
    if (!visible || !c.draw_edges) continue;
    if (v.shape == kPvertStraight) {
      line_draw_h(c, point{a.x, a.y, z1}, point{b.x, b.y, z2}, m, pen, mode, line, space, true);
      continue;
    }
    EntRecord arc = owner;
    polyvert2ent(v, arc);
    const EntCircle part = arc.circle;
    if (!(part.radius >= 1e-12)) continue;
    arc.kind = kEntArc;
    arc.ltype = owner.ltype;
    arc.weight = owner.weight;
    arc.spacing = owner.spacing;
    arc.overshoot = owner.overshoot;
    arc.pen = owner.pen;
    arc.color = owner.color;
    arc.winltype = owner.winltype;
    arc.factor = owner.factor;
    arc.space = owner.space;
    arc.addr = owner.addr;
    ent_set_knockout(arc, 0);
    arc.circle.z1 = z1;
    arc.circle.z2 = z2;
    const double bulge = v.bulge;
    if (bulge <= 0) {
      mat4 mirrored;
      matmmat(ChordMirror(a, b), m, mirrored);
      ent_draw_lt(c, arc, mode, mirrored, line, pt);
    } else {
      ent_draw_lt(c, arc, mode, m, line, pt);
    }
  }
}

void ent_draw_pline(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m0, PipeLineFn line, PipePointFn pt) {
  if (ent_hasarrow(e)) return pline_draw_arrows(c, e, mode, m0, line, pt);
  const uint8_t cube = c.clip_cube;
  if (!c.in_xref && c.nest_depth < 1 && ent_cube_exempt(e)) c.clip_cube = 0;
  EntRecord p = e;
  if (ent_knockout(e) != 0) {
    const bool filled = ent_fill_draw(c, m0, e, mode);
    if (filled && ent_knockout(e) == 1 && !(Savevar.Flag(kShowKnockOutOutlines) && !c.printing)) {
      c.clip_cube = cube;
      return;
    }
    p.pline.z2 = p.pline.z1;
  }
  mat4 m = m0;
  const bool own = !c.flag_i;
  if (own) {
    const mat4 matrix = e.matrix;
    matmmat(matrix, m0, m);
    ++c.nest_depth;
    ++c.xform_depth;
  }
  TKVAddrSpace* space = SpaceOf(e);
  bool outline = true;
  AtrRecord label;
  if (atr_findin(space, e.atrfirst, "*KV_AREA", label)) {
    AreaLabel(c, p, label, mode, m, line, pt);
    const uint8_t* v = reinterpret_cast<const uint8_t*>(&label) + offsetof(AtrRecord, value);
    outline = v[158] != 0;
  }
  if (outline) {
    ring_draw(c, p, p, mode, m, line, pt);
    const uint8_t highlight = c.highlight;
    ChainWalkGuard guard;
    EntRecord v;
    for (lgl_addr at = e.pline.voidfirst; c.break_code == 0 && NextVoid(guard, at, space, v, plvoid_read);
         at = v.next) {
      c.highlight = highlight || ssMember(kHighlightSet, v);
      if (c.show_attributes) ent_draw_attrs(c, space, v.atrfirst, pt, line, v, m, mode);
      EntRecord ring = p;
      const lgl_addr vfirst{v.pline.vfirst.page, v.pline.vfirst.offset};
      const lgl_addr vlast{v.pline.vlast.page, v.pline.vlast.offset};
      ring.pline.vfirst = vfirst;
      ring.pline.vlast = vlast;
      ring_draw(c, p, ring, mode, m, line, pt);
      ent_poll_break(c);
    }
    c.highlight = highlight;
    c.flag_b = 0;
  }
  if (own) {
    --c.nest_depth;
    --c.xform_depth;
  }
  c.clip_cube = cube;
}

// ---- polygons, slabs, boxes -----------------------------------------------------------------

void poly_edges_draw(PipeCtx& c, const EntRecord& outline, const PipePen& pen, int32_t mode, const mat4& m,
                     PipeLineFn line, TKVAddrSpace* space) {
  c.drawn = 1;
  const int32_t n = outline.poly.nverts;
  if (!CountDrawable(n)) return;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    const uint8_t flag = outline.poly.edgeflags[i];
    if (flag != 0 || !c.skip_hidden_edges) {
      const point a = outline.poly.verts[i];
      const point b = outline.poly.verts[j];
      line(c, a, b, m, pen, mode, space);
    }
  }
}

namespace {

// The fill of a polygon or slab; false when a solid fill hides the outline.
// The switch that keeps solid fills outlined on screen has no place in the
// settings yet: solid fills that were drawn show no outline.
// filled tells whether a fill was drawn.
bool PolyFill(PipeCtx& c, const mat4& m, const EntRecord& e, int32_t mode, bool& filled) {
  const uint8_t fill = ent_fill_mode(e);
  filled = fill != 0 && ent_fill_draw(c, m, e, mode);
  return !filled || fill != 1;
}

}  // namespace

void poly3d_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  bool filled = false;
  if (!PolyFill(c, m, e, mode, filled)) return;
  TKVAddrSpace* space = SpaceOf(e);
  poly_edges_draw(c, e, pen, mode, m, line, space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = e.poly.voidfirst; c.break_code == 0 && NextVoid(guard, at, space, v, void_read); at = v.next) {
    poly_edges_draw(c, v, pen, mode, m, line, space);
    ent_poll_break(c);
  }
}

void slab_outline_draw(PipeCtx& c, const EntRecord& outline, point ext, bool topHidden, const PipePen& pen,
                       int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt, TKVAddrSpace* space) {
  const int32_t n = outline.poly.nverts;
  if (!CountDrawable(n)) return;
  auto top = [&](int32_t i) {
    const point v = outline.poly.verts[i];
    return point{v.x + ext.x, v.y + ext.y, v.z + ext.z};
  };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    const point vi = outline.poly.verts[i];
    if (c.vertex_markers) pt(c, vi, 1, m, pen, mode);
    const uint8_t flag = outline.poly.edgeflags[i];
    if (flag == 0 && c.skip_hidden_edges) continue;
    line(c, vi, outline.poly.verts[j], m, pen, mode, space);
    if (topHidden) continue;
    line(c, top(i), top(j), m, pen, mode, space);
    line(c, vi, top(i), m, pen, mode, space);
  }
  if (c.vertex_markers) {
    const point t = outline.poly.top;
    pt(c, t, 1, m, pen, mode);
  }
}

void slab_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  const point top = e.poly.top;
  const point v1 = e.poly.verts[0];
  const point ext{top.x - v1.x, top.y - v1.y, top.z - v1.z};
  bool topHidden =
      c.view_mode == 0 && c.xform_depth == 0 && std::fabs(ext.x) <= 1e-12 && std::fabs(ext.y) <= 1e-12;
  bool filled = false;
  if (!PolyFill(c, m, e, mode, filled)) return;
  if (filled) topHidden = true;
  TKVAddrSpace* space = SpaceOf(e);
  slab_outline_draw(c, e, ext, topHidden, pen, mode, m, line, pt, space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = e.poly.voidfirst; c.break_code == 0 && NextVoid(guard, at, space, v, void_read); at = v.next) {
    slab_outline_draw(c, v, ext, topHidden, pen, mode, m, line, pt, space);
    ent_poll_break(c);
  }
}

void box_edges(const EntRecord& e, point edges[12][2]) {
  const EntBox b = e.box;
  const point p0 = b.corners[0];
  const point p1 = b.corners[1];
  const point p2 = b.corners[2];
  const point p3 = b.corners[3];
  auto sum = [](point u, point v, point w) { return point{u.x + v.x - w.x, u.y + v.y - w.y, u.z + v.z - w.z}; };
  const point a = sum(p1, p2, p0);
  const point bb = sum(p2, p3, p0);
  const point cc = sum(p3, p1, p0);
  const point d = sum(bb, cc, p3);
  const point all[12][2] = {{p0, p1}, {p1, a},  {a, p2},  {p2, p0}, {p3, cc}, {cc, d},
                            {d, bb},  {bb, p3}, {p0, p3}, {p1, cc}, {a, d},   {p2, bb}};
  for (int i = 0; i < 12; ++i) {
    edges[i][0] = all[i][0];
    edges[i][1] = all[i][1];
  }
}

void box_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  point edges[12][2];
  box_edges(e, edges);
  TKVAddrSpace* space = SpaceOf(e);
  for (const auto& s : edges) line(c, s[0], s[1], m, pen, mode, space);
}

}  // namespace krvn

#include "text/commands/ttf_text_to_polys.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/ttf_draw.h"
#include "database/stored_texts.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"

namespace krvn {

namespace {

using Contour = std::vector<point>;

struct Collector {
  std::vector<Contour> contours;
  Contour current;
};

bool Same(const point& a, const point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void OnEdge(void* user, const point& /*from*/, const point& to) {
  auto& c = *static_cast<Collector*>(user);
  if (c.current.empty() || !Same(c.current.back(), to)) c.current.push_back(to);
}

void OnContourEnd(void* user) {
  auto& c = *static_cast<Collector*>(user);
  // The closing edge ends where the contour began: a closed polyline says
  // that once.
  while (c.current.size() > 1 && Same(c.current.back(), c.current.front())) c.current.pop_back();
  if (c.current.size() >= 3) c.contours.push_back(std::move(c.current));
  c.current.clear();
}

bool AddVertices(const Contour& pts, lgl_addr& first, lgl_addr& last) {
  for (const point& p : pts) {
    PvertRecord v;
    polyvert_init(v);
    v.shape = kPvertStraight;
    v.pnt = p;
    if (!polyvert_add(v, first, last)) return false;
  }
  return true;
}

}  // namespace

bool TTFTextToPolys(EntRecord& e, bool deleteSource, bool draw, int32_t setNumber, bool addToSet) {
  if (e.kind != kEntText && e.kind != kEntAtrText) return false;
  if (e.text.fontkind != kFontKindTrueType) return false;
  EntRecord t = e;
  if (t.scaledep) t.text.size = cvpaperdis(false, false, t.text.size);
  if (draw) ent_draw_dl(e, 0, false);
  const lgl_addr layer = t.layer;
  lyr_endgroup(SavevarCurrentLayer());

  // The glyph outlines from the first corner of the text's box, through
  // the text's own matrix.
  std::array<point, 4> box;
  txt_extent(t, box);
  const std::string text = t.kind == kEntAtrText ? GetAttTextShown(t) : t.text.text.str();
  Collector col;
  TTFOutlineSink sink;
  sink.edge = &OnEdge;
  sink.contourEnd = &OnContourEnd;
  sink.user = &col;
  PipeCtx ctx;
  pipe_ctx_draw(ctx);
  ctx.poll_break = 0;
  const mat4 own = t.matrix;
  const point start{box[0].x, box[0].y, t.text.z1};
  if (!TTFDrawEntity(ctx, t, text, start, -2, &sink, own) || col.contours.empty()) return false;

  TTFFillRec fill;
  GetTTFFill(t, fill);
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  lgl_addr first = NilAddr(), last = NilAddr();
  if (!AddVertices(col.contours[0], first, last)) {
    polyvert_delall(ActiveAddrSpace(), first, last);
    return false;
  }
  EntPolyline p = pl.pline;
  p.vfirst = first;
  p.vlast = last;
  p.closed = 1;
  p.z1 = t.text.z1;
  p.z2 = t.text.z1;
  pl.pline = p;
  if (TTFOutlineFlag(fill))
    pl.color = TTFOutlineColour(fill) > 0 ? TTFOutlineColour(fill) : t.color;
  else
    pl.color = TTFFillColour(fill) > 0 && TTFFillColour(fill) < 1000 ? TTFFillColour(fill) : t.color;
  EntProps props = StateRec.props;
  props.color = pl.color;
  if (!ent_add2lyr(pl, props, layer)) {
    polyvert_delall(ActiveAddrSpace(), first, last);
    return false;
  }
  // Every further contour is a void of the first.
  for (size_t i = 1; i < col.contours.size(); ++i) {
    EntRecord v;
    if (!plvoid_add(pl, v)) break;
    lgl_addr vf = v.pline.vfirst, vl = v.pline.vlast;
    const bool ok = AddVertices(col.contours[i], vf, vl);
    EntPolyline vp = v.pline;
    vp.vfirst = vf;
    vp.vlast = vl;
    vp.closed = 1;
    vp.z1 = t.text.z1;
    vp.z2 = t.text.z1;
    v.pline = vp;
    plvoid_update(v);
    if (!ok) break;
  }
  lyr_endgroup(layer);
  if (draw) ent_draw_dl(pl, 1, false);
  if (addToSet) ssAdd(setNumber, pl);
  if (deleteSource) ent_del(e);
  return true;
}

}  // namespace krvn

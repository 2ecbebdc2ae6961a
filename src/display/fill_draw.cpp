#include "display/fill_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/undo_scopes.h"
#include "display/cached_drawing.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/entity_flags.h"
#include "display/entity_visibility.h"
#include "display/fill_images.h"
#include "display/fill_paint.h"
#include "display/hatch_draw.h"
#include "display/line_output.h"
#include "display/pline_widths.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "geometry/polygon_set.h"
#include "geometry/vectors.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

namespace {

constexpr size_t kFillDrawKnockOutFillsShown = 1948;

TKVAddrSpace* SpaceOfFillDraw(const EntRecord& e) { return AddrSpaceFromId(e.space); }

// The collector of a traced outline: points in view coordinates, a new
// contour wherever a segment does not start where the last one ended.
struct OutlineCollector {
  Tgpc_polygon* set;
  Point2D last;
  bool open;
  int32_t points;
};

bool NearFillDraw(const Point2D& a, double x, double y) {
  const double tol = 1e-9 * (1 + std::fabs(x) + std::fabs(y));
  return std::fabs(a.x - x) <= tol && std::fabs(a.y - y) <= tol;
}

void CollectLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                 TKVAddrSpace* /*space*/) {
  auto* col = static_cast<OutlineCollector*>(c.owner);
  if (!col) return;
  pipe_pt_xform(c, p1, m, true, false);
  pipe_pt_xform(c, p2, m, true, false);
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y)) return;
  if (!col->open || !NearFillDraw(col->last, p1.x, p1.y)) {
    if (col->open) col->set->CloseContour(true, 3);
    col->set->NewContour();
    col->set->AddVertex(p1.x, p1.y);
    col->open = true;
  }
  col->set->AddVertexNoDup(Point2D{p2.x, p2.y});
  col->last = Point2D{p2.x, p2.y};
  col->points += 1;
}

// A fill is cut to the area drawn: on screen the view window, on a plot
// the job's area, which need not lie inside what the screen shows.
void ClipToView(const PipeCtx& c, Tgpc_polygon& set) {
  const point lo_box = c.printing ? c.box_min : view_window.min;
  const point hi_box = c.printing ? c.box_max : view_window.max;
  Point2D lo{0, 0}, hi{0, 0};
  if (!set.GetExtents(lo, hi, true)) return;
  if (lo.x >= lo_box.x && hi.x <= hi_box.x && lo.y >= lo_box.y && hi.y <= hi_box.y) return;
  const point box[4] = {{lo_box.x, lo_box.y, 0}, {hi_box.x, lo_box.y, 0}, {hi_box.x, hi_box.y, 0}, {lo_box.x, hi_box.y, 0}};
  set.ClipToPolygon(4, box);
}

// The set in device units; false when a point does not map.
bool DevicePolygons(const PipeCtx& c, const Tgpc_polygon& set, DevPolygons& out) {
  out.pts.reserve(static_cast<size_t>(set.TotalVertices()));
  for (int32_t i = 0; i < set.ContourCount(); ++i) {
    const Tgpc_vertex_list& cl = set.Contour(i);
    for (int32_t j = 0; j < cl.num_vertices; ++j) {
      if (!std::isfinite(cl.vertex[j].x) || !std::isfinite(cl.vertex[j].y)) return false;
      out.pts.push_back(fill_dev_point(c, cl.vertex[j].x, cl.vertex[j].y));
    }
    out.counts.push_back(cl.num_vertices);
  }
  return !out.Empty();
}

void RecordContours(const Tgpc_polygon& set) {
  KVDispList* l = ActiveDispList();
  if (!l || !l->cur_fill || l->idle) return;
  for (int32_t i = 0; i < set.ContourCount(); ++i) dl_fill_contour(*l, set.VertexCount(i), set.Contour(i).vertex);
}

bool RecordingFillDraw() {
  KVDispList* l = ActiveDispList();
  return l && dl_is_on(*l) && dl_ent_open(*l);
}

// A solid or pattern fill on one device: a pattern lies on the fill colour.
void PaintFill(platform::DrawDevice& dev, const DevPolygons& polys, const TKVFillData& d, int32_t mode,
               bool printing, bool knockout) {
  if (mode == 0) {
    fill_paint_area(dev, polys, window_background() & 0xffffff, -1, 0);
    return;
  }
  int32_t fill = d.fillColour;
  int32_t pattern = d.patternColour;
  MakeFillBrush(false, d.patternStyle, fill, pattern, printing, false, knockout);
  int32_t hatch = PatternHatchStyle(d.patternStyle);
  if (printing && hatch >= 0) hatch = SwapHatchForPlot(hatch);
  fill_paint_area(dev, polys, static_cast<uint32_t>(fill) & 0xffffff, hatch, static_cast<uint32_t>(pattern) & 0xffffff);
}

// The fill (solid) or image of the entity painted into its outline.
void FillImage(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, const AtrRecord& atr, bool solid,
               bool& painted) {
  if (c.clip_cube && !c.cube_no_z) {
    point lo{0, 0, 0}, hi{0, 0, 0};
    if (ent_extent(e, lo, hi, false) && (hi.z < c.cube_min.z || lo.z > c.cube_max.z)) return;
  }
  PipeCtx w;
  pipe_ctx_copy(c, w);
  Tgpc_polygon set;
  if (!fill_outline_trace(w, e, m, set)) return;
  if (c.clip_cube) {
    if (c.clip_poly) {
      gpc_polygon_clip(GPC_INT, set, *c.clip_poly, set);
    } else {
      const point box[4] = {{c.cube_min.x, c.cube_min.y, 0},
                            {c.cube_max.x, c.cube_min.y, 0},
                            {c.cube_max.x, c.cube_max.y, 0},
                            {c.cube_min.x, c.cube_max.y, 0}};
      set.ClipToPolygon(4, box);
    }
  }
  if (set.ContourCount() == 0) return;
  platform::DrawDevice* dev = fill_device(c);
  KVDispList* l = ActiveDispList();
  const bool record = RecordingFillDraw() && !c.printing;
  const bool image = !solid;
  if (!image) {
    TKVFillData d;
    if (AtrName(atr) == kFillAtrName) {
      d = TKVFillData::FromText(AtrString(atr));
    } else {
      d.fillColour = c.highlight ? highlight_colour : e.color;
      d.patternStyle = 0;
      d.patternColour = d.fillColour;
    }
    const int32_t colour = e.color;
    if (d.fillColour < 0) d.fillColour = colour;
    if (d.patternColour < 0) d.patternColour = colour;
    if (record) dl_fill_begin(*l, d, false);
    ClipToView(c, set);
    RecordContours(set);
    DevPolygons polys;
    if (dev && (mode == 0 || mode == 1) && DevicePolygons(c, set, polys)) {
      PaintFill(*dev, polys, d, mode, c.printing != 0, ent_knockout(e) != 0);
      DrawingSurface* s = ActiveSurface();
      if (s && s->mirror && !c.printing && dev == &s->BackDevice())
        PaintFill(s->WindowDevice(), polys, d, mode, false, ent_knockout(e) != 0);
      painted = true;
    }
    if (record) dl_fill_end(*l);
    return;
  }
  // The image's axis: an image lies in the view plane only.
  point o{0, 0, 0}, x{32, 0, 0};
  pipe_pt_xform(c, o, m, true, true);
  pipe_pt_xform(c, x, m, true, true);
  const point axis{x.x - o.x, x.y - o.y, x.z - o.z};
  if (std::fabs(axis.z) > 1e-9) return;
  const double angle = atan2_snap(axis.x, axis.y);
  point lo{0, 0, 0}, hi{0, 0, 0};
  if (!ent_extent(e, lo, hi, false)) return;
  pipe_pt_xform(c, lo, m, true, false);
  pipe_pt_xform(c, hi, m, true, false);
  const point corners[4] = {{std::min(lo.x, hi.x), std::min(lo.y, hi.y), 0},
                            {std::max(lo.x, hi.x), std::min(lo.y, hi.y), 0},
                            {std::max(lo.x, hi.x), std::max(lo.y, hi.y), 0},
                            {std::min(lo.x, hi.x), std::max(lo.y, hi.y), 0}};
  const std::string file = AtrString(atr);
  const bool first = AtrName(atr) == kImageAspectAtrName;
  if (record) dl_fill_begin_image(*l, file, first, angle, axis, corners);
  ClipToView(c, set);
  RecordContours(set);
  if (dev && mode == 1 && set.ContourCount() > 0) painted = img_draw_clipped(dev, file, first, angle, axis, c, corners, set);
  if (record) dl_fill_end(*l);
}

}  // namespace

// Newell's normal of the polygon: a plan polygon gives exactly (0, 0, +-1)
// once normalised, whatever its winding.
bool poly_is_plan(const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind != kEntPolygon && kind != kEntSlab) return true;
  const int32_t n = e.poly.nverts;
  if (n < 3 || n > kPolyMaxVerts) return false;
  double nx = 0, ny = 0, nz = 0;
  for (int32_t i = 0; i < n; ++i) {
    const point a = e.poly.verts[i];
    const point b = e.poly.verts[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(len > 0) || !std::isfinite(len)) return false;
  return std::fabs(nz / len) == 1.0;
}

bool dl_ent_kind_fill(const EntRecord& e) {
  const int32_t kind = e.kind;
  switch (kind) {
    case kEntCircle:
    case kEntArc:
    case kEntEllipse:
    case kEntPolyline: return true;
    case kEntPolygon:
    case kEntSlab: return poly_is_plan(e);
    default: return false;
  }
}

int32_t dl_fill_kind(const EntRecord& e, AtrRecord& atr) {
  if (isnil(e.atrfirst) || !dl_ent_kind_fill(e)) return 0;
  TKVAddrSpace* space = SpaceOfFillDraw(e);
  if (!space) return 0;
  if (atr_findin(space, e.atrfirst, kFillAtrName, atr)) return 1;
  if (!atr_findin(space, e.atrfirst, kImageAspectAtrName, atr) &&
      !atr_findin(space, e.atrfirst, kImageStretchAtrName, atr))
    return 0;
  if (atr.atrtype == kAtrString) {
    // Older drawings stored the file name as a short string.
    NestedStep step;
    AtrRecord long_form = atr;
    const std::string name = AtrString(atr);
    long_form.atrtype = kAtrLongString;
    SetAtrString(long_form, name);
    if (atr_update(long_form)) atr = long_form;
  }
  return atr.atrtype == kAtrLongString ? 2 : 0;
}

bool dl_fill_test(const EntRecord& e, AtrRecord& atr) { return dl_fill_kind(e, atr) != 0; }

bool dl_fill_test2(const EntRecord& e) {
  AtrRecord atr;
  return dl_fill_kind(e, atr) != 0;
}

bool fill_outline_trace(const PipeCtx& c, const EntRecord& e, const mat4& m, Tgpc_polygon& set) {
  // A polyline with widths fills the band they sweep, not its vertices' area.
  if (e.kind == kEntPolyline && pline_band_trace(c, e, m, set)) return true;
  EntRecord flat = e;
  // The trace must not fill, knock out or label again.
  ent_set_knockout(flat, 0);
  flat.aux3 = 0;
  flat.atrfirst = lgl_addr{-1, 0};
  flat.atrlast = lgl_addr{-1, 0};
  EntDrawFn routine = nullptr;
  switch (static_cast<int32_t>(e.kind)) {
    case kEntCircle:
    case kEntArc:
      flat.circle.z2 = flat.circle.z1;
      routine = &ent_draw_lt;
      break;
    case kEntEllipse:
      flat.ellipse.z2 = flat.ellipse.z1;
      routine = &ent_draw_ell;
      break;
    case kEntPolyline:
      flat.pline.closed = 1;
      flat.pline.z2 = flat.pline.z1;
      routine = &ent_draw_pline;
      break;
    case kEntPolygon:
    case kEntSlab:
      flat.kind = kEntPolygon;
      flat.poly.isslab = 0;
      routine = &poly3d_draw;
      break;
    default: return false;
  }
  PipeCtx w;
  pipe_ctx_copy(c, w);
  OutlineCollector col{&set, Point2D{0, 0}, false, 0};
  w.owner = &col;
  w.skip_hidden_edges = 0;
  w.show_ltypes = 0;
  w.highlight = 0;
  w.vertex_markers = 0;
  w.poll_break = 0;
  routine(w, flat, 1, m, &CollectLine, &pipe_null_point);
  if (col.open) set.CloseContour(true, 3);
  return true;
}

bool ent_fill_attr_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, int32_t kind,
                        const AtrRecord& atr, bool* painted) {
  bool done = false;
  if (painted) *painted = false;
  if (c.colour_filter && !pipe_colour_in_set(c, e.color)) return false;
  if (drag_mode != 0 || mode == -2) return true;
  const bool fills = SavevarFillsShown();
  const bool images = SavevarImageFillsShown();
  bool result = atr.marked != 0 || !(kind == 1 ? fills : images);
  const bool knockout = ent_knockout(e) != 0;
  const bool knockoutShown = knockout && Savevar.Flag(kFillDrawKnockOutFillsShown);
  bool go = knockout || (kind == 1 && (fills || knockoutShown));
  if (kind == 2 && images && c.view_mode != 3 && (!mat_tilted(m) || c.in_xref || c.in_symbol)) {
    go = true;
    std::string name = AtrString(atr);
    if (!ImgFileExists(name)) return true;  // the outline stands in for a missing image
  }
  if (!go) return result;
  int32_t k = kind;
  if (mode == 0 && k == 2) {
    k = 1;
    img_cache_drop(AtrString(atr));
  }
  const bool paint = (k == 1 && (fills || mode == 0 || knockoutShown)) || (k == 2 && images);
  if (!paint) return result;
  if (c.break_code == 0) c.break_code = brkchk();
  if (c.break_code != 0) return false;
  FillImage(c, e, mode, m, atr, k == 1 || c.highlight, done);
  if (!c.printing)
    if (DrawingSurface* s = ActiveSurface()) ++s->vector_count;
  if (painted) *painted = done;
  // A fill that could not be painted (a highlight, an image that failed)
  // leaves the outline to show the entity.
  if (!done && mode != 0) result = true;
  return result;
}

bool ent_fill_step(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m) {
  AtrRecord atr;
  const int32_t kind = dl_fill_kind(e, atr);
  if (kind == 0) return true;
  c.vis_result = 1;
  if (c.nest_depth > 0 && c.vis_check) c.vis_result = ent_vis_attr(e, c.view_mode) ? 1 : 0;
  return ent_fill_attr_draw(c, e, mode, m, kind, atr) || force_outline;
}

}  // namespace krvn

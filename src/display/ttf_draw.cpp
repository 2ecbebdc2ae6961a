#include "display/ttf_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/key_queue.h"
#include "core/palette.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/pen_styles.h"
#include "display/view_window.h"
#include "geometry/polygon_set.h"
#include "database/font_properties.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

// Glyphs polled for a break: the first few of a string, as the vector
// strings do.
constexpr size_t kPolledCharacters = 4;

bool MatrixFinite(const mat4& m) {
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(m[r][k])) return false;
  return true;
}

void SetRop(platform::DrawDevice& dev, TDwgObjects& o, platform::RasterOp rop) {
  if (o.rop == static_cast<int32_t>(rop) && dev.Rop() == rop) return;
  dev.SetRop(rop);
  o.rop = static_cast<int32_t>(rop);
}

// round_dev16 without its library call: adding and taking away 1.5 x 2^52
// rounds to the nearest integer, halves to even, as the processor's default
// rounding does, exactly for every value that fits the clamp. Finite
// values only.
int32_t RoundDev16(double v) {
  if (v > 32766.99) return 32767;
  if (v < -32767.99) return -32768;
  constexpr double kShifter = 6755399441055744.0;
  return static_cast<int32_t>((v + kShifter) - kShifter);
}

// Appends a contour in view coordinates as device points; false when a
// vertex has no device point. With joinRuns, a vertex inside a straight row
// or column of device points is left out too.
bool AddDeviceContour(const Tgpc_vertex_list& cl, bool joinRuns, std::vector<platform::DevPoint>& pts,
                      std::vector<int32_t>& counts) {
  // A glyph flattened for print sizes has many vertices to each pixel on
  // screen: a vertex on the same device point as the one before adds an
  // edge of no length, which neither the fill nor the outline shows, and is
  // left out. So may a vertex in the middle of a run along a row or column:
  // the fill and an opaque outline show the same pixels without it, but an
  // exclusive-or outline shows the joint, so there it stays. A contour that
  // would keep fewer than three vertices keeps all.
  const size_t from = pts.size();
  // view_dwg_to_dev's sums, kept here out of a call for each vertex.
  const double sx = view_xform.scale_x, ox = view_xform.offset_x;
  const double sy = view_xform.scale_y, oy = view_xform.offset_y;
  for (int32_t j = 0; j < cl.num_vertices; ++j) {
    const double x = cl.vertex[j].x * sx + ox;
    const double y = cl.vertex[j].y * sy + oy;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const platform::DevPoint d{RoundDev16(x), RoundDev16(y)};
    if (pts.size() > from && pts.back().x == d.x && pts.back().y == d.y) continue;
    if (joinRuns && pts.size() >= from + 2) {
      const platform::DevPoint a = pts[pts.size() - 2], b = pts.back();
      const bool row = a.y == b.y && b.y == d.y && ((a.x < b.x && b.x < d.x) || (a.x > b.x && b.x > d.x));
      const bool column = a.x == b.x && b.x == d.x && ((a.y < b.y && b.y < d.y) || (a.y > b.y && b.y > d.y));
      if (row || column) {
        pts.back() = d;
        continue;
      }
    }
    pts.push_back(d);
  }
  if (pts.size() - from < 3 && static_cast<size_t>(cl.num_vertices) > pts.size() - from) {
    pts.resize(from);
    for (int32_t j = 0; j < cl.num_vertices; ++j) {
      double x = 0, y = 0;
      view_dwg_to_dev(x, y, cl.vertex[j].x, cl.vertex[j].y);
      pts.push_back(platform::DevPoint{round_dev16(x), round_dev16(y)});
    }
  }
  counts.push_back(static_cast<int32_t>(pts.size() - from));
  return true;
}

// Fills and outlines a set in view coordinates on one device, cut to the
// view when it reaches outside it. Contours wholly outside the view are
// left out before the cut: the fill is even-odd, so they change nothing
// within the view, and the clipper, the slowest step of a text at the
// view's edge, then sorts only the glyphs that show. (Contours wholly
// inside still pass it: it hands them back as the start of their outline
// is chosen from, which the outline's pixels follow.)
void FillOnDevice(const Tgpc_polygon& set, platform::DrawDevice& dev, TDwgObjects& objs, const TTFTools& tools,
                  platform::RasterOp rop) {
  Point2D lo{0, 0}, hi{0, 0};
  if (!set.GetExtents(lo, hi, true)) return;
  const ViewWindowRec& v = view_window;
  if (hi.x < v.min.x || lo.x > v.max.x || hi.y < v.min.y || lo.y > v.max.y) return;
  const bool inside = lo.x >= v.min.x && hi.x <= v.max.x && lo.y >= v.min.y && hi.y <= v.max.y;
  const bool joinRuns = rop == platform::RasterOp::Copy;
  std::vector<platform::DevPoint> pts;
  std::vector<int32_t> counts;
  pts.reserve(static_cast<size_t>(set.TotalVertices()));
  if (inside) {
    for (int32_t i = 0; i < set.ContourCount(); ++i)
      if (!AddDeviceContour(set.Contour(i), joinRuns, pts, counts)) return;
  } else {
    Tgpc_polygon cut;
    for (int32_t i = 0; i < set.ContourCount(); ++i) {
      const Tgpc_vertex_list& cl = set.Contour(i);
      if (cl.num_vertices <= 0) continue;
      Point2D clo = cl.vertex[0], chi = cl.vertex[0];
      for (int32_t j = 1; j < cl.num_vertices; ++j) {
        clo.x = std::min(clo.x, cl.vertex[j].x);
        clo.y = std::min(clo.y, cl.vertex[j].y);
        chi.x = std::max(chi.x, cl.vertex[j].x);
        chi.y = std::max(chi.y, cl.vertex[j].y);
      }
      if (chi.x < v.min.x || clo.x > v.max.x || chi.y < v.min.y || clo.y > v.max.y) continue;
      Point2D* block = Tgpc_polygon::AllocVertices(cl.num_vertices);
      std::copy(cl.vertex, cl.vertex + cl.num_vertices, block);
      cut.AdoptContour(cl.num_vertices, block);
    }
    const point box[4] = {
        {v.min.x, v.min.y, 0}, {v.max.x, v.min.y, 0}, {v.max.x, v.max.y, 0}, {v.min.x, v.max.y, 0}};
    cut.ClipToPolygon(4, box);
    for (int32_t i = 0; i < cut.ContourCount(); ++i)
      if (!AddDeviceContour(cut.Contour(i), joinRuns, pts, counts)) return;
  }
  if (counts.empty()) return;
  SetRop(dev, objs, rop);
  if (tools.fill) dwg_brush_select(objs, dev, tools.brushRgb);
  // Outlined always, in the fill colour unless the outline has its own.
  if (dwg_pen_changed(objs, tools.penRgb, 1, 0, nullptr)) dwg_pen_select(objs, dev, tools.penRgb, 1, 0, nullptr);
  dev.FillPolyPolygon(pts.data(), counts.data(), static_cast<int32_t>(counts.size()), tools.fill, true);
}

void DrawSet(Tgpc_polygon& set, int32_t mode, const TTFTools& tools) {
  // A recorded entity keeps its glyphs as a fill of the display list, so
  // that drawing from the list shows them too.
  if (KVDispList* l = ActiveDispList(); l && l->cur_fill && !l->idle)
    for (int32_t i = 0; i < set.ContourCount(); ++i) dl_fill_contour(*l, set.VertexCount(i), set.Contour(i).vertex);
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  s->vector_count += set.TotalVertices();
  // Draw and erase go on the clean drawing; every other mode is a
  // highlight that only the window image shows.
  const bool clean = mode == 0 || mode == 1;
  if (s->preview_drawing) {
    if (platform::DrawDevice* prev = s->PreviewDevice())
      FillOnDevice(set, *prev, dwg_objs_preview, tools,
                   tools.xorMode ? platform::RasterOp::Xor : platform::RasterOp::Copy);
    return;
  }
  if (clean && (s->has_back_buffer || s->drag_pan)) {
    FillOnDevice(set, s->BackDevice(), dwg_objs_back, tools, platform::RasterOp::Copy);
    if (s->mirror) FillOnDevice(set, s->WindowDevice(), dwg_objs_window, tools, platform::RasterOp::Copy);
    return;
  }
  FillOnDevice(set, s->WindowDevice(), dwg_objs_window, tools,
               tools.xorMode ? platform::RasterOp::Xor : platform::RasterOp::Copy);
}

// The glyphs of one text gathered into one set, so that the text is
// filled in one go; null while each glyph fills on its own.
Tgpc_polygon* g_batch = nullptr;

}  // namespace

void TTFSelectTools(int32_t mode, int32_t entityColour, const TTFFillRec& fill, TTFTools& tools) {
  const uint32_t bg = window_background() & 0xffffff;
  tools.fill = TTFFillFlag(fill) != 0;
  tools.outline = TTFOutlineFlag(fill) != 0;
  tools.xorMode = false;
  if (mode == 0) {
    tools.brushRgb = tools.penRgb = bg;
    return;
  }
  int32_t fillColour = TTFFillColour(fill);
  int32_t outlineColour = TTFOutlineColour(fill);
  if (fillColour < 0) fillColour = entityColour;
  if (outlineColour < 0) outlineColour = entityColour;
  tools.brushRgb = ClrDisplayRGB(fillColour) & 0xffffff;
  tools.penRgb = tools.outline ? ClrDisplayRGB(outlineColour) & 0xffffff : tools.brushRgb;
  if (mode != 1 && mode != -2) {
    tools.brushRgb ^= bg;
    tools.penRgb ^= bg;
    tools.xorMode = true;
  }
}

void TTFDrawChar(PipeCtx& c, uint8_t code, point& pen, const TTFOutlineSink* sink, int32_t mode, double spacing,
                 const TTFTransform& t, const mat4& model, const TTFTools& tools) {
  if (!t.info) return;
  mat4 tm = t.m;
  tm[3][0] += pen.x;
  tm[3][1] += pen.y;
  tm[3][2] += pen.z;
  std::unique_ptr<Tgpc_polygon> once;
  const Tgpc_polygon* glyph = TTFGlyphPolygons(*t.info, code, once);
  const point advance{t.info->advances[code] + spacing, 0, 0};
  point next{};
  pnt_xform(advance, next, tm);
  if (glyph && glyph->TotalVertices() >= 3) {
    if (sink) {
      for (int32_t i = 0; i < glyph->ContourCount(); ++i) {
        const Tgpc_vertex_list& cl = glyph->Contour(i);
        if (cl.num_vertices < 2) continue;
        point first{}, prev{};
        for (int32_t j = 0; j < cl.num_vertices; ++j) {
          point p{cl.vertex[j].x, cl.vertex[j].y, 0};
          pnt_xform(p, p, tm);
          pnt_xform(p, p, model);
          if (j == 0) {
            first = p;
          } else if (sink->edge) {
            sink->edge(sink->user, prev, p);
          }
          prev = p;
        }
        if (sink->edge) sink->edge(sink->user, prev, first);
        if (sink->contourEnd) sink->contourEnd(sink->user);
      }
    } else {
      // Straight into the text's set when it gathers the glyphs, each
      // contour in one block of its final size.
      Tgpc_polygon own;
      Tgpc_polygon& target = g_batch ? *g_batch : own;
      const int32_t before = target.ContourCount();
      // In a plan view under the identity the pipeline leaves a point as it
      // is, and a glyph point (z 0) needs only the plane part of the text
      // matrix: the same sums without their terms of 0.
      const bool plane = c.view_mode != 3 && !c.clip_cube && mat_isident(model) && MatrixFinite(tm);
      bool finite = true;
      for (int32_t i = 0; i < glyph->ContourCount() && finite; ++i) {
        const Tgpc_vertex_list& cl = glyph->Contour(i);
        Point2D* block = Tgpc_polygon::AllocVertices(cl.num_vertices);
        for (int32_t j = 0; j < cl.num_vertices; ++j) {
          const double gx = cl.vertex[j].x, gy = cl.vertex[j].y;
          point p{gx, gy, 0};
          if (plane) {
            p.x = gx * tm[0][0] + gy * tm[1][0] + tm[3][0];
            p.y = gx * tm[0][1] + gy * tm[1][1] + tm[3][1];
          } else {
            pnt_xform(p, p, tm);
            pipe_pt_xform(c, p, model, true, false);
          }
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            finite = false;
            break;
          }
          block[j] = Point2D{p.x, p.y};
        }
        if (!finite) {
          Tgpc_polygon::FreeVertices(block);
          break;
        }
        target.AdoptContour(cl.num_vertices, block);
      }
      // A glyph with a point that cannot be shown is left out whole.
      if (!finite) {
        target.SetNumContours(before);
      } else if (!g_batch) {
        DrawSet(own, mode, tools);
      }
    }
  }
  pen = next;
}

bool TTFDrawable(std::string_view family) {
  TFontLogMetric m;
  std::string name(family);
  return TTFFamilyMetric(name, m);
}

namespace {

// Outlines through the pipeline's line callback: the sink's points have
// the model matrix applied already.
struct LineOutput {
  PipeCtx* ctx;
  PipeLineFn line;
  PipePen pen;
  int32_t mode;
  TKVAddrSpace* space;
  mat4 ident;
};

void LineEdge(void* user, const point& from, const point& to) {
  auto& o = *static_cast<LineOutput*>(user);
  const int32_t depth = o.ctx->xform_depth;
  o.ctx->xform_depth = 0;
  o.line(*o.ctx, from, to, o.ident, o.pen, o.mode, o.space);
  o.ctx->xform_depth = depth;
}

}  // namespace

bool TTFDrawEntity(PipeCtx& c, const EntRecord& e, std::string_view text, point start, int32_t mode,
                   const TTFOutlineSink* sink, const mat4& model, PipeLineFn line, const PipePen* pen,
                   TKVAddrSpace* space) {
  const EntText& t = e.text;  // kinds 7 and 15 share the leading fields
  const double spacingFactor = GetTTFChSpace(e);
  TTFFillRec fill;
  GetTTFFill(e, fill);
  TTFTransform tr;
  const std::string family = t.font.str();
  if (!TTFPrepareFont(family, e.weight, tr, t.angle, t.slant, t.aspect, t.size)) return false;
  const double spacing = TTFSpacingUnits(*tr.info, spacingFactor);
  TTFTools tools;
  TTFSelectTools(mode, e.color, fill, tools);
  LineOutput lineOut{&c, line, pen ? *pen : PipePen{}, mode, space, {}};
  setident(lineOut.ident);
  TTFOutlineSink outlines;
  outlines.edge = &LineEdge;
  outlines.user = &lineOut;
  const bool onWindow = ActiveSurface() && !c.printing && !c.alt_output && !c.to_clipboard;
  if (!sink && !onWindow && line) sink = &outlines;
  // Right-to-left families draw in display order; the stored text keeps
  // the order it was typed in.
  std::string shown(text);
  TTFReorderText(shown, family);
  KVDispList* list = ActiveDispList();
  const bool record = !sink && list && dl_is_on(*list) && dl_ent_open(*list);
  if (record) {
    const int32_t outlineColour = TTFOutlineColour(fill) < 0 ? e.color : TTFOutlineColour(fill);
    const int32_t fillColour = TTFFillColour(fill) < 0 ? e.color : TTFFillColour(fill);
    dl_fill_begin_colour(*list, DLColourFill{TTFOutlineFlag(fill), TTFFillFlag(fill), outlineColour, fillColour},
                         false);
  }
  // Glyphs that cannot overlap fill as one set; with a negative spacing
  // each fills on its own, so that overlaps do not cancel out.
  Tgpc_polygon batch;
  g_batch = !sink && spacing >= 0 ? &batch : nullptr;
  point at = start;
  for (size_t i = 0; i < shown.size() && c.break_code == 0; ++i) {
    TTFDrawChar(c, static_cast<uint8_t>(shown[i]), at, sink, mode, spacing, tr, model, tools);
    if (c.poll_break && i < kPolledCharacters && c.break_code == 0) c.break_code = brkchk();
  }
  g_batch = nullptr;
  if (batch.ContourCount() > 0) DrawSet(batch, mode, tools);
  if (record) dl_fill_end(*list);
  return true;
}

}  // namespace krvn

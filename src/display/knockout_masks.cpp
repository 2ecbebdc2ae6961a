#include "display/knockout_masks.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "display/dim_recompute.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/fill_draw.h"
#include "display/line_marker_output.h"
#include "display/text_draw.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "style_tables/fills/fill_attributes.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr size_t kKnockOutFillsShown = 1948;
constexpr size_t kKnockOutOutlinesShown = 1949;
constexpr double kMaxTraceQuality = 5.0;
constexpr const char* kKnockOutEnlargement = "KnockOut_ENL";

// p moved by d in plan direction a; z stays.
point Polar(point p, double d, double a) {
  double x = 0, y = 0;
  pnt_polar(p, d, a, x, y);
  return point{x, y, p.z};
}

void InitMask(EntRecord& out) {
  EntInitDefault(out, kEntPolygon, 0);
  ent_set_knockout(out, 1);
  out.poly.top = point{0, 0, 0};
}

// Puts a drawing setting back on every way out.
class SavevarByte {
 public:
  SavevarByte(size_t offset, uint8_t value) : offset_(offset), saved_(Savevar.Get<uint8_t>(offset)) {
    Savevar.Set<uint8_t>(offset, value);
  }
  ~SavevarByte() { Savevar.Set<uint8_t>(offset_, saved_); }
  SavevarByte(const SavevarByte&) = delete;
  SavevarByte& operator=(const SavevarByte&) = delete;

 private:
  size_t offset_;
  uint8_t saved_;
};

class CurveQualityCap {
 public:
  CurveQualityCap() : saved_(SavevarCurveQuality()) {
    if (saved_ > kMaxTraceQuality) SetSavevarCurveQuality(kMaxTraceQuality);
  }
  ~CurveQualityCap() { SetSavevarCurveQuality(saved_); }
  CurveQualityCap(const CurveQualityCap&) = delete;
  CurveQualityCap& operator=(const CurveQualityCap&) = delete;

 private:
  double saved_;
};

// The mask of a dimension's measurement text, at 1.25 times its size, with
// margins on both sides of its base line.
void DimTextMask(EntRecord& d, EntRecord& out) {
  const double height = d.dim.dimtxtsz;
  d.dim.dimtxtsz = height * 1.25;
  dim_recompute(d);
  std::array<point, 10> pts;
  txt_box_pts(d, pts, false, false);
  const double len = std::sqrt(pnt_distsq(pts[2], pts[3]));
  const int32_t unitField = d.dim.dimint2;
  const int32_t units = unitField >= 100 ? unitField - 100 : SavevarUnitSystem();
  std::string text, numerator, denominator;
  cvdisstx(text, 80, numerator, len, 80, denominator, 80, units);

  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  const point at = d.dim.p4;
  t.text.p1 = at;
  t.text.p2 = at;
  t.text.size = height * 1.25;
  t.text.angle = d.dim.txtangle2;
  t.text.slant = d.dim.dmslant;
  t.text.aspect = d.dim.dmaspct;
  t.text.z1 = d.dim.z1;
  t.text.z2 = d.dim.z2;
  t.weight = static_cast<uint8_t>(d.dim.dmtxtwt);
  t.ltype = 1;
  const std::string font = d.dim.dimfont.str();
  t.text.font.set(font.substr(0, 80));
  t.text.fontkind = d.dim.fontkind;
  t.text.fontidx = GetFontIndex(font, d.dim.fontkind);
  t.text.text.set(text);
  std::array<point, 4> c;  // round the box from its bottom-left corner
  txt_extent(t, c);
  mask_polygon(c[0], c[1], c[2], c[3], true, true, out);
}

}  // namespace

void poly_collect_cb(PipeCtx& c, point p1, point p2, const mat4& /*m*/, const PipePen& /*pen*/, int32_t /*mode*/,
                     TKVAddrSpace* /*space*/) {
  auto* col = static_cast<PolyCollector*>(c.owner);
  if (!col) return;
  if (col->first) {
    col->first = 0;
    col->count = 1;
    col->points[0] = p1;
  }
  const int32_t n = col->count;
  if (n < 0 || n >= kPolyCollectorPoints) return;
  col->points[n] = p2;
  col->count = n + 1;
}

void mask_polygon(point a, point b, point c, point d, bool far_side, bool margin, EntRecord& out) {
  InitMask(out);
  if (margin) {
    const double h = std::sqrt(pnt_distsq(a, d));
    const double across = angle(d, a);
    const double along = angle(a, b);
    a = Polar(a, h / 4, across);
    b = Polar(b, h / 4, across);
    if (far_side) {
      c = Polar(c, -h / 4, across);
      d = Polar(d, -h / 4, across);
    }
    const double f = h / 8;
    a = Polar(a, -2 * f, along);
    b = Polar(b, f / 2, along);
    c = Polar(c, f / 2, along);
    d = Polar(d, -2 * f, along);
  }
  out.poly.verts[0] = a;
  out.poly.verts[1] = b;
  out.poly.verts[2] = c;
  out.poly.verts[3] = d;
  out.poly.nverts = 4;
}

void ent_to_polygon(const EntRecord& e, EntRecord& out) {
  EntRecord copy = e;
  const CurveQualityCap cap;
  switch (static_cast<int32_t>(copy.kind)) {
    case kEntCircle:
    case kEntArc:
    case kEntEllipse:
    case kEntPolygon:
    case kEntSlab:
    case kEntPolyline: {
      const SavevarByte outlines(kKnockOutOutlinesShown, 1);
      PipeCtx c;
      pipe_ctx_clear(c);
      c.curve_quality = SavevarCurveQuality();
      // The collector is large: it lives on the heap, not the stack.
      auto col = std::make_unique<PolyCollector>();
      std::memset(col.get(), 0, sizeof(PolyCollector));
      col->first = 1;
      c.owner = col.get();
      mat4 ident;
      setident(ident);
      draw_ent(c, copy, -2, false, ident, &poly_collect_cb, &pipe_null_point, false);
      InitMask(out);
      // The record is packed: the points are copied as bytes.
      std::memcpy(&out.poly.verts[0], &col->points[0], sizeof(point) * kPolyCollectorPoints);
      out.poly.nverts = col->count;
      return;
    }
    case kEntDimension: DimTextMask(copy, out); return;
    default: return;
  }
}

void txt_mask_draw(PipeCtx c, mat4 m, point a, point b, point cc, point d, const EntProps& props, int32_t mode,
                   bool far_side, bool margin, bool outline, double factorX, double factorY, uint8_t /*spare*/) {
  if (c.highlight || !Savevar.Flag(kKnockOutFillsShown)) return;
  // Scaled about the box centre along and across the base line: turned
  // flat first, scaled, turned back.
  const double along = angle(a, b);
  mat4 flat;
  setrotabout(flat, a, 2, -along);
  for (point* p : {&a, &b, &cc, &d}) pnt_xform_xy(*p, *p, flat);
  point centre{0, 0, 0};
  pnt_mid(a, cc, centre);
  mat4 scale;
  mat_setscaleabout(scale, centre, factorX, factorY, 0);
  catrotabout(scale, a, 2, along);
  for (point* p : {&a, &b, &cc, &d}) pnt_xform_xy(*p, *p, scale);

  EntRecord mask;
  mask_polygon(a, b, cc, d, far_side, margin, mask);
  ent_setprops(props, mask);
  ent_set_knockout(mask, 1);

  const uint32_t rgb = c.printing ? 0xffffff : window_background() & 0xffffff;
  const int32_t colour = RGBtoKRVNRGB(rgb);
  AtrRecord fill;
  InitSolidFillAttribute(fill, colour, 0, colour);
  fill.marked = 0;
  ent_fill_attr_draw(c, mask, mode, m, 1, fill);

  if (outline || (Savevar.Flag(kKnockOutOutlinesShown) && !c.printing)) {
    PipePen pen;
    pipe_pen_set(c, pen, mask);
    const std::array<point, 4> box{point(mask.poly.verts[0]), point(mask.poly.verts[1]), point(mask.poly.verts[2]),
                                   point(mask.poly.verts[3])};
    DrawTextBox(c, box, AddrSpaceFromId(mask.space), true, &pipe_line_cb, m, pen, mode);
  }
}

void txt_knockout_draw(PipeCtx& c, const EntRecord& e, const std::array<point, 4>& box, const mat4& m,
                       int32_t mode) {
  const uint8_t k = ent_knockout(e);
  if (k != 1 && k != 2) return;
  double fx = 1, fy = 1;
  AtrRecord enl;
  if (atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kKnockOutEnlargement, enl) && enl.atrtype == kAtrPoint) {
    const point f = enl.value.pntVal;
    if (std::isfinite(f.x) && std::isfinite(f.y) && f.x > 0 && f.y > 0) {
      fx = f.x;
      fy = f.y;
    }
  }
  EntProps props;
  ent_getprops(props, e);
  const bool trueType = e.text.fontkind == 1;
  // A text's mask is its box as enlarged, without the margins of a
  // dimension's text mask.
  txt_mask_draw(c, m, box[0], box[1], box[2], box[3], props, mode, trueType, false, k == 2, fx, fy, 0);
}

}  // namespace krvn

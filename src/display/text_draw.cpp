#include "display/text_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/preferences.h"
#include "database/address_space.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/glyph.h"
#include "display/knockout_masks.h"
#include "display/line_output.h"
#include "display/ttf_draw.h"
#include "display/view_window.h"
#include "geometry/vectors.h"
#include "database/stored_texts.h"
#include "fonts/font_cache.h"

namespace krvn {

uint8_t TextPlacementFlag1 = 0;
uint8_t TextPlacementFlag2 = 0;

namespace {

// The marker kind of the insertion point that the debug setting shows.
constexpr int32_t kInsertionMarker = 1;
// Underline and overline lie this part of the height outside the box.
constexpr double kLineOffset = 0.25;

bool ListRecording(const KVDispList* l) { return l != nullptr && dl_is_on(*l) && dl_ent_open(*l); }

mat4 IdentityTextDraw() {
  mat4 m;
  setident(m);
  return m;
}

// The part of one call that every way out restores.
class TextCallScope {
 public:
  TextCallScope(PipeCtx& c, EntRecord& e) : c_(c), e_(e), size_(e.text.size) {
    // The text's own segments pass through its matrix: the transform stage
    // applies it only while the depth is raised.
    ++c_.xform_depth;
    c_.flag_e = 1;
  }
  ~TextCallScope() {
    --c_.xform_depth;
    c_.flag_e = 0;
    e_.text.size = size_;
  }
  TextCallScope(const TextCallScope&) = delete;
  TextCallScope& operator=(const TextCallScope&) = delete;

 private:
  PipeCtx& c_;
  EntRecord& e_;
  double size_;
};

// Underline along the bottom edge, overline along the top edge, each a
// quarter of the height outside the box (below, above: the side the
// height's sign gives).
void DrawUnderOverLines(PipeCtx& c, const std::array<point, 4>& box, double angle, double height, bool under,
                        bool over, PipeLineFn line, const mat4& m, const PipePen& pen, int32_t mode,
                        TKVAddrSpace* space) {
  const double d = kLineOffset * height;
  const point up{-std::sin(angle) * d, std::cos(angle) * d, 0};
  if (under) DrawOverUnderLine(c, box[0], box[1], point{-up.x, -up.y, 0}, line, m, pen, mode, space);
  if (over) DrawOverUnderLine(c, box[2], box[3], up, line, m, pen, mode, space);
}

void DrawTextKind(PipeCtx& c, const EntRecord& stored, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt,
                  bool attribute) {
  // Placing the text rewrites its points and size.
  EntRecord e = stored;
  TextCallScope scope(c, e);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (e.scaledep) e.text.size = cvpaperdis(c.printing != 0, false, e.text.size);

  mat4 mm;
  const mat4 own = e.matrix;
  matmmat(own, m, mm);
  {
    const double z = e.text.z1;
    point p1 = e.text.p1, p2 = e.text.p2;
    p1.z = p2.z = z;
    e.text.p1 = p1;
    e.text.p2 = p2;
  }

  if (e.optbytes[1] == 1) {
    ent_trantextb(e, mm);
  } else if (e.readable) {
    if (mat_mirror2d(mm)) {
      ent_trantext(e, mm, false);
      mm = IdentityTextDraw();
    } else if (ang_leftward(mat_rotang(mm) + e.text.angle)) {
      ent_trantextb(e, mm);
      mm = IdentityTextDraw();
    }
  }

  std::array<point, 4> box;
  txt_extent(e, box);
  const EntText t = e.text;
  for (const point& p : box)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;

  PipePen pen;
  pipe_pen_set(c, pen, e);
  if (Prefs.DrawTextInsertionPoint && !c.printing) pt(c, point(t.p1), kInsertionMarker, mm, pen, mode);

  if (KVDispList* l = ActiveDispList()) dl_add_text_box(*l, box.data(), c, mm);
  if (c.printing && TextBoxClipped(c, space, box, mm)) return;

  const bool under = !attribute && t.underline != 0;
  const bool over = !attribute && t.overline != 0;
  if (c.boxed_text) {
    DrawTextBox(c, box, space, false, line, mm, pen, mode);
    return;
  }

  // The knock-out area goes down before the characters.
  if (!attribute || !GetAttTextShown(e).empty()) txt_knockout_draw(c, e, box, mm, mode);
  const double size = t.size;
  const bool small = !ListRecording(ActiveDispList()) && !c.printing && c.min_text_px > 0 &&
                     c.min_text_px * c.pixel > mat_scalefactor(mm, false) * std::fabs(size);
  if (small) {
    DrawTextBox(c, box, space, false, line, mm, pen, mode);
    return;
  }
  if (!c.colour_filter || pipe_colour_in_set(c, e.color)) {
    const std::string text = Plotting().PlotStampsDrawn(attribute ? GetAttTextShown(e) : t.text.str(), c.printing != 0);
    const double aspect = t.aspect == 0.0 ? 1.0 : t.aspect;
    const GlyphOutput out{line, pen, mm, mode, space};
    const point start{box[0].x, box[0].y, t.z1};
    if (GetFontKind(t.fontidx) == kFontKindTrueType && TTFDrawable(t.font.str()) &&
        TTFDrawEntity(c, e, text, start, mode, nullptr, mm, line, &pen, space)) {
      DrawUnderOverLines(c, box, t.angle, size, under, over, line, mm, pen, mode, space);
      return;
    }
    DrawVectorString(c, text, t.fontidx, e.weight, out, aspect, t.slant, size, t.angle, t.z1, box[0]);
  }
  DrawUnderOverLines(c, box, t.angle, size, under, over, line, mm, pen, mode, space);
}

}  // namespace

void InitTextJustify(TextJustifyRec& j) { j = TextJustifyRec{0, 0, 0, 1}; }

void DrawTextEntity(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  if (e.kind != kEntText) return;
  DrawTextKind(c, e, mode, m, line, pt, false);
}

void DrawAttTextEntity(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  if (e.kind != kEntAtrText) return;
  DrawTextKind(c, e, mode, m, line, pt, true);
}

void txt_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  DrawTextEntity(c, e, mode, m, line, pt);
}

void txt15_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  DrawAttTextEntity(c, e, mode, m, line, pt);
}

void RegisterTextDrawRoutines() {
  set_ent_draw_routine(kEntText, &txt_draw);
  set_ent_draw_routine(kEntAtrText, &txt15_draw);
}

bool TextBoxOutside(const point* pts, int32_t count, const PipeCtx& c) {
  double minX = 3.4e38, minY = 3.4e38, maxX = -3.4e38, maxY = -3.4e38;
  for (int32_t i = 0; i < count; ++i) {
    minX = std::min(minX, pts[i].x);
    minY = std::min(minY, pts[i].y);
    maxX = std::max(maxX, pts[i].x);
    maxY = std::max(maxY, pts[i].y);
  }
  return maxX < c.box_min.x || maxY < c.box_min.y || minX > c.box_max.x || minY > c.box_max.y;
}

bool TextBoxClipped(PipeCtx& c, TKVAddrSpace* space, const std::array<point, 4>& box, const mat4& m) {
  point pts[8];
  int32_t n = 0;
  auto keep = [&](const point& p) {
    if (n > 0 && std::fabs(pts[n - 1].x - p.x) < 1e-6 && std::fabs(pts[n - 1].y - p.y) < 1e-6) return;
    pts[n++] = p;
  };
  for (int k = 0; k < 4; ++k) {
    point a = box[k], b = box[(k + 1) % 4];
    if (!pipe_seg_clip(c, a, b, false, m)) continue;
    keep(a);
    keep(b);
  }
  if (n == 0) return true;
  if (c.printing) return TextBoxOutside(pts, n, c);
  if (space != nullptr && space != ActiveAddrSpace()) return TextBoxOutside(pts, n, c);
  return false;
}

void DrawTextBox(PipeCtx& c, const std::array<point, 4>& box, TKVAddrSpace* space, bool forced, PipeLineFn line,
                 const mat4& m, const PipePen& pen, int32_t mode) {
  if (!forced && c.printing) return;
  PipePen thin = pen;
  thin.weight = 0;
  thin.ltype = 1;
  std::array<point, 4> r;
  rect_corners(r, box[0], box[2], point{box[1].x - box[0].x, box[1].y - box[0].y, 0});
  line(c, r[0], r[1], m, thin, mode, space);
  line(c, r[1], r[2], m, thin, mode, space);
  line(c, r[2], r[3], m, thin, mode, space);
  line(c, r[3], r[0], m, thin, mode, space);
}

void DrawOverUnderLine(PipeCtx& c, point from, point to, point d, PipeLineFn line, const mat4& m, const PipePen& pen,
                       int32_t mode, TKVAddrSpace* space) {
  line(c, point{from.x + d.x, from.y + d.y, from.z}, point{to.x + d.x, to.y + d.y, to.z}, m, pen, mode, space);
}

bool TextSetMirrorSigns(const TextJustifyRec& j, double& height, double& aspect, double& slant) {
  const double h0 = height, a0 = aspect, s0 = slant;
  height = std::fabs(height);
  aspect = std::fabs(aspect);
  slant = std::fabs(slant);
  if (j.upside_down) height = -height;
  if ((j.backwards != 0) != (j.upside_down != 0)) {
    aspect = -aspect;
    slant = -slant;
  }
  return std::signbit(h0) != std::signbit(height) || std::signbit(a0) != std::signbit(aspect) ||
         std::signbit(s0) != std::signbit(slant);
}

bool TextFitToPoints(point p1, point p2, const TextJustifyRec& j, double& aspect, double& angle, double& height,
                     double& width) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  if ((std::fabs(dx) < 1e-6 && std::fabs(dy) < 1e-6) || width == 0.0) return false;
  const double a0 = angle, asp0 = aspect, h0 = height;
  angle = atan2_snap(dx, dy);
  const double d = std::hypot(dx, dy);
  if (j.halign == 5 && width > 0.0) aspect = width / d;
  if (j.halign == 3 && width > 0.0) height = d * height / width;
  width = d;
  return angle != a0 || aspect != asp0 || height != h0;
}

bool TextNormalize(EntRecord& e, double& width) {
  if (e.kind != kEntText && e.kind != kEntAtrText) return false;
  const EntText t = e.text;
  const TextJustifyRec j{0, 0, t.halign, t.valign};
  double aspect = t.aspect, angle = t.angle, height = t.size;
  if (!TextFitToPoints(point(t.p1), point(t.p2), j, aspect, angle, height, width)) return false;
  // A stored text's mirroring is the sign of its aspect: the fitted
  // aspect keeps it.
  e.text.aspect = std::copysign(aspect, t.aspect);
  e.text.angle = angle;
  e.text.size = height;
  return true;
}

void DrawTextCursor(int32_t colour, int32_t font, int32_t penWidth, const TextCursorParams& p) {
  TextJustifyRec j = p.justify;
  if (TextPlacementFlag1 == 1 || TextPlacementFlag2 == 1) InitTextJustify(j);
  int32_t heightUnits = 1, spaceWidth = 1;
  GetFontCellSize(GlyphDrawingFont(font), heightUnits, spaceWidth);
  const double aspect = p.aspect == 0.0 ? 1.0 : p.aspect;
  const double h = p.height;
  const double w = spaceWidth * h / std::max(heightUnits, 1) / aspect;
  std::array<point, 4> cell;
  txt_corners(cell, j.halign, j.valign, p.slant, p.angle, h, p.insertion, w);
  auto inset = [&](const point& from, double fu, double fv) {
    // fu along the baseline, fv up the cell, in parts of the cell.
    return point{from.x + fu * (cell[1].x - cell[0].x) + fv * (cell[3].x - cell[0].x),
                 from.y + fu * (cell[1].y - cell[0].y) + fv * (cell[3].y - cell[0].y), from.z};
  };
  const point innerTop = inset(cell[3], 0.1, -0.1);
  const point innerBottom = inset(cell[0], 0.1, 0.1);
  const point strokes[6] = {cell[1], cell[0], cell[3], innerTop, innerBottom, cell[1]};
  auto stroke = [&](point a, point b, int32_t c) {
    pnt_xform(a, a, view_matrix);
    pnt_xform(b, b, view_matrix);
    dev_line_out(a.x, a.y, b.x, b.y, c, p.mode, penWidth);
  };
  for (int i = 0; i < 5; ++i) stroke(strokes[i], strokes[i + 1], colour);
  const double arm = 3 * ScreenBox.pixel;
  const point at = p.insertion;
  stroke(point{at.x - arm, at.y, at.z}, point{at.x + arm, at.y, at.z}, colour);
  stroke(point{at.x, at.y - arm, at.z}, point{at.x, at.y + arm, at.z}, colour);
}

}  // namespace krvn

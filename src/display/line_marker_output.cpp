#include "display/line_marker_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/key_queue.h"
#include "display/display_list_port.h"
#include "display/display_settings.h"
#include "display/line_output.h"
#include "style_tables/linetypes/line_type_table.h"
#include "display/pen_styles.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/polygon_set.h"

namespace krvn {

namespace {

constexpr double kEps = 1e-12;
// The heaviest line weight an entity can carry (its weight is one byte).
constexpr int32_t kMaxWeight = 255;


point Along(const point& a, const point& u, double t) { return point{a.x + u.x * t, a.y + u.y * t, a.z}; }

// Every finished piece of one pen-styled segment.
struct Emitter {
  const PipeCtx& c;
  int32_t mode;
  int32_t width;
  int32_t colour;
  void operator()(const point& a, const point& b) const { pipe_emit(c, a, b, mode, width, colour); }
};

// Polls after a pattern period; true when the drawing is to stop.
bool PeriodBreak(PipeCtx& c) {
  if (c.poll_break && c.break_code == 0) c.break_code = brkchk();
  return c.break_code != 0;
}

// Cuts a segment that would carry too many pattern periods down to the
// part near the window, keeping the pattern's phase as far as the numbers
// allow: the new start lies a whole number of steps from the old one. False
// when nothing of it is near the window.
bool TrimToWindow(const PipeCtx& c, point& p1, point& p2, double step, double& len) {
  point a = p1;
  point b = p2;
  if (!clip(a, b, c.box_min.x - step, c.box_min.y - step, 0, c.box_max.x + step, c.box_max.y + step, 0, false))
    return false;
  const point u{(p2.x - p1.x) / len, (p2.y - p1.y) / len, 0};
  const double tIn = std::max((a.x - p1.x) * u.x + (a.y - p1.y) * u.y, 0.0);
  const double tOut = (b.x - p1.x) * u.x + (b.y - p1.y) * u.y;
  const point q1 = Along(a, u, -std::fmod(tIn, step));
  const point q2 = tOut + step < len ? Along(b, u, step) : p2;
  p1 = q1;
  p2 = q2;
  len = std::hypot(q2.x - q1.x, q2.y - q1.y);
  return std::isfinite(len) && len > 0;
}

void Dots(PipeCtx& c, const Emitter& out, const point& a, const point& u, double step, double len) {
  for (double t = 0; t < len; t += step) {
    const point d = Along(a, u, t);
    out(d, d);
    if (PeriodBreak(c)) return;
  }
}

void Dashes(PipeCtx& c, const Emitter& out, const point& a, const point& b, const point& u, double step,
            double len) {
  const double h = step / 1.7 / 2;
  point P = a;
  int64_t k = 1;
  for (; static_cast<double>(k) * step < len; ++k) {
    const point Pk = Along(a, u, static_cast<double>(k) * step);
    out(P, Along(P, u, h));
    out(Pk, Along(Pk, u, -h));
    P = Pk;
    if (PeriodBreak(c)) return;
  }
  const double next = static_cast<double>(k) * step;
  if (next - h < len) {
    out(P, Along(P, u, h));
    out(Along(a, u, next - h), b);
  } else {
    out(P, b);
  }
}

void DashDots(PipeCtx& c, const Emitter& out, const point& a, const point& b, const point& u, double step,
              double len) {
  int64_t k = 0;
  for (; static_cast<double>(k) * step + 0.8 * step < len; ++k) {
    const point S = Along(a, u, static_cast<double>(k) * step);
    out(S, Along(S, u, 0.6 * step));
    const point dot = Along(S, u, 0.8 * step);
    out(dot, dot);
    if (PeriodBreak(c)) return;
  }
  if (static_cast<double>(k) * step < len) out(Along(a, u, static_cast<double>(k) * step), b);
}

void UserPattern(PipeCtx& c, const Emitter& out, const point& a, const point& b, const point& u, double step,
                 double spacing, int64_t count, const line_desc& def) {
  const point sv{step * u.x, step * u.y, 0};
  const int32_t n = std::min<int32_t>(def.count, static_cast<int32_t>(def.segments.size()));
  for (int64_t i = 0; i < count; ++i) {
    point pos = Along(a, u, static_cast<double>(i) * step);
    for (int32_t j = 0; j < n; ++j) {
      double x = def.segments[static_cast<size_t>(j)].x;
      const double y = def.segments[static_cast<size_t>(j)].y;
      const bool up = x > 50;
      if (up) x -= 100;
      const point next{pos.x + x * sv.x - y * u.y * spacing, pos.y + x * sv.y + y * u.x * spacing, pos.z};
      if (!up) out(pos, next);
      pos = next;
    }
    if (PeriodBreak(c)) return;
  }
  out(Along(a, u, static_cast<double>(count) * step), b);
}

}  // namespace

void pipe_emit(const PipeCtx& c, point p1, point p2, int32_t mode, int32_t width, int32_t colour) {
  if (pipe_clip_emit(c, p1, p2, mode, width, colour)) return;
  if (c.line_out) c.line_out(c.owner, p1, p2, mode, width, colour);
}

bool pipe_clip_emit(const PipeCtx& c, point p1, point p2, int32_t mode, int32_t width, int32_t colour) {
  if (c.clip_is_box || !c.clip_poly) return false;
  const bool out = c.printing || c.alt_output;
  point q1 = p1;
  point q2 = p2;
  if (out) {
    pnt_xform_xy(q1, q1, output_inverse);
    pnt_xform_xy(q2, q2, output_inverse);
  }
  if (std::fabs(q1.x - q2.x) < kEps && std::fabs(q1.y - q2.y) < kEps)
    return !c.clip_poly->PointInside(q1.x, q1.y, kEps, true);
  if (c.clip_poly->TotalVertices() == 0) return false;
  const Tgpc_polygon pieces = gpc_clipsegment(*c.clip_poly, q1, q2);
  PipeCtx inner;
  std::memcpy(static_cast<void*>(&inner), &c, sizeof inner);
  inner.clip_poly = nullptr;
  const int32_t n = pieces.ContourCount() > 0 ? pieces.VertexCount(0) : 0;
  for (int32_t j = n - 2; j >= 0; j -= 2) {
    point a, b;
    pieces.GetPoint(0, j + 1, a, p1.z);
    pieces.GetPoint(0, j, b, p1.z);
    if (out) {
      pnt_xform_xy(a, a, output_matrix);
      pnt_xform_xy(b, b, output_matrix);
    }
    pipe_emit(inner, a, b, mode, width, colour);
  }
  return true;
}

uint8_t pipe_default_sink(void* /*owner*/, point p1, point p2, int32_t mode, int32_t width, int32_t colour) {
  ent_pipe_line(colour, width, mode, p1.x, p1.y, p2.x, p2.y);
  return 1;
}

void pipe_line(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode, TKVAddrSpace*) {
  const int32_t colour = pen.colour;
  if (c.colour_filter && !pipe_colour_in_set(c, colour)) return;
  if (!pipe_seg_clip(c, p1, p2, false, m)) return;
  if ((c.printing || c.alt_output) && !c.clip_cube) {
    pnt_xform_xy(p1, p1, output_matrix);
    pnt_xform_xy(p2, p2, output_matrix);
  }
  pipe_emit(c, p1, p2, mode, 1, colour);
}

KVDispList* pipe_line_cb_list(const PipeCtx& c, const PipePen& pen) {
  const int32_t penWeight = pen.weight;  // copies: the pen is a packed record
  const int32_t penLineType = pen.ltype;
  if (c.colour_filter || c.view_mode != 0 || c.clip_cube || c.printing || c.alt_output || c.show_overshoot ||
      c.to_clipboard || (c.show_weights && penWeight > 0) || (c.show_ltypes && penLineType != 1) ||
      !(c.clip_is_box || !c.clip_poly) || c.line_out != &pipe_default_sink)
    return nullptr;
  return ent_pipe_line_list();
}

void pipe_plan_xform(const PipeCtx& c, point& p1, point& p2, const mat4& m) {
  // pipe_seg_clip in a plan without clip cube: the matrix counts only while
  // a transform is open.
  if (c.xform_depth == 0) return;
  pnt_xform_xy(p1, p1, m);
  pnt_xform_xy(p2, p2, m);
}

void pipe_line_cb(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                  TKVAddrSpace* space) {
  const int32_t colour = pen.colour;
  // 1. Colour filter.
  if (c.colour_filter && !pipe_colour_in_set(c, colour)) return;
  // 2, 3. Transform and clip, then the plot transform.
  if (!pipe_seg_clip(c, p1, p2, false, m)) return;
  if ((c.printing || c.alt_output) && !c.clip_cube) {
    pnt_xform_xy(p1, p1, output_matrix);
    pnt_xform_xy(p2, p2, output_matrix);
  }
  // Geometry without a position cannot be drawn.
  if (!pnt_finite(p1) || !pnt_finite(p2)) return;
  // 4. Plan length.
  double dx = p2.x - p1.x;
  double dy = p2.y - p1.y;
  double len = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(len)) len = std::hypot(dx, dy);  // squares beyond the range of doubles
  const double pixel = c.pixel;

  // 5. Overshoot.
  if (c.show_overshoot) {
    double ov = c.global_overshoot ? c.cur_overshoot : pen.overshoot;
    if (c.overshoot_plot_units) ov = ov / ScaleTable.currentFactor * 32 / 12;
    if (std::isfinite(ov) && std::fabs(ov) > pixel && len >= pixel && std::isfinite(len)) {
      const double kx = dx / len * ov;
      const double ky = dy / len * ov;
      p1.x -= kx;
      p1.y -= ky;
      p2.x += kx;
      p2.y += ky;
      dx = p2.x - p1.x;
      dy = p2.y - p1.y;
      len = std::sqrt(dx * dx + dy * dy);
    }
  }

  // 6. Strokes n and device width w.
  int32_t n = 1;
  int32_t w = 1;
  const int32_t penWeight = pen.weight;  // a copy: the pen is a packed record
  const int32_t weight = std::min(penWeight, kMaxWeight);
  if (c.show_weights && weight > 0) {
    if (c.printing) {
      double scale = 1.0;
      if (c.owner) std::memcpy(&scale, static_cast<const uint8_t*>(c.owner) + 5 * sizeof(double), sizeof scale);
      w = clamp_pen_width(std::nearbyint((weight - 1) * c.stroke_step * scale)) * 2 + 1;
      w = std::min(w, kMaxPenWidth);
    } else if (c.to_clipboard || c.single_stroke) {
      n = weight;
      w = 1;
    } else {
      if (Prefs.OldLineWeights && weight > 1) {
        w = 1;
        n = weight <= 3 ? weight : weight - 1;
      } else {
        n = 1;
        w = weight;
      }
      c.stroke_step = ScreenBox.stroke_px;
    }
  }

  // 7. The clipboard takes the weight as its pen width.
  if (c.to_clipboard) {
    if (c.width_from_strokes) c.clip_pen_width = 2 * n - 1;
    n = 1;
  }

  // 8. Line type. A spacing that is no positive number gives no pattern.
  const double spacing = pen.spacing;
  int32_t lt = 1;
  const line_desc* def = nullptr;
  if (c.show_ltypes && pen.ltype != 1) {
    lt = pen.ltype;
    if (lt >= kFirstUserLineType) {
      def = LineTypeSlot(space, lt);
      if (!def) lt = 1;
    } else if (lt < 1 || lt > 4) {
      lt = 1;
    }
    const double dense = DisplayList().Recording() ? pixel * 0.1 : pixel * 3.0;
    if (!std::isfinite(spacing) || !(spacing > 0) || dense > spacing) lt = 1;
  }

  const Emitter out{c, mode, w, colour};
  // 10. One piece.
  if ((n == 1 && lt == 1) || len < pixel || !std::isfinite(len)) {
    out(p1, p2);
    return;
  }

  // 9. Step and count.
  double step = spacing;
  int64_t count = 1;
  if (lt >= kFirstUserLineType) {
    if (def->endCorrection == 1) {
      if (spacing * 0.75 >= len) {
        count = 0;
      } else {
        step = len / std::nearbyint(len / spacing);
      }
    }
  }

  // 11. Trivial reject.
  const bool listing = DisplayList().Active() && !c.printing;
  if (!listing && !seg_box_test(p1, p2, c.box_min, c.box_max)) return;

  if (lt != 1 && len / step > kMaxPatternPeriods) {
    if (!TrimToWindow(c, p1, p2, step, len)) return;
    if (len / step > kMaxPatternPeriods) lt = 1;
  }
  if (lt >= kFirstUserLineType && !(def->endCorrection == 1 && count == 0)) {
    count = def->endCorrection == 1 ? static_cast<int64_t>(std::nearbyint(len / step))
                                     : static_cast<int64_t>(std::trunc(len / step));
  }

  // 12 - 14. Strokes across the line, each with the pattern.
  const point u{(p2.x - p1.x) / len, (p2.y - p1.y) / len, 0};
  for (int32_t K = -(n - 1); K <= n - 1; ++K) {
    const double off = K * c.stroke_step;
    const point a{p1.x - u.y * off, p1.y + u.x * off, p1.z};
    const point b{p2.x - u.y * off, p2.y + u.x * off, p2.z};
    switch (lt) {
      case 1: out(a, b); break;
      case 2: Dots(c, out, a, u, step, len); break;
      case 3: Dashes(c, out, a, b, u, step, len); break;
      case 4: DashDots(c, out, a, b, u, step, len); break;
      default:
        if (count == 0) {
          out(a, b);
        } else {
          UserPattern(c, out, a, b, u, step, spacing, count, *def);
        }
        break;
    }
    if (c.break_code != 0) return;
  }
}

MarkerShape marker_shape(int32_t kind, double s, point centre) {
  MarkerShape m{};
  const double x = centre.x;
  const double y = centre.y;
  const double z = centre.z;
  auto seg = [&](double x1, double y1, double x2, double y2) {
    m.from[m.count] = point{x1, y1, z};
    m.to[m.count] = point{x2, y2, z};
    ++m.count;
  };
  auto square = [&](double h) {
    seg(x - h, y - h, x + h, y - h);
    seg(x + h, y - h, x + h, y + h);
    seg(x + h, y + h, x - h, y + h);
    seg(x - h, y + h, x - h, y - h);
  };
  auto diamond = [&](double r) {
    seg(x, y - r, x + r, y);
    seg(x + r, y, x, y + r);
    seg(x, y + r, x - r, y);
    seg(x - r, y, x, y - r);
  };
  auto cross = [&](double h) {
    seg(x - h, y - h, x + h, y + h);
    seg(x - h, y + h, x + h, y - h);
  };
  switch (kind) {
    case 0:
    case 1: square(s); break;
    case 2: cross(3 * s); break;
    case 3: diamond(2 * s); break;
    case 4: seg(x, y, x, y); break;
    case 5: diamond(5 * s); break;
    case 6:
    case 10: cross(4 * s); break;
    case 7:
      cross(3 * s);
      seg(x - 4 * s, y, x + 4 * s, y);
      seg(x, y - 4 * s, x, y + 4 * s);
      break;
    case 8: square(2 * s); break;
    default: break;
  }
  return m;
}

void pipe_marker(const PipeCtx& c, point p, int32_t kind, int32_t mode, int32_t colour) {
  if (!c.printing && DisplayList().Active() && DisplayList().AddMarker(p, kind, mode, colour)) return;
  const double s = c.pixel * display_settings().marker_factor;
  const MarkerShape shape = marker_shape(draw_rects.active == 3 ? 4 : kind, s, p);
  for (int32_t i = 0; i < shape.count; ++i) pipe_emit(c, shape.from[i], shape.to[i], mode, 1, colour);
}

void pipe_poly_cb(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen& pen, int32_t mode) {
  struct PointOutput {
    PointOutput() { point_output = true; }
    ~PointOutput() { point_output = false; }
  } flag;
  const int32_t colour = pen.colour;
  if (c.colour_filter && !pipe_colour_in_set(c, colour)) return;
  if (c.view_mode == 3 || c.clip_cube) {
    if (!pipe_pt_xform(c, p, m, false, false)) return;
  } else if (c.view_mode != 0 || c.xform_depth > 0) {
    pnt_xform_xy(p, p, m);
  }
  if ((c.printing || c.alt_output) && !c.clip_cube) pnt_xform_xy(p, p, output_matrix);
  if (!pnt_finite(p)) return;
  if ((DisplayList().Active() && !c.printing) || seg_box_test(p, p, c.box_min, c.box_max))
    pipe_marker(c, p, kind, mode, colour);
}

}  // namespace krvn

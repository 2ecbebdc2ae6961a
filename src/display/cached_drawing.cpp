#include "display/cached_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "display/drawing_surface.h"
#include "display/fill_images.h"
#include "display/fill_paint.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pen_styles.h"
#include "display/span_lines.h"
#include "display/view_window.h"
#include "geometry/polygon_set.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

TDrawData draw_data;
TFreeOnDoneDrawing joiner;

namespace {

CachedDrawingSettings g_settings;
bool g_loaded = false;
PrintJobPort* g_job = nullptr;

KRVN_GLOBAL_RESET([] {
  g_settings = CachedDrawingSettings{};
  g_loaded = false;
  g_job = nullptr;
  draw_data = TDrawData{};
  joiner = TFreeOnDoneDrawing{};
});

using platform::DevPoint;

[[gnu::always_inline]] inline bool SamePt(DevPoint a, DevPoint b) { return a.x == b.x && a.y == b.y; }

// round_dev16 without a library call: clamped first, then rounded half to
// even by the magic-number addition (exact below 2^51 in the default
// rounding mode).
[[gnu::always_inline]] inline int32_t Round16(double v) {
  if (!(v > -32767.99)) return std::isnan(v) ? 0 : -32768;
  if (v > 32766.99) return 32767;
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  const double r = v + kMagic;
  return static_cast<int32_t>(r - kMagic);
}

// Inlined where a loop maps many points: a call for each cost a listed
// line more than the mapping itself.
[[gnu::always_inline]] inline DevPoint ScreenXform(const TDrawData& s, double x, double y) {
  return DevPoint{Round16(x * s.view.scale_x + s.view.offset_x), Round16(y * s.view.scale_y + s.view.offset_y)};
}

DevPoint PrintXform(const TDrawData& /*s*/, double x, double y) { return DevPoint{round_dev32(x), round_dev32(y)}; }

DevPoint Map(const TDrawData& s, double x, double y) {
  return s.xform ? s.xform(s, x, y) : ScreenXform(s, x, y);
}

void AddVectors(DrawingSurface* surface, int32_t n) {
  if (surface) surface->vector_count += n;
}

// The dots in the back buffer's pen, and on the window too when it
// mirrors.
void DrawDots(TDrawData& s) {
  DrawingSurface* surface = ActiveSurface();
  if (s.dot_count == 0 || !surface) {
    s.dot_count = 0;
    return;
  }
  auto dotsOn = [&](platform::DrawDevice& dev, TDwgObjects& o) {
    const uint32_t rgb = o.pen_colour;
    const int32_t w = o.pen_width;
    if (w > 1) dwg_brush_select(o, dev, rgb);
    for (int32_t i = 0; i < s.dot_count; ++i) {
      if (w <= 1) {
        dev.SetPixel(s.dots[i], rgb);
      } else {
        dev.FillCircle(s.dots[i], (w + 1) / 2);
      }
    }
  };
  dotsOn(surface->BackDevice(), dwg_objs_back);
  if (surface->mirror) dotsOn(surface->WindowDevice(), dwg_objs_window);
  AddVectors(surface, s.dot_count);
  s.dot_count = 0;
}

void AddDot(TDrawData& s, DevPoint p) {
  for (int32_t i = 0; i < s.dot_count; ++i)
    if (SamePt(s.dots[i], p)) return;
  if (s.dot_count >= kDDMaxDots) DrawDots(s);
  s.dots[s.dot_count++] = p;
}

// The points of the batch, those drawn at once included.
[[gnu::always_inline]] inline int32_t Filled(const TDrawData& s) { return s.pt_count + s.phantom_pts; }

void CloseRun(TDrawData& s) {
  if (s.run_len == 1) {
    --s.pt_count;
    AddDot(s, s.pts[s.pt_count]);
  } else if (s.run_len >= 2) {
    if (s.run_count + s.phantom_runs >= kDDMaxRuns && s.flush) s.flush(s);
    s.run_ends[s.run_count++] = s.run_len;
  }
  s.run_len = 0;
}

// Lines on the devices here include their last pixel; the run's last point
// needs moving only when the pixel is not to be set by itself.
void EndPixels(TDrawData& s) {
  if (cached_drawing_settings().use_set_pixel) return;
  int32_t at = 0;
  for (int32_t r = 0; r < s.run_count; ++r) {
    const int32_t n = s.run_ends[r];
    at += n;
    if (n < 2) continue;
    DevPoint& l = s.pts[at - 1];
    const DevPoint p = s.pts[at - 2];
    const int32_t dx = l.x - p.x;
    const int32_t dy = l.y - p.y;
    auto sign = [](int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    if (dx == 0) {
      l.y += sign(dy);
    } else if (dy == 0) {
      l.x += sign(dx);
    } else {
      const double r8 = std::fabs(std::trunc(8.0 * dy / dx));
      if (r8 >= 3 && r8 <= 19) {
        l.x += sign(dx);
        l.y += sign(dy);
      } else if (std::abs(dy) > std::abs(dx)) {
        l.y += sign(dy);
      } else {
        l.x += sign(dx);
      }
    }
  }
}

// Whether the back buffer's pen is one the span writer reproduces: thin,
// solid, in copy mode; then the writer is ready for its colour.
bool DirectSpans(SpanWriter& w, DrawingSurface& surface) {
  if (!cached_drawing_settings().direct_spans) return false;
  const TDwgObjects& o = dwg_objs_back;
  if (!o.pen_made || o.pen_width > 1) return false;
  if (o.pen_rec) {
    int64_t sum = 0;
    for (int32_t d : o.pen_rec->dashes) sum += d;
    if (sum > 0) return false;  // dashed
  }
  platform::DrawDevice& back = surface.BackDevice();
  if (back.Rop() != platform::RasterOp::Copy || pen_logical_width(back, o.pen_width) > 1) return false;
  return w.Begin(surface.BackPixels(), o.pen_colour);
}

// direct: runs it can write go straight into the pixels, the others
// through the device.
void DrawRuns(TDrawData& s, platform::DrawDevice& dev, SpanWriter* direct) {
  int32_t at = 0;
  for (int32_t r = 0; r < s.run_count; ++r) {
    const int32_t n = s.run_ends[r];
    const DevPoint* p = s.pts + at;
    at += n;
    if (direct && (n == 2 ? direct->Line(p[0], p[1]) : direct->Polyline(p, n))) continue;
    dev.MoveTo(p[0]);
    dev.PolylineTo(p + 1, n - 1);
  }
}

// The span writer writes into the back buffer's pixels past its device:
// a run's points (thin lines) bound what it may have touched.
void TouchRun(DrawingSurface& surface, const DevPoint* p, int32_t n) {
  if (n <= 0) return;
  int32_t x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
  for (int32_t i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  surface.Touch(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

// Run by run, since the runs of a batch lie anywhere in the view.
void TouchRuns(DrawingSurface& surface, const TDrawData& s) {
  // Once every tile is touched (a drawing spread over the view soon gets
  // there) the runs up to the next copy need no bounds.
  const int32_t all = static_cast<int32_t>(surface.touched_tiles.size());
  const DevPoint* p = s.pts;
  for (int32_t r = 0; r < s.run_count && surface.touched_count < all; ++r) {
    const int32_t n = s.run_ends[r];
    TouchRun(surface, p, n);
    if (n > 0) p += n;
  }
}

// The batch is no longer held; its vectors stay in it.
void Unhold(TDrawData& s) {
  if (!s.held) return;
  s.held = 0;
  if (s.held_on) s.held_on->batch_held = false;
  s.held_on = nullptr;
}

void EmptyBatch(TDrawData& s) {
  s.pt_count = 0;
  s.run_count = 0;
  s.run_len = 0;
  s.phantom_pts = 0;
  s.phantom_runs = 0;
  s.dot_state = 0;
}

void FlushPerRun(TDrawData& s) {
  DrawingSurface* surface = ActiveSurface();
  if ((s.run_count > 0 || s.phantom_runs > 0) && surface) {
    if (dwg_objs_back.pen_width <= 1) EndPixels(s);
    // A batch whose lone lines found its pixels writable has its writer
    // ready: the pen and the surface stay until the batch is flushed, so
    // asking again would answer the same (at the extents of a large
    // drawing, after every fifty lines).
    SpanWriter own;
    const bool ready = s.dot_state == 1 && s.dot_surface == surface;
    SpanWriter& writer = ready ? s.dot_writer : own;
    const bool direct = ready || DirectSpans(own, *surface);
    DrawRuns(s, surface->BackDevice(), direct ? &writer : nullptr);
    if (direct) TouchRuns(*surface, s);
    if (surface->mirror) {
      AddVectors(surface, Filled(s));
      DrawRuns(s, surface->WindowDevice(), nullptr);
    } else {
      vectors_drawn(*surface, Filled(s), max_vectors());
    }
  }
  EmptyBatch(s);
}

void FlushPolyPolyline(TDrawData& s) {
  DrawingSurface* surface = ActiveSurface();
  if (s.run_count > 0 && surface) {
    surface->BackDevice().PolyPolyline(s.pts, s.run_ends, s.run_count);
    const int32_t n = s.pt_count;
    EmptyBatch(s);
    vectors_drawn(*surface, n, max_vectors());
  }
  EmptyBatch(s);
}

void Append(TDrawData& s, DevPoint p0, DevPoint p1) {
  if (Filled(s) + 2 > kDDMaxPoints) {
    CloseRun(s);
    if (s.flush) s.flush(s);
    EmptyBatch(s);
    s.pts[s.pt_count++] = p0;
    ++s.run_len;
  } else if (s.pt_count > 0 && s.run_len > 0 && SamePt(s.pts[s.pt_count - 1], p0)) {
    // the open run goes on
  } else {
    CloseRun(s);
    if (Filled(s) + 2 > kDDMaxPoints) {
      if (s.flush) s.flush(s);
      EmptyBatch(s);
    }
    s.pts[s.pt_count++] = p0;
    ++s.run_len;
  }
  s.pts[s.pt_count++] = p1;
  ++s.run_len;
}

[[gnu::always_inline]] inline int32_t OutCode(const TDrawData& s, double x, double y) {
  int32_t c = 0;
  if (x < s.clip_min.x) {
    c |= 1;
  } else if (x > s.clip_max.x) {
    c |= 2;
  }
  if (y < s.clip_min.y) {
    c |= 4;
  } else if (y > s.clip_max.y) {
    c |= 8;
  }
  return c;
}

// Cohen-Sutherland in x and y; false when nothing is visible.
bool ClipSeg(const TDrawData& s, double& x1, double& y1, double& x2, double& y2) {
  int32_t c1 = OutCode(s, x1, y1);
  int32_t c2 = OutCode(s, x2, y2);
  for (int32_t guard = 0; guard < 8; ++guard) {
    if ((c1 | c2) == 0) return true;
    if ((c1 & c2) != 0) return false;
    const bool first = c1 != 0;
    const int32_t c = first ? c1 : c2;
    double x = 0;
    double y = 0;
    if (c & 1) {
      x = s.clip_min.x;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    } else if (c & 2) {
      x = s.clip_max.x;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    } else if (c & 4) {
      y = s.clip_min.y;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    } else {
      y = s.clip_max.y;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    }
    if (first) {
      x1 = x;
      y1 = y;
      c1 = OutCode(s, x1, y1);
    } else {
      x2 = x;
      y2 = y;
      c2 = OutCode(s, x2, y2);
    }
  }
  return (c1 | c2) == 0;
}

}  // namespace

CachedDrawingSettings& cached_drawing_settings() {
  if (!g_loaded) {
    g_loaded = true;
    g_settings.use_set_pixel = Read_Ini_Bool("Display List", "UseSetPixel", true);
    g_settings.optimized_draw = Read_Ini_Bool("Printer", "Optimized Draw", true);
  }
  return g_settings;
}

int32_t max_vectors() { return Prefs.MaxVectors < 1 ? 15000 : Prefs.MaxVectors; }
int32_t max_entities() { return Prefs.MaxEntities < 1 ? 1000 : Prefs.MaxEntities; }

PrintJobPort* PrintJob() { return g_job; }

PrintJobPort* SetPrintJob(PrintJobPort* job) {
  PrintJobPort* old = g_job;
  g_job = job;
  return old;
}

double PrintResolution() {
  const int32_t r = g_job ? g_job->Resolution() : 0;
  return r > 0 ? r : 100.0;
}

// ---- the sink -----------------------------------------------------------------------------

void dd_begin(TDrawData& s, KVDispList* list) {
  if (s.held) dd_flush(s);
  EmptyBatch(s);
  s.dot_count = 0;
  s.poll_count = 0;
  s.break_code = 0;
  s.pen_hint = 0;
  s.poll_on = 0;
  s.poll_limit = max_entities();
  s.list = list;
  const DrawingSurface* surface = ActiveSurface();
  s.flush = surface && surface->drag_pan ? FlushPolyPolyline : FlushPerRun;
  s.boxing = surface && surface->drag_pan && list && list->use_box_on_scroll;
}

void dd_setup(TDrawData& s, const PipeCtx* c) {
  if (c && c->printing && g_job) {
    point lo{0, 0, 0};
    point hi{0, 0, 0};
    g_job->Area(lo, hi);
    s.clip_min = point{std::min(lo.x, hi.x) - 0.5, std::min(lo.y, hi.y) - 0.5, std::min(lo.z, hi.z) - 0.5};
    s.clip_max = point{std::max(lo.x, hi.x) + 0.5, std::max(lo.y, hi.y) + 0.5, std::max(lo.z, hi.z) + 0.5};
    s.xform = PrintXform;
    return;
  }
  s.clip_min = point{view_window.min.x - 0.5, view_window.min.y - 0.5, view_window.min.z - 0.5};
  s.clip_max = point{view_window.max.x + 0.5, view_window.max.y + 0.5, view_window.max.z + 0.5};
  s.view = view_xform;
  s.xform = ScreenXform;
}

void dd_line(TDrawData& s, double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  if (!ClipSeg(s, x1, y1, x2, y2)) return;
  Append(s, Map(s, x1, y1), Map(s, x2, y2));
}

void dd_polyline(TDrawData& s, int32_t n, const DevPoint* pts) {
  if (!pts || n <= 0) return;
  // A polyline longer than a batch goes in pieces that share their joints.
  while (n > kDDMaxPoints) {
    dd_polyline(s, kDDMaxPoints, pts);
    pts += kDDMaxPoints - 1;
    n -= kDDMaxPoints - 1;
  }
  CloseRun(s);
  if (Filled(s) + n > kDDMaxPoints) {
    if (s.flush) s.flush(s);
    EmptyBatch(s);
  }
  std::memcpy(s.pts + s.pt_count, pts, static_cast<size_t>(n) * sizeof(DevPoint));
  s.pt_count += n;
  s.run_len += n;
}

void dd_flush(TDrawData& s) {
  // Before anything draws: the drawing below uses the images, which would
  // flush again.
  Unhold(s);
  CloseRun(s);
  if (s.flush) s.flush(s);
  EmptyBatch(s);
  // An interruption still shows the markers batched so far; only an abort
  // drops them.
  if (s.break_code != -1) {
    DrawDots(s);
  } else {
    s.dot_count = 0;
  }
}

void dd_release_held() {
  if (draw_data.held) dd_flush(draw_data);
}

bool dd_hold(TDrawData& s) {
  DrawingSurface* surface = ActiveSurface();
  if (!s.hold_allowed || !surface || s.break_code != 0) {
    dd_flush(s);
    return false;
  }
  CloseRun(s);
  s.held = 1;
  s.held_on = surface;
  surface->batch_held = true;
  return true;
}

bool dd_take_held(TDrawData& s, const KVDispList* list) {
  if (!s.held || s.list != list || s.held_on != ActiveSurface()) return false;
  const bool pan = s.held_on->drag_pan;
  if (s.flush != (pan ? FlushPolyPolyline : FlushPerRun) || s.boxing != (pan && list && list->use_box_on_scroll))
    return false;
  Unhold(s);
  return true;
}

bool dd_hold_allow(TDrawData& s, bool on) {
  const bool was = s.hold_allowed != 0;
  s.hold_allowed = on ? 1 : 0;
  if (!on && s.held) dd_flush(s);
  return was;
}

bool dd_poll(TDrawData& s) {
  if (s.poll_on && s.break_code == 0) {
    if (++s.poll_count >= s.poll_limit) {
      s.break_code = brkchk();
      s.poll_count = 0;
    }
  }
  return s.break_code == -1;
}

bool dd_pen(TDrawData& s, uint32_t rgb, int32_t width, int32_t penIndex, int32_t patternLen) {
  DrawingSurface* surface = ActiveSurface();
  if (!surface) return s.break_code == -1;
  const PenStyle* rec = s.list ? s.list->pens.Item(penIndex) : nullptr;
  if (penIndex != 0 || dwg_pen_changed(dwg_objs_back, rgb, width, patternLen, rec)) {
    s.pen_hint = 0;
    dd_flush(s);
    platform::DrawDevice& back = surface->BackDevice();
    if (back.Rop() != platform::RasterOp::Copy) back.SetRop(platform::RasterOp::Copy);
    dwg_objs_back.rop = static_cast<int32_t>(platform::RasterOp::Copy);
    dwg_pen_select(dwg_objs_back, back, rgb, width, patternLen, rec);
    if (surface->mirror) {
      window_rop_set(static_cast<platform::RasterOp>(s.rop == 7 ? 7 : 13));
      dwg_pen_select(dwg_objs_window, surface->WindowDevice(), rgb, width, patternLen, rec);
    }
  }
  return s.break_code == -1;
}

int32_t dd_box_test(const TDrawData& s, Point2D lo, Point2D hi) {
  if (!(lo.x <= hi.x && lo.y <= hi.y)) return 0;
  if (hi.x < s.clip_min.x || lo.x > s.clip_max.x || hi.y < s.clip_min.y || lo.y > s.clip_max.y) return 0;
  if (lo.x >= s.clip_min.x && hi.x <= s.clip_max.x && lo.y >= s.clip_min.y && hi.y <= s.clip_max.y) return 2;
  return 1;
}

// ---- vector objects ----------------------------------------------------------------------

void TDLPoint::Draw(bool inside) const {
  TDrawData& s = draw_data;
  const Point2D p = At();
  if (!inside && OutCode(s, p.x, p.y) != 0) return;
  const DevPoint c = Map(s, p.x, p.y);
  const MarkerShape m = marker_shape(style, 1.0, point{static_cast<double>(c.x), static_cast<double>(c.y), 0});
  if (m.count <= 0) return;
  auto dev = [](const point& q) { return DevPoint{round_dev32(q.x), round_dev32(q.y)}; };
  bool closed = m.count >= 3;
  for (int32_t i = 0; closed && i < m.count; ++i) {
    const point& next = m.from[(i + 1) % m.count];
    closed = m.to[i].x == next.x && m.to[i].y == next.y;
  }
  if (closed) {
    DevPoint ring[5];
    for (int32_t i = 0; i < m.count; ++i) ring[i] = dev(m.from[i]);
    ring[m.count] = ring[0];
    dd_polyline(s, m.count + 1, ring);
    return;
  }
  for (int32_t i = 0; i < m.count; ++i) {
    const DevPoint seg[2] = {dev(m.from[i]), dev(m.to[i])};
    dd_polyline(s, 2, seg);
  }
}

void TDLVectorData::Draw(bool inside) const {
  switch (Tag()) {
    case DLTag::Point: static_cast<const TDLPoint*>(this)->Draw(inside); break;
    case DLTag::Line: static_cast<const TDLLine*>(this)->Draw(inside); break;
    default: static_cast<const TDLPolyPolygon*>(this)->Draw(inside); break;
  }
}

void TDLLine::Draw(bool /*inside*/) const {
  Point2D a;
  Point2D b;
  Ends(a, b);
  dd_line(draw_data, a.x, a.y, b.x, b.y);
}

namespace {

// The device points of n stored vertices, a point equal to the one before
// dropped; the count kept.
template <typename T>
int32_t MapRun(const TDrawData& s, const uint8_t* bytes, int32_t n, DevPoint* out) {
  const bool screen = s.xform == ScreenXform || !s.xform;
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    T v[2];
    std::memcpy(v, bytes + static_cast<size_t>(i) * sizeof v, sizeof v);
    const DevPoint d = screen ? ScreenXform(s, v[0], v[1]) : s.xform(s, v[0], v[1]);
    if (m > 0 && SamePt(out[m - 1], d)) continue;
    out[m++] = d;
  }
  return m;
}

}  // namespace

void TDLPolyPolygon::Draw(bool inside) const {
  TDrawData& s = draw_data;
  int32_t at = 0;
  const int32_t size = dl_vertex_format(format).size;
  for (int32_t r = 0; r < run_count; ++r) {
    const int32_t n = std::min(RunLength(r), vertex_count - at);
    if (n <= 0) break;
    if (inside) {
      // Runs never hold more than a batch; a longer one would be damaged.
      DevPoint run[kDDMaxPoints];
      const uint8_t* bytes = VertexBytes() + static_cast<size_t>(at) * static_cast<size_t>(size);
      const int32_t k = std::min(n, kDDMaxPoints);
      const int32_t m = format == kDLSingle ? MapRun<float>(s, bytes, k, run) : MapRun<double>(s, bytes, k, run);
      dd_polyline(s, m, run);
    } else {
      Point2D prev = Vertex(at);
      for (int32_t i = 1; i < n; ++i) {
        const Point2D v = Vertex(at + i);
        dd_line(s, prev.x, prev.y, v.x, v.y);
        prev = v;
      }
    }
    at += n;
  }
}

// ---- cached entities -------------------------------------------------------------------------

namespace {

// Selects the entity's pen in the colour number c for mode m; true on an
// abort. A plain pen equal to the one selected last in this pass is kept
// without asking the palette again.
// For a record, or for a line row, which carries the same pen fields.
template <typename Pen>
[[gnu::always_inline]] inline bool EntityPen(const Pen& d, int32_t c, int32_t m) {
  TDrawData& s = draw_data;
  if (d.pen_index == 0 && s.pen_hint && s.hint_colour == c && s.hint_mode == m && s.hint_width == d.width &&
      s.hint_pattern == d.pattern_len)
    return s.break_code == -1;
  uint32_t rgb = 0;
  s.rop = static_cast<int32_t>(mode_colour(m, c, rgb));
  const bool broke = dd_pen(s, rgb, d.width, d.pen_index, d.pattern_len);
  s.pen_hint = d.pen_index == 0;
  s.hint_colour = c;
  s.hint_mode = m;
  s.hint_width = d.width;
  s.hint_pattern = d.pattern_len;
  return broke;
}

const TDLTxtBoxInfo* TextBoxOf(const DLEntity& d) {
  for (int32_t i = 0; i < d.ChildCount(); ++i)
    if (d.Child(i)->Tag() == DLTag::TextBox) return static_cast<const TDLTxtBoxInfo*>(d.Child(i));
  return nullptr;
}

void DrawTextBox(const TDLTxtBoxInfo& t) {
  int32_t at = 0;
  for (int32_t r = 0; r < 4; ++r) {
    const int32_t n = t.run_lengths[r];
    for (int32_t i = 1; i < n; ++i) {
      const Point2D a = t.Vertex(at + i - 1);
      const Point2D b = t.Vertex(at + i);
      dd_line(draw_data, a.x, a.y, b.x, b.y);
    }
    at += n;
  }
}

bool SmallSymbol(const DLEntity& d) {
  return d.ext_max.y - d.ext_min.y < SavevarMinSymbolPixels() * ScreenBox.pixel;
}

// Whether an entity of the kind with n cached vertices is drawn as its box
// while the view is dragged.
bool Boxed(const DLEntity& d, int32_t n) {
  switch (d.kind) {
    case 1:
    case 8: return n > 36;
    case 2:
    case 3:
    case 4:
    case 6:
    case 9:
    case 13:
    case 14:
    case 22:
    case 23:
    case 25: return n > 100;
    case 7:
    case 15: return true;
    case 11:
    case 12: return SmallSymbol(d);
    default: break;
  }
  const int32_t k = d.kind;
  if ((k >= 16 && k <= 21) || k == 24 || k == 26 || k == 28 || (k >= 30 && k <= 45)) return n > 500;
  return false;
}

// The box substitute: true when it stood for the entity.
bool BoxSubstitute(const DLEntity& d, int32_t m) {
  const bool boxing = draw_data.boxing != 0;
  const int32_t c = d.colour;
  if (d.kind == kEntText || d.kind == kEntAtrText) {
    if (const TDLTxtBoxInfo* t = TextBoxOf(d)) {
      const bool small = SavevarMinTextPixels() * ScreenBox.pixel > t->box_height;
      const int32_t smallColour = SavevarSmallTextColour();
      if (small || boxing) {
        const int32_t colour = small && smallColour > 0 && smallColour != c ? smallColour : c;
        if (!EntityPen(d, colour, m)) DrawTextBox(*t);
        return true;
      }
    }
  }
  if (d.kind == kEntSymbol && SmallSymbol(d)) return true;
  if (EntityPen(d, c, m)) return false;
  if (boxing && (d.main || dl_lean_line(d))) {
    int32_t n = d.main ? d.main->VertexCount() : 2;
    if (d.ChildCount() > 0 && d.Child(0)->Tag() == DLTag::Hatch)
      n += static_cast<const TDLVectorData*>(d.Child(0))->VertexCount();
    if (Boxed(d, n)) {
      TDrawData& s = draw_data;
      dd_line(s, d.ext_min.x, d.ext_min.y, d.ext_max.x, d.ext_min.y);
      dd_line(s, d.ext_max.x, d.ext_min.y, d.ext_max.x, d.ext_max.y);
      dd_line(s, d.ext_max.x, d.ext_max.y, d.ext_min.x, d.ext_max.y);
      dd_line(s, d.ext_min.x, d.ext_max.y, d.ext_min.x, d.ext_min.y);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// A listed line alone, the bulk of a large drawing: what the general walk
// below does for it (the pen, then the line through the sink's clip,
// mapping and batch), without its detours. Its ends are read in place, and
// a line wholly in the view skips the clip.
// The run of two equal points a line within pixel p is, drawn at once
// into the back buffer where the flush would draw it: the same pixel, by
// the same writer, in the pen of the whole batch (every pen change flushes
// it first), so only the moment differs, and nothing else draws into the
// back buffer before the batch is flushed. The batch counts the run as its
// own, so that it is flushed when it would have been. Only for an entity
// drawn by itself (the run of the next one never joins it), with the
// per-run flush in copy mode on the back buffer alone; false when the
// pixel must go through the batch.
bool LonePixel(TDrawData& s, DevPoint p) {
  if (s.run_len != 0 || s.flush != FlushPerRun) return false;
  if (Filled(s) + 2 > kDDMaxPoints) {
    s.flush(s);
    EmptyBatch(s);
  }
  // Whether the pixels can be written is the same for the whole batch: its
  // pen, its surface and the settings stay until it is flushed.
  if (s.dot_state == 0) {
    DrawingSurface* surface = ActiveSurface();
    const bool direct = surface && !surface->mirror && cached_drawing_settings().use_set_pixel &&
                        DirectSpans(s.dot_writer, *surface);
    s.dot_state = direct ? 1 : 2;
    s.dot_surface = surface;
  }
  if (s.dot_state != 1 || !s.dot_writer.Line(p, p)) return false;
  // As the flush's TouchRuns: nothing more once every tile is touched.
  DrawingSurface& surface = *s.dot_surface;
  if (static_cast<size_t>(surface.touched_count) < surface.touched_tiles.size()) TouchRun(surface, &p, 1);
  s.phantom_pts += 2;
  ++s.phantom_runs;
  return true;
}

template <typename T>
void PlainLine(TDrawData& s, const T& line, bool inside, bool alone) {
  const double x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
  // Extents wholly inside the view are those of finite ends.
  if (inside || (std::isfinite(x1 + y1 + x2 + y2) && (OutCode(s, x1, y1) | OutCode(s, x2, y2)) == 0)) {
    if (s.xform == ScreenXform) {
      const DevPoint a = ScreenXform(s, x1, y1);
      const DevPoint b = ScreenXform(s, x2, y2);
      if (alone && SamePt(a, b) && LonePixel(s, a)) return;
      Append(s, a, b);
      return;
    }
  }
  dd_line(s, x1, y1, x2, y2);
}

bool DrawnAsPlainLine(const DLEntity& d, int32_t m, bool inside, bool alone) {
  if (d.children || (!d.main && !d.plain_line) || !cached_drawing_settings().dot_lines) return false;
  TDrawData& s = draw_data;
  // Boxes stand in for some kinds while the view is dragged, and a small
  // symbol is not drawn at all: those take the general walk.
  if (s.boxing || d.kind == kEntSymbol) return false;
  if (d.plain_line && inside && s.xform == ScreenXform) {
    // The extents are the line's ends: when they map to one pixel, so do
    // the ends, and the line itself need not be read (at the extents of a
    // large drawing, most of them).
    const DevPoint a = ScreenXform(s, d.ext_min.x, d.ext_min.y);
    if (SamePt(a, ScreenXform(s, d.ext_max.x, d.ext_max.y))) {
      EntityPen(d, d.colour, m);
      if (!(alone && LonePixel(s, a))) Append(s, a, a);
      return true;
    }
  }
  if (!d.main) {
    EntityPen(d, d.colour, m);
    PlainLine(s, dl_plain_line_of(d), inside, alone);
    return true;
  }
  if (d.main->Tag() != DLTag::Line) return false;
  EntityPen(d, d.colour, m);
  if (d.main->format == kDLSingle) {
    PlainLine(s, static_cast<const TDLSingleLine&>(*d.main), inside, alone);
  } else {
    PlainLine(s, static_cast<const TDLDoubleLine&>(*d.main), inside, alone);
  }
  return true;
}

}  // namespace

namespace {

// Entities being drawn by dl_ent_draw, the outermost included.
int32_t g_entityDepth = 0;

struct EntityDepth {
  EntityDepth() { ++g_entityDepth; }
  ~EntityDepth() { --g_entityDepth; }
};

}  // namespace

void dl_ent_draw(const DLEntity& d, KVDispList& l, int32_t v, int32_t m) {
  if (v <= 0) return;
  TDrawData& s = draw_data;
  // An entity's vectors never join the run the entity before left open:
  // a redraw from the list then draws what the walk that listed it drew,
  // which ends every entity's run (dd_hold) when it is done. Joined, two
  // entities meeting at one device point would be one polyline, whose
  // joint and (for points all alike) whose pixels are not those of two.
  const bool alone = g_entityDepth == 0;
  if (alone) CloseRun(s);
  const EntityDepth depth;
  const bool inside = v == 2;
  if (DrawnAsPlainLine(d, m, inside, alone)) return;
  if (BoxSubstitute(d, m)) return;
  bool mainDrawn = false;
  const int32_t nChildren = d.ChildCount();
  if (nChildren > 0) {
    dd_flush(s);
    if (d.attrs_first && d.main) {
      d.main->Draw(inside);
      mainDrawn = true;
    }
  }
  const bool textLast = d.kind == kEntDimension && d.dim_text_last;
  bool childEntities = false;
  if (textLast) {
    for (int32_t i = 0; i < nChildren; ++i) {
      const TDLObject* o = d.Child(i);
      if (o->Tag() != DLTag::Entity) continue;
      const auto* child = static_cast<const DLEntity*>(o);
      dl_ent_draw(*child, l, dl_visibility(*child), m);
      childEntities = true;
      if (dd_poll(s)) break;
    }
  }
  for (int32_t i = 0; i < nChildren; ++i) {
    const TDLObject* o = d.Child(i);
    switch (o->Tag()) {
      case DLTag::Fill:
        dl_fill_draw(*static_cast<const TDLRasterFillData*>(o), inside, m, d.knock_out != 0);
        if (d.Child(0)->Tag() == DLTag::Hatch) {
          // The fill changed the back buffer's objects: the entity's pen
          // again, then its hatch on top.
          EntityPen(d, d.colour, m);
          static_cast<const TDLVectorData*>(d.Child(0))->Draw(inside);
        }
        break;
      case DLTag::Hatch:
      case DLTag::Point: static_cast<const TDLVectorData*>(o)->Draw(inside); break;
      default: break;
    }
  }
  for (int32_t i = 0; i < nChildren; ++i) {
    const TDLObject* o = d.Child(i);
    if (o->Tag() != DLTag::Entity) continue;
    const auto* child = static_cast<const DLEntity*>(o);
    if (textLast && child->kind != kEntText) continue;
    dl_ent_draw(*child, l, dl_visibility(*child), m);
    childEntities = true;
    if (dd_poll(s)) break;
  }
  if (!mainDrawn && d.main) {
    // Child entities chose their own pens.
    if (childEntities) EntityPen(d, d.colour, m);
    d.main->Draw(inside);
  } else if (!mainDrawn && dl_lean_line(d)) {
    dl_plain_line_of(d).Draw(inside);
  }
}

// ---- the replay's pass ----------------------------------------------------------------------

namespace {

// LonePixel once the batch's pixels are known to be writable: the same
// pixel and the same counts, without its call. Otherwise LonePixel itself.
[[gnu::always_inline]] inline bool LoneDot(TDrawData& s, DevPoint p) {
  if (s.dot_state == 1 && s.run_len == 0 && s.flush == FlushPerRun && Filled(s) + 2 <= kDDMaxPoints) {
    if (!s.dot_writer.Dot(p)) return false;
    DrawingSurface& surface = *s.dot_surface;
    if (static_cast<size_t>(surface.touched_count) < surface.touched_tiles.size()) TouchRun(surface, &p, 1);
    s.phantom_pts += 2;
    ++s.phantom_runs;
    return true;
  }
  return LonePixel(s, p);
}

// Whether the pass may draw plain lines itself: what dl_ent_draw would
// test for each of them (the lean path on, no boxes, the screen's mapping,
// the per-run flush, an entity drawn by itself) holds for the whole pass,
// save where a poll lets the window work; it is asked again after each.
bool PassDrawsLines(const TDrawData& s) {
  const CachedDrawingSettings& o = cached_drawing_settings();
  return o.replay_lines && o.dot_lines && !s.boxing && s.xform == ScreenXform && s.flush == FlushPerRun &&
         g_entityDepth == 0;
}

// dl_ent_draw(d, l, dl_visibility(d), 1) for an entity the pass may draw
// itself: a plain line, no symbol. The same steps in the same order:
// nothing for an entity outside the view, the run before closed, the
// line's pen, then the pixel of a line within one pixel or the line.
[[gnu::always_inline]] inline void PassLine(TDrawData& s, const DLEntity& d, KVDispList& l) {
  const Point2D lo = d.ext_min;
  const Point2D hi = d.ext_max;
  int32_t v;
  if (d.limits_on) {
    v = dl_visibility(d);
  } else if (!(lo.x <= hi.x && lo.y <= hi.y) || hi.x < s.clip_min.x || lo.x > s.clip_max.x ||
             hi.y < s.clip_min.y || lo.y > s.clip_max.y) {
    v = 0;
  } else {
    v = lo.x >= s.clip_min.x && hi.x <= s.clip_max.x && lo.y >= s.clip_min.y && hi.y <= s.clip_max.y ? 2 : 1;
  }
  if (v <= 0) return;
  if (s.run_len != 0) CloseRun(s);  // after a pixel set at once there is no run
  const bool inside = v == 2;
  if (inside) {
    const DevPoint a = ScreenXform(s, lo.x, lo.y);
    if (SamePt(a, ScreenXform(s, hi.x, hi.y))) {
      EntityPen(d, d.colour, 1);
      if (!LoneDot(s, a)) Append(s, a, a);
      return;
    }
  }
  if (!d.main) {
    EntityPen(d, d.colour, 1);
    PlainLine(s, dl_plain_line_of(d), inside, true);
    return;
  }
  if (d.main->Tag() != DLTag::Line) {
    dl_ent_draw(d, l, v, 1);
    return;
  }
  EntityPen(d, d.colour, 1);
  if (d.main->format == kDLSingle) {
    PlainLine(s, static_cast<const TDLSingleLine&>(*d.main), inside, true);
  } else {
    PlainLine(s, static_cast<const TDLDoubleLine&>(*d.main), inside, true);
  }
}

// The back buffer's pixel a line ahead will write, fetched while the lines
// before it draw: at the extents most lines are one pixel anywhere in the
// view, and writing it missed the cache as often as reading the entity did.
class BackPixelsAhead {
 public:
  BackPixelsAhead() {
    if (DrawingSurface* surface = ActiveSurface(); surface && !surface->batch_held) {
      const QImage& image = surface->BackPixels();
      if (image.format() == QImage::Format_RGB32) {
        pixels_ = image.constBits();
        per_line_ = image.bytesPerLine();
        width_ = static_cast<uint32_t>(image.width());
        height_ = static_cast<uint32_t>(image.height());
      }
    }
  }
  bool On() const { return pixels_ != nullptr; }
  void Fetch(DevPoint p) const {
    const uint32_t row = height_ - 1 - static_cast<uint32_t>(p.y);
    if (static_cast<uint32_t>(p.x) < width_ && row < height_)
      __builtin_prefetch(pixels_ + static_cast<qsizetype>(row) * per_line_ + static_cast<qsizetype>(p.x) * 4, 1);
  }

 private:
  const uchar* pixels_ = nullptr;
  qsizetype per_line_ = 0;
  uint32_t width_ = 0, height_ = 0;
};

// dd_poll, with the pass's conditions asked again after the window had its
// turn; true when the user broke the pass off.
bool PassPoll(TDrawData& s, bool& lines) {
  if (s.poll_on && s.break_code == 0 && ++s.poll_count >= s.poll_limit) {
    s.break_code = brkchk();
    s.poll_count = 0;
    lines = PassDrawsLines(s);
  }
  return s.break_code == -1;
}

// A slot drawn from its record: a plain line by the pass itself, anything
// else as the entity walk draws it; an empty slot is counted.
[[gnu::always_inline]] inline void PassRecord(TDrawData& s, KVDispList& l, const DLEntity* d, bool lines,
                                              int32_t& empty) {
  if (!d) {
    ++empty;
  } else if (d->kind != kEntConstLine) {
    if (lines && d->plain_line && !d->children && d->kind != kEntSymbol) {
      PassLine(s, *d, l);
    } else {
      dl_ent_draw(*d, l, dl_visibility(*d), 1);
    }
  }
}

// The entries come through at(k); each one's record and line are fetched
// while those before it draw, since in a list of millions they lie far
// apart.
template <typename At>
bool ReplayPass(KVDispList& l, size_t n, int32_t& empty, At at) {
  TDrawData& s = draw_data;
  bool lines = PassDrawsLines(s);
  const BackPixelsAhead pixels;
  constexpr size_t kAhead = 8;
  constexpr size_t kNear = 4;
  for (size_t k = 0; k < n; ++k) {
    if (k + 2 * kAhead < n)
      if (const DLEntity* d = at(k + 2 * kAhead)) {
        __builtin_prefetch(d);
        __builtin_prefetch(reinterpret_cast<const char*>(d) + sizeof(DLEntity) - 1);
      }
    if (k + kAhead < n)
      if (const DLEntity* d = at(k + kAhead); d && d->main) __builtin_prefetch(d->main);
    if (pixels.On() && lines && k + kNear < n)
      if (const DLEntity* d = at(k + kNear); d && d->plain_line) {
        pixels.Fetch(ScreenXform(s, d->ext_min.x, d->ext_min.y));
      }
    PassRecord(s, l, at(k), lines, empty);
    if (PassPoll(s, lines)) return true;
  }
  return false;
}

// PassLine for a slot's lean row: the extents are the ends' (the row is
// lean only where the record's are, bit for bit), and the record holds no
// scale limits.
[[gnu::always_inline]] inline void PassRow(TDrawData& s, const DLLineRow& r) {
  const Point2D lo{std::min(r.x1, r.x2), std::min(r.y1, r.y2)};
  const Point2D hi{std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
  if (hi.x < s.clip_min.x || lo.x > s.clip_max.x || hi.y < s.clip_min.y || lo.y > s.clip_max.y) return;
  const bool inside = lo.x >= s.clip_min.x && hi.x <= s.clip_max.x && lo.y >= s.clip_min.y && hi.y <= s.clip_max.y;
  if (s.run_len != 0) CloseRun(s);
  if (inside) {
    const DevPoint a = ScreenXform(s, lo.x, lo.y);
    if (SamePt(a, ScreenXform(s, hi.x, hi.y))) {
      EntityPen(r, r.colour, 1);
      if (!LoneDot(s, a)) Append(s, a, a);
      return;
    }
  }
  EntityPen(r, r.colour, 1);
  PlainLine(s, r, inside, true);
}

#if defined(__SSE2__) && defined(__x86_64__)

// Whether the rows from here on may be drawn at once (DrawRowsAtOnce):
// LoneDot's conditions hold (the batch's pixels are writable, no run is
// open, the per-run flush) on the surface that is drawn, and the pen last
// selected is a plain entity pen of the replay's mode, which a row can
// share.
bool AtOnceReady(const TDrawData& s) {
  return s.dot_state == 1 && s.run_len == 0 && s.flush == FlushPerRun && s.pen_hint && s.hint_mode == 1 &&
         s.hint_width >= 0 && s.hint_width <= UINT8_MAX && s.hint_pattern >= INT16_MIN &&
         s.hint_pattern <= INT16_MAX && s.dot_surface == ActiveSurface();
}

static_assert(offsetof(DLLineRow, colour) == 32 && offsetof(DLLineRow, width) == 36 &&
              offsetof(DLLineRow, pen_index) == 37 && offsetof(DLLineRow, pattern_len) == 38);

// A row's pen fields (colour, width, pen index, pattern length), as one
// number.
[[gnu::always_inline]] inline uint64_t PenKey(const DLLineRow& r) {
  uint64_t k;
  std::memcpy(&k, reinterpret_cast<const char*>(&r) + offsetof(DLLineRow, colour), sizeof k);
  return k;
}

// The device point of a view point, both coordinates at once, as one
// number (x in the low half): what ScreenXform maps, rounded to the nearest
// integer, ties to even, as Round16 rounds (the default rounding mode, in
// which its magic-number addition works too), but not clamped: a point is
// only used when it falls in the image or one pixel beyond it, where the
// clamps never reach (anything beyond the int range, NaN included,
// converts to INT_MIN, which is outside).
[[gnu::always_inline]] inline uint64_t MapBoth(__m128d p, __m128d scale, __m128d offset) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_cvtpd_epi32(_mm_add_pd(_mm_mul_pd(p, scale), offset))));
}

[[gnu::always_inline]] inline DevPoint Unpacked(uint64_t p) {
  return DevPoint{static_cast<int32_t>(static_cast<uint32_t>(p)), static_cast<int32_t>(static_cast<uint32_t>(p >> 32))};
}

// PassRow for the rows from k on while the batch's pixels can be written
// (AtOnceReady): each a plain line in the pen selected last, wholly inside
// the view, its ends falling in the image or one pixel beyond it. A line
// within one pixel is LoneDot's pixel; a longer one is the run of two
// points that Append would add to the batch and the flush would draw with
// the same writer in the same pen: it is drawn now, and counted as
// LonePixel counts its pixel, so that the batch is flushed when it would
// have been (only the moment differs, and nothing else draws into the back
// buffer before the flush). A row outside the view is passed over, as
// PassRow passes it. The batch is flushed when full as LonePixel flushes
// it, and its writer kept for the next one: the pen and the surface stay,
// unless the flush copied to the window, which asks the window to paint.
// Returns the first row left to the general way (another pen, a row
// across the view's edge or past the image, one drawn from its record), n
// at the end, or the row after the one where a poll gave the window its
// turn (polled): then the conditions are asked again.
size_t DrawRowsAtOnce(TDrawData& s, const DLLineRow* rows, size_t k, size_t n, bool& lines, bool& polled) {
  DLLineRow own{};
  own.colour = s.hint_colour;
  own.width = static_cast<uint8_t>(s.hint_width);
  own.pen_index = 0;
  own.pattern_len = static_cast<int16_t>(s.hint_pattern);
  const uint64_t pen = PenKey(own);
  const __m128d clipMin = _mm_set_pd(s.clip_min.y, s.clip_min.x);
  const __m128d clipMax = _mm_set_pd(s.clip_max.y, s.clip_max.x);
  const __m128d scale = _mm_set_pd(s.view.scale_y, s.view.scale_x);
  const __m128d offset = _mm_set_pd(s.view.offset_y, s.view.offset_x);
  // Copies of what the loop reads and changes: its stores into the pixels
  // could otherwise be the sink's fields, which would all be read again
  // after each.
  SpanWriter writer = s.dot_writer;
  DrawingSurface& surface = *s.dot_surface;
  const size_t tiles = surface.touched_tiles.size();
  bool allTouched = static_cast<size_t>(surface.touched_count) >= tiles;
  // Every point inside the view falls in the image or one pixel beyond it
  // when the view's corners do (the mapping keeps order in x and in y):
  // then a point need not be tested.
  const bool covered = writer.Reaches(Unpacked(MapBoth(clipMin, scale, offset))) &&
                       writer.Reaches(Unpacked(MapBoth(clipMax, scale, offset)));
  // Lines drawn since the counts were last put back, and how many more the
  // batch takes.
  int32_t added = 0;
  int32_t room = (kDDMaxPoints - Filled(s)) / 2;
  const auto putBack = [&] {
    s.phantom_pts += 2 * added;
    s.phantom_runs += added;
    added = 0;
  };
  // The poll comes after the row at pollAt - 1.
  const size_t first = k;
  const int32_t pollCount = s.poll_count;
  const bool polling = s.poll_on && s.break_code == 0;
  const size_t pollAt = polling ? k + static_cast<size_t>(std::max(1, s.poll_limit - pollCount)) : SIZE_MAX;
  const size_t end = std::min(n, pollAt);
  const auto leave = [&](size_t at) {
    putBack();
    if (polling) s.poll_count = pollCount + static_cast<int32_t>(at - first);
    return at;
  };
  // The pixel of the row kNear ahead.
  constexpr size_t kNear = 8;
  const auto ahead = [&](size_t at) {
    if (at + kNear < n) writer.Prefetch(Unpacked(MapBoth(_mm_loadu_pd(&rows[at + kNear].x1), scale, offset)));
  };
  // 1 inside the view, 0 outside it, -1 across its edge or no lean row in
  // the pen.
  const auto where = [&](const DLLineRow& r) {
    if (!r.Lean() || PenKey(r) != pen) return -1;
    const __m128d p1 = _mm_loadu_pd(&r.x1);
    const __m128d p2 = _mm_loadu_pd(&r.x2);
    // std::min(p1, p2) and std::max(p1, p2), lane by lane, NaN and the
    // sign of zero alike: p2 when it is the smaller (larger), p1 otherwise.
    const __m128d lo = _mm_min_pd(p2, p1);
    const __m128d hi = _mm_max_pd(p2, p1);
    if (_mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(lo, clipMin), _mm_cmple_pd(hi, clipMax))) == 3) return 1;
    return _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(hi, clipMin), _mm_cmpgt_pd(lo, clipMax))) != 0 ? 0 : -1;
  };
  while (k < end) {
    if (covered && allTouched) {
      // The common rows, without a call: a pixel or two neighbours while
      // the batch has room.
      for (; k < end; ++k) {
        const DLLineRow& r = rows[k];
        ahead(k);
        const int inside = where(r);
        if (inside < 0) return leave(k);
        if (inside == 0) continue;
        if (added == room) break;
        // The ends' device points, which map lo and hi to one pixel
        // exactly when they are one (each coordinate is rounded by itself,
        // and the mapping keeps order).
        const uint64_t a = MapBoth(_mm_loadu_pd(&r.x1), scale, offset);
        const uint64_t b = MapBoth(_mm_loadu_pd(&r.x2), scale, offset);
        if (a == b) {
          writer.DotAt(Unpacked(a));
        } else if (SpanWriter::Neighbours(Unpacked(a), Unpacked(b))) {
          writer.DotAt(Unpacked(a));
          writer.DotAt(Unpacked(b));
        } else {
          break;
        }
        ++added;
      }
      if (k >= end) break;
    } else {
      ahead(k);
      const int inside = where(rows[k]);
      if (inside < 0) return leave(k);
      if (inside == 0) {
        ++k;
        continue;
      }
    }
    // The row inside the view the other way, with the calls it needs.
    const DLLineRow& r = rows[k];
    const __m128d p1 = _mm_loadu_pd(&r.x1);
    const __m128d p2 = _mm_loadu_pd(&r.x2);
    const DevPoint a = Unpacked(MapBoth(p1, scale, offset));
    const DevPoint b = Unpacked(MapBoth(p2, scale, offset));
    const bool dot = SamePt(a, b);
    if (added == room) {
      // Full: LonePixel's (and Append's) flush.
      putBack();
      const int32_t before = surface.vector_count;
      const int32_t filled = Filled(s);
      s.flush(s);
      EmptyBatch(s);
      if (surface.vector_count != before + filled || surface.mirror || ActiveSurface() != &surface)
        return leave(k);  // LonePixel asks again
      s.dot_state = 1;
      room = (kDDMaxPoints - Filled(s)) / 2;
      allTouched = static_cast<size_t>(surface.touched_count) >= tiles;
    }
    if (dot ? !writer.Dot(a) : !s.dot_writer.Line(a, b)) return leave(k);
    if (!allTouched) {
      const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y), x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
      surface.Touch(x0 - 1, y0 - 1, x1 + 1, y1 + 1);  // as TouchRun
      allTouched = static_cast<size_t>(surface.touched_count) >= tiles;
    }
    ++added;
    ++k;
  }
  if (k < pollAt) return leave(k);
  // The poll after the row before: PassPoll's.
  leave(k);
  s.break_code = brkchk();
  s.poll_count = 0;
  lines = PassDrawsLines(s);
  polled = true;
  return k;
}

#endif

// The pass over rows, each standing for the record in the same place of
// records: a lean row is drawn from itself, any other slot through
// record(d, lines), d its record. The rows are read in one stream; only
// the records of slots that are not plain lines are fetched. Runs of rows
// that can be drawn at once go through DrawRowsAtOnce.
template <typename Record>
bool RowsPass(const DLLineRow* rows, const DLEntity* const* records, size_t n, Record record) {
  TDrawData& s = draw_data;
  bool lines = PassDrawsLines(s);
  const BackPixelsAhead pixels;
  constexpr size_t kAhead = 8;
  constexpr size_t kNear = 8;
  for (size_t k = 0; k < n; ++k) {
#if defined(__SSE2__) && defined(__x86_64__)
    if (lines && AtOnceReady(s)) {
      bool polled = false;
      k = DrawRowsAtOnce(s, rows, k, n, lines, polled);
      if (polled) {
        if (s.break_code == -1) return true;
        --k;  // the loop's step brings it back
        continue;
      }
      if (k >= n) break;
    }
#endif
    if (k + 2 * kAhead < n && !(lines && rows[k + 2 * kAhead].Lean()))
      if (const DLEntity* d = records[k + 2 * kAhead]) {
        __builtin_prefetch(d);
        __builtin_prefetch(reinterpret_cast<const char*>(d) + sizeof(DLEntity) - 1);
      }
    if (k + kAhead < n && !(lines && rows[k + kAhead].Lean()))
      if (const DLEntity* d = records[k + kAhead]; d && d->main) __builtin_prefetch(d->main);
    if (pixels.On() && lines && k + kNear < n)
      if (const DLLineRow& r = rows[k + kNear]; r.Lean()) {
        pixels.Fetch(ScreenXform(s, std::min(r.x1, r.x2), std::min(r.y1, r.y2)));
      }
    if (lines && rows[k].Lean()) {
      PassRow(s, rows[k]);
    } else {
      record(records[k], lines);
    }
    if (PassPoll(s, lines)) return true;
  }
  return false;
}

// ReplayPass over every slot with the list's rows.
bool RowPass(KVDispList& l, const DLEntity* const* slots, size_t n, int32_t& empty) {
  return RowsPass(l.line_rows.data(), slots, n,
                  [&](const DLEntity* d, bool lines) { PassRecord(draw_data, l, d, lines, empty); });
}

}  // namespace

bool dl_replay_pass(KVDispList& l, const DLEntity* const* slots, int32_t n, int32_t& empty) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  // The rows stand for these slots only when they are the list's own, and
  // serve only where the pass may draw lines itself.
  if (slots == l.slot_list.Data() && n == l.slot_list.Count() && l.line_rows.size() == count &&
      PassDrawsLines(draw_data))
    return RowPass(l, slots, count, empty);
  return ReplayPass(l, count, empty, [slots](size_t k) { return slots[k]; });
}

void dl_draw_rows(KVDispList& l, const DLLineRow* rows, const DLEntity* const* records, size_t n) {
  RowsPass(rows, records, n, [&](const DLEntity* d, bool) { dl_ent_draw(*d, l, dl_visibility(*d), 1); });
}

bool dl_replay_pass(KVDispList& l, const DLSpatialHit* hits, size_t n, int32_t& empty) {
  return ReplayPass(l, n, empty, [hits](size_t k) { return hits[k].entity; });
}

// ---- the joiner -------------------------------------------------------------------------------

namespace {

void JoinerToDevices(TFreeOnDoneDrawing& j) {
  for (int32_t k = 0; k < j.device_count; ++k) {
    platform::DrawDevice& dev = *j.devices[k];
    if (j.count == 2 && j.thin && SamePt(j.pts[0], j.pts[1])) {
      dev.SetPixel(j.pts[0], static_cast<uint32_t>(j.colour));
    } else if (&dev == j.direct_device && j.writer.Polyline(j.pts, j.count)) {
      if (DrawingSurface* s = ActiveSurface()) TouchRun(*s, j.pts, j.count);
    } else {
      dev.MoveTo(j.pts[0]);
      dev.PolylineTo(j.pts + 1, j.count - 1);
    }
  }
  if (j.counts_vectors) {
    if (DrawingSurface* s = ActiveSurface()) vectors_drawn(*s, j.count - 1, max_vectors());
  }
}

void JoinerToPrinter(TFreeOnDoneDrawing& j) {
  PrintJobPort* job = g_job;
  if (!job || j.count < 2) return;
  // The printer's first coordinate is the device y.
  auto swap = [](DevPoint p) { return DevPoint{p.y, p.x}; };
  if (j.optimized) {
    if (platform::DrawDevice* dev = job->Device()) {
      DevPoint out[kJoinerPoints];
      for (int32_t i = 0; i < j.count; ++i) out[i] = swap(j.pts[i]);
      dev->MoveTo(out[0]);
      dev->PolylineTo(out + 1, j.count - 1);
    }
    return;
  }
  for (int32_t i = 1; i < j.count; ++i) job->Segment(swap(j.pts[i - 1]), swap(j.pts[i]));
}

}  // namespace

void joiner_setup(TFreeOnDoneDrawing& j, const DLEntity& d, int32_t m, const PenStyle* pen, const PipeCtx& c) {
  j.count = 0;
  j.flush = nullptr;
  j.thin = 1;
  j.device_count = 0;
  j.counts_vectors = false;
  j.direct_device = nullptr;
  j.optimized = cached_drawing_settings().optimized_draw;
  if (c.printing) {
    if (g_job) {
      const double w = std::nearbyint((d.width - 1) * c.stroke_step * g_job->PenWidthFactor());
      const int32_t width = 2 * clamp_pen_width(w) + 1;
      g_job->PenSetup(d.colour, width, pen, d.pattern_len);
      j.flush = JoinerToPrinter;
    }
    return;
  }
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  uint32_t rgb = 0;
  const platform::RasterOp rop = mode_colour(m, d.colour, rgb);
  j.colour = static_cast<int32_t>(rgb);
  j.rop = static_cast<int32_t>(rop);
  j.thin = d.width == 1 && !c.highlight;
  j.flush = JoinerToDevices;
  if (s->preview_drawing) {
    if (platform::DrawDevice* prev = s->PreviewDevice()) {
      if (prev->Rop() != rop) prev->SetRop(rop);
      dwg_objs_preview.rop = static_cast<int32_t>(rop);
      dwg_pen_select(dwg_objs_preview, *prev, rgb, d.width, d.pattern_len, pen);
      j.devices[j.device_count++] = prev;
    }
    return;
  }
  // The back buffer keeps the clean drawing: only drawing and erasing go
  // there, everything else onto the window image.
  const bool clean = m == 0 || m == 1;
  if (s->has_back_buffer && clean) {
    platform::DrawDevice& back = s->BackDevice();
    if (back.Rop() != platform::RasterOp::Copy) back.SetRop(platform::RasterOp::Copy);
    dwg_objs_back.rop = static_cast<int32_t>(platform::RasterOp::Copy);
    // Most entities share their neighbour's pen; making it again for each
    // cost as much as drawing a short line. Styled pens are always made
    // again, as the display list's pens are.
    if (pen || dwg_pen_changed(dwg_objs_back, rgb, d.width, d.pattern_len, pen))
      dwg_pen_select(dwg_objs_back, back, rgb, d.width, d.pattern_len, pen);
    j.devices[j.device_count++] = &back;
    j.counts_vectors = true;
    if (j.thin && DirectSpans(j.writer, *s)) j.direct_device = &back;
    if (!s->mirror) return;
  }
  window_rop_set(rop);
  dwg_pen_select(dwg_objs_window, s->WindowDevice(), rgb, d.width, d.pattern_len, pen);
  j.devices[j.device_count++] = &s->WindowDevice();
}

void joiner_flush(TFreeOnDoneDrawing& j) {
  if (j.count > 0 && j.flush) j.flush(j);
  j.count = 0;
}

void joiner_add(TFreeOnDoneDrawing& j, double x1, double y1, double x2, double y2) {
  const DevPoint p1 = Map(draw_data, x1, y1);
  const DevPoint p2 = Map(draw_data, x2, y2);
  if (j.count == 0) {
    j.pts[0] = p1;
    j.pts[1] = p2;
    j.count = 2;
    return;
  }
  if (SamePt(j.pts[j.count - 1], p1)) {
    j.pts[j.count++] = p2;
    if (j.count >= kJoinerPoints - 1) joiner_flush(j);
    return;
  }
  joiner_flush(j);
  j.pts[0] = p1;
  j.pts[1] = p2;
  j.count = 2;
}

void dd_draw_pending(const DLEntity& d, std::vector<DLSeg>& pending, const PenStyle* pen, const PipeCtx& c,
                     int32_t m, bool release) {
  // Most entities are a few segments wholly in view: they are drawn from
  // pending itself. Turned or cut segments go to buffers kept from call to
  // call, since a copy made for every entity cost as much as drawing it.
  static std::vector<DLSeg> turned;
  static std::vector<DLSeg> kept;
  const std::vector<DLSeg>* segs = nullptr;
  if (!pending.empty() && !c.to_clipboard) {
    segs = &pending;
    Point2D lo = d.ext_min;
    Point2D hi = d.ext_max;
    if (c.printing && g_job) {
      turned.assign(pending.begin(), pending.end());
      const mat4 pm = g_job->PlotMatrix();
      auto xf = [&](double& x, double& y) {
        point p{x, y, 0};
        pnt_xform_xy(p, p, pm);
        x = p.x;
        y = p.y;
      };
      for (DLSeg& sg : turned) {
        xf(sg.x1, sg.y1);
        xf(sg.x2, sg.y2);
      }
      double ax = lo.x, ay = lo.y, bx = hi.x, by = hi.y;
      xf(ax, ay);
      xf(bx, by);
      lo = Point2D{std::min(ax, bx), std::min(ay, by)};
      hi = Point2D{std::max(ax, bx), std::max(ay, by)};
      segs = &turned;
    }
    const int32_t v = dd_box_test(draw_data, lo, hi);
    if (v == 0) {
      segs = nullptr;
    } else if (v == 1) {
      kept.clear();
      for (DLSeg sg : *segs)
        if (ClipSeg(draw_data, sg.x1, sg.y1, sg.x2, sg.y2)) kept.push_back(sg);
      segs = &kept;
    }
  }
  if (segs && !segs->empty()) {
    TFreeOnDoneDrawing& j = joiner;
    joiner_setup(j, d, m, pen, c);
    for (const DLSeg& sg : *segs) joiner_add(j, sg.x1, sg.y1, sg.x2, sg.y2);
    joiner_flush(j);
  }
  if (release) pending.clear();
}

}  // namespace krvn

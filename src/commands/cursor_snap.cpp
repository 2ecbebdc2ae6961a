#include "commands/cursor_snap.h"
#include "commands/drag_text_mode.h"

#include <array>
#include <cmath>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/grid.h"
#include "display/line_output.h"
#include "display/point_streams.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

uint8_t drag_text_mode = 0;

namespace {

constexpr double kTiny = 1e-12;

constexpr int32_t kMsgCrossingWindow = 2304;
constexpr int32_t kMsgPlainWindow = 2305;
constexpr int32_t kLblCrossing = 866;

// Previews draw in a mode the line output XORs onto the window image (copy
// while |drag_mode| > 1000); drawing twice takes an XOR preview off again.
constexpr int32_t kPreviewMode = 2;

// Modes 0..1111 by absolute value; larger values have no preview.
constexpr int32_t kDragModes = 1112;
std::array<DragRoutine, kDragModes> g_routines{};
bool g_textCursorShown = false;
// A new session starts with no text cell at the mouse: a cell still marked
// shown would take the next request's screen for clean.
KRVN_GLOBAL_RESET([] {
  g_textCursorShown = false;
  drag_text_mode = 0;
});

int64_t Magnitude(int32_t mode) { return mode < 0 ? -static_cast<int64_t>(mode) : mode; }

bool HasLayers() { return ActiveAddrSpace() != nullptr && !isnil(lyr_first()); }

int32_t CurrentColour() {
  const EntProps props = StateRec.props;
  return props.color;
}

int32_t PreviewColour() {
  const int32_t c = Cursor().preview_colour;
  return c > 0 ? c : CurrentColour();
}

double Pixel() { return ScreenBox.pixel; }

// The display list records nothing a preview draws.
using ListPause = DLRecordingOff;

void Line(const point& a, const point& b, int32_t colour) {
  ent_pipe_line(colour, 1, kPreviewMode, a.x, a.y, b.x, b.y);
}

// The clean drawing back where the previews and the reference marker
// were drawn, which takes them off; whatever else is on the window image
// alone stays.
void RestoreClean() {
  dwg_restore_marks();
  Cursor().marker_shown = 0;
}

void Arrow(const point& from, const point& to, int32_t colour) {
  Line(from, to, colour);
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double len = std::hypot(dx, dy);
  if (!(len > kTiny)) return;
  const double ux = dx / len, uy = dy / len;
  const double back = 15.0 * Pixel(), side = 5.0 * Pixel();
  const point base{to.x - ux * back, to.y - uy * back, to.z};
  Line(to, point{base.x - uy * side, base.y + ux * side, to.z}, colour);
  Line(to, point{base.x + uy * side, base.y - ux * side, to.z}, colour);
}

void Polygon4(const point c[4], int32_t colour) {
  for (int i = 0; i < 4; ++i) Line(c[i], c[(i + 1) % 4], colour);
}

// The crossing look: the sides as 3D line entities through the pipeline.
void CrossingSides(const point c[4]) {
  EntRecord e;
  ent_init(e, kEntLine3D);
  e.color = PreviewColour();
  for (int i = 0; i < 4; ++i) {
    e.line = EntLine{c[i], c[(i + 1) % 4]};
    ent_draw_2d(e, kPreviewMode);
  }
}

void CrossingLabel(bool on) {
  lblsetti(1, kLblCrossing, on);
  lblson(true);
}

// Four consecutive sides of the regular polygon whose diameter runs from
// ref_point to the cursor.
void PolygonPreview(const point& ref, const point& pt, int32_t colour) {
  const CursorOptions& o = Cursor().options;
  const int32_t n = o.polygon_corners >= 3 ? o.polygon_corners : 3;
  const point centre{(ref.x + pt.x) / 2.0, (ref.y + pt.y) / 2.0, ref.z};
  double r = std::hypot(pt.x - ref.x, pt.y - ref.y) / 2.0;
  if (!o.polygon_inscribed) r /= std::cos(kPi / n);
  const double a0 = std::atan2(ref.y - centre.y, ref.x - centre.x);
  const double step = 2.0 * kPi / n;
  point prev{centre.x + r * std::cos(a0), centre.y + r * std::sin(a0), ref.z};
  for (int i = 1; i <= 4; ++i) {
    const point next{centre.x + r * std::cos(a0 + i * step), centre.y + r * std::sin(a0 + i * step), ref.z};
    Line(prev, next, colour);
    prev = next;
  }
}

// Modes 0, 1000 and 1111: the rubber rectangle and the selection window.
void BoxPreview(const point& pt, uint8_t draw, int64_t mode) {
  CursorGlobals& g = Cursor();
  if (!draw) {
    RestoreClean();
    ref_marker_draw(1);
    return;
  }
  const point ref = g.ref_point;
  const int32_t colour = PreviewColour();
  if ((pt.x == ref.x || pt.y == ref.y) && mode != 1111) {
    Line(ref, pt, colour);
    return;
  }
  const bool crossingPref = Prefs.AutomaticCrossingSelection;
  const bool crossing = mode == 1000 && ((crossingPref && pt.x < ref.x) || g.options.crossing_only);
  point c[4];
  box_corners(ref, pt, c);
  if (crossing) {
    wrterri(kMsgCrossingWindow, false);
    CrossingSides(c);
    CrossingLabel(true);
    return;
  }
  if (mode == 1111 && IsShiftDown() && g.options.readout_mode == -1) {
    g.angle_snap.active = SavevarOrthoMode();
    PolygonPreview(ref, pt, colour);
  } else {
    if (mode == 1111) g.angle_snap.active = 0;
    Polygon4(c, colour);
  }
  if (crossingPref && mode != 1111) wrterri(kMsgPlainWindow, false);
  CrossingLabel(g.options.crossing_only != 0);
}

void AxisArrows(const point& pt, uint8_t) {
  const point ref = Cursor().ref_point;
  const int32_t colour = PreviewColour();
  if (pt.x != ref.x) Arrow(ref, point{pt.x, ref.y, ref.z}, colour);
  if (pt.y != ref.y) Arrow(ref, point{ref.x, pt.y, ref.z}, colour);
}

void RotBoxPlain(const point& pt, uint8_t draw) { drag_rotbox(pt, draw, false, false); }
void RotBoxCrossing(const point& pt, uint8_t draw) { drag_rotbox(pt, draw, true, false); }
void RotBoxQuiet(const point& pt, uint8_t draw) { drag_rotbox(pt, draw, false, true); }

// The previews this window draws itself; every other mode is a slot of the
// table.
DragRoutine OwnRoutine(int64_t mode) {
  switch (mode) {
    case 9: return &AxisArrows;
    case 51:
    case 56:
    case 151: return &drag_arrowhead;
    case 111: return &RotBoxPlain;
    case 114: return &RotBoxCrossing;
    case 116: return &RotBoxQuiet;
    case 117: return &preview_line_ent;
    case 1009: return &drag_xline;
    default: return nullptr;
  }
}

void LoadGrid(const LyrRecord& r) {
  GridSnapState& gs = Cursor().grid_snap;
  const point spacing = r.settingB;
  gs.on = r.sflag1 && std::fabs(spacing.x) > kTiny && std::fabs(spacing.y) > kTiny;
  if (!gs.on) return;
  const CursorOptions& o = Cursor().options;
  point origin = r.settingA;
  if (o.coord_system) {
    const mat4 m = o.coord_matrix;
    pnt_xform(o.coord_origin, origin, m);
  }
  origin.z = 0.0;
  double angle = r.sreal;
  if (!std::isfinite(angle)) angle = 0.0;
  gs.spacing = point{spacing.x, spacing.y, 0.0};
  gs.origin = origin;
  gs.angle = angle;
  gridCalc(origin, angle, gs.inverse, gs.matrix);
}

void LoadDirections(const LyrRecord* layer) {
  CursorGlobals& g = Cursor();
  AngleSnapState& a = g.angle_snap;
  a.ortho = 0;
  if (Magnitude(drag_mode) == 151) {
    a.base = g.preset_direction;
    a.step = kPi;
    a.count = 2;
  } else if (g.snap_rotation.active) {
    a.count = g.snap_rotation.count > 0 ? g.snap_rotation.count : 4;
    a.base = g.snap_rotation.angle;
    a.step = 2.0 * kPi / a.count;
  } else if (layer) {
    a.count = snap_divisions(*layer);
    const double base = layer->sreal;
    a.base = std::isfinite(base) ? base : 0.0;
    a.step = 2.0 * kPi / a.count;
    a.ortho = std::fabs(a.base) < kTiny && a.count == 4;
    if (a.ortho) return;
  } else {
    a = AngleSnapState{};
    return;
  }
  snap_dirs_build(a.count);
}

}  // namespace

void cursor_snap() {
  CursorGlobals& g = Cursor();
  const point raw = cursor_point_raw;
  g.inside_window = raw.x >= view_window.min.x && raw.x <= view_window.max.x && raw.y >= view_window.min.y &&
                    raw.y <= view_window.max.y;
  const DrawingSurface* s = ActiveSurface();
  g.second_view = s && s->split && raw.x > ScreenBox.split_right;
  cursor_in_second_view = g.second_view != 0;
  cursor_point = raw;
  if (!HasLayers()) return;
  const bool inView = g.inside_window && !g.second_view;

  const bool selecting = EntityPickActive() && Prefs.NoGridInSelect;
  if (g.grid_snap.on && inView && !selecting && !(g.keyboard_entry && g.options.typed_input_keeps_grid)) {
    point p = raw;
    gridsnapto(p, g.grid_snap.spacing, g.grid_snap.inverse, g.grid_snap.matrix);
    cursor_point = p;
  }

  const point ref = g.ref_point;
  if (g.slope_lock.on) {
    const double k = g.slope_lock.ratio;
    if (std::isfinite(k) && std::fabs(k) > kTiny) {
      const double dx = cursor_point.x - ref.x, dy = cursor_point.y - ref.y;
      const double a = std::fabs(dx - dx / k), b = std::fabs(dy - dy * k);
      if (a > b) cursor_point.x = ref.x + (dx >= 0 ? 1.0 : -1.0) * std::fabs(dy * k);
      else cursor_point.y = ref.y + (dy >= 0 ? 1.0 : -1.0) * std::fabs(dx / k);
    }
  }

  const AngleSnapState& as = g.angle_snap;
  if (!as.active || !inView) return;
  const double dx = cursor_point.x - ref.x, dy = cursor_point.y - ref.y;
  if (as.ortho) {
    if (std::fabs(dx) >= std::fabs(dy)) cursor_point.y = ref.y;
    else cursor_point.x = ref.x;
    return;
  }
  const int32_t n = as.count;
  if (n <= 0 || !(std::fabs(as.step) > kTiny)) return;
  const double q = std::nearbyint((atan2_snap(dx, dy) - as.base) / as.step);  // halves to even
  if (!std::isfinite(q)) return;
  const int64_t k = ((static_cast<int64_t>(std::fmod(q, n)) % n) + n) % n;
  double c, sn;
  snap_dir(static_cast<int32_t>(k), c, sn);
  double len = c * dx + sn * dy;
  const double gx = g.grid_snap.spacing.x;
  if (g.grid_snap.on && std::fabs(gx) > kTiny) len = gx * std::nearbyint(len / gx);
  cursor_point.x = ref.x + len * c;
  cursor_point.y = ref.y + len * sn;
}

void cursor_settings() {
  CursorGlobals& g = Cursor();
  if (!HasLayers()) {
    const CursorOptions options = g.options;
    g.grid_snap = GridSnapState{};
    g.angle_snap = AngleSnapState{};
    g.slope_lock = SlopeLock{};
    g.cross_hair = CrossHair{};
    g.options = options;
    return;
  }
  LyrRecord r;
  lyr_fetchcurr(r);
  const bool layer = !isnil(r.addr);
  if (layer) LoadGrid(r);
  else g.grid_snap.on = 0;
  LoadDirections(layer ? &r : nullptr);
  const int32_t mode = drag_mode;
  const bool mode151 = Magnitude(mode) == 151;
  g.angle_snap.active = (SavevarOrthoMode() || mode151) && (g.rubber_line || mode == 7 || mode < 0 || mode == 1009);
  const double length = g.options.crosshair_full ? 10000.0 : g.options.crosshair_length;
  CursorSetup(length, g.angle_snap.base);
}

bool CursorSetup(double length, double angle) {
  CrossHair& h = Cursor().cross_hair;
  const CursorOptions& o = Cursor().options;
  const double p = Pixel();
  h.arm1 = point{std::cos(angle) * length * p, std::sin(angle) * length * p, 0.0};
  const double folded = ang_fold_quarter(angle);
  h.arm2 = point{std::cos(folded) * length * p, std::sin(folded) * length * p, 0.0};
  h.aperture_radius = SavevarPickBoxHalfSize() * p;
  h.aperture_colour = CurrentColour();
  const double reach = (length + 8.0) * p;
  h.indicator1 = point{std::cos(angle) * reach, std::sin(angle) * reach, ang_fold45(angle)};
  h.indicator2_on = o.indicator_offset_on;
  const double second = angle + (o.indicator_offset_on ? o.indicator_offset : 0.0);
  h.indicator2 = point{std::cos(second) * reach, std::sin(second) * reach, ang_fold45(angle)};
  const point centre{0.0, 0.0, 0.0};
  const point arm1 = h.arm1;
  const point normal{-arm1.y, arm1.x, 0.0};
  const point ind = h.indicator1;
  const bool skewed = !lines_parallel(centre, ind, centre, arm1, 1e-9) && !lines_parallel(centre, ind, centre, normal, 1e-9);
  h.skewed = skewed;
  return skewed;
}

void snap_dirs_build(int32_t n) {
  AngleSnapState& a = Cursor().angle_snap;
  const int32_t m = n < 0 ? 0 : (n > kSnapDirsMax ? kSnapDirsMax : n);
  for (int32_t k = 0; k < m; ++k) {
    const double t = a.base + k * a.step;
    a.dirs[k][0] = std::cos(t);
    a.dirs[k][1] = std::sin(t);
  }
}

void snap_dir(int32_t k, double& c, double& s) {
  const AngleSnapState& a = Cursor().angle_snap;
  if (k >= 0 && k < kSnapDirsMax && k < a.count) {
    c = a.dirs[k][0];
    s = a.dirs[k][1];
    return;
  }
  const double t = a.base + k * a.step;
  c = std::cos(t);
  s = std::sin(t);
}

double ang_fold_quarter(double a) {
  const double q = kPi / 2.0;
  double r = std::fmod(a, q);
  if (r <= -q / 2.0) r += q;
  else if (r > q / 2.0) r -= q;
  return r;
}

double ang_fold45(double a) {
  double r = std::fmod(a, kPi);
  if (r < 0) r += kPi;
  if (r > 3.0 * kPi / 4.0) r -= kPi;
  else if (r > kPi / 4.0) r -= kPi / 2.0;
  return r;
}

void box_corners(const point& a, const point& b, point box[4]) {
  box[0] = point{a.x, a.y, a.z};
  box[1] = point{b.x, a.y, a.z};
  box[2] = point{b.x, b.y, a.z};
  box[3] = point{a.x, b.y, a.z};
}

void drag_entry(const point& pt, uint8_t draw) {
  const ListPause pause;
  const PreviewMarking marking;
  const CursorGlobals& g = Cursor();
  if (!draw && g_textCursorShown) {
    // The text cursor was drawn with the settings of that moment, which a
    // key may have changed since: the clean image takes it off, and the
    // rest of the preview with it.
    g_textCursorShown = false;
    RestoreClean();
    return;
  }
  if (draw && drag_text_mode != 0) {
    if (DragRoutine text = drag_routine(kDragTextCursor)) {
      drag_call(text, pt, 1);
      g_textCursorShown = true;
    }
  }
  if (g.rubber_line) Line(g.ref_point, pt, PreviewColour());
  const int64_t mode = Magnitude(drag_mode);
  if (mode == 0 || mode == 1000 || mode == 1111) {
    if (g.rubber_box || mode != 0) BoxPreview(pt, draw, mode);
    return;
  }
  DragRoutine routine = OwnRoutine(mode);
  if (!routine) routine = drag_routine(drag_mode);
  if (!routine) {
    // Nothing to draw; a copy-mode rubber line is taken off by the clean image.
    if (!draw && mode > 1000 && g.rubber_line) RestoreClean();
    return;
  }
  if (draw) drag_call(routine, pt, 1);
  else RestoreClean();
  ref_marker_draw(1);
}

void drag_preview_hide() {
  CursorGlobals& g = Cursor();
  if (!g.preview_shown) return;
  g.preview_shown = 0;
  const point at = g.preview_at;
  drag_entry(at, 0);
}

void drag_preview_show(const point& pt) {
  CursorGlobals& g = Cursor();
  if (g.preview_shown) return;
  drag_entry(pt, 1);
  g.preview_at = pt;
  g.preview_shown = 1;
}

void ref_marker_draw(uint8_t draw) {
  CursorGlobals& g = Cursor();
  const CursorOptions& o = g.options;
  if (o.markers_suppressed || !ActiveSurface()) return;
  if (!o.marker_alternative && (o.marker_setting == 1 || o.marker_setting == 3 || !o.marker_on)) return;
  if ((draw != 0) == (g.marker_shown != 0)) return;
  if (draw && g.marker_hidden) {
    const point r = g.ref_point, h = g.marker_hidden_at;
    if (r.x == h.x && r.y == h.y && r.z == h.z) return;
    g.marker_hidden = 0;
  }
  if (!draw && Magnitude(drag_mode) > 1000) {
    // Copy-mode drawing cannot be XORed away.
    RestoreClean();
    return;
  }
  const ListPause pause;
  const PreviewMarking marking;
  const double h = (o.marker_alternative ? 10.0 : 50.0) / 5.0 * Pixel();
  // Taken off where it was drawn, though ref_point may have moved since.
  const point r = draw ? g.ref_point : g.marker_at;
  g.marker_at = r;
  const int32_t colour = CurrentColour();
  Line(point{r.x - h, r.y - h, r.z}, point{r.x + h, r.y + h, r.z}, colour);
  Line(point{r.x - h, r.y + h, r.z}, point{r.x + h, r.y - h, r.z}, colour);
  g.marker_shown = draw != 0;
}

void ref_marker_hide() {
  CursorGlobals& g = Cursor();
  ref_marker_draw(0);
  g.marker_hidden = 1;
  g.marker_hidden_at = g.ref_point;
}

void set_drag_routine(int32_t mode, DragRoutine routine) {
  const int64_t m = Magnitude(mode);
  if (m < kDragModes) g_routines[static_cast<size_t>(m)] = routine;
}

DragRoutine drag_routine(int32_t mode) {
  const int64_t m = Magnitude(mode);
  return m < kDragModes ? g_routines[static_cast<size_t>(m)] : nullptr;
}

void drag_call(DragRoutine routine, const point& pt, uint8_t draw) {
  if (routine != nullptr) routine(pt, draw);
}

void drag_arrowhead(const point& pt, uint8_t) { Arrow(Cursor().ref_point, pt, PreviewColour()); }

void drag_rotbox(const point& pt, uint8_t, bool crossing, bool quiet) {
  const CursorGlobals& g = Cursor();
  const point ref = g.ref_point;
  const point arm = g.cross_hair.arm2;
  const double len = std::hypot(arm.x, arm.y);
  const double ux = len > kTiny ? arm.x / len : 1.0, uy = len > kTiny ? arm.y / len : 0.0;
  const double dx = pt.x - ref.x, dy = pt.y - ref.y;
  const double a = dx * ux + dy * uy, b = -dx * uy + dy * ux;
  const point c[4] = {ref, point{ref.x + a * ux, ref.y + a * uy, ref.z}, point{pt.x, pt.y, ref.z},
                      point{ref.x - b * uy, ref.y + b * ux, ref.z}};
  const bool crossingPref = Prefs.AutomaticCrossingSelection || g.options.crossing_only;
  const bool crossingLook = crossing && crossingPref && std::fabs(std::atan2(b, a)) > kPi / 2.0;
  if (crossingLook) CrossingSides(c);
  else Polygon4(c, PreviewColour());
  if (!quiet) wrterri(crossingLook ? kMsgCrossingWindow : kMsgPlainWindow, false);
}

void drag_xline(const point& pt, uint8_t) {
  point p1 = Cursor().ref_point, p2 = pt;
  const point ref{ScreenBox.left, ScreenBox.bottom, 0.0};
  if (!infline_clip(p1, p2, ref, ScreenBox.right - ScreenBox.left, view_window.min, view_window.max)) return;
  Line(p1, p2, CurrentColour());
}

void preview_line_ent(const point& pt, uint8_t) {
  const CursorGlobals& g = Cursor();
  EntRecord e;
  ent_init(e, kEntLine);
  e.line = EntLine{pt, g.ref_point};
  e.ltype = 1;
  e.spacing = 16.0 * Pixel();
  if (g.preview_colour > 0) e.color = g.preview_colour;
  if (g.preview_ltype > 0) e.ltype = g.preview_ltype;
  if (g.preview_spacing > kTiny) e.spacing = g.preview_spacing;
  ent_draw_2d(e, kPreviewMode);
}

}  // namespace krvn

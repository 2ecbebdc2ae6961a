#include "core/math_constants.h"
#include "draw2d/ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "draw2d/arc_setup.h"
#include "draw2d/curve_records.h"
#include "edit2d/mirror_transform.h"
#include "geometry/ellipse.h"
#include "geometry/vectors.h"

namespace krvn {

EllipseDragRec* ellipse_drag_data = nullptr;

namespace {

constexpr int32_t kEllipseCaption = 44;
constexpr int32_t kLabelMethodBox = 1555;
constexpr int32_t kLabelMethodCentre = 1556;
constexpr int32_t kLabelMethodEnds = 1557;
constexpr int32_t kLabelAsArcs = 1558;
constexpr int32_t kLabelArcCount = 1559;
constexpr int32_t kEllipsePromptFirst[3] = {452, 5888, 5889};
constexpr int32_t kPromptBoxCorner = 453;
constexpr int32_t kPromptAxisEnd[3] = {0, 5890, 5891};
constexpr int32_t kPromptSecondAxis = 5892;
constexpr int32_t kPromptArcCount = 5893;
constexpr int32_t kMsgDragOn = 1616;
constexpr int32_t kMsgDragOff = 1617;
// The drag mode that shows nothing while the command waits.
constexpr int32_t kDragNone = 500;

enum : int32_t {
  kEllipseLeave = 0,
  kEllipseFirst = 1,
  kBoxCorner = 2,
  kEllipseEscape = 3,
  kAxisEnd = 4,
  kSecondAxis = 5,
  kArcCount = 6,
};

int32_t Method() {
  const int32_t m = SvEllipseMethod();
  return m >= 0 && m <= 2 ? m : 0;
}

int32_t ArcCount() { return std::clamp(SavevarEllipseArcCount(), kEllipseArcsMin, kEllipseArcsMax); }

uint8_t KnockOutModeEllipse() {
  if (!SavevarKnockoutNew()) return 0;
  return SavevarKnockoutBorder() ? 2 : 1;
}

double CrossHairAngle() { return Cursor().snap_rotation.angle; }

// The ellipse whose box has the diagonal a-b, its sides along the
// cross-hair axes.
EntEllipse BoxEllipse(const point& a, const point& b) {
  const double rot = CrossHairAngle(), c = std::cos(rot), s = std::sin(rot);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double u = dx * c + dy * s, v = -dx * s + dy * c;
  EntEllipse e{};
  e.centre = point{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0};
  e.xrad = std::fabs(u) / 2.0;
  e.yrad = std::fabs(v) / 2.0;
  e.rotang = rot;
  return e;
}

EntEllipse AxisEllipse(const point& centre, const point& end1, const point& end2) {
  EntEllipse e{};
  e.centre = point{centre.x, centre.y, 0.0};
  e.xrad = std::hypot(end1.x - centre.x, end1.y - centre.y);
  e.yrad = std::hypot(end2.x - centre.x, end2.y - centre.y);
  e.rotang = angle(centre, end1);
  return e;
}

void EllipseRecord(EntRecord& rec, EntEllipse e, double zBase, double zHeight) {
  EntInitDefault(rec, kEntEllipse, 0);
  e.unused = 0.0;
  e.startang = 0.0;
  e.endang = 2.0 * kPi;
  e.z1 = zBase;
  e.z2 = zHeight;
  rec.ellipse = e;
}

bool Stored(EntRecord& e) {
  const EntProps props = StateRec.props;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  ent_draw_dl(e, 1, true);
  return true;
}

// The layer's snap angles and ortho_mode as they were when the command
// started; every input of the second-axis step puts them back first.
void RestoreSnap(EllipseState& r) {
  LyrRecord layer;
  lyr_fetchcurr(layer);
  if (!isnil(layer.addr)) {
    layer.sint = r.savedSnapCount;
    layer.sreal = r.savedSnapBase;
    lyr_put(layer);
  }
  SetSavevarOrthoMode(r.savedOrtho != 0);
}

void StopDragEllipse() {
  drag_mode = 0;
  Cursor().rubber_line = 0;
  Cursor().rubber_box = 0;
  ellipse_drag_data = nullptr;
}

// The ellipse is stored as one step of the undo buffer.
void StoreEllipse(const EntEllipse& shape) {
  EntRecord e;
  EllipseRecord(e, shape, SavevarZBase(), SavevarZHeight());
  ent_set_knockout(e, KnockOutModeEllipse());
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  if (SavevarEllipseAsArcs()) {
    ellipse_to_arcs(e, ArcCount());
  } else if (Stored(e) && SvAutoArticle()) {
    SetEntCurrArticle(e);
  }
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  drag_mode = kDragNone;
}

// Radii this small give no ellipse and arcs without a direction.
bool HasSize(const EntEllipse& e) { return e.xrad > kArcTol && e.yrad > kArcTol; }

bool StoreChecked(EllipseState& r, const EntEllipse& e) {
  if (!HasSize(e)) {
    wrterri(kMsgBadArc, true);
    return false;
  }
  StoreEllipse(e);
  r.subState = kEllipseFirst;
  return true;
}

void Escape(EllipseState& r, int32_t key, int32_t back) {
  r.escapeKey = key;
  r.escapeReturn = back;
  r.subState = kEllipseEscape;
}

void FirstKeys(EllipseState& r, int32_t fn, int32_t key) {
  switch (fn) {
    case 1: {
      bool on = SavevarDragArcs();
      msgtoggle(on, kMsgDragOn, kMsgDragOff);
      SetSavevarDragArcs(on);
      return;
    }
    case 5:
    case 6:
    case 7:
      SetSvEllipseMethod(fn - 5);
      return;
    case 10:
      SetSavevarEllipseAsArcs(!SavevarEllipseAsArcs());
      return;
    case 11:
      if (SavevarEllipseAsArcs()) {
        r.typedCount = ArcCount();
        r.subState = kArcCount;
        return;
      }
      break;
    case 20:
      r.subState = kEllipseLeave;
      return;
    default:
      break;
  }
  Escape(r, key, kEllipseFirst);
}

// Keys of the second and third points: F1 flips the preview, the exit key
// starts the ellipse again, any other key is a global key.
void LaterKeys(EllipseState& r, int32_t fn, int32_t key) {
  if (fn == 1) {
    bool on = SavevarDragArcs();
    msgtoggle(on, kMsgDragOn, kMsgDragOff);
    SetSavevarDragArcs(on);
  } else if (fn == 20) {
    r.subState = kEllipseFirst;
  } else {
    Escape(r, key, r.subState);
  }
}

void InputEllipse(EllipseState& r) {
  if (r.subState == kSecondAxis) RestoreSnap(r);
  const PointRequest req = r.request;
  StopDragEllipse();
  point p{};
  if (req.kind != 0) {
    if (r.subState == kEllipseFirst) FirstKeys(r, req.fnKey, req.key);
    else LaterKeys(r, req.fnKey, req.key);
    return;
  }
  if (!RequestPointFinite(req, p)) return;
  switch (r.subState) {
    case kEllipseFirst:
      r.first = p;
      r.subState = Method() == 0 ? kBoxCorner : kAxisEnd;
      return;
    case kBoxCorner:
      r.second = p;
      StoreChecked(r, BoxEllipse(r.first, r.second));
      return;
    case kAxisEnd:
      if (samepnt2(p, r.first, kArcTol)) {
        wrterri(kMsgBadArc, true);
        return;
      }
      r.second = p;
      if (Method() == 2) r.first = point{(r.first.x + p.x) / 2.0, (r.first.y + p.y) / 2.0, r.first.z};
      r.subState = kSecondAxis;
      return;
    case kSecondAxis:
      StoreChecked(r, AxisEllipse(r.first, r.second, p));
      return;
    default:
      return;
  }
}

void FirstLabels() {
  Lblsinit();
  lblsetti(1, kLabelDragArcs, SavevarDragArcs());
  const int32_t m = Method();
  lblsetti(5, kLabelMethodBox, m == 0);
  lblsetti(6, kLabelMethodCentre, m == 1);
  lblsetti(7, kLabelMethodEnds, m == 2);
  lblsetti(10, kLabelAsArcs, SavevarEllipseAsArcs());
  if (SavevarEllipseAsArcs()) Lblseti(11, kLabelArcCount);
  lblson1();
}

void DragLabel() {
  Lblsinit();
  lblsetti(1, kLabelDragArcs, SavevarDragArcs());
  lblson1();
}

int32_t AskPointEllipse(EllipseState& r, bool clearFlag) {
  int32_t next = kResultWait;
  callGetpoint(0, &r.request, 0, &next);
  if (clearFlag) r.request.callFlag = 0;
  return next;
}

int32_t ShowEllipse(EllipseState& r) {
  int32_t next = kResultDone;
  CursorGlobals& g = Cursor();
  switch (r.subState) {
    case kEllipseFirst:
      FirstLabels();
      wrtmsgi(kEllipsePromptFirst[Method()], true);
      return AskPointEllipse(r, false);
    case kBoxCorner:
      DragLabel();
      wrtmsgi(kPromptBoxCorner, true);
      if (SavevarDragArcs()) {
        r.drag.first = r.first;
        pipe_ctx_drag(r.drag.ctx);
        ellipse_drag_data = &r.drag;
        drag_mode = kDragEllipseBox;
      } else {
        // The rubber rectangle from the first corner.
        g.ref_point = r.first;
        g.rubber_box = 1;
        drag_mode = 0;
      }
      return AskPointEllipse(r, true);
    case kAxisEnd:
      DragLabel();
      wrtmsgi(kPromptAxisEnd[Method()], true);
      g.ref_point = r.first;
      g.rubber_line = 1;
      return AskPointEllipse(r, false);
    case kSecondAxis: {
      DragLabel();
      wrtmsgi(kPromptSecondAxis, true);
      if (SavevarDragArcs()) {
        // The cursor keeps to the line across the first axis.
        LyrRecord layer;
        lyr_fetchcurr(layer);
        if (!isnil(layer.addr)) {
          layer.sint = 2;
          layer.sreal = angle(r.first, r.second) + kPi / 2.0;
          lyr_put(layer);
        }
        SetSavevarOrthoMode(true);
        r.drag.first = r.first;
        r.drag.second = r.second;
        pipe_ctx_drag(r.drag.ctx);
        ellipse_drag_data = &r.drag;
        drag_mode = -kDragEllipseAxis;
      }
      g.ref_point = r.first;
      g.rubber_line = 1;
      return AskPointEllipse(r, true);
    }
    case kArcCount:
      wrtlvli(kLabelArcCount);
      callGetint(kPromptArcCount, &r.typedCount, 3, 1, &r.countRequest, &next);
      return next;
    case kEllipseEscape:
      callGlobalesc(r.escapeKey, &r.escape, &next);
      return next;
    default:
      return kResultDone;
  }
}

void DrawPreview(EllipseDragRec& d, const EntEllipse& shape) {
  if (!std::isfinite(shape.xrad) || !std::isfinite(shape.yrad)) return;
  EntRecord e;
  const double zb = SavevarZBase();
  EllipseRecord(e, shape, zb, zb);
  const EntProps props = StateRec.props;
  ent_setprops(props, e);
  mat4 m;
  setident(m);
  d.ctx.drag_mode = drag_mode;
  draw_ent(d.ctx, e, -1, false, m, &pipe_line, &pipe_poly_cb);
}

}  // namespace

int32_t ellipse_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(EllipseState);
    return kResultDone;
  }
  auto& r = *static_cast<EllipseState*>(*record);
  wrtlvli(kEllipseCaption);
  switch (action) {
    case kActionEnter: {
      LyrRecord layer;
      lyr_fetchcurr(layer);
      r.savedSnapCount = layer.sint;
      r.savedSnapBase = layer.sreal;
      r.savedOrtho = SavevarOrthoMode() ? 1 : 0;
      SetSavevarEllipseArcCount(ArcCount());
      r.subState = kEllipseFirst;
      break;
    }
    case kActionCancel:
      StopDragEllipse();
      RestoreSnap(r);
      r.subState = kEllipseLeave;
      return kResultDone;
    default:
      if (r.subState == kEllipseEscape) {
        r.subState = r.escapeReturn;
      } else if (r.subState == kArcCount) {
        SetSavevarEllipseArcCount(std::clamp(r.typedCount, kEllipseArcsMin, kEllipseArcsMax));
        r.subState = kEllipseFirst;
      } else {
        InputEllipse(r);
      }
      break;
  }
  if (r.subState == kEllipseLeave) {
    StopDragEllipse();
    return kResultDone;
  }
  return ShowEllipse(r);
}

void ellipse_box_drag(const point& pt, uint8_t /*draw*/) {
  EllipseDragRec* d = ellipse_drag_data;
  if (!d || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return;
  DrawPreview(*d, BoxEllipse(d->first, pt));
}

void ellipse_axis_drag(const point& pt, uint8_t /*draw*/) {
  EllipseDragRec* d = ellipse_drag_data;
  if (!d || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return;
  const EntEllipse e = AxisEllipse(d->first, d->second, pt);
  DrawPreview(*d, e);
  const double a = e.rotang + kPi / 2.0;
  const EntProps props = StateRec.props;
  ent_pipe_line(props.color, 1, -1, e.centre.x, e.centre.y, e.centre.x + e.yrad * std::cos(a),
                e.centre.y + e.yrad * std::sin(a));
}

void pts_xform_pair(point* pts, point* centres, int32_t n, const mat4& m) {
  for (int32_t i = 0; i < n; ++i) {
    point p{};
    pnt_xform(pts[i], p, m);
    pts[i] = p;
    pnt_xform(centres[i], p, m);
    centres[i] = p;
  }
}

void ellipse_mirror_copies(const EntRecord& ellipse, const EntRecord& arc) {
  const EntEllipse el = ellipse.ellipse;
  const point c{el.centre.x, el.centre.y, 0.0};
  const point end1{c.x + el.xrad * std::cos(el.rotang), c.y + el.xrad * std::sin(el.rotang), 0.0};
  const double a2 = el.rotang + kPi / 2.0;
  const point end2{c.x + el.xrad * std::cos(a2), c.y + el.xrad * std::sin(a2), 0.0};
  MirrorRec line1{}, line2{};
  if (!mirror_rec_init(c, end1, 0, line1) || !mirror_rec_init(c, end2, 0, line2)) return;
  EntRecord first = arc;
  mirror_ent(first, line1);
  EntRecord second = arc;
  mirror_ent(second, line2);
  EntRecord third = first;
  mirror_ent(third, line2);
  for (EntRecord* e : {&first, &second, &third}) Stored(*e);
}

bool ellipse_to_arcs(const EntRecord& ellipse, int32_t n) {
  const EntEllipse el = ellipse.ellipse;
  n = std::clamp(n, kEllipseArcsMin, kEllipseArcsMax);
  const double r1 = el.xrad, r2 = el.yrad;
  if (!(r1 > kArcTol) || !(r2 > kArcTol) || !std::isfinite(r1) || !std::isfinite(r2)) return false;
  const point centre{el.centre.x, el.centre.y, 0.0};
  auto storeArc = [&](const point& c, double radius, double start, double end) {
    EntRecord a;
    arc_record(a, c, radius, start, end);
    EntCircle circle = a.circle;
    circle.centre.z = el.z1;
    circle.z1 = el.z1;
    circle.z2 = el.z2;
    a.circle = circle;
    // The images start from the record as it was before it was stored, so
    // none of them carries the stored arc's address and links.
    const EntRecord fresh = a;
    if (Stored(a)) ellipse_mirror_copies(ellipse, fresh);
  };
  if (std::fabs(std::fabs(r1) - std::fabs(r2)) < 1e-12) {
    const double step = (kPi / 2.0) / n;
    for (int32_t i = 0; i < n; ++i) storeArc(centre, r1, el.rotang + i * step, el.rotang + (i + 1) * step);
    return true;
  }
  ArrayPoint2D pts2, centres2;
  ArrayDouble radii;
  if (!ell_arcs(n, pts2, centres2, radii, r1, r2)) return false;
  if (pts2.size() < static_cast<size_t>(n) + 1 || centres2.size() < static_cast<size_t>(n) || radii.size() < static_cast<size_t>(n))
    return false;
  std::vector<point> pts(n), centres(n);
  for (int32_t i = 0; i < n; ++i) {
    pts[i] = point{pts2[i].x, pts2[i].y, 0.0};
    centres[i] = point{centres2[i].x, centres2[i].y, 0.0};
  }
  mat4 m;
  settran(m, centre.x, centre.y, 0.0);
  catrotabout(m, centre, 2, el.rotang);
  pts_xform_pair(pts.data(), centres.data(), n, m);
  for (int32_t i = 0; i < n; ++i) {
    const point& c = centres[i];
    const double start = atan2_snap(pts[i].x - c.x, pts[i].y - c.y);
    const double end = i + 1 < n ? atan2_snap(pts[i + 1].x - c.x, pts[i + 1].y - c.y) : el.rotang + kPi / 2.0;
    storeArc(c, radii[i], start, end);
  }
  return true;
}

void RegisterEllipseState() {
  RegisterStateProc(kMenuEllipse, &ellipse_state);
  set_drag_routine(kDragEllipseBox, &ellipse_box_drag);
  set_drag_routine(kDragEllipseAxis, &ellipse_axis_drag);
}

}  // namespace krvn

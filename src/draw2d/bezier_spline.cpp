#include "draw2d/bezier_spline.h"

#include <cmath>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "draw2d/curve_drag.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_routines.h"

namespace krvn {

namespace {

constexpr int32_t kKeyRemoveLast = kKeyShiftF1 + 6;  // Shift+F7
constexpr int32_t kKeyDiscard = kKeyShiftF1 + 7;     // Shift+F8
constexpr int32_t kKeyFinish = kKeyExitCode;          // Shift+F10

constexpr int32_t kStateLeave = 0;
constexpr int32_t kStatePoint = 1;
constexpr int32_t kStateEscape = 2;

// Labels, captions, prompts and messages.
constexpr int32_t kLabelDrag = 533;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kLabelRemoveLast = -55;
constexpr int32_t kLabelDiscard = 231;
constexpr int32_t kLabelFinish = 350;
constexpr int32_t kCaptionBezier = 273;
constexpr int32_t kCaptionBSpline = 275;
constexpr int32_t kPromptBezier = 657;
constexpr int32_t kPromptBSpline = 660;
constexpr int32_t kMsgPreviewOn = 159;
constexpr int32_t kMsgPreviewOff = 160;

// The order the B-spline command gives its curves.
constexpr int32_t kBSplineOrder = 3;
constexpr int32_t kBezierPreviewOrder = 4;

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

int32_t Count(const CtlCurveState& s) { return s.curve.curve.npts; }
void SetCount(CtlCurveState& s, int32_t n) { s.curve.curve.npts = n; }
point ControlPoint(const CtlCurveState& s, int32_t i) { return s.curve.curve.pts[i]; }

void ctlcurve_init(CtlCurveState& s) {
  EntInitDefault(s.curve, s.bezier ? kEntBezier : kEntBSpline, 0);
  if (!s.bezier) s.curve.curve.order = kBSplineOrder;
}

// Draws (1) or erases (0) the curve as given so far.
void CurveShow(const CtlCurveState& s, int32_t mode) { ent_draw_dl(s.curve, mode, false); }

void ctlcurve_store(CtlCurveState& s) {
  if (Count(s) < 3) return;
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(layer);
  s.curve.curve.z1 = SavevarZBase();
  s.curve.curve.z2 = SavevarZHeight();
  if (ent_add2lyr(s.curve, StateRec.props, layer)) {
    ent_draw_dl(s.curve, 1, true);
    if (SvAutoArticle()) SetEntCurrArticle(s.curve);
  }
  UndoEndNested(undo, token);
}

void ctlcurve_labels(const CtlCurveState& s) {
  const int32_t n = Count(s);
  Lblsinit();
  lblsetti(1, kLabelDrag, SavevarDragArcs());
  if (n < 3) Lblseti(20, kLabelExit);
  if (n >= 2) Lblseti(17, kLabelRemoveLast);
  if (n >= 3) {
    Lblseti(18, kLabelDiscard);
    Lblseti(20, kLabelFinish);
  }
  lblson(false);
}

// The marker of the last control point, taken off the window.
void LastMarkerErase(const CtlCurveState& s) {
  PipeCtx c;
  pipe_draw(c);
  PipePen pen;
  pipe_pen_set(c, pen, s.curve);
  pipe_poly_cb(c, ControlPoint(s, Count(s) - 1), 3, view_matrix, pen, 0);
}

void OnKey(CtlCurveState& s, int32_t key) {
  const int32_t n = Count(s);
  const bool preview = SavevarDragArcs();
  switch (key) {
    case kKeyF1: {
      bool on = preview;
      msgtoggle(on, kMsgPreviewOn, kMsgPreviewOff);
      SetSavevarDragArcs(on);
      // The preview takes over from the curve drawn so far, and back.
      CurveShow(s, on ? 0 : 1);
      return;
    }
    case kKeyRemoveLast:
      if (n < 2) return;
      if (preview) {
        LastMarkerErase(s);
        SetCount(s, n - 1);
        Cursor().ref_point = ControlPoint(s, n - 2);
      } else {
        CurveShow(s, 0);
        SetCount(s, n - 1);
        CurveShow(s, 1);
      }
      return;
    case kKeyDiscard:
      if (n < 3) return;
      CurveShow(s, 0);
      ctlcurve_init(s);
      return;
    case kKeyFinish:
      if (n == 0) {
        s.state = kStateLeave;
        return;
      }
      ctlcurve_store(s);
      ctlcurve_init(s);
      return;
    default:
      s.esc_key = key;
      s.state = kStateEscape;
      return;
  }
}

void OnPoint(CtlCurveState& s) {
  const bool preview = SavevarDragArcs();
  if (!preview) CurveShow(s, 0);
  const int32_t n = Count(s) + 1;
  s.curve.curve.pts[n - 1] = point{s.req.point[0], s.req.point[1], s.req.point[2]};
  SetCount(s, n);
  if (!preview && n > 1) CurveShow(s, 1);
  // A curve holds twenty points: the twentieth finishes it.
  if (n >= kCurveMaxPoints) {
    ctlcurve_store(s);
    ctlcurve_init(s);
  }
}

void OnContinue(CtlCurveState& s) {
  if (s.state == kStatePoint) {
    setcallflag(s.saved_flag);
    if (s.req.kind == 2) {
      OnKey(s, s.req.key);
      return;
    }
    const double x = s.req.point[0], y = s.req.point[1], z = s.req.point[2];
    if (s.req.kind == 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) OnPoint(s);
    return;
  }
  if (s.state == kStateEscape) {
    if (!SavevarDragArcs() && IsDisplayKey(s.esc_key)) CurveShow(s, 1);
    s.state = kStatePoint;
    return;
  }
  s.state = kStateLeave;
}

int32_t AskPoint(CtlCurveState& s) {
  setcallflag(0);
  ctlcurve_labels(s);
  wrtlvli(s.bezier ? kCaptionBezier : kCaptionBSpline);
  wrtmsgi(s.bezier ? kPromptBezier : kPromptBSpline, true);
  const int32_t n = Count(s);
  if (SavevarDragArcs()) {
    if (n >= 2) {
      // The drag keeps its own copy: never hand it the record's packed array.
      point pts[kCurveMaxPoints];
      for (int32_t i = 0; i < kCurveMaxPoints; ++i) {
        const point p = s.curve.curve.pts[i];  // copied: the record is packed
        pts[i] = p;
      }
      CurveDragStart(pts, s.bezier ? kBezierPreviewOrder : kBSplineOrder, s.bezier ? kEntBezier : kEntBSpline, n);
    } else if (n == 1) {
      Cursor().rubber_line = 1;
    }
  }
  int32_t next = 0;
  callGetpoint(0, &s.req, 0, &next);
  return next;
}

int32_t Wrapper(uint8_t mode, uint8_t action, void** record) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(BezBspWrapState));
    return kResultDone;
  }
  auto& w = Own<BezBspWrapState>(record);
  if (action == kActionEnter) {
    w.state = 1;
    int32_t next = 0;
    callBezbsp(mode, &w.mode, &next);
    return next;
  }
  w.state = 0;
  return kResultDone;
}

}  // namespace

int32_t CtlCurveCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CtlCurveState));
    return kResultDone;
  }
  auto& s = Own<CtlCurveState>(record);
  switch (action) {
    case kActionEnter: {
      const uint8_t* mode = args ? static_cast<const uint8_t*>(*args) : nullptr;
      s.saved_flag = in_flag_get();
      // Without its mode byte the request names no curve: nothing to do.
      if (!mode) return kResultDone;
      s.bezier = *mode != 0 ? 1 : 0;
      s.state = kStatePoint;
      ctlcurve_init(s);
      break;
    }
    case kActionCancel:
      setcallflag(s.saved_flag);
      s.state = kStateLeave;
      return kResultDone;
    default:
      OnContinue(s);
      break;
  }
  if (s.state == kStatePoint) return AskPoint(s);
  if (s.state == kStateEscape) {
    int32_t next = 0;
    callGlobalesc(s.esc_key, &s.esc, &next);
    return next;
  }
  setcallflag(s.saved_flag);
  return kResultDone;
}

int32_t bezier_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  return Wrapper(1, action, record);
}

int32_t bspline_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  return Wrapper(0, action, record);
}

void RegisterBezierSplineStates() {
  RegisterStateProc(kMenuBezier, &bezier_state);
  RegisterStateProc(kMenuBSpline, &bspline_state);
  RegisterStateProc(kMenuBezbsp, &CtlCurveCommand);
  RegisterCurveDrag();
}

}  // namespace krvn

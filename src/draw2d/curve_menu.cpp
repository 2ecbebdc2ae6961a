#include "draw2d/curve_menu.h"

#include <array>
#include <cmath>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "draw2d/arc_setup.h"
#include "draw2d/polyline_input.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// ---- menu 360 ---------------------------------------------------------------------------------

enum CurvesSub : int32_t {
  kCurvesExit = 0,
  kCurvesMenu = 1,
  kCurvesPolyline = 20,
  kCurvesKnockOut = 22,
};

// Key, label and the sub-state it starts; keys 15 to 19 only in mode 0.
struct CurvesKey {
  int32_t label;
  int32_t sub;
};
constexpr std::array<CurvesKey, 20> kCurvesKeys = {{
    {41, 2}, {42, 3}, {313, 4}, {319, 5}, {314, 6}, {315, 14}, {316, 15}, {317, 16}, {318, 11}, {0, 0},
    {46, 8}, {47, 9}, {48, 10}, {kLabelKnockOut, kCurvesKnockOut}, {44, 7}, {628, kCurvesPolyline},
    {273, 12}, {275, 13}, {477, 18}, {0, kCurvesExit},
}};
constexpr int32_t kFirstModeZeroKey = 15;
constexpr int32_t kLastModeZeroKey = 19;

bool KeyOffered(const CurvesState& r, int32_t f) {
  return r.mode == 0 || f < kFirstModeZeroKey || f > kLastModeZeroKey;
}

int32_t ShowCurves(CurvesState& r) {
  wrtlvli(kCaptionCurves);
  Lblsinit();
  for (int32_t f = 1; f < kExitKey; ++f) {
    const CurvesKey k = kCurvesKeys[static_cast<size_t>(f - 1)];
    if (k.label == 0 || !KeyOffered(r, f)) continue;
    if (k.sub == kCurvesKnockOut)
      lblsetti(f, k.label, SavevarKnockoutNew());
    else
      Lblseti(f, k.label);
  }
  lblson1();
  wrtmsgi(kMsgCurvesPrompt, true);
  int32_t next = kResultWait;
  callGetesc(0, &r.request.escape, &next);
  return next;
}

int32_t ShowKnockOut(CurvesState& r) {
  TxtScaleLabels(false, true, SavevarKnockoutNew(), SavevarKnockoutBorder());
  int32_t next = kResultWait;
  callGetpoint(0, &r.request.point, 0, &next);
  return next;
}

// Polylines one after another through the polyline input, each stored as
// it is finished, until the exit key.
int32_t ShowPolyline(CurvesState& r) {
  constexpr int32_t kCaptionPolyline = 628;
  constexpr int32_t kPromptPolyline = 1577;
  wrtlvli(kCaptionPolyline);
  Lblsinit();
  lblson1();
  int32_t next = kResultWait;
  callGetPlin(kPromptPolyline, 4, 1, 1, &r.plineStart, Savevar.bytes + kSavevarPlineClosed, &r.firstVertex,
              &r.lastVertex, Savevar.bytes + kSavevarPlineFilled, Savevar.bytes + kSavevarPlineInMode, 1,
              &r.request.pline, &next);
  r.request.pline.caller_keys = 1;
  r.request.pline.boundary_key = 1;
  return next;
}

void PolylineBack(CurvesState& r) {
  const PlineRequest q = r.request.pline;
  if (q.result == kPlinFinished) {
    plin_store_pline(r.firstVertex, r.lastVertex);
    r.plineStart = 1;
    r.firstVertex = NilAddr();
    r.lastVertex = NilAddr();
  } else if (q.result == kPlinKey && q.key_code == kKeyExitCode) {
    r.subState = kCurvesMenu;
  }
}

// Starts the command of a sub-state: the request routine's state number.
int32_t StartCommand(CurvesState& r, const CurveReqRec* args) {
  const int32_t pick = args ? CurveReqRec(*args).pickMode : 0;
  CurveReqRec* rec = &r.request.curve;
  int32_t next = kResultDone;
  switch (r.subState) {
    case 2: menuArc2pt(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 3: menuArc3pt(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 4: menuArcCentAng(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 5: menuArcCentArc(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 6: menuArcCentChrd(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 7: menuEllipse(&next); break;
    case 8: menuCrcRad(&next, rec, r.mode, r.filled, pick); break;
    case 9: menuCrcDia(&next, rec, r.mode, r.filled, pick); break;
    case 10: menuCrc3pt(&next, rec, r.mode, r.filled, pick); break;
    case 11: menuArcTan(&next, rec, r.mode, r.filled, r.closed); break;
    case 12: callMenu372(&next); break;
    case 13: callMenu373(&next); break;
    case 14: callMenu375(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 15: callMenu376(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 16: callMenu377(&next, rec, r.mode, r.filled, r.closed, pick); break;
    case 18: callMenu379(&next); break;
    default: break;
  }
  return next;
}

void CurvesMenuKey(CurvesState& r) {
  const EscapeRequest req = r.request.escape;
  const int32_t f = FnKeyConv(req.KeyCode);
  if (f < 1 || f > kExitKey || !KeyOffered(r, f)) return;
  const CurvesKey k = kCurvesKeys[static_cast<size_t>(f - 1)];
  if (k.label == 0 && f != kExitKey) return;
  r.subState = k.sub;
}

void CurvesKnockOutKey(CurvesState& r) {
  const PointRequest req = r.request.point;
  if (req.kind == 0) return;
  const int32_t f = FnKeyConv(req.key);
  bool on = SavevarKnockoutNew(), border = SavevarKnockoutBorder();
  const int32_t result = TxtScaleKey(f, kMsgKnockOutOn, kMsgKnockOutOff, border, on, true, false, false);
  SetSavevarKnockoutNew(on);
  SetSavevarKnockoutBorder(border);
  if (result == 1) r.subState = kCurvesMenu;
}

// ---- menu 361 ---------------------------------------------------------------------------------

enum Arc2ptSub : int32_t {
  kArcLeave = 0,
  kArcCentre = 1,
  kArcStart = 2,
  kArcEnd = 3,
  kArcStore = 4,
  kArcEscape = 5,
};

int32_t ShowArc2pt(Arc2ptState& r) {
  int32_t next = kResultDone;
  switch (r.subState) {
    case kArcCentre:
      arc_labels(true, &r.options, true);
      wrtmsgi(kMsgArcCentre, true);
      return curve_ask_point(r.request, r.pickMode);
    case kArcStart:
      arc_labels(true, &r.options, true);
      wrtmsgi(kMsgArcStart, true);
      Cursor().ref_point = r.centre;
      Cursor().rubber_line = 1;
      return curve_ask_point(r.request, r.pickMode);
    case kArcEnd: {
      arc_labels(true, &r.options, false);
      lblsetti(2, kLabelClockwise, r.ccw == 0);
      lblson1();
      wrtmsgi(kMsgArcEnd, true);
      Cursor().ref_point = r.centre;
      if (SavevarDragArcs()) {
        pipe_ctx_drag(r.drag.ctx);
        r.drag.first = r.start;
        r.drag.second = r.centre;
        r.drag.direction = r.ccw;
        r.drag.flag = 0;
        arc_drag_data = &r.drag;
        drag_mode = -kDragArcCentre;
      } else {
        Cursor().rubber_line = 1;
      }
      next = curve_ask_point(r.request, r.pickMode);
      r.request.callFlag = 0;
      return next;
    }
    case kArcStore:
      return curve_store(r.arc, r.options, r.store);
    case kArcEscape:
      callGlobalesc(r.escapeArg, &r.escape, &next);
      return next;
    default:
      return kResultDone;
  }
}

// The arc from the centre through the start point to the end direction;
// false (error 442) for a zero or full sweep.
bool BuildArc(Arc2ptState& r, const point& end) {
  double start = angle(r.centre, r.start), stop = angle(r.centre, end);
  if (r.ccw == 0) std::swap(start, stop);
  fixangs(start, stop);
  chkangs(start, stop);
  if (std::abs(stop - start) < kArcTol || std::abs(stop - start - 2.0 * kArcPi) < kArcTol) return false;
  EntRecord e;
  arc_record(e, r.centre, std::hypot(r.start.x - r.centre.x, r.start.y - r.centre.y), start, stop);
  ent_setprops(StateRec.props, e);
  r.arc = e;
  return true;
}

void Arc2ptInput(Arc2ptState& r) {
  curve_stop_drag();
  const PointRequest req = r.request;
  point p{};
  if (req.kind == 0) {
    if (!RequestPointFinite(req, p)) return;
    switch (r.subState) {
      case kArcCentre:
        r.centre = p;
        r.subState = kArcStart;
        return;
      case kArcStart:
        // A start on the centre (or so near it that the radius would not
        // count as one) gives no arc.
        if (samepnt2(p, r.centre, kArcTol)) {
          wrterri(kMsgBadArc, true);
          return;
        }
        r.start = p;
        r.subState = kArcEnd;
        return;
      case kArcEnd:
        if (samepnt2(p, r.start, kArcTol) || !BuildArc(r, p)) {
          wrterri(kMsgBadArc, true);
          return;
        }
        r.subState = kArcStore;
        return;
      default:
        return;
    }
  }
  const int32_t key = req.key;
  switch (r.subState) {
    case kArcCentre:
      arc_keys(key, r.subState, kArcLeave, true, false, 0, &r.options, r.escapeArg, r.savedSub);
      return;
    case kArcStart:
      arc_keys(key, r.subState, kArcCentre, true, false, 0, &r.options, r.escapeArg, r.savedSub);
      return;
    case kArcEnd:
      if (key == kKeyF1 + 1) {
        r.ccw = r.ccw ? 0 : 1;
        return;
      }
      arc_keys(key, r.subState, kArcCentre, true, true, kArcEscape, &r.options, r.escapeArg, r.savedSub);
      return;
    default:
      return;
  }
}

}  // namespace

int32_t curves_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(CurvesState);
    return kResultDone;
  }
  auto& r = *static_cast<CurvesState*>(*record);
  const auto* req = static_cast<const CurveReqRec*>(args ? *args : nullptr);
  switch (action) {
    case kActionEnter:
      r.plineStart = 1;
      r.firstVertex = NilAddr();
      r.lastVertex = NilAddr();
      if (req) {
        const CurveReqRec a = *req;
        r.mode = a.mode;
        r.filled = a.filled;
        r.closed = a.closed;
      }
      r.subState = kCurvesMenu;
      break;
    case kActionCancel:
      r.subState = kCurvesExit;
      return kResultDone;
    default:
      if (r.subState == kCurvesMenu) {
        CurvesMenuKey(r);
        if (r.subState == kCurvesExit) return kResultDone;
        if (r.subState != kCurvesMenu && r.subState != kCurvesKnockOut && r.subState != kCurvesPolyline) {
          const int32_t next = StartCommand(r, req);
          if (next > kResultWait) return next;
          r.subState = kCurvesMenu;
        }
      } else if (r.subState == kCurvesKnockOut) {
        CurvesKnockOutKey(r);
      } else if (r.subState == kCurvesPolyline) {
        PolylineBack(r);
      } else {
        r.subState = kCurvesMenu;
      }
      break;
  }
  if (r.subState == kCurvesKnockOut) return ShowKnockOut(r);
  if (r.subState == kCurvesPolyline) return ShowPolyline(r);
  return ShowCurves(r);
}

int32_t arc2pt_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Arc2ptState);
    return kResultDone;
  }
  auto& r = *static_cast<Arc2ptState*>(*record);
  wrtlvli(kCaptionArcCentre);
  switch (action) {
    case kActionEnter:
      curve_take_request(args, r.options, &r.pickMode);
      r.ccw = 1;
      r.subState = kArcCentre;
      break;
    case kActionCancel:
      curve_stop_drag();
      r.subState = kArcLeave;
      return kResultDone;
    default:
      if (r.subState == kArcStore)
        r.subState = kArcCentre;
      else if (r.subState == kArcEscape)
        r.subState = r.savedSub;
      else
        Arc2ptInput(r);
      break;
  }
  return ShowArc2pt(r);
}

void arc2pt_drag(const point& pt, uint8_t /*draw*/) {
  ArcDragRec* d = arc_drag_data;
  if (!d || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return;
  EntRecord e;
  EntInitDefault(e, kEntArc, 0);
  EntCircle c = e.circle;
  c.radius = std::hypot(d->first.x - d->second.x, d->first.y - d->second.y);
  c.centre = d->second;
  c.startang = angle(c.centre, d->first);
  c.endang = angle(c.centre, pt);
  if (d->direction == 0) std::swap(c.startang, c.endang);
  e.circle = c;
  EntProps props = StateRec.props;
  props.ltype = 1;
  props.winltype = 1;
  ent_setprops(props, e);
  c = e.circle;
  fixangs(c.startang, c.endang);
  chkangs(c.startang, c.endang);
  c.centre.z = 0.0;
  e.circle = c;
  const double moving = d->direction ? c.endang : c.startang;
  point end{c.centre.x + c.radius * std::cos(moving), c.centre.y + c.radius * std::sin(moving), 0.0};
  ent_pipe_line(props.color, 1, -1, c.centre.x, c.centre.y, end.x, end.y);
  mat4 m;
  setident(m);
  d->ctx.drag_mode = 1;
  draw_ent(d->ctx, e, -1, false, m, &pipe_line, &pipe_poly_cb);
}

}  // namespace krvn

#include "draw2d/polyline_input.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_displays.h"
#include "commands/status_readouts.h"
#include "core/messages.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/boundary_trace.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/entity_flags.h"
#include "display/hatch_draw.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "draw2d/polyline_arcs.h"
#include "draw2d/polyline_segflags.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

PlineDragBlock* pline_drag_data = nullptr;

namespace {

// Labels and messages.
constexpr int32_t kLabelArcCentre = 41;
constexpr int32_t kLabel3ptArc = 42;
constexpr int32_t kLabelTangentArc = 318;
constexpr int32_t kLabelUndoVertex = -55;
constexpr int32_t kPolylineInputLabelRect = 33;
constexpr int32_t kLabelBoundary = -368;
constexpr int32_t kLabelCurves = 1135;
constexpr int32_t kLabelVoids = 1136;
constexpr int32_t kLabelEditor = 1058;
constexpr int32_t kLabelSegFlags = -529;
constexpr int32_t kPolylineInputLabelClosed = 269;
constexpr int32_t kPolylineInputLabelFilled = 1088;
constexpr int32_t kLabelRestart = 231;
constexpr int32_t kLabelFinishClosed = 257;
constexpr int32_t kPolylineInputLabelFinishOpen = 233;
constexpr int32_t kPolylineInputLabelRotatedArea = 1232;
constexpr int32_t kPolylineInputLabelLayerSearch = 15;
constexpr int32_t kPolylineInputLabelDrawVoids = 1422;
constexpr int32_t kMsgWithVertices = 1551;
constexpr int32_t kMsgRunningLength = 7844;
constexpr int32_t kMsgNoVertices = 1550;
constexpr int32_t kPolylineInputMsgClosedOn = 1553;
constexpr int32_t kPolylineInputMsgClosedOff = 1554;
constexpr int32_t kPolylineInputMsgFilledOn = 3702;
constexpr int32_t kPolylineInputMsgFilledOff = 3703;
constexpr int32_t kMsgRectFirst = 444;
constexpr int32_t kMsgRectSecond = 445;
constexpr int32_t kMsgBoundaryPoint = 3633;
constexpr int32_t kPolylineInputMsgLayerSearchOn = 542;
constexpr int32_t kPolylineInputMsgLayerSearchOff = 543;
// The rotated box of the drag routines.
constexpr int32_t kDragRotatedBox = 111;
constexpr int32_t kDragClose = 63;

// Key 12 (Shift+F2) handed back by the voids command's drawing.
constexpr int32_t kKeyDrawVoids = kKeyShiftF1 + 1;

// The vertex records of a closed chain whose ends meet are this close.
const double kSameEnds = std::sqrt(1e-5);

// Values shared with the previews, one set per program.
struct Shared {
  uint8_t fkeysToCaller = 0;
  uint8_t reserved = 0;
  uint8_t closed = 0;
  uint8_t modeNotZero = 0;
  uint8_t resumable = 0;
  int32_t readout = 0;
  double length = 0.0;
  bool lengthShown = false;  // field 5 shows the running length, not the Z base
  // The closed flag as the user left it when a rectangle or boundary mode
  // began, which closes every chain it makes; -1 when not known.
  int8_t closedBeforeMode = -1;
};
Shared sharedPolylineInput;

// Field 5 holds the Z base again once no running length is shown there.
void EndLengthReadout() {
  sharedPolylineInput.readout = 0;
  Cursor().options.readout_mode = 0;
  if (!sharedPolylineInput.lengthShown) return;
  sharedPolylineInput.lengthShown = false;
  wrtzreadout();
}


bool FinitePolylineInput(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The request's option bytes; a macro's mode outside 0..7 reads 0.
uint8_t InMode(const PlineRequest& q) {
  const uint8_t m = *q.input_mode;
  return m <= 7 ? m : 0;
}
bool ClosedPolylineInput(const PlineRequest& q) { return *q.closed != 0; }

void CopyShared(const PlineRequest& q) {
  sharedPolylineInput.fkeysToCaller = q.fkeys_to_caller;
  sharedPolylineInput.reserved = q.reserved;
  sharedPolylineInput.closed = ClosedPolylineInput(q) ? 1 : 0;
  sharedPolylineInput.modeNotZero = InMode(q) != 0 ? 1 : 0;
  sharedPolylineInput.resumable = q.resumable;
}

void RefreshShared(const PlineRequest& q, const GetPlinState& s) {
  sharedPolylineInput.closed = ClosedPolylineInput(q) ? 1 : 0;
  sharedPolylineInput.modeNotZero = InMode(q) != 0 ? 1 : 0;
  plin_readout_mode(s.count);
}

bool Suppressed() { return sharedPolylineInput.fkeysToCaller || sharedPolylineInput.reserved || sharedPolylineInput.resumable; }

int32_t StartSub(const PlineRequest& q) {
  const uint8_t m = InMode(q);
  return m == 1 ? kPlinRectFirst : m == 2 ? kPlinBoundary : kPlinVertex;
}

void SaveCaption(GetPlinState& s) {
  std::string text;
  lbl_level_get(text);
  const size_t n = std::min<size_t>(text.size(), sizeof s.caption);
  s.captionLen = static_cast<uint8_t>(n);
  std::memcpy(s.caption, text.data(), n);
  s.captionNum = lbl_level_num();
}

void RestoreCallerLabels(const GetPlinState& s) {
  lbl_restore(s.labels, false);
  wrtlvl(std::string(s.caption, s.captionLen), s.captionNum);
}

void FinishPolylineInput(GetPlinState& s, PlineRequest& q, uint8_t result) {
  q.result = result;
  if (result != kPlinKey) {
    q.key_code = -1;
    q.key_number = -1;
  }
  s.subState = kPlinDone;
}

void ReturnKey(GetPlinState& s, PlineRequest& q, int32_t code) {
  q.key_code = code;
  q.key_number = FnKeyConv(code);
  FinishPolylineInput(s, q, kPlinKey);
}

void Redraw(const GetPlinState& s, const PlineRequest& q, int32_t mode) {
  plin_draw(mode, *q.first_vertex, *q.last_vertex, ClosedPolylineInput(q) && s.count > 1, q.draw_building != 0);
}

void ClearChain(GetPlinState& s, PlineRequest& q) {
  Redraw(s, q, 0);
  plin_clear(*q.first_vertex, *q.last_vertex, s);
}

bool LastPoint(const PlineRequest& q, point& p) {
  PvertRecord v;
  if (!polyvert_get(v, *q.last_vertex, *q.first_vertex)) return false;
  p = v.pnt;
  return true;
}

void SetAnchor(GetPlinState& s, point p) {
  Cursor().ref_point = p;
  (void)s;
}

// ---- labels of the sub-states -----------------------------------------------------------

void CallerKeyLabels(const PlineRequest& q, const GetPlinState& s) {
  if (!q.caller_keys || s.count != 0) return;
  Lblseti(10, kLabelVoids);
  Lblseti(11, kLabelEditor);
  Lblseti(12, kLabelSegFlags);
}

void VertexLabels(const PlineRequest& q, GetPlinState& s) {
  RestoreCallerLabels(s);
  if (s.count > 0) {
    if (q.arc_keys) {
      Lblseti(1, kLabelArcCentre);
      Lblseti(2, kLabel3ptArc);
    }
    if (s.count > 1) {
      if (q.arc_keys) Lblseti(3, kLabelTangentArc);
      Lblseti(17, kLabelUndoVertex);
    }
  } else {
    sharedPolylineInput.length = 0.0;
    EndLengthReadout();
    if (q.rect_key) lblsetti(1, kPolylineInputLabelRect, InMode(q) == 1);
    if (q.boundary_key) lblsetti(2, kLabelBoundary, InMode(q) == 2);
    if (q.curves_key) Lblseti(3, kLabelCurves);
    CallerKeyLabels(q, s);
  }
  if (q.closing_keys) {
    lblsetti(5, kPolylineInputLabelClosed, ClosedPolylineInput(q));
    if (ClosedPolylineInput(q)) lblsetti(7, kPolylineInputLabelFilled, *q.filled != 0);
  }
  if (s.count > 1) {
    Lblseti(18, kLabelRestart);
    Lblseti(20, ClosedPolylineInput(q) ? kLabelFinishClosed : kPolylineInputLabelFinishOpen);
  } else {
    Lblseti(20, kPolylineInputLabelFinishOpen);
  }
  lblson(false);
}

void Prompt(const PlineRequest& q, int32_t lead) {
  if (q.prompt_msg != 0) {
    std::string text, tail;
    strcpyi(text, kShortMax, lead);
    strcpyi(tail, kShortMax, q.prompt_msg);
    // A caller's prompt that is a sentence of its own (not a tail such as
    // " (exit key: ...)") is set apart from the lead.
    if (!text.empty() && !tail.empty() && text.back() != ' ' && std::isalnum(static_cast<unsigned char>(tail[0])))
      text += ": ";
    strcat(text, kShortMax, tail);
    wrtmsg(text, true);
  } else if (q.prompt_text) {
    wrtmsg(std::string(reinterpret_cast<const char*>(q.prompt_text) + 1, q.prompt_text[0]), true);
  }
}

int32_t AskPointPolylineInput(GetPlinState& s, int32_t pickMode) {
  int32_t next = kResultWait;
  callGetpoint(pickMode >= 0 && pickMode <= 8 ? pickMode : 0, &s.pick, 0, &next);
  return next;
}

int32_t ShowVertex(GetPlinState& s, PlineRequest& q) {
  VertexLabels(q, s);
  Prompt(q, s.count > 0 ? kMsgWithVertices : kMsgNoVertices);
  if (s.count > 0) {
    if (ClosedPolylineInput(q) && s.count > 1) {
      pipe_ctx_drag(s.drag.ctx);
      s.drag.p1 = s.firstPt;
      s.drag.p2 = s.lastPt;
      pline_drag_data = &s.drag;
      drag_mode = -kDragClose;
    } else {
      Cursor().ref_point = s.lastPt;
      Cursor().rubber_line = 1;
    }
  }
  s.savedOrtho = SavevarOrthoMode() ? 1 : 0;
  if (q.resumable && SavevarOrthoSecondPt()) SetSavevarOrthoMode(s.count == 1);
  return AskPointPolylineInput(s, q.pick_mode);
}

bool SnapRotated() { return Cursor().snap_rotation.angle != 0.0 || Cursor().snap_rotation.active != 0; }

int32_t ShowRectFirst(GetPlinState& s, PlineRequest& q) {
  RestoreCallerLabels(s);
  lblsetti(1, kPolylineInputLabelRect, InMode(q) == 1);
  if (q.boundary_key) lblsetti(2, kLabelBoundary, InMode(q) == 2);
  if (q.closing_keys) lblsetti(7, kPolylineInputLabelFilled, *q.filled != 0);
  CallerKeyLabels(q, s);
  lblson(false);
  Cursor().rubber_box = 0;
  wrtmsgi(kMsgRectFirst, true);
  return AskPointPolylineInput(s, q.pick_mode);
}

int32_t ShowRectSecond(GetPlinState& s, PlineRequest& q) {
  if (!Suppressed()) sharedPolylineInput.readout = -1;
  Lblsinit();
  if (SnapRotated()) lblsetti(2, kPolylineInputLabelRotatedArea, SavevarSelAreaRotated());
  lblson1();
  wrtmsgi(kMsgRectSecond, true);
  Cursor().ref_point = s.firstPt;
  if (SnapRotated() && SavevarSelAreaRotated())
    drag_mode = kDragRotatedBox;
  else
    Cursor().rubber_box = 1;
  return AskPointPolylineInput(s, q.pick_mode);
}

int32_t ShowBoundary(GetPlinState& s, PlineRequest& q) {
  RestoreCallerLabels(s);
  lblsetti(1, kPolylineInputLabelRect, InMode(q) == 1);
  lblsetti(2, kLabelBoundary, InMode(q) == 2);
  lblsetti(5, kPolylineInputLabelLayerSearch, SavevarLayerSearch());
  if (q.closing_keys) lblsetti(7, kPolylineInputLabelFilled, *q.filled != 0);
  CallerKeyLabels(q, s);
  lblson(false);
  wrtmsgi(kMsgBoundaryPoint, true);
  return AskPointPolylineInput(s, 0);
}

// ---- keys ----------------------------------------------------------------------------------

// Keys 1 and 2 before the first vertex: the rectangle and boundary modes.
bool ModeKey(GetPlinState& s, PlineRequest& q, int32_t f) {
  if (s.count != 0) return false;
  const uint8_t was = InMode(q);
  if (f == 1 && q.rect_key) {
    if (InMode(q) == 1) {
      *q.input_mode = 0;
      s.subState = kPlinVertex;
    } else {
      *q.input_mode = 1;
      s.subState = kPlinRectFirst;
    }
  } else if (f == 2 && q.boundary_key) {
    if (InMode(q) == 2) {
      *q.input_mode = 0;
      s.subState = kPlinVertex;
    } else {
      *q.input_mode = 2;
      s.subState = kPlinBoundary;
    }
  } else {
    return false;
  }
  // Back to vertices, the chains close as the user had chosen before the
  // rectangles and boundaries closed them.
  int8_t& before = sharedPolylineInput.closedBeforeMode;
  if (was == 0) {
    before = *q.closed != 0 ? 1 : 0;
  } else if (InMode(q) == 0 && before >= 0) {
    *q.closed = static_cast<uint8_t>(before);
    before = -1;
  }
  RefreshShared(q, s);
  return true;
}

bool FilledKey(PlineRequest& q, int32_t f) {
  if (f != 7 || !q.closing_keys || !ClosedPolylineInput(q)) return false;
  bool on = *q.filled != 0;
  msgtoggle(on, kPolylineInputMsgFilledOn, kPolylineInputMsgFilledOff);
  *q.filled = on ? 1 : 0;
  return true;
}

// Keys 10, 11, 12 of the caller before the first vertex, and key 12 when
// the voids command draws: true when handled.
bool CallerKey(GetPlinState& s, PlineRequest& q, int32_t f) {
  if (q.caller_keys && s.count == 0) {
    if (f == 10) {
      s.subState = kPlinVoids;
      return true;
    }
    if (f == 11) {
      s.subState = kPlinEditor;
      return true;
    }
    if (f == 12) {
      s.returnSub = s.subState;
      s.subState = kPlinSegFlags;
      s.segSelMode = 2;
      return true;
    }
  }
  if (f == 12 && lbl_key_code(12) == kPolylineInputLabelDrawVoids && SavevarVoidsDraw()) {
    Redraw(s, q, 0);
    q.key_code = kKeyDrawVoids;
    q.key_number = 12;
    plin_clear(*q.first_vertex, *q.last_vertex, s);
    SetSavevarVoidsDraw(false);
    q.result = kPlinKey;
    s.subState = kPlinDone;
    return true;
  }
  return false;
}

// An unhandled key: to the global escape, or back to the caller.
void OtherKey(GetPlinState& s, PlineRequest& q, int32_t code, int32_t returnSub) {
  const bool toCaller = q.fkeys_to_caller && code >= kKeyF1 && code <= kKeyExitCode;
  if (q.escape_keys && !toCaller) {
    s.escKey = code;
    s.returnSub = returnSub;
    s.subState = kPlinEscape;
  } else {
    ReturnKey(s, q, code);
  }
}

void ShowReadoutNow(const GetPlinState& s, const PlineRequest& q) {
  if (sharedPolylineInput.readout == 0 || s.count == 0) return;
  const point c = cursor_point;
  double len = std::hypot(c.x - s.lastPt.x, c.y - s.lastPt.y) + sharedPolylineInput.length;
  if (s.count > 2 && ClosedPolylineInput(q)) len += std::hypot(c.x - s.firstPt.x, c.y - s.firstPt.y);
  plin_readout_show(len);
}

void VertexKey(GetPlinState& s, PlineRequest& q, int32_t code) {
  const int32_t f = FnKeyConv(code);
  const int32_t n = s.count;
  if (f == 1 && n > 0 && q.arc_keys) {
    s.subState = kPlinCentre;
  } else if (ModeKey(s, q, f)) {
  } else if (f == 3 && n == 0 && q.curves_key) {
    s.subState = kPlinCurves;
  } else if (f == 2 && n > 0 && q.arc_keys) {
    s.subState = kPlin3ptEnd;
  } else if (f == 3 && n > 1 && q.arc_keys) {
    s.subState = kPlinTangent;
  } else if (f == 5 && q.closing_keys) {
    Redraw(s, q, 0);
    bool on = ClosedPolylineInput(q);
    msgtoggle(on, kPolylineInputMsgClosedOn, kPolylineInputMsgClosedOff);
    *q.closed = on ? 1 : 0;
    Redraw(s, q, 1);
    RefreshShared(q, s);
    ShowReadoutNow(s, q);
  } else if (FilledKey(q, f)) {
  } else if (CallerKey(s, q, f)) {
  } else if (f == 4 || f == 19 || (f >= (q.closing_keys ? 7 : 6) && f <= 16)) {
    ReturnKey(s, q, code);
  } else if (f == 17 && n > 1) {
    plin_undolast(*q.first_vertex, *q.last_vertex, s, q.draw_building != 0, ClosedPolylineInput(q));
    point p;
    if (LastPoint(q, p)) s.lastPt = p;
    SetAnchor(s, s.lastPt);
  } else if (f == 18 && n >= 2) {
    ClearChain(s, q);
    s.subState = kPlinVertex;
  } else if (code == kKeyExitCode) {
    if (n < 2) {
      ClearChain(s, q);
      ReturnKey(s, q, code);
      return;
    }
    if (ClosedPolylineInput(q)) {
      PvertRecord first, last;
      if (polyvert_get(first, *q.first_vertex, *q.first_vertex) &&
          polyvert_get(last, *q.last_vertex, *q.first_vertex) &&
          !eq_lgl_addr(first.addr, last.addr) && samepnt2(first.pnt, last.pnt, kSameEnds)) {
        Redraw(s, q, 0);
        PvertRecord gone = last;
        polyvert_del(gone, *q.first_vertex, *q.last_vertex);
        s.count -= 1;
      }
    }
    if (q.erase_on_finish) Redraw(s, q, 0);
    FinishPolylineInput(s, q, kPlinFinished);
  } else {
    if (q.escape_keys) {
      s.escKey = code;
      s.returnSub = kPlinVertex;
      s.subState = kPlinEscape;
    } else {
      ReturnKey(s, q, code);
    }
  }
}

void VertexPoint(GetPlinState& s, PlineRequest& q, point p) {
  Redraw(s, q, 0);
  if (!polyvert_addpnt(p, *q.first_vertex, *q.last_vertex, false)) {
    Redraw(s, q, 1);
    return;
  }
  s.count += 1;
  if (s.count == 1) s.firstPt = p;
  Redraw(s, q, 1);
  point last;
  if (LastPoint(q, last)) s.lastPt = last;
  SetAnchor(s, s.lastPt);
}

void RectKey(GetPlinState& s, PlineRequest& q, int32_t code) {
  const int32_t f = FnKeyConv(code);
  if (ModeKey(s, q, f) || FilledKey(q, f) || CallerKey(s, q, f)) return;
  if (code == kKeyExitCode) {
    ClearChain(s, q);
    ReturnKey(s, q, code);
    return;
  }
  OtherKey(s, q, code, kPlinRectFirst);
}

void RectSecondKey(GetPlinState& s, PlineRequest& q, int32_t code) {
  if (code == kKeyF1 + 1 && SnapRotated()) {
    SetSavevarSelAreaRotated(!SavevarSelAreaRotated());
    return;
  }
  if (code == kKeyExitCode) {
    s.subState = kPlinRectFirst;
    return;
  }
  OtherKey(s, q, code, kPlinRectSecond);
}

void RectPoint(GetPlinState& s, PlineRequest& q, point v) {
  point c[4];
  plin_rect_corners(s.firstPt, v, SnapRotated() && SavevarSelAreaRotated(), Cursor().snap_rotation.angle, c);
  // A new rectangle replaces whatever chain the caller handed in.
  if (!isnil(*q.first_vertex)) ClearChain(s, q);
  for (const point& p : c) {
    if (!polyvert_addpnt(p, *q.first_vertex, *q.last_vertex, false)) {
      plin_clear(*q.first_vertex, *q.last_vertex, s);
      return;
    }
    s.count += 1;
  }
  *q.closed = 1;
  s.firstPt = c[0];
  s.lastPt = c[3];
  RefreshShared(q, s);
  Redraw(s, q, 1);
  FinishPolylineInput(s, q, kPlinFinished);
}

void BoundaryKey(GetPlinState& s, PlineRequest& q, int32_t code) {
  const int32_t f = FnKeyConv(code);
  if (code == kKeyExitCode) {
    ClearChain(s, q);
    ReturnKey(s, q, code);
    return;
  }
  if (ModeKey(s, q, f)) return;
  if (f == 5) {
    bool on = SavevarLayerSearch();
    msgtoggle(on, kPolylineInputMsgLayerSearchOn, kPolylineInputMsgLayerSearchOff);
    SetSavevarLayerSearch(on);
    lbl_refresh_toggles();
    return;
  }
  if (FilledKey(q, f) || CallerKey(s, q, f)) return;
  OtherKey(s, q, code, kPlinBoundary);
}

void BoundaryPoint(GetPlinState& s, PlineRequest& q, point p) {
  constexpr int32_t kMsgTooSmall = 3634, kMsgNothing = 3635, kMsgEmpty = 5061, kMsgBreak = 3636;
  ShowBusyCursor(true);
  ModeRecord& m = s.iterMode;
  mode_init(m);
  mode_lyr(m, SavevarLayerSearch() ? kWalkLayersOn : kWalkLayer);
  for (int32_t kind : {kEntLine, kEntLine3D, kEntArc, kEntCircle, kEntPolyline, kEntPolygon, kEntSlab})
    mode_enttype(m, kind);
  if (!isnil(*q.first_vertex)) ClearChain(s, q);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  const int32_t r = bnd_trace_retry(p, *q.first_vertex, *q.last_vertex, m);
  if (r < 1) {
    q.result = kPlinKey;
    const int32_t msg = r == kBndTooSmall ? kMsgTooSmall : r == kBndNothing ? kMsgNothing
                        : r == kBndEmpty ? kMsgEmpty : r == kBndBreak ? kMsgBreak : 0;
    if (msg) wrterri(msg, true);
  }
  UndoEndNested(undo, token);
  if (r == kBndFound) {
    s.count = polyvert_count(*q.first_vertex);
    *q.closed = 1;
    RefreshShared(q, s);
    Redraw(s, q, 1);
    FinishPolylineInput(s, q, kPlinFinished);
  }
  ShowBusyCursor(false);
}

// ---- entry and the state procedure ---------------------------------------------------------

void EnterPolylineInput(GetPlinState& s, PlineRequest& q) {
  s.refFlag = 1;
  s.count = 0;
  lbl_save(s.labels);
  SaveCaption(s);
  s.segSelMode = 2;
  s.arcDir = 1;
  if (*q.start_new) {
    *q.first_vertex = NilAddr();
    *q.last_vertex = NilAddr();
    *q.start_new = 0;
    s.subState = StartSub(q);
    s.undoToken = 0;
    CopyShared(q);
    return;
  }
  PvertRecord v;
  if (!polyvert_get(v, *q.first_vertex, *q.first_vertex)) {
    s.subState = StartSub(q);
    return;
  }
  s.firstPt = v.pnt;
  point last;
  if (LastPoint(q, last)) {
    s.lastPt = last;
    Cursor().ref_point = last;
  }
  s.count = polyvert_count(*q.first_vertex);
  plin_draw(1, *q.first_vertex, *q.last_vertex, false, q.draw_building != 0);
  const uint8_t m = InMode(q);
  if (m == 1) {
    s.subState = kPlinRectSecond;
  } else if (m == 2) {
    s.subState = kPlinBoundary;
  } else if (q.resumable && m != 0) {
    s.subState = m;
    if ((m == kPlin3ptOnArc || m == kPlinCentreEnd) && q.saved_point) s.aux1 = *q.saved_point;
  } else {
    s.subState = kPlinVertex;
  }
}

void InputPolylineInput(GetPlinState& s, PlineRequest& q) {
  s.refFlag = 1;
  const PointRequest req = s.pick;
  const bool isPoint = req.kind == 0;
  point p{req.point[0], req.point[1], req.point[2]};
  // A point that is not finite (from a macro) is no input at all.
  const bool bad = isPoint && !FinitePolylineInput(p);
  switch (s.subState) {
    case kPlinVertex:
      if (bad) break;
      SetSavevarOrthoMode(s.savedOrtho != 0);
      if (isPoint) VertexPoint(s, q, p);
      else VertexKey(s, q, req.key);
      break;
    case kPlinEscape:
      if (IsDisplayKey(s.escKey)) {
        Redraw(s, q, 1);
        // The hatch command's origin marker went with the picture.
        hatch_origin_marker_redraw();
      }
      s.refFlag = s.escKey != 534 ? 1 : 0;
      s.subState = s.returnSub;
      break;
    case kPlin3ptEnd:
    case kPlin3ptOnArc:
    case kPlinCentre:
    case kPlinCentreEnd:
    case kPlinTangent:
      if (bad) break;
      plin_arc_input(s, q, isPoint, p, req.key);
      break;
    case kPlinRectFirst:
      if (bad) break;
      if (isPoint) {
        s.firstPt = p;
        s.subState = kPlinRectSecond;
      } else {
        RectKey(s, q, req.key);
      }
      break;
    case kPlinRectSecond:
      if (bad) break;
      Cursor().rubber_box = 0;
      if (isPoint) RectPoint(s, q, p);
      else RectSecondKey(s, q, req.key);
      break;
    case kPlinBoundary:
      if (bad) break;
      if (isPoint) BoundaryPoint(s, q, p);
      else BoundaryKey(s, q, req.key);
      break;
    case kPlinVoids:
    case kPlinEditor:
      s.subState = StartSub(q);
      break;
    case kPlinCurves:
      s.subState = kPlinVertex;
      break;
    case kPlinSegFlags:
      plin_segflags_input(s);
      break;
    default:
      break;
  }
}

int32_t ShowPolylineInput(GetPlinState& s, PlineRequest& q) {
  plin_readout_mode(s.count);
  Cursor().rubber_line = 0;
  if (pline_drag_data == &s.drag) pline_drag_data = nullptr;
  drag_mode = 0;
  int32_t next = kResultWait;
  switch (s.subState) {
    case kPlinVertex:
      return ShowVertex(s, q);
    case kPlinEscape:
      callGlobalesc(s.escKey, &s.request.escape, &next);
      return next;
    case kPlin3ptEnd:
    case kPlin3ptOnArc:
    case kPlinCentre:
    case kPlinCentreEnd:
    case kPlinTangent:
      next = plin_arc_prompt(s, q);
      if (s.subState == kPlinDone) break;
      return next;
    case kPlinRectFirst:
      return ShowRectFirst(s, q);
    case kPlinRectSecond:
      return ShowRectSecond(s, q);
    case kPlinVoids:
      callMenu5015(&next);
      return next;
    case kPlinEditor:
      callMenu18(&s.pick, &next);
      return next;
    case kPlinBoundary:
      return ShowBoundary(s, q);
    case kPlinCurves:
      menuCurves(&next, &s.request.curves, 1, Savevar.bytes + kSavevarPlineFilled, q.closed);
      s.request.curves.pickMode = 4;
      return next;
    case kPlinSegFlags:
      return plin_segflags_prompt(s, q);
    default:
      break;
  }
  Cursor().rubber_box = 0;
  EndLengthReadout();
  return kResultDone;
}

// The request must name every byte and anchor the state writes.
bool RequestUsable(const PlineRequest& q) {
  return q.start_new && q.closed && q.first_vertex && q.last_vertex && q.filled && q.input_mode;
}

}  // namespace

// ---- chain helpers ------------------------------------------------------------------------------

bool polyvert_addpnt(point p, lgl_addr& first, lgl_addr& last, bool draw) {
  if (!polyvert_addstraight(p, first, last)) return false;
  if (draw) plin_draw(1, first, last, false, true);
  return true;
}

void plin_draw(int32_t mode, lgl_addr first, lgl_addr last, bool closed, bool draw) {
  if (!draw || isnil(first)) return;
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  EntPolyline pl = e.pline;
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = closed ? 1 : 0;
  e.pline = pl;
  EntProps props = StateRec.props;
  const CursorGlobals& g = Cursor();
  if (g.preview_colour > 0) props.color = g.preview_colour;
  if (g.preview_ltype > 0) props.ltype = g.preview_ltype;
  if (g.preview_spacing > 1e-12) props.spacing = g.preview_spacing;
  ent_setprops(props, e);
  ent_draw_dl(e, mode, false);
  double len = 0.0;
  PvertWalk walk(ActiveAddrSpace(), first);
  PvertRecord v;
  while (walk.Next(v)) {
    if (v.isLast && !closed) break;
    EntRecord seg;
    polyvert2ent(v, seg);
    len += seg.kind == kEntArc ? seg.circle.radius * (seg.circle.endang - seg.circle.startang)
                               : std::hypot(v.nextPnt.x - v.pnt.x, v.nextPnt.y - v.pnt.y);
  }
  sharedPolylineInput.length = len;
}

void plin_clear(lgl_addr& first, lgl_addr& last, GetPlinState& s) {
  polyvert_delall(ActiveAddrSpace(), first, last);
  first = NilAddr();
  last = NilAddr();
  s.count = 0;
}

void plin_undolast(lgl_addr& first, lgl_addr& last, GetPlinState& s, bool draw, bool closed) {
  if (isnil(first)) return;
  plin_draw(0, first, last, closed && s.count > 1, draw);
  PvertRecord v;
  if (polyvert_get(v, last, first) && polyvert_del(v, first, last)) {
    s.count -= 1;
    PvertRecord tail;
    if (polyvert_get(tail, last, first) && tail.shape != kPvertStraight) {
      tail.shape = kPvertStraight;
      tail.bulge = 0.0;
      polyvert_update(tail);
    }
  }
  plin_draw(1, first, last, closed && s.count > 1, draw);
}

int32_t plin_readout_mode(int32_t count) {
  int32_t m;
  if (count <= 0) sharedPolylineInput.length = 0.0;
  if (count <= 0 || Suppressed())
    m = 0;
  else if ((sharedPolylineInput.closed || sharedPolylineInput.modeNotZero) && count > 1)
    m = -1;
  else
    m = 1;
  sharedPolylineInput.readout = m;
  Cursor().options.readout_mode = m;
  return m;
}

int32_t plin_readout_mode_get() { return sharedPolylineInput.readout; }
double plin_accumulated_length() { return sharedPolylineInput.length; }

void plin_readout_show(double length) {
  std::string text;
  cvdisst_r(text, kShortMax, length);
  // Shown in the Z base's field, so under a caption that says what it is.
  Displays().CoordinateFieldCaptioned(5, msg_get(kMsgRunningLength), text);
  sharedPolylineInput.lengthShown = true;
}

int32_t getplin_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(GetPlinState));
    return kResultDone;
  }
  GetPlinState& s = *static_cast<GetPlinState*>(*record);
  PlineRequest* req = args ? static_cast<PlineRequest*>(*args) : nullptr;
  if (!req) return kResultDone;
  PlineRequest& q = *req;
  if (!RequestUsable(q)) {
    // A macro's request without its anchors or option bytes: nothing can
    // be built or written, the chain counts as lost.
    FinishPolylineInput(s, q, kPlinLost);
    return kResultDone;
  }
  switch (action) {
    case kActionEnter:
      EnterPolylineInput(s, q);
      break;
    case kActionCancel:
      s.subState = kPlinDone;
      EndLengthReadout();
      Cursor().rubber_line = 0;
      Cursor().rubber_box = 0;
      if (pline_drag_data == &s.drag) pline_drag_data = nullptr;
      drag_mode = 0;
      return kResultDone;
    default:
      InputPolylineInput(s, q);
      break;
  }
  return ShowPolylineInput(s, q);
}

bool plin_store_pline(lgl_addr& first, lgl_addr& last) {
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  EntPolyline p = pl.pline;
  p.vfirst = first;
  p.vlast = last;
  const bool closed = SavevarPlineClosed();
  p.closed = closed ? 1 : 0;
  p.plflag2 = closed && SavevarPlineFilled() ? 1 : 0;
  p.z1 = SavevarZBase();
  p.z2 = SavevarZHeight();
  pl.pline = p;
  mat4 inverse;
  setident(inverse);
  mat_invert(view_matrix, inverse);
  pl.matrix = inverse;
  ent_set_knockout(pl, SavevarKnockoutNew() ? (SavevarKnockoutBorder() ? 2 : 1) : 0);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  const bool stored = ent_add2lyr(pl, StateRec.props, layer);
  if (stored) {
    ent_draw_dl(pl, 1, false);
    if (SvAutoArticle()) SetEntCurrArticle(pl);
  } else {
    polyvert_delall(ActiveAddrSpace(), first, last);
  }
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  first = NilAddr();
  last = NilAddr();
  return stored;
}

void RegisterPolylineInputStates() {
  RegisterStateProc(kMenuPlineInput, &getplin_state);
  plin_register_drags();
}

}  // namespace krvn

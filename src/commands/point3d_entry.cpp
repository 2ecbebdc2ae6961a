#include "commands/point3d_entry.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "commands/status_displays.h"
#include "commands/value_entry.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/export_registry.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

bool g_entry_on = false;
Point3DRecord* g_running = nullptr;  // the record whose labels and context are in use
point g_last_view_point{0.0, 0.0, 0.0};

// Drag mode -1 draws with the XOR pen.
constexpr int32_t kTripodDrawMode = -1;
constexpr int32_t kColourX = 2;
constexpr int32_t kColourY = 4;
constexpr int32_t kColourZ = 3;

// Style of the typed state: the first of its three states.
constexpr int32_t kFirstTypedState[kInputStyles3D] = {2, 5, 8, 11, 14, 17};

struct TypedState {
  int32_t prompt;  // positive: first message file; negative: second
  bool angle;
};
// States 2..19.
constexpr TypedState kTyped[18] = {
    {974, false},  {975, false},  {-646, false},  // relative cartesian
    {976, false},  {977, false},  {-647, false},  // absolute cartesian
    {-648, false}, {-649, true},  {-650, false},  // relative cylindrical
    {-651, false}, {-652, true},  {-653, false},  // absolute cylindrical
    {-654, false}, {-655, true},  {-656, true},   // relative spherical
    {-657, false}, {-658, true},  {-659, true},   // absolute spherical
};

bool IsTyped(int32_t state) { return state >= 2 && state <= 19; }

// The value a typed state asks for.
double& TypedValue(Point3DRecord& r, int32_t state) {
  switch ((state - 2) % 3) {
    case 0: return state <= 7 ? r.x : r.radius;
    case 1: return state <= 7 ? r.y : r.angle1;
    default: return state <= 13 ? r.z : r.angle2;
  }
}

point Add(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }

void Prompt(int32_t n) {
  if (n > 0)
    wrtmsgi(n, true);
  else
    ShowMsgNo(-n);
}

// Every way out puts back what the entry changed for its run.
void Leave(Point3DRecord& r) {
  SetSvEntry3DActive(0);
  SetSavevarOrthoMode(r.savedOrtho != 0);
  g_entry_on = false;
  if (g_running == &r) g_running = nullptr;
}

void CallerPoint(PointRequest* caller, point p) {
  if (!caller) return;
  caller->point[0] = p.x;
  caller->point[1] = p.y;
  caller->point[2] = p.z;
}

point PickedPoint(const PointRequest& pick) { return point{pick.point[0], pick.point[1], pick.point[2]}; }

void TypedResult(Point3DRecord& r, PointRequest* caller, bool fromBase, bool newReference) {
  const point offset{r.x, r.y, r.z};
  const point result = Add(fromBase ? r.base : SavevarFixedRefPoint(), offset);
  CallerPoint(caller, result);
  if (newReference) setrefpnt(result);
  if (caller) Point3DFinish(r, *caller);
  r.state = kPoint3DDone;
}

void PickReturned(Point3DRecord& r, PointRequest* caller) {
  g_entry_on = true;
  const uint8_t kind = r.pick.kind;
  const int32_t resume = std::exchange(r.resumeState, 0);
  if (kind == 2 && resume != 0) {
    // Back from the view navigation that took a code during typed entry: the
    // value is asked again holding what was typed. A code that queued keys
    // to start another command leaves it closed for a fresh pick to take them.
    if (!keyqueue_haskeys()) {
      r.state = resume;
      field_str_open_with(ShortStringText(r.resumeText));
    }
    return;
  }
  if (kind == 2) {
    const int32_t key = r.pick.key;
    const int32_t style = SvInputStyle3D();
    if (key == kKeyNextStyle) {
      SetInputStyle3D((style + 1) % kInputStyles3D);
      return;
    }
    if (key == kKeyTypedEntry && style >= 0 && style < kInputStyles3D) {
      r.base = getrefpnt();
      lbl_save(r.callerKeys);
      PutMessageLine(r.callerPrompt, sizeof r.callerPrompt);
      r.state = kFirstTypedState[style];
      return;
    }
    if (caller) {
      caller->kind = 2;
      caller->key = key;
      caller->fnKey = r.pick.fnKey;
      const point p = PickedPoint(r.pick);
      CallerPoint(caller, p);
    }
    r.state = kPoint3DDone;
    return;
  }
  if (kind != 0) return;  // asked again
  point p = PickedPoint(r.pick);
  CallerPoint(caller, p);
  const uint8_t snapped = r.pick.directKeys;
  if (IsParallelViewMode(SvViewMode()) && snapped == 0) {
    // A plain pick in a parallel view lies in the view plane: back to the model.
    g_last_view_point = p;
    mat4 inv;
    mat_invert(view_matrix, inv);
    point q;
    pnt_xform(p, q, inv);
    CallerPoint(caller, q);
  } else {
    pnt_xform(p, g_last_view_point, view_matrix);
  }
  if (caller) Point3DFinish(r, *caller);
  r.state = kPoint3DDone;
}

void Continue(Point3DRecord& r, PointRequest* caller) {
  const int32_t s = r.state;
  if (s == kPoint3DPick) {
    PickReturned(r, caller);
  } else if (s == 4 || s == 7) {
    TypedResult(r, caller, s == 4, s == 4);
  } else if (s == 10 || s == 13) {
    cylind_cart(r.radius, r.angle1, r.z, r.x, r.y, r.z);
    TypedResult(r, caller, s == 10, false);
  } else if (s == 16 || s == 19) {
    sphere_cart(r.radius, r.angle1, r.angle2, r.x, r.y, r.z);
    TypedResult(r, caller, s == 16, false);
  } else if (IsTyped(s)) {
    r.state = s + 1;
  } else {
    r.state = kPoint3DDone;
  }
}

// The request step after actions 0 and 2.
int32_t Request(Point3DRecord& r, PointRequest* caller) {
  g_entry_on = false;
  const int32_t s = r.state;
  int32_t next = 0;
  if (s == kPoint3DPick) {
    g_entry_on = true;
    g_running = &r;
    SetSvEntry3DActive(1);
    pipe_ctx_drag(r.drag);
    if (drag_mode == 0) drag_mode = kDragAxisTripod;
    // A pick standing in for a typed value ends when the navigation does.
    callGetpoint(kPoint3DPickMode, &r.pick, r.resumeState != 0 ? 1 : 0, &next);
    r.pick.directKeys = 1;
    r.pick.callFlag = caller ? caller->callFlag : 0;
    return next;
  }
  if (IsTyped(s)) {
    const TypedState& t = kTyped[s - 2];
    Prompt(t.prompt);
    TypedValue(r, s) = 0.0;
    if (t.angle)
      callGetang(0, &TypedValue(r, s), 0, &r.value, &next);
    else
      callGetDis(0, &TypedValue(r, s), 0, &r.value, &next);
    return next;
  }
  Leave(r);
  return kResultDone;
}

void Enter(Point3DRecord& r) {
  r.state = kPoint3DPick;
  for (int i = 0; i < kInputStyles3D; ++i) {
    std::string label;
    strclr(label, kPoint3DLabelWidth);
    strcati(label, kPoint3DLabelWidth, -(kMsgStyleLabelBase + i));
    PutShortString(r.labels[i], sizeof r.labels[i], label, kPoint3DLabelWidth);
  }
  g_running = &r;
  r.savedOrtho = SavevarOrthoMode() ? 1 : 0;
  SetSavevarOrthoMode(false);
  g_entry_on = true;
}

std::string LabelOf(int32_t style) {
  if (g_running) {
    const uint8_t* s = g_running->labels[style];
    return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], kPoint3DLabelWidth));
  }
  std::string label;
  strcati(label, kPoint3DLabelWidth, -(kMsgStyleLabelBase + style));
  return label;
}

// Part of the label, counted from 1 as the label file's columns are.
std::string Caption(const std::string& label, size_t from, size_t count) {
  if (label.size() < from) return {};
  return TrimBlanks(label.substr(from - 1, count));
}

// The elevation keeps its sign below the reference point, so a readout
// typed back in the spherical style gives the point it was read from.
void ReadoutSphere(point d, double& r, double& a1, double& a2) {
  cart_sphere(d.x, d.y, d.z, r, a1, a2);
  if (d.x * d.x + d.y * d.y > 0.0 && d.z < 0.0) a2 = -a2;
}

// Letter size of the tripod from the window's width in drawing units.
double WindowSize() { return ScreenBox.right - ScreenBox.left; }

PipeCtx& TripodContext() {
  static PipeCtx spare;
  if (g_running) return g_running->drag;
  pipe_ctx_drag(spare);
  return spare;
}

PipePen TripodPen(int32_t colour) {
  EntRecord e{};
  e.ltype = StateRec.props.ltype;
  e.weight = static_cast<uint8_t>(StateRec.props.weight);
  e.spacing = StateRec.props.spacing;
  e.overshoot = StateRec.props.overshoot;
  e.pen = static_cast<uint8_t>(StateRec.props.pen);
  e.winltype = StateRec.props.winltype;
  e.factor = StateRec.props.factor;
  e.color = colour;
  PipePen pen;
  pipe_pen_set(TripodContext(), pen, e);
  return pen;
}

}  // namespace

// ---- the state ------------------------------------------------------------------------------

void Point3DFinish(Point3DRecord& r, PointRequest& caller) {
  caller.kind = 0;
  caller.key = r.pick.key;
  caller.fnKey = r.pick.fnKey;
  r.state = kPoint3DDone;
}

int32_t Point3DState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Point3DRecord);
    return kResultDone;
  }
  auto& r = *static_cast<Point3DRecord*>(*record);
  auto* caller = static_cast<PointRequest*>(*args);
  if (action == kActionCancel) {
    r.state = kPoint3DDone;
    Leave(r);
    return kResultDone;
  }
  if (action == kActionEnter)
    Enter(r);
  else
    Continue(r, caller);
  return Request(r, caller);
}

bool Point3DTyping(const Point3DRecord& r) { return IsTyped(r.state); }

int32_t Point3DTypingLeft(Point3DRecord& r, PointRequest* caller, const std::string& text) {
  r.resumeState = r.state;
  PutShortString(r.resumeText, sizeof r.resumeText, text, 255);
  r.state = kPoint3DPick;
  return Request(r, caller);
}

void Point3DTypingDropped(Point3DRecord& r) { r.resumeState = 0; }

int32_t Point3DTypingEscaped(Point3DRecord& r, PointRequest* caller) {
  r.resumeState = 0;
  r.state = kPoint3DPick;
  lbl_restore(r.callerKeys, true);
  wrtmsg(ShortStringText(r.callerPrompt), true);
  return Request(r, caller);
}

uint8_t getpoint3(uint8_t flag, PointRequest* rec, int32_t* next) {
  menu3dPoint(rec, next);
  if (rec) rec->callFlag = flag;
  return flag;
}

bool Point3DEntryOn() { return g_entry_on; }

const uint8_t (*CoordLabels3D())[kPoint3DLabelWidth + 1] { return g_running ? g_running->labels : nullptr; }

point Point3DLastViewPoint() { return g_last_view_point; }

point getrefpnt() { return Cursor().ref_point; }
void setrefpnt(point p) { Cursor().ref_point = p; }

void SetInputStyle3D(int32_t style) {
  SetSvInputStyle3D(style);
  ShowErrorMsgNo(kMsgStyleChangedBase + style);
}

// ---- the readout ------------------------------------------------------------------------------

std::array<std::string, 4> Point3DReadoutFields(double cursorX, double cursorY) {
  const int32_t style = SvInputStyle3D();
  std::array<std::string, 4> out{" ", " ", " ", " "};
  if (style < 0 || style >= kInputStyles3D) return out;
  const std::string label = LabelOf(style);
  const std::string captions[3] = {Caption(label, 11, 14), Caption(label, 14, 32), Caption(label, 32, 50)};
  const point pos{cursorX, cursorY, SavevarZBase()};
  const point from = SavevarFixedRefOn() ? SavevarFixedRefPoint() : getrefpnt();
  point d{pos.x - from.x, pos.y - from.y, pos.z - from.z};
  if (IsParallelViewMode(SvViewMode())) pnt_xform(d, d, view_matrix);
  const bool sign = SavevarSignedReadout();
  std::string values[3] = {" ", " ", " "};
  if (style <= 1) {
    strcat_sdis(values[0], 255, sign, d.x);
    strcat_sdis(values[1], 255, sign, d.y);
    strcat_sdis(values[2], 255, sign, d.z);
  } else if (style <= 3) {
    double r = 0, a = 0, z = 0;
    cart_cylind(d.x, d.y, d.z, r, a, z);
    strcat_sdis(values[0], 255, sign, r);
    strcat_ang(values[1], 255, false, a);
    strcat_sdis(values[2], 255, sign, z);
  } else {
    double r = 0, a1 = 0, a2 = 0;
    ReadoutSphere(d, r, a1, a2);
    strcat_sdis(values[0], 255, sign, r);
    strcat_ang(values[1], 255, false, a1);
    strcat_ang(values[2], 255, false, a2);
  }
  for (int i = 0; i < 3; ++i) out[static_cast<size_t>(i)] = captions[i] + values[i];
  return out;
}

void Point3DReadout(double cursorX, double cursorY) {
  const std::array<std::string, 4> f = Point3DReadoutFields(cursorX, cursorY);
  for (int32_t i = 0; i < 4; ++i) Displays().CoordinateField(i + 1, f[static_cast<size_t>(i)]);
}

// ---- the tripod -------------------------------------------------------------------------------

void TripodStroke(point a, point b, int32_t colour) {
  mat4 id;
  setident(id);
  pipe_line(TripodContext(), a, b, id, TripodPen(colour), kTripodDrawMode, nullptr);
}

void TripodLetterX(point c, int32_t colour) {
  const double w = 0.0025 * WindowSize(), h = 2.0 * w;
  TripodStroke(point{c.x + w, c.y + h, c.z}, point{c.x - w, c.y - h, c.z}, colour);
  TripodStroke(point{c.x + w, c.y - h, c.z}, point{c.x - w, c.y + h, c.z}, colour);
}

void TripodLetterY(point c, int32_t colour) {
  const double w = 0.0025 * WindowSize(), h = 2.0 * w;
  TripodStroke(c, point{c.x + w, c.y + h, c.z}, colour);
  TripodStroke(c, point{c.x - w, c.y + h, c.z}, colour);
  TripodStroke(c, point{c.x, c.y - h, c.z}, colour);
}

void TripodLetterZ(point c, int32_t colour) {
  const double w = 0.0025 * WindowSize(), h = 2.0 * w;
  TripodStroke(point{c.x - w, c.y + h, c.z}, point{c.x + w, c.y + h, c.z}, colour);
  TripodStroke(point{c.x + w, c.y + h, c.z}, point{c.x - w, c.y - h, c.z}, colour);
  TripodStroke(point{c.x - w, c.y - h, c.z}, point{c.x + w, c.y - h, c.z}, colour);
}

void DrawAxisTripod(point cursor) {
  if (!std::isfinite(cursor.x) || !std::isfinite(cursor.y) || !std::isfinite(cursor.z)) return;
  PipeCtx& c = TripodContext();
  c.nest_depth = 0;
  const double len = 0.035 * WindowSize();
  point o{};
  pnt_xform(point{0.0, 0.0, 0.0}, o, view_matrix);
  mat4 t = view_matrix;
  cattran(t, cursor.x - o.x, cursor.y - o.y, cursor.z - o.z);
  const point ends[3] = {{len, 0.0, 0.0}, {0.0, len, 0.0}, {0.0, 0.0, len}};
  const int32_t colours[3] = {kColourX, kColourY, kColourZ};
  // A drag context draws in plan and takes its points as they come, so the
  // arms are mapped here.
  mat4 id;
  setident(id);
  point from{};
  pnt_xform(point{0.0, 0.0, 0.0}, from, t);
  ++c.nest_depth;
  for (int i = 0; i < 3; ++i) {
    point to{};
    pnt_xform(ends[i], to, t);
    pipe_line(c, from, to, id, TripodPen(colours[i]), kTripodDrawMode, nullptr);
  }
  --c.nest_depth;
  if (!SvDragFeedback()) return;
  point at[3];
  for (int i = 0; i < 3; ++i) pnt_xform(point{ends[i].x * 1.3, ends[i].y * 1.3, ends[i].z * 1.3}, at[i], t);
  TripodLetterX(at[0], kColourX);
  TripodLetterY(at[1], kColourY);
  TripodLetterZ(at[2], kColourZ);
}

void RegisterPoint3DEntry() {
  RegisterStateProc(kMenuPoint3D, &Point3DState);
  set_drag_routine(kDragAxisTripod, [](const point& p, uint8_t) { DrawAxisTripod(p); });
  KRVN_REGISTER_EXPORT("getpoint3", &getpoint3, "uint8_t getpoint3(uint8_t flag, PointRequest* rec, int32_t* next)");
}

}  // namespace krvn

#include "commands/pick_state.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/angle_entry.h"
#include "commands/distance_entry.h"
#include "commands/input_field.h"
#include "commands/point3d_entry.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "commands/value_entry.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/constants.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

uint8_t direct_keys = 0;

namespace {

// The options as a drawing starts with them: digits typed at a point prompt
// open the value entry with the digit, as a user expects.
PickOptions StartingPickOptions() {
  PickOptions o;
  o.digits_start_entry = 1;
  return o;
}
PickOptions g_options = StartingPickOptions();
PickWindowState g_window;
PickServices g_defaultServices;
PickServices* g_services = &g_defaultServices;
// A pick whose typed value a code took over ended when the view navigation
// that took the code came back having started nothing else: the pick its
// caller asks next in the same place gets the value back.
struct TypedValueForCaller {
  bool pending = false;
  const PickStateRecord* record = nullptr;  // where the pick that ended stood
  int32_t callerMenu = 0;
  int32_t subMode = 0;
  double distance = 0.0;
  double angle = 0.0;
  point origin{};
  std::string text;  // the field as the user left it
};
TypedValueForCaller g_forCaller;

void ResetPickState() {
  direct_keys = 0;
  g_options = StartingPickOptions();
  g_window = PickWindowState{};
  g_services = &g_defaultServices;
  g_forCaller = TypedValueForCaller{};
}
KRVN_GLOBAL_RESET(&ResetPickState);

// Views listed on the function keys at a time.
constexpr int kViewKeys = 10;
// Bounds every walk of the saved-view chain, so a damaged chain cannot hang it.
constexpr int kViewWalkLimit = 100000;
// The name typed for a link is padded to the short view name's width.
constexpr int32_t kLinkNameLen = 8;
constexpr double kSamePointTol = 1e-12;

DrawingSurface* Window() { return ActiveSurface(); }

point RequestPoint(const PointRequest& req) { return point{req.point[0], req.point[1], req.point[2]}; }
void SetRequestPoint(PointRequest& req, const point& p) {
  req.point[0] = p.x;
  req.point[1] = p.y;
  req.point[2] = p.z;
}

// The event of the own record, unpacked, so its point can be passed on.
struct PickEvent {
  uint8_t kind;
  int32_t value;
  point pt;
  int32_t code;
};

PickEvent Event(const PickStateRecord& r) {
  DrawAreaInput in;
  std::memcpy(&in, &r.Request.head, sizeof in);
  PickEvent ev;
  ev.kind = in.kind;
  ev.value = in.value;
  std::memcpy(&ev.pt, reinterpret_cast<const uint8_t*>(&in) + offsetof(DrawAreaInput, pt), sizeof ev.pt);
  ev.code = in.code;
  return ev;
}

void SetInputHappened(uint8_t v) {
  if (DrawingSurface* w = Window()) w->input_happened = v;
}

bool InSecondView() { return ThePickServices().CursorInSecondView(); }

// The snap angle in force: the commands' rotated snap, else the current
// layer's snap angle when typed angles follow the layer.
bool SnapAngle(double& angle) {
  const SnapRotation s = Cursor().snap_rotation;
  if (s.active) {
    angle = s.angle;
    return true;
  }
  if (PickOpts().snap_relative && !isnil(SavevarCurrentLayer())) {
    LyrRecord l;
    if (lyr_get(SavevarCurrentLayer(), l)) {
      angle = l.sreal;
      return true;
    }
  }
  angle = 0.0;
  return false;
}

double Direction(const point& from, const point& to) { return std::atan2(to.y - from.y, to.x - from.x); }

void SetSnapMatrices(PickStateRecord& r, double angle) {
  setrotate(r.SnapMat, angle, 2);
  setrotate(r.SnapInv, -angle, 2);
}

point Turn(const point& p, const mat4& m) {
  point out;
  pnt_xform(p, out, m);
  return out;
}

void SaveLabels(PickStateRecord& r) {
  if (r.LabelsSaved) return;
  lbl_save(r.Labels);
  PutMessageLine(r.SavedPrompt, sizeof r.SavedPrompt);
  r.LabelsSaved = 1;
}

// The menu of the state that asked for the pick on top of the stack.
int32_t CallerMenu() {
  int32_t menu = 0;
  int32_t offset = 0;
  return mstate_frame_below(1, menu, offset) ? menu : 0;
}

// Typed entry proper, whose values the pick's record holds alone; the snap
// popup's follow-ups also hang on the point the popup picked.
bool PlainTypedEntry(int32_t m) {
  return (m >= kPickPolarAnchorDistance && m <= kPickAbsoluteY) || m == kPickCursorDistance;
}

void RestoreLabels(PickStateRecord& r) {
  if (!r.LabelsSaved) return;
  lbl_restore(r.Labels, true);
  r.LabelsSaved = 0;
}

void SetAnchors(const point& p) {
  if (DrawingSurface* w = Window()) {
    w->ctrl_anchor = p;
    w->ctrl_anchor2 = p;
  }
}

// A point entered becomes the anchor of relative input and the reference
// point the marker shows.
void TakeAsLastPoint(const point& p) {
  SetAnchors(p);
  Cursor().ref_point = p;
}

point Anchor() {
  const DrawingSurface* w = Window();
  return w ? w->ctrl_anchor : point{0.0, 0.0, 0.0};
}

// ---- ending -----------------------------------------------------------------------------------

void ReturnKey(PickStateRecord& r, PointRequest& req, int32_t key, const point& at) {
  req.kind = 2;
  req.key = key;
  SetRequestPoint(req, at);
  r.SubMode = kPickFinished;
}

void ReturnPoint(PickStateRecord& r, PointRequest& req, const point& p) {
  req.kind = 0;
  SetRequestPoint(req, p);
  r.SubMode = kPickFinished;
}

void pick_finish(PickStateRecord& r, PointRequest& req) {
  r.SubMode = kPickFinished;
  req.kind = 0;
  if (!InSecondView()) TakeAsLastPoint(RequestPoint(req));
  RestoreLabels(r);
}

int32_t Finish(PickStateRecord& r, PointRequest* req) {
  if (req && PickOpts().coords_shown && req->kind == 0) ThePickServices().ShowCoords(RequestPoint(*req));
  preview_clear();
  direct_keys = r.SavedDirectKeys;
  keyqueue_endcomment(r.Comment);
  if (req && !(req->directKeys == 1 && r.SavedDirectKeys)) {
    req->point[2] = SavevarZBase();
    cursor_point_raw.z = SavevarZBase();
  }
  PickWindow().last_pick_snapped = r.Snapped;
  PickWindow().symbol_browser_clicks = r.SavedSymbolClicks;
  RestoreLabels(r);
  return kResultDone;
}

// ---- object snap ------------------------------------------------------------------------------

bool pick_objsnap(PickStateRecord& r, PointRequest& req, int32_t mode) {
  DrawingSurface* w = Window();
  if (!w || w->last_mouse.x == -1.0 || w->last_mouse.y == -1.0) return false;
  cursor_snap();
  point p = w->last_mouse;
  PickServices& s = ThePickServices();
  const bool found = s.CursorInSecondView() ? s.SecondViewSnap(p) : s.ObjSnapAt(p, 1, mode);
  if (!found) return false;
  r.Snapped = 1;
  req.directKeys = 1;
  ReturnPoint(r, req, p);
  cursor_point_raw = p;
  w->input_happened = 2;
  return true;
}

// ---- saved views on the function keys ----------------------------------------------------------

// Fills the ten view keys from the list position and tells whether a next
// page exists.
void ViewPageFill(PickStateRecord& r) {
  for (lgl_addr& a : r.ViewKeys) a = lgl_addr{0, 0};
  ViewRecord v;
  lgl_addr at = r.ViewListPos;
  int n = 0;
  for (int guard = 0; !isnil(at) && guard < kViewWalkLimit && view_get(v, at); ++guard) {
    if (n < kViewKeys)
      r.ViewKeys[n] = at;
    else
      break;
    ++n;
    at = v.next;
  }
  r.ViewNextPage = (n == kViewKeys && !isnil(at)) ? 1 : 0;
}

void ViewListStart(PickStateRecord& r) {
  r.ViewListPos = view_first();
  r.ViewPrevPage = 0;
  ViewPageFill(r);
}

void ViewPageMove(PickStateRecord& r, bool forward) {
  ViewRecord v;
  lgl_addr at = r.ViewListPos;
  for (int i = 0; i < kViewKeys && !isnil(at) && view_get(v, at); ++i) {
    const lgl_addr step = forward ? v.next : v.prev;
    if (isnil(step)) break;
    at = step;
  }
  r.ViewListPos = at;
  ViewRecord first;
  r.ViewPrevPage = view_get(first, at) && !isnil(first.prev) ? 1 : 0;
  ViewPageFill(r);
}

void ViewKeysShow(const PickStateRecord& r) {
  ViewRecord v;
  for (int k = 0; k < kViewKeys; ++k) {
    const lgl_addr a = r.ViewKeys[k];
    if (!isnil(a) && view_get(v, a)) Lblset(k + 1, ViewName(v), ViewName(v));
  }
}

// Replaces the entity's view links by one naming the view.
bool LinkEntity(EntRecord& e, const std::string& name) {
  AtrRecord a;
  for (int guard = 0; guard < kViewWalkLimit && atr_find(e.atrfirst, kLinkViewAtr, a); ++guard) atr_delent(a, e);
  atr_init(a, kAtrString);
  SetAtrName(a, kLinkViewAtr);
  SetAtrString(a, name);
  if (!atr_link2ent(a, e)) return false;
  return ent_update(e);
}

// An entity that names a saved view shows it; true when the entity had such a link.
bool ShowLinkedView(const EntRecord& e) {
  AtrRecord a;
  if (!atr_find(e.atrfirst, kLinkViewAtr, a)) return false;
  ViewRecord v;
  if (!view_findbyname(AtrString(a), v)) return false;
  view_display(v, true, true);
  return true;
}

// ---- the value asks ------------------------------------------------------------------------------

int32_t AskDistance(PickStateRecord& r, int32_t prompt, double* value) {
  int32_t next = 13;
  callGetDis(prompt, value, 0, &r.Sub.dis, &next);
  return next;
}

int32_t AskAngle(PickStateRecord& r, int32_t prompt, double* value) {
  int32_t next = 15;
  callGetang(prompt, value, 0, &r.Sub.dis, &next);
  return next;
}

int32_t AskValue(PickStateRecord& r) {
  preview_clear_keep();
  switch (r.SubMode) {
    case kPickPolarAnchorDistance: return AskDistance(r, kMsgTypedDistanceAnchor, &r.Distance);
    case kPickPolarAnchorAngle: return AskAngle(r, kMsgTypedAngleAnchor, &r.Angle);
    case kPickPolarOriginDistance: return AskDistance(r, kMsgTypedDistanceOrigin, &r.Distance);
    case kPickPolarOriginAngle: return AskAngle(r, kMsgTypedAngleOrigin, &r.Angle);
    case kPickOffsetX: return AskDistance(r, kMsgTypedXOffset, &r.Distance);
    case kPickOffsetY: return AskDistance(r, kMsgTypedYOffset, &r.Angle);
    case kPickAbsoluteX: return AskDistance(r, kMsgTypedX, &r.Distance);
    case kPickAbsoluteY: return AskDistance(r, kMsgTypedY, &r.Angle);
    case kPickCursorDistance:
      // The window keeps the cursor direction still while the distance is typed.
      PickWindow().navigation_key = 0;
      return AskDistance(r, kMsgTypedDistanceAnchor, &r.Distance);
    case kPickSnapDistance: return AskDistance(r, kMsgTypedDistanceAnchor, &r.Distance);
    case kPickSnapX:
    case kPickSnapXY_X: return AskDistance(r, kMsgSnapXOffset, &r.Distance);
    case kPickSnapY:
    case kPickSnapXY_Y: return AskDistance(r, kMsgSnapYOffset, &r.Distance);
    case kPickSnapAngle: return AskAngle(r, kMsgTypedAngleOrigin, &r.Angle);
    case kPickSnapAngleDistance: return AskDistance(r, kMsgTypedDistanceAnchor, &r.Distance);
    case kPickSnapFromPoint: return AskDistance(r, kMsgSnapDistance, &r.Distance);
    default: return kResultWait;
  }
}

int32_t AskNavigation(PickStateRecord& r, const PointRequest& req) {
  if (!(req.key == 515 && PickOpts().typed_entry_mode == 4)) preview_clear();
  direct_keys = 0;
  PickWindow().navigation_key = 1;
  int32_t next = kMenuViewNavigation;
  callGlobalesc(req.key, &r.Sub.value, &next);
  return next;
}

int32_t AskLinkView(PickStateRecord& r) {
  Lblsinit();
  ViewKeysShow(r);
  Lblseti(kExitKey, kLabelLinkViewExit);
  lblson1();
  wrtlvli(kLabelLinkViewLevel);
  wrtmsgi(kMsgLinkViewPrompt, false);
  r.ViewName[0] = 0;
  int32_t next = kMenuFieldString;
  callDgetstr132(r.ViewName, kLinkNameLen, &r.Sub.field, &next);
  return next;
}

int32_t AskSelSets(PickStateRecord& r) {
  int32_t next = kMenuSelSets;
  menuSS(0, &r.Sub.selSet, &next);
  return next;
}

// ---- the tail ------------------------------------------------------------------------------------

int32_t Tail(PickStateRecord& r, PointRequest* req) {
  switch (r.SubMode) {
    case kPickFinished: return Finish(r, req);
    case kPickWaiting: {
      preview_restore(r.Preview);
      int32_t next = kResultWait;
      input_req_self(0, &r.Request, &next);
      return next;
    }
    case kPickNavigation: return AskNavigation(r, *req);
    case kPickLinkView: return AskLinkView(r);
    case kPickSelSets: return AskSelSets(r);
    default: return AskValue(r);
  }
}

// ---- typed entry --------------------------------------------------------------------------------

void typed_entry_start(PickStateRecord& r, int32_t ch) {
  SaveLabels(r);
  r.Origin = Anchor();
  switch (PickOpts().typed_entry_mode) {
    case 0: r.SubMode = kPickPolarAnchorDistance; break;
    case 1: r.SubMode = kPickPolarOriginDistance; break;
    case 2: r.SubMode = kPickOffsetX; break;
    case 3: r.SubMode = kPickAbsoluteX; break;
    case 4: r.SubMode = kPickCursorDistance; break;
    default: RestoreLabels(r); return;
  }
  if (ch > 0) {
    TheInputField().SetText(std::string(1, static_cast<char>(ch)));
    keyqueue_push(ch);
  }
}

// Answers of the value states, by the sub-mode that asked.
void TypedValue(PickStateRecord& r, PointRequest& req) {
  const point origin0{0.0, 0.0, 0.0};
  switch (r.SubMode) {
    case kPickPolarAnchorDistance: r.SubMode = kPickPolarAnchorAngle; return;
    case kPickPolarOriginDistance: r.SubMode = kPickPolarOriginAngle; return;
    case kPickOffsetX: r.SubMode = kPickOffsetY; return;
    case kPickAbsoluteX: r.SubMode = kPickAbsoluteY; return;
    case kPickPolarAnchorAngle: SetRequestPoint(req, polar_pt(r.Origin, r.Angle, r.Distance)); break;
    case kPickPolarOriginAngle: SetRequestPoint(req, polar_pt(origin0, r.Angle, r.Distance)); break;
    case kPickOffsetY:
    case kPickAbsoluteY: {
      // The offset is taken in the snap's frame: measured from the origin,
      // then placed again along the turned direction.
      const point from = r.SubMode == kPickOffsetY ? r.Origin : origin0;
      const point to{from.x + r.Distance, from.y + r.Angle, from.z};
      const double d = std::hypot(to.x - from.x, to.y - from.y);
      SetRequestPoint(req, polar_pt(from, Direction(from, to), d));
      break;
    }
    case kPickCursorDistance:
      PickWindow().navigation_key = 1;
      SetRequestPoint(req, polar_pt(r.Origin, PickWindow().cursor_direction, r.Distance));
      break;
    default: return;
  }
  pick_finish(r, req);
}

// ---- the snap popup -----------------------------------------------------------------------------

// Types whose completion works in the snap's frame.
bool FrameType(int32_t type) {
  return type == kSnapGetX || type == kSnapGetY || type == kSnapGetXDistance || type == kSnapGetYDistance ||
         type == kSnapGetXYDistance;
}

void TurnBack(PickStateRecord& r, PointRequest& req) {
  SetRequestPoint(req, Turn(RequestPoint(req), r.SnapMat));
  Cursor().ref_point = Turn(Cursor().ref_point, r.SnapMat);
}

void SnapPopupPick(PickStateRecord& r, PointRequest& req) {
  const bool snapped = pick_objsnap(r, req, 1);
  if (!snapped) return;
  const int32_t type = PickWindow().snap_type;
  double angle = 0.0;
  const bool framed = SnapAngle(angle) && FrameType(type);
  if (framed) {
    SetSnapMatrices(r, angle);
    SetRequestPoint(req, Turn(RequestPoint(req), r.SnapInv));
    Cursor().ref_point = Turn(Cursor().ref_point, r.SnapInv);
  } else {
    SetSnapMatrices(r, 0.0);
  }
  point p = RequestPoint(req);
  const point ref = Cursor().ref_point;
  switch (type) {
    case kSnapGetX: p.y = ref.y; break;
    case kSnapGetY: p.x = ref.x; break;
    case kSnapGetAngle: r.SubMode = kPickSnapDistance; break;
    case kSnapGetXDistance: r.SubMode = kPickSnapX; break;
    case kSnapGetYDistance: r.SubMode = kPickSnapY; break;
    case kSnapGetAngleAngle:
      r.SubMode = kPickSnapAngle;
      r.Angle = std::numbers::pi / 2.0;
      break;
    case kSnapGetXYDistance: r.SubMode = kPickSnapXY_X; break;
    case kSnapGetAngleDistance: r.SubMode = kPickSnapFromPoint; break;
    case kSnapGetNearestPoint:
    case kSnapGetRadiusPoint:
    case kSnapGetCenter:
    case kSnapGetQuadrantPoint:
    case kSnapGetCentroid:
    case kSnapGetPerpendicularPoint:
    case kSnapGetTangentPoint: {
      point out;
      if (ThePickServices().PopupPoint(type, PickWindow().popup_entity, cursor_point, ref, out)) p = out;
      break;
    }
    case kSnapGetMidpoint: p = point{(p.x + ref.x) / 2.0, (p.y + ref.y) / 2.0, (p.z + ref.z) / 2.0}; break;
    default: break;
  }
  SetRequestPoint(req, p);
  if (r.SubMode != kPickFinished) {
    SaveLabels(r);  // a follow-up asks its value
  } else if (framed) {
    TurnBack(r, req);
  }
  const point q = RequestPoint(req);
  const point rp = Cursor().ref_point;
  if (preview_running() && std::fabs(q.x - rp.x) <= kSamePointTol && std::fabs(q.y - rp.y) <= kSamePointTol &&
      std::fabs(q.z - rp.z) <= kSamePointTol) {
    // A zero-length answer to a running preview is a slip of the hand. The
    // wait puts the caller's reference point back.
    r.Snapped = 0;
    req.directKeys = 0;
    r.SubMode = kPickWaiting;
    RestoreLabels(r);
    SetInputHappened(1);
  }
}

void SnapFollowUp(PickStateRecord& r, PointRequest& req) {
  point p = RequestPoint(req);
  const point ref = Cursor().ref_point;
  double snap = 0.0;
  SnapAngle(snap);
  switch (r.SubMode) {
    case kPickSnapDistance:
      SetRequestPoint(req, polar_pt(ref, Direction(ref, p) - snap, r.Distance));
      pick_finish(r, req);
      return;
    case kPickSnapX:
    case kPickSnapXY_X: {
      const double sign = (r.SubMode == kPickSnapX && p.x < ref.x && std::fabs(p.x - ref.x) > fuzz) ? -1.0 : 1.0;
      p.x += sign * r.Distance;
      SetRequestPoint(req, p);
      if (r.SubMode == kPickSnapXY_X) {
        r.SubMode = kPickSnapXY_Y;
        return;
      }
      break;
    }
    case kPickSnapY:
    case kPickSnapXY_Y: {
      const double sign = (r.SubMode == kPickSnapY && p.y < ref.y && std::fabs(p.y - ref.y) > fuzz) ? -1.0 : 1.0;
      p.y += sign * r.Distance;
      SetRequestPoint(req, p);
      break;
    }
    case kPickSnapAngle:
      r.Angle += Direction(ref, p);
      r.SubMode = kPickSnapAngleDistance;
      return;
    case kPickSnapAngleDistance:
      SetRequestPoint(req, polar_pt(ref, r.Angle - snap, r.Distance));
      pick_finish(r, req);
      r.Snapped = 1;
      return;
    case kPickSnapFromPoint:
      SetRequestPoint(req, polar_pt(p, Direction(ref, p) - snap, r.Distance));
      pick_finish(r, req);
      return;
    default: return;
  }
  // The offsets were applied in the snap's frame.
  TurnBack(r, req);
  pick_finish(r, req);
  r.Snapped = 1;
}

// ---- sub-mode 1 ----------------------------------------------------------------------------------

void AltClick(PickStateRecord& r, PointRequest& req, const PickEvent& in) {
  EntRecord e;
  const bool near = ThePickServices().EntNearCursor(in.pt, e);
  if (!near || ShowLinkedView(e)) {
    if (preview_running()) ReturnKey(r, req, kKeyExitCode, in.pt);
    return;
  }
  r.Entity = e;
  ThePickServices().Highlight(e, true);
  preview_clear();
  SaveLabels(r);
  ViewListStart(r);
  r.SubMode = kPickLinkView;
}

void PointEvent(PickStateRecord& r, PointRequest& req, const PickEvent& in) {
  switch (in.code) {
    case kEvClick: {
      const PickOptions& o = PickOpts();
      if (o.snap_on_click && (o.snap_on_click_ends || o.snap_on_click_near) && !IsShiftDown() &&
          pick_objsnap(r, req, 0))
        return;
      ReturnPoint(r, req, in.pt);
      return;
    }
    case kEvShiftClick: pick_objsnap(r, req, 1); return;
    case kEvCtrlShiftClick:
      if (pick_objsnap(r, req, 1)) {
        const point p = RequestPoint(req);
        SetAnchors(p);
        if (PickOpts().coords_shown) ThePickServices().ShowCoords(p);
      }
      // Only the anchor moved: the pick itself has no point yet.
      req.directKeys = 0;
      r.SubMode = kPickWaiting;
      return;
    case kEvAltClick: AltClick(r, req, in); return;
    case kEvCtrlRightClick: {
      if (PickWindow().plot_layout_mode) {
        ThePickServices().ShowPopup(1);
        return;
      }
      // The popup works on the entity under the cursor alone, or on none.
      ssClear(14);
      EntRecord e;
      if (ThePickServices().EntNearCursor(in.pt, e))
        ssAdd(14, e);
      else
        clrerr();
      ThePickServices().ShowPopup(0);
      return;
    }
    case kEvSnapPopup: SnapPopupPick(r, req); return;
    default: return;
  }
}

// Position (1-based) of the character in the letter list of the message; 0 when absent.
int32_t LetterPosition(int32_t message, int32_t ch) {
  const std::string letters = msg_get(message);
  const size_t at = letters.find(static_cast<char>(ch));
  return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

void KeyEvent(PickStateRecord& r, PointRequest& req, const PickEvent& in) {
  const int32_t v = in.value;
  const PickOptions& o = PickOpts();
  if (v == kKeyEnter) {
    ReturnPoint(r, req, in.pt);
    SetInputHappened(1);
    return;
  }
  if ((v == ',' && !o.comma_as_key) || (v == '-' && !o.minus_as_key) || (v == '.' && !o.point_as_key)) {
    typed_entry_start(r, v);
    return;
  }
  if ((v >= '0' && v <= '9' && o.digits_start_entry) || v == ' ') {
    if (direct_keys)
      ReturnKey(r, req, v, in.pt);
    else
      typed_entry_start(r, v == ' ' ? 0 : v);
    return;
  }
  if (v == kKeyInsert && direct_keys) {
    ReturnKey(r, req, v, in.pt);
    return;
  }
  if (v == kKeySelSetMenu && !PickWindow().keep_5000) {
    SaveLabels(r);
    r.SubMode = kPickSelSets;
    return;
  }
  if (v < 32 || v > 255) {
    if (PickWindow().snap_type == kSnapMarkerShown) PickWindow().snap_type = 0;
    ReturnKey(r, req, v, in.pt);
    return;
  }
  if (o.chars_as_codes) {
    ReturnKey(r, req, v + kKeyCharCodeBase, in.pt);
    return;
  }
  int32_t p = LetterPosition(kMsgSnapLetters1, v);
  if (p == 0) p = LetterPosition(kMsgSnapLetters2, v);
  if (p == 2 || (p != 0 && (v == 'n' || v == 'N'))) {
    SetInputHappened(2);
    pick_objsnap(r, req, 1);
    return;
  }
  ReturnKey(r, req, p != 0 ? p + kKeySnapLetterBase : v, in.pt);
}

void Waiting(PickStateRecord& r, PointRequest& req) {
  // A typed value left for a code is given back only after the code went to
  // the view navigation; anything else leaves the entry closed.
  const int32_t resume = r.ResumeSubMode;
  r.ResumeSubMode = 0;
  const PickEvent in = Event(r);
  const bool isKey = in.kind != kInputPoint;
  if (isKey)
    KeyEvent(r, req, in);
  else
    PointEvent(r, req, in);
  if (r.SubMode != kPickFinished) return;
  if (req.kind == 0) {
    // A click with the cursor on the template strip picks a cell, not a
    // point of the drawing: the last drawing point stays, so that its marker
    // is neither drawn over the strip nor left where the strip was.
    if (!InSecondView() && !TemplateWindowState.cursorInTemplate) {
      TakeAsLastPoint(RequestPoint(req));
      if (DrawingSurface* w = Window()) w->point_entered = 1;
    }
    return;
  }
  const int32_t key = req.key;
  req.fnKey = FnKeyConv(key);
  if (direct_keys && (key == ' ' || key == kKeyInsert)) return;
  if (key == kKeyEndsWhenAsked && req.key552Ends) return;
  if (isFnKey(key) || !req.callFlag || key == kKeyNotNavigation) return;
  if (key == kKeyPlanNavigation && req.viewMode == 0) {
    wrterri(kMsgNoNavigationInPlan, true);
    return;
  }
  r.SubMode = kPickNavigation;
  r.ResumeSubMode = resume;
}

// ---- back from a sub-state -----------------------------------------------------------------------

void LinkViewAnswer(PickStateRecord& r, PointRequest& req) {
  FieldRequest f;
  std::memcpy(&f, &r.Sub.field, sizeof f);
  bool done = false;
  bool ends = false;
  if (f.answerKind == kAnswerKey) {
    const int32_t key = f.key;
    const int32_t fn = FnKeyConv(key);
    const bool pageKeys = !PickWindow().keys_11_12_reserved;
    if ((key == kKeyPageUp && r.ViewPrevPage) || (fn == 11 && pageKeys && r.ViewPrevPage)) {
      ViewPageMove(r, false);
    } else if ((key == kKeyPageDown && r.ViewNextPage) || (fn == 12 && pageKeys && r.ViewNextPage)) {
      ViewPageMove(r, true);
    } else if (fn == kExitKey) {
      done = true;
    } else if (fn >= 1 && fn <= kViewKeys && !isnil(r.ViewKeys[fn - 1])) {
      ViewRecord v;
      if (view_get(v, r.ViewKeys[fn - 1])) LinkEntity(r.Entity, ViewName(v));
      done = true;
    }
  } else {
    std::string name = ShortStringText(r.ViewName);
    if (static_cast<int32_t>(name.size()) < kLinkNameLen) name.resize(kLinkNameLen, ' ');
    LinkEntity(r.Entity, name);
    done = true;
    ends = true;
  }
  if (!done) return;
  ThePickServices().Highlight(r.Entity, false);
  r.SubMode = ends ? kPickFinished : kPickWaiting;
  const PreviewState saved = r.Preview;
  if (saved.drag_mode != 0 || saved.rubber_line || saved.rubber_box || ends) {
    // The caller redraws its preview from scratch; a pick that ends here
    // gives it a key, never a point nobody entered.
    ReturnKey(r, req, kKeyExitCode, cursor_point);
    req.fnKey = FnKeyConv(kKeyExitCode);
  }
  RestoreLabels(r);
}

void Continue(PickStateRecord& r, PointRequest& req) {
  switch (r.SubMode) {
    case kPickWaiting: Waiting(r, req); return;
    case kPickNavigation: {
      if (req.viewMode != 5) view_mode_set(req.viewMode);
      direct_keys = r.SavedDirectKeys;
      r.SubMode = req.navigationEnds ? kPickFinished : kPickWaiting;
      // A code that only switched or moved something, at once or after
      // input of its own, gives the typed value back holding what was typed;
      // one that queued keys to start another command leaves it closed for
      // those keys to end this one.
      const int32_t resume = r.ResumeSubMode;
      r.ResumeSubMode = 0;
      if (resume != 0 && !keyqueue_haskeys()) {
        const std::string text = ShortStringText(r.ResumeText);
        if (r.SubMode == kPickWaiting) {
          SaveLabels(r);
          r.SubMode = resume;
          field_str_open_with(text);
        } else if (PlainTypedEntry(resume)) {
          // The caller learns the key first; a point it asks for again
          // gets the typed value back.
          g_forCaller = TypedValueForCaller{true, &r, CallerMenu(), resume, r.Distance, r.Angle, r.Origin, text};
        }
      }
      return;
    }
    case kPickLinkView: LinkViewAnswer(r, req); return;
    case kPickSelSets:
      RestoreLabels(r);
      r.SubMode = kPickWaiting;
      return;
    case kPickSnapDistance:
    case kPickSnapX:
    case kPickSnapY:
    case kPickSnapAngle:
    case kPickSnapAngleDistance:
    case kPickSnapXY_X:
    case kPickSnapXY_Y:
    case kPickSnapFromPoint: SnapFollowUp(r, req); return;
    default: TypedValue(r, req); return;
  }
}

// The pick a caller asks again in place of the one a code ended takes up
// the typed value that one left.
void TakeTypedValueBack(PickStateRecord& r, const TypedValueForCaller& kept) {
  if (!kept.pending || kept.record != &r || CallerMenu() != kept.callerMenu || keyqueue_haskeys()) return;
  SaveLabels(r);
  r.SubMode = kept.subMode;
  r.Distance = kept.distance;
  r.Angle = kept.angle;
  r.Origin = kept.origin;
  field_str_open_with(kept.text);
}

void Enter(PickStateRecord& r, PointRequest& req) {
  r.SavedSymbolClicks = PickWindow().symbol_browser_clicks;
  PickWindow().symbol_browser_clicks = req.noSymbolClicks ? 0 : 1;
  keyqueue_showcomment(r.Comment);
  r.Snapped = 0;
  preview_save(r.Preview);
  direct_keys = req.directKeys;
  r.SavedDirectKeys = req.directKeys;
  req.directKeys = 0;
  if (req.viewMode != 5) view_mode_set(req.viewMode);
  ViewListStart(r);
  setident(r.SnapMat);
  setident(r.SnapInv);
  r.SubMode = kPickWaiting;
}

}  // namespace

PickOptions& PickOpts() { return g_options; }
PickWindowState& PickWindow() { return g_window; }
PickServices& ThePickServices() { return *g_services; }
bool PickServices::EntNearCursor(const point& pt, EntRecord& e) {
  ModeRecord mode;
  mode_init1(mode);
  return ent_pick_near(e, pt, mode, 0, false);
}

void SetPickServices(PickServices* services) { g_services = services ? services : &g_defaultServices; }

void preview_save(PreviewState& out) {
  const CursorGlobals& c = Cursor();
  out.rubber_box = c.rubber_box;
  out.rubber_line = c.rubber_line;
  out.drag_mode = drag_mode;
  out.ref_point = c.ref_point;
  out.font1 = InputState().text_preview_font1;
  out.font2 = InputState().text_preview_font2;
}

void preview_restore(const PreviewState& saved) {
  CursorGlobals& c = Cursor();
  c.rubber_box = saved.rubber_box;
  c.rubber_line = saved.rubber_line;
  drag_mode = saved.drag_mode;
  c.ref_point = saved.ref_point;
  InputState().text_preview_font1 = saved.font1;
  InputState().text_preview_font2 = saved.font2;
}

bool preview_running() {
  const CursorGlobals& c = Cursor();
  return drag_mode != 0 || c.rubber_line || c.rubber_box;
}

void preview_clear() {
  const bool shown = preview_running();
  CursorGlobals& c = Cursor();
  c.rubber_box = 0;
  c.rubber_line = 0;
  drag_mode = 0;
  InputState().text_preview_font1 = 0;
  InputState().text_preview_font2 = 0;
  // The back buffer never holds a preview: copying back the part the
  // previews drew on erases them.
  if (shown && ActiveSurface()) dwg_restore_marks();
}

void preview_clear_keep() {
  const int32_t keep = drag_mode;
  preview_clear();
  if (keep == 108 || keep == -109 || keep == 112 || keep == 1003) drag_mode = keep;
}

point polar_pt(const point& origin, double angle, double distance) {
  double snap = 0.0;
  SnapAngle(snap);
  const double a = angle + snap;
  return point{origin.x + distance * std::cos(a), origin.y + distance * std::sin(a), origin.z};
}

namespace {

// The wheel while the page keys stand in for it.
constexpr int32_t kCodeWheelPageBack = 7106;
constexpr int32_t kCodeWheelPageForward = 7107;

bool TypedValueSubMode(int32_t m) {
  return (m >= kPickPolarAnchorDistance && m <= kPickAbsoluteY) ||
         (m >= kPickCursorDistance && m <= kPickSnapAngleDistance) || (m >= kPickSnapXY_X && m <= kPickSnapFromPoint);
}

bool TypedValueState(int32_t menu) {
  return menu == kMenuKey || menu == kMenuFieldString || menu == kMenuFieldDistance || menu == kMenuDistance ||
         menu == kMenuFieldAngle || menu == kMenuAngle;
}

// Codes the open entry acts on itself: its function keys, what the field
// edits with, the keys that page its labels, and the refresh codes that ask
// nothing of it.
bool TypedValueTakes(int32_t code) {
  if (code <= 255 || isFnKey(code)) return true;
  switch (code) {
    case kKeyHome:
    case kKeyEnd:
    case kKeyInsert:
    case kKeyDelete:
    case kKeyIgnored:
    case kKeyShiftTab:
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyCtrlPageUp:
    case kKeyWheelBack:
    case kKeyWheelForward:
    case kCodeWheelPageBack:
    case kCodeWheelPageForward:
    case kCodeCursorRefresh:
    case kCodeRefresh:
    case kCodeLayersChanged: return true;
    default: return false;
  }
}

// The record of the state of the menu whose typed value is open on top of
// the stack, with the number of value states above it; null when the top is
// anything else.
uint8_t* OpenTypedValueOf(int32_t owner, int32_t& above) {
  int32_t menu = 0;
  int32_t offset = 0;
  for (int32_t below = 0; mstate_frame_below(below, menu, offset); ++below) {
    if (TypedValueState(menu)) continue;
    if (menu != owner || below == 0) return nullptr;
    above = below;
    return MStateArena() + offset;
  }
  return nullptr;
}

PickStateRecord* OpenTypedValue(int32_t& above) {
  auto* r = reinterpret_cast<PickStateRecord*>(OpenTypedValueOf(kMenuPick, above));
  return r && TypedValueSubMode(r->SubMode) ? r : nullptr;
}

// The 3D point entry asks its typed values with the same value states.
Point3DRecord* OpenTypedValue3D(int32_t& above) {
  auto* r = reinterpret_cast<Point3DRecord*>(OpenTypedValueOf(kMenuPoint3D, above));
  return r && Point3DTyping(*r) ? r : nullptr;
}

// Cancels the value states on top, as an unwind does: the field closes and
// nothing typed is stored.
void CancelValueStates(int32_t above) {
  CommandState& s = MState();
  for (int32_t i = 0; i < above; ++i) {
    menu_dispatch(s.cur_menu, kActionCancel);
    mstate_pop(s.cur_record);
  }
}

// The code reaches the waiting pick as it does at a plain point prompt.
int32_t CodeToPick(PickStateRecord& r, int32_t code) {
  const DrawAreaInput in{kInputKey, code, cursor_point, kEvCommand};
  std::memcpy(&r.Request.head, &in, sizeof in);
  return menu_dispatch(kMenuPick, kActionContinue);
}

// The value states above the pick are cancelled; it waits for a point again.
void CloseTypedValue(PickStateRecord& r, int32_t above) {
  CancelValueStates(above);
  if (r.SubMode == kPickCursorDistance) PickWindow().navigation_key = 1;
  RestoreLabels(r);
  r.SubMode = kPickWaiting;
}

}  // namespace

bool pick_typed_entry_takeover(int32_t code) {
  if (TypedValueTakes(code) || !IsDrawingWindowActive()) return false;
  int32_t above = 0;
  if (PickStateRecord* r = OpenTypedValue(above)) {
    input_cmd_guarded([r, above, code] {
      const int32_t typed = r->SubMode;
      const std::string text = TheInputField().Text();
      CloseTypedValue(*r, above);
      clrerr();  // the entry's hint goes with it; an entry given back writes it again
      r->ResumeSubMode = typed;
      PutShortString(r->ResumeText, sizeof r->ResumeText, text, 255);
      mstate_result_cmd(CodeToPick(*r, code));
    });
    return true;
  }
  if (Point3DRecord* r = OpenTypedValue3D(above)) {
    input_cmd_guarded([r, above, code] {
      const std::string text = TheInputField().Text();
      CancelValueStates(above);
      clrerr();  // the entry's hint goes with it; an entry given back writes it again
      // The entry asks for its point as at a plain prompt, and that pick
      // takes the code.
      mstate_result(Point3DTypingLeft(*r, static_cast<PointRequest*>(MState().cur_args), text));
      CommandState& s = MState();
      if (s.cur_menu != kMenuPick || !s.cur_record) return;
      const int32_t next = CodeToPick(*static_cast<PickStateRecord*>(s.cur_record), code);
      if (next != kMenuViewNavigation) Point3DTypingDropped(*r);
      mstate_result_cmd(next);
    });
    return true;
  }
  return false;
}

bool pick_typed_entry_escape() {
  if (!IsDrawingWindowActive()) return false;
  int32_t above = 0;
  if (PickStateRecord* r = OpenTypedValue(above)) {
    input_cmd_guarded([r, above] {
      // The caller asked once and waits on: its prompt is not written again.
      const std::string prompt = ShortStringText(r->SavedPrompt);
      CloseTypedValue(*r, above);
      clrerr();  // the entry's hint on the error line goes with it
      wrtmsg(prompt, true);
      mstate_result(Tail(*r, static_cast<PointRequest*>(MState().cur_args)));
    });
    return true;
  }
  if (Point3DRecord* r = OpenTypedValue3D(above)) {
    input_cmd_guarded([r, above] {
      CancelValueStates(above);
      clrerr();  // the entry's hint on the error line goes with it
      mstate_result(Point3DTypingEscaped(*r, static_cast<PointRequest*>(MState().cur_args)));
    });
    return true;
  }
  return false;
}

int32_t pick_state(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PickStateRecord));
    return kResultDone;
  }
  auto& r = *static_cast<PickStateRecord*>(*record);
  auto* req = static_cast<PointRequest*>(*args);
  // Kept for the first pick state called after the one that ended, no later.
  const TypedValueForCaller kept = std::exchange(g_forCaller, TypedValueForCaller{});
  if (!req) {
    // Nothing to answer into: the pick ends as a cancel does.
    r.SubMode = kPickFinished;
    return Finish(r, nullptr);
  }
  switch (action) {
    case kActionEnter:
      Enter(r, *req);
      TakeTypedValueBack(r, kept);
      break;
    case kActionContinue:
      r.Snapped = 0;
      PickWindow().symbol_browser_clicks = req->noSymbolClicks ? 0 : 1;
      Continue(r, *req);
      break;
    default:
      if (r.SubMode == kPickLinkView) ThePickServices().Highlight(r.Entity, false);
      r.SubMode = kPickFinished;
      break;
  }
  return Tail(r, req);
}

void RegisterPickState() { RegisterStateProc(kMenuPick, &pick_state); }

}  // namespace krvn

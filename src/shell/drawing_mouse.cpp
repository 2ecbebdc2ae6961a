#include "shell/drawing_mouse.h"

#include <cmath>

#include "commands/symbol_template_states.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/shell_services.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/view_window.h"
#include "geometry/vectors.h"
#include "platform/virtual_keys.h"
#include "shell/dynamic_snap.h"
#include "commands/key_input.h"
#include "views3d/view_steps.h"

namespace krvn {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;

namespace {

// Wheel codes while the normal-input flag is off: the commands treat them
// like the page keys.
constexpr int32_t kKeyWheelPageDown = 7106;
constexpr int32_t kKeyWheelPageUp = 7107;
constexpr int32_t kCommandInferenceExempt = 1111;

bool SingleKeyState() { return MState().cur_menu == 2; }

}  // namespace

bool SameHoverPoint(const point& p, const point& previous, double tolerance) {
  return SvViewMode() != 0 ? samepnt3(p, previous, tolerance) : samepnt2(p, previous, tolerance);
}

DrawingMouse::DrawingMouse(DrawingMouseWindow& window) : w_(window) {
  // Fires again until a tick has done its search; every move re-arms it.
  snapTimer_.setSingleShot(false);
  QObject::connect(&snapTimer_, &QTimer::timeout, &snapTimer_, [this] { SnapTimerTimer(); });
  ctrlWheelZoom_ = Read_Ini_Bool("General", "CTRL_SCROLL_WHEEL_ZOOM", false);
}

bool DrawingMouse::ButtonPanning() const { return !Prefs.LeftRightMouseButtonPanningInverted; }

bool DrawingMouse::ModifierFreeCommand() {
  const int32_t command = std::abs(w_.RunningCommand());
  return (command == 112 || command == 113 || command == 1003) && w_.ModifierOption();
}

void DrawingMouse::CursorToggle(const point& at) {
  w_.XorCrossHair(at);
  markerShown_ = !markerShown_;
}

void DrawingMouse::StartPan() {
  HideEntityHint();
  panStart_ = cursor_point_raw;
  panning_ = true;
  markerShown_ = false;
  if (DrawingSurface* s = ActiveSurface()) s->drag_pan = true;
  w_.SetScreenCursor(ScreenCursor::SizeAll);
  w_.BeginPan();
}

int32_t DrawingMouse::LeftCode(int32_t mods, bool singleKey) {
  const bool shift = mods & kModShift, ctrl = mods & kModCtrl, alt = mods & kModAlt;
  const bool free = ModifierFreeCommand();
  const bool implied = w_.InputFieldVisible();
  const int32_t hyper = w_.HyperViewFlags();
  if (ctrl && shift && !free) return singleKey ? kEvCtrlClick : kEvCtrlShiftClick;
  if ((hyper & 2) && alt && ((hyper & 1) ? shift : !shift)) return singleKey ? kEvCtrlClick : kEvAltClick;
  if (shift && !free && !Prefs.InferenceSnapping && !w_.Command604Flag() &&
      w_.RunningCommand() != kCommandInferenceExempt) {
    if (!singleKey) return kEvShiftClick;
    return implied && Prefs.ShiftForImpliedMatch ? kEvInputFieldClick : kEvCtrlClick;
  }
  if (ctrl && !free) {
    if (!singleKey) {
      // A Ctrl+click sets the reference point of relative input.
      if (DrawingSurface* s = ActiveSurface()) {
        s->ctrl_anchor = cursor_point;
        s->ctrl_anchor2 = cursor_point;
      }
      if (w_.ShowReferencePoint()) w_.DrawReferenceCross(cursor_point);
    }
    return kEvCtrlClick;
  }
  return implied && !Prefs.ShiftForImpliedMatch ? kEvInputFieldClick : kEvClick;
}

void DrawingMouse::FormMouseDown(const MouseInput& in) {
  if (CommandShell().SunShadingLoaded()) return;
  w_.ShowReferenceMarkers(false);
  if (contextHighlight_) {
    w_.ClearContextHighlight();
    contextHighlight_ = false;
  }
  if (!w_.IsActiveForm()) return;
  if (markerShown_) {
    w_.XorCrossHair(lastCursor_);
    w_.ShowRubberBand(false);
  }
  const bool singleKey = SingleKeyState();
  const int32_t mods = in.modifiers;
  const bool shift = mods & kModShift, ctrl = mods & kModCtrl, alt = mods & kModAlt;
  const bool free = ModifierFreeCommand();
  bool deliver = true;
  int32_t code = kEvCtrlClick;
  int32_t key = 0;
  switch (in.button) {
    case MouseButton::Left:
      if (ButtonPanning() && !dialogGuard_) leftDown_ = true;
      code = LeftCode(mods, singleKey);
      if (((ctrl && alt) || rightDown_) && !singleKey) {
        StartPan();
        code = kEvCtrlClick;
      }
      break;
    case MouseButton::Right:
      if (ButtonPanning() && !dialogGuard_) rightDown_ = true;
      if (leftDown_) {
        // The second button of a pair: the running input ends once, and the
        // view follows the mouse until the release.
        if (!singleKey) {
          StartPan();
          code = kEvCommand;
          key = kKeyExitCode;
        }
      } else if (ctrl) {
        code = kEvCtrlRightClick;
        contextHighlight_ = true;
        markerShown_ = false;
        rightDown_ = false;
      } else if (shift && Prefs.InferenceSnapping) {
        // Later: an entity under the point, with no command running, gets
        // the double-click action here and no event is delivered.
        code = kEvCtrlClick;
      } else {
        code = kEvCommand;
        key = kKeyExitCode;
      }
      break;
    case MouseButton::Middle:
      if (!dialogGuard_) middleDown_ = true;
      if (ctrl && !free) {
        code = singleKey ? kEvCtrlClick : kEvCtrlShiftClick;
      } else if ((shift || Prefs.InferenceSnapping) && !free) {
        if (!singleKey) {
          w_.OpenSnapPopup(in.x, in.y);  // the menu's choice delivers code 50
          deliver = false;
        }
      } else {
        code = singleKey ? kEvCtrlClick : kEvShiftClick;
      }
      break;
    case MouseButton::None:
      deliver = false;
      break;
  }
  if (deliver) {
    // The event may move ref_point or change the drag mode: the preview of
    // the old ones comes off first.
    drag_preview_hide();
    DrawAreaEvent(key, code);
  }
  if (markerShown_) {
    w_.XorCrossHair(lastCursor_);
    w_.ShowRubberBand(true);
  }
  dialogGuard_ = false;
}

void DrawingMouse::FormMouseUp(const MouseInput&) {
  if (panning_) {
    panning_ = false;
    if (DrawingSurface* s = ActiveSurface()) s->drag_pan = false;
    w_.SetScreenCursor(ScreenCursor::Cross);
    SnapCursorRefresh();
    w_.RedrawDrawing();
    MyBitBlast();
    DrawAreaEvent(kCodeRefresh, kEvCommand);
  }
  // A release never delivers a click.
  leftDown_ = rightDown_ = middleDown_ = false;
}

void DrawingMouse::FormMouseMove(const MouseInput& in, bool withSender) {
  activating_ = false;
  snapTimer_.setInterval(w_.PlotLayoutHover() ? 100 : Prefs.DynamicSnapDelay);
  const int32_t prevX = pixelX_, prevY = pixelY_;
  pixelX_ = in.x;
  pixelY_ = in.y;
  double x = 0.0, y = 0.0;
  view_pix_to_dwg(x, y, in.x, in.y);
  if (x == lastCursor_.x && y == lastCursor_.y && !forced_) return;
  if (panning_) {
    // The view follows the mouse, so the point under it stays the cursor.
    DragPan(point{x, y, cursor_point_raw.z}, pixelX_ - prevX, pixelY_ - prevY);
    x = cursor_point_raw.x;
    y = cursor_point_raw.y;
  } else {
    cursor_point_raw = point{x, y, cursor_point_raw.z};
    if (withSender) {
      if (markerShown_) {
        CursorToggle(lastCursor_);
        w_.ShowRubberBand(false);
      }
      CursorToggle(cursor_point_raw);
    }
  }
  if (Prefs.DetailHighlight || Prefs.DynamicSnap || Prefs.DynamicSnapHint) snapTimer_.start();
  else snapTimer_.stop();
  lastCursor_ = point{x, y, cursor_point.z};
  TemplateCursorTrack(lastCursor_);
  cursor_snap();
  if (DrawingSurface* s = ActiveSurface()) {
    s->last_mouse = cursor_point_raw;
    if (!panning_) {
      drag_preview_hide();
      drag_preview_show(cursor_point);
      if (SurfaceOwner* owner = s->Owner()) owner->Repaint(DevRect{0, 0, s->Width(), s->Height()});
    }
  }
  if (withSender) w_.ShowRubberBand(true);
  if (readoutOn_ && !panning_) UpdateReadouts();
  clickPoint_ = cursor_point;
  forced_ = false;
}

void DrawingMouse::FollowView(const MouseInput& at) {
  // Without the marker the mouse is elsewhere, and its next move over the
  // canvas draws the cross-hair afresh; a pan moves the view itself.
  if (!markerShown_ || panning_) return;
  FormMouseMove(at);
}

void DrawingMouse::UpdateReadouts() {
  const DrawingSurface* s = ActiveSurface();
  const point reference = s ? s->ctrl_anchor : point{0.0, 0.0, 0.0};
  const double dx = cursor_point.x - reference.x, dy = cursor_point.y - reference.y;
  const double angle = std::atan2(dy, dx);
  // Relative input takes its angle from the last readout of a running
  // command, except in the commands that measure from their own points.
  const int32_t command = w_.RunningCommand();
  if (command != 0 && command != 108 && command != -109 && command != 1003 && command != 112)
    relativeAngle_ = angle;
  w_.ShowReadouts(dx, dy, angle, std::sqrt(dx * dx + dy * dy));
}

bool DrawingMouse::FormMouseWheel(int32_t delta, int32_t modifiers, bool overThisWindow) {
  if (!overThisWindow) return false;
  if (!(modifiers & kModCtrl) && ctrlWheelZoom_) return false;
  const bool towardsUser = delta <= 0;
  if (NormalInputMode()) DispatchKey(towardsUser ? kKeyWheelBack : kKeyWheelForward);
  else DispatchKey(towardsUser ? kKeyWheelPageDown : kKeyWheelPageUp);
  return true;
}

void DrawingMouse::FormDblClick(int32_t modifiers) {
  // The click that activated the window is no double click on its drawing.
  if (activating_) return;
  if (!Prefs.DoubleClickForProperties && !Prefs.DoubleClickForRFM && !Prefs.DoubleClickForSymbolEditor &&
      SvSymbolLayerMode() == 2)
    return;
  if (w_.RunningCommand() != 0) return;
  const bool ctrl = modifiers & kModCtrl, shift = modifiers & kModShift;
  if (!ctrl && w_.Command604Flag()) return;
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  EntRecord e;
  if (!ent_pick_near(e, cursor_point, mode, 0, false)) return;
  const int32_t kind = e.kind;
  const lgl_addr at{e.addr};
  if (shift) {
    // Shift opens a reference's own file; the running input ends first.
    if (kind != kEntXRef) return;
    DrawAreaEvent(kKeyExitCode, kEvCommand);
    w_.OpenReferenceFile(e);
    return;
  }
  if (ctrl) {
    // Ctrl shows the layers of a symbol instance when instances keep their
    // own layer states.
    if (kind != kEntSymbol || SvSymbolLayerMode() != 2) return;
    if (markerShown_) CursorToggle(lastCursor_);
    w_.ShowSymbolLayers(at);
    leftDown_ = rightDown_ = middleDown_ = false;
    return;
  }
  // The symbol editor takes its own double clicks; it is not part of the
  // program yet, so nothing opens for it.
  if (kind == kEntSymbol && Prefs.DoubleClickForSymbolEditor) return;
  const bool rfm = kind == kEntXRef && Prefs.DoubleClickForRFM;
  // The first press of the double click went to the root's line input as a
  // first point: the line it started ends before the window opens, or the
  // next click would draw from the entity.
  if ((rfm || Prefs.DoubleClickForProperties) && Cursor().rubber_line) DrawAreaEvent(kKeyExitCode, kEvCommand);
  if (rfm) {
    w_.ShowReferenceManager(at);
  } else {
    if (!Prefs.DoubleClickForProperties) return;
    w_.ShowEntityProperties(at, clickPoint_);
  }
  // The releases went to the window that was shown, and the click that
  // opened it delivers nothing more.
  leftDown_ = rightDown_ = middleDown_ = false;
  dialogGuard_ = true;
}

void DrawingMouse::SnapCursorRefresh() {
  if (!markerShown_) return;
  w_.ClearReadouts();
  CursorToggle(lastCursor_);
  w_.ShowRubberBand(false);
}

void DrawingMouse::RedrawCursorAndDrag(bool draw) {
  if (!markerShown_) return;
  w_.XorCrossHair(lastCursor_);
  w_.ShowRubberBand(draw);
  w_.ShowReferenceMarkers(true);
}

void DrawingMouse::ToggleCrossHair() { w_.XorCrossHair(lastCursor_); }

void DrawingMouse::HideEntityHint() {
  w_.HideHint();
  ClearEntityHint();
  hoverShown_ = false;
  boxAddress_ = 0;
}

void DrawingMouse::CMMouseLeave() {
  if (hoverShown_) {
    if (w_.PlotLayoutHover() && boxAddress_ != 0) {
      w_.EraseHighlightBox();
      HideEntityHint();
      return;
    }
    w_.XorSnapMarker(hoverPoint_);
  }
  HideEntityHint();
}

void DrawingMouse::SnapTimerTimer() {
  const point probe = cursor_point_raw;
  if (probe.x < view_window.min.x || probe.x > view_window.max.x || probe.y < view_window.min.y ||
      probe.y > view_window.max.y) {
    HideEntityHint();
    return;
  }
  if (IsShiftDown() && (w_.Command604Flag() || w_.InputFieldVisible())) {
    if (hoverShown_) {
      w_.XorSnapMarker(hoverPoint_);
      HideEntityHint();
    }
    return;
  }
  if (NormalInputMode() || w_.PlotLayoutHover()) {
    if (w_.PlotLayoutHover()) {
      // The mode is raised only while the plotter shows its sheet and waits
      // for a key or a click: its running command asks for the hover.
      if (Prefs.DetailHighlight) PlotDetailHover(probe);
    } else if (Prefs.DynamicSnap || Prefs.DynamicSnapHint) {
      // Shift with inference snapping waits for the next tick.
      if (Prefs.InferenceSnapping && IsShiftDown() && w_.RunningCommand() != kCommandInferenceExempt) return;
      DynamicSnapHover(probe);
    }
  }
  // One search per rest of the cursor.
  snapTimer_.stop();
}

void DrawingMouse::PlotDetailHover(const point& probe) {
  point corners[4];
  int64_t address = 0;
  std::string hint;
  if (!w_.FindPlotDetail(probe, corners, address, hint)) {
    if (hoverShown_ && boxAddress_ != 0) w_.EraseHighlightBox();
    HideEntityHint();
    return;
  }
  if (hoverShown_ && address == boxAddress_) return;
  if (hoverShown_) {
    w_.HideHint();
    if (boxAddress_ != 0) w_.EraseHighlightBox();
  }
  for (int i = 0; i < 4; ++i) boxCorners_[i] = corners[i];
  if (hint.size() > 81) hint.resize(81);
  boxHint_ = hint;
  boxAddress_ = address;
  w_.DrawHighlightBox(boxCorners_, boxHint_);
  hoverShown_ = true;
}

void DrawingMouse::DynamicSnapHover(const point& probe) {
  point p = probe;
  if (!DynSnapAtPoint(p, true, false)) {
    if (hoverShown_) w_.XorSnapMarker(hoverPoint_);
    HideEntityHint();
    return;
  }
  // Resting on the same point draws nothing again: no flicker.
  if (hoverShown_ && SameHoverPoint(p, hoverPoint_, 0.1)) return;
  if (hoverShown_) {
    w_.HideHint();
    w_.XorSnapMarker(hoverPoint_);
  }
  hoverPoint_ = p;
  w_.XorSnapMarker(hoverPoint_);
  hoverShown_ = true;
  std::string text = SnapLabel();
  if (!text.empty()) {
    text += EntityHint();
    w_.ShowHoverHint(hoverPoint_, text);
  }
}

}  // namespace krvn

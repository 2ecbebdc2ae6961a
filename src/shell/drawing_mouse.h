// The drawing window's mouse input: which event a click with which button
// and modifiers delivers to the command state machine, the cursor point in
// drawing units tracked on every move, panning with the mouse (Ctrl+Alt
// with the left button, or the second button of a left+right pair), what the
// wheel dispatches, and the snap timer that fires once the cursor rests and
// keeps the hover hint.
//
// The window owns one DrawingMouse and calls it from its own mouse events;
// the component reaches the window only through DrawingMouseWindow. The
// cursor is the system cross until the XOR cross-hair exists: the marker's
// shown flag is kept as the cross-hair would keep it, and the window is
// asked to XOR it, which it may ignore.
#pragma once

#include <QtCore/QTimer>
#include <cstdint>
#include <string>

#include "commands/input_delivery.h"
#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {
struct EntRecord;
}

namespace krvn {

enum class MouseButton : uint8_t { None, Left, Right, Middle };

// One mouse event as the window saw it: the position in pixels of the
// drawing area, the button that changed, and the modifier bits of
// platform/virtual_keys.h.
struct MouseInput {
  int32_t x = 0;
  int32_t y = 0;
  MouseButton button = MouseButton::None;
  int32_t modifiers = 0;
};

enum class ScreenCursor : uint8_t { Cross, SizeAll };

// What the mouse input asks of its drawing window.
class DrawingMouseWindow {
 public:
  virtual ~DrawingMouseWindow() = default;
  // The window is the active form; clicks on any other do nothing.
  virtual bool IsActiveForm() = 0;
  virtual void SetScreenCursor(ScreenCursor /*cursor*/) {}
  // Shows the object properties window for the entity at that address,
  // modally, as often as the window asks to be opened again; pick is the
  // point the entity was found at.
  virtual void ShowEntityProperties(lgl_addr /*entity*/, const point& /*pick*/) {}
  // The referenced file of a reference instance: a drawing opens in a
  // window of its own, any other file in the program the system gives it.
  virtual void OpenReferenceFile(const EntRecord& /*instance*/) {}
  // The reference manager, modally, with the instance chosen.
  virtual void ShowReferenceManager(lgl_addr /*instance*/) {}
  // The symbol-layer manager of the instance, modally.
  virtual void ShowSymbolLayers(lgl_addr /*instance*/) {}
  // Panning starts: the view's corners and scale are kept and the view goes
  // onto the zoom history when it remembers free moves.
  virtual void BeginPan() {}
  // Moves the view by the pixels the mouse moved and draws it again.
  virtual void PanView(int32_t /*dx*/, int32_t /*dy*/) {}
  // Draws the whole drawing again into the back buffer.
  virtual void RedrawDrawing() {}
  // The main window's input field shows (a click then accepts the typed
  // input: implied match).
  virtual bool InputFieldVisible() { return false; }
  // The running command's number, sign included; 0 when none runs.
  virtual int32_t RunningCommand() { return 0; }
  // The drawing's option that frees some commands from modifier codes.
  virtual bool ModifierOption() { return false; }
  // The flag of command 604.
  virtual bool Command604Flag() { return false; }
  // The window's HyperView flags (bit 0: Alt+Shift, bit 1: on).
  virtual int32_t HyperViewFlags() { return 0; }
  // The drawing's show-reference-point setting.
  virtual bool ShowReferencePoint() { return false; }
  // The plot-layout hover mode of the plotting commands.
  virtual bool PlotLayoutHover() { return false; }
  // XOR drawing of the cross-hair, the current command's rubber band, the
  // reference-point cross and markers, and the hover's snap marker.
  virtual void XorCrossHair(const point& /*at*/) {}
  virtual void ShowRubberBand(bool /*show*/) {}
  virtual void DrawReferenceCross(const point& /*at*/) {}
  virtual void ShowReferenceMarkers(bool /*show*/) {}
  virtual void XorSnapMarker(const point& /*at*/) {}
  virtual void EraseHighlightBox() {}
  // The hover hint (the snap label and the entity hint) for the point: the
  // program's hint shows it 12 pixels below the point.
  virtual void ShowHoverHint(const point& /*at*/, const std::string& /*text*/) {}
  // The detail of the plot layout under the point: its box, its entity's
  // address and its hint. Nothing is found until plotting provides it.
  virtual bool FindPlotDetail(const point& /*at*/, point* /*corners4*/, int64_t& /*address*/,
                              std::string& /*hint*/) {
    return false;
  }
  virtual void DrawHighlightBox(const point* /*corners4*/, const std::string& /*hint*/) {}
  // The entity highlighted by a Ctrl+right click is shown normally again.
  virtual void ClearContextHighlight() {}
  // Opens the snap popup menu at the pixel position.
  virtual void OpenSnapPopup(int32_t /*x*/, int32_t /*y*/) {}
  // The window's hint off and its text cleared, the program's hint pauses
  // and handlers given back to the main window.
  virtual void HideHint() {}
  // The coordinate readouts: dx, dy, angle (radians) and distance; Clear
  // empties them.
  virtual void ShowReadouts(double /*dx*/, double /*dy*/, double /*angle*/, double /*distance*/) {}
  virtual void ClearReadouts() {}
};

// The hover points of two ticks are the same point within the tolerance:
// x, y and z in 3D mode, x and y otherwise.
bool SameHoverPoint(const point& p, const point& previous, double tolerance);

class DrawingMouse {
 public:
  explicit DrawingMouse(DrawingMouseWindow& window);

  void FormMouseDown(const MouseInput& in);
  void FormMouseUp(const MouseInput& in);
  // withSender: the window's own move (the cross-hair follows); without,
  // code that wants the readouts refreshed.
  void FormMouseMove(const MouseInput& in, bool withSender = true);
  // True when the wheel was handled here. overThisWindow: the mouse is
  // over this window (any other wheel is not this window's).
  bool FormMouseWheel(int32_t delta, int32_t modifiers, bool overThisWindow);
  // modifiers: the bits held with the double click.
  void FormDblClick(int32_t modifiers);

  void SnapCursorRefresh();
  void RedrawCursorAndDrag(bool draw);
  void ToggleCrossHair();
  // The next move is taken even at the same point.
  void ForceRefresh() { forced_ = true; }
  // The move is taken again where the mouse rests (at, as its last move
  // gave it): after the view changed under it, the cross-hair, the rubber
  // band and the readouts go to the point now under the mouse. Nothing
  // happens while that point is the same.
  void FollowView(const MouseInput& at);

  // ---- hover hints ----
  void HideEntityHint();
  void CMMouseLeave();
  void SnapTimerTimer();
  QTimer& SnapTimer() { return snapTimer_; }

  // Activation sets it; every move clears it.
  void SetActivating(bool on) { activating_ = on; }
  bool Activating() const { return activating_; }

  bool Panning() const { return panning_; }
  bool MarkerShown() const { return markerShown_; }
  bool LeftDown() const { return leftDown_; }
  bool RightDown() const { return rightDown_; }
  bool MiddleDown() const { return middleDown_; }
  bool ContextHighlight() const { return contextHighlight_; }
  const point& LastCursor() const { return lastCursor_; }
  // The point the last move left for the next click (the current point).
  const point& ClickPoint() const { return clickPoint_; }
  const point& PanStart() const { return panStart_; }
  bool HoverShown() const { return hoverShown_; }
  // The plot-layout highlight is on the window: its four corners.
  bool HighlightShown() const { return hoverShown_ && boxAddress_ != 0; }
  const point* HighlightCorners() const { return boxCorners_; }
  const point& HoverPoint() const { return hoverPoint_; }
  // The angle of the last readout, for relative input.
  double RelativeAngle() const { return relativeAngle_; }
  // The coordinate readouts follow the mouse.
  void SetReadoutOn(bool on) { readoutOn_ = on; }

 private:
  bool ButtonPanning() const;
  bool ModifierFreeCommand();
  void StartPan();
  void CursorToggle(const point& at);
  void UpdateReadouts();
  int32_t LeftCode(int32_t modifiers, bool singleKey);
  void PlotDetailHover(const point& probe);
  void DynamicSnapHover(const point& probe);

  DrawingMouseWindow& w_;
  QTimer snapTimer_;
  point lastCursor_{0.0, 0.0, 0.0};
  point clickPoint_{0.0, 0.0, 0.0};
  point panStart_{0.0, 0.0, 0.0};
  point hoverPoint_{0.0, 0.0, 0.0};
  int32_t pixelX_ = 0;
  int32_t pixelY_ = 0;
  double relativeAngle_ = 0.0;
  bool markerShown_ = false;
  bool leftDown_ = false;
  bool rightDown_ = false;
  bool middleDown_ = false;
  bool dialogGuard_ = false;
  bool panning_ = false;
  bool activating_ = false;
  bool forced_ = false;
  bool contextHighlight_ = false;
  bool readoutOn_ = true;
  bool hoverShown_ = false;
  bool ctrlWheelZoom_ = false;
  int64_t boxAddress_ = 0;
  point boxCorners_[4]{};
  std::string boxHint_;
};

}  // namespace krvn

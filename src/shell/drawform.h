// The drawing window: one MDI child of the main window per open drawing. It
// owns everything of that drawing (address space, surface with back buffer
// and display list, in-use file, drawing log) and a private copy of every
// per-drawing global. Exactly one window is active: its context is in the
// globals; the others keep theirs in their TMDIVars, so a command suspended
// in one window resumes where it stopped when the window is activated again.
//
// Window states: 0 created, 2 ready (input, painting, resizing, timers),
// 3 being resized interactively, 1 torn down. Close modes: 0 not closing,
// 1 abandon (working file, autosave files and log stay for recovery),
// 2 normal close.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtWidgets/QMdiSubWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/active_drawing.h"
#include "core/message_lines.h"
#include "display/drawing_surface.h"
#include "platform/file_io.h"
#include "commands/drawing_context.h"
#include "shell/drawing_mouse.h"
#include "commands/key_input.h"

class QMdiArea;
class QTimer;
class QPoint;
class QWidget;
class QMouseEvent;
class QWheelEvent;

namespace krvn {

struct TKVAddrSpace;
class TKVTimer;

inline constexpr uint8_t kWindowCreated = 0;
inline constexpr uint8_t kWindowTornDown = 1;
inline constexpr uint8_t kWindowReady = 2;
inline constexpr uint8_t kWindowSizing = 3;

inline constexpr uint8_t kCloseNone = 0;
inline constexpr uint8_t kCloseAbandon = 1;
inline constexpr uint8_t kCloseNormal = 2;

// The multi-view record of one of the ten multi-view windows, kept with the
// drawing's context.
#pragma pack(push, 1)
struct TWinView {
  int32_t shaded;      // 1 the window shows the shaded image, 0 lines
  uint8_t autoUpdate;  // follows the drawing's changes ("KV-AUTOUPD")
  uint8_t viewName[82];  // short string of at most 81 characters
  uint8_t current;     // the bitmap is up to date
};
#pragma pack(pop)
static_assert(sizeof(TWinView) == 88);
inline constexpr int kMultiViewCount = 10;
// How often a changed drawing is committed: a crash keeps every command
// that ended about a second before it.
inline constexpr int kCommitIntervalMs = 1000;
// How often a window looks for a listing to make while it waits, and how
// long one slice of it may take: input waits at most that long.
inline constexpr int kIdleListCheckMs = 250;
inline constexpr int kIdleListSliceMs = 40;
inline constexpr int kIdleListLayOutMs = 20;
// The active drawing's ten records.
extern TWinView WinViews[kMultiViewCount];
// The default records: message 4346 and the window number, padded with
// blanks to 80 characters; lines, no automatic update, not current.
void InitWinViews();

class DrawformCanvas;
class DrawformMouseWindow;
class SnapPopup;

// The dynamic-snap marker at a drawing point, XOR on the window image:
// drawing it twice takes it off again.
inline constexpr double kHoverMarkerPixels = 5.0;
void DrawHoverMarker(const point& at);
// The plot-layout highlight of four corners, XOR on the window image.
void XorHighlightBox(const point* corners4);

class TDrawform : public QMdiSubWindow, public SurfaceOwner, public KeyInputTarget {
 public:
  // FormCreate: deactivates the active window, becomes the active one with
  // a fresh command stack, caption "New", state 0.
  explicit TDrawform(QMdiArea* area);
  ~TDrawform() override;

  // The caption is the window's identity: the drawing's full file name.
  std::string Caption() const;
  void SetCaption(const std::string& name);

  uint8_t WindowState() const { return state_; }
  uint8_t CloseMode() const { return closeMode_; }
  void SetCloseMode(uint8_t mode) { closeMode_ = mode; }
  TKVAddrSpace* Space() const { return space_; }
  // The window takes over the active address space (after a load).
  void AdoptActiveSpace();
  DrawingSurface& Surface() { return *surface_; }
  DrawingLogs& Logs() { return logs_; }
  DrawingMouse& Mouse() { return *mouse_; }
  bool IsActive() const;
  // Bit 1: HyperView clicks are on; bit 0: they need Shift as well as Alt.
  uint8_t HyperViewFlags() const { return hyperView_; }

  // Closes and deletes the held in-use file, then keeps the new one.
  void SetLockFile(platform::FileDescriptor fd);
  bool HoldsLockFile() const { return lock_.valid(); }

  // The drawing log beside the working file (INI General/"Logging" 1).
  void CreateDrawingLog();
  // The log of the references a drawing's opening loads (INI Debug/"Log
  // Opening XRefs"): the drawing's name with ".XRefs" in the temporary
  // folder, written while the opening runs with these logs as the active ones.
  void CreateXRefLog(const std::string& drawingName);

  // The last step of opening: ready, root menu entered, refresh delivered.
  void MakeReady();
  // Activation by the MDI area, a paint or a resize.
  void FormActivate();
  // Saves the context (and for a real switch drops the mouse and key input).
  void Deactivate(bool disconnect);
  // Saves this window's drawing whether it is active or not: Save (1, 6, or
  // 2 cancelled) and/or the automatic save. 0 when nothing was saved.
  int32_t SaveInContext(bool save, bool autosave);

  // The drawing's working file made the state a crash leaves (its header
  // and every dirty page written, the journal's images dropped); what the
  // window's commit timer runs, about once a second while the drawing
  // changes. False when nothing could be committed.
  bool CommitWork();
  void CommitTimerTimer();
  // Lists the rest of a large drawing while the window waits for input
  // (dwg_list_while_idle), a slice at each tick.
  void IdleListTimerTimer();
  // A drawing opened from a recovered copy holds work no drawing file does,
  // until it is saved.
  void HoldUnsavedWork();

  void ReadAutoSaveInterval();
  void SetAutoSaveInterval(uint32_t ms);
  void AutoSaveTimerTimer();
  int AutoSaveIntervalMs() const;
  bool AutoSaveEnabled() const;
  TKVTimer& AutoSaveTimer() { return *autoSaveTimer_; }

  // Rebuilds the back buffer of the client size and redraws into it.
  void RebuildView();
  void FormResize();
  // The canvas took a new size. While the user drags the window's frame the
  // window is in the sizing state: only its background is painted, and the
  // one rebuild follows the release.
  void CanvasResized();
  void EndSizing();

  // The snap popup at the pixel position (y counted up from the bottom).
  void OpenSnapMenu(int32_t x, int32_t y);
  SnapPopup* SnapMenu() const { return snapPopup_; }
  // DoShowHint: the hover hint 12 pixels below the hovered point.
  void DoShowHint(const point& at, const std::string& text);
  // The same whatever the dynamic-snap hint setting says.
  void ShowHintBelow(const point& at, const std::string& text);

  // SurfaceOwner
  void Repaint(const DevRect& part) override;
  void ShowLater() override;
  void RedrawCrossHair() override;

  // KeyInputTarget
  bool readyForInput() override;
  void deliverKey(int32_t code) override;
  int32_t currentMenuNumber() override;
  // The cross-hair is off the window while a key is delivered and back after
  // it; Enter types a code only while it shows (the pointer is over the
  // drawing).
  void redrawCursorAndDrag(bool show) override;
  bool cursorMarkerShown() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A press on the window's own frame (not its canvas) begins a drag of it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class DrawformCanvas;
  friend class DrawformMouseWindow;
  void FormCreate();
  void FormDestroy();
  void CloseSpace();
  void MakeCurrent();
  void CanvasPaint(QPaintEvent* event);
  // The mouse handling lives in its own component; these are its entries.
  void MouseDown(QMouseEvent* event);
  void MouseUp(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseWheel(QWheelEvent* event);
  void MouseDoubleClick(QMouseEvent* event);
  void MouseLeave();
  void SetAutoSaveTimer(bool enabled);

  DrawformCanvas* canvas_ = nullptr;
  // The mouse reaches the window only through its DrawingMouseWindow side.
  std::unique_ptr<DrawingMouseWindow> mouseWindow_;
  std::unique_ptr<DrawingMouse> mouse_;
  TKVTimer* autoSaveTimer_ = nullptr;
  uint8_t closeMode_ = kCloseNone;
  uint8_t state_ = kWindowCreated;
  std::unique_ptr<DrawingSurface> surface_;
  TKVAddrSpace* space_ = nullptr;
  platform::FileDescriptor lock_;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  TMDIVars vars_;
  std::string messageText_;
  bool inputFieldWasVisible_ = false;
  std::string inputFieldText_;
  DrawingLogs logs_;
  std::string logName_;
  bool destroyed_ = false;
  bool framePressed_ = false;
  QTimer* commitTimer_ = nullptr;
  QTimer* idleListTimer_ = nullptr;
  // The last automatic save failed and the error line said so.
  bool autosaveFailing_ = false;
  uint8_t hyperView_ = 2;
  SnapPopup* snapPopup_ = nullptr;
  bool followViewPosted_ = false;
  // Where the last move over the canvas left the mouse, in the canvas's own
  // pixels: rows counted from the top stay right when the canvas's height
  // changes under the resting mouse.
  QPoint mouseAt_;
};

// A mouse position on a drawing window's canvas (Qt's pixels, y down) as
// the mouse input takes it: device pixels counted up from the bottom row.
MouseInput CanvasMouseInput(const QWidget* canvas, const QPoint& at, MouseButton button, int32_t modifiers);

// The window whose context is in the globals; null when none.
TDrawform* ActiveDrawingWindow();
// Another kind of child window became the active one: the active drawing
// window keeps its context and input-field text, and no drawing window is
// the active one until one is activated again.
void DeactivateDrawingWindows();
// Every drawing window of the main window, in creation order.
std::vector<TDrawform*> DrawingWindows();
// The drawing window whose caption equals name ignoring case; null if none.
TDrawform* FindDrawingWindow(const std::string& name);
// Sets the close mode (2 normal, 1 abandon) and frees the window at once.
void CloseDrawingWindow(TDrawform* window, bool normal);
// After a window closed: the MDI area's current drawing window (else the
// most recent one) becomes the active one.
void ActivateNextWindow();
// An exception reached the event loop: the active window closes in abandon
// mode, its working and autosave files kept.
void AbandonActiveDrawingWindow();

// The minutes a drawing is not the active one do not count as editing time:
// false pauses the active drawing's clock, true resumes it (INI General
// "No Timer Pause" counts them).
void TrackInactiveTime(bool active);
// While the main window's input field shows, no drawing is saved
// automatically: every window's autosave timer keeps its countdown until the
// field hides again. Follows the field by itself once a drawing window exists.
void SuspendAutoSaveTimers(bool suspend);
bool AutoSaveTimersSuspended();
// A new autosave interval for every drawing window (0 stops the timers).
void SetAutoSaveIntervals(int32_t minutes);
// Writes the drawing's preview picture beside drawingName (INI File Dialog
// "Extension", "Preview Width"); false when it cannot be written.
bool SaveDrawingPreview(const std::string& drawingName);

// Registers the per-drawing globals of the units below the shell: the
// cursor points, the command-state record with the 1 MiB arena of its stack,
// the drawing's settings records (Savevar, Sv, the three value lists) and
// the window's view history.
void RegisterDrawingContext();

// The per-drawing globals of the shell, display and settings not registered
// by the units below: views, palette, state record, multi-view records.
void RegisterDrawingWindowContext();

inline constexpr int32_t kMsgMultiViewName = 4346;
inline constexpr int32_t kMsgPreviewWriting = 6510;

}  // namespace krvn

// The multi-view windows: ten small dockable tool windows of the main
// window ("TBMView0" to "TBMView9"), each showing the active drawing
// through a saved view of its own. The view of window n is the saved view
// named by the window's record in WinViews (message 4346 and the digit,
// padded to 80 characters); its picture is a bitmap held per drawing
// window, drawn by the ordinary redraw onto a surface of the bitmap's size.
// A click makes the window's view current, Shift+click stores the current
// view into the window (one undo step), the right button opens the popup.
// Windows set to follow the drawing are redrawn when an entity on a layer
// their view shows is drawn.
//
// A shaded window shows the view rendered off screen with OpenGL.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "database/views.h"

class QDockWidget;
class QMainWindow;
class QMenu;

namespace krvn {

inline constexpr int32_t kMultiViewFirstCode = 6000;
inline constexpr int32_t kMultiViewLastCode = 6040;

// Message numbers.
inline constexpr int32_t kMsgMultiViewEmpty = 4345;      // the window has no view
inline constexpr int32_t kMsgMultiViewBusy = 5543;       // shown while a window draws
inline constexpr int32_t kMsgMultiViewDrawing = 5544;    // error line: drawing window '...
inline constexpr int32_t kMsgMultiViewRename = 5233;     // prompt for the window's name
inline constexpr int32_t kMsgMultiViewBadName = 5234;    // the name is not usable
inline constexpr int32_t kMsgMultiViewScalePrompt = 5667;

// Attributes of a window's saved view.
inline constexpr const char* kMultiViewAtrName = "MVW-Name";
inline constexpr const char* kMultiViewAtrAuto = "KV-AUTOUPD";

// The name of window n's saved view (padded to 80 characters).
std::string MultiViewName(int n);
// Window n's saved view: the first saved view whose name, padded with blanks
// to 80 characters, equals the window's ignoring case.
bool MultiViewFindView(int n, ViewRecord& v);

// Stores a copy of view as window n's view (replacing the one it had) and
// marks it as a multi-view view. checkNames: the name is checked and the
// current layers are stored with it (the current view); otherwise view's
// own layer list is copied. redraw: the window is drawn again. result, when
// given, receives the stored view. False when the view could not be added.
bool MultiViewStore(int n, const ViewRecord& view, bool checkNames, ViewRecord* result, bool redraw);

// The codes 6000 to 6040: 6001 + 4n + op for window n; op 0 stores the
// current view, 1 makes the window's view current, 2 redraws the window,
// 3 switches it between lines and the shaded picture. 6000 does nothing.
// False for a code outside the range.
bool MultiViewCommand(int32_t code);

// Redraws window n. Without an entity, mode is 1 lines, 0 shaded, -1 as it
// was; with one, only that entity is drawn into the bitmap in the drawing
// mode given. report: the error line names the window while it draws.
bool MultiViewRender(int n, int32_t mode, const EntRecord* e, bool report);

// The bitmap of window n of the active drawing window: null without an
// active drawing window. A bitmap whose size no longer fits is dropped;
// with a view, a missing one is made (filled with the background).
QImage* MultiViewBitmap(int n, const ViewRecord* view);
// Drops window n's bitmap of the active drawing window.
void MultiViewDropBitmap(int n);

// Every entity drawn into the drawing, with its drawing mode: noted for the
// windows that follow the drawing.
void MultiViewEntityChanged(const EntRecord& e, int32_t mode);
// Redraws the following windows whose view shows a layer changed since the
// last call, and forgets those layers.
void MultiViewLayersUpdate();
// Before each input event: whether any visible following line window has a
// view.
void MultiViewAnyAuto();
bool MultiViewAutoFlag();
// 1: a following window takes each entity at once; 0 (the default): the
// windows are redrawn after the command step.
int32_t MultiViewUpdateMode();
void SetMultiViewUpdateMode(int32_t mode);

// The zoom factor of window n: INI MultiView Windows "Scale Correction
// Percentage" / 100 with the correction for the window's shape against the
// drawing area's (areaWidth x areaHeight pixels).
double MultiViewZoomFactor(int n, double areaWidth, double areaHeight);
// Asks the scale correction percentage (at least 1), stores it and redraws
// all ten windows. False when cancelled.
bool MultiViewScaleCmd();

class MultiViewPaintBox;

// Owner of the ten tool windows, their paint boxes and their popup menu.
class TMViewClass {
 public:
  explicit TMViewClass(QMainWindow& main);
  ~TMViewClass();
  TMViewClass(const TMViewClass&) = delete;
  TMViewClass& operator=(const TMViewClass&) = delete;

  QDockWidget* Window(int n) const;
  MultiViewPaintBox* PaintBox(int n) const;
  QMenu* Popup() const { return popup_; }
  bool Docking(int n) const { return docking_[static_cast<size_t>(n)]; }

  void RefreshAll();
  // The close button of the docked windows from the toolbar settings
  // ("Toolbars"/"DockedCloseButton"); floating ones always have it.
  void ApplyToolWindowOptions();
  void ShowWindow(int n, bool show);
  void ShowAll(bool show);
  // Hiding remembers which windows were shown; showing again brings back
  // exactly those (all of them when none was remembered).
  void ToggleAll();
  bool AnyVisible() const;
  bool IsShown(int n) const;
  // The window's caption: its view's "MVW-Name", else the default name.
  void SetCaption(int n);
  // The popup for window n at a global position (rebuilt each time).
  void OpenPopup(int n, const QPoint& global);
  // Refreshes the items for window n as they show at a popup.
  void PreparePopup(int n);

  // The popup's actions, for window n (the menu's tag).
  void StoreAndRename(int n);
  void GoTo(int n);
  void DeleteView(int n);
  bool Rename(int n);
  void ChooseSavedView(int n, lgl_addr view);
  void ToggleShaded(int n);
  void ToggleAuto(int n);
  void Redraw(int n);
  void RedrawAll();
  void NewFromCurrent(int n);
  void Hide(int n);

 private:
  void BuildPopup();
  void ReadWindowOn();
  void WriteWindowOn();

  QMainWindow& main_;
  std::array<QDockWidget*, 10> windows_{};
  std::array<MultiViewPaintBox*, 10> boxes_{};
  std::array<bool, 10> docking_{};
  std::array<bool, 10> windowOn_{};
  QMenu* popup_ = nullptr;
  QMenu* savedViews_ = nullptr;
  int tag_ = 0;
  std::vector<lgl_addr> savedViewAddrs_;
  bool remembered_ = false;
};

// The paint box filling a tool window: paints the bitmap and takes the mouse.
class MultiViewPaintBox : public QWidget {
 public:
  MultiViewPaintBox(TMViewClass& owner, int n, QWidget* parent);
  int Tag() const { return n_; }
  // The window's default client size, which a dock gives it too.
  QSize sizeHint() const override { return default_; }
  void SetDefaultSize(const QSize& size) { default_ = size; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TMViewClass& owner_;
  int n_;
  QSize default_{32, 32};
};

// The manager of the main window; null before it is made and after.
TMViewClass* MultiViews();
void CreateMultiViews(QMainWindow& main);
void DestroyMultiViews();

// The View menu's multi-view item: whether the windows are on, and
// switching them on (the remembered ones, else all) or off.
bool MultiViewWindowOn();
void SetMultiViewWindowOn(bool on);

}  // namespace krvn

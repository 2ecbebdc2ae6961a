// The main window's toolbars as one set: made when the main window builds
// its tool windows, placed at their default places by the screen's width,
// given the toolbar font and the dock locks, and refreshed from the status
// readouts. Qt's four toolbar areas are the docks; a toolbar is a QToolBar.
#pragma once

#include <QtCore/Qt>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/toolbar_settings.h"

class QDockWidget;
class QLabel;
class QMainWindow;
class QRect;
class QToolBar;
class QWidget;

namespace krvn {

class TContextSwothludfbToolbar;
class TContextViewToolbar;
class TCoordinateToolbar;
class TIconSwothludToolbar;
class TNavigationToolbar;
class TProjectionToolbar;
class TRenderingToolbar;
class TStandardToolbar;
class TStatusToolbar;
class TTypesToolbar;
class TUserDefinedToolbar;
class ToSnapToolbar;
class TfTalvex;

// ---- default places ----

enum class DockSide : uint8_t { Top, Bottom, Left, Right };
struct ToolbarPlace {
  DockSide side = DockSide::Top;
  int row = 0;
  bool floating = false;
  bool visible = true;
};
// The default place of a toolbar by its component name on a screen of that
// width; toolbars the layout does not name keep Top, row 0, visible.
ToolbarPlace ToolbarDefaultPlace(const std::string& name, int screenWidth);

// "Toolbars"/"Locked": 0 or less nothing locked; 1 every dock and the
// function-key window; above 1 bit 1 top, 2 bottom, 3 left, 4 right.
bool DockLocked(int32_t locked, DockSide side);
bool FunctionKeysLocked(int32_t locked);

// ---- fonts and message windows ----

// The larger of the icon size and the text height, plus 8.
int msgwin_height(const QWidget& reference);

// ---- tool windows and message windows ----

// How a tool window or toolbar is set up at its place.
struct ToolWindowSetup {
  Qt::DockWidgetAreas docks = Qt::AllDockWidgetAreas;
  bool resizable = false;
  bool stretched = false;
  bool closeButton = false;
  bool visible = true;
  bool floating = false;
};
void toolwin_setup(QDockWidget& window, const ToolWindowSetup& setup);
void toolbar_setup(QToolBar& toolbar, const ToolWindowSetup& setup);
// margin + 4 + the widths of the toolbar's first count items (every item
// when count is 0 or less).
int toolbar_items_width(const QToolBar& toolbar, int count, int margin);
// A one-line window: as high as msgwin_height and the icon size. No least
// width: the bottom dock lays its windows side by side, so one would widen
// the main window by it.
void msgwin_size(QDockWidget& window);
// msgwin_size, then the picture showing the named icon and the panel empty
// in the toolbar font.
void msgwin_setup(QDockWidget& window, QLabel& panel, QLabel& picture, const std::string& icon);
// The error, message and macro-prompt windows with their icons, the
// coordinate window's size and the input field's font.
void msgwins_setup(TfTalvex& main);
// Fills the rectangle of the panel with the drawing-area colour.
void rect_fill_bg(QLabel& panel, const QRect& rect);
// The preview window without caption, in the drawing-area colour.
void preview_win_clear();
// The preview size from "Hatch/Linetype Preview"/"Size" (default 128).
void preview_size_init();

class TMainToolbars {
 public:
  explicit TMainToolbars(TfTalvex& main);
  ~TMainToolbars();
  TMainToolbars(const TMainToolbars&) = delete;
  TMainToolbars& operator=(const TMainToolbars&) = delete;

  // Every toolbar at its default place for the screen width.
  void toolbars_default_layout(int screenWidth);
  void dock_drag_set();
  // Fonts, message windows and places again (appearance settings changed).
  void gui_layout_refresh(bool reload);
  // The standard toolbar's buttons 2 to 14 follow the open drawings.
  void EnableAll(bool drawingOpen);
  // After every input event: the context toolbar follows the command, the
  // toggle toolbars their settings.
  void InputRefresh();
  void TogglesRefresh();
  void ProjectionRefresh();
  // The captions the main menu gave the toolbars become the base of the
  // file toolbars' captions.
  void CaptionsRefresh();
  // A built-in toolbar made again on its window after its settings
  // changed: "TBStandard", "TBStatus", "TBTypes", "TBoSnap", "TBRendering"
  // or "TBView".
  void Rebuild(const std::string& name);
  // The tool windows' docks, close buttons and sizing.
  void ToolWindowsSetup();
  // "Toolbars"/"HideWhenInactive": floating toolbars and tool windows hide
  // while the program is not the active one and come back with it.
  void FloatingFollowActivation(bool active);

  // Every toolbar and tool window by component name, in the order of the
  // visibility dialog.
  std::vector<QWidget*> Windows() const;
  QToolBar* Bar(const std::string& name) const;

  TStandardToolbar* Standard() const { return standard_.get(); }
  TUserDefinedToolbar* Icon(int i) const { return icons_[i].get(); }
  TUserDefinedToolbar* Context() const { return context_.get(); }
  TContextViewToolbar* View() const { return view_.get(); }
  ToSnapToolbar* Snap() const { return snap_.get(); }
  TStatusToolbar* Status() const { return status_.get(); }
  TTypesToolbar* Types() const { return types_.get(); }
  TCoordinateToolbar* Coordinates() const { return coords_.get(); }
  TNavigationToolbar* Navigation() const { return navigation_.get(); }
  TProjectionToolbar* Projection() const { return projection_.get(); }
  TRenderingToolbar* Rendering() const { return rendering_.get(); }
  TContextSwothludfbToolbar* Letters() const { return letters_.get(); }
  TIconSwothludToolbar* LetterIcons() const { return letterIcons_.get(); }

 private:
  QToolBar* MakeBar(const char* name);

  TfTalvex& main_;
  std::vector<QToolBar*> bars_;
  std::vector<QPointer<QWidget>> hiddenInactive_;
  std::unique_ptr<TUserDefinedToolbar> icons_[4];
  std::unique_ptr<TUserDefinedToolbar> context_;
  std::unique_ptr<TContextViewToolbar> view_;
  std::unique_ptr<TStandardToolbar> standard_;
  std::unique_ptr<TContextSwothludfbToolbar> letters_;
  std::unique_ptr<TIconSwothludToolbar> letterIcons_;
  std::unique_ptr<TStatusToolbar> status_;
  std::unique_ptr<TNavigationToolbar> navigation_;
  std::unique_ptr<TRenderingToolbar> rendering_;
  std::unique_ptr<TProjectionToolbar> projection_;
  std::unique_ptr<TCoordinateToolbar> coords_;
  std::unique_ptr<TTypesToolbar> types_;
  std::unique_ptr<ToSnapToolbar> snap_;
};

// The coordinate toolbar's fields: 1 to 4 emptied (5 and 6 too with all),
// or the four texts written into fields 1 to 4.
void coord_fields_clear(bool all);
void coord_fields_set(const std::string& a, const std::string& b, const std::string& c, const std::string& d);

// The main window's toolbar set, when it exists.
TMainToolbars* MainToolbars();

}  // namespace krvn

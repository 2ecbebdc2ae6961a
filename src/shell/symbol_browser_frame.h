// The symbol browser tool window of the main window: a toolbar (the source
// to browse, automatic or fixed divisions, options), the panel that shows
// the grid of previews with its vertical scroll bar, and the popup menu of
// a cell. The listing, the grid and what a click starts are the model's
// (commands/symbol_browser_model); this frame is the widgets round it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <QtWidgets/QWidget>

#include "dialogs/symbol_questions.h"
#include "layers_symbols/symbol_browser_folders.h"

class QAction;
class QComboBox;
class QDockWidget;
class QMainWindow;
class QMenu;
class QScrollBar;

namespace krvn {

class SymbolBrowserModel;
class BrowserPanel;

class TFrameSymBrowse : public QWidget {
 public:
  explicit TFrameSymBrowse(QDockWidget* toolWindow);
  ~TFrameSymBrowse() override;
  // Makes the browser inside its tool window: hidden, floating, no smaller
  // than the toolbar and 256 pixels high.
  static TFrameSymBrowse* CreateInWindow(QDockWidget* window);

  // The browser's questions and reports; tests answer them here (nullptr
  // restores the message boxes). question false: an information box, the
  // answer is ignored.
  using AskHandler = SymbolQuestionHandler;
  static void SetAskHandler(AskHandler handler);
  // Opens a folder in the file manager; tests answer it here (nullptr
  // restores the desktop's).
  using OpenFolderHandler = std::function<bool(const std::string& folder)>;
  static void SetOpenFolderHandler(OpenFolderHandler handler);
  static bool AskUser(QWidget* parent, const std::string& caption, const std::string& text, bool question);

  SymbolBrowserModel& Model() { return *model_; }
  QWidget* Panel() const;
  QDockWidget* ToolWindow() const { return toolWindow_; }

  void ShowBrowser(bool show);
  bool BrowserVisible() const;
  bool IsFloating() const;
  // A floating browser whose test point lies on no screen moves over the
  // centre of the main window, keeping its size.
  void KeepFloatingOnScreen();
  // Copies the drawn grid to the panel.
  void BlitPanel();
  // The browser's own cross-hair over the panel (never into the grid's
  // image): shown at x, y, or only taken away.
  void MoveCursor(int32_t x, int32_t y, bool show);
  void HideCursors();
  void FixCurs();
  // The last mouse position on the panel and whether the cross-hair shows.
  int32_t CursorX = 0;
  int32_t CursorY = 0;
  bool CursorShown = false;
  bool WindowsCursor = false;
  // Scrolls to the top and draws again, when automatic refresh is on or
  // forced.
  void AutoRefreshNow(bool force);
  bool AutoRefresh() const;
  bool IsometricView() const;
  // Settings: the browser brought in line with the active drawing, and the
  // current folder or template kept.
  void LoadSettings(bool reload);
  void StoreCurrentPath();
  // The reload question for one symbol; true for Yes.
  bool ConfirmReload(const std::string& name);
  // The database-linked fields of the placed symbols of a layer scope (0
  // the current layer, 1 the layers that are on, 2 all) filled again, one
  // undo step; the report shown is returned.
  std::string RefreshSymbolFields(int32_t scope);
  // Opens the browser on a folder or a template file (by its extension);
  // false, nothing changed, for a path that names neither.
  bool OpenPath(const std::string& path);
  // Lists the current source again and redraws the grid.
  void RefreshListing();
  // The cell's popup commands; public for the tests.
  void DeleteCellSymbol(const std::string& entry, bool ask);
  QMenu* PopupMenu() const { return popup_; }
  // The popup's reload of one symbol and the options' reload of every
  // placed symbol, each after a question when asked.
  void ReloadCellSymbol(const std::string& name, bool ask);
  void ReloadAll(bool allLayers, bool ask);
  // The popup's edit: the cell's symbol opened in a window of its own.
  void EditCellSymbol(const std::string& entry);
  // The popup's redefine: the cell's symbol gets new contents (menu 423).
  void RedefineCellSymbol(const std::string& name);
  // The popup's fields editor of the cell's symbol (menu 417 on it).
  void EditCellFields(const std::string& name);
  // The cell's symbol shown as a scene in the object viewer, titled with
  // the cell's label.
  void ShowCellScene(const std::string& name, const std::string& label);
  // The sun-shading plug-in on the symbol file of the cell (launch mode 1).
  void SunShadeCellSymbol(const std::string& entry);
  // Its instances counted in the layer scope (mode_lyr's), the report on
  // the error line; empty when the drawing has no such symbol.
  std::string CountCellSymbol(const std::string& name, int32_t scope);
  // The symbol file's folder in the file manager; false without a file.
  bool OpenCellFolder(const std::string& name);
  // The grid is drawn again on the next paint.
  void Invalidate();
  // Draws the grid again when the symbol of that name is listed (ignoring
  // case).
  void RefreshIfListed(const std::string& name);
  // Every control of the frame on or off; the main window follows its
  // menu mode with it.
  void SetControlsEnabled(bool enable);
  // Options items: the tick of loaded symbols in their cells (INI "Loaded
  // Indicators"), and the purge of unused definitions after a question
  // (the number deleted, -1 when not confirmed).
  void TBLoadedClick(bool on);
  int32_t TBPurgeClick();
  static bool DrawingHasSymbols();
  // The panel's paint and resize: the grid's copy shown, or drawn anew for
  // the panel's new size; and the scroll bar moved.
  void PanelDrawPaint();
  void PanelDrawResize();
  void ScrollBarChange();
  // A click on a cell starts the placement in the drawing window.
  bool PlaceFromBrowser = true;

  // Recent and favourite folders.
  FolderList& Recent() { return recent_; }
  FolderList& Favorites() { return favorites_; }
  void AddRecentFolder(const std::string& folder);
  void AddFavoriteFolder(const std::string& folder);
  void ChooseFolder(const std::string& folder);
  void BuildRecentMenu();
  void BuildFavoriteMenu();
  // A folder item of either submenu, the favourites' Add item and the
  // Manage items (tag 1 the recent list, 0 the favourites).
  void RecentClick(QAction* item);
  void FavoriteClick(QAction* item);
  void AddToFavoriteClick();
  void ManageClick(QAction* item);
  QMenu* RecentMenu() const { return recentMenu_; }
  QMenu* FavoriteMenu() const { return favoriteMenu_; }

  // Panel events.
  void PanelMouseUp(int x, int y, Qt::MouseButton button);
  void PanelMouseMove(int x, int y);
  bool PanelWheel(int delta, bool ctrl);
  // The wheel over the panel, forwarded by the drawing window too.
  bool FrameMouseWheel(Qt::KeyboardModifiers shift, int delta);
  void PanelMouseEnter();
  void PanelMouseLeave();

 private:
  void BuildToolbar();
  void BuildPopup();
  void SetBrowseType(int type);
  void DivisionsChanged();
  void SyncControls();
  void ScrollChanged(int value);
  void BuildFolderMenu(FolderList& list, QMenu* menu, bool recent);
  void FolderClick();
  void TemplateClick();
  bool AskReload(const std::string& text);

  QDockWidget* toolWindow_;
  std::unique_ptr<SymbolBrowserModel> model_;
  BrowserPanel* panel_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QAction* folderItem_ = nullptr;
  QAction* drawingItem_ = nullptr;
  QAction* templateItem_ = nullptr;
  QAction* autoDivItem_ = nullptr;
  QAction* isoItem_ = nullptr;
  QAction* loadedItem_ = nullptr;
  QAction* purgeItem_ = nullptr;
  QAction* autoRefreshItem_ = nullptr;
  QAction* rememberItem_ = nullptr;
  QAction* scaleByFolderItem_ = nullptr;
  QAction* symScaleItem_ = nullptr;
  QAction* nestedItem_ = nullptr;
  QComboBox* divX_ = nullptr;
  QComboBox* divY_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* deleteItem_ = nullptr;
  QAction* reloadItem_ = nullptr;
  QAction* updateHideSeparator_ = nullptr;
  QAction* updateHideItem_ = nullptr;
  QAction* openFolderSeparator_ = nullptr;
  QAction* openFolderItem_ = nullptr;
  QAction* countSeparator_ = nullptr;
  QMenu* countMenu_ = nullptr;
  std::string popupEntry_;
  std::string popupLabel_;
  FolderList recent_{RecentFolderKeys()};
  FolderList favorites_{FavoriteFolderKeys()};
  QMenu* recentMenu_ = nullptr;
  QMenu* favoriteMenu_ = nullptr;
  bool syncing_ = false;
};

// Where a floating window of that frame must go so that it stays on a
// screen: false when its test point (half its bottom-right corner, halves
// to even) lies on a screen; else topLeft centres it over main.
bool FloatingWindowPlacement(const QRect& window, const QRect& main, QPoint& topLeft);

// The one browser of the program, made with the main window; null before.
TFrameSymBrowse* SymBrowser();
void CreateSymbolBrowser(QMainWindow* main);
// The View menu's item: shows or hides the browser.
void ToggleSymbolBrowser();

}  // namespace krvn

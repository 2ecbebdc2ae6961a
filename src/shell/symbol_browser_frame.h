// The symbol browser tool window of the main window: a toolbar (the source
// to browse, automatic or fixed divisions, options), the panel that shows
// the grid of previews with its vertical scroll bar, and the popup menu of
// a cell. The listing, the grid and what a click starts are the model's
// (commands/symbol_browser_model); this frame is the widgets round it.
#pragma once

#include <memory>
#include <string>

#include <QtWidgets/QWidget>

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

  SymbolBrowserModel& Model() { return *model_; }
  QWidget* Panel() const;
  QDockWidget* ToolWindow() const { return toolWindow_; }

  void ShowBrowser(bool show);
  bool BrowserVisible() const;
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
  // The popup's redefine: the cell's symbol gets new contents (menu 423).
  void RedefineCellSymbol(const std::string& name);
  // The grid is drawn again on the next paint.
  void Invalidate();

  // Recent and favourite folders.
  FolderList& Recent() { return recent_; }
  FolderList& Favorites() { return favorites_; }
  void AddRecentFolder(const std::string& folder);
  void AddFavoriteFolder(const std::string& folder);
  void ChooseFolder(const std::string& folder);
  QMenu* RecentMenu() const { return recentMenu_; }
  QMenu* FavoriteMenu() const { return favoriteMenu_; }

  // Panel events.
  void PanelMouseUp(int x, int y, Qt::MouseButton button);
  void PanelMouseMove(int x, int y);
  bool PanelWheel(int delta, bool ctrl);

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
  QAction* nestedItem_ = nullptr;
  QComboBox* divX_ = nullptr;
  QComboBox* divY_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* deleteItem_ = nullptr;
  QAction* reloadItem_ = nullptr;
  std::string popupEntry_;
  FolderList recent_{RecentFolderKeys()};
  FolderList favorites_{FavoriteFolderKeys()};
  QMenu* recentMenu_ = nullptr;
  QMenu* favoriteMenu_ = nullptr;
  bool syncing_ = false;
};

// The one browser of the program, made with the main window; null before.
TFrameSymBrowse* SymBrowser();
void CreateSymbolBrowser(QMainWindow* main);
// The View menu's item: shows or hides the browser.
void ToggleSymbolBrowser();

}  // namespace krvn

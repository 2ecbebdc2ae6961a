// The symbol browser apart from its widgets: what it lists (a folder of
// symbol files, the active drawing's definitions, or a template file), how
// the listing is laid out in a grid of cells and scrolled by rows, the
// pass that draws the visible cells into one image, the hit test of a
// panel point, and what a click on a cell starts. The dock in the shell
// shows the image and forwards the mouse; the commands meet the browser
// through the symbol pick sources it installs while it exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "commands/symbol_pick_sources.h"
#include "core/point.h"
#include "layers_symbols/symbol_browser_listing.h"

namespace krvn {

inline constexpr int32_t kMaxDivisions = 25;
// The dialog command of a placement started by a click on a cell.
inline constexpr int32_t kDialogCmdBrowserPlace = 5002;

// Message numbers.
inline constexpr int32_t kMsgCellHintJoin = 4147;
inline constexpr int32_t kMsgFolderSettingsFile = 4158;  // data: name of a folder's settings file
inline constexpr int32_t kMsgFolderSettingsReadOnly = 4159;
inline constexpr int32_t kMsgDeleteAsk1 = 4162;
inline constexpr int32_t kMsgDeleteAsk2 = 4163;
inline constexpr int32_t kMsgDeleteCaption = 4164;
inline constexpr int32_t kMsgSymbolFileDeleted = 9431;
inline constexpr int32_t kMsgSymbolFileNotDeleted = 9432;
inline constexpr int32_t kMsgFolderNotCreated = 9433;

// The attribute that marks a definition as nested only.
inline constexpr const char* kNestedMarker = "*KV_NESTED*";

class SymbolBrowserModel : public SymbolPickSources {
 public:
  SymbolBrowserModel();
  ~SymbolBrowserModel() override;
  SymbolBrowserModel(const SymbolBrowserModel&) = delete;
  SymbolBrowserModel& operator=(const SymbolBrowserModel&) = delete;

  // The browser the commands meet; null while none exists.
  static SymbolBrowserModel* Current();

  // ---- the source ----
  BrowseSource Source() const { return source_; }
  void SetSource(BrowseSource s) { source_ = s; }
  // Without listing: the folder (a "\" appended) and the template file.
  void SetFolder(const std::string& folder);
  void SetTemplateFile(const std::string& file) { templateFile_ = file.substr(0, 255); }
  const std::string& Folder() const { return folder_; }
  const std::string& TemplateFile() const { return templateFile_; }
  const std::vector<std::string>& Listing() const { return listing_; }
  // Builds the listing of the source into list; a non-empty path becomes
  // the current folder or template file. A drawing without definitions
  // (and not a symbol editor's) falls back to its folder.
  void BuildListing(const std::string& path, std::vector<std::string>& list);
  // Lists the source again and lays out the grid; the scroll goes to the
  // top when a path was given.
  void Relist(const std::string& path);
  // Opens a source; an empty path relists the current one (refused while
  // no folder is set), the current folder again does nothing.
  void OpenFolder(const std::string& path);

  // ---- the grid ----
  int32_t DivisionsX() const { return divX_; }
  int32_t DivisionsY() const { return divY_; }
  bool AutoDivisions() const { return autoDiv_; }
  void SetAutoDivisions(bool on);
  // Fixed divisions (automatic ones off), each bounded to 1..25. Chosen
  // while browsing a folder they are kept in the folder's settings file;
  // false (message 4159 on the coordinate bar) when it cannot be written.
  bool SetDivisions(int32_t x, int32_t y);
  // The current folder's own settings file.
  std::string FolderSettingsFile() const;
  void ApplyDivisions();
  bool ShowNested() const { return showNested_; }
  bool Isometric() const { return isometric_; }
  // The two view options: a folder keeps them in its settings file, the
  // other sources share the TemplateWindow section of the INI file.
  void SetShowNested(bool on);
  void SetIsometric(bool on);

  // ---- settings: the INI file, the folder's settings file, the drawing ----
  int32_t BrowseType() const { return static_cast<int32_t>(source_); }
  // The source, ticked in the drawing and, unless the settings live in the
  // drawing, written to the INI file.
  void SetBrowseType(int32_t type);
  // The current folder (browsing a folder) or template file (browsing a
  // template) into the drawing and, unless the settings live there, the
  // INI file.
  void StoreCurrentPath();
  // Brings the browser in line with the active drawing; a reload takes the
  // source from the drawing (remembered there) or the INI file. True when
  // the listing was built again.
  bool LoadSettings(bool reload);
  // "Remember in drawing" flipped: the settings go into the drawing or
  // come back from the INI file.
  void RememberInDrawingClick();
  bool RememberInDrawing() const { return rememberTick_; }
  // Each option loaded from (store false) or stored to where it lives;
  // true when its tick changed.
  bool LoadSaveIsometric(bool store);
  bool LoadSaveShowNested(bool store);
  bool LoadSaveAutoRefresh(bool store);
  void LoadSaveSymbolScale(bool store);
  bool IsometricView() const { return isometric_; }
  bool AutoRefresh() const { return autoRefresh_; }
  // The option items; the tick is stored where the option lives.
  void SetAutoRefresh(bool on);
  bool SymScaleByFolder() const { return symScaleByFolder_; }
  void SetSymScaleByFolder(bool on);
  bool SymScale() const { return symScale_; }
  bool SymScaleEnabled() const { return symScaleEnabled_; }
  void SetSymScale(bool on);

  // Rows scrolled past the top; 0..ScrollMax().
  int32_t ScrollPos() const { return scroll_; }
  int32_t ScrollMax() const;
  bool ScrollEnabled() const { return ScrollMax() > 0; }
  void SetScrollPos(int32_t rows);
  // A wheel step: down (negative delta) or up, by a page with Ctrl; false
  // when no step was made.
  bool Wheel(int32_t delta, bool page);
  // 1-based listing index of the top-left cell.
  int32_t FirstIndex() const;

  // Draws the visible cells into an image of the panel's size: grid lines,
  // then each entry's preview. Empty without a listing.
  const QImage& DrawCells(int32_t width, int32_t height);
  const QImage& CellBitmap() const { return bitmap_; }
  // The panel in the background colour, no cells.
  void ClearPanel(int32_t width, int32_t height);
  const std::vector<std::string>& CellTexts() const { return cellTexts_; }

  // The cell and 0-based listing index under a panel point; false past the
  // listing or off the grid.
  bool CellAt(double x, double y, int32_t& cell, int32_t& index) const;
  // The cell's label and the symbol a click places (for templates the name
  // after the "|").
  bool CellSymbol(double x, double y, std::string& text, std::string& name) const;
  std::string CellHint(double x, double y) const;

  // A click with the left (1) or middle (2) button on a cell: the symbol is
  // made current and its placement started in the active drawing window.
  // False (nothing started) for no cell or while the command loop waits for
  // a key.
  bool ClickCell(double x, double y, int32_t button);
  // The first half of a click: the cell's symbol becomes the one waiting
  // to be placed; false for no cell.
  bool ChooseCell(double x, double y, int32_t button);

  // The placement the click started reads these.
  point DropPoint() const { return drop_; }
  int32_t PlaceButton() const { return placeButton_; }
  int32_t PlacedCell() const { return placedCell_; }

  // ---- cell commands ----
  // Deletes the symbol file of a listed entry (folder browsing only): the
  // result is the real outcome, 0 or a Windows file code; the listing is
  // refreshed only when the file went.
  int32_t DeleteSymbolFile(const std::string& entry);
  // Makes a folder: 0, or the Windows code of the failure (5 access
  // denied among them).
  static int32_t CreateFolder(const std::string& path);

  // The commands a cell's popup starts take the browser's symbol while
  // the preview context is set; the previous value comes back.
  bool SetPreviewContext(bool on) {
    const bool was = previewContext_;
    previewContext_ = on;
    return was;
  }
  void SetCurSymbolName(const std::string& name) { curName_ = name.substr(0, 255); }

  // SymbolPickSources
  bool PreviewContext() override { return previewContext_; }
  std::string CurSymbolName() override { return curName_; }
  int32_t BrowserPlaceButton() override { return placeButton_; }
  int32_t TemplateSymbolAt(point at, std::string& name) override;
  bool TemplateCellRect(int32_t cell, CellRect& r) override;
  // A chosen symbol the command loop has not taken yet: the next click in
  // the escape-key input state places it.
  bool SymbolWaiting() override { return waiting_; }
  int32_t TemplatePickMode() override { return waiting_ ? placeButton_ : SymbolPickSources::TemplatePickMode(); }
  bool BrowserOpen() override { return true; }
  point BrowserDropPoint() override { return drop_; }
  bool BrowserIsometric() override { return isometric_; }

 private:
  void BuildFolder(std::vector<std::string>& list);
  void BuildDrawing(std::vector<std::string>& list);
  void BuildTemplate(std::vector<std::string>& list);
  void UpdateEdges(int32_t width, int32_t height);
  // The folder's settings file, or one that never exists (so reads give
  // their defaults) outside folder browsing.
  std::string OptionsFile() const;
  void StoreOption(const char* section, const char* key, bool on);

  BrowseSource source_ = BrowseSource::Folder;
  std::string folder_;
  std::string templateFile_;
  std::vector<std::string> listing_;
  std::vector<std::string> cellTexts_;
  std::vector<double> columnRight_;
  std::vector<double> rowEdge_;
  int32_t divX_ = 1, divY_ = 1;
  int32_t templateDivX_ = 3, templateDivY_ = 3;
  int32_t maxAutoX_ = 3, maxAutoY_ = 15;
  bool autoDiv_ = true;
  bool showNested_ = true;
  bool isometric_ = false;
  bool autoRefresh_ = false;
  bool rememberTick_ = false;
  bool symScaleByFolder_ = false;
  bool symScale_ = false;
  bool symScaleEnabled_ = false;
  bool previewContext_ = false;
  int32_t scroll_ = 0;
  QImage bitmap_;
  point drop_{0, 0, 0};
  int32_t placeButton_ = 0;
  int32_t placedCell_ = -1;
  std::string curName_;
  bool waiting_ = false;
  SymbolPickSources* previousSources_ = nullptr;
};

}  // namespace krvn

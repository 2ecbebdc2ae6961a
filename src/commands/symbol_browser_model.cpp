#include "commands/symbol_browser_model.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/input_delivery.h"
#include "commands/symbol_preview.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "display/drawing_surface.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_table.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"

namespace krvn {

namespace {

SymbolBrowserModel* g_current = nullptr;

constexpr size_t kEntryWidth = 255;
// The key-wait input state: a click on a cell must not start a command
// under it.
constexpr int32_t kMenuKeyWait = 2;

int32_t Bound(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

// The panel takes the drawing's background colour (0x00BBGGRR).
uint32_t PanelBackground() {
  const DrawingSurface* s = ActiveSurface();
  return s ? s->Background() : 0xffffffu;
}

QColor QtColor(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xff), static_cast<int>((colorRef >> 8) & 0xff),
                static_cast<int>((colorRef >> 16) & 0xff));
}

}  // namespace

SymbolBrowserModel::SymbolBrowserModel() {
  previousSources_ = SetSymbolPickSources(this);
  g_current = this;
}

SymbolBrowserModel::~SymbolBrowserModel() {
  if (g_current == this) g_current = nullptr;
  if (&PickSources() == this) SetSymbolPickSources(previousSources_);
}

SymbolBrowserModel* SymbolBrowserModel::Current() { return g_current; }

// ---- listing --------------------------------------------------------------------------------

void SymbolBrowserModel::SetFolder(const std::string& folder) {
  folder_ = folder.substr(0, 255);
  if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
}

void SymbolBrowserModel::BuildFolder(std::vector<std::string>& list) { list = SymbolFolderListing(folder_); }

void SymbolBrowserModel::BuildDrawing(std::vector<std::string>& list) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  ChainWalkGuard guard;
  SymRec r;
  lgl_addr a;
  sym_first(a);
  for (; !isnil(a) && guard.Visit(a) && sym_get(r, a); sym_next(a, r)) {
    AtrRecord atr;
    if (!showNested_ && atr_findin(space, r.atrfirst, kNestedMarker, atr)) continue;
    list.push_back(SymName(r));
  }
  SortIgnoringCase(list);
  if (list.empty() && !space->symbolEditor) {
    source_ = BrowseSource::Folder;
    BuildFolder(list);
  }
}

void SymbolBrowserModel::BuildTemplate(std::vector<std::string>& list) {
  TemplateContents t;
  if (ReadTemplateFile(templateFile_, t) != 0) return;
  templateDivX_ = Bound(t.columns, 1, kMaxDivisions);
  templateDivY_ = Bound(t.rows, 1, kMaxDivisions);
  for (const std::string& e : t.entries) {
    if (BlankTemplateEntry(e)) break;
    list.push_back(e);
  }
}

void SymbolBrowserModel::BuildListing(const std::string& path, std::vector<std::string>& list) {
  list.clear();
  switch (source_) {
    case BrowseSource::Folder:
      if (!path.empty()) folder_ = path;
      BuildFolder(list);
      break;
    case BrowseSource::Drawing: BuildDrawing(list); break;
    case BrowseSource::Template:
      if (!path.empty()) templateFile_ = path;
      BuildTemplate(list);
      break;
  }
}

std::string SymbolBrowserModel::FolderSettingsFile() const { return folder_ + msg_get(kMsgFolderSettingsFile); }

void SymbolBrowserModel::LoadViewOptions() {
  const bool iso = Read_Ini_Bool("TemplateWindow", "IsometricOn", false);
  const bool nested = Read_Ini_Bool("TemplateWindow", "Show Nested", true);
  if (source_ != BrowseSource::Folder) {
    isometric_ = iso;
    showNested_ = nested;
    return;
  }
  const TKVIniFile file(FolderSettingsFile());
  isometric_ = file.ReadBool("View", "Isometric", iso);
  showNested_ = file.ReadBool("View", "Show Nested", nested);
}

void SymbolBrowserModel::SetIsometric(bool on) {
  isometric_ = on;
  if (source_ != BrowseSource::Folder) {
    Write_Ini_Bool("TemplateWindow", "IsometricOn", on);
  } else if (!listing_.empty() && FileWritable(FolderSettingsFile(), false)) {
    TKVIniFile(FolderSettingsFile()).WriteString("View", "Isometric", on ? "1" : "0");
  }
}

void SymbolBrowserModel::SetShowNested(bool on) {
  showNested_ = on;
  if (source_ != BrowseSource::Folder) {
    Write_Ini_Bool("TemplateWindow", "Show Nested", on);
  } else if (!listing_.empty() && FileWritable(FolderSettingsFile(), false)) {
    TKVIniFile(FolderSettingsFile()).WriteString("View", "Show Nested", on ? "1" : "0");
  }
}

void SymbolBrowserModel::Relist(const std::string& path) {
  if (!path.empty() && source_ == BrowseSource::Folder) SetFolder(path);
  LoadViewOptions();
  BuildListing(path, listing_);
  if (!listing_.empty()) ApplyDivisions();
  if (!path.empty()) scroll_ = 0;
  scroll_ = Bound(scroll_, 0, ScrollMax());
}

void SymbolBrowserModel::OpenFolder(const std::string& path) {
  if (source_ == BrowseSource::Folder && !path.empty() && !folder_.empty()) {
    std::string p = path;
    if (p.back() != '\\') p += '\\';
    if (SameTextIgnoringCase(p, folder_)) return;
  }
  if (path.empty() && source_ == BrowseSource::Folder && folder_.empty()) return;
  Relist(path);
}

// ---- grid -----------------------------------------------------------------------------------

void SymbolBrowserModel::SetAutoDivisions(bool on) {
  autoDiv_ = on;
  if (!listing_.empty()) ApplyDivisions();
}

bool SymbolBrowserModel::SetDivisions(int32_t x, int32_t y) {
  autoDiv_ = false;
  divX_ = Bound(x, 1, kMaxDivisions);
  divY_ = Bound(y, 1, kMaxDivisions);
  scroll_ = Bound(scroll_, 0, ScrollMax());
  if (source_ != BrowseSource::Folder || folder_.empty()) return true;
  const std::string file = FolderSettingsFile();
  if (!FileWritable(file, false)) {
    wrtcoordbar(msg_get(kMsgFolderSettingsReadOnly));
    return false;
  }
  TKVIniFile settings(file);
  settings.WriteInteger("Divisions", "X", divX_);
  settings.WriteInteger("Divisions", "Y", divY_);
  return true;
}

void SymbolBrowserModel::ApplyDivisions() {
  int32_t a = 1, b = 1;
  krvn::AutoDivisions(source_, static_cast<int32_t>(std::min<size_t>(listing_.size(), INT32_MAX)), maxAutoX_, maxAutoY_,
                a, b);
  if (autoDiv_) {
    divX_ = a;
    divY_ = b;
  } else if (source_ == BrowseSource::Template) {
    divX_ = templateDivX_;
    divY_ = templateDivY_;
  } else if (source_ == BrowseSource::Folder) {
    // A folder keeps the divisions chosen for it; bounded whatever the file says.
    const TKVIniFile settings(FolderSettingsFile());
    divX_ = settings.ReadInteger("Divisions", "X", a);
    divY_ = settings.ReadInteger("Divisions", "Y", b);
  }
  divX_ = Bound(divX_, 1, kMaxDivisions);
  divY_ = Bound(divY_, 1, kMaxDivisions);
  scroll_ = Bound(scroll_, 0, ScrollMax());
}

int32_t SymbolBrowserModel::ScrollMax() const {
  const int64_t n = static_cast<int64_t>(listing_.size());
  if (n == 0 || static_cast<int64_t>(divX_) * divY_ >= n) return 0;
  const int64_t rows = (n + divX_ - 1) / divX_;
  return static_cast<int32_t>(std::min<int64_t>(rows - divY_, INT32_MAX));
}

void SymbolBrowserModel::SetScrollPos(int32_t rows) { scroll_ = Bound(rows, 0, ScrollMax()); }

bool SymbolBrowserModel::Wheel(int32_t delta, bool page) {
  const int32_t step = page ? divY_ : 1;
  if (delta < 0 && ScrollEnabled()) {
    if (scroll_ >= ScrollMax()) return false;
    SetScrollPos(scroll_ + step);
    return true;
  }
  if (scroll_ <= 0) return false;
  SetScrollPos(scroll_ - step);
  return true;
}

int32_t SymbolBrowserModel::FirstIndex() const {
  const int64_t first = static_cast<int64_t>(divX_) * scroll_ + 1;
  return ScrollEnabled() && first >= 1 ? static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX)) : 1;
}

void SymbolBrowserModel::UpdateEdges(int32_t width, int32_t height) {
  // The same rounding as the cells of the preview target, so that a click
  // and the drawing agree on every cell's edges.
  columnRight_.assign(static_cast<size_t>(divX_), 0);
  rowEdge_.assign(static_cast<size_t>(divY_), 0);
  for (int32_t i = 0; i < divX_; ++i)
    columnRight_[static_cast<size_t>(i)] = static_cast<double>(std::lround((i + 1) * static_cast<double>(width) / divX_));
  for (int32_t j = 0; j < divY_; ++j)
    rowEdge_[static_cast<size_t>(j)] = static_cast<double>(std::lround((j + 1) * static_cast<double>(height) / divY_));
}

void SymbolBrowserModel::ClearPanel(int32_t width, int32_t height) {
  cellTexts_.clear();
  bitmap_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  bitmap_.fill(QtColor(PanelBackground()));
}

const QImage& SymbolBrowserModel::DrawCells(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  UpdateEdges(width, height);
  const uint32_t background = PanelBackground();
  if (listing_.empty()) {
    ClearPanel(width, height);
    return bitmap_;
  }
  cellTexts_.clear();
  // The previews go onto a drawing surface of their own; the grid of the
  // template state is the browser's for the pass only.
  const TemplateWindowStateRecord savedState = TemplateWindowState;
  const std::vector<std::string> savedTexts = TemplateCellTexts;
  TemplateWindowState.columns = divX_;
  TemplateWindowState.rows = divY_;
  TemplateCellTexts.clear();
  previewContext_ = true;
  {
    PreviewTarget target(width, height, background);
    bool stop = false;
    const size_t first = static_cast<size_t>(FirstIndex()) - 1;
    const int32_t cells = divX_ * divY_;
    // The target counts its rows up from the bottom of the picture (device
    // y grows upwards); the browser's cell k counts down from the top.
    auto drawnCell = [this](int32_t k) { return (divY_ - 1 - k / divX_) * divX_ + k % divX_; };
    for (int32_t k = 0; k < cells && first + static_cast<size_t>(k) < listing_.size() && !stop; ++k) {
      std::string entry = listing_[first + static_cast<size_t>(k)].substr(0, kEntryWidth);
      if (source_ == BrowseSource::Template) {
        std::string shown, placed;
        SplitTemplateEntry(entry, shown, placed);
        std::string found = shown;
        if (!FindSymbolFile(found, false)) continue;
        entry = shown;
      }
      DrawSymbolCell(entry, drawnCell(k), stop, isometric_, showNested_);
      cellTexts_.resize(static_cast<size_t>(k) + 1);
      cellTexts_[static_cast<size_t>(k)] = GetCellText(drawnCell(k), TemplateCellTexts);
    }
    bitmap_ = target.Image().copy();
  }
  previewContext_ = false;
  TemplateCellTexts = savedTexts;
  TemplateWindowState = savedState;
  // Grid lines in the contrast of the background.
  QPainter p(&bitmap_);
  const QColor ink = QtColor(background ^ 0xffffffu);
  p.setPen(ink);
  p.drawRect(0, 0, width - 1, height - 1);
  for (int32_t i = 0; i + 1 < divX_; ++i) {
    const int x = static_cast<int>(columnRight_[static_cast<size_t>(i)]);
    p.drawLine(x, 0, x, height - 1);
  }
  for (int32_t j = 0; j + 1 < divY_; ++j) {
    const int y = static_cast<int>(rowEdge_[static_cast<size_t>(j)]);
    p.drawLine(0, y, width - 1, y);
  }
  return bitmap_;
}

bool SymbolBrowserModel::CellAt(double x, double y, int32_t& cell, int32_t& index) const {
  cell = index = -1;
  if (listing_.empty() || columnRight_.empty()) return false;
  return BrowserCellAt(x, y, columnRight_, rowEdge_, FirstIndex(),
                       static_cast<int32_t>(std::min<size_t>(listing_.size(), INT32_MAX)), cell, index);
}

bool SymbolBrowserModel::CellSymbol(double x, double y, std::string& text, std::string& name) const {
  int32_t cell = -1, index = -1;
  if (!CellAt(x, y, cell, index)) return false;
  text = GetCellText(cell, cellTexts_);
  name = listing_[static_cast<size_t>(index)].substr(0, kEntryWidth);
  if (source_ != BrowseSource::Template) return true;
  std::string shown, placed;
  SplitTemplateEntry(name, shown, placed);
  name = placed;
  return FindSymbolFile(shown, false);
}

std::string SymbolBrowserModel::CellHint(double x, double y) const {
  std::string text, name;
  if (!CellSymbol(x, y, text, name)) return {};
  std::string hint = TrimBlanks(text) + msg_get(kMsgCellHintJoin) + name;
  if (hint.size() > kEntryWidth) hint.resize(kEntryWidth);
  return hint;
}

bool SymbolBrowserModel::ChooseCell(double x, double y, int32_t button) {
  if (button != 1 && button != 2) return false;
  std::string text, name;
  int32_t cell = -1, index = -1;
  if (!CellSymbol(x, y, text, name) || !CellAt(x, y, cell, index)) return false;
  curName_ = name;
  placedCell_ = cell;
  placeButton_ = button;
  // The click in the browser's own view: the panel is the unit square.
  const double w = columnRight_.empty() ? 1 : columnRight_.back();
  const double h = rowEdge_.empty() ? 1 : rowEdge_.back();
  drop_ = point{x / w, 1 - y / h, 0};
  waiting_ = true;
  return true;
}

bool SymbolBrowserModel::ClickCell(double x, double y, int32_t button) {
  if (MState().cur_menu == kMenuKeyWait || !IsDrawingWindowActive()) return false;
  if (!ChooseCell(x, y, button)) return false;
  // The placement takes the symbol when it starts; a state that passes the
  // command over leaves it waiting for a click in the drawing.
  menu_cmd_run(kDialogCmdBrowserPlace);
  return true;
}

int32_t SymbolBrowserModel::TemplateSymbolAt(point /*at*/, std::string& name) {
  if (placeButton_ == 0 || placedCell_ < 0) return -1;
  waiting_ = false;
  name = curName_;
  return placedCell_;
}

bool SymbolBrowserModel::TemplateCellRect(int32_t cell, CellRect& r) {
  if (cell < 0 || cell >= divX_ * divY_ || columnRight_.empty()) return false;
  const int32_t c = cell % divX_, row = cell / divX_;
  r.left = c == 0 ? 0 : columnRight_[static_cast<size_t>(c - 1)];
  r.right = columnRight_[static_cast<size_t>(c)];
  r.top = row == 0 ? 0 : rowEdge_[static_cast<size_t>(row - 1)];
  r.bottom = rowEdge_[static_cast<size_t>(row)];
  return true;
}

// ---- cell commands ----------------------------------------------------------------------------

int32_t SymbolBrowserModel::DeleteSymbolFile(const std::string& entry) {
  if (source_ != BrowseSource::Folder) return 5;
  std::string file = entry;
  if (!FindSymbolFile(file, true)) return 2;
  const int32_t result = platform::DeleteFile(file);
  if (result != 0) return result;
  SymbolCacheForget(file);
  Relist(std::string());
  return 0;
}

int32_t SymbolBrowserModel::CreateFolder(const std::string& path) { return platform::MakeFolder(path); }

}  // namespace krvn

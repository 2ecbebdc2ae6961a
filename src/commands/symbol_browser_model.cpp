#include "commands/symbol_browser_model.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/input_delivery.h"
#include "commands/symbol_place.h"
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
#include "layers_symbols/symbol_browser_settings.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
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
  // Limits of automatic divisions: a value outside 1..25 is put right in
  // the INI file.
  maxAutoX_ = Read_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsX", 0);
  if (maxAutoX_ < 1 || maxAutoX_ > kMaxDivisions) {
    maxAutoX_ = 3;
    Write_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsX", maxAutoX_);
  }
  maxAutoY_ = Read_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsY", 0);
  if (maxAutoY_ < 1 || maxAutoY_ > kMaxDivisions) {
    maxAutoY_ = 15;
    Write_Ini_Integer("SymbolBrowser", "MaxAutoDivisionsY", maxAutoY_);
  }
  symScaleByFolder_ = Read_Ini_Bool("SymbolBrowser", "Symbol Scale by Folder", false);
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

namespace {

constexpr const char* kIniSection = "SymbolBrowser";
constexpr const char* kTemplateSection = "TemplateWindow";
// Reads of this file give their defaults: outside folder browsing the
// options have no file of their own.
constexpr const char* kNoSettingsFile = "DummyFile_FileDoesNotExist_NeednotExist";

const char* BrowseTypeText(int32_t type) {
  switch (type) {
    case 1: return "FOLDER";
    case 2: return "DRAWING";
    case 3: return "TEMPLATE";
    default: return "NONE";
  }
}

int32_t BrowseTypeOfText(const std::string& text) {
  const std::string t = AnsiUpperCase(text);
  return t == "TEMPLATE" ? 3 : t == "DRAWING" ? 2 : 1;
}

}  // namespace

std::string SymbolBrowserModel::OptionsFile() const {
  const bool own = source_ == BrowseSource::Folder && !folder_.empty() && !msg_get(kMsgFolderSettingsFile).empty();
  return own ? FolderSettingsFile() : std::string(kNoSettingsFile);
}

void SymbolBrowserModel::StoreOption(const char* section, const char* key, bool on) {
  // Without the settings file's name there is no file to keep them in.
  if (source_ != BrowseSource::Folder || folder_.empty() || msg_get(kMsgFolderSettingsFile).empty()) return;
  const std::string file = FolderSettingsFile();
  // A folder whose settings already say so is left alone; one that cannot
  // be written keeps the tick while it is shown.
  const TKVIniFile current(file);
  if (current.ValueExists(section, key) && current.ReadBool(section, key, !on) == on) return;
  if (!FileWritable(file, false)) return;
  TKVIniFile(file).WriteBool(section, key, on);
}

void SymbolBrowserModel::SetBrowseType(int32_t type) {
  source_ = static_cast<BrowseSource>(type >= 1 && type <= 3 ? type : 1);
  SetSavevarSymBrowseType(static_cast<uint8_t>(type >= 0 && type <= 3 ? type : 1));
  if (!SavevarSymBrowseRemember()) Write_Ini_String(kIniSection, "BrowseType", BrowseTypeText(type));
}

void SymbolBrowserModel::StoreCurrentPath() {
  if (source_ == BrowseSource::Folder) {
    SetSavevarSymBrowseFolder(folder_.substr(0, 255));
    if (!SavevarSymBrowseRemember()) Write_Ini_String(kIniSection, "SymbolFolder", folder_);
  } else if (source_ == BrowseSource::Template) {
    SetSavevarSymBrowseTemplate(templateFile_.substr(0, 255));
    if (!SavevarSymBrowseRemember()) Write_Ini_String(kIniSection, "TemplateFile", templateFile_);
  }
}

bool SymbolBrowserModel::LoadSaveIsometric(bool store) {
  const bool old = isometric_;
  if (SavevarSymBrowseRemember()) {
    isometric_ = SavevarSymBrowseIso();
  } else if (!store) {
    const bool global = Read_Ini_Bool(kTemplateSection, "IsometricOn", false);
    isometric_ = source_ == BrowseSource::Folder ? TKVIniFile(OptionsFile()).ReadBool("View", "Isometric", global) : global;
  } else if (source_ == BrowseSource::Folder) {
    StoreOption("View", "Isometric", isometric_);
  } else {
    Write_Ini_Bool(kTemplateSection, "IsometricOn", isometric_);
  }
  SetSavevarSymBrowseRemember(rememberTick_);
  return old != isometric_;
}

bool SymbolBrowserModel::LoadSaveShowNested(bool store) {
  const bool old = showNested_;
  if (SavevarSymBrowseRemember()) {
    showNested_ = !SavevarSymBrowseHideNested();
  } else if (!store) {
    const bool global = Read_Ini_Bool(kTemplateSection, "Show Nested", true);
    showNested_ =
        source_ == BrowseSource::Folder ? TKVIniFile(OptionsFile()).ReadBool("View", "Show Nested", global) : global;
  } else if (source_ == BrowseSource::Folder) {
    StoreOption("View", "Show Nested", showNested_);
  } else {
    Write_Ini_Bool(kTemplateSection, "Show Nested", showNested_);
  }
  SetSavevarSymBrowseRemember(rememberTick_);
  return old != showNested_;
}

bool SymbolBrowserModel::LoadSaveAutoRefresh(bool store) {
  const bool old = autoRefresh_;
  if (store) {
    if (source_ == BrowseSource::Folder) StoreOption("View", "Auto Refresh", autoRefresh_);
    return false;
  }
  if (source_ == BrowseSource::Folder) autoRefresh_ = TKVIniFile(OptionsFile()).ReadBool("View", "Auto Refresh", false);
  return autoRefresh_ != old && autoRefresh_;
}

void SymbolBrowserModel::LoadSaveSymbolScale(bool store) {
  if (!symScaleByFolder_) {
    symScaleEnabled_ = false;
    return;
  }
  if (source_ != BrowseSource::Folder) {
    symScaleEnabled_ = false;
    symScale_ = SymScaleFlag();
    return;
  }
  symScaleEnabled_ = true;
  if (store) StoreOption("Scaling", "Symbol Scale", symScale_);
  else symScale_ = TKVIniFile(OptionsFile()).ReadBool("Scaling", "Symbol Scale", false);
}

void SymbolBrowserModel::SetIsometric(bool on) {
  isometric_ = on;
  SetSavevarSymBrowseIso(on);
  if (!listing_.empty() || source_ != BrowseSource::Folder) LoadSaveIsometric(true);
}

void SymbolBrowserModel::SetShowNested(bool on) {
  showNested_ = on;
  SetSavevarSymBrowseHideNested(!on);
  if (!listing_.empty() || source_ != BrowseSource::Folder) LoadSaveShowNested(true);
}

void SymbolBrowserModel::SetAutoRefresh(bool on) {
  autoRefresh_ = on;
  if (!listing_.empty() || source_ != BrowseSource::Folder) LoadSaveAutoRefresh(true);
}

void SymbolBrowserModel::SetSymScaleByFolder(bool on) {
  symScaleByFolder_ = on;
  symScaleEnabled_ = on;
  Write_Ini_Bool(kIniSection, "Symbol Scale by Folder", on);
}

void SymbolBrowserModel::SetSymScale(bool on) {
  symScale_ = on;
  LoadSaveSymbolScale(true);
}

void SymbolBrowserModel::Relist(const std::string& path) {
  if (!path.empty() && source_ == BrowseSource::Folder) SetFolder(path);
  // The options first: showing nested definitions changes the listing.
  LoadSaveIsometric(false);
  LoadSaveShowNested(false);
  const BrowseSource before = source_;
  BuildListing(path, listing_);
  if (source_ != before) {
    // An empty drawing fell back to its folder, whose options apply.
    LoadSaveIsometric(false);
    LoadSaveShowNested(false);
  }
  if (!listing_.empty()) ApplyDivisions();
  if (!path.empty()) scroll_ = 0;
  scroll_ = Bound(scroll_, 0, ScrollMax());
  LoadSaveAutoRefresh(false);
  LoadSaveSymbolScale(false);
  if (!listing_.empty() || source_ != BrowseSource::Folder) {
    LoadSaveIsometric(true);
    LoadSaveShowNested(true);
    LoadSaveAutoRefresh(true);
    LoadSaveSymbolScale(true);
  }
}

bool SymbolBrowserModel::LoadSettings(bool reload) {
  rememberTick_ = SavevarSymBrowseRemember();
  if (reload) {
    int32_t type = 1;
    std::string folder, templateFile;
    bool autoDiv = true;
    if (SavevarSymBrowseRemember()) {
      type = StoredBrowseType();
      folder = SavevarSymBrowseFolder();
      templateFile = SavevarSymBrowseTemplate();
      autoDiv = SavevarSymBrowseAutoDiv();
    } else {
      folder = Read_Ini_String(kIniSection, "SymbolFolder");
      templateFile = Read_Ini_String(kIniSection, "TemplateFile");
      type = BrowseTypeOfText(Read_Ini_String(kIniSection, "BrowseType"));
      autoDiv = AnsiUpperCase(Read_Ini_String(kIniSection, "AutoDivisions")) == "TRUE";
    }
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    const bool unchanged = type == BrowseType() &&
                           ((type == 1 && folder == folder_) || (type == 3 && templateFile == templateFile_)) &&
                           autoDiv == autoDiv_;
    SetBrowseType(type);
    folder_ = folder.substr(0, 256);
    templateFile_ = templateFile.substr(0, 255);
    autoDiv_ = autoDiv;
    if (folder_.empty()) SetFolder(DefaultSymbolFolder());
    if (templateFile_.empty()) templateFile_ = GetPathFolder(PATH_TEMPLATE, true);
    if (unchanged) {
      OpenFolder(std::string());
      return true;
    }
  }
  std::vector<std::string> fresh;
  BuildListing(std::string(), fresh);
  if (fresh == listing_) return false;
  LoadSaveIsometric(false);
  LoadSaveShowNested(false);
  LoadSaveAutoRefresh(false);
  LoadSaveSymbolScale(false);
  listing_ = std::move(fresh);
  if (!listing_.empty()) ApplyDivisions();
  scroll_ = Bound(scroll_, 0, ScrollMax());
  return true;
}

void SymbolBrowserModel::RememberInDrawingClick() {
  const bool wasTicked = rememberTick_;
  SetSavevarSymBrowseRemember(!wasTicked);
  if (wasTicked) {
    // The settings leave the drawing: the INI file's come back.
    SetFolder(Read_Ini_String(kIniSection, "SymbolFolder"));
    templateFile_ = Read_Ini_String(kIniSection, "TemplateFile").substr(0, 255);
    SetBrowseType(BrowseTypeOfText(Read_Ini_String(kIniSection, "BrowseType")));
    SetAutoDivisions(AnsiUpperCase(Read_Ini_String(kIniSection, "AutoDivisions")) == "TRUE");
  } else {
    SetSavevarSymBrowseType(static_cast<uint8_t>(BrowseType()));
    SetSavevarSymBrowseFolder(folder_.substr(0, 255));
    SetSavevarSymBrowseTemplate(templateFile_);
    SetSavevarSymBrowseAutoDiv(autoDiv_);
    SetSavevarSymBrowseIso(isometric_);
    SetSavevarSymBrowseHideNested(!showNested_);
  }
  LoadSettings(true);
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
  if (source_ == BrowseSource::Drawing) {
    SetSavevarSymBrowseDivX(divX_);
    SetSavevarSymBrowseDivY(divY_);
  }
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
  } else if (source_ == BrowseSource::Drawing) {
    // The drawing keeps its own; a stored value below 1 takes the
    // automatic one.
    divX_ = SavevarSymBrowseDivX() < 1 ? a : SavevarSymBrowseDivX();
    divY_ = SavevarSymBrowseDivY() < 1 ? b : SavevarSymBrowseDivY();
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
    for (int32_t k = 0; k < cells && first + static_cast<size_t>(k) < listing_.size() && !stop; ++k) {
      std::string entry = listing_[first + static_cast<size_t>(k)].substr(0, kEntryWidth);
      if (source_ == BrowseSource::Template) {
        std::string shown, placed;
        SplitTemplateEntry(entry, shown, placed);
        std::string found = shown;
        if (!FindSymbolFile(found, false)) continue;
        entry = shown;
      }
      DrawSymbolCell(entry, k, stop, isometric_, showNested_);
      cellTexts_.resize(static_cast<size_t>(k) + 1);
      cellTexts_[static_cast<size_t>(k)] = GetCellText(k, TemplateCellTexts);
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

int32_t SymbolBrowserModel::TemplateSymbolAt(point at, std::string& name) {
  // A click in the drawing window's template strip is the template's.
  if (!waiting_ && !previewContext_ && TemplateWindowState.cursorInTemplate)
    return SymbolPickSources::TemplateSymbolAt(at, name);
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

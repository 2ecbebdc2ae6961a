#include "dialogs/config/interface_page.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/external_style_lists.h"
#include "core/preferences.h"
#include "core/screen_config.h"
#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/config_routines.h"
#include "controls/small_controls.h"
#include "platform/qt_text.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

enum class IfKind { Bool, Int };

struct InterfaceRow {
  const char* control;
  int32_t caption;
  const char* section;
  const char* key;
  IfKind kind;
  int def;
  int reset;
};

// The plain rows, in the order they are stored: the file dialog's three
// switches (its format box follows them), plot preview and alias popup;
// then the symbol browser's six; then the attribute databases.
constexpr InterfaceRow kIfFileRows[] = {
    {"ChkDwgPreview", 6314, "File Dialog", "Drawing Preview", IfKind::Bool, 1, 1},
    {"ChkPreviewForcedSave", 6315, "File Dialog", "Preview Forced Save", IfKind::Bool, 0, 0},
    {"ChkO2CPreview", 6316, "File Dialog", "o2c Preview", IfKind::Bool, 0, 0},
    {"SpinPlotPreviewMaxBmp", 6319, "Plot Preview", "MaxBitmapMegaBytes", IfKind::Int, 2, 2},
    {"ChkPlotPreviewNoSpacebar", 6320, "Plot Preview", "No Spacebar", IfKind::Bool, 0, 0},
    {"SpinAliasPopLines", 6188, "Alias", "Popup Lines", IfKind::Int, 8, 8},
    {"SpinAliasPopWidth", 6187, "Alias", "Popup Width", IfKind::Int, 512, 512},
};
constexpr InterfaceRow kIfBrowserRows[] = {
    {"SpinMaxFav", 6323, "SymbolBrowser", "Max Favorites", IfKind::Int, 4, 4},
    {"ChkSortFav", 6324, "SymbolBrowser", "Sort Favorites", IfKind::Bool, 0, 0},
    {"SpinMaxRecent", 6325, "SymbolBrowser", "Max Recent", IfKind::Int, 4, 4},
    {"ChkSortRecent", 6326, "SymbolBrowser", "Sort Recent", IfKind::Bool, 0, 0},
    {"SpinMaxAutoDivX", 6327, "SymbolBrowser", "MaxAutoDivisionsX", IfKind::Int, 3, 3},
    {"SpinMaxAutoDivY", 6328, "SymbolBrowser", "MaxAutoDivisionsY", IfKind::Int, 15, 15},
    {"ChkResizeFolderBrowse", 6329, "SymbolBrowser", "Resizable Folder Browser", IfKind::Bool, 1, 1},
};
constexpr InterfaceRow kIfAttributeRows[] = {
    {"ChkSymAtt1stRowHeader", 6331, "Symbol Attributes", "Databases Have Header Row", IfKind::Bool, 0, 0},
};
constexpr int kPreviewSizeDefault = 100;

QString IfText(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }

bool IfBool(const TKVIniFile& ini, const char* section, const char* key, bool def) {
  return IniStrToBool(ini.ReadString(section, key, ""), def);
}

QFont IfIconFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

QSpinBox* IfNewSpin(QWidget* parent, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(INT_MIN, INT_MAX);
  return s;
}

}  // namespace

QFont& ProgramListFont() {
  static QFont font = IfIconFont();
  return font;
}

void StoreListFont(TKVIniFile& ini, const std::string& section, const QFont& font) {
  ini.WriteString(section, "List Font Name", platform::QStringToCp1252(font.family()));
  ini.WriteInteger(section, "List Font Size", font.pointSize());
  ini.WriteString(section, "List Font Style", FontStyleText(font));
}

TInterfacePage::TInterfacePage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName(QStringLiteral("InterfacePage"));
  QWidget* body = nullptr;
  QGridLayout* grid = ScrollingPageGrid(this, body);
  int n = 0;
  const auto place = [&](QWidget* w, int32_t caption) {
    const int col = (n % 2) * 2, row = n / 2;
    ++n;
    controls_[w->objectName().toStdString()] = w;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->setText(IfText(caption));
      grid->addWidget(w, row, col, 1, 2);
      return;
    }
    grid->addWidget(new QLabel(IfText(caption), body), row, col);
    grid->addWidget(w, row, col + 1);
  };
  const auto check = [&](const char* name) {
    auto* b = new QCheckBox(body);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  SpinListItemHt = IfNewSpin(body, "SpinListItemHt");
  place(SpinListItemHt, 6203);
  chkCenterDialogs = check("chkCenterDialogs");
  place(chkCenterDialogs, 6202);
  for (const InterfaceRow& r : kIfFileRows)
    place(r.kind == IfKind::Bool ? static_cast<QWidget*>(check(r.control)) : IfNewSpin(body, r.control), r.caption);
  CBPreviewFormat = new QComboBox(body);
  CBPreviewFormat->setObjectName(QStringLiteral("CBPreviewFormat"));
  CBPreviewFormat->addItems({QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("TIF"), QStringLiteral("TGA"),
                             QStringLiteral("PNG"), QStringLiteral("PCX")});
  place(CBPreviewFormat, 6317);
  ChkFreeZoom = check("ChkFreeZoom");
  place(ChkFreeZoom, 3114);
  ChkPanScroll = check("ChkPanScroll");
  place(ChkPanScroll, 3115);
  ChkDisplayExternalLinetypes = check("ChkDisplayExternalLinetypes");
  place(ChkDisplayExternalLinetypes, 4475);
  ChkDisplayExternalHatchPatterns = check("ChkDisplayExternalHatchPatterns");
  place(ChkDisplayExternalHatchPatterns, 4476);
  for (const InterfaceRow& r : kIfBrowserRows)
    place(r.kind == IfKind::Bool ? static_cast<QWidget*>(check(r.control)) : IfNewSpin(body, r.control), r.caption);
  SpinSBDockWidth = IfNewSpin(body, "SpinSBDockWidth");
  place(SpinSBDockWidth, 6201);
  SpinMultiViewScale = IfNewSpin(body, "SpinMultiViewScale");
  place(SpinMultiViewScale, 6322);
  SpinPreviewSize = IfNewSpin(body, "SpinPreviewSize");
  place(SpinPreviewSize, 6206);
  for (const InterfaceRow& r : kIfAttributeRows) place(check(r.control), r.caption);
  auto* fontBox = new QGroupBox(IfText(6258), body);
  FrLMListFont = new TFrameColorCaption(fontBox);
  FrLMListFont->setObjectName(QStringLiteral("FrLMListFont"));
  (new QVBoxLayout(fontBox))->addWidget(FrLMListFont);
  grid->addWidget(fontBox, n / 2 + 1, 0, 1, 4);
  OnPanelClick(FrLMListFont->PColor(), [this] { owner_.FrLMListFontPColorClick(); });
  GBDialogSize = new QGroupBox(body);
  GBDialogSize->setObjectName(QStringLiteral("GBDialogSize"));
  auto* sizeLayout = new QHBoxLayout(GBDialogSize);
  DialogSizeMin = new QLabel(GBDialogSize);
  DialogSizeBar = new QSlider(Qt::Horizontal, GBDialogSize);
  DialogSizeBar->setObjectName(QStringLiteral("DialogSizeBar"));
  DialogSizeBar->setRange(100, 200);
  DialogSizeBar->setSingleStep(5);
  DialogSizeBar->setPageStep(5);
  DialogSizeCur = new QLabel(GBDialogSize);
  DialogSizeMax = new QLabel(GBDialogSize);
  sizeLayout->addWidget(DialogSizeMin);
  sizeLayout->addWidget(DialogSizeBar, 1);
  sizeLayout->addWidget(DialogSizeCur);
  sizeLayout->addWidget(DialogSizeMax);
  grid->addWidget(GBDialogSize, n / 2 + 2, 0, 1, 4);
  ScrollDownOnly(body);
}

QWidget* TInterfacePage::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}
QSpinBox* TInterfacePage::Spin(const std::string& name) const { return qobject_cast<QSpinBox*>(Control(name)); }
QCheckBox* TInterfacePage::Check(const std::string& name) const { return qobject_cast<QCheckBox*>(Control(name)); }

void TInterfacePage::ShowListFont() {
  QFont f = ListFont;
  ShowFontCaption(f, *FrLMListFont->PColor(), *FrLMListFont->LCap(), false);
  ListFont = f;
}

void TInterfacePage::LoadInterfacePage() {
  const TKVIniFile& ini = owner_.IniFile();
  const auto loadRows = [&](const auto& rows) {
    for (const InterfaceRow& r : rows) {
      if (r.kind == IfKind::Bool)
        Check(r.control)->setChecked(IfBool(ini, r.section, r.key, r.def != 0));
      else
        Spin(r.control)->setValue(ini.ReadInteger(r.section, r.key, r.def));
    }
  };
  SpinListItemHt->setValue(ini.ReadInteger("Dialogs", "Item List Height Adjustment", 0));
  chkCenterDialogs->setChecked(IfBool(ini, "General", "CenterDialogBoxes", false));
  loadRows(kIfFileRows);
  const QString format = platform::Cp1252ToQString(ini.ReadString("File Dialog", "Extension", "PNG"));
  const int at = CBPreviewFormat->findText(format, Qt::MatchFixedString);
  CBPreviewFormat->setCurrentIndex(at >= 0 ? at : CBPreviewFormat->findText(QStringLiteral("PNG")));
  const TRememberKey* remember = RememberKey();
  ChkFreeZoom->setChecked(remember ? remember->RememberFreeZoom
                                   : IfBool(ini, "General", "PKeyRememberFreeZoom", false));
  ChkPanScroll->setChecked(remember ? remember->RememberPanScroll
                                    : IfBool(ini, "General", "PKeyRememberPanScroll", false));
  ChkDisplayExternalLinetypes->setChecked(ShowExternalLineTypes());
  ChkDisplayExternalHatchPatterns->setChecked(ShowExternalHatchPatterns());
  loadRows(kIfBrowserRows);
  SpinSBDockWidth->setValue(ini.ReadInteger("SymbolBrowser", "DockWidth", 0));
  // The stored correction is what the box shows: opening at 100 would
  // overwrite it with the next OK.
  SpinMultiViewScale->setValue(ini.ReadInteger("MultiView Windows", "Scale Correction Percentage", 100));
  // Shown as the preview takes it: a size outside its limits is never in
  // force, and would come back changed after a restart.
  SpinPreviewSize->setValue(
      std::clamp(ini.ReadInteger("Hatch/Linetype Preview", "Size", kPreviewSizeDefault), kPreviewSizeMin, kPreviewSizeMax));
  loadRows(kIfAttributeRows);
  openingItemHeight_ = SpinListItemHt->value();
  openingCentre_ = chkCenterDialogs->isChecked();
  openingDockWidth_ = SpinSBDockWidth->value();
  const QFont icon = IfIconFont();
  ListFont = icon;
  const std::string name = ini.ReadString("Layer Manager", "List Font Name", "");
  if (!name.empty()) ListFont.setFamily(platform::Cp1252ToQString(name));
  const int size = ini.ReadInteger("Layer Manager", "List Font Size", icon.pointSize());
  if (size > 0) ListFont.setPointSize(size);
  ListFont.setBold(false);
  ListFont.setItalic(false);
  openingFontName_ = ListFont.family();
  openingFontSize_ = ListFont.pointSize();
  QFont& program = ProgramListFont();
  program.setFamily(ListFont.family());
  program.setPointSize(ListFont.pointSize());
  DialogSizeBar->setValue(DialogSizePercent());
  openingDialogSize_ = DialogSizePercent();
  owner_.DialogScale = DialogSizePercent();
}

void TInterfacePage::TakeOpeningValues() {
  openingCentre_ = chkCenterDialogs->isChecked();
  openingItemHeight_ = SpinListItemHt->value();
  openingDockWidth_ = SpinSBDockWidth->value();
  openingFontName_ = ListFont.family();
  openingFontSize_ = ListFont.pointSize();
}

void TInterfacePage::StoreInterfacePage(bool reset) {
  const auto resetRows = [&](const auto& rows) {
    for (const InterfaceRow& r : rows) {
      if (r.kind == IfKind::Bool)
        Check(r.control)->setChecked(r.reset != 0);
      else
        Spin(r.control)->setValue(r.reset);
    }
  };
  if (reset) {
    SpinListItemHt->setValue(0);
    chkCenterDialogs->setChecked(false);
    resetRows(kIfFileRows);
    CBPreviewFormat->setCurrentIndex(CBPreviewFormat->findText(QStringLiteral("PNG")));
    ChkFreeZoom->setChecked(false);
    ChkPanScroll->setChecked(false);
    ChkDisplayExternalLinetypes->setChecked(true);
    ChkDisplayExternalHatchPatterns->setChecked(true);
    resetRows(kIfBrowserRows);
    SpinSBDockWidth->setValue(0);
    openingDockWidth_ = 0;
    SpinMultiViewScale->setValue(100);
    SpinPreviewSize->setValue(kPreviewSizeMin);
    resetRows(kIfAttributeRows);
    ListFont = IfIconFont();
    ShowListFont();
    DialogSizeBar->setValue(100);
    owner_.DialogScale = 100;
    if (openingDialogSize_ != 100) owner_.RaiseRestart();
    return;
  }
  TKVIniFile& ini = owner_.IniFile();
  const auto storeRows = [&](const InterfaceRow* begin, const InterfaceRow* end) {
    for (const InterfaceRow* r = begin; r != end; ++r) {
      if (r->kind == IfKind::Bool)
        ini.WriteString(r->section, r->key, BoolToIniStr(Check(r->control)->isChecked()));
      else
        ini.WriteInteger(r->section, r->key, Spin(r->control)->value());
    }
  };
  ini.WriteString("General", "CenterDialogBoxes", BoolToIniStr(chkCenterDialogs->isChecked()));
  if (chkCenterDialogs->isChecked() != openingCentre_) owner_.RaiseRestart();
  ini.WriteInteger("Dialogs", "Item List Height Adjustment", SpinListItemHt->value());
  if (SpinListItemHt->value() != openingItemHeight_) owner_.RaiseRestart();
  storeRows(kIfFileRows, kIfFileRows + 3);
  ini.WriteString("File Dialog", "Extension", platform::QStringToCp1252(CBPreviewFormat->currentText()));
  storeRows(kIfFileRows + 3, std::end(kIfFileRows));
  if (TRememberKey* remember = RememberKey()) {
    remember->RememberFreeZoom = ChkFreeZoom->isChecked();
    remember->RememberPanScroll = ChkPanScroll->isChecked();
  }
  ini.WriteString("General", "PKeyRememberFreeZoom", BoolToIniStr(ChkFreeZoom->isChecked()));
  ini.WriteString("General", "PKeyRememberPanScroll", BoolToIniStr(ChkPanScroll->isChecked()));
  SetShowExternalLineTypes(ChkDisplayExternalLinetypes->isChecked());
  SetShowExternalHatchPatterns(ChkDisplayExternalHatchPatterns->isChecked());
  ini.WriteString("LineTypes", "ShowExternal", BoolToIniStr(ChkDisplayExternalLinetypes->isChecked()));
  ini.WriteString("HatchPatterns", "ShowExternal", BoolToIniStr(ChkDisplayExternalHatchPatterns->isChecked()));
  ini.WriteInteger("SymbolBrowser", "DockWidth", SpinSBDockWidth->value());
  if (SpinSBDockWidth->value() != openingDockWidth_) owner_.RaiseRestart();
  storeRows(std::begin(kIfBrowserRows), std::end(kIfBrowserRows));
  ini.WriteInteger("MultiView Windows", "Scale Correction Percentage", SpinMultiViewScale->value());
  ListFont.setBold(false);
  ListFont.setItalic(false);
  StoreListFont(ini, "Layer Manager", ListFont);
  if (ListFont.family() != openingFontName_ || ListFont.pointSize() != openingFontSize_) owner_.RaiseRestart();
  int32_t size = SpinPreviewSize->value();
  preview_size_set(size);
  SpinPreviewSize->setValue(size);
  storeRows(std::begin(kIfAttributeRows), std::end(kIfAttributeRows));
  const int chosen = owner_.DialogScale;
  ini.WriteInteger("Dialogs", "Size", chosen);
  SetDialogSizePercent(chosen);
  if (chosen != openingDialogSize_) owner_.RaiseRestart();
  openingDialogSize_ = chosen;
}

}  // namespace krvn

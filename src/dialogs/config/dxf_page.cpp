#include "dialogs/config/dxf_page.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/config_routines.h"
#include "dialogs/config/misc_page.h"
#include "exchange/dwg/import_driver.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/stamps/plot_stamper.h"
#include "style_tables/linetypes/line_type_table.h"
#include "fonts/font_name_lists.h"

namespace krvn {

namespace {

constexpr const char* kDxfSect = "DXF_DWG";
constexpr const char* kTranslatorSect = "DEFAULTS";
constexpr int32_t kMsgDefaultTranslator = 2817;
constexpr int32_t kDxfBaseItems[6] = {3793, 2811, 2812, 2813, 2814, 2815};

struct DxfBoolRow {
  const char* control;
  int32_t caption;
  const char* section;
  const char* key;
  bool def;
  bool reset;  // the box's reset state
  bool boxInverse;
};
constexpr DxfBoolRow kDxfBoolRows[] = {
    {"ChkImportOrigin", 3106, kDxfSect, "ToAbsZero", false, false, false},
    {"ChkDefaultLtype", 2835, kDxfSect, "Custom Lines", true, false, true},
    {"ChkColorTranslate", 2833, kDxfSect, "TBL File", false, false, false},
    {"Chk3DExport", 2822, kDxfSect, "Explode 3D", false, false, false},
    {"ChkSymLayer", 5191, kDxfSect, "Merge Symbol Layers", false, false, false},
    {"SuspendUndoChk", 6113, "Undo", "Disable During Import", true, true, false},
    {"ChkDoDAT", 6374, kDxfSect, "Adjust Text Sizing", false, false, false},
};

using DxfPrefRow = PrefCheckRow;
constexpr DxfPrefRow kDxfPrefRows[] = {
    {"Extract2DChk", 5188, "Auto Extract 2D", &Preferences::AutoExtract2D, true},
    {"Extract3DChk", 5189, "Auto Extract 3D", &Preferences::AutoExtract3D, false},
    {"Extract2DSymbolChk", 5188, "Auto Extract 2D Symbol", &Preferences::AutoExtract2DSymbol, true},
    {"Extract3DSymbolChk", 5189, "Auto Extract 3D Symbol", &Preferences::AutoExtract3DSymbol, false},
};

QString DxfText(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }
std::string DxfStd(const QString& s) { return platform::QStringToCp1252(s); }

std::string DxfNoExt(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

QComboBox* DxfCombo(QWidget* parent, const char* name, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

}  // namespace

double ReadPositiveReal(const std::string& text) { return dxf::ParseEnlargement(text); }

std::string PositiveRealText(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

TDxfPage::TDxfPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  QWidget* body = nullptr;
  QGridLayout* grid = ScrollingPageGrid(this, body);
  const auto group = [&](int32_t caption, int row, int col, int span = 1) {
    return PageGroup(body, grid, DxfText(caption), row, col, span);
  };
  QGroupBox* method = group(2797, 0, 0);
  RInteractive = new QRadioButton(DxfText(2798), method);
  RInteractive->setObjectName(QStringLiteral("RInteractive"));
  RAutomatic = new QRadioButton(DxfText(2799), method);
  RAutomatic->setObjectName(QStringLiteral("RAutomatic"));
  method->layout()->addWidget(RInteractive);
  method->layout()->addWidget(RAutomatic);

  QGroupBox* defaults = group(2801, 0, 1);
  const auto labelled = [&](int32_t caption, QWidget* w) {
    defaults->layout()->addWidget(new QLabel(DxfText(caption), defaults));
    defaults->layout()->addWidget(w);
  };
  CDxfIni = DxfCombo(defaults, "CDxfIni", false);
  labelled(2807, CDxfIni);
  CDxfFont = DxfCombo(defaults, "CDxfFont", true);
  labelled(2802, CDxfFont);
  CDxfLine = DxfCombo(defaults, "CDxfLine", true);
  labelled(2803, CDxfLine);
  CDxfBase = DxfCombo(defaults, "CDxfBase", false);
  labelled(2806, CDxfBase);
  EDxfMult = new QLineEdit(defaults);
  EDxfMult->setObjectName(QStringLiteral("EDxfMult"));
  labelled(3850, EDxfMult);
  AddCheck(defaults, "ChkImportOrigin", 3106);

  QGroupBox* ltype = group(2834, 1, 0);
  ChkDefaultLtype = AddCheck(ltype, "ChkDefaultLtype", 2835);
  AddCheck(group(2805, 1, 1), "ChkColorTranslate", 2833);
  AddCheck(group(2821, 2, 0), "Chk3DExport", 2822);
  QGroupBox* xrefs = group(5184, 2, 1);
  XRefRadioGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(DxfText(5185 + i), xrefs);
    b->setObjectName(QStringLiteral("XRefRadioGroup%1").arg(i));
    XRefRadioGroup->addButton(b, i);
    xrefs->layout()->addWidget(b);
  }
  ChkDxfStamp = AddCheck(group(3845, 3, 0), "ChkDxfStamp", 3844);
  AddCheck(group(4647, 3, 1), "ChkSymLayer", 5191);
  QGroupBox* smart = group(5190, 4, 0);
  AddCheck(smart, "Extract2DChk", 5188);
  AddCheck(smart, "Extract3DChk", 5189);
  QGroupBox* smartSyms = group(5242, 4, 1);
  AddCheck(smartSyms, "Extract2DSymbolChk", 5188);
  AddCheck(smartSyms, "Extract3DSymbolChk", 5189);
  UndoRedoGroupBox = group(6112, 5, 0);
  UndoRedoGroupBox->setObjectName(QStringLiteral("UndoRedoGroupBox"));
  UndoRedoGroupBox->setVisible(false);
  AddCheck(UndoRedoGroupBox, "SuspendUndoChk", 6113);
  AddCheck(group(6373, 5, 1), "ChkDoDAT", 6374);
  ScrollDownOnly(body);

  connect(CDxfIni, qOverload<int>(&QComboBox::activated), this, [this](int i) { CDxfIniChange(i); });
  EDxfMult->installEventFilter(this);
  for (QComboBox* c : {CDxfFont, CDxfLine, CDxfBase}) c->installEventFilter(this);
}

QCheckBox* TDxfPage::AddCheck(QWidget* parent, const char* name, int32_t caption) {
  auto* box = new QCheckBox(DxfText(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  parent->layout()->addWidget(box);
  checks_[name] = box;
  return box;
}

QCheckBox* TDxfPage::Check(const std::string& name) const {
  const auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}

bool TDxfPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EDxfMult && event->type() == QEvent::KeyPress) {
    // Digits, backspace and the decimal separator; other typed keys go.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (key->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint()) return false;
    const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    return !(digit || text == QLocale().decimalPoint());
  }
  if (event->type() == QEvent::FocusOut && !owner_.Closing()) {
    if (watched == EDxfMult) EDxfMultExit();
    else if (auto* combo = qobject_cast<QComboBox*>(watched)) AnyComboExitVerify(*combo);
  }
  return QWidget::eventFilter(watched, event);
}

void TDxfPage::LoadDxfPage() {
  const TKVIniFile& ini = owner_.IniFile();
  const bool interactive = IniStrToBool(ini.ReadString(kDxfSect, "Interactive", ""), true);
  RInteractive->setChecked(interactive);
  RAutomatic->setChecked(!interactive);

  CDxfFont->clear();
  for (const std::string& n : LoadableFontNames(0)) CDxfFont->addItem(platform::Cp1252ToQString(n));
  // The line-type files, sorted once; the built-in types above them.
  std::vector<std::string> types;
  const std::string folder = GetPathFolder(PATH_LINETYPES, true);
  if (!folder.empty() && platform::FolderExists(folder))
    FindFileNames(types, folder + "*" + msg_get(kMsgLineTypeExt), true, false, true);
  for (int32_t n = 4; n >= 1; --n) types.insert(types.begin(), BuiltinLineTypeName(n));
  CDxfLine->clear();
  for (const std::string& n : types) CDxfLine->addItem(platform::Cp1252ToQString(n));
  CDxfBase->clear();
  for (const int32_t m : kDxfBaseItems) CDxfBase->addItem(DxfText(m));

  CDxfIni->clear();
  const std::string support = owner_.ReadPathSetting(PATH_SUPPORT);
  std::vector<std::string> files;
  if (!support.empty() && platform::FolderExists(support)) FindFileNames(files, support + "*.ini", false, true, true);
  for (const std::string& f : files) {
    const TKVIniFile translator(support + f);
    if (translator.SectionExists(kTranslatorSect))
      CDxfIni->addItem(platform::Cp1252ToQString(AnsiUpperCase(DxfNoExt(f))));
  }
  LoadTranslatorDefaults(ini.ReadString(kDxfSect, "Settings File", msg_get(kMsgDefaultTranslator)));

  for (const DxfBoolRow& r : kDxfBoolRows) {
    const bool value = IniStrToBool(ini.ReadString(r.section, r.key, ""), r.def);
    Check(r.control)->setChecked(r.boxInverse ? !value : value);
  }
  for (const DxfPrefRow& r : kDxfPrefRows) Check(r.control)->setChecked(Prefs.*r.field);
  const bool xrefExport = IniStrToBool(ini.ReadString(kDxfSect, "Xref Export", ""), false);
  const bool bind = IniStrToBool(ini.ReadString(kDxfSect, "Bind XRefs to Symbols", ""), false);
  XRefRadioGroup->button(xrefExport ? 1 : bind ? 2 : 0)->setChecked(true);
  ChkDxfStamp->setChecked(GetPlotStamper().DwgExpand());
  UndoRedoGroupBox->setVisible(true);
}

void TDxfPage::LoadTranslatorDefaults(const std::string& fileName) {
  const std::string support = owner_.ReadPathSetting(PATH_SUPPORT);
  // A file that is not there reads as empty: empty texts, unit 0, 1.
  const TKVIniFile translator(support + fileName);
  CDxfLine->setEditText(platform::Cp1252ToQString(AnsiUpperCase(translator.ReadString(kTranslatorSect, "LINETYPE", ""))));
  CDxfFont->setEditText(platform::Cp1252ToQString(AnsiUpperCase(translator.ReadString(kTranslatorSect, "FONTNAME", ""))));
  const QString name = platform::Cp1252ToQString(AnsiUpperCase(DxfNoExt(fileName)));
  const int at = CDxfIni->findText(name, Qt::MatchFixedString);
  if (at >= 0) CDxfIni->setCurrentIndex(at);
  else {
    CDxfIni->addItem(name);
    CDxfIni->setCurrentIndex(CDxfIni->count() - 1);
  }
  int32_t unit = translator.ReadInteger(kTranslatorSect, "BASE UNIT", 0);
  if (unit < 0 || unit > 5) unit = 0;
  CDxfBase->setCurrentIndex(unit);
  EDxfMult->setText(QString::fromStdString(
      PositiveRealText(ReadPositiveReal(translator.ReadString(kTranslatorSect, "ENLARGEMENT", "")))));
}

void TDxfPage::CDxfIniChange(int index) {
  if (index < 0) return;
  LoadTranslatorDefaults(DxfStd(CDxfIni->itemText(index)) + ".INI");
}

void TDxfPage::EDxfMultExit() {
  EDxfMult->setText(QString::fromStdString(PositiveRealText(ReadPositiveReal(DxfStd(EDxfMult->text())))));
}

void TDxfPage::StoreDxfPage() {
  TKVIniFile& ini = owner_.IniFile();
  ini.WriteString(kDxfSect, "Interactive", BoolToIniStr(RInteractive->isChecked()));
  const std::string fileName = DxfStd(CDxfIni->currentText()) + ".INI";
  ini.WriteString(kDxfSect, "Settings File", fileName);
  // Without a name there is no translator file to write into.
  if (!CDxfIni->currentText().isEmpty()) {
    TKVIniFile translator(GetPathFolder(PATH_SUPPORT, true) + fileName);
    translator.WriteString(kTranslatorSect, "FONTNAME", DxfStd(CDxfFont->currentText()));
    translator.WriteString(kTranslatorSect, "LINETYPE", DxfStd(CDxfLine->currentText()));
    translator.WriteInteger(kTranslatorSect, "BASE UNIT", std::max(0, CDxfBase->currentIndex()));
    translator.WriteString(kTranslatorSect, "ENLARGEMENT", DxfStd(EDxfMult->text()));
  }
  for (const DxfBoolRow& r : kDxfBoolRows) {
    const bool box = Check(r.control)->isChecked();
    ini.WriteString(r.section, r.key, BoolToIniStr(r.boxInverse ? !box : box));
  }
  ini.WriteString(kDxfSect, "Xref Export", BoolToIniStr(XRefRadioGroup->checkedId() == 1));
  ini.WriteString(kDxfSect, "Bind XRefs to Symbols", BoolToIniStr(XRefRadioGroup->checkedId() == 2));
  GetPlotStamper().SetDwgExpand(ChkDxfStamp->isChecked(), &ini);
  for (const DxfPrefRow& r : kDxfPrefRows) {
    Prefs.*r.field = Check(r.control)->isChecked();
    ini.WriteString("General", r.key, BoolToIniStr(Prefs.*r.field));
  }
}

void TDxfPage::ResetDxfPage() {
  RInteractive->setChecked(true);
  const QString name = platform::Cp1252ToQString(AnsiUpperCase(DxfNoExt(msg_get(kMsgDefaultTranslator))));
  const int at = CDxfIni->findText(name, Qt::MatchFixedString);
  if (at >= 0) CDxfIni->setCurrentIndex(at);
  else {
    CDxfIni->addItem(name);
    CDxfIni->setCurrentIndex(CDxfIni->count() - 1);
  }
  // What the Misc. page shows now, stored or not.
  CDxfFont->setEditText(owner_.MiscPage ? owner_.MiscPage->CDefaultChr->currentText() : QString());
  CDxfLine->setEditText(DxfText(135));
  CDxfBase->setCurrentIndex(0);
  EDxfMult->setText(QStringLiteral("1"));
  for (const DxfBoolRow& r : kDxfBoolRows) Check(r.control)->setChecked(r.reset);
  for (const DxfPrefRow& r : kDxfPrefRows) Check(r.control)->setChecked(r.reset);
  XRefRadioGroup->button(0)->setChecked(true);
  ChkDxfStamp->setChecked(TPlotStamper::DefaultDwgExpand());
}

}  // namespace krvn

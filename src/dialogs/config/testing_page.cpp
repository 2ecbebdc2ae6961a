#include "dialogs/config/testing_page.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <climits>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

enum class TestKind { Bool, Int, Text };

struct TestingRow {
  const char* control;
  const char* caption;
  const char* section;
  const char* key;
  TestKind kind;
  const char* def;  // "TRUE"/"FALSE", a number or a text
};

// In the order the page stores them; the input-mode and hyperview boxes and
// the New Crossing Fence switch have their own steps before these.
constexpr TestingRow kTestingRows[] = {
    {"ChkSuperScripted", "*Superscripted Areas and Volumes*", "General", "Superscripted Areas and Volumes", TestKind::Bool, "TRUE"},
    {"ChkNestedSymReload", "*Reload Nested Symbols*", "General", "Reload Nested Symbols", TestKind::Bool, "FALSE"},
    {"ChkNoWitnessLn1", "*Suppress Witness Line 1*", "General", "Suppress Witness Line 1", TestKind::Bool, "TRUE"},
    {"ChkLogiPenWidth", "*Logical Pen Width*", "General", "Logical Pen Width", TestKind::Bool, "TRUE"},
    {"ChkRotDimTxt", "*Rotate Dimension Text*", "General", "Do Not Rotate Dimension Text", TestKind::Bool, "FALSE"},
    {"ChkScrollKeyInLyr", "*Scroll Keys in Layer Menus*", "General", "Scroll Keys in Layer Menus", TestKind::Bool, "FALSE"},
    {"ChkSymAttAllCap", "*Symbol Attribute All Caps*", "General", "Symbol Attribute AllCaps", TestKind::Bool, "FALSE"},
    {"ChkMetersLeadZero", "*Meters Show Leading Zero*", "General", "Meters Show Leading Zero", TestKind::Bool, "TRUE"},
    {"ChkAutoFence", "*Auto-fence*", "General", "Auto Fence", TestKind::Bool, "FALSE"},
    {"ChkLyrClrRemStat", "*Layer Color Remembers Status*", "General", "LayerColorRemembersStatus", TestKind::Bool, "TRUE"},
    {"ChkShortKeyInvokeAlias", "*Shortcut Keys Invoke Alias*", "General", "Shortcut Keys Invoke Alias", TestKind::Bool, "FALSE"},
    {"ChkScaleDepSymNest", "*Scale-dependent Nested Symbols*", "General", "Allow Scale Dependent Nested Symbols", TestKind::Bool, "FALSE"},
    {"CBDefWall", "*Default Wall Type*", "Custom Settings", "Default Wall Type", TestKind::Text, ""},
    {"CBDefDoor", "*Default Door Type*", "Custom Settings", "Default Door Type", TestKind::Text, ""},
    {"CBDefWindow", "*Default Window Type*", "Custom Settings", "Default Window Type", TestKind::Text, ""},
    {"ChkLblEdit", "*Label File Editor*", "Debug", "LabelFileEditor", TestKind::Bool, "FALSE"},
    {"ChkUndoHist", "*Undo/Redo History*", "Debug", "ShowUndoHistory", TestKind::Bool, "FALSE"},
    {"ChkWriteSym2Disk", "*Write Symbol to Disk on Save*", "Debug", "Write Symbol", TestKind::Bool, "FALSE"},
    {"ChkAuditSymFiles", "*Audit Symbol Files*", "Debug", "Audit Symbol Files", TestKind::Bool, "FALSE"},
    {"ChkDispEnhBmp", "*Display: Enhanced Bitmap*", "Display", "Enhanced Bitmap", TestKind::Bool, "FALSE"},
    {"SpinMaxVec", "*Max. Vectors*", "Display", "Max Vectors", TestKind::Int, "15000"},
    {"SpinMaxEnt", "*Max. Entities*", "Display", "Max Entities", TestKind::Int, "10000"},
    {"SpinMinArcVec", "*Min. Arc Vectors*", "Display List", "Min Arc Vectors", TestKind::Int, "24"},
    {"ChkUseCustomWinClr", "*Use Windows Custom Palette*", "PaletteFile", "DoCustomColors", TestKind::Bool, "FALSE"},
    {"ChkPalInDwg", "*Store Color Palette in Drawing*", "PaletteFile", "Store In Drawing", TestKind::Bool, "TRUE"},
    {"SpinKMaxClr", "*Max. Colors [k] Key*", "PaletteFile", "MaxColorsInKey", TestKind::Int, "15"},
    {"ChkDispRGBPush", "*Display: RGB Push*", "PaletteFile", "Display RGB Push", TestKind::Bool, "FALSE"},
    {"SpinDispRGBPercent", "*Percentage*", "PaletteFile", "Display RGB Push Percentage", TestKind::Int, "33"},
    {"SpinDispRGBThresh", "*Threshold*", "PaletteFile", "Display RGB Push Threshold", TestKind::Int, "64"},
    {"ChkPrnRGBPush", "*Print: RGB Push*", "PaletteFile", "Plotter RGB Push", TestKind::Bool, "FALSE"},
    {"SpinPrnRGBPercent", "*Percentage*", "PaletteFile", "Plotter RGB Push Percentage", TestKind::Int, "33"},
    {"SpinPrnRGBThresh", "*Threshold*", "PaletteFile", "Plotter RGB Push Threshold", TestKind::Int, "64"},
    {"ChkPrintEnhBmp", "*Print: Enhanced Bitmap*", "Printer", "Enhanced Bitmap", TestKind::Bool, "FALSE"},
    {"ChkPrintSetAutoLoad", "*Print: Settings Auto-load*", "Printer", "Settings Auto Load", TestKind::Bool, "FALSE"},
    {"SpinHiJpgQ", "*High JPEG Quality*", "ImageQuality", "HighJPEGQuality", TestKind::Int, "90"},
    {"SpinHiJpgS", "*High JPEG Smooth*", "ImageQuality", "HighJPEGSmooth", TestKind::Int, "90"},
    {"ChkHiPngInterlace", "*High PNG Interlace*", "ImageQuality", "HighPNGInterlace", TestKind::Bool, "FALSE"},
    {"CBHiTiffComp", "*High TIFF Compression*", "ImageQuality", "HighTIFFCompress", TestKind::Text, "SLZW"},
    {"SpinLoJpgQ", "*Low JPEG Quality*", "ImageQuality", "LowJPEGQuality", TestKind::Int, "70"},
    {"SpinLoJpgS", "*Low JPEG Smooth*", "ImageQuality", "LowJPEGSmooth", TestKind::Int, "70"},
    {"ChkLoPngInterlace", "*Low PNG Interlace*", "ImageQuality", "LowPNGInterlace", TestKind::Bool, "FALSE"},
    {"CBLoTiffComp", "*Low TIFF Compression*", "ImageQuality", "LowTIFFCompress", TestKind::Text, "SLZW"},
    {"ChkMultiMeta", "*Preview Multi-metafile*", "Plot Preview", "MultiMetafile", TestKind::Bool, "TRUE"},
    {"ChkPreview", "*Non AEC Preview*", "File Dialog", "Preview", TestKind::Bool, "TRUE"},
    {"ChkSymMng", "*Symbol Manager*", "Debug", "SymbolManager", TestKind::Bool, "FALSE"},
};

const char* const kTestingInputModes[] = {"<No Default Input Mode>", "Relative Polar",     "Absolute Polar",
                                   "Relative Cartesian",      "Absolute Cartesian", "Direction / Distance"};
const char* const kTestingTiffCodes[] = {"NONE", "CCITT", "FAXCCITT3", "FAXCCITT4", "PACKBITS", "SLZW"};

QString TestingText(const char* s) { return platform::Cp1252ToQString(s); }

bool TestingBool(const TKVIniFile& ini, const char* section, const char* key, bool def) {
  return IniStrToBool(ini.ReadString(section, key, ""), def);
}

}  // namespace

TTestingPage::TTestingPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName(QStringLiteral("TestingPage"));
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* body = new QWidget(scroll);
  auto* grid = new QGridLayout(body);
  scroll->setWidget(body);
  int n = 0;
  const auto place = [&](QWidget* w, QLabel* label) {
    const int col = (n % 2) * 2, row = n / 2;
    if (label) grid->addWidget(label, row, col);
    grid->addWidget(w, row, label ? col + 1 : col, 1, label ? 1 : 2);
    ++n;
  };
  chkNewCrossFence = new QCheckBox(body);
  chkNewCrossFence->setObjectName(QStringLiteral("chkNewCrossFence"));
  place(chkNewCrossFence, nullptr);
  CBHyperKey = new QComboBox(body);
  CBHyperKey->setObjectName(QStringLiteral("CBHyperKey"));
  CBHyperKey->addItems({QStringLiteral("ALT"), QStringLiteral("SHIFT+ALT")});
  place(CBHyperKey, new QLabel(QStringLiteral("*Hyperview Key*"), body));
  CBDefInputMode = new QComboBox(body);
  CBDefInputMode->setObjectName(QStringLiteral("CBDefInputMode"));
  for (const char* m : kTestingInputModes) CBDefInputMode->addItem(TestingText(m));
  place(CBDefInputMode, new QLabel(QStringLiteral("*Default Input Mode*"), body));
  controls_["chkNewCrossFence"] = chkNewCrossFence;
  controls_["CBHyperKey"] = CBHyperKey;
  controls_["CBDefInputMode"] = CBDefInputMode;
  for (const TestingRow& r : kTestingRows) {
    QWidget* w = nullptr;
    QLabel* label = nullptr;
    if (r.kind == TestKind::Bool) {
      w = new QCheckBox(TestingText(r.caption), body);
    } else if (r.kind == TestKind::Int) {
      auto* spin = new QSpinBox(body);
      spin->setRange(INT_MIN, INT_MAX);
      w = spin;
      label = new QLabel(TestingText(r.caption), body);
    } else {
      auto* combo = new QComboBox(body);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      if (std::string(r.key).find("TIFF") != std::string::npos)
        for (const char* c : kTestingTiffCodes) combo->addItem(TestingText(c));
      w = combo;
      label = new QLabel(TestingText(r.caption), body);
    }
    w->setObjectName(QString::fromLatin1(r.control));
    controls_[r.control] = w;
    place(w, label);
  }
}

QWidget* TTestingPage::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void TTestingPage::LoadTestingPage() {
  const TKVIniFile& ini = owner_.IniFile();
  chkNewCrossFence->setText(platform::Cp1252ToQString(msg_get(6200)));
  chkNewCrossFence->setChecked(TestingBool(ini, "General", "New Crossing Fence", true));
  const QString hyper = platform::Cp1252ToQString(ini.ReadString("General", "HYPERVIEW", "ALT"));
  CBHyperKey->setCurrentIndex(CBHyperKey->findText(hyper, Qt::MatchFixedString));
  if (CBHyperKey->currentIndex() < 0) CBHyperKey->setCurrentIndex(0);
  // Empty is "no default mode"; text that is no number reads as -1, which
  // is the same first item.
  const std::string mode = ini.ReadString("General", "Default Input Mode", "");
  int item = 0;
  if (!mode.empty()) item = ini.ReadInteger("General", "Default Input Mode", -1) + 1;
  CBDefInputMode->setCurrentIndex(item >= 0 && item < CBDefInputMode->count() ? item : 0);
  for (const TestingRow& r : kTestingRows) {
    QWidget* w = controls_.at(r.control);
    if (r.kind == TestKind::Bool) {
      static_cast<QCheckBox*>(w)->setChecked(TestingBool(ini, r.section, r.key, std::string(r.def) == "TRUE"));
    } else if (r.kind == TestKind::Int) {
      static_cast<QSpinBox*>(w)->setValue(ini.ReadInteger(r.section, r.key, std::stoi(r.def)));
    } else {
      static_cast<QComboBox*>(w)->setEditText(platform::Cp1252ToQString(ini.ReadString(r.section, r.key, r.def)));
    }
  }
}

void TTestingPage::StoreTestingPage() {
  TKVIniFile& ini = owner_.IniFile();
  Prefs.NewCrossingFence = chkNewCrossFence->isChecked();
  ini.WriteString("General", "New Crossing Fence", BoolToIniStr(chkNewCrossFence->isChecked()));
  ini.WriteString("General", "HYPERVIEW", platform::QStringToCp1252(CBHyperKey->currentText()));
  const int mode = CBDefInputMode->currentIndex();
  ini.WriteString("General", "Default Input Mode", mode <= 0 ? std::string() : std::to_string(mode - 1));
  for (const TestingRow& r : kTestingRows) {
    QWidget* w = controls_.at(r.control);
    if (r.kind == TestKind::Bool)
      ini.WriteString(r.section, r.key, BoolToIniStr(static_cast<QCheckBox*>(w)->isChecked()));
    else if (r.kind == TestKind::Int)
      ini.WriteInteger(r.section, r.key, static_cast<QSpinBox*>(w)->value());
    else
      ini.WriteString(r.section, r.key, platform::QStringToCp1252(static_cast<QComboBox*>(w)->currentText()));
  }
}

}  // namespace krvn

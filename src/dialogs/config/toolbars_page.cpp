#include "dialogs/config/toolbars_page.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "controls/icon_settings.h"
#include "controls/toolbar_settings.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

const char* const ToolbarIconName[80] = {
    // status
    "Layer_Manager", "matbyclr", "LineType", "LayerSearchOn", "selset", "GoToView", "_default", "STD_Print",
    // types
    "WallTypeManager", "DoorTypeManager", "WindowTypeManager",
    // standard, then its key-file row
    "STD_NewFile", "STD_OpenFile", "STD_Save", "STD_Print", "STD_SpellCheck", "STD_ClipboardSelect", "STD_Cut",
    "STD_Copy", "STD_Paste", "STD_Undo", "STD_Redo", "STD_InsertXREF", "STD_InsertBMP", "STD_Hyperlink",
    "STD_Order", "STD_Help", "_default",
    // object snap
    "None", "LyrSnap", "OnScreen", "Nearest", "EndPnt", "MidPnt", "Intsect", "CntrPnt", "Quadrant", "Tangent",
    "NoPnts", "Perp", "Virtual", "Offset", "OffsetDist", "SrchHatch", "FastSym", "Fast3D", "Quick", "SelSet",
    "MissDist", "ApertureON",
    // rendering
    "ObjectViewer", "Lumbrix", "matbylyr", "matbyclr", "loadmat", "editmat", "rendprefo2c",
    // viewer
    "STD_REFRESH", "ObjectViewer", "Lumbrix", "OpenGLShader", "HLR", "AddView", "UpdateView", "ClipCubeNew",
    "ClipCubeOn", "ROTATEPOSY", "ROTATENEGY", "ROTATEPOSX", "ROTATENEGX", "WALKFWD", "WALKBACK", "STEPLEFT",
    "STEPRIGHT", "STEPUP", "STEPDOWN", "LOOKUP", "LOOKDOWN", "LOOKLEFT", "LOOKRIGHT"};

namespace {

QString M(int32_t n) { return Cp1252ToQString(msg_get(n)); }

constexpr const char* kStandardSection = "Standard Toolbar";
constexpr const char* kStatusSection = "StatusArea";
constexpr const char* kSnapSection = "Object Snap Toolbar";
constexpr const char* kRenderingSection = "Rendering Toolbar";
constexpr const char* kViewerSection = "Viewer Toolbar";
constexpr int32_t kListDefault = 15;
constexpr int32_t kMsgRestart = 4449;

// First icon of each panel's rows in ToolbarIconName.
constexpr int kIconBase[kPageToolbars] = {11, 0, 8, 28, 50, 57};
constexpr int32_t kSelectorCaption[kPageToolbars] = {6294, 6295, 6338, 6339, 6340, 6375};
// The main-window toolbar each panel rebuilds.
constexpr const char* kRebuilt[kPageToolbars] = {"TBStandard", "TBStatus", "TBTypes", "TBoSnap", "TBRendering", "TBView"};

struct ButtonRow {
  const char* key;
  int32_t caption;
  bool pageDefault;
  bool testDefault;
};
constexpr ButtonRow kStandardRows[16] = {
    {"STD_NewFile", 6208, true, true},      {"STD_OpenFile", 6209, true, true},
    {"STD_Save", 6210, true, true},         {"STD_Print", 6211, true, true},
    {"STD_SpellCheck", 6212, true, true},   {"STD_ClipboardSelect", 6213, true, true},
    {"STD_Cut", 6214, true, true},          {"STD_Copy", 6215, true, true},
    {"STD_Paste", 6216, true, true},        {"STD_Undo", 6217, true, true},
    {"STD_Redo", 6218, true, true},         {"STD_InsertXREF", 6219, true, true},
    {"STD_InsertBMP", 6220, true, true},    {"STD_Hyperlink", 6221, true, true},
    {"STD_Order", 6222, true, true},        {"STD_Help", 6223, true, true},
};
constexpr ButtonRow kSnapRows[22] = {
    {"All Off", 6348, true, true},          {"Layer Snap", 6349, true, true},
    {"On Screen", 6399, true, false},       {"Nearest", 6400, false, false},
    {"End Point", 6350, true, true},        {"Mid Point", 6351, true, true},
    {"Intersection", 6352, true, true},     {"Center Point", 6353, true, true},
    {"Quadrant", 6354, true, true},         {"Tangent", 6355, true, true},
    {"Number of Points", 6356, true, true}, {"Perpendicular", 6357, true, true},
    {"Virtual", 6358, true, false},         {"Offset", 6402, true, false},
    {"Offset Distance", 6279, true, false}, {"Search Hatch", 6359, true, false},
    {"Fast Symbol", 6360, true, false},     {"Fast 3D", 6361, true, false},
    {"Quick", 6401, true, false},           {"Selection Set", 6362, true, false},
    {"Miss Distance", 6363, true, true},    {"Aperture On/Off", 6364, true, true},
};
constexpr ButtonRow kRenderingRows[7] = {
    {"Object Viewer", 6341, true, true},     {"Lumbrix", 6342, true, true},
    {"Material By Layer", 6343, true, true}, {"Material By Color", 6344, true, true},
    {"Load Materials", 6345, true, true},    {"Edit Materials", 6346, true, true},
    {"Rendering Settings", 6347, true, true},
};
constexpr const char* kViewerKeys[23] = {
    "Refresh View", "Object Viewer", "Lumbrix",  "OpenGL Shader", "Hidden Line Removal", "Add GoTo View",
    "Update GoTo View", "New Clip Cube", "Clip Cube On", "Rotate +Y", "Rotate -Y", "Rotate +X",
    "Rotate -X", "Walk Forward", "Walk Backward", "Step Left", "Step Right", "Step Up",
    "Step Down", "Look Up", "Look Down", "Look Left", "Look Right"};

struct ListRow {
  const char* buttonKey;  // none: no button
  bool buttonDefault;
  const char* dropKey;
  bool dropDefault;
  int32_t caption;
  const char* maxKey;  // none: no list length
};
constexpr ListRow kStatusRows[8] = {
    {"ButtonLayers", true, "DropDownLayers", true, 6296, "MaxLayers"},
    {"ButtonColors", true, "DropDownColors", true, 6297, "MaxColors"},
    {"ButtonLineTypes", true, "DropDownLineTypes", true, 6298, "MaxLineTypes"},
    {"ButtonLayerSearch", true, "DropDownScales", true, 6299, "MaxScales"},
    {"ButtonSelSets", true, "DropDownSelSets", true, 6300, nullptr},
    {"ButtonGotoViews", true, "DropDownGotoViews", true, 6301, "MaxGotoViews"},
    {nullptr, false, "DropDownInputModes", true, 6302, nullptr},
    {"ButtonPlotterMenu", false, "DropDownPlotScales", false, 6303, nullptr},
};
constexpr ListRow kTypesRows[3] = {
    {"ButtonWallTypes", true, "DropDownWallTypes", true, 6304, "MaxWallTypes"},
    {"ButtonDoorTypes", true, "DropDownDoorTypes", true, 6305, "MaxDoorTypes"},
    {"ButtonWindowTypes", true, "DropDownWindowTypes", true, 6306, "MaxWindowTypes"},
};

constexpr const char* kKeyFileKeys[4] = {"KeyFileName", "KeyFileName2", "KeyFileName3", "KeyFileName4"};
constexpr const char* kKeyFileDefaults[4] = {"Draw", "Edit", "Model", "Notate"};
constexpr const char* kKeyFileCombos[4] = {"CKeyFile1", "CKeyFile2", "CKeyFile3", "CKeyFile4"};
constexpr const char* kToolbarBoxes[4] = {"ChkToolbar1", "ChkToolbar2", "ChkToolbar3", "ChkToolbar4"};
constexpr const char* kToolbarLabels[4] = {"LblToolbarA", "LblToolbarB", "LblToolbarC", "LblToolbarD"};
constexpr int32_t kToolbarLabelCaptions[4] = {4354, 4355, 6283, 6284};
constexpr int kIconSizes[4] = {16, 24, 32, 48};

int IconSizeIndex(int size) { return size == 24 ? 1 : size == 32 ? 2 : size == 48 ? 3 : 0; }

LiveToolbars* g_live = nullptr;

int MainDpi() { return g_live ? g_live->MainDpi() : 96; }

QFont IconFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

std::string StyleText(const QFont& f) {
  if (f.bold() && f.italic()) return "BOLD ITALIC";
  if (f.bold()) return "BOLD";
  if (f.italic()) return "ITALIC";
  return "";
}

void SetComboText(QComboBox& c, const QString& text) {
  const int at = c.findText(text, Qt::MatchFixedString);
  c.setCurrentIndex(at);
  c.setEditText(at >= 0 ? c.itemText(at) : text);
}

QComboBox* KeyFileCombo(QWidget* parent, const std::vector<std::string>& files, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& f : files) c->addItem(Cp1252ToQString(f));
  QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c, [c] { AnyComboExitVerify(*c); });
  return c;
}

QCheckBox* SmallBox(QWidget* parent) {
  auto* b = new QCheckBox(parent);
  b->setFixedWidth(14 + 6);
  b->setChecked(true);
  return b;
}

QToolButton* IconFace(QWidget* parent, const char* icon, int size) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setFixedSize(size, size);
  b->setIcon(QIcon(QPixmap::fromImage(img_png_load(icon, ToolbarFolder(), false, ExternalIconsFirst()))));
  return b;
}

bool Differs(const QCheckBox* box, const char* section, const char* key, bool def) {
  return box->isChecked() != Read_Ini_Bool(section, key, def);
}

// List rows of the status and types panels against the INI file.
bool ListRowsDiffer(const std::vector<ToolbarPageRow>& rows, const ListRow* table, size_t n, const QSpinBox* width) {
  if (width->value() != Read_Ini_Integer(kStatusSection, "DropDownWidth", 24)) return true;
  for (size_t i = 0; i < n; ++i)
    if (table[i].buttonKey && Differs(rows[i].button, kStatusSection, table[i].buttonKey, table[i].buttonDefault))
      return true;
  for (size_t i = 0; i < n; ++i)
    if (Differs(rows[i].dropDown, kStatusSection, table[i].dropKey, table[i].dropDefault)) return true;
  for (size_t i = 0; i < n; ++i)
    if (table[i].maxKey && rows[i].max->value() != Read_Ini_Integer(kStatusSection, table[i].maxKey, kListDefault))
      return true;
  return false;
}

void WriteListRows(const std::vector<ToolbarPageRow>& rows, const ListRow* table, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].buttonKey) Write_Ini_Bool(kStatusSection, table[i].buttonKey, rows[i].button->isChecked());
  for (size_t i = 0; i < n; ++i) Write_Ini_Bool(kStatusSection, table[i].dropKey, rows[i].dropDown->isChecked());
  for (size_t i = 0; i < n; ++i)
    if (table[i].maxKey) Write_Ini_Integer(kStatusSection, table[i].maxKey, rows[i].max->value());
}

}  // namespace

int IconSizeIndexForDpi(int dpi) { return dpi < 144 ? 0 : dpi < 192 ? 1 : dpi < 288 ? 2 : 3; }

int DropDownWidthForDpi(int dpi) { return (24 * dpi + 48) / 96; }

int32_t LockValueAfter(int32_t value, bool lock) {
  if (lock) return value == 0 ? 1 : -value;
  return value == 1 ? 0 : -value;
}

TToolbarsPage::TToolbarsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet9"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  const std::vector<std::string> files = ListKeyFiles("");

  GBToolbars = new QGroupBox(M(2652), this);
  GBToolbars->setObjectName(QStringLiteral("GBToolbars"));
  auto* barsForm = new QFormLayout(GBToolbars);
  for (int i = 0; i < 4; ++i) {
    auto* row = new QHBoxLayout;
    LblToolbar[i] = new QLabel(M(kToolbarLabelCaptions[i]), GBToolbars);
    LblToolbar[i]->setObjectName(QString::fromLatin1(kToolbarLabels[i]));
    CKeyFile[i] = KeyFileCombo(GBToolbars, files, kKeyFileCombos[i]);
    ChkToolbar[i] = new QCheckBox(M(3949), GBToolbars);
    ChkToolbar[i]->setObjectName(QString::fromLatin1(kToolbarBoxes[i]));
    QCheckBox* box = ChkToolbar[i];
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { CheckToolbarClick(box); });
    row->addWidget(CKeyFile[i], 1);
    row->addWidget(ChkToolbar[i]);
    barsForm->addRow(LblToolbar[i], row);
  }
  left->addWidget(GBToolbars);

  GBTBSettings = new QGroupBox(M(6445), this);
  GBTBSettings->setObjectName(QStringLiteral("GBTBSettings"));
  auto* sf = new QFormLayout(GBTBSettings);
  RGIconSize = new QComboBox(GBTBSettings);
  RGIconSize->setObjectName(QStringLiteral("RGIconSize"));
  RGIconSize->addItems({QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32"), QStringLiteral("48")});
  sf->addRow(M(4353), RGIconSize);
  const auto box = [](QWidget* parent, int32_t caption, const char* name) {
    auto* c = new QCheckBox(M(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
  };
  chkExtIcons = box(GBTBSettings, 6205, "chkExtIcons");
  ChkTBStretched = box(GBTBSettings, 6289, "ChkTBStretched");
  ChkTBCloseBtn = box(GBTBSettings, 6290, "ChkTBCloseBtn");
  ChkLockToolbars = box(GBTBSettings, 6291, "ChkLockToolbars");
  ChkDisableHintTB = box(GBTBSettings, 6292, "ChkDisableHintTB");
  for (QCheckBox* c : {chkExtIcons, ChkTBStretched, ChkTBCloseBtn, ChkLockToolbars, ChkDisableHintTB}) sf->addRow(c);
  left->addWidget(GBTBSettings);

  GBUndockedToolbars = new QGroupBox(M(3988), this);
  GBUndockedToolbars->setObjectName(QStringLiteral("GBUndockedToolbars"));
  auto* uf = new QVBoxLayout(GBUndockedToolbars);
  ChkUndockedToolbars = box(GBUndockedToolbars, 3989, "ChkUndockedToolbars");
  ChkTBResizable = box(GBUndockedToolbars, 6293, "ChkTBResizable");
  uf->addWidget(ChkUndockedToolbars);
  uf->addWidget(ChkTBResizable);
  left->addWidget(GBUndockedToolbars);

  GBToolbarFont = new QGroupBox(M(6244), this);
  GBToolbarFont->setObjectName(QStringLiteral("GBToolbarFont"));
  auto* ff = new QVBoxLayout(GBToolbarFont);
  FrToolbarFont = new QPushButton(GBToolbarFont);
  FrToolbarFont->setObjectName(QStringLiteral("FrToolbarFont"));
  QObject::connect(FrToolbarFont, &QPushButton::clicked, this, [this] { FrToolbarFontPColorClick(); });
  ff->addWidget(FrToolbarFont);
  left->addWidget(GBToolbarFont);

  GBStatusBars = new QGroupBox(M(6243), this);
  GBStatusBars->setObjectName(QStringLiteral("GBStatusBars"));
  auto* bf = new QFormLayout(GBStatusBars);
  SpinDropDnWidth = new QSpinBox(GBStatusBars);
  SpinDropDnWidth->setObjectName(QStringLiteral("SpinDropDnWidth"));
  SpinDropDnWidth->setRange(0, 512);
  LblDropDnWidth = new QLabel(M(6186), GBStatusBars);
  LblDropDnWidth->setObjectName(QStringLiteral("LblDropDnWidth"));
  bf->addRow(LblDropDnWidth, SpinDropDnWidth);
  left->addWidget(GBStatusBars);
  left->addStretch(1);
  layout->addLayout(left, 1);

  GBToolbarIcons = new QGroupBox(M(6226), this);
  GBToolbarIcons->setObjectName(QStringLiteral("GBToolbarIcons"));
  auto* il = new QVBoxLayout(GBToolbarIcons);
  GBToolbarSelect = new QGroupBox(M(6307), GBToolbarIcons);
  GBToolbarSelect->setObjectName(QStringLiteral("GBToolbarSelect"));
  auto* sl = new QVBoxLayout(GBToolbarSelect);
  CBToolbarSelect = new QComboBox(GBToolbarSelect);
  CBToolbarSelect->setObjectName(QStringLiteral("CBToolbarSelect"));
  sl->addWidget(CBToolbarSelect);
  il->addWidget(GBToolbarSelect);
  QObject::connect(CBToolbarSelect, &QComboBox::activated, this, [this] { CBToolbarSelectSelect(); });
  BuildPanels();
  for (QWidget* p : panels_) il->addWidget(p, 1);
  layout->addWidget(GBToolbarIcons, 1);
  LoadToolbarsPage();
}

void TToolbarsPage::BuildPanels() {
  const int rowHeight = std::max(20, icon_size_get() + 4);
  const auto panel = [this](int i, bool scrolled) {
    auto* p = new QWidget(GBToolbarIcons);
    p->setObjectName(QStringLiteral("PanelToolbar%1").arg(i));
    auto* outer = new QVBoxLayout(p);
    outer->setContentsMargins(2, 0, 2, 2);
    QWidget* content = p;
    if (scrolled) {
      auto* scroll = new QScrollArea(p);
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      content = new QWidget(scroll);
      scroll->setWidget(content);
      outer->addWidget(scroll);
      auto* inner = new QVBoxLayout(content);
      inner->setContentsMargins(6, 8, 0, 0);
      inner->setSpacing(2);
    } else {
      outer->setContentsMargins(8, 8, 2, 2);
    }
    panels_[static_cast<size_t>(i)] = p;
    return static_cast<QVBoxLayout*>(content->layout());
  };
  const auto buttonRow = [&](int panelIndex, QVBoxLayout* l, int icon, int32_t caption) {
    QWidget* parent = l->parentWidget();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    ToolbarPageRow r;
    r.button = SmallBox(parent);
    row->addWidget(r.button);
    row->addWidget(IconFace(parent, ToolbarIconName[kIconBase[panelIndex] + icon], rowHeight));
    row->addWidget(new QLabel(M(caption), parent), 1);
    l->addLayout(row);
    rows_[static_cast<size_t>(panelIndex)].push_back(r);
  };
  const auto listRow = [&](int panelIndex, QVBoxLayout* l, int icon, const ListRow& t) {
    QWidget* parent = l->parentWidget();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    ToolbarPageRow r;
    r.button = SmallBox(parent);
    QToolButton* face = IconFace(parent, ToolbarIconName[kIconBase[panelIndex] + icon], rowHeight);
    if (!t.buttonKey) {
      r.button->setVisible(false);
      face->setVisible(false);
    }
    r.dropDown = SmallBox(parent);
    auto* bar = new QToolBar(parent);
    toolbar_font_set(*bar, "FontToolbar");
    auto* list = new QComboBox(bar);
    list->setFixedWidth(84);
    list->addItem(M(t.caption));
    bar->addWidget(list);
    r.max = new QSpinBox(parent);
    r.max->setFixedWidth(48);
    r.max->setRange(9, 255);
    r.max->setValue(kListDefault);
    r.max->setVisible(t.maxKey != nullptr);
    for (QWidget* w : {static_cast<QWidget*>(r.button), static_cast<QWidget*>(face),
                       static_cast<QWidget*>(r.dropDown), static_cast<QWidget*>(bar), static_cast<QWidget*>(r.max)})
      row->addWidget(w);
    row->addStretch(1);
    l->addLayout(row);
    rows_[static_cast<size_t>(panelIndex)].push_back(r);
  };

  QVBoxLayout* l = panel(0, false);
  for (int i = 0; i < 16; ++i) buttonRow(0, l, i, kStandardRows[i].caption);
  {
    // The key file whose buttons the standard toolbar adds to its own.
    ChkStandardFile = new QCheckBox(M(6254), panels_[0]);
    ChkStandardFile->setObjectName(QStringLiteral("ChkStandardFile"));
    CStandardFile = KeyFileCombo(panels_[0], ListKeyFiles(""), "CStandardFile");
    QObject::connect(ChkStandardFile, &QCheckBox::clicked, this, [this] { CheckToolbarClick(ChkStandardFile); });
    l->addWidget(ChkStandardFile);
    l->addWidget(CStandardFile);
  }
  l->addStretch(1);
  l = panel(1, false);
  for (int i = 0; i < 8; ++i) listRow(1, l, i, kStatusRows[i]);
  l->addStretch(1);
  l = panel(2, false);
  for (int i = 0; i < 3; ++i) listRow(2, l, i, kTypesRows[i]);
  l->addStretch(1);
  l = panel(3, true);
  for (int i = 0; i < 22; ++i) buttonRow(3, l, i, kSnapRows[i].caption);
  l = panel(4, false);
  for (int i = 0; i < 7; ++i) buttonRow(4, l, i, kRenderingRows[i].caption);
  l->addStretch(1);
  l = panel(5, true);
  for (int i = 0; i < 23; ++i) buttonRow(5, l, i, 6375 + i + 1);
}

void TToolbarsPage::LoadToolbarsPage() {
  for (int i = 0; i < 4; ++i) {
    ChkToolbar[i]->setChecked(g_live && g_live->IconToolbarShown(i));
    CheckToolbarClick(ChkToolbar[i]);
    SetComboText(*CKeyFile[i], Cp1252ToQString(g_live ? g_live->IconFile(i) : std::string(kKeyFileDefaults[i])));
  }
  openingIconSize_ = IconSizeIndex(icon_size_get());
  RGIconSize->setCurrentIndex(openingIconSize_);
  openingExtIcons_ = Read_Ini_Bool("KeyFile", "Use External Icons", false);
  openingStretched_ = Read_Ini_Bool("Toolbars", "Stretched", true);
  openingCloseButton_ = Read_Ini_Bool("Toolbars", "DockedCloseButton", true);
  openingLock_ = Read_Ini_Integer("Toolbars", "Locked", 0) > 0;
  openingNoHint_ = Read_Ini_Bool("Toolbars", "Suppress Macro Hint Toolbar", false);
  openingHideInactive_ = Read_Ini_Bool("Toolbars", "HideWhenInactive", true);
  openingResizable_ = Read_Ini_Bool("Toolbars", "Resizable", false);
  chkExtIcons->setChecked(openingExtIcons_);
  ChkTBStretched->setChecked(openingStretched_);
  ChkTBCloseBtn->setChecked(openingCloseButton_);
  ChkLockToolbars->setChecked(openingLock_);
  ChkDisableHintTB->setChecked(openingNoHint_);
  ChkUndockedToolbars->setChecked(openingHideInactive_);
  ChkTBResizable->setChecked(openingResizable_);
  openingFont_ = ToolbarFont();
  font_ = openingFont_;
  ShowFontCaption();
  SpinDropDnWidth->setValue(Read_Ini_Integer(kStatusSection, "DropDownWidth", 24));
  CBToolbarSelect->clear();
  for (int32_t m : kSelectorCaption) CBToolbarSelect->addItem(M(m));
  LoadRows();
  CBToolbarSelect->setCurrentIndex(0);
  CBToolbarSelectSelect();
}

void TToolbarsPage::LoadRows() {
  for (size_t i = 0; i < 16; ++i)
    rows_[0][i].button->setChecked(Read_Ini_Bool(kStandardSection, kStandardRows[i].key, kStandardRows[i].pageDefault));
  const std::string standardFile = Read_Ini_String("KeyFile", "Standard");
  openingStandardFile_ = !standardFile.empty();
  ChkStandardFile->setChecked(openingStandardFile_);
  SetComboText(*CStandardFile, Cp1252ToQString(standardFile));
  CheckToolbarClick(ChkStandardFile);
  const auto lists = [](std::vector<ToolbarPageRow>& rows, const ListRow* table, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (table[i].buttonKey) rows[i].button->setChecked(Read_Ini_Bool(kStatusSection, table[i].buttonKey, table[i].buttonDefault));
      rows[i].dropDown->setChecked(Read_Ini_Bool(kStatusSection, table[i].dropKey, table[i].dropDefault));
      if (table[i].maxKey) rows[i].max->setValue(Read_Ini_Integer(kStatusSection, table[i].maxKey, kListDefault));
    }
  };
  lists(rows_[1], kStatusRows, 8);
  lists(rows_[2], kTypesRows, 3);
  for (size_t i = 0; i < 22; ++i)
    rows_[3][i].button->setChecked(Read_Ini_Bool(kSnapSection, kSnapRows[i].key, kSnapRows[i].pageDefault));
  for (size_t i = 0; i < 7; ++i)
    rows_[4][i].button->setChecked(Read_Ini_Bool(kRenderingSection, kRenderingRows[i].key, true));
  for (size_t i = 0; i < 23; ++i) rows_[5][i].button->setChecked(Read_Ini_Bool(kViewerSection, kViewerKeys[i], true));
}

void TToolbarsPage::CheckToolbarClick(QCheckBox* box) {
  for (int i = 0; i < 4; ++i)
    if (box == ChkToolbar[i]) CKeyFile[i]->setEnabled(box->isChecked());
  if (box == ChkStandardFile) CStandardFile->setEnabled(box->isChecked());
}

void TToolbarsPage::CBToolbarSelectSelect() {
  const int shown = CBToolbarSelect->currentIndex();
  for (int i = 0; i < kPageToolbars; ++i) panels_[static_cast<size_t>(i)]->setVisible(i == shown);
}

void TToolbarsPage::ShowFontCaption() {
  QString caption = M(3936) + font_.family() + QLatin1Char('\n') + M(3937) + QString::number(font_.pointSize());
  const std::string style = StyleText(font_);
  caption += M(3938) + QString::fromLatin1(style.empty() ? "REGULAR" : style.c_str());
  font_.setUnderline(false);
  font_.setStrikeOut(false);
  FrToolbarFont->setText(caption);
}

void TToolbarsPage::FrToolbarFontPColorClick() {
  QFont chosen = font_;
  bool ok = false;
  if (PickFont) {
    ok = PickFont(chosen);
  } else {
    chosen = QFontDialog::getFont(&ok, font_, this, QString(), QFontDialog::ScalableFonts);
  }
  if (!ok) return;
  font_ = chosen;
  ShowFontCaption();
}

bool TToolbarsPage::StandardToolbarChanged() const {
  for (size_t i = 0; i < 16; ++i)
    if (Differs(rows_[0][i].button, kStandardSection, kStandardRows[i].key, kStandardRows[i].testDefault)) return true;
  if (CStandardFile->currentText().trimmed().compare(Cp1252ToQString(Read_Ini_String("KeyFile", "Standard")),
                                                     Qt::CaseInsensitive) != 0)
    return true;
  return ChkStandardFile->isChecked() != openingStandardFile_;
}

bool TToolbarsPage::StatusToolbarChanged() const { return ListRowsDiffer(rows_[1], kStatusRows, 8, SpinDropDnWidth); }

bool TToolbarsPage::TypesToolbarChanged() const { return ListRowsDiffer(rows_[2], kTypesRows, 3, SpinDropDnWidth); }

bool TToolbarsPage::SnapToolbarChanged() const {
  for (size_t i = 0; i < 22; ++i)
    if (Differs(rows_[3][i].button, kSnapSection, kSnapRows[i].key, kSnapRows[i].testDefault)) return true;
  return false;
}

bool TToolbarsPage::RenderingToolbarChanged() const {
  for (size_t i = 0; i < 7; ++i)
    if (Differs(rows_[4][i].button, kRenderingSection, kRenderingRows[i].key, true)) return true;
  return false;
}

bool TToolbarsPage::ViewerToolbarChanged() const {
  for (size_t i = 0; i < 23; ++i)
    if (Differs(rows_[5][i].button, kViewerSection, kViewerKeys[i], true)) return true;
  return false;
}

void SetLiveToolbars(LiveToolbars* toolbars) { g_live = toolbars; }

LiveToolbars* CurrentLiveToolbars() { return g_live; }

void TToolbarsPage::ApplyVisibility() {
  if (!g_live) return;
  for (int i = 0; i < 4; ++i) g_live->ShowIconToolbar(i, ChkToolbar[i]->isChecked());
}

void TToolbarsPage::StoreToolbarsPage(bool reset) {
  if (reset) {
    for (int i = 0; i < 4; ++i) {
      SetComboText(*CKeyFile[i], QString::fromLatin1(kKeyFileDefaults[i]));
      ChkToolbar[i]->setChecked(i < 2);
      CheckToolbarClick(ChkToolbar[i]);
    }
    const int dpi = MainDpi();
    RGIconSize->setCurrentIndex(IconSizeIndexForDpi(dpi));
    chkExtIcons->setChecked(false);
    ChkTBStretched->setChecked(true);
    ChkTBCloseBtn->setChecked(true);
    ChkLockToolbars->setChecked(false);
    openingLock_ = false;
    ChkDisableHintTB->setChecked(false);
    ChkUndockedToolbars->setChecked(true);
    ChkTBResizable->setChecked(false);
    font_ = IconFont();
    ShowFontCaption();
    SpinDropDnWidth->setValue(DropDownWidthForDpi(dpi));
    for (auto& rows : rows_)
      for (ToolbarPageRow& r : rows) {
        r.button->setChecked(true);
        if (r.dropDown) r.dropDown->setChecked(true);
        if (r.max) r.max->setValue(kListDefault);
      }
    rows_[3][3].button->setChecked(false);  // Nearest
    ChkStandardFile->setChecked(false);
    CStandardFile->setEditText(QString());
    CStandardFile->setCurrentIndex(-1);
    CheckToolbarClick(ChkStandardFile);
    openingStandardFile_ = false;
    return;
  }
  LiveToolbars* t = g_live;
  for (int i = 0; i < 4; ++i) {
    const std::string file = QStringToCp1252(CKeyFile[i]->currentText().trimmed());
    if (t) t->SelectIconFile(i, file);
  }
  const int iconIndex = std::clamp(RGIconSize->currentIndex(), 0, 3);
  Write_Ini_Integer("KeyFile", "IconSize", kIconSizes[iconIndex]);
  if (iconIndex != openingIconSize_) restart_ = true;
  Write_Ini_Bool("KeyFile", "Use External Icons", chkExtIcons->isChecked());
  if (chkExtIcons->isChecked() != openingExtIcons_) restart_ = true;
  Write_Ini_Bool("Toolbars", "Stretched", ChkTBStretched->isChecked());
  if (ChkTBStretched->isChecked() != openingStretched_) restart_ = true;
  Write_Ini_Bool("Toolbars", "DockedCloseButton", ChkTBCloseBtn->isChecked());
  if (ChkTBCloseBtn->isChecked() != openingCloseButton_) restart_ = true;
  if (ChkLockToolbars->isChecked() != openingLock_) {
    // The docks a bit set locked stay remembered while unlocked.
    Write_Ini_Integer("Toolbars", "Locked",
                      LockValueAfter(Read_Ini_Integer("Toolbars", "Locked", 0), ChkLockToolbars->isChecked()));
    openingLock_ = ChkLockToolbars->isChecked();
    if (t) t->DockLocksChanged();
  }
  Write_Ini_Bool("Toolbars", "Suppress Macro Hint Toolbar", ChkDisableHintTB->isChecked());
  if (ChkDisableHintTB->isChecked() != openingNoHint_) restart_ = true;
  Write_Ini_Bool("Toolbars", "HideWhenInactive", ChkUndockedToolbars->isChecked());
  if (ChkUndockedToolbars->isChecked() != openingHideInactive_) restart_ = true;
  if (ChkTBResizable->isChecked() != openingResizable_) restart_ = true;
  Write_Ini_Bool("Toolbars", "Resizable", ChkTBResizable->isChecked());
  Write_Ini_String("Toolbars", "FONTNAME", QStringToCp1252(font_.family()));
  Write_Ini_Integer("Toolbars", "POINT_SIZE", font_.pointSize());
  Write_Ini_String("Toolbars", "STYLE", StyleText(font_));
  if (font_.family() != openingFont_.family() || font_.pointSize() != openingFont_.pointSize() ||
      StyleText(font_) != StyleText(openingFont_))
    restart_ = true;

  std::array<bool, kPageToolbars> changed{};
  changed[1] = StatusToolbarChanged();
  changed[2] = TypesToolbarChanged();
  Write_Ini_Integer(kStatusSection, "DropDownWidth", SpinDropDnWidth->value());
  if (!ChkStandardFile->isChecked()) CStandardFile->setEditText(QString());
  changed[0] = StandardToolbarChanged();
  openingStandardFile_ = ChkStandardFile->isChecked();
  for (size_t i = 0; i < 16; ++i) Write_Ini_Bool(kStandardSection, kStandardRows[i].key, rows_[0][i].button->isChecked());
  Write_Ini_String("KeyFile", "Standard", QStringToCp1252(CStandardFile->currentText().trimmed()));
  WriteListRows(rows_[1], kStatusRows, 8);
  WriteListRows(rows_[2], kTypesRows, 3);
  changed[4] = RenderingToolbarChanged();
  for (size_t i = 0; i < 7; ++i) Write_Ini_Bool(kRenderingSection, kRenderingRows[i].key, rows_[4][i].button->isChecked());
  changed[5] = ViewerToolbarChanged();
  for (size_t i = 0; i < 23; ++i) Write_Ini_Bool(kViewerSection, kViewerKeys[i], rows_[5][i].button->isChecked());
  changed[3] = SnapToolbarChanged();
  for (size_t i = 0; i < 22; ++i) Write_Ini_Bool(kSnapSection, kSnapRows[i].key, rows_[3][i].button->isChecked());
  if (!t) return;
  for (int i : {0, 1, 2, 3, 4, 5})
    if (changed[static_cast<size_t>(i)]) t->Rebuild(kRebuilt[i]);
}

void TToolbarsPage::TakeOpeningValues() {
  openingIconSize_ = std::clamp(RGIconSize->currentIndex(), 0, 3);
  openingExtIcons_ = chkExtIcons->isChecked();
  openingStretched_ = ChkTBStretched->isChecked();
  openingCloseButton_ = ChkTBCloseBtn->isChecked();
  openingLock_ = ChkLockToolbars->isChecked();
  openingNoHint_ = ChkDisableHintTB->isChecked();
  openingHideInactive_ = ChkUndockedToolbars->isChecked();
  openingResizable_ = ChkTBResizable->isChecked();
  openingFont_ = font_;
}

void TToolbarsPage::FillKeyFiles(const std::string& folder) {
  const std::vector<std::string> files = ListKeyFiles(folder);
  for (QComboBox* c : CKeyFile) {
    const QString text = c->currentText();
    const QSignalBlocker block(c);
    c->clear();
    for (const std::string& f : files) c->addItem(Cp1252ToQString(f));
    SetComboText(*c, text);
  }
}


}  // namespace krvn

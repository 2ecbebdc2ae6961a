#include "dialogs/config/drawing_page.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/config_routines.h"
#include "controls/small_controls.h"
#include "display/drawing_surface.h"
#include "display/grid.h"
#include "display/instance_draw.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/gui_colors.h"
#include "dialogs/config/screen_calibration.h"

namespace krvn {

namespace {

// Switches of the running program (Prefs), with their keys. A box may show
// the inverse of the switch, and the key may hold the inverse of it.
struct DwgPrefRow {
  const char* control;
  int32_t caption;
  const char* section;
  const char* key;
  bool Preferences::*field;
  bool boxInverse;
  bool keyInverse;
  bool reset;  // the box's reset state
};
constexpr DwgPrefRow kDwgPrefRows[] = {
    {"DynamicSnapCheck", 4663, "Hints", "Dynamic Snap", &Preferences::DynamicSnap, false, false, true},
    {"DynamicSnapHintCheck", 4664, "Hints", "Dynamic Snap Hint", &Preferences::DynamicSnapHint, false, false, false},
    {"InferenceCheck", 5813, "Hints", "Inference Snapping", &Preferences::InferenceSnapping, false, false, false},
    {"ChkDragHatch", 6189, "General", "Show Hatch During Drag", &Preferences::ShowHatchDuringDrag, false, false, false},
    {"ChkTxtInsPt", 6199, "Debug", "Draw Text Insertion Point", &Preferences::DrawTextInsertionPoint, false, false,
     false},
    {"ChkHKInsert", 6191, "General", "Insert Key Disabled", &Preferences::InsertKeyDisabled, false, false, false},
    {"chkHKSpacebar", 6196, "General", "Spacebar For Distance Input", &Preferences::SpacebarForDistanceInputInverted,
     false, true, true},
    {"chkHKMinus", 6192, "General", "MinusKeyTogglesOvershoot", &Preferences::MinusKeyTogglesOvershoot, true, false,
     false},
    {"chkHKComma", 6193, "General", "CommaKeyErasesLastEntity", &Preferences::CommaKeyErasesLastEntity, true, false,
     false},
    {"chkHKPeriod", 6194, "General", "PeriodKeyRestoresLastEntity", &Preferences::PeriodKeyRestoresLastEntity, true,
     false, false},
    {"DblClickPropertiesChk", 3478, "General", "Double Click For Properties", &Preferences::DoubleClickForProperties,
     false, false, true},
    {"DblClickRFMChk", -1668, "General", "Double Click For RFM", &Preferences::DoubleClickForRFM, false, false, true},
    {"DblClickSymEditChk", -1669, "General", "Double Click For Symbol Editor",
     &Preferences::DoubleClickForSymbolEditor, false, false, false},
    {"RefPntChk", 4357, "General", "Show Current Reference Point", &Preferences::ShowCurrentReferencePoint, false,
     false, false},
    {"OSnapPntChk", 4358, "General", "Show Object Snap Point", &Preferences::ShowObjectSnapPoint, false, false, false},
    {"ChkXRDynaSnap", 6334, "XRefs", "Dynamic Snapping", &Preferences::XRefsDynamicSnapping, false, false, true},
    {"ChkXRRefOnRegen", 6335, "XRefs", "XRefs Auto-Refresh on Regen", &Preferences::XRefsAutoRefreshOnRegen, false,
     false, false},
    {"ChkAutoCrossSel", 6198, "General", "Automatic Crossing Selection", &Preferences::AutomaticCrossingSelection,
     false, false, false},
    {"ChkRevWheel", 6197, "General", "Reverse Scroll Wheel Zoom", &Preferences::ReverseScrollWheelZoom, false, false,
     false},
    {"ChkLRBtnPan", 6333, "General", "Left+Right Mouse Button Panning",
     &Preferences::LeftRightMouseButtonPanningInverted, true, true, true},
};

// Keys read where they are used.
using DwgKeyRow = IniCheckRow;
constexpr DwgKeyRow kDwgKeyRows[] = {
    {"ChkPanZoomBox", 6332, "Display List", "UseBoxOnScroll", true, true},
    {"ChkHKWeight", 6195, "General", "Disable Line Weight Hot Key", false, false},
    {"ChkXRUpGTVLnk", 6336, "XREFS", "Always Update GTV Links", false, false},
    {"ChkXRAutoConvert", 6337, "XRefs", "Auto Convert", false, false},
    {"ChkTxtScale", 3120, "General", "TXTSCALE", true, true},
};

constexpr int kTipDelayReset = 250;
constexpr int kTipHideDelayReset = 2500;
constexpr uint32_t kTipColorReset = 251 | 233 << 8 | 167 << 16;

QString DwgText(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }

uint32_t DwgColorRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

QSlider* DwgNewBar(QWidget* parent, const char* name) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(1, 100);
  return bar;
}

// The display erases and draws reference instances with the switch as it
// stands: the old setting for the erase, the new one for the drawing.
void DwgRebindReferences(bool nestingBefore, bool nestingAfter) {
  std::vector<lgl_addr> instances;
  ForEachEntityOfKind(kEntXRef, [&](EntRecord& e) {
    const lgl_addr layer = e.layer;
    const lgl_addr at = e.addr;
    if (lyr_ontestcur(layer)) instances.push_back(at);
  });
  for (const lgl_addr at : instances) {
    EntRecord e;
    if (!ent_get(e, at, false)) continue;
    SetXrefDisplayNesting(nestingBefore);
    Display().EntDrawMode(e, 0);
    SetXrefDisplayNesting(nestingAfter);
    // Loaded again, so that its nested references follow the new setting.
    Files().XrefReleaseSpace(e);
    Files().XrefRebind(e);
    if (ent_get(e, at, false)) Display().EntDrawMode(e, 1);
  }
  SetXrefDisplayNesting(nestingAfter);
}

// What the screen configuration accepts; used where none exists yet.
bool DwgCalibrationPlausible(const ScreenCalibrationRecord& rec) {
  return rec.CalLineWidthPixels > 0 && rec.CalLineHeightPixels > 0 && rec.CalLineWidth >= 0.1 &&
         rec.CalLineHeight >= 0.1;
}

}  // namespace

std::string ColorRefToIniText(uint32_t color) {
  return std::to_string(color & 0xFF) + " " + std::to_string((color >> 8) & 0xFF) + " " +
         std::to_string((color >> 16) & 0xFF);
}

TDrawingPage::TDrawingPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  QWidget* body = nullptr;
  QGridLayout* grid = ScrollingPageGrid(this, body);
  const auto group = [&](int32_t caption, int row, int col, int span = 1) {
    return PageGroup(body, grid, DwgText(caption), row, col, span);
  };
  const auto frame = [&](QWidget* parent, const char* name) {
    auto* f = new TFrameColorCaption(parent);
    f->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(f);
    return f;
  };
  QGroupBox* area = group(3948, 0, 0);
  FrDwgFont = frame(area, "FrDwgFont");
  FrDwgClr = frame(area, "FrDwgClr");

  QGroupBox* snap = group(4662, 0, 1);
  DynamicSnapCheck = AddCheck(snap, "DynamicSnapCheck", 4663);
  DynamicSnapHintCheck = AddCheck(snap, "DynamicSnapHintCheck", 4664);
  InferenceCheck = AddCheck(snap, "InferenceCheck", 5813);
  auto* snapType = new QGroupBox(DwgText(4665), snap);
  auto* snapTypeLayout = new QHBoxLayout(snapType);
  SnapTypeRadio = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto* b = new QRadioButton(DwgText(4666 + i), snapType);
    b->setObjectName(QStringLiteral("SnapTypeRadio%1").arg(i));
    SnapTypeRadio->addButton(b, i);
    snapTypeLayout->addWidget(b);
  }
  snap->layout()->addWidget(snapType);

  QGroupBox* tips = group(6227, 1, 0);
  FrTipClr = frame(tips, "FrTipClr");
  tips->layout()->addWidget(new QLabel(DwgText(3717), tips));
  TipDelayBar = DwgNewBar(tips, "TipDelayBar");
  tips->layout()->addWidget(TipDelayBar);
  tips->layout()->addWidget(new QLabel(DwgText(4151), tips));
  TipHideDelayBar = DwgNewBar(tips, "TipHideDelayBar");
  tips->layout()->addWidget(TipHideDelayBar);

  QGroupBox* display = group(6246, 1, 1);
  QGroupBox* hotKeys = group(6190, 2, 0);
  QGroupBox* distance = group(6308, 2, 1);
  QGroupBox* dblClick = group(3477, 3, 0);
  QGroupBox* calibrate = group(6239, 3, 1);
  ScreenCalibrationButton = new QPushButton(DwgText(4453), calibrate);
  ScreenCalibrationButton->setObjectName(QStringLiteral("ScreenCalibrationButton"));
  calibrate->layout()->addWidget(ScreenCalibrationButton);
  QGroupBox* indicators = group(4356, 4, 0);
  QGroupBox* clipCube = group(3123, 4, 1);
  QGroupBox* xrefs = group(3737, 5, 0);
  QGroupBox* pgUpDn = group(3119, 5, 1);
  QGroupBox* areaSel = group(6245, 6, 0);
  QGroupBox* wheel = group(3766, 6, 1);
  const std::map<std::string, QGroupBox*> homes = {
      {"ChkDragHatch", display},    {"ChkTxtInsPt", display},        {"ChkPanZoomBox", display},
      {"ChkHKInsert", hotKeys},     {"ChkHKWeight", hotKeys},        {"chkHKSpacebar", distance},
      {"chkHKMinus", distance},     {"chkHKComma", distance},        {"chkHKPeriod", distance},
      {"DblClickPropertiesChk", dblClick}, {"DblClickRFMChk", dblClick}, {"DblClickSymEditChk", dblClick},
      {"RefPntChk", indicators},    {"OSnapPntChk", indicators},     {"ChkXRDynaSnap", xrefs},
      {"ChkXRRefOnRegen", xrefs},   {"ChkXRUpGTVLnk", xrefs},        {"ChkXRAutoConvert", xrefs},
      {"ChkTxtScale", pgUpDn},      {"ChkAutoCrossSel", areaSel},    {"ChkRevWheel", wheel},
      {"ChkLRBtnPan", wheel}};
  AbsZeroChk = AddCheck(indicators, "AbsZeroChk", 4450);
  ChkClipCube = AddCheck(clipCube, "ChkClipCube", 3124);
  DoNestingChk = AddCheck(xrefs, "DoNestingChk", 4451);
  ChkScrollWheel = AddCheck(wheel, "ChkScrollWheel", 3767);
  for (const DwgPrefRow& r : kDwgPrefRows)
    if (!Check(r.control)) AddCheck(homes.at(r.control), r.control, r.caption);
  for (const DwgKeyRow& r : kDwgKeyRows) AddCheck(homes.at(r.control), r.control, r.caption);
  ChkRevWheel = Check("ChkRevWheel");
  ScrollDownOnly(body);

  for (QCheckBox* b : {DynamicSnapCheck, DynamicSnapHintCheck, InferenceCheck})
    connect(b, &QCheckBox::toggled, this, [this] { DynamicSnapCheckClick(); });
  for (QSlider* bar : {TipDelayBar, TipHideDelayBar})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { TipBarChange(bar); });
  connect(ScreenCalibrationButton, &QPushButton::clicked, this, [this] { ScreenCalibrationButtonClick(); });
}

QCheckBox* TDrawingPage::AddCheck(QWidget* parent, const char* name, int32_t caption) {
  auto* box = new QCheckBox(DwgText(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  parent->layout()->addWidget(box);
  checks_[name] = box;
  return box;
}

QCheckBox* TDrawingPage::Check(const std::string& name) const {
  const auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}

void TDrawingPage::LoadDrawingPage() {
  const TKVIniFile& ini = owner_.IniFile();
  QFont font = ReadFontSection(ini, "DrawingArea", QFont(QStringLiteral("Courier New"), 10));
  owner_.DrawingFontSize = font.pointSize();
  ShowFontCaption(font, *FrDwgFont->PColor(), *FrDwgFont->LCap(), true);
  FrDwgClr->SetColorMessage(window_background() & 0xFFFFFF, 3117);
  FrTipClr->SetColorMessage(DwgColorRef(GuiColorSettings().hintColor), 3720);
  for (const DwgPrefRow& r : kDwgPrefRows) Check(r.control)->setChecked(r.boxInverse ? !(Prefs.*r.field) : Prefs.*r.field);
  for (const DwgKeyRow& r : kDwgKeyRows)
    Check(r.control)->setChecked(IniStrToBool(ini.ReadString(r.section, r.key, r.def ? "TRUE" : ""), r.def));
  SnapTypeRadio->button(std::clamp(Prefs.DynamicSnapType, 0, 1))->setChecked(true);
  {
    // The bars show the delays; loading them keeps the exact values.
    const QSignalBlocker b1(TipDelayBar), b2(TipHideDelayBar);
    TipPauseMs = std::max(1, Prefs.DynamicSnapDelay);
    TipHidePauseMs = std::max(1, Prefs.DynamicSnapHideDelay);
    TipDelayBar->setValue(TipPauseMs / 100);
    TipHideDelayBar->setValue(TipHidePauseMs / 200);
  }
  AbsZeroChk->setChecked(Prefs.ShowAbsoluteZero);
  ChkClipCube->setChecked(ClipCubeDisplay);
  DoNestingChk->setChecked(XrefDisplayNesting());
  ChkScrollWheel->setChecked(IniStrToBool(ini.ReadString("General", "CTRL_SCROLL_WHEEL_ZOOM", ""), false));
  DynamicSnapCheckClick();
  LoadScreenCalibration(&ini, CalibrationRecord);
  CalibrationRan = false;
  NestingAtLoad = DoNestingChk->isChecked();
  AbsZeroAtLoad = AbsZeroChk->isChecked();
}

void TDrawingPage::DynamicSnapCheckClick() {
  const bool any = DynamicSnapCheck->isChecked() || DynamicSnapHintCheck->isChecked();
  TipDelayBar->setEnabled(any);
  TipHideDelayBar->setEnabled(any);
  InferenceCheck->setEnabled(any);
  for (QAbstractButton* b : SnapTypeRadio->buttons()) b->setEnabled(DynamicSnapCheck->isChecked());
}

void TDrawingPage::TipBarChange(QSlider* moved) {
  // Only the moved bar's delay: the other keeps its exact value.
  if (moved == TipDelayBar) TipPauseMs = TipDelayBar->value() * 100;
  if (moved == TipHideDelayBar) TipHidePauseMs = TipHideDelayBar->value() * 200;
}

void TDrawingPage::ScreenCalibrationButtonClick() { CalibrationRan = ScreenCalibrate(CalibrationRecord); }

void TDrawingPage::StoreDrawingPage(bool reset) {
  if (reset) {
    QFont font(QStringLiteral("Courier New"), 10);
    owner_.DrawingFontSize = 10;
    ShowFontCaption(font, *FrDwgFont->PColor(), *FrDwgFont->LCap(), true);
    FrDwgClr->SetColorMessage(0, 3117);
    owner_.FrHintClr->SetColorMessage(kTipColorReset, 3720);
    FrTipClr->SetColorMessage(kTipColorReset, 3720);
    for (const DwgPrefRow& r : kDwgPrefRows) Check(r.control)->setChecked(r.reset);
    for (const DwgKeyRow& r : kDwgKeyRows) Check(r.control)->setChecked(r.reset);
    SnapTypeRadio->button(1)->setChecked(true);
    TipDelayBar->setValue(kTipDelayReset / 100);
    TipHideDelayBar->setValue(kTipHideDelayReset / 200);
    TipPauseMs = kTipDelayReset;
    TipHidePauseMs = kTipHideDelayReset;
    AbsZeroChk->setChecked(true);
    ChkClipCube->setChecked(true);
    // The key's start-up default; the running switch waits for OK or Apply.
    DoNestingChk->setChecked(false);
    ChkScrollWheel->setChecked(false);
    DynamicSnapCheckClick();
    CalibrationRecord = ScreenCalibrationRecord();
    CalibrationRan = false;
    return;
  }
  TKVIniFile& ini = owner_.IniFile();
  const bool active = Shell().HasActiveDrawing();
  bool refresh = false;
  QFont font = FrDwgFont->PColor()->font();
  font.setPointSize(owner_.DrawingFontSize);
  WriteFontSection(ini, "DrawingArea", font);

  const uint32_t background = FrDwgClr->Color() & 0xFFFFFF;
  if (background != (window_background() & 0xFFFFFF)) {
    SetSessionBackgroundColor(static_cast<int32_t>(background));
    GuiColorSettings().drawingArea = platform::ToQColor(background);
    // Every back buffer is built again in the new colour.
    Shell().SetDrawingBackground(background);
  }
  ini.WriteString("BackGroundColor", "DrawingAreaColor", ColorRefToIniText(background));

  Prefs.DynamicSnapType = SnapTypeRadio->checkedId() < 0 ? 1 : SnapTypeRadio->checkedId();
  ini.WriteInteger("Hints", "Dynamic Snap Type", Prefs.DynamicSnapType);
  GuiColorSettings().hintColor = platform::ToQColor(FrTipClr->Color());
  ini.WriteString("Hints", "Color", ColorRefToIniText(FrTipClr->Color()));
  Prefs.DynamicSnapDelay = TipPauseMs;
  ini.WriteInteger("Hints", "Dynamic Snap Delay", TipPauseMs);
  Prefs.DynamicSnapHideDelay = TipHidePauseMs;
  ini.WriteInteger("Hints", "Dynamic Snap Hide Delay", TipHidePauseMs);
  for (const DwgPrefRow& r : kDwgPrefRows) {
    const bool box = Check(r.control)->isChecked();
    const bool running = r.boxInverse ? !box : box;
    Prefs.*r.field = running;
    ini.WriteString(r.section, r.key, BoolToIniStr(r.keyInverse ? !running : running));
  }
  Prefs.WheelDirection = Prefs.ReverseScrollWheelZoom ? -1 : 1;
  for (const DwgKeyRow& r : kDwgKeyRows) ini.WriteString(r.section, r.key, BoolToIniStr(Check(r.control)->isChecked()));

  if (ScreenConfig()) ApplyScreenCalibration(*ScreenConfig(), CalibrationRecord);
  else if (!DwgCalibrationPlausible(CalibrationRecord)) CalibrationRecord.Calibrated = false;
  if (CalibrationRecord.Calibrated) SaveScreenCalibration(CalibrationRecord, ini);

  const bool absZero = AbsZeroChk->isChecked();
  if (active && absZero != AbsZeroAtLoad) {
    abs_zero_draw(absZero ? 1 : 0);
    refresh = true;
  }
  Prefs.ShowAbsoluteZero = absZero;
  ini.WriteString("General", "Show Absolute Zero", BoolToIniStr(absZero));
  ClipCubeDisplay = ChkClipCube->isChecked();
  ini.WriteString("General", "CLIPCUBE_DISPLAY", BoolToIniStr(ClipCubeDisplay));

  const bool nesting = DoNestingChk->isChecked();
  SetXrefDisplayNesting(nesting);
  ini.WriteString("XRefs", "Display Nesting", BoolToIniStr(nesting));
  if (active && nesting != NestingAtLoad) {
    DwgRebindReferences(NestingAtLoad, nesting);
    refresh = true;
  }
  SetCtrlScrollWheelZoom(ChkScrollWheel->isChecked());
  ini.WriteString("General", "CTRL_SCROLL_WHEEL_ZOOM", BoolToIniStr(ChkScrollWheel->isChecked()));
  // A second Apply draws nothing again.
  AbsZeroAtLoad = absZero;
  NestingAtLoad = nesting;
  if (active && refresh) Display().CopyBackBuffer();
}

}  // namespace krvn

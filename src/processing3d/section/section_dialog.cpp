// The section settings dialog.
#include "processing3d/section/section_dialog.h"

#include <algorithm>
#include <cstring>

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/external_style_lists.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "controls/colour_palette_dialog.h"
#include "controls/file_name_input.h"
#include "controls/fill_dialog.h"
#include "controls/preview_open_dialog.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "processing3d/section/section_hatch_dialog.h"
#include "processing3d/section/section_numbers.h"
#include "controls/form_dpi.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr int32_t kMsgCaption = -1198;
constexpr int32_t kMsgBrowseTitle = 1527, kMsgSymbolFilter = 2852;
constexpr int32_t kMsgOk = 2654, kMsgCancel = 2655;
constexpr int32_t kPathSymbols = 2;
constexpr size_t kSymbolFileMax = 81;
constexpr int32_t kHatchNameMax = 255;

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QString Q(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string Text(const QString& s) { return platform::QStringToCp1252(s); }

QPushButton* Panel(QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setFlat(true);
  b->setAutoFillBackground(true);
  return b;
}

// An integer text, or false.
bool ReadInt(const QString& text, int32_t& value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

int PointItem(uint8_t type) {
  for (int i = 0; i < 4; ++i)
    if (kSectionPointTypes[i] == type) return i;
  return -1;
}

}  // namespace

uint32_t ContrastTextColour(uint32_t rgb) {
  const uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const bool black = (r >= 128 || g >= 128) && (r >= 128 || b >= 128 || g >= 200) && (g >= 128 || b >= 128);
  return black ? 0x00000000u : 0x00FFFFFFu;
}

void PanelColourShow(QPushButton* panel, bool on, int32_t colour) {
  QPalette pal = QApplication::palette(panel);
  if (on) {
    const uint32_t rgb = ClrDisplayRGB(colour);
    pal.setColor(QPalette::Button, platform::ToQColor(rgb));
    pal.setColor(QPalette::Window, platform::ToQColor(rgb));
    pal.setColor(QPalette::ButtonText, platform::ToQColor(ContrastTextColour(rgb)));
    panel->setFocusPolicy(Qt::StrongFocus);
  } else {
    pal.setColor(QPalette::ButtonText, pal.color(QPalette::Shadow));
    panel->setFocusPolicy(Qt::NoFocus);
  }
  panel->setPalette(pal);
  panel->setProperty("panelOn", on);
}

bool TfSectnDlg::PanelOn(const QPushButton* panel) { return panel->property("panelOn").toBool(); }

TfSectnDlg::TfSectnDlg(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("fSectnDlg");
  BuildSection();
  BuildZRange();
  BuildArrows();
  BuildFold();
  BtnOk = new QPushButton(this);
  BtnCancel = new QPushButton(this);
  auto* top = new QGridLayout(this);
  top->addWidget(GBSection, 0, 0, 2, 1);
  top->addWidget(GBZrange, 0, 1);
  top->addWidget(GBarrows, 1, 1);
  top->addWidget(GBSectnLine, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons, 3, 0, 1, 2);
  Connect();
  SetCaptions();
  // The fill settings start as a fresh record: solid colour 1 on colour 1.
  std::memset(&fill, 0, sizeof fill);
  fill.fillColour = 1;
  fill.patternColour = 1;
  fill.patternStyle = 0;
  currentColour_ = StateRec.props.color;
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TfSectnDlg::~TfSectnDlg() {
  if (dpi_) SaveFormPlacement(this, *dpi_);
  StateRec.props.color = currentColour_;
}

void TfSectnDlg::BuildSection() {
  GBSection = new QGroupBox(this);
  auto* l = new QGridLayout(GBSection);
  ChBOrigClrs = new QCheckBox(GBSection);
  PSectnClr = Panel(GBSection);
  ChBAutoHatch = new QCheckBox(GBSection);
  RBSolid = new QRadioButton(GBSection);
  RBhatch = new QRadioButton(GBSection);
  auto* fillKind = new QButtonGroup(GBSection);
  fillKind->addButton(RBSolid);
  fillKind->addButton(RBhatch);
  BtnSolidSettings = new QPushButton(GBSection);
  BtnhatchSettings = new QPushButton(GBSection);
  RBNoOutline = new QRadioButton(GBSection);
  RBOutline = new QRadioButton(GBSection);
  RBSepOutline = new QRadioButton(GBSection);
  auto* outline = new QButtonGroup(GBSection);
  for (QRadioButton* b : {RBNoOutline, RBOutline, RBSepOutline}) outline->addButton(b);
  PHatchClr = Panel(GBSection);
  ChBBackground = new QCheckBox(GBSection);
  ChBOrigBGClrs = new QCheckBox(GBSection);
  PBgndClr = Panel(GBSection);
  ChBPoints = new QCheckBox(GBSection);
  CBPointType = new QComboBox(GBSection);
  LblRadius = new QLabel(GBSection);
  DDDRadius = new TDistDropDown(GBSection);
  int row = 0;
  l->addWidget(ChBOrigClrs, row, 0);
  l->addWidget(PSectnClr, row++, 1);
  l->addWidget(ChBAutoHatch, row++, 0, 1, 2);
  l->addWidget(RBSolid, row, 0);
  l->addWidget(BtnSolidSettings, row++, 1);
  l->addWidget(RBhatch, row, 0);
  l->addWidget(BtnhatchSettings, row++, 1);
  l->addWidget(RBNoOutline, row++, 0);
  l->addWidget(RBOutline, row++, 0);
  l->addWidget(RBSepOutline, row, 0);
  l->addWidget(PHatchClr, row++, 1);
  l->addWidget(ChBBackground, row++, 0, 1, 2);
  l->addWidget(ChBOrigBGClrs, row, 0);
  l->addWidget(PBgndClr, row++, 1);
  l->addWidget(ChBPoints, row, 0);
  l->addWidget(CBPointType, row++, 1);
  l->addWidget(LblRadius, row, 0);
  l->addWidget(DDDRadius, row++, 1);
}

void TfSectnDlg::BuildZRange() {
  GBZrange = new QGroupBox(this);
  auto* l = new QGridLayout(GBZrange);
  ChBLimitZ = new QCheckBox(GBZrange);
  LblMinZ = new QLabel(GBZrange);
  DDDMinZ = new TDistDropDown(GBZrange);
  LblMaxZ = new QLabel(GBZrange);
  DDDMaxZ = new TDistDropDown(GBZrange);
  l->addWidget(ChBLimitZ, 0, 0, 1, 2);
  l->addWidget(LblMinZ, 1, 0);
  l->addWidget(DDDMinZ, 1, 1);
  l->addWidget(LblMaxZ, 2, 0);
  l->addWidget(DDDMaxZ, 2, 1);
}

void TfSectnDlg::BuildArrows() {
  GBarrows = new QGroupBox(this);
  auto* l = new QGridLayout(GBarrows);
  ChBDrawArrows = new QCheckBox(GBarrows);
  RBStandardArrows = new QRadioButton(GBarrows);
  RBSymbolArrow = new QRadioButton(GBarrows);
  auto* kind = new QButtonGroup(GBarrows);
  kind->addButton(RBStandardArrows);
  kind->addButton(RBSymbolArrow);
  PArrowClr = Panel(GBarrows);
  lblSymFile = new QLabel(GBarrows);
  eSymFileName = new QLineEdit(GBarrows);
  BtnBrowseSymbol = new QPushButton(GBarrows);
  lblArrowSz = new QLabel(GBarrows);
  DDDArrowSz = new TDistDropDown(GBarrows);
  CBArrowSymSz = new QComboBox(GBarrows);
  CBArrowSymSz->setEditable(true);
  CBArrowSymSz->addItems(
      {"0.1", "0.25", "0.5", "0.75", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0", "50.0"});
  l->addWidget(ChBDrawArrows, 0, 0, 1, 3);
  l->addWidget(RBStandardArrows, 1, 0);
  l->addWidget(PArrowClr, 1, 1, 1, 2);
  l->addWidget(RBSymbolArrow, 2, 0, 1, 3);
  l->addWidget(lblSymFile, 3, 0);
  l->addWidget(eSymFileName, 3, 1);
  l->addWidget(BtnBrowseSymbol, 3, 2);
  l->addWidget(lblArrowSz, 4, 0);
  l->addWidget(DDDArrowSz, 4, 1, 1, 2);
  l->addWidget(CBArrowSymSz, 5, 1, 1, 2);
}

void TfSectnDlg::BuildFold() {
  GBSectnLine = new QGroupBox(this);
  auto* l = new QGridLayout(GBSectnLine);
  ChBUnfold = new QCheckBox(GBSectnLine);
  lblBulgeDivs = new QLabel(GBSectnLine);
  CBbulgedivs = new QComboBox(GBSectnLine);
  CBbulgedivs->setEditable(true);
  CBbulgedivs->addItems({"4", "8", "10", "12", "16", "20", "24", "28", "32", "36"});
  CBDrawFoldLines = new QCheckBox(GBSectnLine);
  PFoldLineClr = Panel(GBSectnLine);
  lblWeight = new QLabel(GBSectnLine);
  CBLineWeight = new QComboBox(GBSectnLine);
  CBLineWeight->setEditable(true);
  for (int i = 1; i <= 10; ++i) CBLineWeight->addItem(QString::number(i));
  for (int i = 20; i <= 80; i += 10) CBLineWeight->addItem(QString::number(i));
  lblLineTp = new QLabel(GBSectnLine);
  CBLineTp = new QComboBox(GBSectnLine);
  CBLineTp->setEditable(true);
  lblLnSpacing = new QLabel(GBSectnLine);
  DDDLnSpacing = new TDistDropDown(GBSectnLine);
  lblOshoot = new QLabel(GBSectnLine);
  DDDOshoot = new TDistDropDown(GBSectnLine);
  l->addWidget(ChBUnfold, 0, 0);
  l->addWidget(lblBulgeDivs, 0, 1);
  l->addWidget(CBbulgedivs, 0, 2);
  l->addWidget(CBDrawFoldLines, 1, 0);
  l->addWidget(PFoldLineClr, 1, 1, 1, 2);
  l->addWidget(lblWeight, 2, 0);
  l->addWidget(CBLineWeight, 2, 1, 1, 2);
  l->addWidget(lblLineTp, 3, 0);
  l->addWidget(CBLineTp, 3, 1, 1, 2);
  l->addWidget(lblLnSpacing, 4, 0);
  l->addWidget(DDDLnSpacing, 4, 1, 1, 2);
  l->addWidget(lblOshoot, 5, 0);
  l->addWidget(DDDOshoot, 5, 1, 1, 2);
}

void TfSectnDlg::Connect() {
  auto on = [this](auto* w, void (TfSectnDlg::*fn)()) {
    connect(w, &QAbstractButton::clicked, this, [this, fn] { (this->*fn)(); });
  };
  on(ChBOrigClrs, &TfSectnDlg::ChBOrigClrsClick);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ChBAutoHatch, RBSolid, RBhatch, RBNoOutline,
                                                                     RBOutline, RBSepOutline})
    on(b, &TfSectnDlg::ChBAutoHatchClick);
  on(ChBBackground, &TfSectnDlg::ChBBackgroundClick);
  on(ChBOrigBGClrs, &TfSectnDlg::ChBBackgroundClick);
  connect(CBPointType, &QComboBox::activated, this, [this] { CBPointTypeChange(); });
  on(ChBPoints, &TfSectnDlg::ChBPointsClick);
  on(ChBLimitZ, &TfSectnDlg::ChBLimitZClick);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ChBDrawArrows, RBStandardArrows, RBSymbolArrow})
    on(b, &TfSectnDlg::ChBDrawArrowsClick);
  on(ChBUnfold, &TfSectnDlg::ChBUnfoldClick);
  on(CBDrawFoldLines, &TfSectnDlg::ChBUnfoldClick);
  on(BtnSolidSettings, &TfSectnDlg::BtnSolidSettingsClick);
  on(BtnhatchSettings, &TfSectnDlg::BtnSolidSettingsClick);
  on(BtnBrowseSymbol, &TfSectnDlg::BtnBrowseSymbolClick);
  on(PSectnClr, &TfSectnDlg::PSectnClrClick);
  on(PBgndClr, &TfSectnDlg::PBgndClrClick);
  on(PArrowClr, &TfSectnDlg::PArrowClrClick);
  on(PFoldLineClr, &TfSectnDlg::PFoldLineClrClick);
  on(PHatchClr, &TfSectnDlg::PHatchClrClick);
  connect(BtnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfSectnDlg::SetCaptions() {
  setWindowTitle(Msg(kMsgCaption));
  GBSection->setTitle(Msg(-1161));
  ChBOrigClrs->setText(Msg(-1162));
  PSectnClr->setText(Msg(-1163));
  ChBAutoHatch->setText(Msg(-1164));
  RBSolid->setText(Msg(-1165));
  BtnSolidSettings->setText(Msg(-1166));
  RBhatch->setText(Msg(-1167));
  BtnhatchSettings->setText(Msg(-1166));
  RBNoOutline->setText(Msg(-1168));
  RBOutline->setText(Msg(-1169));
  RBSepOutline->setText(Msg(-1170));
  PHatchClr->setText(Msg(-1171));
  ChBBackground->setText(Msg(-1172));
  ChBOrigBGClrs->setText(Msg(-1173));
  PBgndClr->setText(Msg(-1174));
  ChBPoints->setText(Msg(-1175));
  LblRadius->setText(Msg(-1176));
  GBZrange->setTitle(Msg(-1177));
  ChBLimitZ->setText(Msg(-1178));
  LblMinZ->setText(Msg(-1179));
  LblMaxZ->setText(Msg(-1180));
  GBarrows->setTitle(Msg(-1181));
  ChBDrawArrows->setText(Msg(-1182));
  RBStandardArrows->setText(Msg(-1183));
  PArrowClr->setText(Msg(-1184));
  RBSymbolArrow->setText(Msg(-1185));
  lblSymFile->setText(Msg(-1186));
  BtnBrowseSymbol->setText(Msg(-1187));
  lblArrowSz->setText(Msg(-1188));
  GBSectnLine->setTitle(Msg(-1189));
  ChBUnfold->setText(Msg(-1190));
  lblBulgeDivs->setText(Msg(-1191));
  CBDrawFoldLines->setText(Msg(-1192));
  PFoldLineClr->setText(Msg(-1193));
  lblWeight->setText(Msg(-1194));
  lblLineTp->setText(Msg(-1195));
  lblLnSpacing->setText(Msg(-1196));
  lblOshoot->setText(Msg(-1197));
  BtnOk->setText(Msg(kMsgOk));
  BtnCancel->setText(Msg(kMsgCancel));
}

void TfSectnDlg::showEvent(QShowEvent* event) {
  SetCaptions();
  const QString shown = CBLineTp->currentText();
  std::vector<std::string> types;
  GetLoadedLines(&types, true, ShowExternalLineTypes());
  CBLineTp->clear();
  for (const std::string& t : types) CBLineTp->addItem(Q(t));
  CBLineTp->setEditText(shown);
  TConfirmCancelDialog::showEvent(event);
}

void TfSectnDlg::Load(const SectnParms& p, const SecHtchPrm& h) {
  ChBOrigClrs->setChecked(p.OrigColours != 0);
  PanelColourShow(PSectnClr, !p.OrigColours, p.SectionColour);

  ChBAutoHatch->setChecked(h.AutoHatch != 0);
  RBSolid->setChecked(h.SolidFill != 0);
  RBhatch->setChecked(!h.SolidFill);
  (h.HatchOutline == 0 ? RBNoOutline : h.HatchOutline == 2 ? RBSepOutline : RBOutline)->setChecked(true);
  ChBAutoHatchClick();

  ChBBackground->setChecked(p.Background != 0);
  ChBOrigBGClrs->setChecked(p.BackgroundOrigColours != 0);
  ChBOrigBGClrs->setEnabled(p.Background != 0);
  PanelColourShow(PBgndClr, p.Background && !p.BackgroundOrigColours, p.BackgroundColour);

  ChBPoints->setChecked(p.PointType != 0);
  CBPointType->setEnabled(ChBPoints->isChecked());
  CBPointType->clear();
  for (int32_t m = -1236; m >= -1239; --m) CBPointType->addItem(Msg(m));
  CBPointType->setCurrentIndex(CBPointType->isEnabled() ? PointItem(p.PointType) : -1);
  DDDRadius->InitDistances(true, false, p.PointCircRadius);
  DDDRadius->SetFrameEnabled(p.PointType == 2);
  LblRadius->setEnabled(p.PointType == 2);

  ChBLimitZ->setChecked(p.LimitZ != 0);
  DDDMinZ->InitDistances(true, true, p.Zmin);
  DDDMaxZ->InitDistances(true, true, p.Zmax);
  ChBLimitZClick();

  ChBDrawArrows->setChecked(p.AddArrows != 0);
  RBStandardArrows->setChecked(!p.SymbolArrows);
  RBSymbolArrow->setChecked(p.SymbolArrows != 0);
  DDDArrowSz->InitDistances(false, false, p.ArrowSize);
  CBArrowSymSz->setEditText(Q(cvdisst(p.SymbolSize)));
  arrowColour = p.ArrowClr;
  ChBDrawArrowsClick();

  ChBUnfold->setChecked(p.Unfold != 0);
  CBDrawFoldLines->setChecked(p.DrawFoldLines != 0);
  CBbulgedivs->setEditText(QString::number(p.SectLineBulgeDivs));
  CBLineWeight->setEditText(QString::number(p.FoldLineWeight));
  line_desc desc;
  CBLineTp->setEditText(GetLineTypeDesc(p.FoldLineType, desc) ? Q(desc.name) : QString());
  DDDLnSpacing->InitDistances(false, false, p.CutLineSpacing);
  DDDOshoot->InitDistances(false, false, p.FoldLineOvershoot);
  foldLineColour = p.FoldLineColour;
  ChBUnfoldClick();

  sectionColour = p.SectionColour;
  backgroundColour = p.BackgroundColour;
  fill.fillColour = h.FillColour;
  fill.patternStyle = h.FillPattern;
  fill.patternColour = h.PatternClr;
  hatchName = SavevarSectionHatchName();
  hatchScale = h.HatchScale;
  hatchAngle = h.HatchAngle;
  hatchColour = h.HatchClr;
  PanelColourShow(PHatchClr, h.AutoHatch && RBhatch->isChecked() && RBSepOutline->isChecked(), hatchColour);

  uint8_t file[sizeof p.ArrowSymbolFile];
  std::memcpy(file, p.ArrowSymbolFile, sizeof file);
  eSymFileName->setText(Q(std::string(reinterpret_cast<const char*>(file) + 1, std::min<size_t>(file[0], 81))));
}

void TfSectnDlg::SectionDialogStore(SectnParms& p, SecHtchPrm& h) {
  p.OrigColours = ChBOrigClrs->isChecked() ? 1 : 0;
  p.SectionColour = sectionColour;

  h.AutoHatch = ChBAutoHatch->isChecked() ? 1 : 0;
  h.SolidFill = RBSolid->isChecked() ? 1 : 0;
  h.HatchOutline = RBNoOutline->isChecked() ? 0 : RBSepOutline->isChecked() ? 2 : 1;
  h.FillColour = fill.fillColour;
  h.FillPattern = static_cast<uint8_t>(fill.patternStyle);
  h.PatternClr = fill.patternColour;
  SetSavevarSectionHatchName(hatchName);
  h.HatchScale = hatchScale;
  h.HatchAngle = hatchAngle;
  h.HatchClr = hatchColour;

  p.Background = ChBBackground->isChecked() ? 1 : 0;
  p.BackgroundOrigColours = ChBOrigBGClrs->isChecked() ? 1 : 0;
  p.BackgroundColour = backgroundColour;

  const int item = CBPointType->currentIndex();
  p.PointType = ChBPoints->isChecked() && item >= 0 && item < 4 ? kSectionPointTypes[item] : 0;
  p.PointCircRadius = DDDRadius->GetDistance();

  p.LimitZ = ChBLimitZ->isChecked() ? 1 : 0;
  p.Zmin = DDDMinZ->GetDistance();
  p.Zmax = DDDMaxZ->GetDistance();

  p.AddArrows = ChBDrawArrows->isChecked() ? 1 : 0;
  p.SymbolArrows = RBSymbolArrow->isChecked() ? 1 : 0;
  p.ArrowClr = arrowColour;

  const std::string file = Text(eSymFileName->text()).substr(0, kSymbolFileMax);
  if (file.size() > 4) {
    const std::string name = file.substr(0, file.size() - 4);
    SymRec sym;
    if (InsertSymbolFile(sym, file, kSectionArrowSymbol, true) != kSymFileOk) {
      platform::Beep(0);
    } else {
      uint8_t stored[sizeof p.ArrowSymbolFile] = {};
      stored[0] = static_cast<uint8_t>(name.size());
      std::memcpy(stored + 1, name.data(), name.size());
      std::memcpy(p.ArrowSymbolFile, stored, sizeof stored);
    }
  }

  p.ArrowSize = DDDArrowSz->GetDistance();
  double size = 0;
  if (todis(Text(CBArrowSymSz->currentText()), size)) p.SymbolSize = size;

  p.Unfold = ChBUnfold->isChecked() ? 1 : 0;
  int32_t v = 0;
  if (ReadInt(CBbulgedivs->currentText(), v) && v >= 1 && v <= 255)
    p.SectLineBulgeDivs = static_cast<uint8_t>(v);
  else
    platform::Beep(0);
  p.DrawFoldLines = CBDrawFoldLines->isChecked() ? 1 : 0;
  p.FoldLineColour = foldLineColour;
  if (ReadInt(CBLineWeight->currentText(), v) && v >= 0 && v <= 255)
    p.FoldLineWeight = static_cast<uint8_t>(v);
  else
    platform::Beep(0);
  int32_t type = 0;
  const std::string typeName = Text(CBLineTp->currentText().trimmed());
  p.FoldLineType = !typeName.empty() && GetLineTypeNum(typeName, type) ? static_cast<uint8_t>(type) : 0;
  p.CutLineSpacing = DDDLnSpacing->GetDistance();
  p.FoldLineOvershoot = DDDOshoot->GetDistance();
}

void TfSectnDlg::ChBOrigClrsClick() { PanelColourShow(PSectnClr, !ChBOrigClrs->isChecked(), sectionColour); }

void TfSectnDlg::ChBAutoHatchClick() {
  const bool autoHatch = ChBAutoHatch->isChecked(), solid = RBSolid->isChecked(), hatch = RBhatch->isChecked();
  RBSolid->setEnabled(autoHatch);
  RBhatch->setEnabled(autoHatch);
  BtnSolidSettings->setEnabled(autoHatch && solid);
  BtnhatchSettings->setEnabled(autoHatch && hatch);
  for (QRadioButton* b : {RBNoOutline, RBOutline, RBSepOutline}) b->setEnabled(autoHatch && hatch);
  PanelColourShow(PHatchClr, autoHatch && hatch && RBSepOutline->isChecked(), hatchColour);
}

void TfSectnDlg::ChBBackgroundClick() {
  ChBOrigBGClrs->setEnabled(ChBBackground->isChecked());
  PanelColourShow(PBgndClr, ChBBackground->isChecked() && !ChBOrigBGClrs->isChecked(), backgroundColour);
}

void TfSectnDlg::CBPointTypeChange() {
  const bool circle = CBPointType->currentIndex() == 3;
  DDDRadius->SetFrameEnabled(circle);
  LblRadius->setEnabled(circle);
  ChBPoints->setChecked(CBPointType->currentIndex() >= 0);
  CBPointType->setEnabled(ChBPoints->isChecked());
}

void TfSectnDlg::ChBPointsClick() {
  const bool on = ChBPoints->isChecked();
  CBPointType->setEnabled(on);
  // Ticked on the marker, the box moves to the 3D line: a tick that
  // changed nothing would look like it did not take.
  if (on && CBPointType->currentIndex() == 0) CBPointType->setCurrentIndex(1);
  const bool circle = on && CBPointType->currentIndex() == 3;
  DDDRadius->SetFrameEnabled(circle);
  LblRadius->setEnabled(circle);
}

void TfSectnDlg::ChBLimitZClick() {
  const bool on = ChBLimitZ->isChecked();
  DDDMinZ->SetFrameEnabled(on);
  DDDMaxZ->SetFrameEnabled(on);
  LblMinZ->setEnabled(on);
  LblMaxZ->setEnabled(on);
}

void TfSectnDlg::ChBDrawArrowsClick() {
  const bool arrows = ChBDrawArrows->isChecked(), symbol = RBSymbolArrow->isChecked();
  RBStandardArrows->setEnabled(arrows);
  RBSymbolArrow->setEnabled(arrows);
  lblArrowSz->setEnabled(arrows);
  for (QWidget* w : std::initializer_list<QWidget*>{lblSymFile, eSymFileName, BtnBrowseSymbol, CBArrowSymSz})
    w->setEnabled(arrows && symbol);
  CBArrowSymSz->setVisible(symbol);
  DDDArrowSz->SetFrameEnabled(arrows && !symbol);
  DDDArrowSz->SetFrameVisible(!symbol);
  PanelColourShow(PArrowClr, arrows && RBStandardArrows->isChecked(), arrowColour);
}

void TfSectnDlg::ChBUnfoldClick() {
  const bool unfold = ChBUnfold->isChecked(), folds = unfold && CBDrawFoldLines->isChecked();
  CBbulgedivs->setEnabled(unfold);
  lblBulgeDivs->setEnabled(unfold);
  CBDrawFoldLines->setEnabled(unfold);
  PanelColourShow(PFoldLineClr, folds, foldLineColour);
  for (QWidget* w : std::initializer_list<QWidget*>{CBLineWeight, CBLineTp, lblWeight, lblLineTp, lblLnSpacing,
                                                    lblOshoot})
    w->setEnabled(folds);
  DDDLnSpacing->SetFrameEnabled(folds);
  DDDOshoot->SetFrameEnabled(folds);
}

bool TfSectnDlg::Pick(int32_t& colour) { return PickColour ? PickColour(colour) : PickPaletteColor(1, colour); }

void TfSectnDlg::PSectnClrClick() {
  ChBOrigClrs->setChecked(false);
  int32_t c = sectionColour;
  if (Pick(c)) sectionColour = static_cast<uint8_t>(c);
  PanelColourShow(PSectnClr, true, sectionColour);
}

void TfSectnDlg::PBgndClrClick() {
  ChBOrigBGClrs->setChecked(false);
  ChBBackground->setChecked(true);
  ChBBackgroundClick();
  int32_t c = backgroundColour;
  if (Pick(c)) backgroundColour = static_cast<uint8_t>(c);
  PanelColourShow(PBgndClr, true, backgroundColour);
}

void TfSectnDlg::PArrowClrClick() {
  ChBDrawArrows->setChecked(true);
  RBStandardArrows->setChecked(true);
  ChBDrawArrowsClick();
  int32_t c = arrowColour;
  if (Pick(c)) arrowColour = c;
  PanelColourShow(PArrowClr, true, arrowColour);
}

void TfSectnDlg::PFoldLineClrClick() {
  ChBUnfold->setChecked(true);
  CBDrawFoldLines->setChecked(true);
  ChBUnfoldClick();
  int32_t c = foldLineColour;
  if (Pick(c)) foldLineColour = static_cast<uint8_t>(c);
  PanelColourShow(PFoldLineClr, true, foldLineColour);
}

void TfSectnDlg::PHatchClrClick() {
  ChBAutoHatch->setChecked(true);
  RBhatch->setChecked(true);
  RBSepOutline->setChecked(true);
  int32_t c = hatchColour;
  if (Pick(c)) hatchColour = static_cast<uint8_t>(c);
  ChBAutoHatchClick();
}

void TfSectnDlg::BtnSolidSettingsClick() {
  ChBAutoHatch->setChecked(true);
  ChBAutoHatchClick();
  if (RBSolid->isChecked()) {
    FillSettings f = fill;
    if (EditFillSettings(f)) fill = f;
    return;
  }
  const int32_t colour =
      RBSepOutline->isChecked() ? hatchColour : (!ChBOrigClrs->isChecked() ? sectionColour : currentColour_);
  HatchSettingsDialog(hatchName, kHatchNameMax, hatchScale, static_cast<uint32_t>(colour), hatchAngle);
}

void TfSectnDlg::BtnBrowseSymbolClick() {
  TPreviewOpenDialog dlg(this);
  dlg.setWindowTitle(Msg(kMsgBrowseTitle));
  const std::string filter = msg_get(kMsgSymbolFilter);
  dlg.SetFilter(filter, 1);
  dlg.setDefaultSuffix(Q(FilterDefaultExt(filter)));
  dlg.SetInitialDir(GetPathFolder(kPathSymbols, false));
  dlg.SetFileName(Text(eSymFileName->text()));
  dlg.setFileMode(QFileDialog::ExistingFile);
  if (dlg.Execute()) eSymFileName->setText(Q(dlg.FileName()));
}

bool SectionSettingsDialog(SectnParms& p, SecHtchPrm& h) {
  TfSectnDlg dlg(QApplication::activeWindow());
  dlg.Load(p, h);
  if (dlg.exec() != QDialog::Accepted) return false;
  dlg.SectionDialogStore(p, h);
  return true;
}

}  // namespace krvn

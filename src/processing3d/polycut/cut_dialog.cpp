// The polygon cut's settings dialog.
#include "processing3d/polycut/cut_dialog.h"

#include <cstdlib>
#include <string>

#include <QtGui/QPainter>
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
#include <QtWidgets/QVBoxLayout>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/palette.h"
#include "controls/colour_palette_dialog.h"
#include "display/drawing_surface.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

uint32_t Background() {
  const DrawingSurface* s = ActiveSurface();
  return s ? s->Background() : 0x00FFFFFFu;
}

QColor Screen(int32_t colour) { return platform::ToQColor(ClrDisplayRGB(colour)); }

struct Seg {
  int x1, y1, x2, y2;
};

void Draw(QPainter& p, std::initializer_list<Seg> segs) {
  for (const Seg& s : segs) p.drawLine(s.x1, s.y1, s.x2, s.y2);
}

}  // namespace

uint32_t ContrastColor(uint32_t colour) {
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0;
  if (r < 128 && g < 128) return kWhite;
  if (r < 128 && b < 128 && g < 200) return kWhite;
  if (g >= 128 || b >= 128) return kBlack;
  return kWhite;
}

TPlyCutDiagram::TPlyCutDiagram(TFPlyCutDlg* owner) : QWidget(owner), owner_(owner) { setFixedSize(87, 66); }

void TPlyCutDiagram::paintEvent(QPaintEvent*) {
  QPainter p(this);
  owner_->DrawDiagram(p);
}

TFPlyCutDlg::TFPlyCutDlg(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("FPlyCutDlg");
  auto* top = new QGridLayout(this);

  auto* cutSel = new QGroupBox(this);
  cutSel->setObjectName("RGCutType");
  auto* cutSelL = new QVBoxLayout(cutSel);
  RGCutTypeEntity = new QRadioButton(cutSel);
  RGCutTypeLine = new QRadioButton(cutSel);
  cutSelL->addWidget(RGCutTypeEntity);
  cutSelL->addWidget(RGCutTypeLine);
  RGCutTypeEntity->setChecked(true);

  auto* bulge = new QGroupBox(this);
  bulge->setObjectName("GBBulgeSet");
  auto* bulgeL = new QGridLayout(bulge);
  lblBulgeDivs = new QLabel(bulge);
  CBBulgeDivs = new QComboBox(bulge);
  CBBulgeDivs->setEditable(true);
  CBBulgeDivs->addItems({"8", "12", "16", "24", "36", "48", "64"});
  CBBulgeDivs->setEditText("12");
  lblMaxArc = new QLabel(bulge);
  DDDMaxArc = new TDistDropDown(bulge);
  bulgeL->addWidget(lblBulgeDivs, 0, 0);
  bulgeL->addWidget(CBBulgeDivs, 0, 1);
  bulgeL->addWidget(lblMaxArc, 1, 0);
  bulgeL->addWidget(DDDMaxArc, 1, 1);

  auto* path = new QGroupBox(this);
  path->setObjectName("GBPathSet");
  auto* pathL = new QGridLayout(path);
  RBPerimiter = new QRadioButton(path);
  RBCenterPath = new QRadioButton(path);
  RBSidePath = new QRadioButton(path);
  RBPerimiter->setChecked(true);
  LblPathWidth = new QLabel(path);
  DDDPathWidth = new TDistDropDown(path);
  Label2 = new QLabel("Path Width:", path);
  Label2->setEnabled(false);
  Label2->hide();
  pathL->addWidget(RBPerimiter, 0, 0);
  pathL->addWidget(RBCenterPath, 1, 0);
  pathL->addWidget(RBSidePath, 2, 0);
  pathL->addWidget(LblPathWidth, 3, 0);
  pathL->addWidget(DDDPathWidth, 3, 1);

  auto* cut = new QGroupBox(this);
  cut->setObjectName("GBCutOptions");
  auto* cutL = new QGridLayout(cut);
  auto* typeGroup = new QButtonGroup(this);
  RBRemove = new QRadioButton(cut);
  RBCutEdge = new QRadioButton(cut);
  RBIndent = new QRadioButton(cut);
  RBUplift = new QRadioButton(cut);
  RBLevel = new QRadioButton(cut);
  for (QRadioButton* b : {RBRemove, RBCutEdge, RBIndent, RBUplift, RBLevel}) typeGroup->addButton(b);
  lblDepth = new QLabel(cut);
  DDDIndentDepth = new TDistDropDown(cut);
  lblHeight = new QLabel(cut);
  DDDUpliftHeight = new TDistDropDown(cut);
  auto* levelGroup = new QButtonGroup(this);
  RBZlevel = new QRadioButton(cut);
  RBMaxCut = new QRadioButton(cut);
  RBMaxFill = new QRadioButton(cut);
  for (QRadioButton* b : {RBZlevel, RBMaxCut, RBMaxFill}) levelGroup->addButton(b);
  RBZlevel->setChecked(true);
  DDDZLevel = new TDistDropDown(cut);
  DDDMaxCut = new TDistDropDown(cut);
  DDDMaxFill = new TDistDropDown(cut);
  cutL->addWidget(RBRemove, 0, 0);
  cutL->addWidget(RBCutEdge, 1, 0);
  cutL->addWidget(RBIndent, 2, 0);
  cutL->addWidget(lblDepth, 2, 1);
  cutL->addWidget(DDDIndentDepth, 2, 2);
  cutL->addWidget(RBUplift, 3, 0);
  cutL->addWidget(lblHeight, 3, 1);
  cutL->addWidget(DDDUpliftHeight, 3, 2);
  cutL->addWidget(RBLevel, 4, 0);
  cutL->addWidget(RBZlevel, 5, 1);
  cutL->addWidget(DDDZLevel, 5, 2);
  cutL->addWidget(RBMaxCut, 6, 1);
  cutL->addWidget(DDDMaxCut, 6, 2);
  cutL->addWidget(RBMaxFill, 7, 1);
  cutL->addWidget(DDDMaxFill, 7, 2);

  // Each button lies exactly over its colour panel: shown (and disabled)
  // when the panel does not apply.
  auto* colours = new QWidget(this);
  auto* coloursL = new QGridLayout(colours);
  PLevelClr = new QPushButton(colours);
  PLevelSdClr = new QPushButton(colours);
  BtnSurfClr = new QPushButton(colours);
  BtnSideClr = new QPushButton(colours);
  coloursL->addWidget(PLevelClr, 0, 0);
  coloursL->addWidget(BtnSurfClr, 0, 0);
  coloursL->addWidget(PLevelSdClr, 1, 0);
  coloursL->addWidget(BtnSideClr, 1, 0);
  for (QPushButton* b : {BtnSurfClr, BtnSideClr}) {
    b->setEnabled(false);
    b->hide();
  }
  PaintBox1 = new TPlyCutDiagram(this);
  PaintBox1->setObjectName("PaintBox1");
  coloursL->addWidget(PaintBox1, 0, 1, 2, 1);

  ChBHideEdge = new QCheckBox(this);
  ChBHideEdge->setChecked(true);
  auto* units = new QGroupBox(this);
  units->setObjectName("GPVolumeUnits");
  auto* unitsL = new QHBoxLayout(units);
  RBmeters = new QRadioButton(units);
  RByards = new QRadioButton(units);
  RBfeet = new QRadioButton(units);
  for (QRadioButton* b : {RBmeters, RByards, RBfeet}) unitsL->addWidget(b);

  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(this);
  BtnCancel = new QPushButton(this);
  BtnOk->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);

  top->addWidget(cutSel, 0, 0);
  top->addWidget(bulge, 1, 0);
  top->addWidget(path, 2, 0);
  top->addWidget(cut, 0, 1, 2, 1);
  top->addWidget(colours, 2, 1);
  top->addWidget(ChBHideEdge, 3, 0);
  top->addWidget(units, 3, 1);
  top->addLayout(buttons, 4, 0, 1, 2);

  for (QRadioButton* b : {RBRemove, RBCutEdge, RBIndent, RBUplift, RBLevel, RBZlevel, RBMaxCut, RBMaxFill,
                          RBPerimiter, RBCenterPath, RBSidePath})
    connect(b, &QRadioButton::clicked, this, [this] { UpdateControls(); });
  connect(PLevelClr, &QPushButton::clicked, this, [this] { PLevelClrClick(); });
  connect(PLevelSdClr, &QPushButton::clicked, this, [this] { PLevelSdClrClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });

  SetCaptions();
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFPlyCutDlg::~TFPlyCutDlg() {
  if (dpi_) SaveFormPlacement(this, *dpi_);
}

void TFPlyCutDlg::SetCaptions() {
  setWindowTitle(Msg(-977));
  findChild<QGroupBox*>("RGCutType")->setTitle(Msg(-1109));
  RGCutTypeEntity->setText(Msg(-1110));
  RGCutTypeLine->setText(Msg(-1111));
  findChild<QGroupBox*>("GBBulgeSet")->setTitle(Msg(-1112));
  lblBulgeDivs->setText(Msg(-1113));
  lblMaxArc->setText(Msg(-1114));
  findChild<QGroupBox*>("GBPathSet")->setTitle(Msg(-1115));
  RBPerimiter->setText(Msg(-1116));
  RBCenterPath->setText(Msg(-1117));
  RBSidePath->setText(Msg(-1118));
  LblPathWidth->setText(Msg(-1119));
  findChild<QGroupBox*>("GBCutOptions")->setTitle(Msg(-978));
  RBRemove->setText(Msg(-979));
  RBCutEdge->setText(Msg(-980));
  RBIndent->setText(Msg(-981));
  RBUplift->setText(Msg(-982));
  RBLevel->setText(Msg(-1101));
  lblDepth->setText(Msg(-1102));
  lblHeight->setText(Msg(-1103));
  RBZlevel->setText(Msg(-1104));
  RBMaxCut->setText(Msg(-1105));
  RBMaxFill->setText(Msg(-1106));
  PLevelClr->setText(Msg(-1107));
  BtnSurfClr->setText(Msg(-1107));
  PLevelSdClr->setText(Msg(-1108));
  BtnSideClr->setText(Msg(-1108));
  ChBHideEdge->setText(Msg(-1120));
  findChild<QGroupBox*>("GPVolumeUnits")->setTitle(Msg(-1206));
  RBmeters->setText(Msg(-1207));
  RByards->setText(Msg(-1208));
  RBfeet->setText(Msg(-1209));
  BtnOk->setText(Msg(2654));
  BtnCancel->setText(Msg(2655));
}

void TFPlyCutDlg::showEvent(QShowEvent* event) {
  SetCaptions();
  PaintBox1->update();
  TConfirmCancelDialog::showEvent(event);
}

void TFPlyCutDlg::PaintPanel(QPushButton* panel, int32_t colour) {
  const uint32_t rgb = ClrDisplayRGB(colour);
  const QColor fill = platform::ToQColor(rgb), text = platform::ToQColor(ContrastColor(rgb));
  panel->setStyleSheet(QString("background-color: %1; color: %2;").arg(fill.name(), text.name()));
}

void TFPlyCutDlg::Load(const PlyCutSettings& s) {
  loaded_ = s;
  QRadioButton* types[] = {RBRemove, RBCutEdge, RBIndent, RBUplift, RBLevel};
  if (s.EditType >= 1 && s.EditType <= 5) types[s.EditType - 1]->setChecked(true);
  DDDIndentDepth->InitDistances(true, false, s.IndentDepth);
  DDDUpliftHeight->InitDistances(true, false, s.UpliftHeight);
  DDDZLevel->InitDistances(true, true, s.ZLevel);
  DDDMaxCut->InitDistances(true, true, s.MaxCut);
  DDDMaxFill->InitDistances(true, true, s.MaxFill);
  DDDMaxArc->InitDistances(true, false, s.MaxCordLen);
  DDDPathWidth->InitDistances(false, false, s.PathWidth);
  if (s.LevelType == 'a') RBZlevel->setChecked(true);
  if (s.LevelType == 'c') RBMaxCut->setChecked(true);
  if (s.LevelType == 'f') RBMaxFill->setChecked(true);
  UpdateControls();
  surfaceColour = s.CutColour;
  sideColour = s.SideColour;
  (s.CutFromEntity ? RGCutTypeEntity : RGCutTypeLine)->setChecked(true);
  CBBulgeDivs->setEditText(QString::number(s.PlineArcDivs));
  QRadioButton* paths[] = {RBPerimiter, RBCenterPath, RBSidePath};
  if (s.PathType >= 1 && s.PathType <= 3) paths[s.PathType - 1]->setChecked(true);
  ChBHideEdge->setChecked(s.HideEdge != 0);
  PaintPanel(PLevelClr, surfaceColour);
  PaintPanel(PLevelSdClr, sideColour);
  (s.FillUnits == 'm' ? RBmeters : s.FillUnits == 'y' ? RByards : RBfeet)->setChecked(true);
  PaintBox1->update();
}

void TFPlyCutDlg::ReadSettings(PlyCutSettings& s) const {
  s.EditType = RBRemove->isChecked()    ? kCutRemove
               : RBCutEdge->isChecked() ? kCutEdge
               : RBIndent->isChecked()  ? kCutIndent
               : RBUplift->isChecked()  ? kCutUplift
                                        : kCutLevel;
  s.LevelType = RBZlevel->isChecked() ? 'a' : RBMaxCut->isChecked() ? 'c' : 'f';
  s.PathType = RBPerimiter->isChecked() ? kPathPerimeter : RBCenterPath->isChecked() ? kPathCenter : kPathSide;
  s.FillUnits = RBmeters->isChecked() ? 'm' : RByards->isChecked() ? 'y' : 'f';
  s.IndentDepth = DDDIndentDepth->GetDistance();
  s.UpliftHeight = DDDUpliftHeight->GetDistance();
  s.ZLevel = DDDZLevel->GetDistance();
  s.MaxCut = DDDMaxCut->GetDistance();
  s.MaxFill = DDDMaxFill->GetDistance();
  s.MaxCordLen = DDDMaxArc->GetDistance();
  s.PathWidth = DDDPathWidth->GetDistance();
  s.CutColour = surfaceColour;
  s.SideColour = sideColour;
  s.CutFromEntity = RGCutTypeEntity->isChecked() ? 1 : 0;
  s.HideEdge = ChBHideEdge->isChecked() ? 1 : 0;
  std::string text = platform::QStringToCp1252(CBBulgeDivs->currentText());
  if (text.size() > 80) text.resize(80);
  int32_t divs = 0;
  if (IniTextToInteger(text, divs)) s.PlineArcDivs = divs;
}

void TFPlyCutDlg::UpdateControls() {
  const bool indent = RBIndent->isChecked(), uplift = RBUplift->isChecked(), level = RBLevel->isChecked();
  const bool remove = RBRemove->isChecked(), edge = RBCutEdge->isChecked();
  DDDIndentDepth->setEnabled(indent);
  lblDepth->setEnabled(indent);
  DDDUpliftHeight->setEnabled(uplift);
  lblHeight->setEnabled(uplift);
  for (QRadioButton* b : {RBZlevel, RBMaxCut, RBMaxFill}) b->setEnabled(level);
  DDDZLevel->setEnabled(level && RBZlevel->isChecked());
  DDDMaxCut->setEnabled(level && RBMaxCut->isChecked());
  DDDMaxFill->setEnabled(level && RBMaxFill->isChecked());
  PLevelClr->setEnabled(!remove);
  PLevelSdClr->setEnabled(!remove && !edge);
  BtnSurfClr->setVisible(remove);
  BtnSideClr->setVisible(remove || edge);
  PLevelClr->setVisible(!remove);
  PLevelSdClr->setVisible(!(remove || edge));
  const bool perimeter = RBPerimiter->isChecked();
  DDDPathWidth->setEnabled(!perimeter);
  LblPathWidth->setEnabled(!perimeter);
  const bool volumes = indent || uplift || level;
  for (QRadioButton* b : {RBmeters, RByards, RBfeet}) b->setEnabled(volumes);
  PaintBox1->update();
}

void TFPlyCutDlg::PLevelClrClick() {
  int32_t c = surfaceColour;
  if (!PickPaletteColor(1, c)) return;
  surfaceColour = c;
  PaintPanel(PLevelClr, c);
  PaintBox1->update();
}

void TFPlyCutDlg::PLevelSdClrClick() {
  int32_t c = sideColour;
  if (!PickPaletteColor(1, c)) return;
  sideColour = c;
  PaintPanel(PLevelSdClr, c);
  PaintBox1->update();
}

void TFPlyCutDlg::DrawDiagram(QPainter& p) const {
  const uint32_t back = Background();
  p.fillRect(0, 0, 87, 66, platform::ToQColor(back));
  p.setPen(QPen(platform::ToQColor(back), 2));
  Draw(p, {{7, 33, 80, 33}, {54, 43, 80, 59}, {34, 13, 34, 53}, {54, 13, 54, 53}, {7, 7, 34, 23},
           {54, 13, 34, 13}, {54, 53, 34, 53}, {58, 33, 80, 33}, {58, 43, 80, 43}, {77, 22, 77, 44},
           {76, 32, 78, 34}, {76, 43, 78, 45}, {58, 23, 80, 23}, {76, 22, 78, 24}});
  const QPen ground(platform::ToQColor(ContrastColor(back)), 1);
  const QPen surface(Screen(surfaceColour), 2), sides(Screen(sideColour), 2);
  if (RBLevel->isChecked()) {
    p.setPen(ground);
    Draw(p, {{7, 7, 34, 23}, {54, 43, 80, 59}});
    if (RBMaxFill->isChecked())
      Draw(p, {{58, 33, 80, 33}, {58, 43, 80, 43}, {77, 32, 77, 44}, {76, 32, 78, 34}, {76, 43, 78, 45}});
    if (RBMaxCut->isChecked())
      Draw(p, {{58, 23, 80, 23}, {58, 33, 80, 33}, {77, 22, 77, 34}, {76, 32, 78, 34}, {76, 22, 78, 24}});
    p.setPen(surface);
    Draw(p, {{54, 33, 34, 33}});
    p.setPen(sides);
    Draw(p, {{34, 24, 34, 32}, {54, 34, 54, 42}});
    return;
  }
  p.setPen(ground);
  Draw(p, {{7, 33, 34, 33}, {54, 33, 80, 33}});
  if (RBCutEdge->isChecked()) {
    p.setPen(surface);
    Draw(p, {{54, 33, 34, 33}});
  } else if (RBUplift->isChecked()) {
    p.setPen(surface);
    Draw(p, {{54, 13, 34, 13}});
    p.setPen(sides);
    Draw(p, {{54, 32, 54, 14}, {34, 14, 34, 32}});
  } else if (RBIndent->isChecked()) {
    p.setPen(surface);
    Draw(p, {{54, 53, 34, 53}});
    p.setPen(sides);
    Draw(p, {{54, 52, 54, 34}, {34, 52, 34, 34}});
  }
}

bool TFPlyCutDlg::Execute(PlyCutSettings& s) {
  Load(s);
  if (exec() != QDialog::Accepted) return false;
  ReadSettings(s);
  return true;
}

bool PlyCutDialogExecute(PlyCutSettings& s) {
  TFPlyCutDlg dlg(QApplication::activeWindow());
  return dlg.Execute(s);
}

}  // namespace krvn

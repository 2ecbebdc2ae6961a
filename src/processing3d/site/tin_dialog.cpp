// The triangulation settings dialog.
#include "processing3d/site/tin_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QtGui/QKeyEvent>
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
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/palette.h"
#include "controls/colour_palette_dialog.h"
#include "platform/dialogs.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString TinMsg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

bool TinTextToInt(const QString& text, int32_t& value) {
  std::string t = platform::QStringToCp1252(text);
  if (t.size() > 80) t.resize(80);
  return IniTextToInteger(t, value);
}

}  // namespace

TFTinSettings::TFTinSettings(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("FTinSettings");
  auto* top = new QVBoxLayout(this);

  GBOptions = new QGroupBox(this);
  GBOptions->setObjectName("GBOptions");
  auto* opt = new QGridLayout(GBOptions);
  LblEdgeFactor = new QLabel(GBOptions);
  tbEdgFactor = new QSlider(Qt::Horizontal, GBOptions);
  tbEdgFactor->setObjectName("tbEdgFactor");
  tbEdgFactor->setRange(0, 50);
  tbEdgFactor->setSingleStep(1);
  eEdgFactor = new QLineEdit(GBOptions);
  eEdgFactor->setObjectName("eEdgFactor");
  eEdgFactor->installEventFilter(this);
  ChBElimDupe = new QCheckBox(GBOptions);
  ChBElimDupe->setObjectName("ChBElimDupe");
  LblMissDist = new QLabel(GBOptions);
  DDDMaxDist = new TDistDropDown(GBOptions);
  ChBClrSlice = new QCheckBox(GBOptions);
  ChBClrSlice->setObjectName("ChBClrSlice");
  ChBAutoCalc = new QCheckBox(GBOptions);
  ChBAutoCalc->setObjectName("ChBAutoCalc");
  LblSliceBase = new QLabel(GBOptions);
  DDDSliceBase = new TDistDropDown(GBOptions);
  LblSliceSize = new QLabel(GBOptions);
  DDDSliceSize = new TDistDropDown(GBOptions);
  LblNumClr = new QLabel(GBOptions);
  cbNumClrs = new QComboBox(GBOptions);
  cbNumClrs->setObjectName("cbNumClrs");
  cbNumClrs->setEditable(true);
  for (int i = 2; i <= 15; ++i) cbNumClrs->addItem(QString::number(i));
  BtnExtrapolate = new QPushButton(GBOptions);
  BtnExtrapolate->setObjectName("BtnExtrapolate");
  BtnExtrapolate->setEnabled(false);
  // Marks the row the colour panels are laid on.
  LblColourPlace = new QLabel(GBOptions);
  LblColourPlace->setFixedHeight(21);
  int row = 0;
  opt->addWidget(LblEdgeFactor, row, 0);
  opt->addWidget(tbEdgFactor, row, 1);
  opt->addWidget(eEdgFactor, row++, 2);
  opt->addWidget(ChBElimDupe, row++, 0, 1, 3);
  opt->addWidget(LblMissDist, row, 0);
  opt->addWidget(DDDMaxDist, row++, 1, 1, 2);
  opt->addWidget(ChBClrSlice, row, 0);
  opt->addWidget(ChBAutoCalc, row++, 1);
  opt->addWidget(LblSliceBase, row, 0);
  opt->addWidget(DDDSliceBase, row++, 1, 1, 2);
  opt->addWidget(LblSliceSize, row, 0);
  opt->addWidget(DDDSliceSize, row++, 1, 1, 2);
  opt->addWidget(LblNumClr, row, 0);
  opt->addWidget(cbNumClrs, row, 1);
  opt->addWidget(BtnExtrapolate, row++, 2);
  opt->addWidget(LblColourPlace, row++, 0, 1, 3);
  for (int i = 0; i < 15; ++i) {
    PClr[i] = new QPushButton(GBOptions);
    PClr[i]->setObjectName(QString("PClr%1").arg(i + 1));
    PClr[i]->setFlat(true);
    PClr[i]->setAutoFillBackground(true);
    QPushButton* panel = PClr[i];
    connect(panel, &QPushButton::clicked, this, [this, panel] { PSliceClrsClick(panel); });
  }
  top->addWidget(GBOptions);

  RGDivSet = new QGroupBox(this);
  RGDivSet->setObjectName("RGDivSet");
  auto* div = new QGridLayout(RGDivSet);
  auto* divGroup = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    RGDivItems[i] = new QRadioButton(RGDivSet);
    divGroup->addButton(RGDivItems[i], i);
    div->addWidget(RGDivItems[i], i, 0);
    connect(RGDivItems[i], &QRadioButton::clicked, this, [this] { RGDivSetClick(); });
  }
  CBSpecDivs = new QComboBox(RGDivSet);
  CBSpecDivs->setObjectName("CBSpecDivs");
  CBSpecDivs->setEditable(true);
  for (int i = 2; i <= 10; ++i) CBSpecDivs->addItem(QString::number(i));
  CBSpecDivs->addItems({"20", "30"});
  CBSpecDivs->setEditText("2");
  DDDDivDist = new TDistDropDown(RGDivSet);
  div->addWidget(CBSpecDivs, 2, 1);
  div->addWidget(DDDDivDist, 3, 1);
  top->addWidget(RGDivSet);

  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName("BtnOk");
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  BtnApply = new QPushButton(this);
  BtnApply->setObjectName("BtnApply");
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnApply);
  top->addLayout(buttons);

  connect(tbEdgFactor, &QSlider::valueChanged, this, [this] { tbEdgFactorChange(); });
  connect(eEdgFactor, &QLineEdit::textEdited, this, [this] { eEdgFactorChange(); });
  connect(ChBElimDupe, &QCheckBox::clicked, this, [this] { ChBElimDupeClick(); });
  connect(ChBClrSlice, &QCheckBox::clicked, this, [this] { ChBClrSliceClick(); });
  connect(ChBAutoCalc, &QCheckBox::clicked, this, [this] { ChBClrSliceClick(); });
  connect(cbNumClrs, &QComboBox::currentTextChanged, this, [this] { cbNumClrsChange(); });
  connect(BtnExtrapolate, &QPushButton::clicked, this, [this] { BtnExtrapolateClick(); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });

  SetCaptions();
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFTinSettings::~TFTinSettings() {
  if (dpi_) SaveFormPlacement(this, *dpi_);
}

void TFTinSettings::SetCaptions() {
  setWindowTitle(TinMsg(-1122));
  GBOptions->setTitle(TinMsg(-1123));
  LblEdgeFactor->setText(TinMsg(-1124));
  for (QWidget* w : {static_cast<QWidget*>(LblEdgeFactor), static_cast<QWidget*>(tbEdgFactor),
                     static_cast<QWidget*>(eEdgFactor)})
    w->setToolTip(TinMsg(-1313));
  ChBElimDupe->setText(TinMsg(-1125));
  ChBElimDupe->setToolTip(TinMsg(-1314));
  LblMissDist->setText(TinMsg(-1126));
  DDDMaxDist->setToolTip(TinMsg(-1315));
  ChBClrSlice->setText(TinMsg(-1127));
  ChBClrSlice->setToolTip(TinMsg(-1316));
  ChBAutoCalc->setText(TinMsg(-1128));
  ChBAutoCalc->setToolTip(TinMsg(-1317));
  LblSliceBase->setText(TinMsg(-1129));
  DDDSliceBase->setToolTip(TinMsg(-1318));
  LblSliceSize->setText(TinMsg(-1130));
  DDDSliceSize->setToolTip(TinMsg(-1319));
  LblNumClr->setText(TinMsg(-1131));
  cbNumClrs->setToolTip(TinMsg(-1320));
  BtnExtrapolate->setText(TinMsg(-1132));
  RGDivSet->setTitle(TinMsg(-1133));
  for (int i = 0; i < 4; ++i) RGDivItems[i]->setText(TinMsg(-(1134 + i)));
  BtnOk->setText(TinMsg(2654));
  BtnCancel->setText(TinMsg(2655));
  BtnApply->setText(TinMsg(-1121));
}

bool TFTinSettings::OwnEvent(QWidget* target, QEvent* event) {
  // The edge factor takes digits only.
  if (target == eEdgFactor && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const QString t = k->text();
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
    const bool editing = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                         k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Delete;
    if (enter || editing) return false;
    if (t.isEmpty() || !t.at(0).isDigit()) {
      platform::Beep(1);
      return true;
    }
  }
  return false;
}

void TFTinSettings::Load(const TinParams& p) {
  tbEdgFactor->setValue(std::clamp(int32_t{p.EdgeFactor}, 0, 50));
  tbEdgFactorChange();
  ChBElimDupe->setChecked(p.ElimDups != 0);
  DDDMaxDist->InitDistances(true, false, p.DupMissDist);
  ChBClrSlice->setChecked(p.ColourSliceOn != 0);
  ChBAutoCalc->setChecked(p.AutoCalc != 0);
  DDDSliceBase->InitDistances(true, true, p.SliceBase);
  DDDSliceSize->InitDistances(false, false, p.SliceSize);
  const int32_t flag = std::clamp(int32_t{p.DivFlag}, 0, 3);
  RGDivItems[flag]->setChecked(true);
  CBSpecDivs->setEditText(QString::number(int32_t{p.NumDivs}));
  DDDDivDist->InitDistances(false, false, p.DivSize);
  std::copy(p.SliceColours, p.SliceColours + 16, colours);
  colourCount = std::clamp(int32_t{p.NumSliceClrs}, 1, 15);
  {
    const QSignalBlocker block(cbNumClrs);
    cbNumClrs->setEditText(QString::number(colourCount));
  }
  ChBElimDupeClick();
  ChBClrSliceClick();
  RGDivSetClick();
}

void TFTinSettings::ReadBack(TinParams& p) const {
  p.EdgeFactor = tbEdgFactor->value();
  p.ElimDups = ChBElimDupe->isChecked() ? 1 : 0;
  p.DupMissDist = DDDMaxDist->GetDistance();
  p.ColourSliceOn = ChBClrSlice->isChecked() ? 1 : 0;
  p.SliceBase = DDDSliceBase->GetDistance();
  p.SliceSize = DDDSliceSize->GetDistance();
  for (int i = 0; i < 4; ++i)
    if (RGDivItems[i]->isChecked()) p.DivFlag = static_cast<uint8_t>(i);
  int32_t divs = 0;
  if (TinTextToInt(CBSpecDivs->currentText(), divs)) p.NumDivs = divs;
  p.DivSize = DDDDivDist->GetDistance();
  std::copy(colours, colours + 16, p.SliceColours);
  p.NumSliceClrs = colourCount;
  p.AutoCalc = ChBAutoCalc->isChecked() ? 1 : 0;
}

void TFTinSettings::tbEdgFactorChange() {
  const QString t = QString::number(tbEdgFactor->value());
  if (eEdgFactor->text() != t) eEdgFactor->setText(t);
}

void TFTinSettings::eEdgFactorChange() {
  int32_t v = 0;
  if (!TinTextToInt(eEdgFactor->text(), v)) return;
  if (v > 50) {
    eEdgFactor->setText("50");
    v = 50;
  } else if (v < 1) {
    eEdgFactor->setText("0");
    v = 0;
  }
  const QSignalBlocker block(tbEdgFactor);
  tbEdgFactor->setValue(v);
}

void TFTinSettings::ChBElimDupeClick() {
  const bool on = ChBElimDupe->isChecked();
  DDDMaxDist->setEnabled(on);
  LblMissDist->setEnabled(on);
}

void TFTinSettings::ChBClrSliceClick() {
  const bool on = ChBClrSlice->isChecked();
  const bool free = on && !ChBAutoCalc->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(DDDSliceBase), static_cast<QWidget*>(DDDSliceSize),
                     static_cast<QWidget*>(LblSliceBase), static_cast<QWidget*>(LblSliceSize)})
    w->setEnabled(free);
  for (QWidget* w : {static_cast<QWidget*>(cbNumClrs), static_cast<QWidget*>(LblNumClr),
                     static_cast<QWidget*>(ChBAutoCalc)})
    w->setEnabled(on);
  for (QPushButton* panel : PClr) panel->setEnabled(on);
  LayoutColourPanels(colourCount);
}

void TFTinSettings::RGDivSetClick() {
  CBSpecDivs->setEnabled(RGDivItems[2]->isChecked());
  DDDDivDist->setEnabled(RGDivItems[3]->isChecked());
}

void TFTinSettings::BtnApplyClick() {
  if (applyTarget_) ReadBack(*applyTarget_);
}

void TFTinSettings::cbNumClrsChange() {
  int32_t v = 0;
  const QSignalBlocker block(cbNumClrs);
  if (!TinTextToInt(cbNumClrs->currentText(), v)) {
    cbNumClrs->setEditText(QString::number(colourCount));
  } else if (v > 15) {
    cbNumClrs->setEditText("15");
    colourCount = 15;
  } else if (v <= 0) {
    cbNumClrs->setEditText("1");
    colourCount = 1;
  } else {
    colourCount = v;
  }
  LayoutColourPanels(colourCount);
}

void TFTinSettings::PSliceClrsClick(QPushButton* panel) {
  int32_t i = 0;
  if (!TinTextToInt(panel->objectName().mid(4), i) || i < 1 || i > 15) {
    platform::Beep(1);
    return;
  }
  int32_t c = colours[i - 1];
  if (!PickPaletteColor(1, c)) return;
  colours[i - 1] = static_cast<uint8_t>(std::clamp(c, 0, 255));
  LayoutColourPanels(colourCount);
}

void TFTinSettings::BtnExtrapolateClick() {
  const int32_t n = colourCount;
  const int32_t first = colours[0], last = colours[n - 1];
  for (int32_t i = 2; i <= n - 1; ++i)
    colours[i - 1] = static_cast<uint8_t>(
        std::clamp(static_cast<int32_t>(std::nearbyint(static_cast<double>(i - 1) * (last - first) / n)) + first, 0, 255));
  LayoutColourPanels(colourCount);
}

void TFTinSettings::UpdateExtrapolate() {
  const int32_t n = colourCount;
  BtnExtrapolate->setEnabled(n >= 1 && PClr[0]->isEnabled() && std::abs(colours[n - 1] - colours[0]) > n - 2);
}

void TFTinSettings::LayoutColourPanels(int32_t count) {
  const int width = GBOptions->contentsRect().width();
  const int W = static_cast<int>(std::nearbyint(0.9 * width));
  const int M = static_cast<int>(std::nearbyint(0.1 * width / 2));
  const int top = LblColourPlace->geometry().top();
  for (int i = 1; i <= 15; ++i) {
    QPushButton* panel = PClr[i - 1];
    if (i > count) {
      panel->hide();
      continue;
    }
    const int w = count > 0 ? W / count : W;
    panel->setGeometry((i - 1) * w + M, top, w, 21);
    const QColor c = panel->isEnabled() ? platform::ToQColor(ClrDisplayRGB(colours[i - 1]))
                                        : QApplication::palette().color(QPalette::Button);
    panel->setStyleSheet(QString("background-color: %1; border: 1px outset gray;").arg(c.name()));
    panel->show();
  }
  if (count >= 1) UpdateExtrapolate();
}

bool TFTinSettings::Execute(TinParams& p) {
  Load(p);
  applyTarget_ = &p;
  adjustSize();
  LayoutColourPanels(colourCount);
  const bool ok = exec() == QDialog::Accepted;
  if (ok) ReadBack(p);
  applyTarget_ = nullptr;
  return ok;
}

bool TinSettingsExecute(TinParams& p) {
  TFTinSettings dlg(QApplication::activeWindow());
  return dlg.Execute(p);
}

}  // namespace krvn

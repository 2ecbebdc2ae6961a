// The drop mesh settings dialog.
#include "processing3d/site/drop_mesh_dialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <string>

#include "core/drawing_state.h"
#include "core/drop_mesh_settings.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString MeshMsg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

// The whole text as an integer; false when it is not one.
bool MeshInteger(const QString& text, int32_t& v) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (ok) v = value;
  return ok;
}

QComboBox* MeshCombo(QWidget* parent, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}

}  // namespace

TFDMeshSettings::TFDMeshSettings(QWidget* parent) : TConfirmCancelDialog(parent) {
  QStringList divisions;
  for (int i = 1; i <= 10; ++i) divisions << QString::number(i);
  for (int i = 20; i <= 80; i += 10) divisions << QString::number(i);
  divisions << QString();
  QStringList tens;
  for (int i = 1; i <= 10; ++i) tens << QString::number(i);

  BGDivSettings = new QGroupBox(this);
  LblDivX = new QLabel(BGDivSettings);
  CBDivX = MeshCombo(BGDivSettings, divisions);
  LblDivY = new QLabel(BGDivSettings);
  CBDivY = MeshCombo(BGDivSettings, divisions);
  LblStiffness = new QLabel(BGDivSettings);
  CBStiffness = MeshCombo(BGDivSettings, tens);
  ChBSmooth = new QCheckBox(BGDivSettings);
  LblSmoothPass = new QLabel(BGDivSettings);
  CBSmoothPass = MeshCombo(BGDivSettings, tens);
  auto* grid = new QGridLayout(BGDivSettings);
  grid->addWidget(LblDivX, 0, 0);
  grid->addWidget(CBDivX, 0, 1);
  grid->addWidget(LblDivY, 1, 0);
  grid->addWidget(CBDivY, 1, 1);
  grid->addWidget(LblStiffness, 2, 0);
  grid->addWidget(CBStiffness, 2, 1);
  grid->addWidget(ChBSmooth, 3, 0, 1, 2);
  grid->addWidget(LblSmoothPass, 4, 0);
  grid->addWidget(CBSmoothPass, 4, 1);

  BGOther = new QGroupBox(this);
  ChBShowDiag = new QCheckBox(BGOther);
  ChBDropEdge = new QCheckBox(BGOther);
  LblEdgeHeight = new QLabel(BGOther);
  DDDEdgeHeight = new TDistDropDown(BGOther);
  auto* other = new QGridLayout(BGOther);
  other->addWidget(ChBShowDiag, 0, 0, 1, 2);
  other->addWidget(ChBDropEdge, 1, 0, 1, 2);
  other->addWidget(LblEdgeHeight, 2, 0);
  other->addWidget(DDDEdgeHeight, 2, 1);

  BtnOk = new QPushButton(this);
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnApply = new QPushButton(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnApply);
  auto* top = new QVBoxLayout(this);
  top->addWidget(BGDivSettings);
  top->addWidget(BGOther);
  top->addLayout(buttons);

  connect(CBDivX->lineEdit(), &QLineEdit::editingFinished, this, [this] { ValidateNumber(CBDivX); });
  connect(CBDivY->lineEdit(), &QLineEdit::editingFinished, this, [this] { ValidateNumber(CBDivY); });
  connect(CBStiffness->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBStiffnessExit(); });
  connect(CBSmoothPass->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBSmoothPassExit(); });
  connect(ChBSmooth, &QCheckBox::clicked, this, [this] { ChBSmoothClick(); });
  connect(ChBDropEdge, &QCheckBox::clicked, this, [this] { ChBDropEdgeClick(); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { ApplyMeshSettings(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { ConfirmAction(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });

  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  FormShow();
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFDMeshSettings::~TFDMeshSettings() {
  if (dpi_) SaveFormPlacement(this, *dpi_);
}

void TFDMeshSettings::ConfirmAction() {
  ApplyMeshSettings();
  accept();
}

void TFDMeshSettings::FormShow() {
  setWindowTitle(MeshMsg(-1147));
  BGDivSettings->setTitle(MeshMsg(-1138));
  BGOther->setTitle(QString());
  LblDivX->setText(MeshMsg(-1139));
  LblDivY->setText(MeshMsg(-1140));
  LblStiffness->setText(MeshMsg(-1141));
  ChBSmooth->setText(MeshMsg(-1142));
  LblSmoothPass->setText(MeshMsg(-1143));
  ChBShowDiag->setText(MeshMsg(-1144));
  ChBDropEdge->setText(MeshMsg(-1145));
  LblEdgeHeight->setText(MeshMsg(-1146));
  BtnOk->setText(MeshMsg(2654));
  BtnCancel->setText(MeshMsg(2655));
  BtnApply->setText(MeshMsg(-1121));
  CBDivX->setEditText(QString::number(SvMeshDivX()));
  CBDivY->setEditText(QString::number(SvMeshDivY()));
  CBStiffness->setEditText(QString::number(SvMeshStiffness()));
  CBSmoothPass->setEditText(QString::number(SvMeshPasses()));
  ChBSmooth->setChecked(SvMeshSmooth());
  ChBShowDiag->setChecked(SvMeshShowDiag());
  DDDEdgeHeight->InitDistances(true, false, SvMeshEdgeHeight());
  ChBDropEdge->setChecked(SvMeshDropEdge());
  ChBSmoothClick();
  ChBDropEdgeClick();
}

void TFDMeshSettings::ChBSmoothClick() {
  LblSmoothPass->setEnabled(ChBSmooth->isChecked());
  CBSmoothPass->setEnabled(ChBSmooth->isChecked());
}

void TFDMeshSettings::ChBDropEdgeClick() {
  LblEdgeHeight->setEnabled(ChBDropEdge->isChecked());
  DDDEdgeHeight->setEnabled(ChBDropEdge->isChecked());
}

void TFDMeshSettings::ValidateNumber(QComboBox* box) {
  int32_t v = 0;
  if (!MeshInteger(box->currentText(), v) || v < 1) {
    box->setEditText(QStringLiteral("1"));
    platform::Beep(1);
  }
}

namespace {

void HoldOneToTen(QComboBox* box) {
  int32_t v = 0;
  if (!MeshInteger(box->currentText(), v) || v <= 0) {
    box->setEditText(QStringLiteral("1"));
    platform::Beep(1);
  } else if (v > 10) {
    box->setEditText(QStringLiteral("10"));
    platform::Beep(1);
  }
}

}  // namespace

void TFDMeshSettings::CBStiffnessExit() { HoldOneToTen(CBStiffness); }
void TFDMeshSettings::CBSmoothPassExit() { HoldOneToTen(CBSmoothPass); }

void TFDMeshSettings::ApplyMeshSettings() {
  // The command caps the divisions when it starts; a value stored here is
  // held to the same cap, so a run never takes more than it allows.
  const int32_t cap = MeshMaxDivisions();
  int32_t v = 0;
  if (MeshInteger(CBDivX->currentText(), v) && v > 0)
    SetSvMeshDivX(std::min(v, cap));
  else
    platform::Beep(1);
  if (MeshInteger(CBDivY->currentText(), v) && v > 0)
    SetSvMeshDivY(std::min(v, cap));
  else
    platform::Beep(1);
  if (MeshInteger(CBStiffness->currentText(), v) && v >= 0 && v <= 255)
    SetSvMeshStiffness(static_cast<uint8_t>(v));
  else
    platform::Beep(1);
  SetSvMeshSmooth(ChBSmooth->isChecked());
  if (ChBSmooth->isChecked() && MeshInteger(CBSmoothPass->currentText(), v) && v >= 0 && v <= 255)
    SetSvMeshPasses(static_cast<uint8_t>(v));
  SetSvMeshShowDiag(ChBShowDiag->isChecked());
  SetSvMeshEdgeHeight(DDDEdgeHeight->GetDistance());
  SetSvMeshDropEdge(ChBDropEdge->isChecked());
}

int32_t MeshMaxDivisions() {
  const std::string text = Read_Ini_String("DropMesh", "MaxDivisions");
  int32_t v = 0;
  bool ok = false;
  try {
    size_t used = 0;
    const long long n = std::stoll(text, &used);
    ok = used == text.size() && n >= -2147483647LL && n <= 2147483647LL;
    v = static_cast<int32_t>(n < 0 ? -n : n);
  } catch (...) {
    ok = false;
  }
  if (text.empty()) Write_Ini_String("DropMesh", "MaxDivisions", "100");
  return ok ? v : 100;
}

bool RunDropMeshDialog() {
  TFDMeshSettings dlg(QApplication::activeWindow());
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace krvn

// The points-file dialog.
#include "processing3d/site/points_dialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/messages.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString PntsMsg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

// The filter text of the file dialog is "name|pattern": Qt takes
// "name (pattern)".
QString QtFilter(const std::string& filter) {
  const size_t bar = filter.find('|');
  if (bar == std::string::npos) return platform::Cp1252ToQString(filter);
  return platform::Cp1252ToQString(filter.substr(0, bar) + " (" + filter.substr(bar + 1) + ")");
}

bool ChooseWithFileDialog(QWidget* parent, std::string& name) {
  const QString chosen = QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilter(msg_get(-1227)));
  if (chosen.isEmpty()) return false;
  name = platform::QStringToCp1252(chosen);
  return true;
}

PointsFileChooser g_chooser = &ChooseWithFileDialog;

void PntsError(int32_t n) { platform::ShowMessageDialog(msg_get(n), platform::kMtError, platform::kMbOK); }

// The unit as typed. The plain parser takes numbers in the drawing's main
// unit and stops at a unit mark, so 1" in a feet-and-inches drawing would
// be a foot: a text with marks is read as the marks say, the displayed
// feet-and-inches form (2'-6") included.
double PointsUnitFromText(const std::string& text) {
  double size = 0;
  if (todis(text, size) || text.find_first_of("'\"") == std::string::npos) return size;
  std::string marked = text;
  for (size_t at = marked.find("'-"); at != std::string::npos; at = marked.find("'-", at)) marked.erase(at + 1, 1);
  std::string expression = "=" + marked;
  bool isExpression = false;
  double value = 0;
  return Str2ParserDis(expression, value, isExpression) ? value : 0.0;
}

}  // namespace

void SetPointsFileChooser(PointsFileChooser chooser) { g_chooser = chooser ? chooser : &ChooseWithFileDialog; }

TFPntsSettings::TFPntsSettings(QWidget* parent) : QDialog(parent) {
  setObjectName("FPntsSettings");
  auto* top = new QVBoxLayout(this);
  RGDataType = new QGroupBox(this);
  RGDataType->setObjectName("RGDataType");
  auto* dl = new QVBoxLayout(RGDataType);
  auto* dg = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    DataItems[i] = new QRadioButton(RGDataType);
    dg->addButton(DataItems[i], i);
    dl->addWidget(DataItems[i]);
    connect(DataItems[i], &QRadioButton::clicked, this, [this] { RGDataTypeClick(); });
  }
  top->addWidget(RGDataType);
  GBScaling = new QGroupBox(this);
  auto* sl = new QHBoxLayout(GBScaling);
  LblScaling = new QLabel(GBScaling);
  CBUnitDistance = new TDistDropDown(GBScaling);
  CBUnitDistance->setObjectName("CBUnitDistance");
  sl->addWidget(LblScaling);
  sl->addWidget(CBUnitDistance);
  top->addWidget(GBScaling);
  RGHorizAng = new QGroupBox(this);
  auto* hl = new QVBoxLayout(RGHorizAng);
  auto* hg = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    HorizItems[i] = new QRadioButton(RGHorizAng);
    hg->addButton(HorizItems[i], i);
    hl->addWidget(HorizItems[i]);
  }
  top->addWidget(RGHorizAng);
  RGVertAng = new QGroupBox(this);
  auto* vl = new QVBoxLayout(RGVertAng);
  auto* vg = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    VertItems[i] = new QRadioButton(RGVertAng);
    vg->addButton(VertItems[i], i);
    vl->addWidget(VertItems[i]);
  }
  top->addWidget(RGVertAng);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName("BtnOk");
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });

  SetCaptions();
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFPntsSettings::~TFPntsSettings() {
  if (dpi_) SaveFormPlacement(this, *dpi_);
}

void TFPntsSettings::SetCaptions() {
  setWindowTitle(PntsMsg(-1210));
  RGDataType->setTitle(PntsMsg(-1211));
  for (int i = 0; i < 5; ++i) DataItems[i]->setText(PntsMsg(-(1212 + i)));
  GBScaling->setTitle(PntsMsg(-1218));
  LblScaling->setText(PntsMsg(-1219));
  RGHorizAng->setTitle(PntsMsg(-1220));
  HorizItems[0]->setText(PntsMsg(-1221));
  HorizItems[1]->setText(PntsMsg(-1222));
  RGVertAng->setTitle(PntsMsg(-1223));
  VertItems[0]->setText(PntsMsg(-1224));
  VertItems[1]->setText(PntsMsg(-1225));
  BtnOk->setText(PntsMsg(-1226));
  BtnCancel->setText(PntsMsg(2655));
}

void TFPntsSettings::Load(const PointsFileParams& p) {
  params = p;
  DataItems[std::clamp(int32_t{p.DataType}, 0, 4)]->setChecked(true);
  CBUnitDistance->InitDistances(false, false, p.UnitSize);
  CBUnitDistance->ShowInitialAsDisplayed();
  HorizItems[p.NorthClockwise ? 1 : 0]->setChecked(true);
  VertItems[p.ZeroVertical ? 1 : 0]->setChecked(true);
  RGDataTypeClick();
}

void TFPntsSettings::RGDataTypeClick() {
  int item = 0;
  for (int i = 0; i < 5; ++i)
    if (DataItems[i]->isChecked()) item = i;
  RGHorizAng->setEnabled(item > 1);
  RGVertAng->setEnabled(item > 3);
}

void TFPntsSettings::BtnOkClick() {
  for (int i = 0; i < 5; ++i)
    if (DataItems[i]->isChecked()) params.DataType = i;
  std::string text = platform::QStringToCp1252(CBUnitDistance->Edit()->text());
  if (text.size() > 80) text.resize(80);
  const int32_t u = SavevarUnitSystem();
  if (u == 3 || (u >= 6 && u <= 8)) {
    const size_t blank = text.find(' ');
    if (blank != std::string::npos) text.resize(blank);
  }
  const double size = CBUnitDistance->TextUnchanged() ? params.UnitSize : PointsUnitFromText(text);
  if (!(size > 0.1) || !std::isfinite(size)) {
    PntsError(-1234);
    return;
  }
  params.UnitSize = size;
  params.NorthClockwise = HorizItems[1]->isChecked() ? 1 : 0;
  params.ZeroVertical = VertItems[1]->isChecked() ? 1 : 0;
  std::string name;
  if (!g_chooser(this, name)) {
    reject();
    return;
  }
  if (name.size() > 255) name.resize(255);
  fileName = name;
  std::error_code ec;
  if (std::filesystem::is_regular_file(platform::ToNativePath(name), ec)) {
    accept();
    return;
  }
  PntsError(-1210);
}

bool RunPointsFileDialog(PointsFileParams& p, std::string& fileName) {
  PointsFileParams stored{};
  LoadPointsFileParams(stored);
  TFPntsSettings dlg(QApplication::activeWindow());
  dlg.Load(stored);
  const bool ok = dlg.exec() == QDialog::Accepted;
  p = dlg.params;
  StorePointsFileParams(p);
  if (ok) fileName = dlg.fileName;
  return ok;
}

}  // namespace krvn

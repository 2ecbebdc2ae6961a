#include "plotting/setup/print_setup_dialog.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "commands/function_labels.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "database/undo_buffer.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString M(int32_t n) { return QString::fromStdString(msg_get(n)); }

std::string FixedText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A custom size typed in the dialog's units, in tenths of a millimetre;
// "." and "," both separate the decimals, and anything unreadable is 0.
double ParsePaperDimension(const QString& text, bool inches) {
  std::string t = text.trimmed().toStdString();
  const size_t comma = t.find(',');
  if (comma != std::string::npos && t.find('.') == std::string::npos) t[comma] = '.';
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) || v < 0) v = 0;
  return std::min(v * (inches ? 254.0 : 10.0), 32767.0);
}

QRadioButton* Radio(const char* name, int32_t msg, QWidget* parent) {
  auto* r = new QRadioButton(M(msg), parent);
  r->setObjectName(name);
  return r;
}

QGroupBox* Group(const char* name, int32_t msg, QWidget* parent) {
  auto* g = new QGroupBox(M(msg), parent);
  g->setObjectName(name);
  return g;
}

}  // namespace

TFPrintSetup::TFPrintSetup(QWidget* parent) : QDialog(parent), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("TFPrintSetup");
  setWindowTitle(M(kMsgPrintSetupCaption));
  Build();
  FormDpiAfterConstruction(this, *dpi_, parent, false);
  if (PrintSetup.status != 1) {
    int32_t index = -1;
    if (!FindPrinter(SetupPrinterName(), index) && !platform::PrinterList().empty()) {
      const std::string current = platform::CurrentPrinterName();
      PrintSetup.customWidth = PrintSetup.customLength = 0;
      SetSetupPrinterName(current);
      SetSetupFitToPrinterName(current);
      PrintSetup.paperIndex = PrintSetup.fitToPaperIndex = 0;
      CheckPlotFactorInEffect = 1.0;
    }
  }
}

TFPrintSetup::~TFPrintSetup() { SetActiveFactorField(nullptr); }

void TFPrintSetup::Build() {
  auto* top = new QGridLayout(this);

  QGroupBox* printer = Group("GroupPrinter", 2711, this);
  auto* pl = new QGridLayout(printer);
  auto* name = new QLabel(M(2712), printer);
  name->setObjectName("LabelName");
  comboPrinters_ = new QComboBox(printer);
  comboPrinters_->setObjectName("ComboPrinters");
  auto* where = new QLabel(M(2713), printer);
  where->setObjectName("LabelWhere");
  labelPort_ = new QLabel(printer);
  labelPort_->setObjectName("LabelPort");
  auto* setup = new QPushButton(M(2763), printer);
  setup->setObjectName("ButtonSetup");
  pl->addWidget(name, 0, 0);
  pl->addWidget(comboPrinters_, 0, 1);
  pl->addWidget(setup, 0, 2);
  pl->addWidget(where, 1, 0);
  pl->addWidget(labelPort_, 1, 1, 1, 2);
  top->addWidget(printer, 0, 0, 1, 2);

  QGroupBox* paper = Group("GroupPaper", 2714, this);
  auto* ppl = new QGridLayout(paper);
  auto* size = new QLabel(M(2715), paper);
  size->setObjectName("LabelSize");
  comboSizes_ = new QComboBox(paper);
  comboSizes_->setObjectName("ComboSizes");
  labelEffectiveSize_ = new QLabel(paper);
  labelEffectiveSize_->setObjectName("LabelEffectiveSize");
  ppl->addWidget(size, 0, 0);
  ppl->addWidget(comboSizes_, 0, 1);
  ppl->addWidget(labelEffectiveSize_, 1, 0, 1, 2);
  QGroupBox* custom = Group("CustomGroupBox", 2719, paper);
  auto* cl = new QGridLayout(custom);
  auto* lw = new QLabel(M(2723), custom);
  lw->setObjectName("LabelWidth");
  auto* ll = new QLabel(M(2724), custom);
  ll->setObjectName("LabelLength");
  editWidth_ = new QLineEdit(custom);
  editWidth_->setObjectName("EditWidth");
  editLength_ = new QLineEdit(custom);
  editLength_->setObjectName("EditLength");
  cl->addWidget(lw, 0, 0);
  cl->addWidget(editWidth_, 0, 1);
  cl->addWidget(ll, 1, 0);
  cl->addWidget(editLength_, 1, 1);
  QGroupBox* units = Group("GroupUnits", 2720, custom);
  auto* ul = new QVBoxLayout(units);
  radioEnglish_ = Radio("RadioEnglish", 2721, units);
  radioMetric_ = Radio("RadioMetric", 2722, units);
  ul->addWidget(radioEnglish_);
  ul->addWidget(radioMetric_);
  cl->addWidget(units, 0, 2, 2, 1);
  ppl->addWidget(custom, 2, 0, 1, 2);
  top->addWidget(paper, 1, 0);

  QGroupBox* device = Group("PaperOrientation", 2716, this);
  auto* dl = new QVBoxLayout(device);
  radioDeviceNormal_ = Radio("RadioDeviceNormal", 2717, device);
  radioDeviceRotated_ = Radio("RadioDeviceRotated", 2718, device);
  dl->addWidget(radioDeviceNormal_);
  dl->addWidget(radioDeviceRotated_);
  QGroupBox* layout = Group("GroupLayout", 2735, this);
  auto* ll2 = new QVBoxLayout(layout);
  radioLayoutNormal_ = Radio("RadioLayoutNormal", 2738, layout);
  radioLayoutRotated_ = Radio("RadioLayoutRotated", 2739, layout);
  ll2->addWidget(radioLayoutNormal_);
  ll2->addWidget(radioLayoutRotated_);
  auto* right = new QVBoxLayout;
  right->addWidget(device);
  right->addWidget(layout);
  top->addLayout(right, 1, 1);

  QGroupBox* scaling = Group("GroupScaling", 2725, this);
  auto* sl = new QGridLayout(scaling);
  radioNoScale_ = Radio("RadioNoScale", 2727, scaling);
  radioFitTo_ = Radio("RadioFitTo", 2728, scaling);
  comboSizesTo_ = new QComboBox(scaling);
  comboSizesTo_->setObjectName("ComboSizesTo");
  radioFactor_ = Radio("RadioFactor", 2729, scaling);
  spinFactor_ = new QSpinBox(scaling);
  spinFactor_->setObjectName("SpinEditFactor");
  spinFactor_->setRange(1, 10000);
  auto* pct = new QLabel(M(2730), scaling);
  pct->setObjectName("LabelPct");
  labelToPrinter_ = new QLabel(M(2731), scaling);
  labelToPrinter_->setObjectName("LabelToPrinter");
  comboPrintersTo_ = new QComboBox(scaling);
  comboPrintersTo_->setObjectName("ComboPrintersTo");
  QGroupBox* toOrientation = Group("GroupBox2", 2732, scaling);
  auto* tl = new QHBoxLayout(toOrientation);
  radioFitToNormal_ = Radio("RadioDeviceToNormal", 2733, toOrientation);
  radioFitToRotated_ = Radio("RadioDeviceToRotated", 2734, toOrientation);
  tl->addWidget(radioFitToNormal_);
  tl->addWidget(radioFitToRotated_);
  sl->addWidget(radioNoScale_, 0, 0);
  sl->addWidget(radioFitTo_, 1, 0);
  sl->addWidget(comboSizesTo_, 1, 1, 1, 2);
  sl->addWidget(radioFactor_, 2, 0);
  sl->addWidget(spinFactor_, 2, 1);
  sl->addWidget(pct, 2, 2);
  sl->addWidget(labelToPrinter_, 3, 0);
  sl->addWidget(comboPrintersTo_, 3, 1, 1, 2);
  sl->addWidget(toOrientation, 4, 0, 1, 3);
  top->addWidget(scaling, 2, 0);

  QGroupBox* copies = Group("GroupBox4", 2846, this);
  auto* cpl = new QVBoxLayout(copies);
  spinCopies_ = new QSpinBox(copies);
  spinCopies_->setObjectName("SpinEditNumCopies");
  spinCopies_->setRange(1, 9999);
  cpl->addWidget(spinCopies_);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(copies);
  buttonOk_ = new QPushButton(M(2736), this);
  buttonOk_->setObjectName("ButtonOK");
  buttonCancel_ = new QPushButton(M(2737), this);
  buttonCancel_->setObjectName("ButtonCancel");
  buttons->addStretch();
  buttons->addWidget(buttonOk_);
  buttons->addWidget(buttonCancel_);
  top->addLayout(buttons, 2, 1);

  // Each pair of radios is a group of its own.
  for (auto pair : {std::pair{radioEnglish_, radioMetric_}, std::pair{radioDeviceNormal_, radioDeviceRotated_},
                    std::pair{radioLayoutNormal_, radioLayoutRotated_}, std::pair{radioFitToNormal_, radioFitToRotated_}}) {
    auto* g = new QButtonGroup(this);
    g->addButton(pair.first);
    g->addButton(pair.second);
  }

  connect(comboPrinters_, &QComboBox::activated, this, &TFPrintSetup::OnPrinterChanged);
  connect(comboPrintersTo_, &QComboBox::activated, this, &TFPrintSetup::OnFitToPrinterChanged);
  connect(comboSizes_, &QComboBox::activated, this, &TFPrintSetup::OnPaperChanged);
  connect(comboSizesTo_, &QComboBox::activated, this, &TFPrintSetup::OnFitToPaperChanged);
  connect(radioNoScale_, &QRadioButton::clicked, this, &TFPrintSetup::OnNone);
  connect(radioFitTo_, &QRadioButton::clicked, this, &TFPrintSetup::OnFitTo);
  connect(radioFactor_, &QRadioButton::clicked, this, &TFPrintSetup::OnFactor);
  connect(spinFactor_, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) OnFactor();
  });
  connect(spinFactor_, &QSpinBox::editingFinished, this, [] { PrintSetup.checkPlotMode = 2; });
  connect(radioDeviceNormal_, &QRadioButton::clicked, this, [this] { OnDeviceOrientation(false); });
  connect(radioDeviceRotated_, &QRadioButton::clicked, this, [this] { OnDeviceOrientation(true); });
  connect(radioEnglish_, &QRadioButton::clicked, this, &TFPrintSetup::OnUnits);
  connect(radioMetric_, &QRadioButton::clicked, this, &TFPrintSetup::OnUnits);
  connect(editWidth_, &QLineEdit::textEdited, this, [this] { OnCustomEdited(false); });
  connect(editLength_, &QLineEdit::textEdited, this, [this] { OnCustomEdited(false); });
  connect(editWidth_, &QLineEdit::editingFinished, this, [this] { OnCustomEdited(true); });
  connect(editLength_, &QLineEdit::editingFinished, this, [this] { OnCustomEdited(true); });
  connect(setup, &QPushButton::clicked, this, &TFPrintSetup::OnProperties);
  connect(buttonOk_, &QPushButton::clicked, this, &TFPrintSetup::OnOk);
  connect(buttonCancel_, &QPushButton::clicked, this, &TFPrintSetup::reject);
}

// ---- the check-plot factor field ------------------------------------------------------

int32_t TFPrintSetup::FactorValue() { return spinFactor_->value(); }

void TFPrintSetup::ShowFactor(int32_t percent) {
  filling_ = true;
  spinFactor_->setValue(percent);
  filling_ = false;
}

int32_t TFPrintSetup::FitToPaperItem() { return comboSizesTo_->currentIndex(); }

// ---- lists --------------------------------------------------------------------------

void TFPrintSetup::FillPrinterList(const std::string& name, QComboBox* list) {
  const std::vector<std::string>& names = platform::PrinterList();
  if (names.empty()) return;
  const int32_t previous = platform::CurrentPrinterIndex();
  filling_ = true;
  list->clear();
  int selected = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    list->addItem(QString::fromStdString(names[i]));
    if (selected < 0 && QString::fromStdString(names[i]).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
      selected = static_cast<int>(i);
  }
  list->setCurrentIndex(selected);
  if (list == comboPrinters_ && selected >= 0 && platform::SelectPrinter(selected))
    labelPort_->setText(QString::fromStdString(platform::CurrentPrinterLocation()));
  platform::SelectPrinter(previous);
  filling_ = false;
}

void TFPrintSetup::FillPaperList(const std::string& printer, QComboBox* list, bool custom, int32_t& count) {
  const int32_t previous = platform::CurrentPrinterIndex();
  int32_t index = -1;
  FindPrinter(printer, index);
  if (index < 0) return;
  filling_ = true;
  list->clear();
  count = 0;
  if (platform::HasDeviceMode()) {
    DeviceCapsOut out;
    count = std::max(0, GuardedDeviceCapabilities(platform::CurrentPrinterName(), kDcPaperNames, &out));
    for (const std::string& n : out.names) list->addItem(QString::fromStdString(n));
    if (custom && SupportsCustomPaper()) list->addItem(M(kMsgCustomPaperEntry));
  }
  platform::SelectPrinter(previous);
  filling_ = false;
}

void TFPrintSetup::EnableCustomEdits() {
  const bool on = comboSizes_->currentIndex() >= SetupPrinters.paperCount;
  editWidth_->setEnabled(on);
  editLength_->setEnabled(on);
  radioEnglish_->setEnabled(true);
  radioMetric_->setEnabled(true);
}

void TFPrintSetup::ShowEffectiveSize() {
  if (!CheckPrinter(false)) return;
  const int32_t previous = platform::CurrentPrinterIndex();
  SelectSetupPrinter();
  double length = 0, width = 0;
  GetPrintablePageSize(length, width, true);
  width /= 32;
  length /= 32;
  const bool inches = radioEnglish_->isChecked();
  const double k = inches ? 1.0 : 25.4;
  const int32_t unit = inches ? kMsgInches : kMsgMillimetres;
  std::string text = msg_get(kMsgEffectiveSize) + FixedText(width * k) + msg_get(unit) + msg_get(kMsgBy) +
                     FixedText(length * k) + msg_get(unit);
  if (text.size() > 80) text.resize(80);
  labelEffectiveSize_->setText(QString::fromStdString(text));
  platform::SelectPrinter(previous);
}

void TFPrintSetup::ShowCustomSize() {
  const double k = radioEnglish_->isChecked() ? 254.0 : 10.0;
  editWidth_->setText(QString::fromStdString(FixedText(PrintSetup.customWidth / k)));
  editLength_->setText(QString::fromStdString(FixedText(PrintSetup.customLength / k)));
}

void TFPrintSetup::SetCheckPlotEnables(int32_t mode) {
  const bool check = mode != 0;
  comboPrintersTo_->setEnabled(check);
  labelToPrinter_->setEnabled(check);
  comboSizesTo_->setEnabled(check);
  comboPrinters_->setEnabled(!check);
  comboSizes_->setEnabled(!check);
  radioDeviceNormal_->setEnabled(!check);
  radioDeviceRotated_->setEnabled(!check);
  radioFitToNormal_->setEnabled(check);
  radioFitToRotated_->setEnabled(check);
  if (check) {
    editWidth_->setEnabled(false);
    editLength_->setEnabled(false);
  } else {
    EnableCustomEdits();
  }
  radioNoScale_->setChecked(mode == 0);
  radioFitTo_->setChecked(mode == 1);
  radioFactor_->setChecked(mode == 2);
}

void TFPrintSetup::ResetScalingControls() {
  PrintSetup.checkPlotMode = 0;
  ShowFactor(100);
  PrintSetup.factor = 100;
  SetCheckPlotEnables(0);
  comboSizes_->setCurrentIndex(0);
  PrintSetup.paperIndex = 0;
}

void TFPrintSetup::LoadControls() {
  filling_ = true;
  const int32_t saved = platform::CurrentPrinterIndex();
  printer_attrs_apply(1);
  const int32_t mode = PrintSetup.checkPlotMode;
  ReadCustomPaperLimits(SetupPrinterName());
  FillPrinterList(SetupPrinterName(), comboPrinters_);
  FillPaperList(SetupPrinterName(), comboSizes_, true, SetupPrinters.paperCount);
  int32_t index = -1;
  FindPrinter(SetupPrinterName(), index);
  const bool usable = CheckPrinter(false);
  if (usable) {
    comboSizes_->setCurrentIndex(std::clamp(PrintSetup.paperIndex, 0, std::max(0, comboSizes_->count() - 1)));
    EnableCustomEdits();
  }
  FillPrinterList(SetupFitToPrinterName(), comboPrintersTo_);
  FillPaperList(SetupFitToPrinterName(), comboSizesTo_, false, SetupPrinters.fitToPaperCount);
  // A fit-to paper from a drawing made for another printer stays in the list.
  if (PrintSetup.fitToPaperIndex < 0 || PrintSetup.fitToPaperIndex >= comboSizesTo_->count())
    PrintSetup.fitToPaperIndex = 0;
  comboSizesTo_->setCurrentIndex(comboSizesTo_->count() > 0 ? PrintSetup.fitToPaperIndex : -1);
  if (comboPrinters_->currentIndex() < 0 || comboPrinters_->currentText().toStdString() != SetupPrinterName())
    SetSetupPrinterName(comboPrinters_->currentIndex() >= 0 ? comboPrinters_->currentText().toStdString() : "");
  if (comboPrintersTo_->currentIndex() < 0)
    SetSetupFitToPrinterName(SetupPrinterName()), FillPrinterList(SetupPrinterName(), comboPrintersTo_);

  radioEnglish_->setChecked(PrintSetup.englishUnits != 0);
  radioMetric_->setChecked(PrintSetup.englishUnits == 0);
  if (usable) {
    ShowFactor(PrintSetup.factor);
    CheckPlotFactorInEffect = CheckPlotFactor();
    PrintSetup.checkPlotMode = mode;
    ReadCustomPaperLimits(SetupPrinterName());
    ShowCustomSize();
  } else {
    SetupPrinters.customMin = SetupPrinters.customMax = 0;
  }
  if (PrintSetup.checkPlotMode != 0) {
    int32_t to = -1;
    if (!FindPrinter(SetupFitToPrinterName(), to)) PrintSetup.checkPlotMode = 0;
  }
  platform::SelectPrinter(saved);
  filling_ = false;
}

// ---- showing and closing ----------------------------------------------------------------

int TFPrintSetup::exec() {
  // Printers may have come or gone since the last time.
  platform::RefreshPrinterList();
  SetActiveFactorField(this);
  LoadControls();
  filling_ = true;
  SetCheckPlotEnables(PrintSetup.checkPlotMode);
  radioDeviceNormal_->setChecked(PrintSetup.deviceRotated == 0);
  radioDeviceRotated_->setChecked(PrintSetup.deviceRotated != 0);
  radioFitToNormal_->setChecked(PrintSetup.fitToDeviceRotated == 0);
  radioFitToRotated_->setChecked(PrintSetup.fitToDeviceRotated != 0);
  radioLayoutNormal_->setChecked(PrintSetup.layoutRotated == 0);
  radioLayoutRotated_->setChecked(PrintSetup.layoutRotated != 0);
  spinCopies_->setValue(std::clamp(PrintCopies, 1, 9999));
  filling_ = false;
  ShowEffectiveSize();
  batch = Batcher().IsDriven();
  buttonOk_->setFocus();
  SetupPrinters.savedIndex = platform::CurrentPrinterIndex();
  // The function keys mean nothing while the dialog is up.
  LabelSet labels;
  lbl_save(labels);
  Lblsinit();
  lblson(true);
  qApp->installEventFilter(this);
  const int result = QDialog::exec();
  qApp->removeEventFilter(this);
  lbl_restore(labels, true);
  SetActiveFactorField(nullptr);
  return result;
}

void TFPrintSetup::done(int result) {
  if (result != QDialog::Accepted) platform::SelectPrinter(SetupPrinters.savedIndex);
  SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

bool TFPrintSetup::eventFilter(QObject* watched, QEvent* event) {
  // Only what happens in this dialog: a dialog it opens answers its own keys.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != this && !isAncestorOf(widget))) return QDialog::eventFilter(watched, event);
  if (!isVisible()) return QDialog::eventFilter(watched, event);
  if (batch) {
    batch = false;
    QMetaObject::invokeMethod(this, &TFPrintSetup::OnOk, Qt::QueuedConnection);
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      OnOk();
      return true;
    }
    if (k == Qt::Key_Escape) {
      reject();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
    if (b == Qt::MiddleButton) {
      OnOk();
      return true;
    }
    if (b == Qt::RightButton) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- handlers --------------------------------------------------------------------------

void TFPrintSetup::UnusableWarning() {
  platform::ShowMessageDialog(msg_get(kMsgPrinterUnusable1) + msg_get(kMsgPrinterUnusable2) +
                                  msg_get(kMsgPrinterUnusable3),
                              platform::kMtWarning, platform::kMbOK);
}

void TFPrintSetup::OnPrinterChanged(int index) {
  if (filling_ || index < 0) return;
  SetupPrinters.printerIndex = index;
  platform::SelectPrinter(index);
  platform::ResetDeviceMode();
  if (CheckPrinter(false)) {
    SetSetupPrinterName(comboPrinters_->itemText(index).toStdString());
    ReadCustomPaperLimits(SetupPrinterName());
    labelPort_->setText(QString::fromStdString(platform::CurrentPrinterLocation()));
    FillPaperList(SetupPrinterName(), comboSizes_, true, SetupPrinters.paperCount);
    comboSizes_->setCurrentIndex(0);
    PrintSetup.paperIndex = 0;
    EnableCustomEdits();
    ResetScalingControls();
    ShowEffectiveSize();
    CheckPlotFactorInEffect = CheckPlotFactor();
    return;
  }
  printer_use_default(false);
  FillPrinterList(SetupPrinterName(), comboPrinters_);
  UnusableWarning();
}

void TFPrintSetup::OnFitToPrinterChanged(int index) {
  if (filling_ || index < 0) return;
  const int32_t mode = radioFactor_->isChecked() ? 2 : 1;
  const int32_t saved = platform::CurrentPrinterIndex();
  platform::SelectPrinter(index);
  if (CheckPrinter(false)) {
    platform::SelectPrinter(saved);
    SetupPrinters.fitToPrinterIndex = index;
    lastFitToIndex_ = index;
    SetSetupFitToPrinterName(comboPrintersTo_->itemText(index).toStdString());
    FillPaperList(SetupFitToPrinterName(), comboSizesTo_, false, SetupPrinters.fitToPaperCount);
    comboSizesTo_->setCurrentIndex(0);
    PrintSetup.fitToPaperIndex = 0;
    PrintSetup.checkPlotMode = 1;
    CheckPlotFactorInEffect = CheckPlotFactor();
    if (mode == 2) OnFactor();
    else OnFitTo();
    return;
  }
  platform::SelectPrinter(saved);
  filling_ = true;
  comboPrintersTo_->setCurrentIndex(lastFitToIndex_);
  filling_ = false;
  UnusableWarning();
}

void TFPrintSetup::OnPaperChanged(int index) {
  if (filling_ || index < 0) return;
  PrintSetup.paperIndex = index;
  EnableCustomEdits();
  if (index >= SetupPrinters.paperCount) editWidth_->setFocus();
  CheckPlotFactorInEffect = CheckPlotFactor();
  ShowEffectiveSize();
}

void TFPrintSetup::OnFitToPaperChanged(int index) {
  if (filling_ || index < 0) return;
  PrintSetup.fitToPaperIndex = index;
  const bool factor = radioFactor_->isChecked();
  PrintSetup.checkPlotMode = 1;
  CheckPlotFactorInEffect = CheckPlotFactor();
  if (factor) OnFactor();
  else OnFitTo();
}

bool TFPrintSetup::FitToPrinterUsable() {
  const int32_t saved = platform::CurrentPrinterIndex();
  int32_t index = -1;
  const bool ok = FindPrinter(SetupFitToPrinterName(), index) && CheckPrinter(true);
  if (ok) SetupPrinters.fitToPrinterIndex = index;
  platform::SelectPrinter(saved);
  return ok;
}

void TFPrintSetup::FallBackFitTo() {
  printer_use_default(true);
  FillPrinterList(SetupFitToPrinterName(), comboPrintersTo_);
  UnusableWarning();
  PrintSetup.checkPlotMode = 0;
  SetCheckPlotEnables(0);
}

void TFPrintSetup::OnNone() {
  PrintSetup.checkPlotMode = 0;
  SetCheckPlotEnables(0);
  CheckPlotFactorInEffect = 1.0;
}

void TFPrintSetup::OnFitTo() {
  if (!FitToPrinterUsable()) {
    FallBackFitTo();
    return;
  }
  PrintSetup.checkPlotMode = 1;
  SetCheckPlotEnables(1);
  CheckPlotFactorInEffect = CheckPlotFactor();
  radioFitTo_->setFocus();
}

void TFPrintSetup::OnFactor() {
  if (!FitToPrinterUsable()) {
    FallBackFitTo();
    return;
  }
  PrintSetup.checkPlotMode = 2;
  SetCheckPlotEnables(2);
  CheckPlotFactorInEffect = spinFactor_->value() / 100.0;
  SelectSetupPrinter();
}

void TFPrintSetup::OnDeviceOrientation(bool rotated) {
  radioDeviceNormal_->setChecked(!rotated);
  radioDeviceRotated_->setChecked(rotated);
  PrintSetup.deviceRotated = rotated;
  ShowEffectiveSize();
}

void TFPrintSetup::OnUnits() {
  PrintSetup.englishUnits = radioEnglish_->isChecked();
  ShowCustomSize();
  ShowEffectiveSize();
}

void TFPrintSetup::OnCustomEdited(bool leaving) {
  const bool inches = radioEnglish_->isChecked();
  const double w = ParsePaperDimension(editWidth_->text(), inches);
  const double l = ParsePaperDimension(editLength_->text(), inches);
  const int32_t lo = SetupPrinters.customMin, hi = SetupPrinters.customMax;
  const bool limitsKnown = lo >= 0 && hi >= 0;
  const auto within = [&](double v, int shift) {
    return limitsKnown && v >= ((lo >> shift) & 0xFFFF) && v <= ((hi >> shift) & 0xFFFF);
  };
  if (leaving || within(w, 0)) PrintSetup.customWidth = w;
  if (leaving || within(l, 16)) PrintSetup.customLength = l;
}

void TFPrintSetup::OnProperties() {
  SelectSetupPrinter();
  if (GuardedDocumentProperties(this)) {
    const platform::DeviceMode& m = platform::CurrentDeviceMode();
    if (m.paperSize == platform::kPaperUser) {
      PrintSetup.paperIndex = SetupPrinters.paperCount;
      PrintSetup.customWidth = m.paperWidth;
      PrintSetup.customLength = m.paperLength;
    } else {
      PrintSetup.paperIndex = PaperPositionOf(m.paperSize) - 1;
    }
    PrintCopies = m.copies;
    spinCopies_->setValue(m.copies);
    OnDeviceOrientation(m.orientation == 2);
  }
  ReadCustomPaperLimits(SetupPrinterName());
  labelPort_->setText(QString::fromStdString(platform::CurrentPrinterLocation()));
  FillPaperList(SetupPrinterName(), comboSizes_, true, SetupPrinters.paperCount);
  comboSizes_->setCurrentIndex(std::clamp(PrintSetup.paperIndex, 0, std::max(0, comboSizes_->count() - 1)));
  EnableCustomEdits();
  ShowCustomSize();
  ShowEffectiveSize();
  CheckPlotFactorInEffect = CheckPlotFactor();
}

void TFPrintSetup::StoreControls() {
  PrintSetup.deviceRotated = radioDeviceRotated_->isChecked();
  PrintSetup.fitToDeviceRotated = radioFitToRotated_->isChecked();
  PrintSetup.layoutRotated = radioLayoutRotated_->isChecked();
  PrintSetup.englishUnits = radioEnglish_->isChecked();
  PrintSetup.checkPlotMode = radioFitTo_->isChecked() ? 1 : radioFactor_->isChecked() ? 2 : 0;
  PrintSetup.factor = spinFactor_->value();
  PrintCopies = spinCopies_->value();
  printer_attrs_store();
}

void TFPrintSetup::AcceptSetup() {
  int32_t index = -1;
  FindPrinter(SetupPrinterName(), index);
  CheckPlotFactorInEffect = CheckPlotFactor();
  StoreControls();
  ApplySetupToPrinter(SetupPrinters.paperCount);
}

void TFPrintSetup::OnOk() {
  const bool inches = radioEnglish_->isChecked();
  PrintSetup.customWidth = ParsePaperDimension(editWidth_->text(), inches);
  PrintSetup.customLength = ParsePaperDimension(editLength_->text(), inches);
  PrintSetup.paperIndex = std::max(0, comboSizes_->currentIndex());
  if (SetupPrinters.paperCount >= PrintSetup.paperIndex + 1 ||
      (PrintSetup.customWidth > 0 && PrintSetup.customLength > 0)) {
    int32_t token = 0;
    UndoBeginNested(GetCurrentUndoBuf(), token);
    AcceptSetup();
    UndoEndNested(GetCurrentUndoBuf(), token);
    accept();
    return;
  }
  platform::ShowMessageDialog(msg_get(kMsgCustomPaperBad1) + msg_get(kMsgCustomPaperBad2), platform::kMtWarning,
                              platform::kMbOK);
  editWidth_->setFocus();
}

namespace {

std::unique_ptr<TFPrintSetup>& DialogSlot() {
  static std::unique_ptr<TFPrintSetup> dialog;
  return dialog;
}
void DropPrintSetupDialog() { DialogSlot().reset(); }
KRVN_GLOBAL_RESET(&DropPrintSetupDialog);

}  // namespace

TFPrintSetup& PrintSetupDialog() {
  if (!DialogSlot()) DialogSlot() = std::make_unique<TFPrintSetup>(nullptr);
  return *DialogSlot();
}

bool ShowPrintSetup() {
  if (!PrintersPresent()) return false;
  return PrintSetupDialog().exec() == QDialog::Accepted;
}

}  // namespace krvn

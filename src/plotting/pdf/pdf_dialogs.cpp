#include "plotting/pdf/pdf_dialogs.h"

#include <QtCore/QEvent>
#include <QtGui/QIntValidator>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString PdfQ(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

// The application-wide keys and buttons of both dialogs: true when handled.
// Enter and the middle button accept, Esc and the right button reject.
bool CloseByKeyOrButton(QDialog* d, QEvent* event) {
  if (!d->isVisible()) return false;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      d->done(QDialog::Accepted);
      return true;
    }
    if (key == Qt::Key_Escape) {
      d->done(QDialog::Rejected);
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
    if (b == Qt::MiddleButton) {
      d->done(QDialog::Accepted);
      return true;
    }
    if (b == Qt::RightButton) {
      d->done(QDialog::Rejected);
      return true;
    }
  }
  return false;
}

QCheckBox* PdfBox(QWidget* parent, QVBoxLayout* layout, const char* name, int32_t caption, int32_t hint) {
  auto* b = new QCheckBox(PdfQ(caption), parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(PdfQ(hint));
  layout->addWidget(b);
  return b;
}

QHBoxLayout* PdfButtons(QDialog* d, const std::function<void()>& ok, const std::function<void()>& cancel) {
  auto* okButton = new QPushButton(PdfQ(6737), d);
  okButton->setObjectName(QStringLiteral("BtnOk"));
  auto* cancelButton = new QPushButton(PdfQ(6738), d);
  cancelButton->setObjectName(QStringLiteral("BtnCancel"));
  QObject::connect(okButton, &QPushButton::clicked, d, ok);
  QObject::connect(cancelButton, &QPushButton::clicked, d, cancel);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(okButton);
  row->addWidget(cancelButton);
  return row;
}

}  // namespace

// ---- permissions ---------------------------------------------------------

TPDFPermissions::TPDFPermissions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PDFPermissions"));
  setWindowTitle(PdfQ(6763));
  auto* group = new QGroupBox(PdfQ(6764), this);
  group->setObjectName(QStringLiteral("GBPermissions"));
  auto* boxes = new QVBoxLayout(group);
  CBPrint = PdfBox(group, boxes, "CBPrint", 6765, 6769);
  CBPrintFull = PdfBox(group, boxes, "CBPrintFull", 6785, 6786);
  CBCopy = PdfBox(group, boxes, "CBCopy", 6766, 6770);
  CBChange = PdfBox(group, boxes, "CBChange", 6767, 6771);
  CBAnnotate = PdfBox(group, boxes, "CBAnnotate", 6768, 6772);
  CBFill = PdfBox(group, boxes, "CBFill", 6777, 6781);
  CBCopyAccess = PdfBox(group, boxes, "CBCopyAccess", 6779, 6783);
  CBAssemble = PdfBox(group, boxes, "CBAssemble", 6778, 6782);
  CBCanExtractPages = PdfBox(group, boxes, "CBCanExtractPages", 6780, 6784);
  CBCanExtractPages->setChecked(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(PdfButtons(this, [this] { BtnOkClick(); }, [this] { BtnCancelClick(); }));
  connect(CBPrint, &QCheckBox::clicked, this, [this] { CBPrintClick(); });
  connect(CBChange, &QCheckBox::clicked, this, [this] { CBChangeClick(); });
  connect(CBCanExtractPages, &QCheckBox::clicked, this, [this] { CBCanExtractPagesClick(); });
  if (qApp) qApp->installEventFilter(this);
}

TPDFPermissions::~TPDFPermissions() {
  if (qApp) qApp->removeEventFilter(this);
}

void TPDFPermissions::CBPrintClick() {
  if (CBPrint->isChecked()) {
    CBPrintFull->setChecked(true);
    CBPrintFull->setEnabled(false);
  } else {
    CBPrintFull->setEnabled(true);
  }
}

void TPDFPermissions::CBChangeClick() {
  const bool on = CBChange->isChecked();
  for (QCheckBox* b : {CBAnnotate, CBFill, CBAssemble}) {
    if (on) b->setChecked(true);
    b->setEnabled(!on);
  }
}

void TPDFPermissions::CBCanExtractPagesClick() { CBCanExtractPages->setChecked(true); }

void TPDFPermissions::BtnOkClick() {
  flags = {CBPrint->isChecked(),      CBCopy->isChecked(),     CBChange->isChecked(),
           CBAnnotate->isChecked(),   CBFill->isChecked(),     CBCopyAccess->isChecked(),
           CBAssemble->isChecked(),   CBPrintFull->isChecked()};
  confirmed = 1;
  accept();
}

void TPDFPermissions::BtnCancelClick() {
  flags = {};
  reject();
}

bool TPDFPermissions::eventFilter(QObject* watched, QEvent* event) {
  if (CloseByKeyOrButton(this, event)) return true;
  return QDialog::eventFilter(watched, event);
}

bool AskPdfPermissions(PdfDisableFlags& disable) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  TPDFPermissions dialog(QApplication::activeWindow());
  dialog.exec();
  disable = dialog.flags;
  return dialog.confirmed != 0;
}

// ---- settings ------------------------------------------------------------

TPDFSettings::TPDFSettings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PDFSettings"));
  setWindowTitle(PdfQ(6734));
  auto* types = new QGroupBox(PdfQ(6736), this);
  types->setObjectName(QStringLiteral("RGImageType"));
  auto* typeLayout = new QVBoxLayout(types);
  RGImageType = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(PdfQ(6729 + i), types);
    RGImageType->addButton(r, i);
    typeLayout->addWidget(r);
  }
  auto* resolutions = new QGroupBox(PdfQ(6735), this);
  resolutions->setObjectName(QStringLiteral("RGResolution"));
  auto* resLayout = new QVBoxLayout(resolutions);
  RGResolution = new QButtonGroup(this);
  for (int i = 0; i < 7; ++i) {
    auto* r = new QRadioButton(i < 6 ? QString::number((i + 1) * 100) : PdfQ(kMsgPdfCustomResolution), resolutions);
    RGResolution->addButton(r, i);
    if (i < 6) {
      resLayout->addWidget(r);
    } else {
      auto* row = new QHBoxLayout;
      row->addWidget(r);
      EditDpi = new QLineEdit(resolutions);
      EditDpi->setObjectName(QStringLiteral("EditDpi"));
      // Digits only.
      EditDpi->setValidator(new QIntValidator(0, 99999, EditDpi));
      row->addWidget(EditDpi);
      resLayout->addLayout(row);
    }
  }
  const int type = SavevarPdfImageType();
  if (QAbstractButton* b = RGImageType->button(type >= 1 && type <= 5 ? type - 1 : 0)) b->setChecked(true);
  const int choice = SavevarPdfImageResolutionCode();
  if (QAbstractButton* b = RGResolution->button(choice >= 1 && choice <= 6 ? choice - 1 : 6)) b->setChecked(true);
  EditDpi->setText(QString::number(SavevarPdfImageResolution()));
  connect(EditDpi, &QLineEdit::editingFinished, this, [this] { EditDpiExit(); });
  auto* top = new QHBoxLayout;
  top->addWidget(types);
  top->addWidget(resolutions);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(PdfButtons(this, [this] { BtnOkClick(); }, [this] { reject(); }));
  if (qApp) qApp->installEventFilter(this);
}

TPDFSettings::~TPDFSettings() {
  if (qApp) qApp->removeEventFilter(this);
}

// Out-of-range values are brought inside 72..1200; an emptied edit takes
// the custom resolution back, so OK never stores a value nobody typed.
void TPDFSettings::EditDpiExit() {
  bool ok = false;
  const int v = EditDpi->text().toInt(&ok);
  if (!ok) {
    EditDpi->setText(QString::number(SavevarPdfImageResolution()));
    return;
  }
  if (v <= 71) EditDpi->setText(QStringLiteral("72"));
  else if (v > 1200) EditDpi->setText(QStringLiteral("1200"));
}

void TPDFSettings::BtnOkClick() {
  EditDpiExit();
  const int item = RGResolution->checkedId();
  if (item == 6 || item < 0) {
    SetSavevarPdfImageResolutionCode(0);
    SetSavevarPdfImageResolution(EditDpi->text().toInt());
  } else {
    SetSavevarPdfImageResolutionCode(static_cast<uint8_t>(item + 1));
  }
  const int type = RGImageType->checkedId();
  SetSavevarPdfImageType(static_cast<uint8_t>(type < 0 ? 1 : type + 1));
  accept();
}

bool TPDFSettings::eventFilter(QObject* watched, QEvent* event) {
  if (CloseByKeyOrButton(this, event)) return true;
  return QDialog::eventFilter(watched, event);
}

void ShowPdfSettings() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  TPDFSettings dialog(QApplication::activeWindow());
  dialog.exec();
}

}  // namespace krvn

#include "shell/about_box.h"

#include <QtCore/QProcess>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "core/version_info.h"

namespace krvn {

using platform::Cp1252ToQString;

const char* LegalNotice() {
  return "Warning: this computer program is protected by copyright law and international treaties. "
         "Unauthorized reproduction or distribution of this program, or any portion of it, may result "
         "in severe civil and criminal penalties, and will be prosecuted to the maximum extent possible "
         "under the law.";
}

TAboutBoxFull::TAboutBoxFull(QWidget* parent) : QDialog(parent), dpi_(std::make_unique<FormDpi>()) {
  setObjectName(QStringLiteral("AboutBoxFull"));
  PanelMain = new QWidget(this);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  auto* panel = new QVBoxLayout(PanelMain);
  LabelVersion = new QLabel(PanelMain);
  LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  LabelCopyright = new QLabel(PanelMain);
  LabelCopyright->setObjectName(QStringLiteral("LabelCopyright"));
  LabelComment = new QLabel(PanelMain);
  LabelComment->setObjectName(QStringLiteral("LabelComment"));
  MemoWarning = new QPlainTextEdit(PanelMain);
  MemoWarning->setObjectName(QStringLiteral("MemoWarning"));
  MemoWarning->setReadOnly(true);
  panel->addWidget(LabelVersion, 0, Qt::AlignHCenter);
  panel->addWidget(LabelComment, 0, Qt::AlignHCenter);
  panel->addWidget(LabelCopyright, 0, Qt::AlignHCenter);
  panel->addWidget(MemoWarning);
  BtnOK = new QPushButton(this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnSysInfo = new QPushButton(this);
  BtnSysInfo->setObjectName(QStringLiteral("BtnSysInfo"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSysInfo);
  buttons->addWidget(BtnOK);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PanelMain);
  main->addLayout(buttons);

  // FormCreate
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  BtnSysInfo->setText(Cp1252ToQString(msg_get(4982)));
  BtnOK->setText(Cp1252ToQString(msg_get(2654)));
  LabelVersion->setText(Cp1252ToQString(VersionText()));
  LabelComment->clear();
  LabelComment->hide();
  setWindowTitle(Cp1252ToQString(msg_get(3191)));
  LabelCopyright->setText(Cp1252ToQString(TrpVersionInfo().LegalCopyright()));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnSysInfo, &QPushButton::clicked, this, [this] { EXEClick(); });
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TAboutBoxFull::~TAboutBoxFull() = default;

void TAboutBoxFull::showEvent(QShowEvent* event) {
  // Enter, Escape and a right or middle button release anywhere close the box.
  qApp->installEventFilter(this);
  FormDpiAfterConstruction(this, *dpi_, parentWidget(), true);
  QFont bold = LabelVersion->font();
  bold.setBold(true);
  LabelVersion->setFont(bold);
  QFont italic = LabelComment->font();
  italic.setItalic(true);
  LabelComment->setFont(italic);
  QDialog::showEvent(event);
}

void TAboutBoxFull::closeEvent(QCloseEvent* event) {
  qApp->removeEventFilter(this);
  QDialog::closeEvent(event);
}

bool TAboutBoxFull::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (!isVisible()) return false;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      BtnOK->click();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::RightButton || button == Qt::MiddleButton) {
      BtnOK->click();
      return true;
    }
  }
  return false;
}

void TAboutBoxFull::EXEClick() {
  // The system-information tool of this system; its absence is reported as
  // the missing "msinfo32" was.
  if (!QProcess::startDetached(QStringLiteral("hardinfo"), {}))
    platform::ShowMessageDialog(msg_get(4981), platform::kMtWarning, platform::kMbOK);
}

void ShowAboutBox() {
  TAboutBoxFull box(QApplication::activeWindow());
  box.MemoWarning->setPlainText(QString::fromLatin1(LegalNotice()));
  box.exec();
  qApp->removeEventFilter(&box);
}

}  // namespace krvn

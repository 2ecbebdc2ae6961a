#include "views3d/convert_views_dialog.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <cstring>

#include "core/messages.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"
#include "views3d/quick_views.h"

namespace krvn {

namespace {
constexpr int32_t kMsgCloseCaption = 5504;
}

TFConvert::TFConvert(const uint8_t chosen[kViewSlotCount], int32_t chosenCount, bool inOrder, QWidget* parent)
    : QDialog(parent), dpi_(std::make_unique<FormDpi>()), inOrder_(inOrder) {
  std::memcpy(chosen_, chosen, sizeof chosen_);
  setObjectName("FConvert");
  setWindowTitle("Converting 2D Views");
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  BitBtn1 = new QPushButton(this);
  BitBtn1->setObjectName("BitBtn1");
  layout->addWidget(Memo1);
  layout->addWidget(ProgressBar1);
  layout->addWidget(BitBtn1);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);

  // FormCreate
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  // Keys typed here belong to the dialog, not to the drawing.
  hookMode_ = AppMessageHookMode();
  if (hookMode_ != 0) RemoveAppMessageHook();
  ProgressBar1->setMinimum(0);
  ProgressBar1->setMaximum(chosenCount);
  ProgressBar1->setValue(0);
  Memo1->clear();
  BitBtn1->setText(platform::Cp1252ToQString(msg_get(kMsgCloseCaption)));
}

TFConvert::~TFConvert() { RestoreHook(); }

void TFConvert::RestoreHook() {
  if (hookMode_ == 1) SetAppMessageHook(true);
  else if (hookMode_ == 2) SetAppMessageHook(false);
  hookMode_ = 0;
}

void TFConvert::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!ran_) {
    ran_ = true;
    FormShow();
  }
}

void TFConvert::closeEvent(QCloseEvent* event) {
  RestoreHook();
  QDialog::closeEvent(event);
}

void TFConvert::FormShow() {
  QuickViewsConvertChosen(
      chosen_, inOrder_,
      [this](const std::string& line) { Memo1->appendPlainText(platform::Cp1252ToQString(line)); },
      [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
}

void RunConvertViewsDialog(const uint8_t chosen[kViewSlotCount], int32_t chosenCount, bool inOrder) {
  TFConvert dialog(chosen, chosenCount, inOrder, QApplication::activeWindow());
  dialog.exec();
}

}  // namespace krvn

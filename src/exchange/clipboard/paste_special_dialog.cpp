#include "exchange/clipboard/paste_special_dialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "core/global_state.h"
#include "core/messages.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "platform/clipboard.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// Owned by the main window once it has one; the pointer follows it.
QPointer<TfPasteSpecial>& PasteSpecialInstance() {
  static QPointer<TfPasteSpecial> form;
  return form;
}

KRVN_GLOBAL_RESET(FreePasteSpecialForm);

}  // namespace

TfPasteSpecial::TfPasteSpecial(QWidget* parent)
    : QDialog(parent),
      formatList_(new QListWidget(this)),
      okButton_(new QPushButton(this)),
      cancelButton_(new QPushButton(this)),
      dpi_(std::make_unique<FormDpi>()) {
  setObjectName(QStringLiteral("fPasteSpecial"));
  setWindowTitle(platform::Cp1252ToQString(msg_get(kMsgPasteSpecialCaption)));
  okButton_->setText(platform::Cp1252ToQString(msg_get(kMsgPasteSpecialOk)));
  cancelButton_->setText(platform::Cp1252ToQString(msg_get(kMsgPasteSpecialCancel)));
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kPasteSpecialCancelled); });
  connect(formatList_, &QListWidget::itemDoubleClicked, this, [this] { OkButtonClick(); });
  resize(300, 180);
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
  ready_ = true;
  LayOut();
}

TfPasteSpecial::~TfPasteSpecial() = default;

void TfPasteSpecial::FormShow() {
  entries_.clear();
  formatList_->clear();
  const TKVClipBoard& clip = GetKVClipBoard();
  for (uint32_t format : platform::ClipboardFormats()) {
    std::string caption;
    if (!clip.FormatCaption(format, true, caption)) continue;
    entries_.push_back({caption, format});
    formatList_->addItem(platform::Cp1252ToQString(caption));
  }
  if (formatList_->count() > 0) formatList_->setCurrentRow(0);
  LayOut();
}

void TfPasteSpecial::OkButtonClick() {
  const int row = formatList_->currentRow();
  if (row < 0 || row >= static_cast<int>(entries_.size())) {
    done(kPasteSpecialCancelled);
    return;
  }
  done(static_cast<int>(entries_[static_cast<size_t>(row)].format));
}

// Escape and the close box end the dialog without a choice.
void TfPasteSpecial::reject() { done(kPasteSpecialCancelled); }

void TfPasteSpecial::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void TfPasteSpecial::LayOut() {
  if (!ready_) return;
  const int m = 6 * dpi_->ScaledPPI / 96;
  const QSize client = size();
  const QSize ok = okButton_->sizeHint();
  const QSize cancel = cancelButton_->sizeHint();
  const int buttonWidth = std::max(ok.width(), cancel.width());
  cancelButton_->setGeometry(client.width() - m - buttonWidth, client.height() - m - cancel.height(), buttonWidth,
                             cancel.height());
  okButton_->setGeometry(cancelButton_->x(), cancelButton_->y() - m - ok.height(), buttonWidth, ok.height());
  formatList_->setGeometry(m, m, std::max(0, client.width() - buttonWidth - 3 * m), std::max(0, client.height() - 2 * m));
}

int32_t TfPasteSpecial::Execute() {
  FormShow();
  const int result = exec();
  SaveFormPlacement(this, *dpi_);
  entries_.clear();
  return result == QDialog::Rejected ? kPasteSpecialCancelled : result;
}

TfPasteSpecial& PasteSpecialForm() {
  QPointer<TfPasteSpecial>& form = PasteSpecialInstance();
  if (!form) form = new TfPasteSpecial(Shell().MainWidget());
  return *form;
}

void FreePasteSpecialForm() {
  QPointer<TfPasteSpecial>& form = PasteSpecialInstance();
  delete form.data();
  form = nullptr;
}

int32_t ShowPasteSpecialDialog() { return PasteSpecialForm().Execute(); }

}  // namespace krvn

#include "dialogs/undo_address_changes_window.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>
#include <string>

#include "core/messages.h"
#include "database/undo_buffer.h"
#include "platform/cp1252.h"

namespace krvn {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }

}  // namespace

TfUndoAddressChanges::TfUndoAddressChanges(QWidget* parent) : QDialog(parent) {
  setObjectName("fUndoAddressChanges");
  setWindowTitle(QStringLiteral("UndoAddressChanges"));
  setModal(false);

  AddressChanges = new QListWidget(this);
  AddressChanges->setObjectName("AddressChanges");
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Label1 = new QLabel(Panel1);
  Label1->setObjectName("Label1");
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(Label1);
  panel->addStretch(1);
  auto* main = new QVBoxLayout(this);
  main->addWidget(AddressChanges, 1);
  main->addWidget(Panel1);
  resize(560, 300);
}

void TfUndoAddressChanges::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Fill();
}

void TfUndoAddressChanges::Fill() {
  AddressChanges->clear();
  int32_t shortened = 0;
  // Without an active drawing there is no log to show: the window reads as
  // for a drawing that has none yet.
  if (const TKVUndoBuf* buf = GetCurrentUndoBuf()) {
    for (const std::string& line : buf->addrChanges.ShowIn()) AddressChanges->addItem(Text(line));
    shortened = buf->addrChanges.shortenedCount;
  }
  Label1->setText(Text(std::to_string(shortened) + " Life-Shortened Address Changes"));
}

}  // namespace krvn

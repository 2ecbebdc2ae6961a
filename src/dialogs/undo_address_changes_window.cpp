#include "dialogs/undo_address_changes_window.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>
#include <string>

#include "core/messages.h"
#include "database/undo_buffer.h"
#include "platform/qt_text.h"

namespace krvn {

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
    for (const std::string& line : buf->addrChanges.ShowIn()) AddressChanges->addItem(platform::Cp1252ToQString(line));
    shortened = buf->addrChanges.shortenedCount;
  }
  Label1->setText(platform::Cp1252ToQString(std::to_string(shortened) + " Life-Shortened Address Changes"));
}

}  // namespace krvn

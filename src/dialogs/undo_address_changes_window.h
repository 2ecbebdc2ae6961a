// The address-change tool window: the lines of the active drawing's
// address-change log, one per life of every logged change, and the number
// of changes whose lives were shortened. It is filled each time it is shown.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QListWidget;
class QWidget;

namespace krvn {

class TfUndoAddressChanges : public QDialog {
  Q_OBJECT

 public:
  explicit TfUndoAddressChanges(QWidget* parent = nullptr);

  QListWidget* AddressChanges = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* Label1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill();
};

}  // namespace krvn

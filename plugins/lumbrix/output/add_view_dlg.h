// The small dialog in which the user names a new saved view. The view sets
// and reads its name field directly; its buttons go to the view's slots.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace lumbrix {

class AddViewDlg : public QDialog {
  Q_OBJECT

 public:
  // Needs the main window: the buttons go to its view.
  explicit AddViewDlg(QWidget* parent);
  void retranslate();

  QLabel* label = nullptr;
  QLineEdit* nameEdit = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};

}  // namespace lumbrix

// The settings dialog's page of the ground plane under the model: shown or
// not, its enlargement over the model's size, its height (at the model's
// base or typed in the host's length unit) and its material file. Every
// change goes into the view at once, which places the plane again and
// repaints.
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumbrix {

class GroundPlanePage : public QWidget {
  Q_OBJECT

 public:
  explicit GroundPlanePage(QWidget* parent);

  void retranslate();

  QCheckBox* displayCheckBox() const { return displayCB_; }
  // The settings dialog reads and clamps the factor here on Apply.
  QLineEdit* enlargementEdit() const { return enlargementEdit_; }
  QCheckBox* atBaseCheckBox() const { return atBaseCB_; }
  QLineEdit* heightEdit() const { return heightEdit_; }
  QLabel* heightLabel() const { return heightLabel_; }
  QLabel* unitLabel() const { return unitLabel_; }
  QToolButton* materialButton() const { return materialTB_; }
  QLineEdit* materialFileEdit() const { return materialFileEdit_; }
  QString chosenMaterialFile() const { return materialFile_; }
  QGroupBox* enlargementGroup() const { return enlargementGroup_; }
  QGroupBox* heightGroup() const { return heightGroup_; }
  QGroupBox* materialGroup() const { return materialGroup_; }

 private Q_SLOTS:
  void toggleGroundPlaneDisplaySlot();

 public Q_SLOTS:
  // Public for the settings dialog, which runs it after clamping the factor.
  void setEnlargementFacSlot();

 private Q_SLOTS:
  void groundPlaneAtBaseCBToggledSlot();
  void setGroundPlaneHeightSlot();
  void materialTBClickedSlot();

 private:
  void storeTypedHeight();

  QCheckBox* displayCB_ = nullptr;
  QLabel* enlargementLabel_ = nullptr;
  QLineEdit* enlargementEdit_ = nullptr;
  QCheckBox* atBaseCB_ = nullptr;
  QLabel* heightLabel_ = nullptr;
  QLineEdit* heightEdit_ = nullptr;
  QLabel* unitLabel_ = nullptr;
  QLabel* materialLabel_ = nullptr;
  QToolButton* materialTB_ = nullptr;
  QLineEdit* materialFileEdit_ = nullptr;
  QString materialFile_;
  QGroupBox* enlargementGroup_ = nullptr;
  QGroupBox* heightGroup_ = nullptr;
  QGroupBox* materialGroup_ = nullptr;
  QGroupBox* outerGroup_ = nullptr;
};

}  // namespace lumbrix

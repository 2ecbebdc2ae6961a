// The table of the view's five user lights at the foot of the lights page:
// per row the light's number, an on/off button, its name, its colour and
// its position in the host's length unit; under it the box that marks the
// switched-on lights in the scene. The panel edits its own copies of the
// lights and hands them to the view whenever it applies.
#pragma once

#include <QWidget>
#include <vector>

#include "lumbrix/corelib/elements.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumbrix {

class LightSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  LightSettingsPanel(std::vector<LMX::Light> lights, QWidget* parent);

  void retranslate();

  // For the pages and tests that look at the table.
  const std::vector<LMX::Light>& lights() const { return lights_; }
  int rowCount() const { return static_cast<int>(lights_.size()); }
  QPushButton* onOffButton(int row) const { return onOffButtons_[static_cast<size_t>(row)]; }
  QLineEdit* nameEdit(int row) const { return nameEdits_[static_cast<size_t>(row)]; }
  QPushButton* colourButton(int row) const { return colourButtons_[static_cast<size_t>(row)]; }
  QLineEdit* xEdit(int row) const { return xEdits_[static_cast<size_t>(row)]; }
  QLineEdit* yEdit(int row) const { return yEdits_[static_cast<size_t>(row)]; }
  QLineEdit* zEdit(int row) const { return zEdits_[static_cast<size_t>(row)]; }
  QCheckBox* markerCheckBox() const { return markerCB_; }
  QGroupBox* lightsGroup() const { return lightsGroup_; }

 public Q_SLOTS:
  void lightOnOffClickedSlot();
  void setLightColSlot();
  void okSlot();
  void applySlot();
  void restoreDefaultSlot();
  void cancelSlot();

 private:
  void buildHeaderLabels();
  void buildOnOffButtons();
  void buildNameEdits();
  void buildColourButtons();
  void buildPositionEdits();
  void buildLightTable();
  void setHeaderTexts();
  // The row's widgets from the working copy, without running a slot.
  void showLight(size_t row);

  std::vector<LMX::Light> lights_;
  std::vector<LMX::Light> savedLights_;
  std::vector<QLabel*> headers_;
  std::vector<QLabel*> rowLabels_;
  std::vector<QPushButton*> onOffButtons_;
  std::vector<QLineEdit*> nameEdits_;
  std::vector<QPushButton*> colourButtons_;
  std::vector<QLabel*> colourCells_;
  std::vector<QLineEdit*> xEdits_, yEdits_, zEdits_;
  QCheckBox* markerCB_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
  QGroupBox* lightsGroup_ = nullptr;
  QGridLayout* layout_ = nullptr;
};

}  // namespace lumbrix

// The settings dialog's page of the view's fixed lights: the sun and the
// key light (each switched and dimmed; the key light also turned on a
// compass of eight positions), the global ambient and the filler
// intensities, and the table of the user lights. Every control writes into
// the view at once and repaints it.
#pragma once

#include <QWidget>
#include <array>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace lumbrix {

class LightSettingsPanel;

class LightsPage : public QWidget {
  Q_OBJECT

 public:
  // Key-light position codes, in the order of the radio buttons.
  enum Position { T, TR, R, BR, B, BL, L, TL };
  // The compass picture of a position code (0 to 7).
  static QString positionImage(int code);

  explicit LightsPage(QWidget* parent);

  LightSettingsPanel* lightSettingsPanel() const { return lightSettingsPanel_; }
  QCheckBox* sunCheckBox() const { return sunCB_; }
  QSpinBox* sunSpinBox() const { return sunSB_; }
  QSlider* sunSlider() const { return sunSlider_; }
  QCheckBox* keyCheckBox() const { return keyCB_; }
  QSpinBox* keySpinBox() const { return keySB_; }
  QSlider* keySlider() const { return keySlider_; }
  QRadioButton* positionButton(int code) const { return positionRBs_[static_cast<size_t>(code)]; }
  QToolButton* compassButton() const { return compassTB_; }
  QSpinBox* ambientSpinBox() const { return ambientSB_; }
  QSlider* ambientSlider() const { return ambientSlider_; }
  QSpinBox* fillerSpinBox() const { return fillerSB_; }
  QSlider* fillerSlider() const { return fillerSlider_; }

 private Q_SLOTS:
  void sunLightOnCBToggleSlot();
  void sunLtIntensityChangedSlot();
  void keyLightOnCBToggleSlot();
  void keyLightPosChangedSlot();
  void keyLightPosImageClickedSlot();
  void keyLtIntensityChangedSlot();
  void globalAmbLightIntensityChangedSlot();
  void fillerLightIntensityChangedSlot();

 private:
  // Label, spin box and slider of one intensity, coupled, starting at value.
  void buildIntensity(QLabel*& label, QSpinBox*& spin, QSlider*& slider, int value);
  void switchLight(int index, bool on);

  QCheckBox* sunCB_ = nullptr;
  QLabel* sunLabel_ = nullptr;
  QSpinBox* sunSB_ = nullptr;
  QSlider* sunSlider_ = nullptr;
  QGroupBox* sunGroup_ = nullptr;
  QCheckBox* keyCB_ = nullptr;
  QLabel* keyLabel_ = nullptr;
  QSpinBox* keySB_ = nullptr;
  QSlider* keySlider_ = nullptr;
  std::array<QRadioButton*, 8> positionRBs_{};
  QButtonGroup* positionGroup_ = nullptr;
  QToolButton* compassTB_ = nullptr;
  QFrame* positionFrame_ = nullptr;
  QGroupBox* keyGroup_ = nullptr;
  QLabel* ambientLabel_ = nullptr;
  QSpinBox* ambientSB_ = nullptr;
  QSlider* ambientSlider_ = nullptr;
  QGroupBox* ambientGroup_ = nullptr;
  QLabel* fillerLabel_ = nullptr;
  QSpinBox* fillerSB_ = nullptr;
  QSlider* fillerSlider_ = nullptr;
  QGroupBox* fillerGroup_ = nullptr;
  LightSettingsPanel* lightSettingsPanel_ = nullptr;
};

}  // namespace lumbrix

// How the sun study is shown in the view: shadows and their least sun
// altitude, the drawn sun's size and distance, the animation's frame
// delay, the compass and the north direction. Each value lives in the
// view; each control writes it there at once and repaints. Lengths and
// angles are shown in the host's units.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace lumbrix {

class MiscTab : public QWidget {
  Q_OBJECT

 public:
  explicit MiscTab(QWidget* parent = nullptr);

  void retranslate();

  QCheckBox* castShadowsBox() const { return castShadowsBox_; }
  QLineEdit* minAltitudeField() const { return minAltitudeEdit_; }
  QCheckBox* drawSunBox() const { return drawSunBox_; }
  QLineEdit* sunRadiusField() const { return radiusEdit_; }
  QLineEdit* sunDistanceField() const { return distanceEdit_; }
  QLineEdit* delayField() const { return delayEdit_; }
  QCheckBox* compassBox() const { return compassBox_; }
  QCheckBox* hostNorthBox() const { return hostNorthBox_; }
  QLabel* northLabel() const { return northLabel_; }
  QLineEdit* northField() const { return northEdit_; }
  QLabel* minAltitudeUnit() const { return minAltitudeUnit_; }
  QLabel* radiusUnit() const { return radiusUnit_; }

 public Q_SLOTS:
  void castShadowsToggleSlot(bool on);
  void minAltToCastShadowLEEditingFinishedSlot();
  void drawSunPosToggleSlot(bool on);
  void sunRadLEEditingFinishedSlot();
  void sunDistLEEditingFinishedSlot();
  void delayLEEditingFinishedSlot();
  void displayCompassCBToggleSlot(bool on);
  void useKRVNNorthCBToggleSlot(bool on);
  void northAngleLEEditingFinishedSlot();
  // Kept for the shadow tint and contrast the view does not offer.
  void shadowTintSlot() {}
  void contrastChangedSlot() {}
  void shadowTintOrContrastSlot() {}

 private:
  void showValues();

  QGroupBox *shadowsGroup_ = nullptr, *sunGroup_ = nullptr, *animationGroup_ = nullptr, *northGroup_ = nullptr;
  QCheckBox* castShadowsBox_ = nullptr;
  QLabel *minAltitudeLabel_ = nullptr, *minAltitudeUnit_ = nullptr;
  QLineEdit* minAltitudeEdit_ = nullptr;
  QCheckBox* drawSunBox_ = nullptr;
  QLabel *radiusLabel_ = nullptr, *radiusUnit_ = nullptr, *distanceLabel_ = nullptr, *distanceUnit_ = nullptr;
  QLineEdit *radiusEdit_ = nullptr, *distanceEdit_ = nullptr;
  QLabel *delayLabel_ = nullptr, *delayUnit_ = nullptr;
  QLineEdit* delayEdit_ = nullptr;
  QCheckBox *compassBox_ = nullptr, *hostNorthBox_ = nullptr;
  QLabel *northLabel_ = nullptr, *northUnit_ = nullptr;
  QLineEdit* northEdit_ = nullptr;
};

}  // namespace lumbrix

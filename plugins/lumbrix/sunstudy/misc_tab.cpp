#include "lumbrix/sunstudy/misc_tab.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "lumbrix/core/angle_time.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

double angleFactor() { return state().config ? state().config->angleFactor() : 1.0; }
double lengthFactor() { return state().config ? state().config->lengthFactor() : 384.0; }
QString angleUnitLabel() { return state().config ? state().config->angleUnitLabel() : QString(); }
QString lengthUnitLabel() { return state().config ? state().config->lengthUnitLabel() : QString(); }

QString shown(double v) { return QString::number(v, 'g', 6); }

// Texts are read as the C locale writes them, whatever the system's.
QLineEdit* numberField(double low, double high, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  auto* v = new QDoubleValidator(low, high, 3, e);
  v->setLocale(QLocale::c());
  v->setNotation(QDoubleValidator::StandardNotation);
  e->setValidator(v);
  return e;
}

void repaintView() {
  if (GraphicsPanel* v = study::view()) v->update();
}

}  // namespace

MiscTab::MiscTab(QWidget* parent) : QWidget(parent) {
  QFrame* frame = study::framedPanel(this);
  auto* stack = new QVBoxLayout(frame);

  shadowsGroup_ = new QGroupBox(frame);
  auto* shadows = new QGridLayout(shadowsGroup_);
  castShadowsBox_ = new QCheckBox(shadowsGroup_);
  castShadowsBox_->setChecked(true);
  minAltitudeLabel_ = new QLabel(shadowsGroup_);
  minAltitudeEdit_ = numberField(0, 1e21, shadowsGroup_);
  minAltitudeEdit_->setFixedWidth(45);
  minAltitudeUnit_ = new QLabel(shadowsGroup_);
  shadows->addWidget(castShadowsBox_, 0, 0, 1, 3);
  shadows->addWidget(minAltitudeLabel_, 1, 0);
  shadows->addWidget(minAltitudeEdit_, 1, 1);
  shadows->addWidget(minAltitudeUnit_, 1, 2);

  sunGroup_ = new QGroupBox(frame);
  auto* sun = new QGridLayout(sunGroup_);
  drawSunBox_ = new QCheckBox(sunGroup_);
  drawSunBox_->setChecked(true);
  radiusLabel_ = new QLabel(sunGroup_);
  radiusEdit_ = numberField(0, 1e21, sunGroup_);
  radiusUnit_ = new QLabel(sunGroup_);
  distanceLabel_ = new QLabel(sunGroup_);
  distanceEdit_ = numberField(0, 1e21, sunGroup_);
  distanceUnit_ = new QLabel(sunGroup_);
  sun->addWidget(drawSunBox_, 0, 0, 1, 3);
  sun->addWidget(radiusLabel_, 1, 0);
  sun->addWidget(radiusEdit_, 1, 1);
  sun->addWidget(radiusUnit_, 1, 2);
  sun->addWidget(distanceLabel_, 2, 0);
  sun->addWidget(distanceEdit_, 2, 1);
  sun->addWidget(distanceUnit_, 2, 2);

  animationGroup_ = new QGroupBox(frame);
  auto* animation = new QGridLayout(animationGroup_);
  delayLabel_ = new QLabel(animationGroup_);
  delayEdit_ = new QLineEdit(animationGroup_);
  delayEdit_->setValidator(new QIntValidator(0, 1000, delayEdit_));
  delayUnit_ = new QLabel(animationGroup_);
  animation->addWidget(delayLabel_, 0, 0);
  animation->addWidget(delayEdit_, 0, 1);
  animation->addWidget(delayUnit_, 0, 2);

  northGroup_ = new QGroupBox(frame);
  auto* north = new QGridLayout(northGroup_);
  compassBox_ = new QCheckBox(northGroup_);
  compassBox_->setChecked(true);
  hostNorthBox_ = new QCheckBox(northGroup_);
  hostNorthBox_->setChecked(true);
  northLabel_ = new QLabel(northGroup_);
  // The view keeps and the reset writes negative angles: a full turn
  // either way in the shown unit.
  const double turn = 2.0 * kPi / angleFactor();
  northEdit_ = numberField(-turn, turn, northGroup_);
  northLabel_->setEnabled(false);
  northEdit_->setEnabled(false);
  northUnit_ = new QLabel(northGroup_);
  north->addWidget(compassBox_, 0, 0, 1, 3);
  north->addWidget(hostNorthBox_, 1, 0, 1, 3);
  north->addWidget(northLabel_, 2, 0);
  north->addWidget(northEdit_, 2, 1);
  north->addWidget(northUnit_, 2, 2);

  for (QGroupBox* g : {shadowsGroup_, sunGroup_, animationGroup_, northGroup_}) stack->addWidget(g);

  connect(castShadowsBox_, &QCheckBox::toggled, this, &MiscTab::castShadowsToggleSlot);
  connect(minAltitudeEdit_, &QLineEdit::editingFinished, this, &MiscTab::minAltToCastShadowLEEditingFinishedSlot);
  connect(drawSunBox_, &QCheckBox::toggled, this, &MiscTab::drawSunPosToggleSlot);
  connect(radiusEdit_, &QLineEdit::editingFinished, this, &MiscTab::sunRadLEEditingFinishedSlot);
  connect(distanceEdit_, &QLineEdit::editingFinished, this, &MiscTab::sunDistLEEditingFinishedSlot);
  connect(delayEdit_, &QLineEdit::editingFinished, this, &MiscTab::delayLEEditingFinishedSlot);
  connect(compassBox_, &QCheckBox::toggled, this, &MiscTab::displayCompassCBToggleSlot);
  connect(hostNorthBox_, &QCheckBox::toggled, this, &MiscTab::useKRVNNorthCBToggleSlot);
  connect(northEdit_, &QLineEdit::editingFinished, this, &MiscTab::northAngleLEEditingFinishedSlot);

  retranslate();
  setFixedSize(sizeHint());
}

void MiscTab::showValues() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  minAltitudeEdit_->setText(shown(v->minShadowAltitude() / angleFactor()));
  radiusEdit_->setText(shown(v->sunSymbolRadius() / lengthFactor()));
  distanceEdit_->setText(shown(v->sunSymbolDistance() / lengthFactor()));
  delayEdit_->setText(QString::number(v->frameDelay()));
  const float north = hostNorthBox_->isChecked() ? v->hostNorthAngle() : v->northAngle();
  northEdit_->setText(shown(north / angleFactor()));
}

void MiscTab::retranslate() {
  shadowsGroup_->setTitle(study::text(149));
  castShadowsBox_->setText(study::text(248));
  minAltitudeLabel_->setText(study::label(149));
  sunGroup_->setTitle(study::text(268));
  drawSunBox_->setText(study::text(150));
  radiusLabel_->setText(study::label(269));
  distanceLabel_->setText(study::label(270));
  animationGroup_->setTitle(study::text(257));
  delayLabel_->setText(study::label(262));
  delayUnit_->setText(study::text(263));
  northGroup_->setTitle(study::text(264));
  compassBox_->setText(study::text(265));
  hostNorthBox_->setText(study::text(266));
  northLabel_->setText(study::label(267));
  minAltitudeUnit_->setText(angleUnitLabel());
  northUnit_->setText(angleUnitLabel());
  radiusUnit_->setText(lengthUnitLabel());
  distanceUnit_->setText(lengthUnitLabel());
  showValues();
}

void MiscTab::castShadowsToggleSlot(bool on) {
  if (GraphicsPanel* v = study::view()) v->enableShadowsSlot(on);
  repaintView();
}

void MiscTab::minAltToCastShadowLEEditingFinishedSlot() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  v->setMinShadowAltitude(static_cast<float>(minAltitudeEdit_->text().toFloat() * angleFactor()));
  minAltitudeEdit_->setText(shown(v->minShadowAltitude() / angleFactor()));
  repaintView();
}

void MiscTab::drawSunPosToggleSlot(bool on) {
  GraphicsPanel* v = study::view();
  if (!v) return;
  v->setShowSunTrajectory(on);
  repaintView();
}

void MiscTab::sunRadLEEditingFinishedSlot() {
  if (GraphicsPanel* v = study::view()) v->setSunSymbolRadius(static_cast<float>(radiusEdit_->text().toDouble() * lengthFactor()));
  repaintView();
}

void MiscTab::sunDistLEEditingFinishedSlot() {
  if (GraphicsPanel* v = study::view())
    v->setSunSymbolDistance(static_cast<float>(distanceEdit_->text().toDouble() * lengthFactor()));
  repaintView();
}

void MiscTab::delayLEEditingFinishedSlot() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  v->setFrameDelay(delayEdit_->text().toInt());
  delayEdit_->setText(QString::number(v->frameDelay()));
  repaintView();
}

void MiscTab::displayCompassCBToggleSlot(bool on) {
  if (GraphicsPanel* v = study::view()) v->setShowCompass(on);
  repaintView();
}

void MiscTab::useKRVNNorthCBToggleSlot(bool on) {
  northLabel_->setEnabled(!on);
  northEdit_->setEnabled(!on);
  if (GraphicsPanel* v = study::view()) {
    northEdit_->setText(shown((on ? v->hostNorthAngle() : v->northAngle()) / angleFactor()));
    v->setUseHostNorth(on);
  }
  repaintView();
}

void MiscTab::northAngleLEEditingFinishedSlot() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  v->setNorthAngle(static_cast<float>(northEdit_->text().toDouble() * angleFactor()));
  northEdit_->setText(shown(v->northAngle() / angleFactor()));
  repaintView();
}

}  // namespace lumbrix

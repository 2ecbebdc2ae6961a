#include "lumbrix/ui/lights_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <vector>

#include "lumbrix/ui/light_settings_panel.h"
#include "lumbrix/ui/page_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kSunLight = 1;
constexpr int kKeyLight = 2;

// Cells of the radio buttons around the compass, in code order.
constexpr int kPositionCells[8][2] = {{0, 2}, {0, 4}, {2, 4}, {4, 4}, {4, 2}, {4, 0}, {2, 0}, {0, 0}};

// The dimmed light's new intensity into the view, the lights into GL, and
// a repaint once the events already queued (the rest of a drag) are done.
void storeIntensity(void (GraphicsPanel::*setter)(int), int value) {
  GraphicsPanel* view = pageView();
  if (!view) return;
  (view->*setter)(value);
  view->updateLights();
  QCoreApplication::processEvents();
  if ((view = pageView())) view->update();
}

}  // namespace

QString LightsPage::positionImage(int code) {
  static const char* const kImages[8] = {"EarthT.png",  "EarthTR.png", "EarthR.png", "EarthBR.png",
                                         "EarthB.png", "EarthBL.png", "EarthL.png", "EarthTL.png"};
  return QString::fromLatin1(kImages[code >= 0 && code < 8 ? code : TR]);
}

LightsPage::LightsPage(QWidget* parent) : QWidget(parent) {
  GraphicsPanel* view = pageView();
  auto viewLight = [view](int i) { return viewHasLights(view) ? view->light(i) : LMX::Light(); };

  std::vector<LMX::Light> userLights;
  for (int i = GraphicsPanel::firstUserLight(); i < GraphicsPanel::lightCount(); ++i) userLights.push_back(viewLight(i));
  lightSettingsPanel_ = new LightSettingsPanel(userLights, this);

  // Sun light.
  sunCB_ = new QCheckBox(pageText(49));
  sunCB_->setChecked(viewLight(kSunLight).isOn());
  connect(sunCB_, &QCheckBox::toggled, this, &LightsPage::sunLightOnCBToggleSlot);
  buildIntensity(sunLabel_, sunSB_, sunSlider_, view ? view->sunIntensity() : 0);
  connect(sunSB_, &QSpinBox::valueChanged, this, &LightsPage::sunLtIntensityChangedSlot);
  sunGroup_ = new QGroupBox(pageText(241));
  auto* sunGrid = new QGridLayout(sunGroup_);
  sunGrid->addWidget(sunCB_, 0, 0);
  sunGrid->addWidget(sunLabel_, 1, 0);
  sunGrid->addWidget(sunSB_, 1, 1);
  sunGrid->addWidget(sunSlider_, 2, 0, 1, 2);

  // Key light.
  keyCB_ = new QCheckBox(pageText(49));
  keyCB_->setChecked(viewLight(kKeyLight).isOn());
  connect(keyCB_, &QCheckBox::toggled, this, &LightsPage::keyLightOnCBToggleSlot);
  buildIntensity(keyLabel_, keySB_, keySlider_, view ? view->keyLightIntensity() : 0);
  connect(keySB_, &QSpinBox::valueChanged, this, &LightsPage::keyLtIntensityChangedSlot);

  for (QRadioButton*& button : positionRBs_) {
    button = new QRadioButton;
    connect(button, &QRadioButton::toggled, this, &LightsPage::keyLightPosChangedSlot);
  }
  compassTB_ = new QToolButton;
  compassTB_->setIcon(pageIcon(positionImage(TR)));
  compassTB_->setIconSize(QSize(48, 48));
  compassTB_->setStyleSheet(QStringLiteral("border : 0px"));
  connect(compassTB_, &QToolButton::clicked, this, &LightsPage::keyLightPosImageClickedSlot);
  // A code the view cannot place (outside 0 to 7) is shown, and stored
  // back by the radio button's slot, as TR.
  const int code = view ? view->keyLightPosition() : TR;
  positionRBs_[static_cast<size_t>(code >= 0 && code < 8 ? code : TR)]->setChecked(true);
  positionGroup_ = new QButtonGroup(this);
  for (int i = 0; i < 8; ++i) positionGroup_->addButton(positionRBs_[static_cast<size_t>(i)], i);
  positionGroup_->setExclusive(true);

  positionFrame_ = new QFrame;
  positionFrame_->setFrameStyle(QFrame::NoFrame);
  positionFrame_->setFixedSize(80, 80);
  auto* compassGrid = new QGridLayout(positionFrame_);
  compassGrid->setSpacing(0);
  compassGrid->setContentsMargins(0, 0, 0, 0);
  compassGrid->addWidget(compassTB_, 1, 1, 3, 3);
  for (int i = 0; i < 8; ++i)
    compassGrid->addWidget(positionRBs_[static_cast<size_t>(i)], kPositionCells[i][0], kPositionCells[i][1]);

  keyGroup_ = new QGroupBox(pageText(177));
  auto* keyGrid = new QGridLayout(keyGroup_);
  keyGrid->addWidget(keyCB_, 0, 0, 1, 2);
  keyGrid->addWidget(keyLabel_, 1, 0);
  keyGrid->addWidget(keySB_, 1, 1);
  keyGrid->addWidget(keySlider_, 2, 0, 1, 2);
  keyGrid->addWidget(positionFrame_, 0, 3, 3, 1);

  // Global ambient light.
  buildIntensity(ambientLabel_, ambientSB_, ambientSlider_, view ? view->ambientIntensity() : 0);
  connect(ambientSB_, &QSpinBox::valueChanged, this, &LightsPage::globalAmbLightIntensityChangedSlot);
  ambientGroup_ = new QGroupBox(pageText(245));
  auto* ambientGrid = new QGridLayout(ambientGroup_);
  ambientGrid->addWidget(ambientLabel_, 0, 0);
  ambientGrid->addWidget(ambientSB_, 0, 1);
  ambientGrid->addWidget(ambientSlider_, 1, 0, 1, 2);

  // Filler light.
  buildIntensity(fillerLabel_, fillerSB_, fillerSlider_, view ? view->fillerIntensity() : 0);
  connect(fillerSB_, &QSpinBox::valueChanged, this, &LightsPage::fillerLightIntensityChangedSlot);
  fillerGroup_ = new QGroupBox(pageText(246));
  auto* fillerGrid = new QGridLayout(fillerGroup_);
  fillerGrid->addWidget(fillerLabel_, 0, 0);
  fillerGrid->addWidget(fillerSB_, 0, 1);
  fillerGrid->addWidget(fillerSlider_, 1, 0, 1, 2);

  auto* outer = new QGroupBox(pageText(181));
  auto* outerGrid = new QGridLayout(outer);
  outerGrid->addWidget(fillerGroup_, 0, 0);
  outerGrid->addWidget(ambientGroup_, 0, 1);
  outerGrid->addWidget(sunGroup_, 1, 0);
  outerGrid->addWidget(keyGroup_, 1, 1);
  outerGrid->addWidget(lightSettingsPanel_, 2, 0, 1, 2);
  auto* pageGrid = new QGridLayout(this);
  pageGrid->addWidget(outer, 0, 0);
  setFixedSize(sizeHint());

  // The view's sun and key lights take the switches' states.
  sunLightOnCBToggleSlot();
  keyLightOnCBToggleSlot();
}

void LightsPage::buildIntensity(QLabel*& label, QSpinBox*& spin, QSlider*& slider, int value) {
  label = new QLabel(pageLabel(178));
  label->setAlignment(Qt::AlignRight);
  spin = new QSpinBox;
  spin->setFixedWidth(50);
  spin->setRange(0, 100);
  spin->setSingleStep(1);
  spin->setValue(value);
  slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 100);
  slider->setSingleStep(1);
  slider->setValue(value);
  connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
}

void LightsPage::switchLight(int index, bool on) {
  GraphicsPanel* view = pageView();
  if (!viewHasLights(view)) return;
  LMX::Light light = view->light(index);
  light.setOn(on);
  view->setLight(index, light);
  view->updateLights();
  view->update();
}

void LightsPage::sunLightOnCBToggleSlot() { switchLight(kSunLight, sunCB_->isChecked()); }

void LightsPage::keyLightOnCBToggleSlot() { switchLight(kKeyLight, keyCB_->isChecked()); }

void LightsPage::sunLtIntensityChangedSlot() { storeIntensity(&GraphicsPanel::setSunIntensity, sunSB_->value()); }

void LightsPage::keyLtIntensityChangedSlot() {
  storeIntensity(&GraphicsPanel::setKeyLightIntensity, keySB_->value());
}

void LightsPage::globalAmbLightIntensityChangedSlot() {
  storeIntensity(&GraphicsPanel::setAmbientIntensity, ambientSB_->value());
}

void LightsPage::fillerLightIntensityChangedSlot() {
  storeIntensity(&GraphicsPanel::setFillerIntensity, fillerSB_->value());
}

void LightsPage::keyLightPosChangedSlot() {
  GraphicsPanel* view = pageView();
  for (int code = 0; code < 8; ++code) {
    if (!positionRBs_[static_cast<size_t>(code)]->isChecked()) continue;
    if (view) view->setKeyLightPosition(code);
    compassTB_->setIcon(pageIcon(positionImage(code)));
    break;
  }
  if (!view) return;
  view->updateLights();
  view->update();
}

void LightsPage::keyLightPosImageClickedSlot() {
  GraphicsPanel* view = pageView();
  const int code = view ? view->keyLightPosition() : TR;
  const int next = code >= 0 && code < 8 ? (code + 1) % 8 : TR;
  positionRBs_[static_cast<size_t>(next)]->setChecked(true);
}

}  // namespace lumbrix

#include "lumbrix/ui/light_settings_panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "lumbrix/ui/page_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kRowHeight = 25;
constexpr int kWideColumn = 60;

int colourPart(float v) { return std::clamp(static_cast<int>(v * 255), 0, 255); }

QColor toQColor(const LMX::Color& c) { return QColor(colourPart(c.r), colourPart(c.g), colourPart(c.b), 255); }

void styleCellLabel(QLabel* label) {
  label->setAlignment(Qt::AlignHCenter);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Button);
  label->setFrameStyle(QFrame::StyledPanel);
}

QString rowNumberText(size_t row) { return QStringLiteral("<b>") + QString::number(row + 1) + QStringLiteral("</b>"); }

}  // namespace

LightSettingsPanel::LightSettingsPanel(std::vector<LMX::Light> lights, QWidget* parent)
    : QWidget(parent), lights_(std::move(lights)) {
  savedLights_ = lights_;
  buildHeaderLabels();
  buildOnOffButtons();
  buildNameEdits();
  buildColourButtons();
  buildPositionEdits();
  buildLightTable();

  markerCB_ = new QCheckBox(pageText(45), this);
  markerCB_->setChecked(true);
  connect(markerCB_, &QCheckBox::toggled, this, &LightSettingsPanel::applySlot);

  // Kept for the table's reset to the view's default lights; no place in
  // the layout offers it.
  restoreButton_ = new QPushButton(pageText(46), this);
  connect(restoreButton_, &QPushButton::clicked, this, &LightSettingsPanel::restoreDefaultSlot);
  restoreButton_->hide();

  layout_ = new QGridLayout(this);
  layout_->addWidget(lightsGroup_, 0, 0, 1, 4);
  layout_->addWidget(markerCB_, 1, 0);
  setWindowTitle(pageText(47));
  setFixedSize(sizeHint());
}

void LightSettingsPanel::buildHeaderLabels() {
  for (size_t i = 0; i < lights_.size(); ++i) {
    auto* label = new QLabel(rowNumberText(i));
    label->setFixedSize(20, kRowHeight);
    styleCellLabel(label);
    rowLabels_.push_back(label);
  }
  for (int column = 0; column < 7; ++column) {
    auto* label = new QLabel;
    label->setFixedHeight(kRowHeight);
    if (column == 2 || column >= 4) label->setFixedWidth(kWideColumn);
    styleCellLabel(label);
    headers_.push_back(label);
  }
  setHeaderTexts();
}

void LightSettingsPanel::setHeaderTexts() {
  static constexpr int kMessages[7] = {56, 49, 51, 52, 53, 54, 55};
  for (size_t column = 0; column < headers_.size(); ++column) {
    QString text = QStringLiteral("<b>") + pageText(kMessages[column]) + QStringLiteral("</b>");
    if (column >= 4) text += QLatin1Char(' ') + pageLengthUnitLabel();
    headers_[column]->setText(text);
  }
}

void LightSettingsPanel::buildOnOffButtons() {
  for (const LMX::Light& light : lights_) {
    auto* button = new QPushButton;
    button->setCheckable(true);
    button->setFixedSize(25, 25);
    button->setIconSize(QSize(15, 15));
    button->setStyleSheet(colourStyleSheet(QColor(Qt::white)));
    button->setChecked(light.isOn());
    button->setIcon(pageIcon(light.isOn() ? QStringLiteral("lighton.png") : QStringLiteral("lightoff.png")));
    // Connected only now: building the table runs no slot.
    connect(button, &QPushButton::toggled, this, &LightSettingsPanel::lightOnOffClickedSlot);
    onOffButtons_.push_back(button);
  }
}

void LightSettingsPanel::buildNameEdits() {
  for (const LMX::Light& light : lights_) {
    auto* edit = new QLineEdit(QString::fromStdString(light.name()));
    edit->setFixedHeight(kRowHeight);
    edit->setFixedWidth(kWideColumn);
    nameEdits_.push_back(edit);
  }
}

void LightSettingsPanel::buildColourButtons() {
  for (const LMX::Light& light : lights_) {
    auto* button = new QPushButton;
    button->setFixedSize(20, 20);
    button->setStyleSheet(colourStyleSheet(toQColor(light.diffuse())));
    connect(button, &QPushButton::clicked, this, &LightSettingsPanel::setLightColSlot);
    colourButtons_.push_back(button);
  }
}

void LightSettingsPanel::buildPositionEdits() {
  const double factor = pageLengthFactor();
  auto build = [&](std::vector<QLineEdit*>& edits, auto coordinate) {
    for (const LMX::Light& light : lights_) {
      auto* edit = new QLineEdit;
      edit->setValidator(new QDoubleValidator(edit));
      edit->setFixedHeight(kRowHeight);
      edit->setFixedWidth(kWideColumn);
      edit->setText(pageNumber(coordinate(light.position()) / factor));
      connect(edit, &QLineEdit::editingFinished, this, &LightSettingsPanel::applySlot);
      edits.push_back(edit);
    }
  };
  build(xEdits_, [](const LMX::Vector4Df& p) { return p.x; });
  build(yEdits_, [](const LMX::Vector4Df& p) { return p.y; });
  build(zEdits_, [](const LMX::Vector4Df& p) { return p.z; });
}

void LightSettingsPanel::buildLightTable() {
  for (size_t i = 0; i < lights_.size(); ++i) {
    auto* cell = new QLabel;
    cell->setBackgroundRole(QPalette::Base);
    cell->setFrameStyle(QFrame::StyledPanel);
    cell->setAlignment(Qt::AlignHCenter);
    cell->setAutoFillBackground(true);
    cell->setFixedHeight(kRowHeight);
    colourCells_.push_back(cell);
  }
  lightsGroup_ = new QGroupBox(pageText(57), this);
  auto* grid = new QGridLayout(lightsGroup_);
  grid->setSpacing(0);
  for (int column = 0; column < 7; ++column) grid->addWidget(headers_[static_cast<size_t>(column)], 0, column);
  for (size_t i = 0; i < lights_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grid->addWidget(rowLabels_[i], row, 0);
    grid->addWidget(onOffButtons_[i], row, 1);
    grid->addWidget(nameEdits_[i], row, 2);
    grid->addWidget(colourCells_[i], row, 3);
    grid->addWidget(colourButtons_[i], row, 3);
    grid->setAlignment(colourButtons_[i], Qt::AlignHCenter);
    grid->addWidget(xEdits_[i], row, 4);
    grid->addWidget(yEdits_[i], row, 5);
    grid->addWidget(zEdits_[i], row, 6);
  }
  lightsGroup_->setFixedHeight((static_cast<int>(lights_.size()) + 1) * kRowHeight);
}

void LightSettingsPanel::showLight(size_t row) {
  const LMX::Light& light = lights_[row];
  QPushButton* onOff = onOffButtons_[row];
  const bool blocked = onOff->blockSignals(true);
  onOff->setChecked(light.isOn());
  onOff->blockSignals(blocked);
  onOff->setIcon(pageIcon(light.isOn() ? QStringLiteral("lightOn.png") : QStringLiteral("lightOff.png")));
  nameEdits_[row]->setText(QString::fromStdString(light.name()));
  colourButtons_[row]->setStyleSheet(colourStyleSheet(toQColor(light.diffuse())));
  const double factor = pageLengthFactor();
  const LMX::Vector4Df& p = light.position();
  xEdits_[row]->setText(pageNumber(p.x / factor));
  yEdits_[row]->setText(pageNumber(p.y / factor));
  zEdits_[row]->setText(pageNumber(p.z / factor));
}

void LightSettingsPanel::applySlot() {
  GraphicsPanel* view = pageView();
  if (!viewHasLights(view)) view = nullptr;
  const double factor = pageLengthFactor();
  for (size_t i = 0; i < lights_.size(); ++i) {
    LMX::Light& light = lights_[i];
    const std::string name = nameEdits_[i]->text().toStdString();
    light.setName(name.data(), static_cast<int32_t>(name.size()));
    // Text that is no number counts as 0.
    const auto x = static_cast<float>(xEdits_[i]->text().toDouble() * factor);
    const auto y = static_cast<float>(yEdits_[i]->text().toDouble() * factor);
    const auto z = static_cast<float>(zEdits_[i]->text().toDouble() * factor);
    light.setPosition(LMX::Vector4Df(x, y, z, 1.0f));
    if (view) view->setLight(GraphicsPanel::firstUserLight() + static_cast<int>(i), light);
  }
  if (!view) return;
  view->updateLights();
  view->setShowLightMarkers(markerCB_->isChecked());
  view->update();
}

void LightSettingsPanel::lightOnOffClickedSlot() {
  for (size_t i = 0; i < lights_.size(); ++i) {
    const bool on = onOffButtons_[i]->isChecked();
    onOffButtons_[i]->setIcon(pageIcon(on ? QStringLiteral("lightOn.png") : QStringLiteral("lightOff.png")));
    lights_[i].setOn(on);
  }
  applySlot();
}

void LightSettingsPanel::setLightColSlot() {
  // The clicked colour button holds the focus; a call from elsewhere finds
  // none of them focused and only applies.
  QWidget* focused = focusWidget();
  for (size_t i = 0; i < lights_.size(); ++i) {
    if (colourButtons_[i] != focused) continue;
    const QColor old = toQColor(lights_[i].diffuse());
    QColor chosen = QColorDialog::getColor(old, pageDialogParent(), QString(), QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid()) chosen = old;  // cancelled
    lights_[i].setDiffuse(LMX::Color(static_cast<float>(chosen.red()) / 255.0f,
                                     static_cast<float>(chosen.green()) / 255.0f,
                                     static_cast<float>(chosen.blue()) / 255.0f, 1.0f));
    colourButtons_[i]->setStyleSheet(colourStyleSheet(chosen));
  }
  applySlot();
}

void LightSettingsPanel::restoreDefaultSlot() {
  GraphicsPanel* view = pageView();
  if (view) {
    view->restoreDefaultLights();
    lights_.clear();
    for (int i = GraphicsPanel::firstUserLight(); i < GraphicsPanel::lightCount(); ++i) lights_.push_back(view->light(i));
    // The table keeps its rows: a view with other lights than were given
    // at construction fills what it has.
    lights_.resize(onOffButtons_.size());
  }
  for (size_t i = 0; i < lights_.size(); ++i) showLight(i);
  lightOnOffClickedSlot();
  setLightColSlot();
  applySlot();
}

void LightSettingsPanel::okSlot() {
  savedLights_ = lights_;
  applySlot();
  close();
}

void LightSettingsPanel::cancelSlot() {
  lights_ = savedLights_;
  // The edits are read by the apply: they show the saved lights first, or
  // the names and positions typed since would win over them.
  for (size_t i = 0; i < lights_.size(); ++i) showLight(i);
  applySlot();
  close();
}

void LightSettingsPanel::retranslate() {
  markerCB_->setText(pageText(45));
  restoreButton_->setText(pageText(46));
  setWindowTitle(pageText(47));
  for (size_t i = 0; i < rowLabels_.size(); ++i) rowLabels_[i]->setText(rowNumberText(i));
  setHeaderTexts();
  lightsGroup_->setTitle(pageText(57));
}

}  // namespace lumbrix

#include "lumbrix/sunstudy/results_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/instance_list.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

// Degrees, minutes and seconds of an angle, the seconds rounded only when
// their remainder is positive, with the carries of a rounded 60.
long degreeDigits(double x) {
  long d = static_cast<long>(x);
  const float mf = static_cast<float>((x - static_cast<double>(d)) * 60.0);
  long m = static_cast<long>(mf);
  const float sf = (mf - static_cast<float>(m)) * 60.0f;
  long s = static_cast<long>(sf);
  if (sf - static_cast<float>(s) >= 0.5f) ++s;
  if (s == 60) {
    s = 0;
    ++m;
  } else if (s == -60) {
    s = 0;
    --m;
  }
  if (m == 60) {
    m = 0;
    ++d;
  } else if (m == -60) {
    m = 0;
    --d;
  }
  return (d * 100 + m) * 100 + s;
}

// A sun event's clock hours brought into the day: a sun that rises before
// midnight or sets after it still names a time of this day.
QTime eventTime(double hours) {
  double h = std::fmod(hours, 24.0);
  if (h < 0) h += 24.0;
  const ClockTime t = hoursToClockTime(h);
  return QTime(static_cast<int>(t.hour() % 24), static_cast<int>(t.minute() % 60), static_cast<int>(t.second() % 60));
}

QTimeEdit* resultTime(const QString& format, QWidget* parent) {
  auto* e = new QTimeEdit(QTime::currentTime(), parent);
  e->setLocale(QLocale::c());
  e->setDisplayFormat(format);
  e->setReadOnly(true);
  e->setButtonSymbols(QAbstractSpinBox::NoButtons);
  e->setFrame(false);
  return e;
}

QRadioButton* sizeRadio(int message, int points, QWidget* parent) {
  auto* r = new QRadioButton(study::text(message), parent);
  QFont f(QStringLiteral("Courier"), points);
  f.setWeight(QFont::Bold);
  r->setFont(f);
  return r;
}


}  // namespace

QTime hoursToTime(double x) {
  int h = static_cast<int>(x);
  const float mf = static_cast<float>((x - h) * 60.0);
  int m = static_cast<int>(mf);
  const float sf = (mf - static_cast<float>(m)) * 60.0f;
  int s = static_cast<int>(sf);
  if (sf - static_cast<float>(s) >= 0.5f) ++s;
  if (s == 60) {
    s = 0;
    ++m;
  }
  if (m == 60) {
    m = 0;
    ++h;
  }
  return QTime(h, m, s, 0);
}

QString formatAltitude(double x) {
  const long v = degreeDigits(x);
  if (v < 0) return QStringLiteral("-") + QString::number(std::labs(v)).rightJustified(6, QLatin1Char('0'));
  return QString::number(v).rightJustified(7, QLatin1Char('0'));
}

QString formatAzimuth(double x) {
  return QString::number(degreeDigits(normalizeDegrees(x))).rightJustified(7, QLatin1Char('0'));
}

// ---- the tab ---------------------------------------------------------------------------------

ResultsTab::ResultsTab(ShadowStudyResultsDlg* parent) : QWidget(parent), dialog_(parent) {
  displayResultsCheck = new QCheckBox(study::text(308), this);
  displayResultsCheck->setStatusTip(study::tip(308));
  displayResultsCheck->setChecked(true);
  connect(displayResultsCheck, &QCheckBox::toggled, this, &ResultsTab::displayResultsCBToggleSlot);

  textSizeGroup = new QGroupBox(study::text(351), this);
  textSizeGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  size10Radio = sizeRadio(347, 10, textSizeGroup);
  size12Radio = sizeRadio(348, 12, textSizeGroup);
  size16Radio = sizeRadio(349, 16, textSizeGroup);
  size20Radio = sizeRadio(350, 20, textSizeGroup);
  size12Radio->setChecked(true);
  textSizeButtons = new QButtonGroup(this);
  auto* sizes = new QHBoxLayout(textSizeGroup);
  for (QRadioButton* r : {size10Radio, size12Radio, size16Radio, size20Radio}) {
    textSizeButtons->addButton(r);
    sizes->addWidget(r);
    connect(r, &QRadioButton::toggled, this, &ResultsTab::changeResultsTextSizeSlot);
  }
  textSizeGroup->hide();

  expandButton = new QToolButton(this);
  expandButton->setToolTip(study::tip(352));
  expandButton->setIcon(QIcon(study::supportPath(QStringLiteral("images/expand.png"))));
  expandButton->setCheckable(true);
  connect(expandButton, &QToolButton::toggled, this, &ResultsTab::toggleResultsTextSizeUISlot);

  auto* left = new QGroupBox(this);
  left->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  auto* right = new QGroupBox(this);
  right->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

  instanceLabel = new QLabel(study::label(127), left);
  resultsCombo = new QComboBox(left);
  connect(resultsCombo, &QComboBox::currentIndexChanged, this, &ResultsTab::instanceComboChangedSlot);
  noonLabel = new QLabel(study::label(123), right);
  noonTime = resultTime(QStringLiteral("hh:mm AP"), right);
  noonTime->setBackgroundRole(QPalette::Window);
  apparentRadio = new QRadioButton(study::text(124), right);
  apparentRadio->setChecked(true);
  trueRadio = new QRadioButton(study::text(71), right);
  apparentTrueButtons = new QButtonGroup(this);
  apparentTrueButtons->addButton(apparentRadio);
  apparentTrueButtons->addButton(trueRadio);
  // A switch of the exclusive pair toggles both buttons: acted on once,
  // when a button becomes checked.
  for (QRadioButton* r : {apparentRadio, trueRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) apparent_trueToggleSlot();
    });
  sunriseLabel = new QLabel(study::label(125), right);
  sunriseTime = resultTime(QStringLiteral("hh:mm AP"), right);
  sunsetLabel = new QLabel(study::label(126), right);
  sunsetTime = resultTime(QStringLiteral("hh:mm AP"), right);
  altitudeLabel = new QLabel(study::label(128), left);
  altitudeField = new QLineEdit(left);
  altitudeField->setInputMask(QStringLiteral("#99\u00b0 99' 99\";0"));
  altitudeField->setReadOnly(true);
  altitudeField->setFrame(false);
  azimuthLabel = new QLabel(study::label(129), left);
  azimuthField = new QLineEdit(left);
  azimuthField->setInputMask(QStringLiteral("999\u00b0 99' 99\";0"));
  azimuthField->setReadOnly(true);
  azimuthField->setFrame(false);
  azimuthField->setText(QStringLiteral("0000000"));
  noteLabel = new QLabel(study::text(130), left);
  dstLabel = new QLabel(study::label(148), right);
  dstTime = resultTime(QStringLiteral("hh:mm"), right);
  dstStateLabel = new QLabel(QStringLiteral(" (") + study::text(49) + QStringLiteral(")"), right);

  auto* leftGrid = new QGridLayout(left);
  leftGrid->addWidget(instanceLabel, 0, 0);
  leftGrid->addWidget(resultsCombo, 0, 1);
  leftGrid->addWidget(altitudeLabel, 1, 0);
  leftGrid->addWidget(altitudeField, 1, 1);
  leftGrid->addWidget(azimuthLabel, 2, 0);
  leftGrid->addWidget(azimuthField, 2, 1);
  leftGrid->addWidget(noteLabel, 3, 0, 1, 2);
  auto* rightGrid = new QGridLayout(right);
  rightGrid->addWidget(apparentRadio, 0, 0);
  rightGrid->addWidget(trueRadio, 0, 1, 1, 2);
  rightGrid->addWidget(sunriseLabel, 1, 0);
  rightGrid->addWidget(sunriseTime, 1, 1, 1, 2);
  rightGrid->addWidget(sunsetLabel, 2, 0);
  rightGrid->addWidget(sunsetTime, 2, 1, 1, 2);
  rightGrid->addWidget(noonLabel, 3, 0);
  rightGrid->addWidget(noonTime, 3, 1, 1, 2);
  rightGrid->addWidget(dstLabel, 4, 0);
  rightGrid->addWidget(dstTime, 4, 1);
  rightGrid->addWidget(dstStateLabel, 4, 2);

  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->addWidget(displayResultsCheck, 0, 0);
  grid->addWidget(expandButton, 0, 1);
  grid->addWidget(textSizeGroup, 1, 0, 1, 2);
  grid->addWidget(left, 2, 0);
  grid->addWidget(right, 2, 1);
}

void ResultsTab::displayResultsCBToggleSlot(bool on) {
  if (GraphicsPanel* v = study::view()) {
    v->setShowResults(on);
    v->update();
  }
}

void ResultsTab::toggleResultsTextSizeUISlot(bool on) {
  expandButton->setIcon(
      QIcon(study::supportPath(on ? QStringLiteral("images/collapse.png") : QStringLiteral("images/expand.png"))));
  textSizeGroup->setVisible(on);
}

void ResultsTab::changeResultsTextSizeSlot() {
  int size = 12;
  if (size10Radio->isChecked())
    size = 10;
  else if (size12Radio->isChecked())
    size = 12;
  else if (size16Radio->isChecked())
    size = 16;
  else if (size20Radio->isChecked())
    size = 20;
  GraphicsPanel* v = study::view();
  if (!v) return;
  QFont f = v->resultsFont();
  f.setPointSize(size);
  v->setResultsFont(f);
  v->update();
}

void ResultsTab::apparent_trueToggleSlot() {
  if (!study::view()) return;
  study::changeSettings([this](SunStudySettings& s) {
    if (apparentRadio->isChecked())
      s.setApparent(1);
    else if (trueRadio->isChecked())
      s.setApparent(0);
  });
  if (ShadowStudySettingsPanel* p = shadowStudyPanel()) p->applyFieldValues();
  dialog_->refreshResults();
}

void ResultsTab::instanceComboChangedSlot(int i) {
  dialog_->refreshResults();
  if (GraphicsPanel* v = study::view()) v->setSunInfoDirty(true);
  if (MainWindowInterface* mw = study::mainWindow()) mw->selectInstance(i);
}

// ---- the window ------------------------------------------------------------------------------

ShadowStudyResultsDlg::ShadowStudyResultsDlg(QWidget* parent) : QDialog(parent) {
  resultsTab_ = new ResultsTab(this);
  resultsTab_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  tabs_ = new QTabWidget(this);
  tabs_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  tabs_->addTab(resultsTab_, study::text(131));
  closeButton_ = new QPushButton(study::text(44), this);
  connect(closeButton_, &QPushButton::clicked, this, &ShadowStudyResultsDlg::closeSlot);
  buttonBox_ = new QDialogButtonBox(this);
  buttonBox_->addButton(closeButton_, QDialogButtonBox::NoRole);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(tabs_);
  layout->addWidget(buttonBox_);
  setWindowTitle(study::text(132));
  setWindowIcon(QIcon(study::supportPath(QStringLiteral("images/results.png"))));
  setFixedWidth(sizeHint().width());
  setFixedHeight(sizeHint().height());
}

void ShadowStudyResultsDlg::closeSlot() { close(); }

void ShadowStudyResultsDlg::updateInstanceCombo() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  QComboBox* combo = resultsTab_->resultsCombo;
  const QSignalBlocker blocker(combo);
  fillStudyInstanceCombo(combo, v->sunStudySettings(), calculator_);
  if (ShadowStudySettingsPanel* p = shadowStudyPanel()) p->applyFieldValues();
}

SunPosition ShadowStudyResultsDlg::positionAt(SunStudySettings s, const QTime& t) {
  s.setTime(ClockTime(static_cast<uint32_t>(t.hour()), static_cast<uint32_t>(t.minute()),
                      static_cast<uint32_t>(t.second())));
  calculator_.setSettings(s);
  calculator_.computeSunPosition();
  return calculator_.position();
}

void ShadowStudyResultsDlg::computeInstancePositions() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  v->updateDaySunPositions();
  const SunStudySettings s = v->sunStudySettings();
  // The day's events of the study's own instant, should no instance be listed.
  calculator_.setSettings(s);
  calculator_.computeSunPosition();
  const QComboBox* combo = resultsTab_->resultsCombo;
  const int c = combo->count();
  const int instances = c >= 4 ? c - 3 : 0;
  std::vector<SunPosition> positions;
  positions.reserve(static_cast<size_t>(instances) + 3);
  for (int i = 0; i < instances; ++i) {
    const QTime t = parseInstanceText(combo->itemText(i));
    positions.push_back(t.isValid() ? positionAt(s, t) : SunPosition());
  }
  // Each event from the last position computed, as the list has it.
  positions.push_back(positionAt(s, eventTime(calculator_.position().sunrise())));
  positions.push_back(positionAt(s, eventTime(calculator_.position().solarNoon())));
  positions.push_back(positionAt(s, eventTime(calculator_.position().sunset())));
  instancePositions_ = std::move(positions);
}

void ShadowStudyResultsDlg::refreshResults() {
  computeInstancePositions();
  GraphicsPanel* v = study::view();
  if (instancePositions_.empty() || !v) return;
  const int last = static_cast<int>(instancePositions_.size()) - 1;
  const int i = std::clamp(currentInstance(), 0, last);
  currentPosition_ = instancePositions_[static_cast<size_t>(i)];
  ResultsTab* t = resultsTab_;
  // A time out of the day leaves a field as it was.
  auto show = [](QTimeEdit* e, const QTime& q) {
    if (q.isValid()) e->setTime(q);
  };
  show(t->noonTime, hoursToTime(currentPosition_.solarNoon()));
  show(t->sunriseTime, hoursToTime(currentPosition_.sunrise()));
  show(t->sunsetTime, hoursToTime(currentPosition_.sunset()));
  const SunStudySettings& s = v->sunStudySettings();
  show(t->dstTime, QTime(s.dstHours(), s.dstMinutes(), 0));
  t->dstStateLabel->setText(QStringLiteral(" (") + study::text(s.daylightSaving() == 1 ? 49 : 50) +
                            QStringLiteral(")"));
  t->altitudeField->setText(formatAltitude(currentPosition_.altitude()));
  t->azimuthField->setText(formatAzimuth(currentPosition_.azimuth()));
  MainWindowInterface* mw = study::mainWindow();
  if (!mw) return;
  if (mw->shadowsAction()->isChecked()) {
    bool enabled = true;
    if (s.frequency() == 5) {
      const ClockTime c = s.time();
      const QTime at(static_cast<int>(c.hour()), static_cast<int>(c.minute()), static_cast<int>(c.second()));
      const QTime r = hoursToTime(currentPosition_.sunrise()), e = hoursToTime(currentPosition_.sunset());
      enabled = r <= at && at <= e;
    }
    v->setShadowsEnabled(enabled);
  }
  v->updateSunPositionSlot();
  v->update();
}

int ShadowStudyResultsDlg::instanceCount() const {
  const int c = resultsTab_->resultsCombo->count();
  return c >= 4 ? c - 3 : 0;
}

void ShadowStudyResultsDlg::setCurrentInstance(int i) { resultsTab_->resultsCombo->setCurrentIndex(i); }
int ShadowStudyResultsDlg::currentInstance() const { return resultsTab_->resultsCombo->currentIndex(); }
QString ShadowStudyResultsDlg::currentInstanceText() const { return resultsTab_->resultsCombo->currentText(); }

void ShadowStudyResultsDlg::syncWithView() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  const int points = v->resultsFont().pointSize();
  QRadioButton* r = resultsTab_->size12Radio;
  if (points == 10) r = resultsTab_->size10Radio;
  if (points == 16) r = resultsTab_->size16Radio;
  if (points == 20) r = resultsTab_->size20Radio;
  r->setChecked(true);
  resultsTab_->displayResultsCheck->setChecked(v->showResults());
}

void ShadowStudyResultsDlg::retranslate() {
  tabs_->setTabText(0, study::text(131));
  closeButton_->setText(study::text(44));
  setWindowTitle(study::text(132));
}

}  // namespace lumbrix

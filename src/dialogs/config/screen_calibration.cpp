#include "dialogs/config/screen_calibration.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cmath>

#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "platform/qt_text.h"

namespace krvn {

using platform::Cp1252ToQString;

namespace {

QString Msg(int n) { return Cp1252ToQString(msg_get(n)); }

std::string RealText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

TScreenCalibration::TScreenCalibration(const ScreenCalibrationRecord& rec, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScreenCalibration"));
  setWindowTitle(Msg(4453));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Msg(4454) + Msg(4455), this), 0, 0, 1, 4);
  area_ = new QWidget(this);
  area_->setMinimumSize(300, 300);
  area_->setAttribute(Qt::WA_TransparentForMouseEvents);
  grid->addWidget(area_, 1, 0, 1, 4);
  auto* units = new QGroupBox(Msg(4456), this);
  auto* unitsRow = new QHBoxLayout(units);
  UnitsGroup = new QButtonGroup(this);
  auto* inches = new QRadioButton(Msg(4457), units);
  auto* mm = new QRadioButton(Msg(4458), units);
  UnitsGroup->addButton(inches, 0);
  UnitsGroup->addButton(mm, 1);
  unitsRow->addWidget(inches);
  unitsRow->addWidget(mm);
  (rec.Units == 1 ? mm : inches)->setChecked(true);
  grid->addWidget(units, 2, 0, 2, 1);
  grid->addWidget(new QLabel(Msg(4459), this), 2, 1);
  EditHeight = new QLineEdit(Cp1252ToQString(RealText(rec.CalLineHeight)), this);
  grid->addWidget(EditHeight, 2, 2);
  heightUnit_ = new QLabel(this);
  grid->addWidget(heightUnit_, 2, 3);
  grid->addWidget(new QLabel(Msg(4460), this), 3, 1);
  EditWidth = new QLineEdit(Cp1252ToQString(RealText(rec.CalLineWidth)), this);
  grid->addWidget(EditWidth, 3, 2);
  widthUnit_ = new QLabel(this);
  grid->addWidget(widthUnit_, 3, 3);
  auto* ok = new QPushButton(Msg(3728), this);
  auto* cancel = new QPushButton(Msg(3729), this);
  grid->addWidget(ok, 4, 2);
  grid->addWidget(cancel, 4, 3);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(UnitsGroup, &QButtonGroup::idClicked, this, [this](int) { ShowUnitNames(); });
  connect(EditWidth, &QLineEdit::textChanged, this, [this] { ShowUnitNames(); });
  connect(EditHeight, &QLineEdit::textChanged, this, [this] { ShowUnitNames(); });
  ShowUnitNames();
}

uint8_t TScreenCalibration::Units() const { return UnitsGroup->checkedId() == 1 ? 1 : 0; }

void TScreenCalibration::ShowUnitNames() {
  const QString name = Msg(Units() == 1 ? 4458 : 4457);
  widthUnit_->setText(name);
  heightUnit_->setText(name);
}

void TScreenCalibration::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  const QRect free = area_->geometry();
  QPainter p(this);
  p.setPen(QPen(Qt::black, 1));
  const int cx = free.center().x(), cy = free.center().y();
  const int top = free.top() + 10, bottom = free.bottom() - 10;
  const int half = (bottom - top) / 2;
  p.drawLine(cx, top, cx, bottom);
  p.drawLine(cx - half, cy, cx + half, cy);
  p.drawEllipse(QRect(cx - half, cy - half, 2 * half, 2 * half));
  // Logical hundredths of an inch, as the system measures its screen.
  const double perInchX = logicalDpiX(), perInchY = logicalDpiY();
  widthUnits_ = static_cast<int>(std::lround(2.0 * half * 100.0 / perInchX));
  heightUnits_ = static_cast<int>(std::lround((bottom - top) * 100.0 / perInchY));
}

void TScreenCalibration::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return done(1);
  if (event->key() == Qt::Key_Escape) return done(2);
  QDialog::keyPressEvent(event);
}

void TScreenCalibration::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return done(1);
  if (event->button() == Qt::RightButton) return done(2);
  QDialog::mouseReleaseEvent(event);
}

void ApplyCalibrationAnswer(ScreenCalibrationRecord& rec, bool confirmed, uint8_t units, const std::string& width,
                            const std::string& height, int widthUnits, int heightUnits) {
  if (!confirmed) {
    rec.Calibrated = false;
    return;
  }
  rec.Calibrated = true;
  rec.Units = units;
  rec.CalLineWidth = cvstrlldef(width, 1);
  rec.CalLineHeight = cvstrlldef(height, 1);
  rec.CalLineWidthPixels = widthUnits;
  rec.CalLineHeightPixels = heightUnits;
}

bool ScreenCalibrate(ScreenCalibrationRecord& rec) {
  TScreenCalibration dlg(rec);
  dlg.setWindowState(Qt::WindowMaximized);
  const bool confirmed = dlg.exec() == 1;
  dlg.grab();  // the line lengths come from painting
  ApplyCalibrationAnswer(rec, confirmed, dlg.Units(), platform::QStringToCp1252(dlg.EditWidth->text()),
                         platform::QStringToCp1252(dlg.EditHeight->text()), dlg.LineWidthUnits(),
                         dlg.LineHeightUnits());
  return confirmed;
}

}  // namespace krvn

#include "pan_zoom_rotate_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "angle_time.h"
#include "plugin_config.h"
#include "plugin_state.h"

namespace lumbrix {

PanZoomRotateWidget::PanZoomRotateWidget(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint) {
  setMouseTracking(true);
  setFixedSize(controlSize_, controlSize_);
  repeat_.setInterval(kRepeatMs);
  connect(&repeat_, &QTimer::timeout, this, &PanZoomRotateWidget::repeatHeld);
  retitle();
}

PanZoomRotateWidget::~PanZoomRotateWidget() = default;

QSize PanZoomRotateWidget::sizeHint() const { return {controlSize_, controlSize_}; }

void PanZoomRotateWidget::retitle() {
  if (PluginConfig* config = state().config; config && config->messageCount() > 0)
    setWindowTitle(config->message(284).text());
}

float PanZoomRotateWidget::cursorAngle(QPointF pos) const {
  const double c = controlSize_ * 0.5;
  return static_cast<float>(radToDeg(std::atan2(-(pos.y() - c), pos.x() - c)));
}

int PanZoomRotateWidget::partAt(QPointF pos) const {
  const double c = controlSize_ * 0.5;
  const double dx = pos.x() - c;
  const double dy = pos.y() - c;
  const float r = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  const float a = cursorAngle(pos);
  if (r > innerRadius_ && r < outerRadius_) {
    if (a > 135 || a < -135) return 1;
    if (a > -45 && a < 45) return 2;
    if (a > 45 && a < 135) return 3;
    if (a > -135 && a < -45) return 4;
    return 0;
  }
  if (r < 6) return 5;
  if (r <= innerRadius_) return 6;
  return 0;
}

void PanZoomRotateWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  e->accept();
  setFocus(Qt::MouseFocusReason);
  pzrButton_ = partAt(e->position());
  if (pzrButton_ == 6) {
    const float a = cursorAngle(e->position());
    lastAngle_ = a < 0 ? a + 360.0f : a;
  }
  if (pzrButton_ == 0) return;
  Q_EMIT pzrButtonPressEventSignal(pzrButton_, pzrKey_, 0);
  repeat_.start();
}

void PanZoomRotateWidget::repeatHeld() {
  if (pzrButton_ == 0) {
    repeat_.stop();
    return;
  }
  Q_EMIT pzrButtonPressEventSignal(pzrButton_, pzrKey_, 0);
}

void PanZoomRotateWidget::endHold(bool emitRelease) {
  repeat_.stop();
  const bool held = pzrButton_ != 0;
  pzrButton_ = 0;
  if (emitRelease || held) Q_EMIT pzrButtonReleaseEventSignal();
}

void PanZoomRotateWidget::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  endHold(true);
}

void PanZoomRotateWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (pzrButton_ != 6) return;
  float a = cursorAngle(e->position());
  if (a >= -180.0f && a <= 0.0f)
    a += 360.0f;
  else if (a < 0.0f || a > 180.0f)
    a = 0.0f;
  const float d = lastAngle_ - a;
  if (std::fabs(d) <= 300.0f) {
    if (d > 0)
      Q_EMIT pzrButtonPressEventSignal(6, pzrKey_, 1);
    else if (d < 0)
      Q_EMIT pzrButtonPressEventSignal(6, pzrKey_, 2);
  }
  lastAngle_ = a;
}

void PanZoomRotateWidget::keyPressEvent(QKeyEvent* e) {
  e->accept();
  switch (e->key()) {
    case Qt::Key_Shift: pzrKey_ = 3; break;
    case Qt::Key_Control: pzrKey_ = 1; break;
    case Qt::Key_Alt: pzrKey_ = 2; break;
    default: pzrKey_ = 0; break;
  }
}

void PanZoomRotateWidget::keyReleaseEvent(QKeyEvent* e) {
  e->accept();
  pzrKey_ = 0;
}

void PanZoomRotateWidget::enterEvent(QEnterEvent* e) { e->accept(); }
void PanZoomRotateWidget::leaveEvent(QEvent* e) { e->accept(); }

bool PanZoomRotateWidget::event(QEvent* e) {
  // Another window taking the mouse or the activation means no release will
  // come: the hold ends here.
  if ((e->type() == QEvent::UngrabMouse || e->type() == QEvent::WindowDeactivate) && pzrButton_ != 0)
    endHold(true);
  return QWidget::event(e);
}

void PanZoomRotateWidget::hideEvent(QHideEvent* e) {
  if (pzrButton_ != 0) endHold(true);
  QWidget::hideEvent(e);
}

void PanZoomRotateWidget::resizeEvent(QResizeEvent* e) {
  const int d = std::min(width(), height());
  setMask(QRegion(width() / 2 - d / 2, height() / 2 - d / 2, d, d, QRegion::Ellipse));
  QWidget::resizeEvent(e);
}

void PanZoomRotateWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int hw = width() / 2;
  const int hh = height() / 2;
  p.translate(hw, hh);
  p.fillRect(QRect(QPoint(-hw - 10, -hh - 10), QPoint(controlSize_ - hw - 1, controlSize_ - hh - 1)), Qt::white);
  if (const PluginConfig* config = state().config) {
    const QPixmap gradient(
        resolveNoCase(config->rootDir().path(), QStringLiteral("Lumbrix/Support Files/Images/gradient.png")));
    if (!gradient.isNull())
      p.drawPixmap(QRect(QPoint(-hw - 2, -hh - 2), QPoint(controlSize_ - hw + 1, controlSize_ - hh + 1)), gradient);
  }
  QPen pen(QColor(75, 75, 75));
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCosmetic(true);
  pen.setWidth(4);
  p.setPen(pen);
  p.drawEllipse(QPoint(0, 0), outerRadius_, outerRadius_);
  pen.setWidth(2);
  p.setPen(pen);
  for (int turn = 0; turn < 4; ++turn) {
    p.save();
    p.rotate(90.0 * turn);
    p.translate(0, 6 - outerRadius_);
    const QPoint head[] = {{-5, 7}, {0, 0}, {5, 7}};
    p.drawPolyline(head, 3);
    p.restore();
  }
  p.drawEllipse(QRect(20 - hw, 20 - hh, controlSize_ - 40, controlSize_ - 40));
  pen.setWidth(1);
  p.setPen(pen);
  const double c45 = std::cos(kPi / 4);
  for (int sx : {1, -1})
    for (int sy : {1, -1})
      p.drawLine(static_cast<int>(sx * c45 * innerRadius_), static_cast<int>(sy * c45 * innerRadius_),
                 static_cast<int>(sx * c45 * outerRadius_), static_cast<int>(sy * c45 * outerRadius_));
  pen.setWidth(2);
  p.setPen(pen);
  p.drawEllipse(QPoint(0, 0), centreRadius_, centreRadius_);
}

}  // namespace lumbrix

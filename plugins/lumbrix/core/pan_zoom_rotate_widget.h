// The small round on-screen control in the view's corner: four arrow
// sectors, a zoom ring and a centre button. It moves no camera itself; it
// turns presses, turns on the zoom ring and held modifier keys into signals
// the view carries out.
#pragma once

#include <QTimer>
#include <QWidget>

namespace lumbrix {

class PanZoomRotateWidget : public QWidget {
  Q_OBJECT

 public:
  // How often a held part repeats its signal.
  static constexpr int kRepeatMs = 30;

  explicit PanZoomRotateWidget(QWidget* parent = nullptr);
  ~PanZoomRotateWidget() override;

  QSize sizeHint() const override;
  void retitle();

  // The part at a widget position: 1 left, 2 right, 3 top, 4 bottom arrow,
  // 5 centre, 6 zoom ring, 0 none.
  int partAt(QPointF pos) const;
  int pzrButton() const { return pzrButton_; }
  int pzrKey() const { return pzrKey_; }

 Q_SIGNALS:
  void pzrButtonPressEventSignal(int pzrButton, int pzrKey, int pzrZoomStripRotationCode);
  void pzrButtonReleaseEventSignal();

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void repeatHeld();
  void endHold(bool emitRelease);
  float cursorAngle(QPointF pos) const;

  int pzrButton_ = 0;
  int pzrKey_ = 0;
  int controlSize_ = 100;
  int outerRadius_ = 49;
  int innerRadius_ = 30;
  int centreRadius_ = 12;
  float lastAngle_ = 0.0f;
  // A held part repeats on this timer rather than on a loop over pending
  // events: a lost release cannot hang the control, and the rate does not
  // follow the processor.
  QTimer repeat_;
};

}  // namespace lumbrix

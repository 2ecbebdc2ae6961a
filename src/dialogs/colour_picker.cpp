#include "dialogs/colour_picker.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/messages.h"
#include "dialogs/small_controls.h"
#include "platform/qt_text.h"
#include "styles/colours/colour_conversion.h"

namespace krvn {

namespace {

constexpr int32_t kMsgHsvGroup = 6538;
constexpr int32_t kMsgOk = 6548;
constexpr int32_t kMsgCancel = 6549;
constexpr int32_t kMsgCaption = 6556;
constexpr int32_t kWheelSize = 256;

QString Text(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QColor ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
uint32_t Rgb(int r, int g, int b) { return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16); }

void Swatch(QLabel* l, uint32_t c) {
  QPalette p = l->palette();
  p.setColor(QPalette::Window, ToQColor(c));
  l->setPalette(p);
}

// Sets a bar without its change handler running.
void Quiet(QSlider* bar, int v) {
  const bool was = bar->blockSignals(true);
  bar->setValue(v);
  bar->blockSignals(was);
}

}  // namespace

class HueSaturationWheelView : public QWidget {
 public:
  explicit HueSaturationWheelView(TFormHSV* owner) : QWidget(owner), owner_(owner) {
    setFixedSize(kWheelSize, kWheelSize);
  }
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t value = 255;
  bool marker = true;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, HueSaturationWheel(height(), hue, saturation, value, palette().color(QPalette::Button), marker));
  }
  void mousePressEvent(QMouseEvent* e) override {
    dragging_ = true;
    marker = false;
    owner_->WheelPick(int32_t(e->position().x()), int32_t(e->position().y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (dragging_) owner_->WheelPick(int32_t(e->position().x()), int32_t(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    dragging_ = false;
    marker = true;
    update();
  }

 private:
  TFormHSV* owner_;
  bool dragging_ = false;
};

TFormHSV::TFormHSV(QWidget* parent) : TConfirmCancelDialog(parent) {
  setWindowTitle(Text(kMsgCaption).isEmpty() ? QString("Color Picker") : Text(kMsgCaption));
  setModal(true);
  ImageHS = new HueSaturationWheelView(this);
  auto bar = [this](int max) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(0, max);
    return s;
  };
  auto edit = [this] {
    auto* e = new QLineEdit(this);
    e->setMaxLength(4);
    return e;
  };
  TrackBarHue = bar(360);
  TrackBarSaturation = bar(255);
  TrackBarValue = bar(255);
  TrackBarRed = bar(255);
  TrackBarGreen = bar(255);
  TrackBarBlue = bar(255);
  EditHue = edit();
  EditSaturation = edit();
  EditBrightness = edit();
  EditRed = edit();
  EditGreen = edit();
  EditBlue = edit();
  LabelHueValue = new QLabel(this);
  ImageRGB = new QLabel(this);
  OrigImageRGB = new QLabel(this);
  for (QLabel* l : {ImageRGB, OrigImageRGB}) {
    l->setAutoFillBackground(true);
    l->setMinimumSize(60, 30);
  }
  PanelEyeDropper = new QPushButton(this);
  PanelEyeDropper->setToolTip("Select color from screen image");
  BtnOK = new QPushButton(Text(kMsgOk), this);
  BtnCancel = new QPushButton(Text(kMsgCancel), this);

  auto* grid = new QGridLayout;
  int row = 0;
  for (auto [b, e] : {std::pair{TrackBarHue, EditHue}, {TrackBarSaturation, EditSaturation},
                      {TrackBarValue, EditBrightness}, {TrackBarRed, EditRed}, {TrackBarGreen, EditGreen},
                      {TrackBarBlue, EditBlue}}) {
    grid->addWidget(b, row, 0);
    grid->addWidget(e, row, 1);
    ++row;
  }
  grid->addWidget(LabelHueValue, row, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(ImageHS);
  top->addLayout(grid);
  auto* swatches = new QHBoxLayout;
  swatches->addWidget(OrigImageRGB);
  swatches->addWidget(ImageRGB);
  swatches->addWidget(PanelEyeDropper);
  swatches->addStretch();
  swatches->addWidget(BtnOK);
  swatches->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(swatches);

  RunEyeDropper = &RunScreenEyeDropper;
  for (QSlider* s : {TrackBarHue, TrackBarSaturation, TrackBarValue})
    connect(s, &QSlider::valueChanged, this, [this](int) { TrackBarHSVChange(); });
  for (QSlider* s : {TrackBarRed, TrackBarGreen, TrackBarBlue})
    connect(s, &QSlider::valueChanged, this, [this](int) { TrackBarRGBChange(); });
  for (QLineEdit* e : {EditHue, EditSaturation, EditBrightness, EditRed, EditGreen, EditBlue})
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString&) { EditChange(e); });
  connect(PanelEyeDropper, &QPushButton::clicked, this, [this] { PanelEyeDropperClick(); });
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] {
    if (!wheelDirty_) return;
    wheelDirty_ = false;
    ImageHS->update();
  });
  TrackBarRGBChange();
}

TFormHSV::~TFormHSV() = default;

void TFormHSV::SetStartColour(uint32_t colour) {
  startColour_ = colour & 0xFFFFFF;
  Swatch(OrigImageRGB, startColour_);
  SetColour(startColour_);
  QSlider* bars[6] = {TrackBarHue, TrackBarSaturation, TrackBarValue, TrackBarRed, TrackBarGreen, TrackBarBlue};
  for (int i = 0; i < 6; ++i) shown_[i] = bars[i]->value();
}

void TFormHSV::SetColour(uint32_t colour) {
  Quiet(TrackBarRed, int(colour & 0xFF));
  Quiet(TrackBarGreen, int((colour >> 8) & 0xFF));
  Quiet(TrackBarBlue, int((colour >> 16) & 0xFF));
  TrackBarRGBChange();
}

void TFormHSV::Refresh() {
  auto show = [](QLineEdit* e, int v) {
    if (e->text() != QString::number(v)) e->setText(QString::number(v));
  };
  show(EditSaturation, TrackBarSaturation->value());
  show(EditBrightness, TrackBarValue->value());
  show(EditRed, TrackBarRed->value());
  show(EditGreen, TrackBarGreen->value());
  show(EditBlue, TrackBarBlue->value());
  if (TrackBarSaturation->value() == 0) {
    LabelHueValue->setText(Text(kMsgNoHue));
    show(EditHue, 0);
  } else {
    LabelHueValue->setText(QString::number(TrackBarHue->value()));
    show(EditHue, TrackBarHue->value());
  }
  newColour_ = Rgb(TrackBarRed->value(), TrackBarGreen->value(), TrackBarBlue->value());
  Swatch(ImageRGB, newColour_);
  ImageHS->hue = TrackBarHue->value();
  ImageHS->saturation = TrackBarSaturation->value();
  ImageHS->value = TrackBarValue->value();
  wheelDirty_ = true;
}

void TFormHSV::TrackBarHSVChange() {
  if (inHsv_) return;
  inHsv_ = true;
  double h = TrackBarHue->value();
  const double s = TrackBarSaturation->value() / 255.0;
  const double v = TrackBarValue->value() / 255.0;
  if (s == 0.0) h = UndefinedHue();
  double r = 0, g = 0, b = 0;
  // A grey is given no hue above, so the conversion never raises here; the
  // error stays inside this handler should it ever.
  try {
    HSVtoRGB(h, s, v, r, g, b);
  } catch (const EColorError&) {
    r = g = b = v;
  }
  Quiet(TrackBarRed, int(std::lround(255 * r)));
  Quiet(TrackBarGreen, int(std::lround(255 * g)));
  Quiet(TrackBarBlue, int(std::lround(255 * b)));
  Refresh();
  inHsv_ = false;
}

void TFormHSV::TrackBarRGBChange() {
  if (inRgb_) return;
  inRgb_ = true;
  double h = 0, s = 0, v = 0;
  RGBtoHSV(TrackBarRed->value() / 255.0, TrackBarGreen->value() / 255.0, TrackBarBlue->value() / 255.0, h, s, v);
  if (IsNaN(h)) h = 0;
  Quiet(TrackBarHue, int(std::lround(h)));
  Quiet(TrackBarSaturation, int(std::lround(255 * s)));
  Quiet(TrackBarValue, int(std::lround(255 * v)));
  Refresh();
  inRgb_ = false;
}

QSlider* TFormHSV::BarOf(QLineEdit* e) const {
  if (e == EditHue) return TrackBarHue;
  if (e == EditSaturation) return TrackBarSaturation;
  if (e == EditBrightness) return TrackBarValue;
  if (e == EditRed) return TrackBarRed;
  if (e == EditGreen) return TrackBarGreen;
  return TrackBarBlue;
}

int32_t TFormHSV::ShownPosition(QSlider* bar) const {
  const QSlider* bars[6] = {TrackBarHue, TrackBarSaturation, TrackBarValue, TrackBarRed, TrackBarGreen, TrackBarBlue};
  for (int i = 0; i < 6; ++i)
    if (bars[i] == bar) return shown_[i];
  return 0;
}

void TFormHSV::EditChange(QLineEdit* edit) {
  QSlider* bar = BarOf(edit);
  QString digits;
  for (QChar c : edit->text())
    if (c.isDigit()) digits += c;
  int v = digits.isEmpty() ? ShownPosition(bar) : std::min(digits.left(6).toInt(), bar->maximum());
  v = std::clamp(v, 0, bar->maximum());
  edit->setText(QString::number(v));
  edit->setCursorPosition(int(edit->text().size()));
  bar->setValue(v);
}

void TFormHSV::WheelPick(int32_t x, int32_t y) {
  int32_t hue = 0, saturation = 0;
  krvn::WheelPick(ImageHS->height(), x, y, hue, saturation);
  Quiet(TrackBarHue, hue);
  TrackBarSaturation->setValue(saturation);
  TrackBarHSVChange();
  ImageHS->update();
}

void TFormHSV::PanelEyeDropperClick() {
  if (!PanelEyeDropper->isEnabled() || !RunEyeDropper) return;
  PanelEyeDropper->setEnabled(false);
  uint32_t c = newColour_;
  if (RunEyeDropper(c)) SetColour(c);
  PanelEyeDropper->setEnabled(true);
}

void TFormHSV::showEvent(QShowEvent* event) {
  timer_->start();
  BtnOK->setFocus();
  TConfirmCancelDialog::showEvent(event);
}

void TFormHSV::hideEvent(QHideEvent* event) {
  timer_->stop();
  TConfirmCancelDialog::hideEvent(event);
}

bool PickColorHSV(uint32_t& colour) {
  TFormHSV form(QApplication::activeWindow());
  form.SetStartColour(colour);
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok) colour = form.NewColour();
  return ok;
}

// ---- the eye dropper ----------------------------------------------------------------------------

namespace {

// A frameless window over the whole virtual desktop showing a grab of it:
// the pixel under a click is taken from the grab.
class EyeDropperOverlay : public QWidget {
 public:
  EyeDropperOverlay(const QImage& shot, const QRect& desktop) : shot_(shot) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setGeometry(desktop);
    setCursor(Qt::CrossCursor);
  }
  bool picked = false;
  uint32_t colour = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(rect(), shot_);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton && shot_.rect().contains(at)) {
      const QColor c = shot_.pixelColor(at);
      colour = uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
      picked = true;
    }
    close();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) close();
  }

 private:
  QImage shot_;
};

// The application's cursor back as it was, whatever way the pick ends.
class CursorGuard {
 public:
  CursorGuard() { QGuiApplication::setOverrideCursor(Qt::CrossCursor); }
  ~CursorGuard() { QGuiApplication::restoreOverrideCursor(); }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;
};

}  // namespace

bool RunScreenEyeDropper(uint32_t& colour) {
  QRect desktop;
  for (QScreen* s : QGuiApplication::screens()) desktop = desktop.united(s->geometry());
  if (desktop.isEmpty()) return false;
  QImage shot(desktop.size(), QImage::Format_RGB32);
  shot.fill(Qt::black);
  bool grabbed = false;
  {
    QPainter p(&shot);
    for (QScreen* s : QGuiApplication::screens()) {
      const QPixmap part = s->grabWindow(0);
      if (part.isNull()) continue;
      grabbed = true;
      p.drawPixmap(QRect(s->geometry().topLeft() - desktop.topLeft(), s->geometry().size()), part);
    }
  }
  if (!grabbed) return false;
  CursorGuard cursor;
  EyeDropperOverlay overlay(shot, desktop);
  overlay.setAttribute(Qt::WA_ShowModal);
  overlay.show();
  QEventLoop loop;
  QObject::connect(&overlay, &QObject::destroyed, &loop, &QEventLoop::quit);
  overlay.setAttribute(Qt::WA_DeleteOnClose, false);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!overlay.isVisible()) loop.quit();
  });
  poll.start(50);
  loop.exec();
  if (!overlay.picked) return false;
  colour = overlay.colour;
  return true;
}

}  // namespace krvn

#include "controls/colour_picker.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/folders.h"
#include "core/messages.h"
#include "controls/small_controls.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/colours/colour_conversion.h"

namespace krvn {

namespace {

// Captions: the two bar groups, the two colour groups (6538 to 6541), the
// bar names (6542 to 6547) and their short names (6550 to 6555).
constexpr int32_t kMsgHsvGroup = 6538;
constexpr int32_t kMsgHueLabel = 6542;
constexpr int32_t kMsgRedLabel = 6545;
constexpr int32_t kMsgShortH = 6550;
constexpr int32_t kMsgShortR = 6553;
constexpr int32_t kBarWidth = 256;
constexpr int32_t kBarHeight = 15;
constexpr const char* kEyeDropperIcon = "kvEyeDropper";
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

QImage GradientBarImage(GradientBar bar, int32_t width, int32_t height, int32_t h, int32_t s, int32_t v) {
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  for (int32_t i = 0; i < image.width(); ++i) {
    RGBTriple c;
    const uint8_t channel = static_cast<uint8_t>(i & 0xFF);
    switch (bar) {
      case GradientBar::Hue: HSVtoRGBBytes(int32_t(std::lround(360.0 * i / 255.0)), s, v, c); break;
      case GradientBar::Saturation: HSVtoRGBBytes(h, i, v, c); break;
      case GradientBar::Value: HSVtoRGBBytes(h, s, i, c); break;
      case GradientBar::Red: RGBTripleOf(channel, 0, 0, c); break;
      case GradientBar::Green: RGBTripleOf(0, channel, 0, c); break;
      case GradientBar::Blue: RGBTripleOf(0, 0, channel, c); break;
    }
    const QRgb rgb = qRgb(c.red, c.green, c.blue);
    for (int32_t y = 0; y < image.height(); ++y) image.setPixel(i, y, rgb);
  }
  return image;
}

TUpDown::TUpDown(int32_t maximum, QWidget* parent) : QWidget(parent), maximum_(maximum) {
  auto* up = new QToolButton(this);
  auto* down = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    b->setAutoRepeat(true);
    b->setFixedSize(16, 10);
  }
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(up);
  l->addWidget(down);
  connect(up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetPosition(int32_t v) { position_ = std::clamp(v, 0, maximum_); }

void TUpDown::Step(int32_t delta) {
  SetPosition(position_ + delta);
  if (Changed) Changed(position_);
}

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
  auto label = [this] { return new QLabel(this); };
  auto image = [this] {
    auto* l = new QLabel(this);
    l->setScaledContents(true);
    l->setFixedHeight(kBarHeight);
    return l;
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
  LabelHueValue = label();
  LabelSaturationValue = label();
  LabelValueValue = label();
  LabelRedValue = label();
  LabelGreenValue = label();
  LabelBlueValue = label();
  ImageHue = image();
  ImageSaturation = image();
  ImageValue = image();
  ImageRed = image();
  ImageGreen = image();
  ImageBlue = image();
  UpDownHue = new TUpDown(360, this);
  UpDownSaturation = new TUpDown(255, this);
  UpDownBrightness = new TUpDown(255, this);
  UpDownRed = new TUpDown(255, this);
  UpDownGreen = new TUpDown(255, this);
  UpDownBlue = new TUpDown(255, this);
  ImageRGB = new QLabel(this);
  OrigImageRGB = new QLabel(this);
  for (QLabel* l : {ImageRGB, OrigImageRGB}) {
    l->setAutoFillBackground(true);
    l->setMinimumSize(60, 30);
  }
  PanelEyeDropper = new QPushButton(this);
  PanelEyeDropper->setToolTip("Select color from screen image");
  {
    // Appended in place: GCC 12 warns of a bounds overrun on the temporary a
    // concatenation would move from.
    std::string file = kEyeDropperIcon;
    file += ".png";
    const QString icon = QString::fromStdString(platform::ToNativePath(PathInFolder(PATH_BMP, file)));
    if (QFileInfo::exists(icon)) PanelEyeDropper->setIcon(QIcon(icon));
  }
  BtnOK = new QPushButton(Text(kMsgOk), this);
  BtnCancel = new QPushButton(Text(kMsgCancel), this);

  // One row per bar: its name, the minimum, the bar over its gradient, the
  // maximum, the value, the short name, the edit and its up-down buttons.
  struct Row {
    int32_t name;
    int32_t shortName;
    QSlider* bar;
    QLabel* image;
    QLabel* value;
    QLineEdit* edit;
    TUpDown* upDown;
  };
  const Row rows[6] = {
      {kMsgHueLabel, kMsgShortH, TrackBarHue, ImageHue, LabelHueValue, EditHue, UpDownHue},
      {kMsgHueLabel + 1, kMsgShortH + 1, TrackBarSaturation, ImageSaturation, LabelSaturationValue, EditSaturation,
       UpDownSaturation},
      {kMsgHueLabel + 2, kMsgShortH + 2, TrackBarValue, ImageValue, LabelValueValue, EditBrightness,
       UpDownBrightness},
      {kMsgRedLabel, kMsgShortR, TrackBarRed, ImageRed, LabelRedValue, EditRed, UpDownRed},
      {kMsgRedLabel + 1, kMsgShortR + 1, TrackBarGreen, ImageGreen, LabelGreenValue, EditGreen, UpDownGreen},
      {kMsgRedLabel + 2, kMsgShortR + 2, TrackBarBlue, ImageBlue, LabelBlueValue, EditBlue, UpDownBlue},
  };
  QGridLayout* grids[2] = {new QGridLayout, new QGridLayout};
  for (int i = 0; i < 6; ++i) {
    const Row& r = rows[i];
    QGridLayout* g = grids[i / 3];
    const int at = 2 * (i % 3);
    LabelMin[i] = label();
    LabelMax[i] = label();
    g->addWidget(new QLabel(Text(r.name), this), at, 0, 2, 1);
    g->addWidget(LabelMin[i], at, 1, 2, 1);
    g->addWidget(r.bar, at, 2);
    g->addWidget(r.image, at + 1, 2);
    g->addWidget(LabelMax[i], at, 3, 2, 1);
    g->addWidget(r.value, at, 4, 2, 1);
    g->addWidget(new QLabel(Text(r.shortName), this), at, 5, 2, 1);
    g->addWidget(r.edit, at, 6, 2, 1);
    g->addWidget(r.upDown, at, 7, 2, 1);
    QSlider* target = r.bar;
    r.upDown->Changed = [target](int32_t v) { target->setValue(v); };
  }
  auto group = [this](int32_t caption, QLayout* inner) {
    auto* box = new QGroupBox(Text(caption), this);
    box->setLayout(inner);
    return box;
  };
  auto* bars = new QVBoxLayout;
  bars->addWidget(group(kMsgHsvGroup, grids[0]));
  bars->addWidget(group(kMsgHsvGroup + 1, grids[1]));
  auto* top = new QHBoxLayout;
  top->addWidget(ImageHS);
  top->addLayout(bars);
  auto single = [](QWidget* w) {
    auto* l = new QVBoxLayout;
    l->addWidget(w);
    return l;
  };
  auto* swatches = new QHBoxLayout;
  swatches->addWidget(group(kMsgHsvGroup + 2, single(OrigImageRGB)));
  swatches->addWidget(group(kMsgHsvGroup + 3, single(ImageRGB)));
  swatches->addWidget(PanelEyeDropper);
  swatches->addStretch();
  swatches->addWidget(BtnOK);
  swatches->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(swatches);

  // The pure-channel bars never change.
  ImageRed->setPixmap(QPixmap::fromImage(GradientBarImage(GradientBar::Red, kBarWidth, kBarHeight, 0, 0, 0)));
  ImageGreen->setPixmap(QPixmap::fromImage(GradientBarImage(GradientBar::Green, kBarWidth, kBarHeight, 0, 0, 0)));
  ImageBlue->setPixmap(QPixmap::fromImage(GradientBarImage(GradientBar::Blue, kBarWidth, kBarHeight, 0, 0, 0)));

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
  const std::pair<QLabel*, QSlider*> values[] = {{LabelSaturationValue, TrackBarSaturation},
                                                 {LabelValueValue, TrackBarValue},
                                                 {LabelRedValue, TrackBarRed},
                                                 {LabelGreenValue, TrackBarGreen},
                                                 {LabelBlueValue, TrackBarBlue}};
  for (auto [l, bar] : values) l->setText(QString::number(bar->value()));
  const QSlider* bars[6] = {TrackBarHue, TrackBarSaturation, TrackBarValue, TrackBarRed, TrackBarGreen, TrackBarBlue};
  TUpDown* upDowns[6] = {UpDownHue, UpDownSaturation, UpDownBrightness, UpDownRed, UpDownGreen, UpDownBlue};
  for (int i = 0; i < 6; ++i) {
    LabelMin[i]->setText("0");
    LabelMax[i]->setText(QString::number(bars[i]->maximum()));
    upDowns[i]->SetPosition(bars[i]->value());
  }
  RefreshHsvBars();
  newColour_ = Rgb(TrackBarRed->value(), TrackBarGreen->value(), TrackBarBlue->value());
  Swatch(ImageRGB, newColour_);
  ImageHS->hue = TrackBarHue->value();
  ImageHS->saturation = TrackBarSaturation->value();
  ImageHS->value = TrackBarValue->value();
  wheelDirty_ = true;
}

void TFormHSV::RefreshHsvBars() {
  const int32_t h = TrackBarHue->value(), sat = TrackBarSaturation->value(), v = TrackBarValue->value();
  const std::pair<QLabel*, GradientBar> images[] = {
      {ImageHue, GradientBar::Hue}, {ImageSaturation, GradientBar::Saturation}, {ImageValue, GradientBar::Value}};
  for (auto [l, kind] : images)
    l->setPixmap(QPixmap::fromImage(GradientBarImage(kind, kBarWidth, kBarHeight, h, sat, v)));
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
  // Only a raised panel starts a pick: it stays lowered while one runs.
  if (PanelEyeDropper->isDown() || !PanelEyeDropper->isEnabled() || !RunEyeDropper) return;
  PanelEyeDropper->setEnabled(false);
  PanelEyeDropper->setDown(true);
  uint32_t c = newColour_;
  if (RunEyeDropper(c)) SetColour(c);
  PanelEyeDropper->setEnabled(true);
  PanelEyeDropper->setDown(false);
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

TEyeDropperForm::TEyeDropperForm(const QImage& shot, QWidget* parent) : QWidget(parent), shot_(shot) {
  setObjectName(QStringLiteral("EyeDropperForm"));
  setFixedSize(kSize, kSize);
  setAutoFillBackground(true);
  // The overlay below takes every click and move.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  zoomImage_ = new QLabel(this);
  zoomImage_->setObjectName(QStringLiteral("ImgZoom"));
  zoomImage_->setGeometry(kBlock, kBlock, kSize - 2 * kBlock, kSize - 2 * kBlock);
  zoomImage_->setScaledContents(true);
  zoomImage_->hide();
}

namespace {
uint32_t ColourRef(const QColor& c) {
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}
}  // namespace

void TEyeDropperForm::Follow(const QPoint& at) {
  at_ = at;
  QPoint sample = at;
  if (zoom_) {
    move(at.x() - kSize / 2, at.y() - kSize / 2);
    QImage block(kBlock, kBlock, QImage::Format_RGB32);
    block.fill(Qt::black);
    QPainter p(&block);
    p.drawImage(QPoint(0, 0), shot_, QRect(at.x() - kBlock / 2, at.y() - kBlock / 2, kBlock, kBlock));
    p.end();
    zoomImage_->setPixmap(QPixmap::fromImage(block.scaled(zoomImage_->size())));
    zoomImage_->show();
  } else {
    zoomImage_->hide();
    move(at.x() - kSize + 1, at.y() - kSize + 1);
    sample += QPoint(1, 1);
  }
  const QColor c = shot_.rect().contains(sample) ? shot_.pixelColor(sample) : QColor(Qt::black);
  colour_ = ColourRef(c);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, c);
  setPalette(pal);
  raise();
}

void TEyeDropperForm::ToggleZoom() {
  zoom_ = !zoom_;
  Follow(at_);
}

QImage TEyeDropperForm::ZoomImage() const {
  return zoom_ && !zoomImage_->isHidden() ? zoomImage_->pixmap().toImage() : QImage();
}

namespace {

// A frameless window over the whole virtual desktop showing a grab of it:
// the pixel under a click is taken from the grab.
class EyeDropperOverlay : public QWidget {
 public:
  EyeDropperOverlay(const QImage& shot, const QRect& desktop) : shot_(shot), form_(new TEyeDropperForm(shot, this)) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setGeometry(desktop);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    form_->Follow(mapFromGlobal(QCursor::pos()));
  }
  bool picked = false;
  uint32_t colour = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(rect(), shot_);
  }
  void mouseMoveEvent(QMouseEvent* e) override { form_->Follow(e->position().toPoint()); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && shot_.rect().contains(e->position().toPoint())) {
      // The colour the zoom form holds at the click.
      form_->Follow(e->position().toPoint());
      colour = form_->Colour();
      picked = true;
    }
    close();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) close();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) form_->ToggleZoom();
  }

 private:
  QImage shot_;
  TEyeDropperForm* form_;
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

// The hatch settings dialog of cut faces and its preview worker.
#include "processing3d/section/section_hatch_dialog.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/external_style_lists.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/draw_device.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "display/hatch_patterns.h"

namespace krvn {

namespace {

constexpr int32_t kMsgCaption = -1199, kMsgPattern = -1200, kMsgScale = -1201, kMsgAngle = -1202;
constexpr int32_t kMsgOk = 2654, kMsgCancel = 2655;
constexpr size_t kAngleTextMax = 81;
// The preview shows this many drawing units across its width.
constexpr double kPreviewUnits = 999;
// A family with more lines than this over the preview is drawn as its
// first lines only: the preview stays quick whatever the scale.
constexpr int64_t kPreviewLinesMax = 4000;

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
std::string Text(const QString& s) { return platform::QStringToCp1252(s); }

uint32_t SurfaceBackground() {
  const DrawingSurface* s = ActiveSurface();
  return s ? s->Background() : 0x00FFFFFFu;
}

// The families of a pattern as they are now: the drawing's own, else its
// file. Read here, on the main thread, and handed to the worker by value.
std::vector<HatchLine> PatternFamilies(const std::string& name) {
  if (name.empty()) return {};
  THatchHeader h;
  if (TKVAddrSpace* space = ActiveAddrSpace(); space && FindHatchHeader(space, name, h)) return StoredHatchLines(h);
  return ReadHatchPatternFile(HatchPatternFile("", name));
}

}  // namespace

double HatchAngleParse(const std::string& text) {
  std::string t = text.substr(0, kAngleTextMax);
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '\'' || c == '"' || (c == '-' && i > 0)) {
      if (i > 0 && t[i - 1] == '.') {
        t.erase(i, 1);
        continue;
      }
      t[i] = '.';
      ++i;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      ++i;
      continue;
    }
    platform::Beep(0);
    break;
  }
  double value = 0;
  return Str2Ang(t, true, value) ? value : 0;
}

bool HatchPreviewDraw(const HatchPreviewJob& job, QImage& image, std::stop_token stop) {
  const int32_t w = std::max(job.width, 1), h = std::max(job.height, 1);
  image = QImage(w, h, QImage::Format_RGB32);
  platform::PainterDevice dev(&image);
  dev.FillRect(0, 0, w - 1, h - 1, job.background);
  dev.SetPen(job.rgb, 1, platform::PenCap::Flat, {});
  const double ppu = w / kPreviewUnits;
  const double corners[4][2] = {{0, 0}, {w / ppu, 0}, {0, h / ppu}, {w / ppu, h / ppu}};
  for (const HatchLine& f : job.families) {
    const double a = f.angle + job.angle;
    const double ux = std::cos(a), uy = std::sin(a), vx = -uy, vy = ux;
    // The origin turned with the pattern; the offset in the family's own
    // frame (along, across).
    const point o0 = f.origin, d0 = f.offset;
    const double ca = std::cos(job.angle), sa = std::sin(job.angle);
    const double ox = (o0.x * ca - o0.y * sa) * job.scale, oy = (o0.x * sa + o0.y * ca) * job.scale;
    const double along = d0.x * job.scale, across = d0.y * job.scale;
    if (std::fabs(across) < 1e-9) continue;
    double vmin = 1e300, vmax = -1e300, umin = 1e300, umax = -1e300;
    for (const auto& c : corners) {
      const double px = c[0] - ox, py = c[1] - oy;
      vmin = std::min(vmin, px * vx + py * vy), vmax = std::max(vmax, px * vx + py * vy);
      umin = std::min(umin, px * ux + py * uy), umax = std::max(umax, px * ux + py * uy);
    }
    int64_t k0 = static_cast<int64_t>(std::floor(std::min(vmin, vmax) / across));
    int64_t k1 = static_cast<int64_t>(std::ceil(std::max(vmin, vmax) / across));
    if (k0 > k1) std::swap(k0, k1);
    k1 = std::min(k1, k0 + kPreviewLinesMax);
    double period = 0;
    for (int i = 0; i < f.count && i < kHatchDashes; ++i) period += std::fabs(f.dashes[i]) * job.scale;
    for (int64_t k = k0; k <= k1; ++k) {
      if (stop.stop_requested()) return false;
      const double bx = ox + k * (along * ux + across * vx), by = oy + k * (along * uy + across * vy);
      // The line's range over the image, from its own base point.
      const double t0 = umin - k * along - 1, t1 = umax - k * along + 1;
      auto emit = [&](double s, double e) {
        const platform::DevPoint p[2] = {{static_cast<int32_t>(std::lround((bx + s * ux) * ppu)),
                                static_cast<int32_t>(std::lround((by + s * uy) * ppu))},
                               {static_cast<int32_t>(std::lround((bx + e * ux) * ppu)),
                                static_cast<int32_t>(std::lround((by + e * uy) * ppu))}};
        dev.MoveTo(p[0]);
        dev.PolylineTo(p + 1, 1);
      };
      if (f.count == 0 || period * ppu < 0.5) {
        emit(t0, t1);
        continue;
      }
      double s = std::floor(t0 / period) * period;
      for (int64_t guard = 0; s < t1 && guard < 100000; ++guard) {
        for (int i = 0; i < f.count && i < kHatchDashes && s < t1; ++i) {
          const double len = std::fabs(f.dashes[i]) * job.scale;
          if (f.pens[i]) emit(s, s + len);
          s += len;
        }
      }
    }
  }
  dev.Flush();
  return true;
}

std::atomic<int32_t> THatchPreview::running_{0};

THatchPreview::THatchPreview(TFHatchSettings* dialog, HatchPreviewJob job, int32_t generation) {
  ++running_;
  thread_ = std::jthread([this, dialog, job = std::move(job), generation](std::stop_token stop) mutable {
    Execute(stop, dialog, std::move(job), generation);
  });
}

THatchPreview::~THatchPreview() { Stop(); }

void THatchPreview::Stop() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

int32_t THatchPreview::Running() { return running_.load(); }

void THatchPreview::Execute(std::stop_token stop, TFHatchSettings* dialog, HatchPreviewJob job, int32_t generation) {
  QImage image;
  const bool done = HatchPreviewDraw(job, image, stop);
  // The dialog outlives the worker (it joins it before it goes), so the
  // call is delivered or dropped with the dialog's other events.
  if (!done) image = QImage();
  QMetaObject::invokeMethod(
      dialog, [dialog, generation, image] { dialog->PreviewDone(generation, image); }, Qt::QueuedConnection);
  --running_;
}

THatchPreviewBox::THatchPreviewBox(TFHatchSettings* owner) : QWidget(owner), owner_(owner) {
  setMinimumSize(160, 120);
}

void THatchPreviewBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), platform::ToQColor(SurfaceBackground()));
  const QImage& image = owner_->PreviewImage();
  if (!image.isNull()) p.drawImage(0, 0, image);
}

TFHatchSettings::TFHatchSettings(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("FHatchSettings");
  auto* top = new QGridLayout(this);
  lblPattern = new QLabel(this);
  lblScale = new QLabel(this);
  lblAngle = new QLabel(this);
  CBPattern = new QComboBox(this);
  CBScale = new QComboBox(this);
  CBAngle = new QComboBox(this);
  for (QComboBox* c : {CBPattern, CBScale, CBAngle}) c->setEditable(true);
  PPreview = new QFrame(this);
  PPreview->setFrameShape(QFrame::StyledPanel);
  auto* previewL = new QVBoxLayout(PPreview);
  previewL->setContentsMargins(0, 0, 0, 0);
  PntBPreview = new THatchPreviewBox(this);
  PntBPreview->setParent(PPreview);
  previewL->addWidget(PntBPreview);
  const QColor back = platform::ToQColor(SurfaceBackground());
  QPalette pal = PPreview->palette();
  pal.setColor(QPalette::Window, back);
  PPreview->setPalette(pal);
  PPreview->setAutoFillBackground(true);
  BtnOk = new QPushButton(this);
  BtnCancel = new QPushButton(this);
  top->addWidget(lblPattern, 0, 0);
  top->addWidget(CBPattern, 0, 1);
  top->addWidget(lblScale, 1, 0);
  top->addWidget(CBScale, 1, 1);
  top->addWidget(lblAngle, 2, 0);
  top->addWidget(CBAngle, 2, 1);
  top->addWidget(PPreview, 0, 2, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons, 3, 0, 1, 3);

  std::vector<std::string> names;
  ListHatchPatterns(names, true, ShowExternalHatchPatterns());
  for (const std::string& n : names) CBPattern->addItem(platform::Cp1252ToQString(n));
  const int32_t scales = std::clamp<int32_t>(ValueList3.count, 0, kValueListEntries);
  for (int32_t i = 0; i < scales; ++i) CBScale->addItem(platform::Cp1252ToQString(cvrllst(ValueList3.values[i])));
  const int32_t angles = std::clamp<int32_t>(ValueList1.count, 0, kValueListEntries);
  for (int32_t i = 0; i < angles; ++i)
    CBAngle->addItem(platform::Cp1252ToQString(cvangstx(true, false, ValueList1.values[i])));

  for (QComboBox* c : {CBPattern, CBScale, CBAngle})
    connect(c, &QComboBox::currentTextChanged, this, [this] { CBPatternChange(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });

  SetCaptions();
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fSectnDlg", 1, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFHatchSettings::~TFHatchSettings() {
  if (dpi_) SaveFormPlacement(this, *dpi_);
  preview_.reset();
}

void TFHatchSettings::SetCaptions() {
  setWindowTitle(Msg(kMsgCaption));
  lblPattern->setText(Msg(kMsgPattern));
  lblScale->setText(Msg(kMsgScale));
  lblAngle->setText(Msg(kMsgAngle));
  BtnOk->setText(Msg(kMsgOk));
  BtnCancel->setText(Msg(kMsgCancel));
}

void TFHatchSettings::showEvent(QShowEvent* event) {
  SetCaptions();
  TConfirmCancelDialog::showEvent(event);
}

void TFHatchSettings::Load(const std::string& pattern, double scale, uint32_t colour, double angle) {
  for (QComboBox* c : {CBPattern, CBScale, CBAngle}) c->blockSignals(true);
  const QString wanted = platform::Cp1252ToQString(pattern);
  int found = -1;
  for (int i = 0; i < CBPattern->count() && found < 0; ++i)
    if (CBPattern->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) found = i;
  CBPattern->setCurrentIndex(found);
  if (found < 0) CBPattern->setEditText(wanted);
  CBScale->setEditText(platform::Cp1252ToQString(cvrllst(scale)));
  CBAngle->setEditText(platform::Cp1252ToQString(cvangstx(true, false, angle)));
  colour_ = colour;
  for (QComboBox* c : {CBPattern, CBScale, CBAngle}) c->blockSignals(false);
  CBPatternChange();
}

void TFHatchSettings::Store(std::string& pattern, int32_t maxLength, double& scale, double& angle) const {
  pattern = Text(CBPattern->currentText()).substr(0, static_cast<size_t>(std::max(maxLength, 0)));
  double v = 0;
  // strtorl answers true for a text that is no number.
  if (!strtorl(Text(CBScale->currentText()), v))
    scale = v;
  else
    platform::Beep(0);
  angle = HatchAngleParse(Text(CBAngle->currentText()));
}

void TFHatchSettings::CBPatternChange() {
  const std::string scaleText = Text(CBScale->currentText());
  if (scaleText.empty()) return;
  HatchPreviewJob job;
  job.angle = HatchAngleParse(Text(CBAngle->currentText()));
  if (strtorl(scaleText, job.scale)) {
    platform::Beep(0);
    return;
  }
  // One worker at a time: the running one is stopped and waited for.
  preview_.reset();
  image_ = QImage();
  PntBPreview->update();
  job.width = std::max(PntBPreview->width(), 1);
  job.height = std::max(PntBPreview->height(), 1);
  job.families = PatternFamilies(Text(CBPattern->currentText()));
  job.rgb = ClrDisplayRGB(static_cast<int32_t>(colour_));
  job.background = SurfaceBackground();
  ++generation_;
  previewRunning_ = true;
  preview_ = std::make_unique<THatchPreview>(this, std::move(job), generation_);
}

void TFHatchSettings::PreviewDone(int32_t generation, const QImage& image) {
  if (generation != generation_) return;
  previewRunning_ = false;
  image_ = image;
  PntBPreview->update();
}

void HatchSettingsDialog(std::string& pattern, int32_t maxLength, double& scale, uint32_t colour, double& angle) {
  TFHatchSettings dlg(QApplication::activeWindow());
  dlg.Load(pattern, scale, colour, angle);
  if (dlg.exec() == QDialog::Accepted) dlg.Store(pattern, maxLength, scale, angle);
}

}  // namespace krvn

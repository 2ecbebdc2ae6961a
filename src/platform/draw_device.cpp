#include "platform/draw_device.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include "platform/qt_colour.h"
#include "platform/qt_text.h"

namespace krvn::platform {

namespace {

Qt::PenCapStyle ToQtCap(PenCap cap) {
  switch (cap) {
    case PenCap::Flat: return Qt::FlatCap;
    case PenCap::Square: return Qt::SquareCap;
    case PenCap::Round: break;
  }
  return Qt::RoundCap;
}

constexpr int kDotsPerMeter = 3937;  // 100 dots per inch

}  // namespace

PainterDevice::PainterDevice(QPaintDevice* target, double pixelsPerUnit)
    : target_(target), scale_(pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 1.0) {
  width_ = target_ ? static_cast<int32_t>(target_->width() / scale_) : 0;
  height_ = target_ ? target_->height() : 0;
}

PainterDevice::~PainterDevice() { Flush(); }

int32_t PainterDevice::Width() const { return width_; }
int32_t PainterDevice::Height() const { return static_cast<int32_t>(height_ / scale_); }

QPainter& PainterDevice::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(target_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    if (scale_ != 1.0) painter_->setTransform(QTransform(scale_, 0, 0, -scale_, 0, height_ - 1));
    painter_->setCompositionMode(rop_ == RasterOp::Xor ? QPainter::RasterOp_SourceXorDestination
                                                       : QPainter::CompositionMode_SourceOver);
    painter_->setPen(pen_);
    painter_->setBrush(brush_);
    if (clipped_) SetClip(clip_[0], clip_[1], clip_[2], clip_[3]);
  }
  return *painter_;
}

void PainterDevice::Flush() {
  if (painter_) painter_->end();
  painter_.reset();
}

QPoint PainterDevice::Map(DevPoint p) const {
  return scale_ == 1.0 ? QPoint(p.x, height_ - 1 - p.y) : QPoint(p.x, p.y);
}

void PainterDevice::SetPen(uint32_t rgb, int32_t width, PenCap cap, const std::vector<int32_t>& dashes) {
  const int32_t w = std::max<int32_t>(width, 0);
  QPen pen(ToQColor(rgb));
  pen.setWidth(w <= 1 ? 0 : w);
  pen.setCosmetic(w <= 1);
  pen.setCapStyle(w <= 1 ? Qt::SquareCap : ToQtCap(cap));
  pen.setJoinStyle(Qt::RoundJoin);
  int64_t sum = 0;
  for (int32_t d : dashes) sum += std::max<int32_t>(d, 0);
  if (!dashes.empty() && sum > 0) {
    // Qt counts dash lengths in pen widths; a length of 0 must stay a dot
    // under the cap, which Qt only draws for a positive length.
    const double unit = static_cast<double>(std::max<int32_t>(w, 1));
    QList<qreal> pattern;
    for (int32_t d : dashes) pattern.append(std::max(std::max<int32_t>(d, 0) / unit, 1e-3));
    if (pattern.size() % 2 != 0) pattern.append(pattern);
    pen.setDashPattern(pattern);
  }
  pen_ = pen;
  penThin_ = w <= 1;
  if (painter_) painter_->setPen(pen_);
}

void PainterDevice::SetBrush(uint32_t rgb) {
  brush_ = QBrush(ToQColor(rgb));
  if (painter_) painter_->setBrush(brush_);
}

void PainterDevice::SetRop(RasterOp op) {
  rop_ = op;
  if (painter_)
    painter_->setCompositionMode(op == RasterOp::Xor ? QPainter::RasterOp_SourceXorDestination
                                                     : QPainter::CompositionMode_SourceOver);
}

bool PainterDevice::XorLine(QPoint a, QPoint b) {
  if (!target_ || target_->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(target_);
  // Writing past a shared image would change its other owners' copies too.
  if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32) || !image->isDetached())
    return false;
  int32_t x0 = 0, y0 = 0, x1 = image->width() - 1, y1 = image->height() - 1;
  if (clipped_) {
    const QPoint c0 = Map({clip_[0], clip_[3]});
    const QPoint c1 = Map({clip_[2], clip_[1]});
    x0 = std::max(x0, std::min(c0.x(), c1.x()));
    x1 = std::min(x1, std::max(c0.x(), c1.x()));
    y0 = std::max(y0, std::min(c0.y(), c1.y()));
    y1 = std::min(y1, std::max(c0.y(), c1.y()));
  }
  const uint32_t colour = pen_.color().rgb() & 0xffffffu;
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  // Bresenham, both ends included as the painter's lines include them.
  int32_t x = a.x(), y = a.y();
  const int32_t dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
  const int32_t sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) reinterpret_cast<uint32_t*>(bits + y * stride)[x] ^= colour;
    if (x == b.x() && y == b.y()) break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return true;
}

void PainterDevice::LineTo(DevPoint to) {
  // Thin XOR lines are the rubber bands that follow the mouse: drawn here
  // pixel by pixel, because the painter hands the spans of every longer line
  // to its thread pool, which costs more than the line.
  if (!(rop_ == RasterOp::Xor && penThin_ && pen_.style() == Qt::SolidLine && scale_ == 1.0 &&
        XorLine(Map(current_), Map(to))))
    Painter().drawLine(Map(current_), Map(to));
  current_ = to;
}

void PainterDevice::PolylineTo(const DevPoint* pts, int32_t n) {
  if (!pts || n <= 0) return;
  if (n == 1) {
    LineTo(pts[0]);
    return;
  }
  // One path keeps the joints from being drawn twice, which XOR would undo.
  // The polygon is kept between calls: batches of polylines come often.
  QPolygon& poly = polyline_;
  poly.resize(n + 1);
  poly[0] = Map(current_);
  for (int32_t i = 0; i < n; ++i) poly[i + 1] = Map(pts[i]);
  Painter().drawPolyline(poly);
  current_ = pts[n - 1];
}

void PainterDevice::PolyPolyline(const DevPoint* pts, const int32_t* counts, int32_t runs) {
  if (!pts || !counts) return;
  const DevPoint* p = pts;
  for (int32_t r = 0; r < runs; ++r) {
    const int32_t n = counts[r];
    if (n <= 0) continue;
    MoveTo(p[0]);
    if (n == 1) {
      LineTo(p[0]);
    } else {
      PolylineTo(p + 1, n - 1);
    }
    p += n;
  }
}

void PainterDevice::SetPixel(DevPoint p, uint32_t rgb) {
  QPainter& painter = Painter();
  // A pixel follows the raster operation like every other output, so that
  // an XOR dot drawn twice is gone again.
  painter.fillRect(QRect(Map(p), QSize(1, 1)), ToQColor(rgb));
}

void PainterDevice::FillCircle(DevPoint centre, int32_t radius) {
  QPainter& painter = Painter();
  const int32_t r = std::max<int32_t>(radius, 0);
  // Row by row, every pixel within r + 1/2 of the centre pixel: symmetric
  // about it, and no pixel twice, so that XOR undoes it.
  const int64_t limit = static_cast<int64_t>(r) * r + r;
  for (int32_t dy = -r; dy <= r; ++dy) {
    const int64_t y = static_cast<int64_t>(centre.y) + dy;
    if (y < 0 || y >= Height()) continue;
    const int64_t room = limit - static_cast<int64_t>(dy) * dy;
    int64_t half = static_cast<int64_t>(std::sqrt(static_cast<double>(room)));
    while (half * half > room) --half;
    while ((half + 1) * (half + 1) <= room) ++half;
    const int32_t lo = static_cast<int32_t>(std::max<int64_t>(centre.x - half, -1));
    const int32_t hi = static_cast<int32_t>(std::min<int64_t>(centre.x + half, Width()));
    if (hi < 0 || lo >= Width()) continue;
    const QPoint a = Map({lo, static_cast<int32_t>(y)});
    const QPoint b = Map({hi, static_cast<int32_t>(y)});
    painter.fillRect(QRect(QPoint(std::min(a.x(), b.x()), a.y()), QPoint(std::max(a.x(), b.x()), b.y())), brush_);
  }
}

void PainterDevice::FillRect(int32_t left, int32_t bottom, int32_t right, int32_t top, uint32_t rgb) {
  if (right < left || top < bottom) return;
  QPainter& painter = Painter();
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QPoint a = Map({left, top});
  const QPoint b = Map({right, bottom});
  painter.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                   ToQColor(rgb));
  painter.setCompositionMode(mode);
}

void PainterDevice::FillPolyPolygon(const DevPoint* pts, const int32_t* counts, int32_t polys, bool fill,
                                    bool outline) {
  if (!pts || !counts || polys <= 0 || (!fill && !outline)) return;
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  const DevPoint* p = pts;
  for (int32_t k = 0; k < polys; ++k) {
    const int32_t n = counts[k];
    if (n <= 0) continue;
    QPolygon poly(n);
    for (int32_t i = 0; i < n; ++i) poly[i] = Map(p[i]);
    path.addPolygon(QPolygonF(poly));
    path.closeSubpath();
    p += n;
  }
  QPainter& painter = Painter();
  painter.save();
  painter.setBrush(fill ? brush_ : QBrush(Qt::NoBrush));
  painter.setPen(outline ? pen_ : QPen(Qt::NoPen));
  painter.drawPath(path);
  painter.restore();
}

void PainterDevice::CopyImage(const QImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                              int32_t dy) {
  if (w <= 0 || h <= 0 || src.isNull()) return;
  QPainter& painter = Painter();
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Rows of the source counted from its top, as QImage keeps them.
  const QRect from(sx, src.height() - sy - h, w, h);
  const QPoint at = scale_ == 1.0 ? QPoint(dx, height_ - dy - h) : QPoint(dx, dy + h - 1);
  if (scale_ == 1.0) {
    painter.drawImage(at, src, from);
  } else {
    painter.save();
    painter.resetTransform();
    painter.drawImage(QRectF(dx * scale_, height_ - (dy + h) * scale_, w * scale_, h * scale_), src, from);
    painter.restore();
  }
  painter.setCompositionMode(mode);
}

void PainterDevice::SetClip(int32_t left, int32_t bottom, int32_t right, int32_t top) {
  clipped_ = true;
  clip_[0] = left;
  clip_[1] = bottom;
  clip_[2] = right;
  clip_[3] = top;
  if (!painter_) return;
  const QPoint a = Map({left, top});
  const QPoint b = Map({right, bottom});
  painter_->setClipRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                              QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
}

void PainterDevice::NoClip() {
  clipped_ = false;
  if (painter_) painter_->setClipping(false);
}

bool PainterDevice::PixelsToLogical(int32_t pixels, double& logical) const {
  if (!target_) return false;
  logical = pixels / scale_;
  return true;
}

QImage MakeDeviceImage(int32_t width, int32_t height, uint32_t rgb) {
  QImage image(std::max<int32_t>(width, 1), std::max<int32_t>(height, 1), QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  image.fill(ToQColor(rgb));
  return image;
}

uint32_t DevicePixel(const QImage& image, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
  const QRgb c = image.pixel(x, image.height() - 1 - y);
  return static_cast<uint32_t>(qRed(c)) | (static_cast<uint32_t>(qGreen(c)) << 8) |
         (static_cast<uint32_t>(qBlue(c)) << 16);
}

}  // namespace krvn::platform

namespace krvn::platform {

void PainterDevice::TextOpaque(DevPoint topLeft, const std::string& text, uint32_t textRgb, uint32_t backRgb) {
  // Fonts need the GUI application; a headless run draws no text.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QPainter& painter = Painter();
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QString q = Cp1252ToQString(text);
  const QFontMetrics metrics(painter.font());
  const QRect box(Map(topLeft), QSize(metrics.horizontalAdvance(q), metrics.height()));
  painter.fillRect(box, ToQColor(backRgb));
  painter.setPen(ToQColor(textRgb));
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, q);
  painter.restore();
}

}  // namespace krvn::platform

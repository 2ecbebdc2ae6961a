#include "shell/window_image.h"

#include <algorithm>

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QWidget>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "controls/image_save_dialog.h"
#include "files/drawing_names.h"
#include "display/drawing_surface.h"
#include "platform/draw_device.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

// The drawing's transparency settings: the alpha-blend flag and the alpha
// value (0..255). No default row names them; they take stored bytes of
// Savevar that no row or accessor held, and never move. A new drawing
// leaves both 0: the flag off, the window opaque.
constexpr size_t kSavevarAlphaBlendByte = 2500;
constexpr size_t kSavevarAlphaValueByte = 2501;
// The lowest opacity the transparency command sets; a stored value below
// it (a damaged drawing) must not leave the window all but invisible.
constexpr double kMinOpacity = 0.10;

// The writer's name of the format an extension names; empty when this
// system cannot write it.
QByteArray WriterFormat(const QString& suffix) {
  const QByteArray format = suffix.toLower().toLatin1();
  if (format.isEmpty()) return {};
  return QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray{};
}

}  // namespace

QImage VisibleDrawingImage(DrawingSurface& surface) {
  const int32_t width = surface.Width();
  const int32_t height = surface.Height();
  QImage image = platform::MakeDeviceImage(width, height, surface.Background());
  DevRect r = surface.blast_rect_set ? surface.blast_rect : surface.client;
  // Device rows count up from the bottom; the image's rows down from the top.
  const int32_t left = std::max(r.left, 0);
  const int32_t right = std::min(r.right, width);
  const int32_t low = std::max(std::min(r.top, r.bottom), 0);
  const int32_t high = std::min(std::max(r.top, r.bottom), height);
  if (left >= right || low >= high) return image;
  const QRect part(left, height - high, right - left, high - low);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(part.topLeft(), surface.BackBuffer(), part);
  return image;
}

bool SaveWindowImage(DrawingSurface& surface, const std::string& fileName, const std::string& title,
                     QWidget* parent, const ImageFileAsk& ask) {
  std::string name = fileName;
  if (name.empty() && !ask) {
    // The image save dialog shows the picture and writes it in the format
    // of the chosen name, asking before it replaces a file.
    TImageSaveDialog dialog(parent, VisibleDrawingImage(surface));
    dialog.SetFileName(FileTitleOf(title));
    if (!dialog.Execute()) return false;
    return dialog.SaveImage(true, true);
  }
  if (name.empty()) {
    name = ask(parent, title);
    if (name.empty()) return false;
  }
  QString path = platform::Cp1252ToQString(platform::ToNativePath(name));
  if (QFileInfo(path).fileName().isEmpty()) return false;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".bmp");
  const QByteArray format = WriterFormat(QFileInfo(path).suffix());
  if (format.isEmpty()) return false;

  const QImage image = VisibleDrawingImage(surface);
  // Written beside the target and renamed over it: a failed write leaves an
  // older file of that name as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, format);
  if (!writer.write(image)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

double DrawingWindowOpacity() {
  if (!Savevar.Flag(kSavevarAlphaBlendByte)) return 1.0;
  return std::clamp(Savevar.Get<uint8_t>(kSavevarAlphaValueByte) / 255.0, kMinOpacity, 1.0);
}

uint8_t DrawingAlphaValue() { return Savevar.Get<uint8_t>(kSavevarAlphaValueByte); }
bool DrawingAlphaBlend() { return Savevar.Flag(kSavevarAlphaBlendByte); }

void SetDrawingAlpha(uint8_t alpha) {
  Savevar.Set<uint8_t>(kSavevarAlphaValueByte, alpha);
  Savevar.Set<uint8_t>(kSavevarAlphaBlendByte, alpha != 255 ? 1 : 0);
}

void ApplyWindowTransparency(QWidget* window) {
  if (!window) return;
  const double opacity = DrawingWindowOpacity();
  if (window->isWindow()) {
    window->setWindowOpacity(opacity);
    return;
  }
  // A window inside another has no opacity of its own: its contents are
  // painted through an effect, which costs a copy per paint and is dropped
  // while the window is opaque.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(window->graphicsEffect());
  if (opacity >= 1.0) {
    if (effect) window->setGraphicsEffect(nullptr);
    return;
  }
  if (!effect) {
    effect = new QGraphicsOpacityEffect(window);
    window->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace krvn

// The offscreen OpenGL layer over Qt: QOffscreenSurface, QOpenGLContext
// with a compatibility profile, QOpenGLFramebufferObject.
#include "platform/offscreen_gl.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>
#include <QtOpenGL/QOpenGLFramebufferObject>
#include <QtOpenGL/QOpenGLFunctions_2_1>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

#include <algorithm>

namespace krvn::platform {

struct OffscreenGL::Impl {
  std::unique_ptr<QOffscreenSurface> surface;
  std::unique_ptr<QOpenGLContext> context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  QOpenGLFunctions_2_1* functions = nullptr;
  OffscreenGLFailure failure = OffscreenGLFailure::None;
  int32_t width = 0;
  int32_t height = 0;

  bool MakeFbo(int32_t w, int32_t h) {
    fbo.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(0x8058);  // GL_RGBA8
    auto made = std::make_unique<QOpenGLFramebufferObject>(w, h, format);
    if (!made->isValid() || !made->bind()) return false;
    fbo = std::move(made);
    width = w;
    height = h;
    return true;
  }
};

OffscreenGL::OffscreenGL() : d_(std::make_unique<Impl>()) {}

OffscreenGL::~OffscreenGL() {
  // The framebuffer belongs to the context: it goes while that is current.
  if (d_->context && d_->surface && d_->context->makeCurrent(d_->surface.get())) {
    d_->fbo.reset();
    d_->context->doneCurrent();
  }
  d_->fbo.release();  // a context that cannot be made current took it along
}

bool OffscreenGL::Create(int32_t width, int32_t height) {
  d_->failure = OffscreenGLFailure::None;
  // A surface needs the GUI application (its screen and platform).
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    d_->failure = OffscreenGLFailure::Surface;
    return false;
  }
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);

  d_->surface = std::make_unique<QOffscreenSurface>();
  d_->surface->setFormat(format);
  d_->surface->create();
  if (!d_->surface->isValid()) {
    d_->failure = OffscreenGLFailure::Surface;
    return false;
  }
  d_->context = std::make_unique<QOpenGLContext>();
  d_->context->setFormat(format);
  if (!d_->context->create()) {
    d_->failure = OffscreenGLFailure::Context;
    return false;
  }
  if (!d_->context->makeCurrent(d_->surface.get())) {
    d_->failure = OffscreenGLFailure::MakeCurrent;
    return false;
  }
  d_->functions = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(d_->context.get());
  if (!d_->functions || !d_->functions->initializeOpenGLFunctions()) {
    d_->functions = nullptr;
    d_->failure = OffscreenGLFailure::Functions;
    return false;
  }
  if (!d_->MakeFbo(std::max(1, width), std::max(1, height))) {
    d_->failure = OffscreenGLFailure::Framebuffer;
    return false;
  }
  return true;
}

bool OffscreenGL::Ready() const { return d_->fbo != nullptr && d_->functions != nullptr; }

OffscreenGLFailure OffscreenGL::failure() const { return d_->failure; }

bool OffscreenGL::MakeCurrent() {
  if (!Ready() || !d_->context->makeCurrent(d_->surface.get())) return false;
  return d_->fbo->bind();
}

void OffscreenGL::DoneCurrent() {
  if (d_->context) d_->context->doneCurrent();
}

bool OffscreenGL::Resize(int32_t width, int32_t height) {
  if (!Ready() || !d_->context->makeCurrent(d_->surface.get())) return false;
  if (!d_->MakeFbo(std::max(1, width), std::max(1, height))) {
    d_->failure = OffscreenGLFailure::Framebuffer;
    return false;
  }
  return true;
}

int32_t OffscreenGL::width() const { return d_->width; }
int32_t OffscreenGL::height() const { return d_->height; }
QOpenGLFunctions_2_1* OffscreenGL::gl() const { return Ready() ? d_->functions : nullptr; }

QImage OffscreenGL::ReadBack() const {
  if (!Ready()) return QImage();
  // Flipped: OpenGL keeps the bottom row first, an image the top row.
  return d_->fbo->toImage(true).convertToFormat(QImage::Format_RGB32);
}

bool OffscreenGL::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!Ready()) return false;
  rgba.assign(static_cast<size_t>(d_->width) * static_cast<size_t>(d_->height) * 4, 0);
  d_->functions->glPixelStorei(0x0D05, 1);  // GL_PACK_ALIGNMENT
  d_->functions->glReadPixels(0, 0, d_->width, d_->height, 0x1908, 0x1401, rgba.data());  // GL_RGBA, GL_UNSIGNED_BYTE
  return true;
}

}  // namespace krvn::platform

// An OpenGL 1.x context that draws into a framebuffer of its own, off
// screen: a compatibility-profile context (depth 24, stencil 8) on an
// offscreen surface, one framebuffer object with a combined depth and
// stencil buffer, fixed-function calls through Qt's 2.1 function table, and
// the finished picture read back as an image. The shaded views and the
// object viewer draw through it; nothing of it needs a window.
//
// Qt's OpenGL headers stay out of this header: only the sources that issue
// GL calls include them (with the GL include folders of their own).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtGui/QImage>

class QOpenGLFunctions_2_1;

namespace krvn::platform {

// What went wrong when the context was set up, in the order of the steps.
enum class OffscreenGLFailure : int32_t {
  None = 0,
  Surface = 1,      // no offscreen surface could be made (no display)
  Context = 2,      // no context of the requested format
  MakeCurrent = 3,  // the context could not be made current
  Functions = 4,    // the driver lacks the fixed-function 2.1 calls
  Framebuffer = 5,  // no framebuffer of that size
};

class OffscreenGL {
 public:
  OffscreenGL();
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  // Makes the context, makes it current and binds a framebuffer of the
  // size; false with failure() telling the step. Sizes are at least 1.
  bool Create(int32_t width, int32_t height);
  bool Ready() const;
  OffscreenGLFailure failure() const;

  // The context current again with the framebuffer bound (false when not
  // ready); DoneCurrent releases it.
  bool MakeCurrent();
  void DoneCurrent();
  // A framebuffer of another size in place of the present one.
  bool Resize(int32_t width, int32_t height);

  int32_t width() const;
  int32_t height() const;
  // The function table of the current context; null when not ready.
  QOpenGLFunctions_2_1* gl() const;

  // The framebuffer's colours, top row first, alpha ignored.
  QImage ReadBack() const;
  // The framebuffer's colours as rows of red, green, blue, alpha bytes,
  // bottom row first, as OpenGL keeps them.
  bool ReadPixels(std::vector<uint8_t>& rgba) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace krvn::platform

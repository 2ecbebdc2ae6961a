// Hardware answers from the current OpenGL context.
#include "lumbrix/corelib/hardware_support.h"

#include <GL/gl.h>

#include <cstring>
#include <string_view>

#include "lumbrix/corelib/model.h"

namespace LMX {
namespace {

const char* glText(GLenum name) {
  if (!hasCurrentContext()) return "";
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

bool listed(std::string_view list, std::string_view name) {
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = std::min(list.find(' ', at), list.size());
    if (list.substr(at, end - at) == name) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

const char* HardwareSupport::openGLVersion() { return glText(GL_VERSION); }
const char* HardwareSupport::openGLVender() { return glText(GL_VENDOR); }
const char* HardwareSupport::openGLRenderer() { return glText(GL_RENDERER); }
const char* HardwareSupport::supportedExtensions() { return glText(GL_EXTENSIONS); }

bool HardwareSupport::checkGLExtensionSupport(const char* name) {
  if (!name || !*name) return false;
  const std::string_view list = supportedExtensions();
  if (listed(list, name)) return true;
  return std::strcmp(name, "GL_NV_depth_clamp") == 0 && listed(list, "GL_ARB_depth_clamp");
}

bool HardwareSupport::doubleBufferSupport() {
  if (!hasCurrentContext()) return false;
  GLboolean b = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &b);
  return b == GL_TRUE;
}

int32_t HardwareSupport::maxAuxiliaryBuffers() {
  if (!hasCurrentContext()) return 0;
  GLint n = 0;
  glGetIntegerv(GL_AUX_BUFFERS, &n);
  return n;
}

bool HardwareSupport::auxiliaryBufferSupport() { return maxAuxiliaryBuffers() > 0; }

int32_t HardwareSupport::maxSupportedTextureSizeEstimate() {
  if (!hasCurrentContext()) return 0;
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  for (GLint side = limit; side >= 64; side /= 2) {
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    if (width != 0) return side;
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return 0;
}

bool FPSCalculator::update() {
  ++frames_;
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (seconds < 1.0) return false;
  fps_ = static_cast<float>(frames_ / seconds);
  frames_ = 0;
  start_ = now;
  return true;
}

}  // namespace LMX

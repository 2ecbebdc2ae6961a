// What the current OpenGL context offers, and a frame-rate counter. The
// texts come from glGetString and stay valid while the context lives; with
// no current context they are empty and the answers false or 0.
#pragma once

#include <chrono>
#include <cstdint>

namespace LMX {

class HardwareSupport {
 public:
  static const char* openGLVersion();
  static const char* openGLVender();
  static const char* openGLRenderer();
  // Blank-separated.
  static const char* supportedExtensions();
  // By exact name. "GL_NV_depth_clamp" is also answered by the ARB form of
  // the same extension, which is what current drivers list.
  static bool checkGLExtensionSupport(const char* name);
  static bool doubleBufferSupport();
  static bool auxiliaryBufferSupport();
  static int32_t maxAuxiliaryBuffers();
  // The largest square RGBA texture the driver accepts, probed through
  // GL_PROXY_TEXTURE_2D.
  static int32_t maxSupportedTextureSizeEstimate();
};

// Frames per second over periods of at least a second.
class FPSCalculator {
 public:
  // Counts a frame; true when a new rate is ready.
  bool update();
  float fps() const { return fps_; }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
  int32_t frames_ = 0;
  float fps_ = 0;
};

}  // namespace LMX

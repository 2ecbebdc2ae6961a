// A 4096 x 4096 picture of the sun-shading plug-in's view of 100,000
// triangles (200 spheres), rendered by the view's image output in 64 tiles
// of 512 x 512, against the bare cost of those tiles: 64 frames of the same
// view at 512 x 512 drawn by its paintGL into one frame buffer object and
// read back with glReadPixels (the target: the picture at most 1.3 times
// the bare frames). Each figure is the shortest of three runs, in wall time.
// Reports the picture's megapixels per second and the ratio.
#include <benchmark/benchmark.h>

#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <QApplication>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix_sphere_view.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

constexpr int kTile = 512;
constexpr int kPicture = 4096;

struct Scene : lumbrixbench::SphereView {
  bool ok = false;

  Scene() {
    ok = Show(kTile);
  }
};

double Shortest(const std::function<void()>& run) {
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_LumbrixTiledPicture(benchmark::State& state) {
  static Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL context for the view");
    return;
  }
  lumbrix::GraphicsPanel* view = scene.view;
  std::vector<uint8_t> pixels(static_cast<size_t>(kTile) * kTile * 4);
  bool pictureOk = true;
  for (auto _ : state) {
    const double picture = Shortest([&] {
      QImage image;
      view->generateImage(kPicture, kPicture, image);
      pictureOk = pictureOk && image.size() == QSize(kPicture, kPicture);
    });
    const double bare = Shortest([&] {
      view->makeCurrent();
      QOpenGLFramebufferObjectFormat format;
      format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
      format.setInternalTextureFormat(GL_RGBA8);
      QOpenGLFramebufferObject fbo(kTile, kTile, format);
      fbo.bind();
      for (int tile = 0; tile < (kPicture / kTile) * (kPicture / kTile); ++tile) {
        view->paintGL();
        glReadPixels(0, 0, kTile, kTile, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
      }
      fbo.release();
      view->doneCurrent();
    });
    if (!pictureOk) {
      state.SkipWithError("the picture was not rendered at its size");
      return;
    }
    state.counters["triangles"] = static_cast<double>(scene.triangles);
    state.counters["picture_ms"] = picture * 1e3;
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["megapixels_per_s"] = static_cast<double>(kPicture) * kPicture / picture / 1e6;
    state.counters["ratio"] = picture / bare;
  }
}
BENCHMARK(BM_LumbrixTiledPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

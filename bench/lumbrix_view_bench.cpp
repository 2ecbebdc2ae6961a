// A plain frame of the sun-shading plug-in's view at 512 x 512: the
// gradient background, the filler, sun and key lights, and 100,000
// triangles (200 spheres), drawn by the view's paintGL in its own widget.
// The bare loop draws the same triangles with one glDrawArrays per part
// after the same clear, under the same matrices and lights, in the same
// context (the target: the view's frame at most 1.6 times the bare loop).
// Each figure is the shortest of five runs of four frames, in wall time up
// to glFinish (llvmpipe rasterises on threads of its own). Reports the
// view's frames per second and the ratio.
#include <benchmark/benchmark.h>

#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"
#include "lumbrix_sphere_view.h"

namespace {

constexpr int kSize = 512;

struct Scene : lumbrixbench::SphereView {
  bool ok = false;

  Scene() {
    if (!Show(kSize)) return;
    // The spheres must show: the gradient alone has equal red and green.
    const QImage shown = view->grabFramebuffer();
    int model = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) model += std::abs(qRed(shown.pixel(x, y)) - qGreen(shown.pixel(x, y))) > 10;
    if (model < 1000) return;
    view->makeCurrent();
    LMX::Light sun = view->light(1);
    sun.setOn(true);
    view->setLight(1, sun);
    view->applyLights();
    ok = true;
  }
};

double Shortest(const std::function<void()>& frame) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) frame();
    glFinish();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 4);
  }
  return best;
}

void BM_LumbrixViewFrame(benchmark::State& state) {
  static Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL context, or the view draws no model");
    return;
  }
  lumbrix::GraphicsPanel* view = scene.view;
  const lumbrixbench::BareArrays arrays(view->model());
  // The view's model-view matrix with its paint transform, for the bare loop.
  const LMX::BoundingBox& box = view->model().boundingBox();
  const double s = 400.0 / box.maxDim();
  const LMX::Vector3Df c = box.center() + box.minExtent;
  namespace vm = lumbrix::viewmatrix;
  vm::Matrix modelView = vm::multiply(view->modelViewMatrix(), vm::rotation(90, -1, 0, 0));
  modelView = vm::multiply(modelView, vm::scale(s, s, s));
  modelView = vm::multiply(modelView, vm::translation(-c.x, -c.y, -c.z));
  const vm::Matrix projection = view->projectionMatrix();

  for (auto _ : state) {
    const double frame = Shortest([&] { view->paintGL(); });
    // The lights stay as the view's frame left them.
    const double bare = Shortest([&] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(projection.data());
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixd(modelView.data());
      const auto& parts = view->model().parts();
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      for (size_t i = 0; i < parts.size(); ++i) {
        view->model().materials()[static_cast<size_t>(parts[i].materialID())].apply();
        glVertexPointer(3, GL_FLOAT, 0, arrays.positions[i].data());
        glNormalPointer(GL_FLOAT, 0, arrays.normals[i].data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrays.positions[i].size() / 3));
      }
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
    });
    state.counters["triangles"] = static_cast<double>(scene.triangles);
    state.counters["frames_per_s"] = 1.0 / frame;
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["ratio"] = frame / bare;
  }
}
BENCHMARK(BM_LumbrixViewFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

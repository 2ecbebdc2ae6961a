// Frames of the sun-shading plug-in's core library off screen at 512 x 512:
// 200 closed parts (spheres of 500 triangles, 100,000 in all) on a ground
// plane under three lights. Model::draw is compared with a bare loop that
// sets the same materials and draws the same triangles with one
// glDrawArrays per part (the target: at most 1.5 times); a shadowed frame
// of ShadowHandler::draw with its volumes kept is compared with the plain
// frame (the target: at most 4 times). Each figure is the shortest of five
// runs of four frames, in wall time up to glFinish (llvmpipe rasterises on
// threads of its own). Reports triangles per second and both ratios.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "lumbrix/corelib/model.h"
#include "lumbrix_spheres.h"
#include "platform/offscreen_gl.h"

namespace {

constexpr int kSize = 512;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "lumbrix_frame_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the GL driver's own exit handlers outlive it.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

struct Scene {
  krvn::platform::OffscreenGL gl;
  LMX::Model model;
  size_t triangles = 0;
  bool ok = false;

  Scene() {
    App();
    if (!gl.Create(kSize, kSize)) return;
    triangles = lumbrixbench::AddSpheres(model);
    LMX::GroundPlane* g = model.groundPlane();
    const LMX::BoundingBox& box = model.boundingBox();
    g->setVisible(true);
    g->setSide(box.maxDim() * 1.5f);
    g->setCenter(LMX::Vector3Df(box.minExtent.x + box.center().x, box.minExtent.y + box.center().y, 0));

    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1200, 1200, -1200, 1200, -5000, 5000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-35, 1, 0, 0);
    glTranslatef(-g->center().x, -g->center().y, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    const float head[4] = {0, 0, 1000, 0}, sun[4] = {0.3f, -0.6f, 0.75f, 0}, key[4] = {1, 1, 0.5f, 0};
    const float grey[4] = {0.4f, 0.4f, 0.4f, 1}, white[4] = {1, 1, 1, 1};
    // The head light in eye space, the others in the model's.
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, head);
    glPopMatrix();
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
    glLightfv(GL_LIGHT1, GL_POSITION, sun);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_SPECULAR, white);
    glLightfv(GL_LIGHT2, GL_POSITION, key);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, grey);
    for (GLenum l : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) glEnable(l);
    ok = true;
  }
};

double Shortest(const std::function<void()>& frame) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      frame();
    }
    glFinish();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 4);
  }
  return best;
}

void BM_LumbrixFrame(benchmark::State& state) {
  static Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // The bare loop's arrays: the same corners and face normals, per part.
  const lumbrixbench::BareArrays arrays(scene.model);
  const auto& positions = arrays.positions;
  const auto& normals = arrays.normals;
  const std::vector<LMX::Vector4Df> sun = {LMX::Vector4Df(0.3f, -0.6f, 0.75f, 0)};
  LMX::ShadowHandler* shadows = scene.model.shadowHandler();
  shadows->draw(sun, true, true, true, true, true, false);  // builds the volumes once
  for (auto _ : state) {
    const double bare = Shortest([&] {
      const auto& parts = scene.model.parts();
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      for (size_t i = 0; i < parts.size(); ++i) {
        scene.model.materials()[static_cast<size_t>(parts[i].materialID())].apply();
        glVertexPointer(3, GL_FLOAT, 0, positions[i].data());
        glNormalPointer(GL_FLOAT, 0, normals[i].data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions[i].size() / 3));
      }
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      scene.model.groundPlane()->draw();
    });
    const double plain = Shortest([&] { scene.model.draw(true, true); });
    const double shadowed = Shortest([&] { shadows->draw(sun, false, true, true, true, true, false); });
    state.counters["triangles"] = static_cast<double>(scene.triangles);
    state.counters["triangles_per_s"] = static_cast<double>(scene.triangles) / plain;
    state.counters["draw_ratio"] = plain / bare;
    state.counters["shadow_ratio"] = shadowed / plain;
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["draw_ms"] = plain * 1e3;
    state.counters["shadow_ms"] = shadowed * 1e3;
  }
}
BENCHMARK(BM_LumbrixFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

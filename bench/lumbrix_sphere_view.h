// The sun-shading benchmarks that draw through the plug-in's view: the
// sphere model in a view of its own at a given square size, shown and set up
// (its context made and its import run) before anything is measured.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSize>
#include <QThread>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix_spheres.h"

namespace lumbrixbench {

inline QApplication& BenchApplication() {
  static int argc = 1;
  static char name[] = "lumbrix_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the GL driver's own exit handlers outlive it.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline bool OpenGLAvailable() {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return false;
  context.doneCurrent();
  return true;
}

struct SphereView {
  lumbrix::MainWindow* window = nullptr;
  lumbrix::GraphicsPanel* view = nullptr;
  size_t triangles = 0;

  // True once the view holds the spheres at size x size with its context.
  bool Show(int size) {
    BenchApplication();
    // Qt's widget flush crashes on a view whose context could not be made:
    // without OpenGL the view is never shown.
    if (!OpenGLAvailable()) return false;
    window = new lumbrix::MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    triangles = AddSpheres(view->model());
    // The view alone at the size measured; the window still owns it.
    window->takeCentralWidget();
    view->resize(size, size);
    view->show();
    for (int i = 0; i < 200 && !(view->isValid() && view->modelImported()); ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
    return view->isValid() && view->size() == QSize(size, size);
  }
};

}  // namespace lumbrixbench

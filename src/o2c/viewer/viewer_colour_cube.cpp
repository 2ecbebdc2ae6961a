// The pictures of the viewer's Edit Color window drawn with OpenGL 1.x on
// the off-screen layer: the colour cube (corners of components 0 or 255,
// colours blended across its faces, turned by the user) and the brightness
// gradient from black through a base colour to white.
#include "o2c/viewer/viewer_colour_cube.h"

#include <QtOpenGL/QOpenGLFunctions_2_1>

#include <algorithm>

#include "platform/offscreen_gl.h"

namespace krvn {

QImage RenderColourCubeImage(int width, int height, double rotX, double rotY) {
  width = std::max(1, width);
  height = std::max(1, height);
  platform::OffscreenGL gl;
  if (!gl.Create(width, height)) return QImage();
  QOpenGLFunctions_2_1* f = gl.gl();
  const double m = std::max(width, height);
  f->glViewport(0, 0, width, height);
  f->glClearColor(0.5f, 0.5f, 0.5f, 1);
  f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  f->glMatrixMode(GL_PROJECTION);
  f->glLoadIdentity();
  f->glOrtho(-width, width, -height, height, -2 * m, 2 * m);
  f->glMatrixMode(GL_MODELVIEW);
  f->glLoadIdentity();
  f->glRotated(rotX, 1, 0, 0);
  f->glRotated(rotY, 0, 1, 0);
  f->glEnable(GL_DEPTH_TEST);
  f->glEnable(GL_COLOR_MATERIAL);
  f->glShadeModel(GL_SMOOTH);
  const double h = m / 1.8;
  // Red on the corners with z > 0, green with x < 0, blue with y > 0.
  auto corner = [&](int x, int y, int z) {
    f->glColor3d(z > 0 ? 1 : 0, x < 0 ? 1 : 0, y > 0 ? 1 : 0);
    f->glVertex3d(x * h, y * h, z * h);
  };
  constexpr int faces[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}};
  f->glBegin(GL_QUADS);
  for (const auto& face : faces)
    for (const auto& c : face) corner(c[0], c[1], c[2]);
  f->glEnd();
  f->glFinish();
  return gl.ReadBack().convertToFormat(QImage::Format_RGB888);
}

QImage RenderGradientImage(int width, int height, uint32_t base) {
  width = std::max(1, width);
  height = std::max(1, height);
  platform::OffscreenGL gl;
  if (!gl.Create(width, height)) return QImage();
  QOpenGLFunctions_2_1* f = gl.gl();
  f->glViewport(0, 0, width, height);
  f->glClearColor(0, 0, 0, 1);
  f->glClear(GL_COLOR_BUFFER_BIT);
  f->glMatrixMode(GL_PROJECTION);
  f->glLoadIdentity();
  f->glOrtho(0, width, 0, height, -1, 1);
  f->glMatrixMode(GL_MODELVIEW);
  f->glLoadIdentity();
  f->glShadeModel(GL_SMOOTH);
  const double r = (base & 0xFF) / 255.0, g = ((base >> 8) & 0xFF) / 255.0, b = ((base >> 16) & 0xFF) / 255.0;
  const double mid = height / 2.0;
  f->glBegin(GL_QUADS);
  f->glColor3d(0, 0, 0);
  f->glVertex2d(0, 0);
  f->glVertex2d(width, 0);
  f->glColor3d(r, g, b);
  f->glVertex2d(width, mid);
  f->glVertex2d(0, mid);
  f->glVertex2d(0, mid);
  f->glVertex2d(width, mid);
  f->glColor3d(1, 1, 1);
  f->glVertex2d(width, height);
  f->glVertex2d(0, height);
  f->glEnd();
  // The outline.
  f->glColor3d(0, 0, 0);
  f->glBegin(GL_LINE_LOOP);
  f->glVertex2d(0.5, 0.5);
  f->glVertex2d(width - 0.5, 0.5);
  f->glVertex2d(width - 0.5, height - 0.5);
  f->glVertex2d(0.5, height - 0.5);
  f->glEnd();
  f->glFinish();
  return gl.ReadBack().convertToFormat(QImage::Format_RGB888);
}

}  // namespace krvn

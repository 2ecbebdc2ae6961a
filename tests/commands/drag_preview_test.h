// The fixture of the drag-preview tests: the drawing seen through a window
// from (-10, -7.5) to (10, 7.5), twenty pixels to the drawing unit, so the
// previews drawn round the origin are large enough to find by their pixels.
#pragma once

#include <QtGui/QImage>
#include <cmath>

#include "commands/cursor_snap.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "support/command_driver.h"

namespace krvn::test {

class DragPreviewTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-10.0, -7.5, 10.0, 7.5);
    view_clip_select(1);
    view_setup();
    Cursor().options.markers_suppressed = 1;
    Cursor().rubber_line = 0;
    DrawBackground();
    dwg_restore_image();
    before = surface->WindowImage().copy();
  }
  void TearDown() override {
    drag_mode = 0;
    CommandTest::TearDown();
  }
  // What the clean image holds besides the empty drawing.
  virtual void DrawBackground() {}

  // The pixel of a drawing point.
  void Pixel(double x, double y, int& px, int& row) const {
    px = static_cast<int>(std::lround((x + 10.0) * before.width() / 20.0));
    row = static_cast<int>(std::lround((7.5 - y) * before.height() / 15.0));
  }
  // Some pixel within two of the drawing point's differs from the clean
  // image (curves are drawn as chords).
  bool Lit(double x, double y) {
    const QImage& win = surface->WindowImage();
    int px, row;
    Pixel(x, y, px, row);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int cx = px + dx, cy = row + dy;
        if (cx < 0 || cy < 0 || cx >= win.width() || cy >= win.height()) continue;
        if (win.pixel(cx, cy) != before.pixel(cx, cy)) return true;
      }
    return false;
  }
  // The number of pixels that differ from the clean image.
  int Changed() {
    const QImage& win = surface->WindowImage();
    int n = 0;
    for (int y = 0; y < win.height(); ++y)
      for (int x = 0; x < win.width(); ++x)
        if (win.pixel(x, y) != before.pixel(x, y)) ++n;
    return n;
  }

  QImage before;
};

}  // namespace krvn::test

// Smart walls drawn as a user draws them in the real window, for the cases
// that put doors, windows or cut-outs into them.
#pragma once

#include <QtCore/QPoint>

#include "core/drawing_state.h"
#include "support/real_window.h"

namespace krvn::test {

class SmartWallGuiFixture : public RealWindowTest {
 protected:
  // A wall by clicks from a to b, its side picked above it, tall enough
  // for a door placed by its head.
  void DrawWall(QPoint a, QPoint b) {
    SetSavevarZBase(0.0);
    SetSavevarZHeight(3000.0);
    SetSavevarWallsOn(1);
    SetSavevarSmartWalls(true);
    click(QPoint(60, 60));
    settle();
    click(a);
    click(b);
    click(QPoint((a.x() + b.x()) / 2, a.y() - 100));
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
    SetSavevarWallsOn(0);
    SetSavevarSmartWalls(false);
  }
};

}  // namespace krvn::test

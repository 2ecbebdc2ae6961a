// The first steps every real-window reference case shares, as a user takes
// them: a drawing "B.kvd" with one line drawn by two clicks and saved, then
// a drawing "A.kvd" into which Insert > External Reference places B with
// one click.
#pragma once

#include <QtCore/QPoint>

#include "core/point.h"
#include "support/real_window.h"

namespace krvn::test {

class XrefGuiFixture : public RealWindowTest {
 protected:
  struct Line {
    point p1;
    point p2;
  };

  // B.kvd with the line between the two pixels, saved; its ends in
  // drawing units.
  Line SaveLineDrawing(QPoint a, QPoint b) {
    Line line{};
    EXPECT_NE(newDrawing("B.kvd"), nullptr);
    gridSnapOff();
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);  // the chain ends
    line.p1 = drawingAt(a);
    line.p2 = drawingAt(b);
    menu("mSave");
    settle();
    return line;
  }

  // A.kvd with B placed by one click 100 pixels above the origin, where the
  // drawing's origin goes; the pixel clicked. The placement still waits for
  // its next instance.
  QPoint PlaceReferenceOfB() {
    EXPECT_NE(newDrawing("A.kvd"), nullptr);
    gridSnapOff();
    answerFileDialog(drawingFile("B.kvd"));
    menu("mInsXRef");
    settle();
    const QPoint at = pixelOf(point{0, 0, 0}) + QPoint(0, -100);
    click(at);
    settle();
    return at;
  }
};

}  // namespace krvn::test

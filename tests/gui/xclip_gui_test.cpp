// A reference clipped as a user clips one: a drawing with one long line is
// placed in a second drawing, Tools > Clip Reference is chosen, the
// instance picked, F2 and two clicks give a rectangle around the line's
// middle, which switches the clip on. The canvas shows the middle of the
// line and no longer its ends, and the clip's outline.
#include <algorithm>

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include "database/entity_record.h"
#include "files/xref_attributes.h"
#include "support/drawing_test.h"
#include "gui/xref_gui_fixture.h"

namespace krvn::test {
namespace {

class XClipGuiTest : public XrefGuiFixture {};

TEST_F(XClipGuiTest, ARectangleOfTwoClicksClipsTheReferenceOnTheCanvas) {
  const Line line = SaveLineDrawing(QPoint(150, 300), QPoint(550, 300));
  const point p1 = line.p1, p2 = line.p2;
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  const point offset = drawingAt(at);
  const QPoint q1 = pixelOf(point{p1.x + offset.x, p1.y + offset.y, 0});
  const QPoint q2 = pixelOf(point{p2.x + offset.x, p2.y + offset.y, 0});
  const QPoint mid = (q1 + q2) / 2;
  const int third = (q2.x() - q1.x()) / 3;

  menu("mXrefClip");
  settle();
  click(mid);  // the instance
  settle();
  key(Qt::Key_F2);
  click(mid + QPoint(-third / 2, -40));
  click(mid + QPoint(third / 2, 40));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();

  std::vector<EntRecord> refs;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntXRef) refs.push_back(e);
  ASSERT_EQ(refs.size(), 1u);
  int32_t on = 0;
  ASSERT_TRUE(XrefAtrInt(refs[0], "KV-XCLIP_ON", on));
  EXPECT_EQ(on, 1);

  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  // Inside the rectangle the line shows; its ends are clipped away.
  EXPECT_GT(inkAlong(shown, mid - QPoint(third / 3, 0), mid + QPoint(third / 3, 0)), 0.9);
  EXPECT_LT(inkAlong(shown, q1 + QPoint(4, 0), q1 + QPoint(third / 2, 0)), 0.1);
  EXPECT_LT(inkAlong(shown, q2 - QPoint(third / 2, 0), q2 - QPoint(4, 0)), 0.1);
  // The clip's outline shows along the rectangle's left side.
  double side = 0;
  for (int dx = -1; dx <= 1; ++dx)
    side = std::max(side, inkAlong(shown, mid + QPoint(-third / 2 + dx, -30), mid + QPoint(-third / 2 + dx, -10)));
  EXPECT_GT(side, 0.8);
}

}  // namespace
}  // namespace krvn::test

// A filled closed polyline in the real main window: the rectangle drawn with
// the Curves menu's polyline input (Shift+F5, Shift+F6, F1, two clicks), the
// fill given by the exported fill function as a macro gives it, then the
// canvas checked inside and outside the rectangle, after the fill and after
// the window is drawn again from its display list.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "display/drawing_surface.h"
#include "display/fill_edits.h"
#include "display/redraw.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FillDrawGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Fills.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  static QRgb Shown(int32_t colour) {
    const uint32_t c = ClrDisplayRGB(colour);
    return qRgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
  }
  // The share of pixels of the colour inside the rectangle.
  static double Share(const QImage& image, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return static_cast<double>(n) / (r.width() * r.height());
  }
};

TEST_F(FillDrawGuiTest, ARectangleDrawnWithThePolylineInputShowsItsSolidFill) {
  const QPoint a(150, 350), b(400, 150);
  key(Qt::Key_F5, Qt::ShiftModifier);  // the Curves menu
  key(Qt::Key_F6, Qt::ShiftModifier);  // polylines
  key(Qt::Key_F1);                     // as rectangles
  click(a);
  click(b);
  Exit();
  std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(Copy(stored[0].kind), kEntPolyline);
  const QRect inside(QPoint(a.x() + 10, b.y() + 10), QPoint(b.x() - 10, a.y() - 10));
  const QRgb fill = Shown(5);
  ASSERT_LT(Share(restingScreen(), inside, fill), 0.01) << "not filled yet";

  AtrRecord atr;
  InitSolidFillAttribute(atr, 5, 0, 5);
  ASSERT_TRUE(UpdateFillBmpEntityAttribute(stored[0], true, atr, true, true));
  // The back buffer reaches the window when the command step ends, as it
  // does after a macro's call.
  MyBitBlast();
  QImage shown = restingScreen();
  EXPECT_GT(Share(shown, inside, fill), 0.99);
  EXPECT_LT(Share(shown, QRect(QPoint(20, 20), QPoint(120, 120)), fill), 0.01) << "outside";

  // Drawn again from the window's display list.
  dwg_redraw(1, false, false);
  shown = restingScreen();
  EXPECT_GT(Share(shown, inside, fill), 0.99);
  Exit();
  SetSavevarPlineInMode(0);
}

}  // namespace
}  // namespace krvn::test

// The Change command in the real main window: entered by the root menu's
// key, a colour typed into the input field and a line clicked on the
// canvas; checked by the canvas's pixels and by what the drawing stores.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ChangeGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Change.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void exitKey() { key(Qt::Key_F10, Qt::ShiftModifier); }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // The colours of the ink along a segment, its ends left out.
  std::vector<QRgb> inkColours(const QImage& image, QPoint a, QPoint b) const {
    std::vector<QRgb> out;
    const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 2; i < n - 1; ++i) {
      const QPoint p(a.x() + (b.x() - a.x()) * i / n, a.y() + (b.y() - a.y()) * i / n);
      const QRgb c = image.pixel(p) & 0xffffff;
      if (c != (background() & 0xffffff)) out.push_back(c);
    }
    return out;
  }
};

TEST_F(ChangeGuiTest, F10OfTheRootThenAColourAndAClickRecoloursTheLine) {
  const QPoint a(300, 300), b(450, 300), other(300, 400), otherEnd(450, 400);
  click(a);
  click(b);
  exitKey();
  click(other);
  click(otherEnd);
  exitKey();
  ASSERT_EQ(StoredLines().size(), 2u);
  const int32_t oldColour = StoredLines()[0].color;
  const QImage before = restingScreen();
  const std::vector<QRgb> oldInk = inkColours(before, a, b);
  ASSERT_FALSE(oldInk.empty());

  key(Qt::Key_F10);  // the root's Change key
  key(Qt::Key_F10);  // its colour key: the number is asked
  type("3");
  key(Qt::Key_Return);
  click(QPoint(375, 300));  // the first line
  std::vector<EntRecord> lines = StoredLines();
  ASSERT_EQ(lines.size(), 2u);
  int changed = 0;
  for (const EntRecord& e : lines) changed += e.color == 3 ? 1 : 0;
  EXPECT_EQ(changed, 1);
  const QImage after = restingScreen();
  const std::vector<QRgb> newInk = inkColours(after, a, b);
  ASSERT_FALSE(newInk.empty());
  EXPECT_NE(newInk[newInk.size() / 2], oldInk[oldInk.size() / 2]) << "the line shows its new colour";
  EXPECT_EQ(inkColours(after, other, otherEnd), inkColours(before, other, otherEnd)) << "the other line keeps its";
  exitKey();
  menu("mEditUndo");
  for (const EntRecord& e : StoredLines()) EXPECT_EQ(Copy(e.color), oldColour);
}

}  // namespace
}  // namespace krvn::test

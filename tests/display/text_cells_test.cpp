#include "display/text_cells.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

#include "display_fixture.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

using platform::DevicePixel;

using krvn::test::EnsureApplication;

class TextCellsTest : public DisplayTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    DisplayTest::SetUp();
  }
  // The window image's pixel at window coordinates (y down).
  uint32_t Pixel(int x, int y) { return DevicePixel(surface->WindowImage(), x, surface->Height() - 1 - y); }
  int InkedIn(int left, int top, int right, int bottom, uint32_t colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += Pixel(x, y) == colour;
    return n;
  }
};

TEST_F(TextCellsTest, CellsLieOnAGridOfTheOutputRectangle) {
  // 200 x 100 pixels: columns 200 / 75 wide, rows 100 / 25 high below a
  // margin of 15; kind 3 halves both.
  const struct {
    int32_t kind, column, row, x, y;
  } cases[] = {{0, 0, 0, 13, 15}, {0, 2, 3, 19, 27}, {3, 2, 3, 9, 21}, {3, 0, 10, 7, 35}};
  for (const auto& c : cases) {
    SetPipeOutputKind(c.kind);
    int32_t x = 0, y = 0;
    textcell_origin(c.column, c.row, x, y);
    EXPECT_EQ(x, c.x) << c.kind << " " << c.column << " " << c.row;
    EXPECT_EQ(y, c.y) << c.kind << " " << c.column << " " << c.row;
  }
}

TEST_F(TextCellsTest, NormalCellsInkTheColourAndInverseCellsFillWithIt) {
  const QImage back = surface->BackBuffer().copy();
  int32_t x = 0, y = 0;
  textcell_origin(1, 2, x, y);
  textcell_draw(1, 2, "  Door  ", false, 1);
  EXPECT_GT(InkedIn(x, y, x + 82, y + 30, kRed), 0);
  EXPECT_EQ(Pixel(x, y), kWhite);  // the background behind the text
  EXPECT_EQ(InkedIn(0, 0, x - 1, surface->Height() - 1, kRed), 0);

  textcell_draw(1, 2, "Door", true, 1);
  EXPECT_EQ(Pixel(x, y), kRed);
  EXPECT_GT(InkedIn(x, y, x + 82, y + 13, kWhite), 0);  // the letters
  EXPECT_EQ(surface->BackBuffer(), back);  // only on the window image
}

TEST_F(TextCellsTest, MarkFramesTheCellAndRemembersItUnmarkClearsTheFrame) {
  const QImage clean = surface->WindowImage().copy();
  textcell_mark(3, 4);
  int32_t column = 0, row = 0;
  textcell_current(column, row);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(row, 4);
  int32_t x = 0, y = 0;
  textcell_origin(3, 4, x, y);
  EXPECT_NE(surface->WindowImage(), clean);
  EXPECT_EQ(InkedIn(x, y, x + 82, y + 13, kWhite), 83 * 14);  // the cell itself is left alone
  textcell_unmark(3, 4);
  EXPECT_EQ(surface->WindowImage(), clean);
}

}  // namespace
}  // namespace krvn::test

// A drawing's own palette, taken from its file, on the canvas: an entry of
// the canvas's colour is turned to its contrast, also before the session
// has set a background (the canvas is white then).
#include <gtest/gtest.h>

#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "files/drawing_palette.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class DrawingPaletteTest : public test::DrawingTest {};

TEST_F(DrawingPaletteTest, AStoredPaletteShowsItsWhitePenOnTheWhiteCanvas) {
  PaletteTable table = Palette;
  table[7].red = table[7].green = table[7].blue = 255;
  table[1].red = 255, table[1].green = table[1].blue = 0;
  struct Case {
    int32_t background;
    bool sevenStaysWhite;
  };
  for (const Case c : {Case{-1, false}, Case{0xFFFFFF, false}, Case{0x000000, true}}) {
    SetSessionBackgroundColor(c.background);
    ApplyPaletteTable(reinterpret_cast<const uint8_t*>(table.data()), kPaletteTableBytes);
    const bool white = Palette[7].red == 255 && Palette[7].green == 255 && Palette[7].blue == 255;
    EXPECT_EQ(white, c.sevenStaysWhite) << "background " << c.background;
    EXPECT_EQ(+Palette[1].red, 255) << "a colour apart from the canvas stays";
  }
}

}  // namespace
}  // namespace krvn

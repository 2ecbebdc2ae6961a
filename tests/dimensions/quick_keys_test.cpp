// The quick key actions: the colour key within "MaxColorsinKey" (wrapping
// only at the bounds), the next and previous layer that is on (wrapping at
// the chain's ends and ending when no other layer is on), erasing the last
// entity and the last group with the nothing-there message, the two
// toggle reports.
#include "core/settings.h"
#include "database/layers.h"
#include "dimension_fixture.h"
#include "text/input/quick_keys.h"

namespace krvn::test {
namespace {

class QuickKeysTest : public DimensionTest {
 protected:
  int32_t Colour() {
    LyrRecord l;
    lyr_fetchcurr(l);
    return l.color;
  }
  void SetColour(int32_t c) {
    LyrRecord l;
    lyr_fetchcurr(l);
    l.color = c;
    lyr_put(l);
  }
  void Line(double y) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    EntLine l = e.line;
    l.p1 = point{0, y, 0};
    l.p2 = point{100, y, 0};
    e.line = l;
    AddEntity(e, SavevarCurrentLayer());
  }
};

TEST_F(QuickKeysTest, TheColourKeyWrapsAtMaxColorsInKeyAndAt255) {
  struct Case {
    int32_t ini, from;
    bool up;
    int32_t to;
  };
  const Case cases[] = {
      {15, 15, true, 1}, {15, 1, false, 15}, {15, 40, true, 41}, {15, 40, false, 39},
      {15, 255, true, 1}, {0, 15, true, 1},  {256, 1, false, 15}, {8, 1, false, 8},
  };
  for (const Case& c : cases) {
    Write_Ini_Integer("PaletteFile", "MaxColorsinKey", c.ini);
    LoadMaxColorsInKey();
    SetColour(c.from);
    LayerColourStep(c.up);
    EXPECT_EQ(Colour(), c.to) << c.ini << " " << c.from << (c.up ? " up" : " down");
  }
}

TEST_F(QuickKeysTest, NextAndPreviousLayerSkipLayersThatAreOffAndWrap) {
  const lgl_addr first = SavevarCurrentLayer();
  LyrRecord off = NewLayer();
  off.on = 0;
  lyr_put(off);
  LyrRecord last = NewLayer();
  LayerNextOn();
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), last.addr)) << "the layer that is off is passed";
  LayerNextOn();
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), first)) << "past the last the first";
  LayerPrevOn();
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), last.addr)) << "before the first the last";
  // With no other layer on, one walk round ends on the current layer.
  LyrRecord f;
  lyr_get(first, f);
  f.on = 0;
  lyr_put(f);
  LayerNextOn();
  LayerPrevOn();
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), last.addr));
}

TEST_F(QuickKeysTest, EraseLastEntityAndLastGroup) {
  EraseLastEntity();
  EXPECT_EQ(Errors().back(), 6);
  Line(0);
  Line(10);
  Line(20);
  EraseLastEntity();
  EXPECT_EQ(Stored().size(), 2u);
  EraseLastGroup();
  EXPECT_LT(Stored().size(), 2u);
}

TEST_F(QuickKeysTest, TheToggleReports) {
  const bool was = Savevar.Flag(540);
  LayerFlagToggle540();
  EXPECT_EQ(Savevar.Flag(540), !was);
  EXPECT_EQ(Errors().back(), was ? 143 : 142);
  LayerLockReport();
  EXPECT_EQ(Errors().back(), 141);
}

}  // namespace
}  // namespace krvn::test

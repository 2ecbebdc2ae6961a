// Layer-name rules, the request filter and the layer mask.

#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "layers_symbols/layer_select.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class LayerSelectTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    first = UseLayer().addr;
  }
  lgl_addr Add(const std::string& name, bool on = true, bool locked = false) {
    LyrRecord l = NewLayer();
    l.on = on ? 1 : 0;
    l.lock = locked ? 1 : -1;
    lyr_put(l);
    const lgl_addr at = l.addr;
    EXPECT_TRUE(SetFullLayerNameAt(at, true, name, false));
    return at;
  }
  lgl_addr first;
};

TEST_F(LayerSelectTest, NameCheckTrimsAndComparesFullNamesIgnoringCase) {
  const lgl_addr walls = Add("Exterior walls north");
  struct Case {
    const char* name;
    int32_t result;
  };
  const Case cases[] = {{"  exterior WALLS north ", kLayerNameInUse},
                        {"Exterior walls", kLayerNameFree},
                        {"   ", kLayerNameEmpty},
                        {"", kLayerNameEmpty},
                        {"a*b", kLayerNameBadChar},
                        {"a?b", kLayerNameBadChar},
                        {"a\tb", kLayerNameBadChar}};
  for (const Case& c : cases) EXPECT_EQ(LayerNameCheck(c.name), c.result) << c.name;
  lgl_addr at;
  EXPECT_EQ(LayerNameCheckAddr("EXTERIOR walls north", at), kLayerNameInUse);
  EXPECT_TRUE(eq_lgl_addr(at, walls));
  EXPECT_EQ(LayerNameCheckAddr("Roof", at), kLayerNameFree);
  EXPECT_TRUE(isnil(at));
  EXPECT_TRUE(LayerNameExists("exterior walls north"));
}

TEST_F(LayerSelectTest, ShortAndDefaultNames) {
  std::string s;
  LayerShortName("Wal", s);
  EXPECT_EQ(s, "Wal     ");
  LayerShortName("Exterior walls", s);
  EXPECT_EQ(s, "Exterior");
  const std::string head = msg_get(kMsgNewLayerName);
  EXPECT_EQ(LayerDefaultName(9), head + "009");
  EXPECT_EQ(LayerDefaultName(10), head + "010");
  EXPECT_EQ(LayerDefaultName(1000), head + "1000");
}

TEST_F(LayerSelectTest, FilterKinds) {
  const lgl_addr off = Add("Off", false);
  const lgl_addr locked = Add("Locked", true, true);
  // Rows: kind; then whether the current, the off and the locked layer pass.
  struct Case {
    int32_t kind;
    bool current, off, locked;
  };
  const Case cases[] = {{0, true, false, false},  {1, true, false, true},  {10, false, false, false},
                        {11, false, false, true}, {12, false, false, true}, {20, true, false, false},
                        {21, true, false, false}, {22, true, true, false},  {2, true, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(lyr_filter(first, c.kind, 0), c.current) << c.kind;
    EXPECT_EQ(lyr_filter(off, c.kind, 0), c.off) << c.kind;
    EXPECT_EQ(lyr_filter(locked, c.kind, 0), c.locked) << c.kind;
  }
  lyr_filter(off, 0, 4242);
  EXPECT_EQ(sink.numbers(platform::Panel::Error).back(), 4242);
}

TEST_F(LayerSelectTest, MaskSetFromTypedText) {
  struct Case {
    const char* text;
    bool accepted;
    const char* mask;
    bool active;
  };
  const Case cases[] = {{"a*", true, "A???????", true},    {"????????", true, "????????", false},
                        {"w?ll", true, "W?LL    ", true},  {"Walls", false, "W?LL    ", true},
                        {"ab*cd", true, "AB??????", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(LyrMaskSet(c.text), c.accepted) << c.text;
    EXPECT_EQ(LyrMaskText(), c.mask) << c.text;
    EXPECT_EQ(LyrMaskActive(), c.active) << c.text;
  }
  // An exact name left in the mask is no mask: it opens as all '?'.
  SetLyrMaskText("ABCDEFGH");
  SetSavevarLayerMaskActive(5);
  LyrMaskNormalise();
  EXPECT_EQ(LyrMaskText(), kAllWildMask);
  EXPECT_EQ(SavevarLayerMaskActive(), 1);
}

TEST_F(LayerSelectTest, MatchesGroupsAndTheWalk) {
  EXPECT_TRUE(LyrMaskMatch("alpha   ", "A???????"));
  EXPECT_FALSE(LyrMaskMatch("beta    ", "A???????"));
  EXPECT_EQ(LyrMaskGroupKey("Beta", "A???????"), "B???????");

  Add("Apple");
  Add("Beta");
  Add("Cedar");
  Add("Bravo");
  std::string mask = "A???????";
  ASSERT_TRUE(LyrMaskGroupStep(mask, true));
  EXPECT_EQ(mask, "B???????");
  ASSERT_TRUE(LyrMaskGroupStep(mask, true));
  EXPECT_EQ(mask, "C???????");
  ASSERT_TRUE(LyrMaskGroupStep(mask, false));
  EXPECT_EQ(mask, "B???????");

  lgl_addr cell = lyr_first();
  LyrRecord r;
  std::string seen;
  while (LyrMaskNext(cell, r, "B???????")) seen += GetFullLayerName(r) + ";";
  EXPECT_EQ(seen, "Beta;Bravo;");
  EXPECT_TRUE(isnil(cell));
}

}  // namespace
}  // namespace krvn::test

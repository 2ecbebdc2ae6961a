// The current fill settings kept in the drawing header's "KV_FILL" and
// "KV_IMG", written and read back as a save and an open do.

#include "style_tables/fills/fill_header.h"

#include <cstring>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/undo_buffer.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class FillHeaderTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
  }
  static bool Header(const char* name, AtrRecord& r) {
    return atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, r);
  }
  static FillSettings Sample() {
    FillSettings s;
    FillSettingsDefaults(s);
    s.fillColour = 5;
    s.patternColour = 1000 + 0x123456;
    s.patternStyle = 4;
    s.fillInEntityColour = 1;
    s.keepAspect = 0;
    SetFillImageName(s, "/pictures/roof tiles.png");
    return s;
  }
};

TEST_F(FillHeaderTest, TheSettingsRoundTripThroughTheTwoAttributes) {
  CurFillSettings() = Sample();
  fill_attrs_save();
  AtrRecord r;
  ASSERT_TRUE(Header(kFillAtrName, r));
  EXPECT_EQ(Copy(r.atrtype), kAtrString);
  const std::string bytes = AtrString(r);
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(SpacedHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            "05 00 00 00 3e 38 12 00 04 00 00 01 00 00");
  ASSERT_TRUE(Header(kHeaderImageAtrName, r));
  EXPECT_EQ(Copy(r.atrtype), kAtrLongString);
  EXPECT_EQ(AtrString(r), "/pictures/roof tiles.png");

  FillSettingsDefaults(CurFillSettings());
  fill_attrs_load();
  const FillSettings expected = Sample();
  EXPECT_EQ(std::memcmp(&CurFillSettings(), &expected, sizeof expected), 0);

  // Written again, the attributes are updated in place, not duplicated.
  CurFillSettings().patternStyle = 2;
  fill_attrs_save();
  int count = 0;
  for (lgl_addr a = SavevarHeaderAtrFirst(); !isnil(a) && count < 10; a = r.next) {
    ASSERT_TRUE(atr_get(r, a));
    ++count;
  }
  EXPECT_EQ(count, 2);
}

TEST_F(FillHeaderTest, DamagedOrMissingValuesLeaveSoundSettings) {
  const FillSettings before = Sample();
  CurFillSettings() = before;
  fill_attrs_load();  // a drawing without them keeps the settings
  EXPECT_EQ(std::memcmp(&CurFillSettings(), &before, sizeof before), 0);

  AtrRecord r;
  atr_init(r, kAtrString);
  SetAtrName(r, kFillAtrName);
  SetAtrString(r, std::string("\x07\x00\x00", 3));
  ASSERT_TRUE(atr_link2sys(r));
  fill_attrs_load();  // too short: ignored
  EXPECT_EQ(CurFillSettings().fillColour, 5);

  std::string bad(14, '\0');
  bad[0] = 9;
  bad[8] = 77;   // no such pattern style
  bad[10] = 5;   // a boolean byte that is not 0 or 1
  SetAtrString(r, bad);
  ASSERT_TRUE(atr_update(r));
  fill_attrs_load();
  EXPECT_EQ(CurFillSettings().fillColour, 9);
  EXPECT_EQ(CurFillSettings().patternStyle, 0);
  EXPECT_EQ(CurFillSettings().bitmapFill, 1);
}

}  // namespace
}  // namespace krvn

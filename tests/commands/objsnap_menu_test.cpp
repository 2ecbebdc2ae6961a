// Menu 515, the object-snap menu, through the command driver.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/dialog_commands.h"
#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "commands/objsnap_menu.h"
#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class ObjSnapMenuTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarSnapModes(0);
    SetSavevarSnapCount(2);
    MessageTexts({{kMsgSnapBitOn, " is on"}, {kMsgSnapBitOff, " is off"}, {1001, "How many?"},
                  {4992, "Offset distance?"}, {188, "Aperture?"}, {1002, "Snap key?"}});
    // Dialog command 30 (the menu's toolbar button) enters the menu.
    menu_cmd_run(30);
    ASSERT_EQ(lbl_key_code(1), 421) << "page 1 shows";
  }
  static void Enter(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }
  bool Said(int error) const {
    const std::vector<int> e = Errors();
    return std::find(e.begin(), e.end(), error) != e.end();
  }
  static bool Bit(int32_t b) { return (SavevarSnapModes() >> b) & 1; }
  // The error line ends with the text of message 1311 (on) or 1312 (off).
  bool SaysOn() const { return EndsWith(" is on"); }
  bool SaysOff() const { return EndsWith(" is off"); }
  bool EndsWith(const std::string& tail) const {
    const std::string line = sink.line(platform::Panel::Error);
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  }
};

TEST_F(ObjSnapMenuTest, DivisionKeyAsksTheCountUntilItIsPositive) {
  EXPECT_EQ(lbl_key_code(4), 432);
  EXPECT_FALSE(lbl_key_on(4));
  FnKey(4);
  EXPECT_TRUE(Bit(11));
  Enter("0");
  EXPECT_EQ(SavevarSnapCount(), 2);
  Enter("4");
  EXPECT_EQ(SavevarSnapCount(), 4);
  EXPECT_EQ(lbl_key_code(4), 432);
  EXPECT_TRUE(lbl_key_on(4));
  EXPECT_TRUE(SaysOn());

  // Switching it off only writes the message.
  FnKey(4);
  EXPECT_FALSE(Bit(11));
  EXPECT_TRUE(SaysOff());
  EXPECT_FALSE(lbl_key_on(4));
}

TEST_F(ObjSnapMenuTest, KeysFlipTheirBitsAndWriteTheirMessage) {
  struct Case {
    int32_t key, bit;
  };
  const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {5, 3}, {6, 5}, {7, 6}, {8, 8}, {9, 9}, {10, 12}};
  for (const Case& c : cases) {
    FnKey(c.key);
    EXPECT_TRUE(Bit(c.bit)) << c.key;
    EXPECT_TRUE(SaysOn()) << c.key;
    EXPECT_TRUE(lbl_key_on(c.key)) << c.key;
  }
  // S2 clears every bit, those no key switches too, and the offset switch.
  SetSavevarSnapModes(SavevarSnapModes() | (1 << 4) | (1 << 7) | (1 << 13) | (1 << 14));
  SetSavevarSnapOffsetOn(true);
  FnKey(12);
  EXPECT_EQ(SavevarSnapModes(), 0);
  EXPECT_FALSE(SavevarSnapOffsetOn());
}

TEST_F(ObjSnapMenuTest, OffsetSwitchAsksTheDistanceOnlyWhileItIsZero) {
  SetSavevarSnapOffset(0.0);
  FnKey(11);
  EXPECT_TRUE(SavevarSnapOffsetOn());
  EXPECT_TRUE(Said(4993));
  Enter("12");
  EXPECT_GT(SavevarSnapOffset(), 0.0);
  FnKey(11);
  EXPECT_FALSE(SavevarSnapOffsetOn());
  FnKey(11);
  EXPECT_TRUE(SavevarSnapOffsetOn());
  EXPECT_GT(SavevarSnapOffset(), 0.0);
}

TEST_F(ObjSnapMenuTest, ApertureBelowOneBecomesOne) {
  FnKey(14);
  Enter("-3");
  EXPECT_EQ(SavevarPickBoxHalfSize(), 1);
  FnKey(14);
  Enter("7");
  EXPECT_EQ(SavevarPickBoxHalfSize(), 7);
}

TEST_F(ObjSnapMenuTest, SecondPageSwitchesAndTheWayBack) {
  FnKey(16);
  EXPECT_EQ(lbl_key_code(1), 630);
  EXPECT_EQ(lbl_key_code(2), 631);
  FnKey(1);
  EXPECT_EQ(SnapSwitches.fast_symbol, 1);
  EXPECT_TRUE(Said(1536));
  FnKey(2);
  EXPECT_EQ(SnapSwitches.fast_3d, 1);
  FnKey(4);
  EXPECT_TRUE(Bit(15));
  EXPECT_TRUE(lbl_key_on(4));
  FnKey(20);  // back to page 1
  EXPECT_EQ(lbl_key_code(1), 421);
  FnKey(20);  // leaves the menu
  EXPECT_NE(Menu(), kMenuObjSnap);
  EXPECT_NE(lbl_key_code(1), 421);
}

TEST_F(ObjSnapMenuTest, TheBitMessageQuotesTheLabelsCaption) {
  std::string caption = lbl_caption(421);
  while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  snap_bit_flip(0);
  snap_bit_msg(0, 421);
  EXPECT_EQ(sink.line(platform::Panel::Error), "\"" + caption + "\" is on");
}

}  // namespace
}  // namespace krvn::test

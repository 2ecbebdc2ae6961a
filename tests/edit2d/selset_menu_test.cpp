// The selection-set menu through the headless driver: sets filled and
// emptied by picks, named, made active, and the active-set switch.

#include <gtest/gtest.h>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/selection_sets.h"
#include "edit2d/select_fixture.h"
#include "edit2d/selset_menu.h"

namespace krvn::test {
namespace {

class SelSetMenuTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarSelSetBits(0);
    for (int32_t n = 0; n < 8; ++n) ssSetName(n, PadSetName("SET" + std::to_string(n)));
    a = Line({0, 0, 0}, {10, 0, 0});
    b = Line({0, 10, 0}, {10, 10, 0});
    mstate_result(kMenuSelSetMenu);
    mainDepth = Depth();  // the main page waiting for a key
  }
  bool In(int32_t set, lgl_addr at) {
    EntRecord e;
    return ent_get(e, at, false) && ssMember(set, e);
  }
  std::string Name(int32_t n) {
    std::string s;
    ssGetName(n, s, 8);
    return s;
  }
  lgl_addr a{}, b{};
  int32_t mainDepth = 0;
};

TEST_F(SelSetMenuTest, AddingPicksAMemberOnceAndRemovingTakesItOut) {
  FnKey(2);  // add
  FnKey(3);  // to set 2
  Click(5, 0);
  Click(5, 0);  // already a member: neither counted nor added again
  Click(5, 10);
  EXPECT_TRUE(In(2, a));
  EXPECT_TRUE(In(2, b));
  EXPECT_EQ(ssLength(2), 2);
  FnKey(8);  // now removing
  Click(5, 0);
  EXPECT_FALSE(In(2, a));
  EXPECT_TRUE(In(2, b));
  Exit();  // back to the main page
  EXPECT_EQ(Depth(), mainDepth);
  FnKey(4);  // empty
  FnKey(3);  // set 2
  FnKey(5);  // yes
  EXPECT_EQ(ssLength(2), 0);
  EXPECT_FALSE(In(2, b));
  EXPECT_EQ(Depth(), mainDepth);
  Exit();
  EXPECT_LT(Depth(), mainDepth);
}

TEST_F(SelSetMenuTest, EntitiesOnLockedLayersStayOutOfTheSet) {
  LyrRecord l;
  ASSERT_TRUE(lyr_get(layer.addr, l));
  l.lock = 1;
  lyr_put(l);
  FnKey(2);
  FnKey(1);
  Click(5, 0);
  EXPECT_EQ(ssLength(0), 0);
}

TEST_F(SelSetMenuTest, ActivatingTheActiveSetAgainLeavesNoneAndClearsTheSwitch) {
  FnKey(9);  // the switch without an active set
  EXPECT_EQ(Errors().back(), kMsgSelSetNoneActive);
  EXPECT_EQ(SavevarSelSetBits() & kSelSetBit15, 0);
  FnKey(10);  // activate
  FnKey(4);   // set 3
  EXPECT_EQ(SavevarSelSetBits(), 1 << 3);
  FnKey(2);  // set 1 instead
  EXPECT_EQ(SavevarSelSetBits(), 1 << 1);
  Exit();
  FnKey(9);
  EXPECT_EQ(Errors().back(), kMsgSelSetBitOn);
  EXPECT_EQ(SavevarSelSetBits(), (1 << 1) | kSelSetBit15);
  FnKey(10);
  FnKey(5);  // another set keeps the switch
  EXPECT_EQ(SavevarSelSetBits(), (1 << 4) | kSelSetBit15);
  FnKey(5);  // the active one again: nothing active, switch gone
  EXPECT_EQ(SavevarSelSetBits(), 0);
  Exit();
  Exit();
}

TEST_F(SelSetMenuTest, ANameTakenByAnotherSetIsRefusedAndAskedAgain) {
  FnKey(5);  // name
  FnKey(1);  // set 0
  TypeInField("SET1   ");  // equal to set 1's name once padded
  EXPECT_EQ(Errors().back(), kMsgSelSetNameTaken);
  EXPECT_EQ(Name(0), PadSetName("SET0"));
  TypeInField("DOORSANDWINDOWS");  // cut to the field
  EXPECT_EQ(Name(0), "DOORSAND");
  FnKey(2);  // set 1 keeps its own name when typed again
  TypeInField("SET1");
  EXPECT_EQ(Name(1), PadSetName("SET1"));
  Exit();
  Exit();
}

TEST(SelSetKeys, SetKeysAndNames) {
  struct Case {
    int32_t key;
    int32_t set;
  };
  for (const Case& c : {Case{315, 0}, Case{322, 7}, Case{323, -1}, Case{314, -1}, Case{349, -1}})
    EXPECT_EQ(SetIndexOfKey(c.key), c.set) << c.key;
  EXPECT_TRUE(IsSetKey(376));
  EXPECT_TRUE(IsSetKey(383));
  EXPECT_FALSE(IsSetKey(384));
  EXPECT_EQ(PadSetName("AB"), "AB      ");
  EXPECT_EQ(PadSetName("ABCDEFGHIJ"), "ABCDEFGH");
}

}  // namespace
}  // namespace krvn::test

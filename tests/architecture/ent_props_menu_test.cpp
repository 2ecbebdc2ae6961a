// The entity-properties menu (609) entered by a caller: one edited value,
// then a key of -1 in the caller's request; any other key leaves the record
// as it was; a pick leaves the menu waiting for a key.

#include <cstring>

#include "architecture/arch_emit.h"
#include "architecture/arch_emit_props_menu.h"
#include "commands/request_functions.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class EntPropsMenuTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    EntPropsWithColour(props, 7);
    args.props = &props;
    args.request.key = 0;
  }
  void Call() {
    Script(100, 4, [this](uint8_t action, void*, void*) {
      if (action == kActionEnter) {
        SetArgs(&args);
        return kMenuEntProps;
      }
      if (action == kActionContinue) ++answers;
      return kResultDone;
    });
    mstate_result(100);
  }
  EntProps props{};
  EntPropsMenuArgs args{};
  int answers = 0;
};

TEST_F(EntPropsMenuTest, OneValueThenAKeyOfMinusOne) {
  const int32_t idle = Depth();
  Call();
  Click(10, 10);  // a pick: still waiting for a key
  EXPECT_GT(Depth(), idle);
  EXPECT_EQ(answers, 0);
  FnKey(2);  // the weight
  TypeInField("5");
  EXPECT_EQ(Copy(props.weight), 5);
  EXPECT_EQ(Copy(args.request.kind), 2);
  EXPECT_EQ(Copy(args.request.key), -1);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Depth(), idle);

  const double before = props.factor;
  args.request.key = 0;
  Call();
  FnKey(7);  // the window line spacing
  TypeInField("12");
  EXPECT_NE(Copy(props.factor), before);
  EXPECT_EQ(Copy(args.request.key), -1);
}

TEST_F(EntPropsMenuTest, AnyOtherKeyEndsWithoutChanges) {
  const EntProps before = props;
  for (int32_t key : {9, 20}) {
    SCOPED_TRACE(key);
    answers = 0;
    Call();
    FnKey(key);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(std::memcmp(&props, &before, sizeof props), 0);
    EXPECT_NE(Copy(args.request.key), -1);
  }
}

}  // namespace
}  // namespace krvn::test

// The multi-view codes 6000 to 6040 as a waiting command hands them to the
// global key handler: 6001 + 4n stores the current view into window n,
// 6002 + 4n makes it current again; 6000 and codes past 6040 store nothing.
// No multi-view window is shown here, so nothing is drawn.
#include <string>

#include "commands/pick_state.h"
#include "core/messages.h"
#include "database/views.h"
#include "shell/drawform.h"
#include "shell/multi_view.h"
#include "views3d/view_keys_test.h"

namespace krvn::test {
namespace {

class MultiViewKeysTest : public ViewKeysTest {
 protected:
  void SetUp() override {
    ViewKeysTest::SetUp();
    if (HasFatalFailure()) return;
    InitWinViews();
  }
  static int StoredWindows() {
    int count = 0;
    ViewRecord v;
    for (int n = 0; n < kMultiViewCount; ++n) count += MultiViewFindView(n, v) ? 1 : 0;
    return count;
  }
};

TEST_F(MultiViewKeysTest, EachCodeStoresIntoItsWindowAndTheOthersStoreNothing) {
  const struct {
    int32_t code;
    int window;  // -1: no window stores
  } cases[] = {{6000, -1}, {6041, -1}, {6001, 0}, {6013, 3}, {6037, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const int before = StoredWindows();
    Key(c.code);
    EXPECT_EQ(Menu(), kMenuPick) << "the waiting command keeps waiting";
    ViewRecord v;
    if (c.window < 0) {
      EXPECT_EQ(StoredWindows(), before);
      continue;
    }
    ASSERT_TRUE(MultiViewFindView(c.window, v));
    std::string name = msg_get(kMsgMultiViewName) + std::to_string(c.window);
    name.resize(80, ' ');
    EXPECT_EQ(ViewName(v), name);
    EXPECT_EQ(StoredWindows(), before + 1);
  }
}

TEST_F(MultiViewKeysTest, StoringAgainReplacesTheViewAndGoingToItRestoresTheScale) {
  Show(0, 1.5, 10.0, 20.0);
  Key(6013);
  Show(0, 3.0, -5.0, 7.0);
  Key(6013);
  int views = 0;
  for (lgl_addr at = SvFirstView(); !isnil(at); ++views) {
    ViewRecord v;
    ASSERT_TRUE(view_get(v, at));
    at = v.next;
  }
  EXPECT_EQ(views, 1) << "one view per window";

  Show(2, 2.0, 100.0, 100.0);
  Key(6014);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), 3.0);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.cornerX), -5.0);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.cornerY), 7.0);

  // Window 4 has no view: the message, and the view stays.
  Key(6018);
  EXPECT_TRUE(ErrorShown(kMsgMultiViewEmpty));
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), 3.0);
}

}  // namespace
}  // namespace krvn::test

// Plain lines drawn click to click while the root waits for a function key
// (menu 11), run through the driver the way a user meets them.

#include <sstream>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "draw2d/root_lines.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class RootLinesDrawTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    MessageTexts({{kMsgEscapePromptPlan, "first"}, {kMsgLinesNextPoint, "next"}, {kMsgNotInThisView, "plan only"}});
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    Ready();
    undo->AddStop();
  }
  // The lines of the current layer as "x1,y1,z1-x2,y2,z2" in chain order.
  std::string Lines() {
    std::ostringstream out;
    ForEachEntityOfKind(kEntLine, [&out, this](EntRecord& e) {
      const point a = e.line.p1;
      const point b = e.line.p2;
      const lgl_addr onLayer = e.layer;
      out << a.x << "," << a.y << "," << a.z << "-" << b.x << "," << b.y << "," << b.z
          << (eq_lgl_addr(onLayer, layer.addr) ? "" : "(other layer)") << " ";
    });
    return out.str();
  }
};

TEST_F(RootLinesDrawTest, ClicksDrawAChainOfLinesEachOneUndoStep) {
  EXPECT_EQ(Menu(), kMenuPick) << "the root's key wait asks for a point";
  EXPECT_EQ(Prompts().back(), kMsgEscapePromptPlan);
  Click(0.0, 0.0);
  EXPECT_EQ(Prompts().back(), kMsgLinesNextPoint);
  EXPECT_EQ(Cursor().rubber_line, 1);
  Click(10.0, 0.0);
  const std::string one = Lines();
  Click(10.0, 10.0);
  Exit();
  const std::string two = Lines();
  EXPECT_EQ(two, "0,0,0-10,0,96 10,0,0-10,10,96 ");
  EXPECT_EQ(Cursor().rubber_line, 0);
  EXPECT_EQ(Prompts().back(), kMsgEscapePromptPlan) << "the exit key starts a new chain";
  EXPECT_EQ(lbl_key_code(1), 22) << "still on the root's first page";

  UndoSetStopPoint(undo.get());
  undo->UndoStep();
  EXPECT_EQ(Lines(), one);
  undo->UndoStep();
  EXPECT_EQ(Lines(), "");
  undo->RedoStep();
  undo->RedoStep();
  EXPECT_EQ(Lines(), two);
  EXPECT_EQ(undo->stepName, msg_get(kMsgStepLines));
}

TEST_F(RootLinesDrawTest, AClickOnThePreviousPointStartsANewChain) {
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 0.0}, {20.0, 0.0}, {30.0, 5.0}}) Click(x, y);
  EXPECT_EQ(Lines(), "0,0,0-10,0,96 20,0,0-30,5,96 ");
}

TEST_F(RootLinesDrawTest, FunctionKeysGoBackToTheCaller) {
  ScriptWaiting(500);
  // At the first point.
  FnKey(1);
  EXPECT_EQ(Menu(), 500);
  Exit();
  // Between two points: the chain ends with the key.
  Click(0.0, 0.0);
  FnKey(1);
  EXPECT_EQ(Menu(), 500);
  Exit();
  EXPECT_EQ(Cursor().rubber_line, 0);
  Click(5.0, 5.0);
  EXPECT_EQ(Lines(), "") << "the click after the command started a new chain";
  // The exit key at the first point is the caller's key 20: page 2.
  Exit();
  Exit();
  EXPECT_EQ(lbl_key_code(1), 37) << "the root's second page";
}

TEST_F(RootLinesDrawTest, ClicksOutsideThePlanAreRefused) {
  SetSvViewMode(1);
  Click(0.0, 0.0);
  Click(10.0, 0.0);
  EXPECT_EQ(Errors(), (std::vector<int>{kMsgNotInThisView, kMsgNotInThisView}));
  SetSvViewMode(0);
  Click(10.0, 0.0);
  Click(20.0, 0.0);
  EXPECT_EQ(Lines(), "10,0,0-20,0,96 ");
}

TEST_F(RootLinesDrawTest, ALockedLayerStoresNothing) {
  lyr_lock(layer.addr, true);
  Click(0.0, 0.0);
  Click(10.0, 0.0);
  EXPECT_EQ(Lines(), "");
  EXPECT_EQ(Errors().back(), 2468);
}

}  // namespace
}  // namespace krvn::test

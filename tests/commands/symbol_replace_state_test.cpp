// Menu 420 through the headless driver: the symbol to replace and its
// replacement picked at instances, the instances chosen by F8 or by an
// area, the drawing compared after Undo and Redo.
#include "commands/symbol_replace_state.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "edit2d/line_symbol_fixture.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

class SymbolReplaceCommandTest : public LineSymbolTest {
 protected:
  void SetUp() override {
    LineSymbolTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{kMsgReplacedOne, " instance replaced"}, {kMsgReplacedMany, " instances replaced"}});
    door = Define("DOOR", P(1, 0, 0));
    win = Define("WIN", P(0, 1, 0));
    locked = NewLayer();
    Place("DOOR", 0, layer.addr);
    Place("door", 5, layer.addr);  // the name differs in case only
    Place("DOOR", 10, locked.addr);
    Place("WIN", 15, layer.addr);
    lyr_lock(locked.addr, true);
    undo->AddStop();
  }
  // The instances by their x, with the name and definition each names.
  std::map<int, std::pair<std::string, lgl_addr>> Instances() {
    std::map<int, std::pair<std::string, lgl_addr>> out;
    for (EntRecord e : Entities()) {
      if (e.kind != kEntSymbol) continue;
      const EntSymbol s = e.sym;
      const mat4 m = e.matrix;
      out[static_cast<int>(m.m[3][0])] = {s.symname.str(), s.symaddr};
    }
    return out;
  }
  std::string Bytes() {
    std::ostringstream out;
    for (EntRecord e : Entities()) {
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntRecordSize; ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    return out.str();
  }
  void Area(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }

  SymRec door, win;
  LyrRecord locked;
};

TEST_F(SymbolReplaceCommandTest, WholeScopeReplacesEveryNameMatchPassesOverLockedLayersAndUndoesAsOneStep) {
  const std::string before = Bytes();
  mstate_result(kMenuTemplateReplace);
  Click(0.5, 0);    // an instance of DOOR
  Click(15, 0.5);   // an instance of WIN
  FnKey(8);
  EXPECT_EQ(ErrorText(), "2 instances replaced");
  auto inst = Instances();
  EXPECT_EQ(inst[0].first, "WIN");
  EXPECT_EQ(inst[5].first, "WIN");
  EXPECT_TRUE(eq_lgl_addr(inst[0].second, win.addr));
  EXPECT_TRUE(eq_lgl_addr(inst[5].second, win.addr));
  EXPECT_EQ(inst[10].first, "DOOR");  // locked layer
  EXPECT_TRUE(eq_lgl_addr(inst[10].second, door.addr));
  Exit();
  undo->AddStop();
  const std::string after = Bytes();
  undo->UndoStep();
  EXPECT_TRUE(Bytes() == before) << "Undo gives the drawing back";
  undo->RedoStep();
  EXPECT_TRUE(Bytes() == after) << "Redo replaces again";
  // The definitions themselves are untouched.
  SymRec d;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", d));
  EXPECT_TRUE(eq_lgl_addr(d.entfirst, door.entfirst));
}

TEST_F(SymbolReplaceCommandTest, AnySymbolSwitchSkipsTheReplacementsOwnInstancesAndCountsOnlyTheOthers) {
  const int32_t depth = Depth();
  mstate_result(kMenuTemplateReplace);
  FnKey(1);         // any symbol
  Click(15, 0.5);   // WIN is the replacement
  struct Case {
    point a, b;
    const char* text;
  };
  const Case cases[] = {
      {P(14, -1, 0), P(16, 2, 0), "0 instances replaced"},   // only WIN itself
      {P(-1, -1, 0), P(2, 2, 0), "1 instance replaced"},     // DOOR at 0
      {P(-1, -1, 0), P(16, 2, 0), "1 instance replaced"},    // door at 5; 0 and 15 are WIN now
  };
  for (const Case& c : cases) {
    Area(c.a, c.b);
    EXPECT_EQ(ErrorText(), c.text);
  }
  auto inst = Instances();
  EXPECT_EQ(inst[0].first, "WIN");
  EXPECT_EQ(inst[5].first, "WIN");
  EXPECT_EQ(inst[10].first, "DOOR");
  FnKey(10);  // back to the first step, the switch kept
  Exit();
  EXPECT_EQ(Menu(), 3) << "the pick of the symbol to replace";
  Exit();
  EXPECT_EQ(Depth(), depth);
}

TEST_F(SymbolReplaceCommandTest, ReplacingASymbolByItselfRewritesAndCountsEachMatch) {
  mstate_result(kMenuTemplateReplace);
  Click(0.5, 0);
  Click(0.5, 0);
  Area(P(-1, -1, 0), P(16, 2, 0));
  EXPECT_EQ(ErrorText(), "2 instances replaced");
  EXPECT_EQ(Instances()[5].first, "DOOR");
  Exit();
}

}  // namespace
}  // namespace krvn::test

// Menu 423 through the headless driver: the browser's symbol gets the
// selected entities as its new contents, keeps its fields, is written back
// to its file and undone as one step; a selection that uses the symbol
// itself is refused.
#include "commands/symbol_redefine_state.h"

#include <sstream>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_insert_state.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "edit2d/select_fixture.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

struct Browser : SymbolPickSources {
  bool PreviewContext() override { return true; }
  std::string CurSymbolName() override { return "DOOR"; }
};

class SymbolRedefineCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSymbolPickSources(&browser);
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(door, a);
    SetSymName(door, "DOOR");
    door.extmin = P(0, 0, 0);
    door.extmax = P(1, 0, 0);
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = P(1, 0, 0);
    lgl_addr first = door.entfirst, last = door.entlast, at;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    door.entfirst = first;
    door.entlast = last;
    AtrRecord field;
    atr_init(field, kAtrString);
    SetAtrName(field, "MAKER");
    SetAtrString(field, "ACME");
    ASSERT_TRUE(atr_add2sym(field, door));
    sym_update(door);
    ASSERT_EQ(SaveSymbolFile(door, path("DOOR.ksf"), false), kSymFileOk);
    fileBefore = readFile("DOOR.ksf");
    Place(0);
    Place(20);
    Line(P(5, 5, 0), P(7, 5, 0));
    Line(P(5, 5, 0), P(5, 8, 0));
    lyr_endgroup(layer.addr);
    undo->AddStop();
  }
  void TearDown() override {
    SetSymbolPickSources(nullptr);
    SymFileSpaceClose(false);
    SelectTest::TearDown();
  }
  void Place(double x) {
    EntRecord inst;
    EntInitDefault(inst, kEntSymbol, 0);
    inst.sym.symname.set("DOOR");
    mat4 m;
    settran(m, x, 0, 0);
    inst.matrix = m;
    AddEntity(inst, layer.addr);
    lyr_endgroup(layer.addr);
  }
  // The definition's entities as their end points.
  std::vector<std::pair<point, point>> Contents() {
    SymRec def;
    std::vector<std::pair<point, point>> out;
    if (!FindSymbolByName(&space, "DOOR", def)) return out;
    EntRecord e;
    int n = 0;
    for (lgl_addr a = def.entfirst; !isnil(a) && n++ < 100 && ent_get(e, a, false); a = e.next)
      out.push_back({Copy(e.line.p1), Copy(e.line.p2)});
    return out;
  }
  int Kind(int kind) {
    int n = 0;
    for (EntRecord e : Entities()) n += e.kind == kind;
    return n;
  }
  std::string Snapshot() {
    std::ostringstream out;
    out << Drawing() << "|";
    for (auto& [a, b] : Contents()) out << a.x << "," << a.y << "," << b.x << "," << b.y << ";";
    return out.str();
  }
  void Area(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }

  Browser browser;
  SymRec door;
  std::string fileBefore;
};

TEST_F(SymbolRedefineCommandTest, SelectedLinesBecomeTheContentsAroundTheBoxCentreAndUndoIsOneStep) {
  const std::string before = Snapshot();
  const int32_t base = Depth();
  mstate_result(kMenuTemplateRedefine);
  Area(P(4, 4, 0), P(8, 9, 0));  // the two loose lines
  EXPECT_EQ(ssLength(kRedefineSet), 2);
  FnKey(18);                      // Shift+F8: the selection is complete
  FnKey(1);                       // the base point at the box's centre, z 0
  EXPECT_EQ(Depth(), base);
  const auto contents = Contents();
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_POINT_NEAR(contents[0].first, P(-1, -1.5, 0), 1e-9);
  EXPECT_POINT_NEAR(contents[0].second, P(1, -1.5, 0), 1e-9);
  EXPECT_EQ(Kind(kEntLine), 0) << "the selected lines became the symbol";
  EXPECT_EQ(Kind(kEntSymbol), 2);
  SymRec def;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", def));
  AtrRecord field;
  ASSERT_TRUE(atr_findin(&space, def.atrfirst, "MAKER", field)) << "the fields stay";
  EXPECT_EQ(AtrString(field), "ACME");
  EXPECT_NE(readFile("DOOR.ksf"), fileBefore) << "the symbol file is written again";
  EXPECT_EQ(ssLength(kRedefineSet), 0);

  undo->AddStop();
  const std::string after = Snapshot();
  undo->UndoStep();
  EXPECT_EQ(Snapshot(), before);
  undo->RedoStep();
  EXPECT_EQ(Snapshot(), after);
}

TEST_F(SymbolRedefineCommandTest, ASelectionHoldingAnInstanceOfTheSymbolIsRefused) {
  const std::string before = Snapshot();
  const int32_t base = Depth();
  mstate_result(kMenuTemplateRedefine);
  Area(P(-1, -1, 0), P(8, 9, 0));  // the lines and the instance at 0
  FnKey(18);
  EXPECT_EQ(Errors().back(), kMsgRedefineSelfUse);
  EXPECT_EQ(Depth(), base);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ssLength(kRedefineSet), 0);
  EXPECT_EQ(readFile("DOOR.ksf"), fileBefore);
}

TEST_F(SymbolRedefineCommandTest, ShiftF8WithNothingSelectedWaitsAndExitLeavesAllAsItWas) {
  const std::string before = Snapshot();
  const int32_t base = Depth();
  mstate_result(kMenuTemplateRedefine);
  FnKey(18);
  EXPECT_GT(Depth(), base) << "still selecting";
  Exit();
  EXPECT_EQ(Depth(), base);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace krvn::test

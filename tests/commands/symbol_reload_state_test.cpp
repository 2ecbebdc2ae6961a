// Menu 424 through the headless driver: a symbol loaded again from its
// file replaces the drawing's definition, for the browser's symbol, for a
// template cell after a question, and for every placed instance.
#include "commands/symbol_reload_state.h"

#include <string>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_insert_state.h"
#include "commands/yes_no.h"
#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "edit2d/select_fixture.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "support/geometry_expect.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn::test {
namespace {

// The browser or a template cell naming one symbol.
struct OneSymbol : SymbolPickSources {
  bool PreviewContext() override { return preview; }
  std::string CurSymbolName() override { return name; }
  int32_t TemplateSymbolAt(point, std::string& out) override {
    out = name;
    return 0;
  }
  bool preview = false;
  std::string name = "DOOR";
};

class SymbolReloadCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSymbolPickSources(&sources);
    MessageTexts({{kMsgSymbolLead, "The symbol "}, {kMsgSymbolNotInDrawing, " is missing"},
                  {kMsgReloadFailed, "Not loaded: "}, {278, "."}});
    door = Define("DOOR");
    AddLine(door, P(1, 0, 0));
    ASSERT_EQ(SaveSymbolFile(door, path("DOOR.ksf"), false), kSymFileOk);
    // The drawing's definition drifts from its file.
    AddLine(door, P(0, 1, 0));
    AddLine(door, P(1, 1, 0));
    ASSERT_EQ(Lines("DOOR"), 3);
    Place("DOOR", 0);
    Place("DOOR", 5);
    Place("DOOR", 10);
  }
  void TearDown() override {
    SetSymbolPickSources(nullptr);
    SymFileSpaceClose(false);
    SelectTest::TearDown();
  }
  SymRec Define(const char* name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec def;
    sym_mustget(def, a);
    SetSymName(def, name);
    def.extmin = P(0, 0, 0);
    def.extmax = P(1, 1, 0);
    sym_update(def);
    return def;
  }
  void AddLine(SymRec& def, point end) {
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = end;
    lgl_addr first = def.entfirst, last = def.entlast, at;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    def.entfirst = first;
    def.entlast = last;
    sym_update(def);
  }
  void Place(const char* name, double x) {
    EntRecord inst;
    EntInitDefault(inst, kEntSymbol, 0);
    inst.sym.symname.set(name);
    mat4 m;
    settran(m, x, 0, 0);
    inst.matrix = m;
    AddEntity(inst, layer.addr);
  }
  // Entities in the named definition as the drawing holds it now.
  int Lines(const char* name) {
    SymRec def;
    if (!FindSymbolByName(&space, name, def)) return -1;
    int n = 0;
    EntRecord e;
    for (lgl_addr a = def.entfirst; !isnil(a) && n < 100 && ent_get(e, a, false); a = e.next) ++n;
    return n;
  }
  void Yes() { FnKey(kDefaultYesKey); }
  void No() { FnKey(kDefaultNoKey); }

  OneSymbol sources;
  SymRec door;
};

TEST_F(SymbolReloadCommandTest, TheBrowsersSymbolIsReloadedWithoutAQuestionAndTheCommandEnds) {
  const int32_t base = Depth();
  sources.preview = true;
  mstate_result(kMenuTemplateReload);
  EXPECT_EQ(Lines("DOOR"), 1);
  EXPECT_EQ(Depth(), base);
}

TEST_F(SymbolReloadCommandTest, ACellIsReloadedOnlyAfterYesAndTheCommandAsksForTheNextCell) {
  const int32_t base = Depth();
  mstate_result(kMenuTemplateReload);
  Click(30, 20);  // the cursor is not in the template
  EXPECT_EQ(Errors().back(), kMsgTemplateNoCell);
  TemplateWindowState.cursorInTemplate = 1;
  Click(30, 20);
  No();
  EXPECT_EQ(Lines("DOOR"), 3);
  Click(30, 20);
  Yes();
  EXPECT_EQ(Lines("DOOR"), 1);
  EXPECT_EQ(Menu(), 3) << "the next cell";
  sources.name = "GONE";
  Click(30, 20);
  EXPECT_EQ(ErrorText(), "The symbol GONE is missing");
  EXPECT_EQ(Menu(), 3);
  Exit();
  EXPECT_EQ(Depth(), base);
}

TEST_F(SymbolReloadCommandTest, ReloadAllLoadsTheSymbolOfEachInstanceAndReportsOneThatHasNoFile) {
  const int32_t base = Depth();
  SymRec win = Define("WIN");
  AddLine(win, P(0, 2, 0));
  Place("WIN", 15);
  mstate_result(kMenuTemplateReload);
  FnKey(1);
  No();
  EXPECT_EQ(Lines("DOOR"), 3);
  FnKey(1);
  Yes();
  EXPECT_EQ(Lines("DOOR"), 1);
  EXPECT_EQ(Lines("WIN"), 1) << "a symbol without a file keeps its definition";
  EXPECT_EQ(ErrorText(), "Not loaded: WIN.");
  EXPECT_EQ(Depth(), base);
}

TEST_F(SymbolReloadCommandTest, UsedInFollowsNestedSymbolsAndIsFalseForAnUnknownName) {
  SymRec outer = Define("OUTER");
  Place("OUTER", 20);
  // OUTER holds an instance of DOOR.
  EntRecord inner;
  EntInitDefault(inner, kEntSymbol, 0);
  inner.sym.symname.set("DOOR");
  lgl_addr first = outer.entfirst, last = outer.entlast, at;
  int32_t count = 0;
  ASSERT_TRUE(WriteNewEntity(&space, inner, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                             first, true));
  outer.entfirst = first;
  outer.entlast = last;
  sym_update(outer);
  struct Case {
    point a, b;
    const char* name;
    bool used;
  };
  const Case cases[] = {
      {P(19, -1, 0), P(22, 2, 0), "DOOR", true},   // through OUTER
      {P(19, -1, 0), P(22, 2, 0), "OUTER", true},
      {P(-1, 3, 0), P(2, 5, 0), "DOOR", false},    // nothing there
      {P(-1, -1, 0), P(30, 2, 0), "NONE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkLayersOn);
    mode_box_pt(m, c.a, c.b);
    EXPECT_EQ(SymbolUsedIn(c.name, m), c.used);
  }
}

}  // namespace
}  // namespace krvn::test

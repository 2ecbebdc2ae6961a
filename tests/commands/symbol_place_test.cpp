#include "commands/symbol_place_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/symbol_pick_state.h"
#include "commands/symbol_place.h"
#include "core/drawing_state.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/plot_scale.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "display/display_hooks.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "fixtures/door_symbol.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

constexpr int32_t kCaller = 100;

class SymbolPlaceTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    test::MakeDoorSymbol(&space, layer.addr, sym);
  }

  // A caller that enters the placement and keeps its result key.
  void Start(point ref = P(0, 0, 0)) {
    Script(kCaller, static_cast<int32_t>(sizeof(SymPlaceRequest)), [this, ref](uint8_t action, void* record, void*) {
      auto* req = static_cast<SymPlaceRequest*>(record);
      if (action == kActionEnter) {
        int32_t next = 0;
        menuSymPlace(&sym, ref, req, &next);
        return next;
      }
      if (action == kActionContinue) {
        result = PlaceRequestResult(*req);
        ++returns;
      }
      return kResultDone;
    });
    mstate_result(kCaller);
    ASSERT_EQ(Menu(), 3);  // the pick state asks for the point
  }

  std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord e : Stored()) {
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntHeaderSize + sizeof(EntSymbol); ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    return out.str();
  }
  static point Origin(const EntRecord& e) {
    const mat4 m = e.matrix;
    point o;
    mat_gettran(m, o);
    return o;
  }

  SymRec sym;
  int32_t result = 0;
  int returns = 0;
};

TEST_F(SymbolPlaceTest, ThreeClicksPlaceThreeInstancesEachItsOwnUndoStep) {
  Start();
  std::vector<std::string> states{Drawing()};
  const point picks[] = {P(10, 10, 0), P(30, 10, 0), P(50, 20, 0)};
  for (const point& p : picks) {
    Pick(p.x, p.y);
    states.push_back(Drawing());
  }
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_POINT_NEAR(Origin(placed[i]), picks[i], 1e-9);
    EXPECT_TRUE(SymbolNameMatch(Copy(placed[i].sym.symname).str(), "DOOR"));
  }
  EXPECT_EQ(Menu(), 3);  // still placing
  for (int i = 3; i > 0; --i) {
    undo->UndoStep();
    EXPECT_EQ(Drawing(), states[static_cast<size_t>(i - 1)]) << "undo " << i;
  }
  for (int i = 1; i <= 3; ++i) {
    undo->RedoStep();
    EXPECT_EQ(Drawing(), states[static_cast<size_t>(i)]) << "redo " << i;
  }
}

TEST_F(SymbolPlaceTest, TheExitKeyReturnsItsCodeAndTheSymbolKeepsItsExtents) {
  Start();
  Pick(10, 10);
  Exit();
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(result, kKeyExitCode);
  EXPECT_POINT_NEAR(Copy(sym.extmin), P(0, 0, 0), 0);
  EXPECT_POINT_NEAR(Copy(sym.extmax), P(4, 2, 0), 0);
  EXPECT_EQ(Instances().size(), 1u);
}

TEST_F(SymbolPlaceTest, PageKeysStepThePlotScaleOnlyAtTheDrawingScaleAndWithinTheList) {
  SetSavevarScaleCount(6);  // a list of six scales
  const int32_t count = 6;
  ASSERT_TRUE(scale_setcurr(2, false));
  SetSymScaleFlag(true);
  Start();
  struct Step {
    int32_t key;
    int32_t index;  // afterwards
  };
  // PgUp and the wheel turned away go up, PgDn and the wheel turned back
  // down; the first scale is as far as they go down.
  const Step steps[] = {{329, 3}, {7107, 4}, {337, 3}, {7106, 2}, {337, 1}, {337, 1}, {7106, 1}};
  for (const Step& st : steps) {
    Key(st.key);
    EXPECT_EQ(SavevarPlotScaleIndex(), st.index) << st.key;
    EXPECT_TRUE(test::StateOnStack(kMenuSymPlace)) << st.key;
  }
  // And the last as far as they go up.
  ASSERT_TRUE(scale_setcurr(count, false));
  Key(329);
  EXPECT_EQ(SavevarPlotScaleIndex(), count);
  Exit();

  // Without the drawing scale the page keys leave the plot scale alone.
  SetSymScaleFlag(false);
  ASSERT_TRUE(scale_setcurr(2, false));
  Start();
  Key(329);
  EXPECT_EQ(SavevarPlotScaleIndex(), 2);
  Exit();
}

TEST_F(SymbolPlaceTest, AZeroScaleIsRefusedAndTheFactorKept) {
  SetSavevarSymScaleX(2.0);
  Start();
  auto refused = [this] {
    const std::vector<int> e = Errors();
    return std::count(e.begin(), e.end(), kMsgZeroScale);
  };
  FnKey(1);
  TypeInField("0");
  EXPECT_EQ(refused(), 1);
  EXPECT_DOUBLE_EQ(SavevarSymScaleX(), 2.0);
  EXPECT_EQ(Menu(), 3);  // back to placing
  FnKey(1);
  TypeInField("3");
  EXPECT_DOUBLE_EQ(SavevarSymScaleX(), 3.0);
  // One value for all three factors: zero refused there too.
  FnKey(4);
  TypeInField("0");
  EXPECT_EQ(refused(), 2);
  EXPECT_DOUBLE_EQ(SavevarSymScaleY(), 1.0);
  Pick(10, 10);
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(mat_xscale(mat4{placed[0].matrix}), 3.0, 1e-9);
}

TEST_F(SymbolPlaceTest, RotationByASecondPointTurnsTheInstanceAndAFunctionKeyThereEnds) {
  SetSavevarSymRotate(true);
  Start(P(2, 1, 0));
  Pick(20, 20);
  Pick(20, 40);  // straight up: a quarter turn
  std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  point image;
  pnt_xform(P(4, 1, 0), image, mat4{placed[0].matrix});
  point origin;
  pnt_xform(P(2, 1, 0), origin, mat4{placed[0].matrix});
  EXPECT_POINT_NEAR(origin, P(20, 20, 0), 1e-9);
  EXPECT_POINT_NEAR(image, P(20, 22, 0), 1e-9);
  Pick(50, 50);
  FnKey(3);
  EXPECT_EQ(result, kKeyF1 + 2);
  EXPECT_EQ(Instances().size(), 1u);
}

TEST_F(SymbolPlaceTest, TheInstanceMatrixFollowsTheScaleAndMirrorSettings) {
  SetSavevarSymScaleX(2.0);
  SetSavevarSymScaleY(3.0);
  mat4 m;
  SymInstanceMatrix(m, P(1, 1, 0), P(10, 10, 0), 0.0, false, false);
  point q;
  pnt_xform(P(2, 2, 0), q, m);
  EXPECT_POINT_NEAR(q, P(12, 13, 0), 1e-9);
  // The symbol scale replaces the three factors.
  SetSymScaleFlag(true);
  SetSavevarPaperUnit(5.0);
  SymInstanceMatrix(m, P(1, 1, 0), P(10, 10, 0), 0.0, false, false);
  pnt_xform(P(2, 2, 0), q, m);
  EXPECT_POINT_NEAR(q, P(15, 15, 0), 1e-9);
}

TEST_F(SymbolPlaceTest, PickingAnInstanceNamesItsDefinitionAndAKeyIsHandedBack) {
  InstallDisplayHooks();
  SetSavevarPickBoxHalfSize(5);
  EntRecord inst;
  EntInitDefault(inst, kEntSymbol, 0);
  inst.sym.symname.set("DOOR");
  inst.sym.symaddr = sym.addr;
  mat4 m;
  setident(m);
  cattran(m, 10, 10, 0);
  inst.matrix = m;
  AddEntity(inst, layer.addr);

  SymRec picked{};
  SymPickRequest req{};
  req.kind = 9;
  Script(kCaller, 4, [&](uint8_t action, void*, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = 0;
    menuSub403(&picked, &req, &next);
    return next;
  });
  mstate_result(kCaller);
  Pick(60, 60);  // nothing near: asked again
  EXPECT_EQ(req.kind, 9);
  Pick(12, 11);
  EXPECT_EQ(req.kind, 0);
  EXPECT_TRUE(SymbolNameMatch(SymName(picked), "DOOR"));

  mstate_result(kCaller);
  Exit();
  EXPECT_EQ(req.kind, 2);
  EXPECT_EQ(req.key, kKeyExitCode);
}


// With exploded placement on, a click copies the symbol's entities into the
// drawing, moved to the point, as one undo step; in a 3D view the
// placement is refused with its message and nothing is added.
TEST_F(SymbolPlaceTest, ExplodedPlacementCopiesTheEntitiesAndIsOneUndoStep) {
  SetSavevarSymExplode(true);
  Start();
  const std::string before = Drawing();
  Pick(10, 10);
  std::vector<EntRecord> lines;
  for (const EntRecord& e : Stored())
    if (e.kind == kEntLine) lines.push_back(e);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_POINT_NEAR(point(lines[0].line.p1), P(10, 10, 0), 1e-9);
  EXPECT_POINT_NEAR(point(lines[0].line.p2), P(14, 12, 0), 1e-9);
  EXPECT_TRUE(Instances().empty());
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);

  SetSvViewMode(1);
  Pick(30, 10);
  EXPECT_EQ(Drawing(), after);
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgExplodeNotInPlan), errors.end());
}

// A clip pasted through the placement reports what it copied.
TEST_F(SymbolPlaceTest, AClipPasteCopiesAndReportsTheCount) {
  MessageTexts({{3019, "copied "}, {3020, " entities"}, {3021, " entity"}});
  lgl_addr added;
  ASSERT_TRUE(AddSymbolInstance(sym, false, true, 0, P(0, 0, 0), P(20, 0, 0), 0.0, added, false, false, false));
  EXPECT_TRUE(isnil(added));
  int lines = 0;
  for (const EntRecord& e : Stored())
    if (e.kind == kEntLine && std::fabs(point(e.line.p1).x - 20) < 1e-9) ++lines;
  EXPECT_EQ(lines, 1);
  const std::string report = sink.line(platform::Panel::Error);
  EXPECT_EQ(report.rfind("copied", 0), 0u) << report;
  EXPECT_NE(report.find("1 entity"), std::string::npos) << report;
  EXPECT_EQ(report.find("entities"), std::string::npos) << report;
}

// A symbol made from a reference hands the reference's material attribute
// on to its instances.
TEST_F(SymbolPlaceTest, AnInstanceOfAReferenceSymbolTakesItsMaterialAttribute) {
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"KV-XREF", "walls.kvd"}, {"XREF-EMAT", "Oak"}}) {
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, name);
    SetAtrString(a, text);
    ASSERT_TRUE(atr_add2sym(a, sym));
  }
  sym_mustget(sym, sym.addr);
  Start();
  Pick(10, 10);
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 1u);
  AtrRecord got;
  ASSERT_TRUE(atr_findin(&space, placed[0].atrfirst, "XREF-EMAT", got));
  EXPECT_EQ(got.atrtype, kAtrLongString);
  EXPECT_EQ(AtrString(got), "Oak");
}

}  // namespace
}  // namespace krvn

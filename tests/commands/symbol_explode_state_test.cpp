// The explode command (menu 1032) through the headless driver: the mode
// chosen by its key, a selection given, the drawing compared, undone and
// redone.
#include "commands/symbol_explode_state.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "edit2d/select_fixture.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

class SymbolExplodeCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(def, a);
    SetSymName(def, "DOOR");
    def.extmin = P(1, 1, 0);
    def.extmax = P(2, 1, 0);
    sym_update(def);
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = P(1, 1, 0);
    line.line.p2 = P(2, 1, 0);
    lgl_addr first = def.entfirst, last = def.entlast, at;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    def.entfirst = first;
    def.entlast = last;
    sym_update(def);

    // At (10, 20, 0), turned 90 degrees, scale 2.
    EntRecord inst;
    EntInitDefault(inst, kEntSymbol, 0);
    inst.sym.symname.set("DOOR");
    inst.sym.symaddr = def.addr;
    mat4 m;
    setscale(m, 2, 2, 2);
    catrotate(m, std::numbers::pi / 2, 2);
    cattran(m, 10, 20, 0);
    inst.matrix = m;
    AddEntity(inst, layer.addr);
    instance = inst.addr;
    undo->AddStop();
  }
  void Area(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
  // Every entity record of the drawing's layers, byte for byte.
  std::string Bytes() {
    std::ostringstream out;
    for (EntRecord e : Entities()) {
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntRecordSize; ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    return out.str();
  }

  SymRec def;
  lgl_addr instance;
};

TEST_F(SymbolExplodeCommandTest, ModeSixPlacesTheDefinitionWhereTheInstanceShowedItAndUndoGivesTheDrawingBack) {
  SetSavevarExplodeLayers(2);  // the instance's own layer
  const std::string before = Bytes();
  mstate_result(kMenuExplode);
  FnKey(13);  // Shift+F3: symbols to entities
  EXPECT_EQ(SvExplodeMode(), 6);
  Area(P(5, 18, 0), P(12, 24.9, 0));
  EXPECT_FALSE(Exists(instance));
  std::vector<EntRecord> lines;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntLine) lines.push_back(e);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_POINT_NEAR(Copy(lines[0].line.p1), P(8, 22, 0), 1e-9);
  EXPECT_POINT_NEAR(Copy(lines[0].line.p2), P(8, 24, 0), 1e-9);
  Exit();
  undo->AddStop();
  const std::string after = Bytes();
  undo->UndoStep();
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(Exists(instance));
  undo->RedoStep();
  EXPECT_EQ(Bytes(), after);
}

TEST_F(SymbolExplodeCommandTest, ModeOneTurnsTheInstanceIntoTheThreeDLinesItsDrawingMakes) {
  mstate_result(kMenuExplode);
  FnKey(8);
  EXPECT_EQ(SvExplodeMode(), 1);
  Area(P(5, 18, 0), P(12, 24.9, 0));
  EXPECT_FALSE(Exists(instance));
  std::vector<EntRecord> lines;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntLine3D) lines.push_back(e);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_POINT_NEAR(Copy(lines[0].line.p1), P(8, 22, 0), 1e-9);
  EXPECT_POINT_NEAR(Copy(lines[0].line.p2), P(8, 24, 0), 1e-9);
  // Mode 5 on that line: a point at each distinct end.
  FnKey(12);
  EXPECT_EQ(SvExplodeMode(), 5);
  Area(P(5, 18, 0), P(12, 24.9, 0));
  int points = 0;
  for (const EntRecord& e : Entities()) points += e.kind == kEntPoint;
  EXPECT_EQ(points, 2);
  Exit();
}

}  // namespace
}  // namespace krvn::test

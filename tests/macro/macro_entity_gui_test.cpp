// A macro that builds an entity from the user's points, in the real window:
// Shift+F9 starts it, it asks for two points (the user clicks on the
// canvas), adds a line between them and moves it; the canvas shows the
// line at its moved place and the store holds it there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/entity_record.h"
#include "macro/machine/run_macro_command.h"
#include "support/drawing_test.h"
#include "support/macro_assembler.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

using MacroEntityGuiTest = RealWindowTest;

constexpr int32_t kFirst = 0x800;
constexpr int32_t kSecond = 0x810;
constexpr int32_t kKeyHit = 0x820;
constexpr int32_t kLine = 0x2000;

TEST_F(MacroEntityGuiTest, AMacroAddsALineBetweenTheClickedPointsAndMovesIt) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  settle();
  const QPoint a(100, 200), b(300, 200);
  // The move: 100 pixels up, in drawing units.
  const double dy = drawingAt(QPoint(100, 100)).y - drawingAt(a).y;
  MacroAssembler m;
  m.PushA(kFirst).PushA(kKeyHit).Op("getpoint");
  m.PushA(kSecond).PushA(kKeyHit).Op("getpoint");
  m.PushA(kLine).PushI(1).Builtin(1, 56);                              // ent_init: a line
  m.PushA(kFirst).PushA(kLine + 86).PushI(12).Op("op_move");
  m.PushA(kSecond).PushA(kLine + 98).PushI(12).Op("op_move");
  m.PushA(kLine).Op(178);                                              // ent_add
  m.PushA(kLine).PushI(1).Op(130);                                     // ent_draw
  m.PushA(kLine).PushI(0).Op(130);                                     // erased
  m.PushA(kLine).PushR(0).PushR(static_cast<float>(dy)).PushR(0).Op(182);  // ent_move
  m.PushA(kLine).Op(129);                                              // ent_update
  m.PushA(kLine).PushI(1).Op(130);                                     // drawn again
  m.Op("op_halt");
  const std::string file = drawingFile("line.kmc");
  m.Write(file);
  answerFileDialog(file);
  key(Qt::Key_F9, Qt::ShiftModifier);
  settle();
  click(a);
  settle();
  click(b);
  settle();
  EXPECT_FALSE(MacroRunning());
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  const EntRecord line = stored[0];
  ASSERT_EQ(+line.kind, kEntLine);
  const point p1 = line.line.p1, p2 = line.line.p2;
  const point da = drawingAt(a), db = drawingAt(b);
  const double tol = std::fabs(dy) * 0.02;
  EXPECT_NEAR(p1.x, da.x, tol);
  EXPECT_NEAR(p1.y, da.y + dy, tol);
  EXPECT_NEAR(p2.x, db.x, tol);
  EXPECT_NEAR(p2.y, db.y + dy, tol);
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, QPoint(100, 100), QPoint(300, 100), 2), 0.9);
  EXPECT_LT(inkAlong(shown, a, b, 1), 0.2);
}

}  // namespace
}  // namespace krvn::test

// Symbol creation in the real main window: lines drawn with clicks become a
// symbol through menu 409, and clicks with the placement (menu 416) put an
// instance of it on the canvas, drawn through the new definition. No key
// path leads to menu 409 yet (the template and browser commands that enter
// it have not landed), so the case enters it as those commands will.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "commands/command_state.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/symbol_create_state.h"
#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SymbolCreateGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Create.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
  }
  static std::vector<EntRecord> Of(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  SymRec sym{};
  ModeRecord mode{};
  Sub409Request create{};
  SymPlaceRequest place{};
};

TEST_F(SymbolCreateGuiTest, DrawnLinesBecomeASymbolThatClicksPlace) {
  // An L of two lines, drawn as the user draws at the root.
  const QPoint a(150, 200), b(150, 300), c(250, 300);
  click(a);
  click(b);
  click(c);
  key(Qt::Key_F10, Qt::ShiftModifier);  // the chain ends
  ASSERT_EQ(Of(kEntLine).size(), 2u);

  // The lines of the current layer become FRAME, its base point at b.
  mode_init(mode);
  int32_t next = 0;
  menuSub409(&sym, &mode, drawingAt(b), "FRAME", 1, 0, 0, 0, 0, &create, &next);
  ASSERT_EQ(next, kMenuSymCreate);
  mstate_result(next);
  settle();
  EXPECT_EQ(SymCreateResult(create), 1);
  SymRec frame;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "FRAME", frame));
  EXPECT_EQ(Copy(frame.entcount), 2);
  EXPECT_EQ(Of(kEntLine).size(), 2u) << "the drawn lines stay";

  // Placed with a click: its base point goes where the click was.
  menuSymPlace(&frame, point{0, 0, 0}, &place, &next);
  mstate_result(next);
  const QPoint at(500, 250);
  moveTo(at + QPoint(-20, 15));
  moveTo(at);
  click(at);
  const std::vector<EntRecord> placed = Of(kEntSymbol);
  ASSERT_EQ(placed.size(), 1u);
  point origin;
  mat_gettran(mat4{placed[0].matrix}, origin);
  const QPoint shownAt = pixelOf(origin);
  EXPECT_LE(std::abs(shownAt.x() - at.x()), 1);
  EXPECT_LE(std::abs(shownAt.y() - at.y()), 1);
  EXPECT_TRUE(SymbolNameMatch(Copy(placed[0].sym.symname).str(), "FRAME"));

  key(Qt::Key_F10, Qt::ShiftModifier);  // the placement ends
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  // The instance's L: up from the click and to its right, as drawn.
  EXPECT_GT(inkAlong(shown, at, at + (a - b)), 0.9);
  EXPECT_GT(inkAlong(shown, at, at + (c - b)), 0.9);
  EXPECT_LT(inkAlong(shown, at + (a - b), at + (c - b)), 0.2) << "no third side";
  // The drawn lines are still on the canvas.
  EXPECT_GT(inkAlong(shown, a, b), 0.9);
}

}  // namespace
}  // namespace krvn::test

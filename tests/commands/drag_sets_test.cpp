#include "commands/drag_sets.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "database/stored_entity.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "database/symbol_table.h"
#include "support/command_driver.h"
#include "commands/drag_preview_test.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The drawing seen through a window from (-10, -7.5) to (10, 7.5), twenty
// pixels to the drawing unit, with a line on the clean image, and two lines
// on the current layer: (1, 1)-(4, 1) and (1, -3)-(4, -3).
class DragSetsTest : public DragPreviewTest {
 protected:
  void SetUp() override {
    DragPreviewTest::SetUp();
    if (HasFatalFailure()) return;
    clean = surface->BackBuffer().copy();
    if (!undo) UseUndo();
    AddLine(point{1, 1, 0}, point{4, 1, 0});
    AddLine(point{1, -3, 0}, point{4, -3, 0});
  }
  void DrawBackground() override { drawline(-9, -7, 9, -7, 3, 1); }

  void AddLine(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
  }
  static ModeRecord CurrentLayer() {
    ModeRecord m;
    mode_init(m);
    return m;
  }

  // The drawing as stored, every page written out.
  std::vector<uint8_t> DrawingBytes() {
    addrSpcFlush(&space);
    const auto bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

  QImage clean;
};

TEST_F(DragSetsTest, MoveShowsTheEntitiesAtTheCursorAndChangesNothingElse) {
  const std::vector<uint8_t> drawing = DrawingBytes();
  const int32_t undoCount = undo->Count();
  ModeRecord m = CurrentLayer();
  dragModeMove(m, point{0, 0, 0});
  EXPECT_EQ(drag_mode, -kDragModeMove);

  Move(5, 5);
  EXPECT_TRUE(Lit(6.2, 6));
  EXPECT_TRUE(Lit(8.8, 6));
  EXPECT_TRUE(Lit(7.5, 2));
  EXPECT_FALSE(Lit(7.5, 6.4));
  EXPECT_FALSE(Lit(2.5, 1));  // not at the stored place
  EXPECT_FALSE(Lit(2.5, -3));
  // Two lines three units long: about 2 x 60 pixels, nothing more.
  EXPECT_GT(Changed(), 100);
  EXPECT_LT(Changed(), 200);

  // The next move restores the clean image first: one copy follows the
  // cursor.
  Move(-3, 2);
  EXPECT_TRUE(Lit(-0.5, 3));
  EXPECT_FALSE(Lit(7.5, 6));
  EXPECT_LT(Changed(), 200);

  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  EXPECT_TRUE(surface->BackBuffer() == clean);
  EXPECT_TRUE(DrawingBytes() == drawing);
  EXPECT_EQ(undo->Count(), undoCount);
}

TEST_F(DragSetsTest, RotationsTurnTheSetOrEachEntity) {
  // About the origin by the direction from the pivot (origin) to the
  // cursor: a quarter turn at (0, 5).
  ModeRecord m = CurrentLayer();
  dragModeRot(m, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, 0.0);
  EXPECT_EQ(drag_mode, -kDragModeRot);
  Move(0, 5);
  EXPECT_TRUE(Lit(-1, 1.5));
  EXPECT_TRUE(Lit(-1, 3.5));
  EXPECT_TRUE(Lit(3, 2.5));
  EXPECT_FALSE(Lit(2.5, 1));
  // A base angle of a quarter turn leaves the set where it is.
  drag_preview_hide();
  dragModeRot(m, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, kPi / 2);
  Move(0, 5);
  EXPECT_TRUE(Lit(2.5, 1));
  EXPECT_TRUE(Lit(2.5, -3));
  EXPECT_FALSE(Lit(-1, 2.5));

  // Each line about the middle of its box, and the line from the cursor to
  // the reference point.
  drag_preview_hide();
  Cursor().ref_point = point{0, 0, 0};
  dragModeRotEach(m, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, 0.0);
  EXPECT_EQ(drag_mode, -kDragModeRotEach);
  Move(0, 5);
  EXPECT_TRUE(Lit(2.5, -0.2));
  EXPECT_TRUE(Lit(2.5, 2.2));
  EXPECT_TRUE(Lit(2.5, -4.2));
  EXPECT_TRUE(Lit(2.5, -1.8));
  EXPECT_FALSE(Lit(1.2, 1));
  EXPECT_FALSE(Lit(3.8, -3));
  EXPECT_TRUE(Lit(0, 2.5));  // cursor to reference point
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  EXPECT_TRUE(surface->BackBuffer() == clean);
}

TEST_F(DragSetsTest, LayoutMoveCarriesTheEntities) {
  ModeRecord m = CurrentLayer();
  drag_layout_move(m, point{1, 1, 0});
  EXPECT_EQ(drag_mode, kDragLayoutMove);
  Move(-4, 3);
  EXPECT_TRUE(Lit(-2.5, 3));
  EXPECT_TRUE(Lit(-2.5, -1));
  EXPECT_FALSE(Lit(2.5, 1));
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);

  // The clip cube moves with the layout: a cube round the first line keeps
  // showing that line, and only that one, wherever the layout goes.
  SetSvClipCubeOn(true);
  SetSvClipCubeMin(point{0, 0, -1});
  SetSvClipCubeMax(point{5, 2, 1});
  drag_layout_move(m, point{1, 1, 0});
  Move(-4, 3);
  EXPECT_TRUE(Lit(-2.5, 3));
  EXPECT_FALSE(Lit(-2.5, -1));
  drag_preview_hide();
  SetSvClipCubeOn(false);
}

// Set-ups a macro calls with values of its own.
TEST_F(DragSetsTest, BadValuesDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ModeRecord m = CurrentLayer();
  dragModeMove(m, point{nan, 0, 0});
  Move(5, 5);
  EXPECT_EQ(Changed(), 0);
  drag_preview_hide();
  dragModeRot(m, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, std::numeric_limits<double>::infinity());
  Move(0, 5);
  EXPECT_EQ(Changed(), 0);
  drag_preview_hide();
  // A mode record of no drawing, or of a walk kind that does not exist.
  ModeRecord stray = CurrentLayer();
  stray.space = 0x7fff1234;
  dragModeMove(stray, point{0, 0, 0});
  Move(5, 5);
  EXPECT_EQ(Changed(), 0);
  drag_preview_hide();
  ModeRecord odd = CurrentLayer();
  odd.walk = 99;
  dragModeMove(odd, point{0, 0, 0});
  Move(5, 5);
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
}

// A symbol instance whose clip is on: moving it is a preview, so the
// instance's clip attributes and the undo buffer are left alone however
// often the mouse moves.
TEST_F(DragSetsTest, MovingAClippedInstanceWritesNothing) {
  const lgl_addr defLayer = NewLayer().addr;
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec def;
  sym_mustget(def, symAddr);
  SetSymName(def, "CLIPPED");
  sym_update(def);
  {
    EntRecord member;
    ent_init(member, kEntLine);
    member.line.p1 = point{0, 0, 0};
    member.line.p2 = point{2, 0, 0};
    lgl_addr first = def.entfirst, last = def.entlast, a;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, member, StateRec.props, defLayer, a, count, nullptr, nullptr, false, last,
                               first, true));
    def.entfirst = first;
    def.entlast = last;
    sym_update(def);
  }
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set(SymName(def));
  inst.sym.symaddr = def.addr;
  mat4 place;
  settran(place, -6.0, -5.0, 0.0);
  inst.matrix = place;
  auto addAtr = [&](const char* name, int32_t type, auto set) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    set(a);
    ASSERT_TRUE(atr_link2ent(a, inst));
  };
  addAtr("KV-XCLIP_ON", kAtrInteger, [](AtrRecord& a) { a.value.intVal = 1; });
  addAtr("KV-XCLIP_MIN", kAtrPoint, [](AtrRecord& a) { a.value.pntVal = point{-7, -6, -1}; });
  addAtr("KV-XCLIP_MAX", kAtrPoint, [](AtrRecord& a) { a.value.pntVal = point{-3, -4, 1}; });
  // Only the instance is dragged: it lies on a layer of its own.
  const lgl_addr instLayer = NewLayer().addr;
  AddEntity(inst, instLayer);

  const std::vector<uint8_t> drawing = DrawingBytes();
  const int32_t undoCount = undo->Count();
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, instLayer);
  dragModeMove(m, point{0, 0, 0});
  for (int k = 1; k <= 5; ++k) Move(k, 5);
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  EXPECT_TRUE(DrawingBytes() == drawing);
  EXPECT_EQ(undo->Count(), undoCount);
}

TEST_F(DragSetsTest, TheMoveAndRotationAreExported) {
  EXPECT_NE(FindExport("dragModeMove"), nullptr);
  EXPECT_NE(FindExport("dragModeRot"), nullptr);
}

}  // namespace
}  // namespace krvn::test

// Flattening a view into 2D lines as the user reaches it: the 3D view menu's
// Shift+F6 makes the lines of the current view on demand (mode 1); the
// hidden-line command hands over a layer of lines (mode 0). The keys put the
// result into the current layer or a new one, optionally moved first.
#include "views3d/flatten_view.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_state.h"
#include "commands/menu_entries.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/view_window.h"
#include "fixtures/layer_lines.h"
#include "geometry/matrix.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_menu.h"

namespace krvn::test {
namespace {

constexpr int32_t kFlatCodeViewMenu = 577;
constexpr int32_t kFlatCodeParallel = 384;

class FlattenViewTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
  }
  EntRecord Line3(point a, point b, lgl_addr on) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, on);
    return e;
  }
  // Parallel projection from the View menu, then the 3D view menu and its
  // Shift+F6.
  void OpenInParallel() {
    Key(kFlatCodeParallel);
    ASSERT_EQ(SvViewMode(), kViewParallel);
    Key(kFlatCodeViewMenu);
    FnKey(16);
    ASSERT_EQ(Prompts().back(), kMsgFlattenPrompt);
  }
};

TEST_F(FlattenViewTest, F2PutsThePictureAsLinesAtZeroOnANewLayerAndUndoTakesItAway) {
  Line3({0, 0, 0}, {100, 0, 50}, layer.addr);
  Line3({0, 0, 0}, {0, 80, 120}, layer.addr);
  const int32_t layers = numlayer();
  OpenInParallel();
  const std::string before = LayersAsText();
  UndoSetStopPoint(undo.get());
  FnKey(2);
  Type("");  // the proposed name kept
  FnKey(5);  // Yes: shown
  UndoSetStopPoint(undo.get());
  ASSERT_EQ(numlayer(), layers + 1);
  const std::vector<EntRecord> lines = EntitiesOnLayer(LastLayerMade());
  ASSERT_EQ(lines.size(), 2u);
  for (const EntRecord& e : lines) {
    EXPECT_EQ(e.kind, kEntLine);
    const point p = e.line.p1, q = e.line.p2;
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(q.z, 0.0);
  }
  const point a = lines[0].line.p2, seen = SeenInCurrentView({100, 0, 50});
  EXPECT_NEAR(a.x, seen.x, 1e-6);
  EXPECT_NEAR(a.y, seen.y, 1e-6);
  LyrRecord made;
  ASSERT_TRUE(lyr_get(LastLayerMade(), made));
  EXPECT_EQ(made.on, 1);
  EXPECT_EQ(made.sword & 0x3FF, 0) << "no view bits";
  EXPECT_EQ(Prompts().back(), kMsgFlattenPrompt) << "mode 1 goes on";
  const std::string after = LayersAsText();
  undo->UndoStep();
  EXPECT_EQ(LayersAsText(), before);
  undo->RedoStep();
  EXPECT_EQ(LayersAsText(), after);
}

TEST_F(FlattenViewTest, AnEntityHiddenInTheProjectionGivesNoLines) {
  SetSavevarLayer2D3DTags(true);
  LyrRecord flat = NewLayer();
  lyr_setshow2d3d(flat, true, false);
  Line3({0, 0, 0}, {100, 0, 50}, flat.addr);
  Line3({0, 0, 0}, {0, 80, 120}, layer.addr);
  OpenInParallel();
  FnKey(1);
  const std::vector<EntRecord> lines = EntitiesOnLayer(layer.addr);
  int flatLines = 0;
  for (const EntRecord& e : lines) flatLines += e.kind == kEntLine ? 1 : 0;
  EXPECT_EQ(flatLines, 1);
}

TEST_F(FlattenViewTest, WithMoveOnTheLinesAreOffsetInPlan) {
  Line3({0, 0, 0}, {100, 0, 50}, layer.addr);
  OpenInParallel();
  FnKey(5);
  Click(0, 0);
  Click(30, 40);
  FnKey(1);
  std::vector<EntRecord> lines;
  for (const EntRecord& e : EntitiesOnLayer(layer.addr))
    if (e.kind == kEntLine) lines.push_back(e);
  ASSERT_EQ(lines.size(), 1u);
  const point seen = SeenInCurrentView({100, 0, 50}), got = lines[0].line.p2;
  EXPECT_NEAR(got.x, seen.x + 30, 1e-6);
  EXPECT_NEAR(got.y, seen.y + 40, 1e-6);
  EXPECT_EQ(got.z, 0.0);
}

TEST_F(FlattenViewTest, ANameUsedByAnotherLayerIsRefused) {
  LyrRecord other = NewLayer();
  ASSERT_TRUE(SetFullLayerNameAt(other.addr, true, "Taken", false));
  Line3({0, 0, 0}, {100, 0, 50}, layer.addr);
  OpenInParallel();
  FnKey(2);
  TypeInField("taken");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgFlatLayerNameUsed);
  TypeInField("Picture");  // asked again
  EXPECT_EQ(layer_fullname(LastLayerMade(), true, 88), "Picture");
}

TEST_F(FlattenViewTest, CancellingInMode0DeletesTheHandedOverLayer) {
  LyrRecord result = NewLayer();
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{10, 10, 0};
  AddEntity(e, result.addr);
  const int32_t layers = numlayer();
  View3dRequest request{};
  int32_t next = 0;
  menu3dView(0, result.addr, &request, &next);
  mstate_result(next);
  ASSERT_TRUE(StateOnStack(kMenuFlattenView));
  Exit();
  EXPECT_EQ(numlayer(), layers - 1);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgFlatCancelled);
  EXPECT_FALSE(StateOnStack(kMenuFlattenView));
}

TEST_F(FlattenViewTest, LinesThatCannotBeMovedStayOnTheirLayerWhichIsKept) {
  Line3({0, 0, 0}, {100, 0, 50}, layer.addr);
  setMessageTexts("KrvnWin3.Msg", {{1902, " left behind"}});
  const int32_t layers = numlayer();
  OpenInParallel();
  lyr_lock(layer.addr, true);
  FnKey(1);
  ASSERT_EQ(numlayer(), layers + 1) << "the result layer joins the drawing";
  EXPECT_EQ(EntitiesOnLayer(LastLayerMade()).size(), 1u) << "with its line";
  EXPECT_EQ(sink.line(platform::Panel::Error), "1 left behind");
}

}  // namespace
}  // namespace krvn::test

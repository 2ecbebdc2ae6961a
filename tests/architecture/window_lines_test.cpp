// The windows command for line walls (menu 393) through the driver: windows
// laid out from the centre line and cut into a two-line wall, the glass
// lines, the switch keys, and one undo step per window.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "architecture/cut_wall_command.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_settings.h"
#include "architecture/window_lines.h"
#include "architecture/window_lines_settings.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/settings_defaults.h"
#include "database/undo_buffer.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class WindowLinesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarWallWidth(10.0);
    SetSvOpeningWallLayerSearch(false);
    SetSvOpeningSearchAllLayers(false);
    SetSvCutWallWithOpening(false);
    SetSavevarCutWall(false);
    SetSavevarWindowByEnds(true);
    SetSavevarWindowMarker(false);
    SetSavevarWindowFrameOn(false);
    SetSavevarWindowOffset(0.0);
    SetSavevarWindowSillOut(0.0);
    SetSavevarWindowSillIn(0.0);
    SetSavevarWindowGlass(0.0);
    SetSavevarWindowSillHeight(900.0);
    SetSavevarWindowHeadHeight(2100.0);
    StateRec.props.pen = 1;
    MessageTexts({{kMsgCutWallStaysOn, "the cut stays on"}, {kMsgCutNoWall, "no wall was cut"}});
    Ready();
    undo->AddStop();
  }

  void Line(point a, point b, int32_t pen) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    EntProps p = StateRec.props;
    p.pen = pen;
    ASSERT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
  }

  struct Kinds {
    int glass = 0, sills = 0, heads = 0, other = 0;
  };
  // The window's lines told apart by their heights.
  static Kinds Count() {
    Kinds k;
    for (const EntRecord& e : Stored()) {
      if (e.kind != kEntLine) continue;
      const point a = e.line.p1, b = e.line.p2;
      if (a.z == 900 && b.z == 2100) ++k.glass;
      else if (a.z == 804 && b.z == 900) ++k.sills;
      else if (a.z == 2100 && b.z == 2100) ++k.heads;
      else ++k.other;
    }
    return k;
  }
  // A window from (300, 10) to (500, 10), near side up.
  void Window() {
    Click(300, 10);
    Click(500, 10);
    Click(400, 40);
  }
};

TEST_F(WindowLinesTest, ZeroGlassDrawsOneGlassLineAndTheCentreLineLayoutDrawsHeads) {
  for (double glass : {0.0, 8.0}) {
    SCOPED_TRACE(glass);
    for (EntRecord& e : Stored()) ent_del(e);
    SetSavevarWindowGlass(glass);
    mstate_result(kMenuWindowLines);
    Window();
    const Kinds k = Count();
    EXPECT_EQ(k.glass, glass == 0 ? 1 : 2);
    EXPECT_EQ(k.sills, 2);
    EXPECT_EQ(k.heads, 2) << "the wall is not closed at the jambs";
    EXPECT_EQ(k.other, 0);
    Exit();
    EXPECT_EQ(SavevarZBase(), 0.0) << "the heights are given back when the command ends";
    EXPECT_EQ(SavevarZHeight(), 96.0);
  }
  // The layout lies on the centre line: the faces 5 either side of it.
  bool nearFace = false;
  for (const EntRecord& e : Stored()) {
    const point a = e.line.p1;
    if (a.z == 2100 && std::fabs(a.y - 15) < 1e-9) nearFace = true;
  }
  EXPECT_TRUE(nearFace);
}

TEST_F(WindowLinesTest, CentreFirstPickingMirrorsTheSecondPick) {
  SetSavevarWindowByEnds(false);
  mstate_result(kMenuWindowLines);
  Click(400, 10);
  Click(500, 10);
  Click(400, 40);
  double lo = 1e9, hi = -1e9;
  for (const EntRecord& e : Stored()) {
    const point a = e.line.p1, b = e.line.p2;
    if (a.z != 900) continue;
    lo = std::min({lo, a.x, b.x});
    hi = std::max({hi, a.x, b.x});
  }
  EXPECT_EQ(lo, 300.0);
  EXPECT_EQ(hi, 500.0);
  Exit();
}

TEST_F(WindowLinesTest, F4CannotSwitchTheCutOffWhileTheEndsAreClosed) {
  SetSvCutWallWithOpening(true);
  SetSavevarCutWall(true);
  mstate_result(kMenuWindowLines);
  FnKey(4);
  EXPECT_TRUE(SavevarCutWall());
  const auto prompts = Prompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), kMsgCutWallStaysOn), prompts.end());
  FnKey(3);  // closing the ends off
  EXPECT_FALSE(SvCutWallWithOpening());
  FnKey(4);
  EXPECT_FALSE(SavevarCutWall());
  FnKey(3);  // on again: the cut comes with it
  EXPECT_TRUE(SavevarCutWall());
  Exit();
}

TEST_F(WindowLinesTest, AWindowCutIntoAWallUndoesWithItsCutAsOneStep) {
  Line({0, 0, 0}, {1000, 0, 96}, kWallCodeTwoLine);
  Line({0, 10, 0}, {1000, 10, 96}, kWallCodeTwoLine);
  SetSvCutWallWithOpening(true);
  SetSavevarCutWall(true);
  SetSavevarWindowSillOut(20.0);
  undo->AddStop();
  const size_t before = Stored().size();
  mstate_result(kMenuWindowLines);
  Window();
  for (int n : Errors()) EXPECT_NE(n, kMsgCutNoWall);
  const Kinds k = Count();
  EXPECT_EQ(k.glass, 1);
  EXPECT_EQ(k.sills, 4) << "two sills and the near sill's two returns";
  EXPECT_EQ(k.heads, 0) << "the jambs close the wall";
  // The sill lies above this low wall's top: its faces go on across the
  // opening up to the top.
  EXPECT_EQ(k.other, 8) << "four wall pieces, two jambs and the two faces under the sill";
  Exit();
  undo->AddStop();
  undo->UndoStep();
  EXPECT_EQ(Stored().size(), before);

  // No wall where the window is picked: the error, and nothing drawn.
  mstate_result(kMenuWindowLines);
  Click(1300, 10);
  Click(1500, 10);
  Click(1400, 40);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgCutNoWall);
  EXPECT_EQ(Stored().size(), before);
  Exit();
}

// In a new drawing a window cut into a wall of a storey's height stands
// from its sill to its head: the glass between them, the wall's two faces
// going on under the sill and over the head, so that the wall is open only
// where the window is.
TEST_F(WindowLinesTest, AWindowInANewDrawingSitsInTheWallBetweenItsSillAndHead) {
  SavevarRecord fresh = Savevar;
  ScaleTableRecord scales{};
  SavevarApplyDefaults(fresh, scales);
  const double sill = fresh.Get<double>(2576), head = fresh.Get<double>(2584);
  EXPECT_EQ(sill, 1280.0);
  EXPECT_EQ(head, 2560.0);
  SetSavevarWindowSillHeight(sill);
  SetSavevarWindowHeadHeight(head);
  SetSavevarZHeight(3072.0);
  Line({0, 0, 0}, {1000, 0, 3072}, kWallCodeTwoLine);
  Line({0, 10, 0}, {1000, 10, 3072}, kWallCodeTwoLine);
  SetSvCutWallWithOpening(true);
  SetSavevarCutWall(true);
  mstate_result(kMenuWindowLines);
  Window();
  for (int n : Errors()) EXPECT_NE(n, kMsgCutNoWall);
  int glass = 0, under = 0, over = 0;
  for (const EntRecord& e : Stored()) {
    if (e.kind != kEntLine) continue;
    const point a = e.line.p1, b = e.line.p2;
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const bool across = std::fabs(x0 - 300) < 1e-6 && std::fabs(x1 - 500) < 1e-6;
    if (a.z == sill && b.z == head) ++glass;
    if (!across || a.y != b.y || (a.y != 0 && a.y != 10)) continue;
    if (a.z == 0 && b.z == sill) ++under;
    if (a.z == head && b.z == 3072) ++over;
  }
  EXPECT_EQ(glass, 1);
  EXPECT_EQ(under, 2) << "each face under the sill";
  EXPECT_EQ(over, 2) << "each face over the head";
  Exit();
}

}  // namespace
}  // namespace krvn::test

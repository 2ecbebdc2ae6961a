// The window command (menu 4015) through the driver: picks on a wall, centre
// mode with a fixed width, the refusals, the exit key, a free window's third
// pick; each stored window one undo step over the whole drawing.

#include <vector>

#include "architecture/opening_settings.h"
#include "architecture/walls.h"
#include "architecture/window.h"
#include "architecture/window_command.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "edit2d/style_replace.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class WindowCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    InstallWindows();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarWindowStyle(msg_get(4736));
    SetWindowZAtSill(false);
    SetSvPickOpeningByEdges(true);
    SetSvCutWallWithOpening(true);
    SetSvOpeningSearchAllLayers(true);
    SetSvOpeningWallLayerSearch(false);
    SetSavevarPickBoxHalfSize(5);
    SetPixSize(1.0);
    ASSERT_NE(Style(), nullptr);
    Style()->Rec().doFixedWidth = 0;
    // A wall from (50, 200) to (750, 200) on its first line.
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(point{50, 200, 0}, true, 8, false, true);
    made.AddPointEx(point{750, 200, 0}, true, 8, false, true);
    made.SetHeight(3000);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    Ready();
    undo->AddStop();
    UndoSetStopPoint(undo.get());
  }

  TWindowStyleObj* Style() {
    std::string name = SavevarWindowStyle();
    return dynamic_cast<TWindowStyleObj*>(SpaceStyleLists(&space)->Windows().GetStyle(name));
  }
  void Start() { mstate_result(kMenuSmartWindow); }

  std::vector<std::pair<int, std::vector<uint8_t>>> Drawing() {
    std::vector<std::pair<int, std::vector<uint8_t>>> out;
    for (EntRecord& e : Stored()) {
      std::vector<uint8_t> bytes;
      if (TKVEntityObj* o = space.objects->ObjectOf(e.addr)) bytes = o->StreamToBuffer();
      out.emplace_back(e.kind, bytes);
    }
    return out;
  }
  std::vector<TKVWindow*> Windows() {
    std::vector<TKVWindow*> out;
    for (EntRecord& e : Stored())
      if (e.kind == kEntWindow) out.push_back(dynamic_cast<TKVWindow*>(space.objects->ObjectOf(e.addr)));
    return out;
  }
  static int LooseWindows(TKVAddrSpace& space) {
    int n = 0;
    for (ObjectId id = 1; id < 20000; ++id) {
      auto* w = dynamic_cast<TKVWindow*>(ObjectFromId(id));
      if (w && (isnil(w->entAddr) || space.objects->ObjectOf(w->entAddr) != w)) ++n;
    }
    return n;
  }
};

TEST_F(WindowCommandTest, TwoPicksOnAWallStoreAWindowAsOneUndoStep) {
  const auto before = Drawing();
  Start();
  Click(200, 200);
  EXPECT_TRUE(Windows().empty());
  Click(400, 260);
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_TRUE(Errors().empty());
  TKVWindow* w = Windows()[0];
  EXPECT_EQ(w->Attached, 1);
  EXPECT_EQ(w->Rec.cutWalls, 1);
  const auto after = Drawing();
  EXPECT_NE(after, before);

  undo->UndoStep();
  EXPECT_EQ(Drawing(), before) << "the wall's stream is as it was";
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(WindowCommandTest, CentreModeWithAFixedWidthStoresOnOnePick) {
  SetSvPickOpeningByEdges(false);
  Style()->Rec().doFixedWidth = 1;
  Style()->Rec().fixedWidth = 400;
  Start();
  Click(400, 200);
  ASSERT_EQ(Windows().size(), 1u);
  point a, b;
  ASSERT_TRUE(Windows()[0]->SpanEnds(a, b));
  EXPECT_NEAR(std::sqrt(pnt_distsq(a, b)), 400, 1e-9);
  EXPECT_NEAR((a.x + b.x) / 2, 400, 1e-9) << "centred on the pick";

  // A fixed width of 0 cannot be centred: the first pick is refused.
  Style()->Rec().fixedWidth = 0;
  sink.writes.clear();
  Click(300, 200);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgWindowBadWidth});
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(WindowCommandTest, RefusalsAndTheExitKey) {
  const int32_t idle = Depth();
  Start();
  Click(200, 200);
  Click(200, 200);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgWindowBadWidth});
  EXPECT_TRUE(Windows().empty());
  // The exit key at the second pick restarts the window; at the first it
  // ends the command, and the template goes with it.
  Click(200, 200);
  Exit();
  EXPECT_GT(Depth(), idle);
  Click(200, 200);
  Click(300, 200);
  EXPECT_EQ(Windows().size(), 1u);
  const int loose = LooseWindows(space);
  Exit();
  EXPECT_EQ(Depth(), idle);
  EXPECT_EQ(LooseWindows(space), loose - 1);
}

TEST_F(WindowCommandTest, AFreeWindowTakesAThirdPickAndRefusesAFlatOne) {
  SetSvCutWallWithOpening(false);
  Start();
  Click(100, 500);
  Click(300, 500);
  EXPECT_TRUE(Windows().empty());
  Click(500, 500);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgWindowCannotBuild});
  EXPECT_TRUE(Windows().empty());
  Click(100, 500);
  Click(300, 500);
  Click(100, 560);
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->points.Count(), 3);
}

// Shift+F4 replaces window styles and comes back to the first pick; a pick
// of the second end that was under way is dropped.
TEST_F(WindowCommandTest, ShiftF4ReplacesWindowStylesAndRestarts) {
  const int32_t idle = Depth();
  Start();
  const int32_t placing = Depth();
  int32_t asked = -1;
  SetStyleReplaceAsk([&](int32_t& kind, std::string&, std::string&) {
    asked = kind;
    return false;
  });
  Click(200, 200);
  FnKey(14);
  SetStyleReplaceAsk(nullptr);
  EXPECT_EQ(asked, kEntWindow);
  EXPECT_EQ(Depth(), placing);
  Click(400, 260);
  EXPECT_TRUE(Windows().empty()) << "the first pick was dropped";
  Click(200, 200);
  Click(400, 260);
  EXPECT_EQ(Windows().size(), 1u) << "two new picks place a window";
  Exit();
  EXPECT_EQ(Depth(), idle);
}

}  // namespace
}  // namespace krvn::test

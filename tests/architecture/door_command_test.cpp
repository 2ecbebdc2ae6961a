// The door command (menu 4004) through the driver: picks on a wall, the
// refusals, the exit key, a free door's third pick; each stored door one
// undo step over the whole drawing, walls included.

#include <vector>

#include "architecture/door.h"
#include "architecture/door_command.h"
#include "architecture/opening_settings.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "geometry/view_pixel.h"
#include "database/object_lists.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "edit2d/style_replace.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class DoorCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    InstallDoors();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarDoorStyle(msg_get(4735));
    SetOpeningZAtSill(false);
    SetSvPickOpeningByEdges(true);
    SetSvCutWallWithOpening(true);
    SetSvOpeningSearchAllLayers(true);
    SetSvOpeningWallLayerSearch(false);
    SetSvHingeAtFirstPickEdges(false);
    // A pick aperture of 5 units, as a view of one unit per pixel gives it.
    SetSavevarPickBoxHalfSize(5);
    SetPixSize(1.0);
    std::string name = SavevarDoorStyle();
    TStyleListObject* lists = SpaceStyleLists(&space);
    auto* style = dynamic_cast<TDoorStyleObj*>(lists->Doors().GetStyle(name));
    ASSERT_NE(style, nullptr);
    style->Rec().doFixedWidth = 0;
    // A wall from (50, 200) to (750, 200) on its first line: its faces lie at
    // y 200 and 344.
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

  void Start() { mstate_result(kMenuDoor); }

  // Every stored entity's kind and, for objects, their streams.
  std::vector<std::pair<int, std::vector<uint8_t>>> Drawing() {
    std::vector<std::pair<int, std::vector<uint8_t>>> out;
    for (EntRecord& e : Stored()) {
      std::vector<uint8_t> bytes;
      if (TKVEntityObj* o = space.objects->ObjectOf(e.addr)) bytes = o->StreamToBuffer();
      out.emplace_back(e.kind, bytes);
    }
    return out;
  }
  size_t Doors() {
    size_t n = 0;
    for (EntRecord& e : Stored()) n += e.kind == kEntDoor;
    return n;
  }
  // Door objects alive that no drawing holds: templates left behind.
  static int LooseDoors(TKVAddrSpace& space) {
    int n = 0;
    for (ObjectId id = 1; id < 20000; ++id) {
      auto* d = dynamic_cast<TKVDoor*>(ObjectFromId(id));
      if (d && (isnil(d->entAddr) || space.objects->ObjectOf(d->entAddr) != d)) ++n;
    }
    return n;
  }
};

TEST_F(DoorCommandTest, TwoPicksOnAWallStoreADoorAsOneUndoStep) {
  const auto before = Drawing();
  Start();
  Click(200, 200);  // on the wall's face
  Click(400, 260);
  ASSERT_EQ(Doors(), 1u);
  EXPECT_TRUE(Errors().empty());
  const auto after = Drawing();
  EXPECT_NE(after, before);

  undo->UndoStep();
  EXPECT_EQ(Drawing(), before) << "the wall's stream is as it was";
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(DoorCommandTest, RefusalsAndTheExitKey) {
  const int32_t idle = Depth();
  Start();
  // The second pick on the first: back to the first pick.
  Click(200, 200);
  Click(200, 200);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgDoorSamePoint});
  EXPECT_EQ(Doors(), 0u);
  // A first pick off every wall.
  sink.writes.clear();
  Click(200, 600);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgDoorNoWall});
  // The exit key at the second pick restarts the door; at the first it ends
  // the command, and the template goes with it.
  Click(200, 200);
  Exit();
  EXPECT_GT(Depth(), idle);
  Click(200, 200);
  Click(300, 200);
  EXPECT_EQ(Doors(), 1u);
  const int loose = LooseDoors(space);  // the template among them
  Exit();
  EXPECT_EQ(Depth(), idle);
  EXPECT_EQ(LooseDoors(space), loose - 1);
}

TEST_F(DoorCommandTest, AFreeDoorTakesAThirdPickAndRefusesAFlatOne) {
  SetSvCutWallWithOpening(false);
  Start();
  Click(100, 500);
  Click(300, 500);
  EXPECT_EQ(Doors(), 0u);
  Click(500, 500);  // on the line of the first two
  EXPECT_EQ(Errors(), std::vector<int>{kMsgDoorCannotBuild});
  EXPECT_EQ(Doors(), 0u);
  Click(100, 500);
  Click(300, 500);
  Click(100, 560);
  EXPECT_EQ(Doors(), 1u);
  // The exit key at the side pick restarts the door: the next pick is the
  // first of a new one, not its side.
  Click(450, 500);
  Click(650, 500);
  Exit();
  Click(450, 620);
  Click(650, 620);
  EXPECT_EQ(Doors(), 1u);
  Click(450, 680);
  EXPECT_EQ(Doors(), 2u);
}

// F5 chooses the wall layer, Shift+F4 replaces styles; each returns to the
// first pick. A wall layer that is off asks first; no switches the search
// off and the door is placed as before.
TEST_F(DoorCommandTest, TheWallLayerChoiceTheQuestionAndTheStyleReplacement) {
  LyrRecord walls = NewLayer();
  SetLyrName(walls, "WALLS");
  lyr_put(walls);
  const int32_t idle = Depth();
  Start();
  const int32_t placing = Depth();
  FnKey(5);
  EXPECT_TRUE(SvOpeningWallLayerSearch());
  EXPECT_GT(Depth(), placing) << "the layer is asked for";
  TypeInField(GetFullLayerName(walls));
  EXPECT_EQ(Depth(), placing);
  EXPECT_TRUE(eq_lgl_addr(SvOpeningWallLayer(), walls.addr));
  SetSvOpeningWallLayer(layer.addr);

  int32_t asked = -1;
  SetStyleReplaceAsk([&](int32_t& kind, std::string&, std::string&) {
    asked = kind;
    return false;
  });
  FnKey(14);  // Shift+F4
  EXPECT_EQ(asked, kEntDoor);
  SetStyleReplaceAsk(nullptr);
  if (Depth() > placing) Exit();  // the replacement waits for a selection
  EXPECT_EQ(Depth(), placing);

  LyrRecord wallLayer = ReadLayer(layer.addr);
  wallLayer.on = 0;
  lyr_put(wallLayer);
  sink.writes.clear();
  Click(200, 200);
  EXPECT_EQ(Prompts().back(), 1649) << "the question";
  EXPECT_EQ(Doors(), 0u);
  FnKey(6);  // no
  EXPECT_FALSE(SvOpeningWallLayerSearch());
  EXPECT_EQ(Depth(), placing);
  wallLayer.on = 1;
  lyr_put(wallLayer);
  Click(200, 200);
  Click(400, 260);
  EXPECT_EQ(Doors(), 1u);
  Exit();
  EXPECT_EQ(Depth(), idle);
}

}  // namespace
}  // namespace krvn::test

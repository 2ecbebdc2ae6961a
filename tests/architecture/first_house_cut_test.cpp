// The walls and openings of a first house through the driver: a partition
// drawn from the walls menu into a room's wall is let into the face it
// meets, an opening cut into two walls drawn back to back (the wall two
// rooms drawn round share) goes through both, a pick aimed at the wall on
// the screen is cut without a question, and a door left at its last step
// is finished. Each case is done, undone and redone, and the whole drawing
// compared.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "architecture/arch_menu.h"
#include "architecture/cut_wall_command.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "database/layers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t kMenuWalls = 390;

class FirstHouseCutTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarWallWidth(10.0);
    SetSvOpeningWallLayerSearch(false);
    SetSvOpeningSearchAllLayers(false);
    SetSvCutWallWithOpening(true);
    SetSavevarDoorSwingPickMode(false);
    SetSavevarPickMarker(false);
    StateRec.props.pen = 1;
    Ready();
    undo->AddStop();
  }

  void Line(point a, point b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    EntProps p = StateRec.props;
    p.pen = kWallCodeTwoLine;
    EXPECT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
  }

  // The drawing's lines in plan, sorted, as "x1,y1-x2,y2/pen", each line's
  // ends in order so that its direction does not count.
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored()) {
      if (e.kind != kEntLine) continue;
      point a = e.line.p1, b = e.line.p2;
      if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
      char buf[128];
      std::snprintf(buf, sizeof buf, "%g,%g-%g,%g/%d", a.x, a.y, b.x, b.y, static_cast<int>(e.pen));
      out.push_back(buf);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Every entity of the drawing in chain order, as the hex of its stored
  // header and of its line; the run-time fields and the entity's own and
  // its neighbours' addresses are left out (a piece made again by Redo may
  // be stored at another place, the chain's order is the list's).
  static std::vector<std::string> Drawing() {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored()) {
      const auto* b = reinterpret_cast<const uint8_t*>(&e);
      std::string hex;
      auto put = [&](size_t from, size_t to) {
        char h[3];
        for (size_t i = from; i < to; ++i) {
          std::snprintf(h, sizeof h, "%02x", b[i]);
          hex += h;
        }
      };
      put(0, offsetof(EntRecord, addr));
      put(offsetof(EntRecord, space), offsetof(EntRecord, next));
      put(offsetof(EntRecord, layer), offsetof(EntRecord, grpno));
      put(offsetof(EntRecord, grpend), offsetof(EntRecord, work2));
      if (e.kind == kEntLine) put(offsetof(EntRecord, line), offsetof(EntRecord, line) + sizeof(EntLine));
      out.push_back(hex);
    }
    return out;
  }
  // Undo takes the drawing back to before in at most `steps` steps (a wall
  // run undoes segment by segment), Redo as many steps to after.
  void UndoRedo(const std::vector<std::string>& before, int steps = 1) {
    undo->AddStop();
    const auto after = Drawing();
    int taken = 0;
    while (Drawing() != before && taken < steps) {
      undo->UndoStep();
      ++taken;
    }
    EXPECT_EQ(Drawing(), before) << "undone";
    for (int i = 0; i < taken; ++i) undo->RedoStep();
    EXPECT_EQ(Drawing(), after) << "redone";
  }
};

// Two rooms drawn round leave their shared wall as two walls back to back,
// faces y 0 and 10, and 10 and 20. An opening picked on either room's face
// or on the shared place goes through both walls.
TEST_F(FirstHouseCutTest, AnOpeningInTwoWallsBackToBackGoesThroughBoth) {
  const std::vector<std::string> cut = {
      "0,0-300,0/5",     "0,10-300,10/5",    "0,10-300,10/5",    "0,20-300,20/5",   "300,0-300,20/5",
      "500,0-1000,0/5",  "500,0-500,20/5",   "500,10-1000,10/5", "500,10-1000,10/5", "500,20-1000,20/5"};
  for (const double y : {0.0, 10.0, 20.0}) {
    SCOPED_TRACE(y);
    for (EntRecord& e : Stored()) ent_del(e);
    Line({0, 0, 0}, {1000, 0, 96});
    Line({0, 10, 0}, {1000, 10, 96});
    Line({1000, 10, 0}, {0, 10, 96});
    Line({1000, 20, 0}, {0, 20, 96});
    undo->AddStop();
    const auto before = Drawing();
    mstate_result(kMenuCutWall);
    Click(300, y);
    Click(500, y);
    for (int n : Errors()) EXPECT_NE(n, kMsgCutNoWall);
    EXPECT_EQ(Lines(), cut) << "four lines broken, the jambs across both walls";
    Exit();
    UndoRedo(before);
  }
}

// One wall alone is cut as before: a plain line lying against its face is
// no wall, and a wall line on the face's place without a face beyond it
// leaves the wall's two lines the cut.
TEST_F(FirstHouseCutTest, AWallWithNothingBehindItIsCutAlone) {
  Line({0, 0, 0}, {1000, 0, 96});
  Line({0, 10, 0}, {1000, 10, 96});
  Line({1000, 10, 0}, {0, 10, 96});
  undo->AddStop();
  const auto before = Drawing();
  mstate_result(kMenuCutWall);
  Click(300, 0);
  Click(500, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-300,0/5", "0,10-1000,10/5", "0,10-300,10/5", "300,0-300,10/5",
                                               "500,0-1000,0/5", "500,0-500,10/5", "500,10-1000,10/5"}));
  Exit();
  UndoRedo(before);
}

// A partition drawn from the walls menu with the wall snap on, from a
// room's drawn (outer) face into the room: its faces end on the wall's
// inner face, which opens between them, and the outer face stays whole.
TEST_F(FirstHouseCutTest, APartitionStartedOnTheOuterFaceIsLetIntoTheInnerFace) {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(false);
  SetSavevarWallSide(0);
  SetSavevarWallCleanup(1);
  SetSavevarFaceOverride(false);
  Line({0, 100, 0}, {1000, 100, 96});
  Line({0, 90, 0}, {1000, 90, 96});
  undo->AddStop();
  const auto before = Drawing();
  mstate_result(kMenuWalls);
  Click(500, 100);
  Click(500, 0);
  Click(400, 50);  // the side: the partition lies to the left of x 500
  Exit();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,100-1000,100/5", "0,90-490,90/5", "490,0-490,90/5",
                                               "500,0-500,90/5", "500,90-1000,90/5"}));
  Exit();
  UndoRedo(before, 3);
}

// One drawing unit is one pixel here and the pick box reaches 20 pixels
// from the cursor: a first pick 18 units off a wall 10 wide (more than one
// and a half widths from its far face) is within it and cut at once; one
// 40 units off is far, and the question is asked.
TEST_F(FirstHouseCutTest, AFirstPickWithinThePickBoxIsCutWithoutAQuestion) {
  MessageTexts({{kMsgCutFarPick, "far from the wall"}});
  SetSavevarPickBoxHalfSize(20);  // a new drawing's
  Line({0, 0, 0}, {1000, 0, 96});
  Line({0, 10, 0}, {1000, 10, 96});
  undo->AddStop();
  const auto before = Drawing();
  mstate_result(kMenuCutWall);
  Click(300, -18);
  Click(500, -18);
  const auto prompts = Prompts();
  EXPECT_EQ(std::count(prompts.begin(), prompts.end(), kMsgCutFarPick), 0);
  EXPECT_EQ(Lines().size(), 6u) << "both faces broken, two jambs";
  UndoRedo(before);

  Click(600, -40);
  Click(700, -40);
  const auto asked = Prompts();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), kMsgCutFarPick), 1) << "a pick away from the wall asks first";
  Exit();
  Exit();
}

// The door's wall is cut once its swing side is given; a user who leaves
// the command before the last point still gets the leaf in the opening,
// and the door undoes and redoes with its cut.
TEST_F(FirstHouseCutTest, ADoorLeftAtItsLastPointIsFinished) {
  SetSvDoorSwingWallSearch(true);
  SetSvDoorSwingJambs(false);
  SetSvDoorSwingKind(0);
  SetSvPickOpeningByEdges(true);
  SetSvDoorSwingThickness(4.0);
  SetSvDoorSwingAngle(kPi / 2);
  SetSvDoorSwingArcStyle(2);
  SetSvDoorSwingHeight(80.0);
  Line({0, 0, 0}, {1000, 0, 96});
  Line({0, 10, 0}, {1000, 10, 96});
  // The wall's run ended its group, as a run drawn from the menu does.
  lyr_endgroup(SavevarCurrentLayer());
  undo->AddStop();
  const auto before = Drawing();
  mstate_result(394);
  Click(300, 10);
  Click(400, 10);
  Click(350, 100);  // the swing side
  const auto cutOnly = Lines();
  EXPECT_EQ(cutOnly.size(), 6u) << "the wall is cut";
  Exit();  // left at the point of the door's face
  size_t leaf = 0, arcs = 0;
  for (const EntRecord& e : Stored()) {
    leaf += e.kind == kEntLine && e.pen == 4;
    arcs += e.kind == kEntArc;
  }
  EXPECT_EQ(leaf, 4u) << "the leaf";
  EXPECT_EQ(arcs, 1u) << "the swing";
  Exit();
  UndoRedo(before, 2);
}

}  // namespace
}  // namespace krvn::test

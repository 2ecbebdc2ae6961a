// Walls drawn as lines in menu 11 through the driver: the walls switch on,
// smart walls off, one drawing unit to a pixel. Each case draws a run the
// way a user does and reads the whole drawing's lines back.

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "architecture/line_walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "draw2d/root_lines.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class LineWallsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarWallsOn(1);
    SetSavevarSmartWalls(false);
    SetSavevarWallLineset(1);
    SetSavevarWallWidth(10.0);
    SetSavevarWallSide(1);
    SetSavevarWallCleanup(0);
    SetSavevarFaceOverride(false);
    // The current pen is no wall pen: lines of other commands are no walls.
    StateRec.props.pen = 1;
    Ready();
    undo->AddStop();
  }

  // One line as "x1,y1-x2,y2/pen", ends in plan rounded to 1e-6.
  static std::string Text(const EntRecord& e) {
    const point a = e.line.p1, b = e.line.p2;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%g,%g-%g,%g/%d", a.x, a.y, b.x, b.y, static_cast<int>(e.pen));
    return buf;
  }
  // The drawing's lines in chain order.
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntLine) out.push_back(Text(e));
    return out;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // The whole drawing as its entities' records, for Undo and Redo.
  static std::vector<std::string> Drawing() {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored()) {
      const point a = e.line.p1, b = e.line.p2;
      char buf[200];
      std::snprintf(buf, sizeof buf, "%d %.9g,%.9g,%.9g-%.9g,%.9g,%.9g pen %d col %d lt %d w %d", e.kind, a.x, a.y,
                    a.z, b.x, b.y, b.z, e.pen, e.color, static_cast<int>(e.ltype), e.weight);
      out.push_back(buf);
    }
    return out;
  }
  void Run(std::initializer_list<std::pair<double, double>> pts) {
    for (auto [x, y] : pts) Click(x, y);
  }
  // A plain line as another command would have stored it.
  void PlainLine(point a, point b, uint8_t pen) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    EntProps props = StateRec.props;
    props.pen = pen;
    ASSERT_TRUE(ent_add2lyr(e, props, layer.addr));
  }
};

// Two segments of a face-aligned two-line wall: the side pick puts the wall
// to the left of the drawn line, the corner is mitred, and the exit key
// leaves no tags behind. Undo and Redo step through whole drawings.
TEST_F(LineWallsTest, AnLRunIsMitredAndEachSegmentIsOneUndoStep) {
  SetSavevarWallSide(0);
  Click(0, 0);
  Click(100, 0);
  EXPECT_TRUE(Lines().empty()) << "the first segment waits for its side";
  Click(50, 20);
  const auto one = Drawing();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-100,0/5", "0,10-100,10/6"})) << "tagged while the run lasts";
  Click(100, 100);
  const auto two = Drawing();
  Exit();
  const auto untagged = Drawing();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-100,0/5", "0,10-90,10/5", "100,0-100,100/5", "90,10-90,100/5"}));
  EXPECT_EQ(ssLength(9), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(undo->stepName, msg_get(kMsgStepLineWalls));

  // The exit key's untagging is a step of its own.
  UndoSetStopPoint(undo.get());
  undo->UndoStep();
  EXPECT_EQ(Drawing(), two);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), one);
  undo->UndoStep();
  EXPECT_TRUE(Drawing().empty());
  undo->RedoStep();
  EXPECT_EQ(Drawing(), one);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), two);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), untagged);
}

// A rectangle drawn back to its start closes: its last corner is mitred
// with the first segment.
TEST_F(LineWallsTest, ARunBackToItsStartClosesWithAMitre) {
  Run({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  EXPECT_EQ(Sorted(Lines()), Sorted({"5,5-95,5/5", "-5,-5-105,-5/5", "95,5-95,95/5", "105,-5-105,105/5",
                                     "95,95-5,95/5", "105,105--5,105/5", "5,95-5,5/5", "-5,105--5,-5/5"}));
  EXPECT_EQ(Prompts().back(), kMsgEscapePromptPlan) << "a closed run starts a new one";
}

// Closing on a segment that goes on straight into the first one merges
// them: the first segment's lines give way to the last ones.
TEST_F(LineWallsTest, ClosingStraightIntoTheFirstSegmentMergesTheLines) {
  Run({{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {50, 0}});
  const auto lines = Lines();
  EXPECT_EQ(lines.size(), 8u);
  EXPECT_EQ(Sorted(lines), Sorted({"95,5-95,95/5", "105,-5-105,105/5", "95,95-5,95/5", "105,105--5,105/5",
                                   "5,95-5,5/5", "-5,105--5,-5/5", "5,5-95,5/5", "-5,-5-105,-5/5"}));
}

// Clean-up mode 2 caps the run's start after its first segment and its end
// at the exit key.
TEST_F(LineWallsTest, CapModeCapsBothEndsOfARun) {
  SetSavevarWallCleanup(2);
  Run({{0, 0}, {100, 0}});
  EXPECT_EQ(Errors(), std::vector<int>{kMsgCleanupCap});
  Exit();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,5-100,5/5", "0,-5-100,-5/5", "0,5-0,-5/1", "100,5-100,-5/1"}));
}

// A run that starts inside a two-line wall lets itself into the nearer
// face: that face is cut between the new faces, which end on it.
TEST_F(LineWallsTest, TeeModeCutsTheNearerFaceOfTheWallARunStartsIn) {
  PlainLine({0, 0, 0}, {200, 0, 0}, kPenLineWall2);
  PlainLine({0, 10, 0}, {200, 10, 0}, kPenLineWall2);
  SetSavevarWallCleanup(1);
  Run({{100, 7}, {100, 100}});
  Exit();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-200,0/5", "0,10-95,10/5", "105,10-200,10/5", "95,10-95,100/5",
                                               "105,10-105,100/5"}));
  EXPECT_EQ(ssLength(12), 0);

  // On a plain line the new faces are only trimmed to it.
  PlainLine({250, 0, 0}, {350, 0, 0}, 1);
  Run({{300, 3}, {300, 100}});
  Exit();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[5], "250,0-350,0/1");
  EXPECT_EQ(lines[6], "295,0-295,100/5");
  EXPECT_EQ(lines[7], "305,0-305,100/5");
}

// The kinds with more lines: a centre line, and the cavity lines with their
// own properties; a four-line wall asks which way it is flipped.
TEST_F(LineWallsTest, ThreeAndFourLineWallsPlaceTheirInnerLines) {
  SetSavevarWallLineset(2);
  SetSavevarCentreColour(3);
  Run({{0, 0}, {100, 0}});
  Exit();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,5-100,5/36", "0,-5-100,-5/36", "0,0-100,0/36"}));
  EXPECT_EQ(Copy(Stored().back().color), 3);

  SetSavevarWallLineset(3);
  SetSavevarWallSide(2);
  SetSavevarWallBandFirst(4.0);   // outside
  SetSavevarWallBandSecond(6.0);  // inside
  SetSavevarWallBandMiddle(2.0);  // cavity
  SetSavevarBandColour(9);
  Run({{0, 100}, {100, 100}, {50, 110}});  // flipped: A lies to the right
  Exit();
  auto lines = Lines();
  lines.erase(lines.begin(), lines.begin() + 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"0,95-100,95/63", "0,99-100,99/63", "0,101-100,101/63",
                                             "0,107-100,107/63"}))
      << "the cavity's middle on the drawn line";
  EXPECT_EQ(Copy(Stored()[4].color), 9);
}

// Hilite on the outside: a two-line wall's A face takes pen 100 and the
// hilite's colour; a side is asked for although the wall is centred.
TEST_F(LineWallsTest, TheHilitedFaceTakesItsOwnPenAndColour) {
  SetSavevarFaceOverride(true);
  SetSavevarFaceOverrideSide(1);
  SetSavevarFaceColour(4);
  Run({{0, 0}, {100, 0}, {50, 20}});  // flipped: A lies to the right
  Exit();
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Text(stored[0]), "0,-5-100,-5/100");
  EXPECT_EQ(Copy(stored[0].color), 4);
  EXPECT_EQ(Text(stored[1]), "0,5-100,5/5");
}

TEST_F(LineWallsTest, ALockedLayerStoresNothingAndTheRunGoesOn) {
  lyr_lock(layer.addr, true);
  const int32_t aperture = SavevarPickBoxHalfSize();
  Run({{0, 0}, {100, 0}});
  EXPECT_EQ(Errors().back(), kMsgLayerLocked);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(SavevarPickBoxHalfSize(), aperture);
  lyr_lock(layer.addr, false);
  Click(100, 100);
  Exit();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"95,0-95,100/5", "105,0-105,100/5"}));
}

// Turning the walls switch off while a run waits ends the state: the run's
// lines keep their place and lose their tags.
TEST_F(LineWallsTest, SwitchingTheWallsOffEndsTheRunUntagged) {
  Run({{0, 0}, {100, 0}, {100, 100}});
  SetSavevarWallsOn(0);
  Click(200, 100);
  EXPECT_EQ(Sorted(Lines()), Sorted({"0,5-95,5/5", "0,-5-105,-5/5", "95,5-95,100/5", "105,-5-105,100/5"}));
  EXPECT_EQ(ssLength(9), 0);
}

TEST_F(LineWallsTest, PenTagsAndClasses) {
  struct Case {
    int32_t pen, untagged, cls;
  };
  for (const Case& c : {Case{5, 5, 1}, {8, 5, 1}, {103, 100, 1}, {39, 36, 2}, {45, 36, 2}, {40, 40, 0},
                        {70, 63, 3}, {71, 71, 0}, {0, 0, 0}}) {
    EXPECT_EQ(UntagPen(c.pen), c.untagged) << c.pen;
    EXPECT_EQ(WallLineClass(c.pen), c.cls) << c.pen;
  }
}

}  // namespace
}  // namespace krvn::test

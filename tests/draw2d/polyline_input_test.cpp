#include "draw2d/polyline_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "draw2d/curve_fixture.h"
#include "draw2d/polyline_arcs.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kCallerMenu = 4031;

// Whether a state is on the command stack (the state that asked for input
// lies below the pick state or the key wait that holds the input).

struct Vertex {
  double x, y, bulge;
};

std::vector<Vertex> Chain(lgl_addr first) {
  std::vector<Vertex> out;
  for (const PvertRecord& v : polyvert_readchain(ActiveAddrSpace(), first))
    out.push_back(Vertex{Copy(v.pnt.x), Copy(v.pnt.y), Copy(v.bulge)});
  return out;
}

void ExpectChain(lgl_addr first, const std::vector<Vertex>& want) {
  const std::vector<Vertex> got = Chain(first);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(Copy(got[i].x), want[i].x, 1e-9) << "vertex " << i;
    EXPECT_NEAR(Copy(got[i].y), want[i].y, 1e-9) << "vertex " << i;
    EXPECT_NEAR(Copy(got[i].bulge), want[i].bulge, 1e-9) << "vertex " << i;
  }
}

// The polylines the Curves menu's Shift+F6 stores.
class CurvesPolylineTest : public CurveFixture {
 protected:
  void StartPolylines() {
    OpenCurves();
    FnKey(16);
    ASSERT_TRUE(StateOnStack(16));
  }
  static EntPolyline Only() {
    const std::vector<EntRecord> all = Stored();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? EntPolyline{} : EntPolyline(all[0].pline);
  }
};

TEST_F(CurvesPolylineTest, RectangleIsStoredClosedAsOneUndoStep) {
  const std::string before = Drawing();
  StartPolylines();
  FnKey(1);
  EXPECT_EQ(SavevarPlineInMode(), 1);
  Click(0, 0);
  Click(10, 10);
  // The input starts again for the next polyline, in rectangle mode.
  EXPECT_TRUE(StateOnStack(16));
  Exit();
  EXPECT_TRUE(StateOnStack(360) && !StateOnStack(16));
  const EntPolyline p = Only();
  EXPECT_EQ(Copy(p.closed), 1);
  EXPECT_EQ(Copy(p.plflag2), 0);
  EXPECT_EQ(Copy(p.z2), 96.0);
  ExpectChain(p.vfirst, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  ExpectUndoRedo(before, Drawing());
}

TEST_F(CurvesPolylineTest, VerticesMakeAnOpenPolylineAndTheInputStartsAgain) {
  StartPolylines();
  Click(0, 0);
  Click(10, 0);
  Click(10, 5);
  Exit();
  EXPECT_TRUE(StateOnStack(16));
  Click(20, 20);
  Click(30, 20);
  Exit();
  Exit();
  EXPECT_TRUE(StateOnStack(360) && !StateOnStack(16));
  const std::vector<EntRecord> all = Stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(EntPolyline(all[0].pline).closed, 0);
  ExpectChain(EntPolyline(all[0].pline).vfirst, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  ExpectChain(EntPolyline(all[1].pline).vfirst, {{20, 20, 0}, {30, 20, 0}});
}

TEST_F(CurvesPolylineTest, ExitWithOneVertexStoresNothingAndLeavesNoVertex) {
  StartPolylines();
  Click(0, 0);
  Exit();
  EXPECT_TRUE(StateOnStack(360) && !StateOnStack(16));
  EXPECT_TRUE(Stored().empty());
}

TEST_F(CurvesPolylineTest, UndoKeyTakesTheLastVertexAwayButNotTheOnlyOne) {
  StartPolylines();
  Click(0, 0);
  Click(10, 0);
  Click(10, 5);
  FnKey(17);
  Click(20, 0);
  Exit();
  ExpectChain(Only().vfirst, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
}

TEST_F(CurvesPolylineTest, ClosedChainLosesItsClosingDuplicate) {
  const std::string before = Drawing();
  StartPolylines();
  FnKey(5);
  EXPECT_TRUE(SavevarPlineClosed());
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  Click(0, 0);
  Exit();
  const EntPolyline p = Only();
  EXPECT_EQ(Copy(p.closed), 1);
  ExpectChain(p.vfirst, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Exit();
  ExpectUndoRedo(before, Drawing());
}

TEST_F(CurvesPolylineTest, FilledOnlyWhenClosed) {
  SetSavevarPlineFilled(true);
  StartPolylines();
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  Exit();
  EXPECT_EQ(Only().plflag2, 0);
}

TEST_F(CurvesPolylineTest, BoundaryTraceStoresTheOutlineAroundThePoint) {
  const double sq[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
  for (const auto& l : sq) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = point{l[0], l[1], 0};
    e.line.p2 = point{l[2], l[3], 0};
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  StartPolylines();
  FnKey(2);
  EXPECT_EQ(SavevarPlineInMode(), 2);
  Click(5, 5);
  Exit();
  const std::vector<EntRecord> all = Stored();
  ASSERT_EQ(all.size(), 5u);
  const EntPolyline p = all.back().pline;
  EXPECT_EQ(Copy(p.closed), 1);
  EXPECT_EQ(polyvert_count(p.vfirst), 4);
}

TEST_F(CurvesPolylineTest, SegmentFlagsFlipOneSegmentOrSetEveryOne) {
  SetSavevarPickBoxHalfSize(5);
  SetSavevarSelMode(1);
  StartPolylines();
  FnKey(1);
  Click(0, 0);
  Click(10, 10);
  auto flags = [] {
    std::vector<int> out;
    for (const PvertRecord& v : polyvert_readchain(ActiveAddrSpace(), Only().vfirst)) out.push_back(Copy(v.segFlag));
    return out;
  };
  FnKey(12);       // the segment flags, picking one segment
  Click(5, 0);     // the bottom side
  EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0}));
  FnKey(11);       // set the flags of selected polylines
  Click(10, 5);
  EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1}));
  Exit();          // back to the rectangle
  EXPECT_TRUE(StateOnStack(16));
  Exit();
  EXPECT_TRUE(StateOnStack(360) && !StateOnStack(16));
}

// ---- arcs ------------------------------------------------------------------------------------

struct ArcCase {
  const char* name;
  std::vector<int32_t> keys;          // after the first vertex at (10, 0)
  std::vector<point> points;          // clicked after the keys, in order
  std::vector<Vertex> chain;
};

TEST_F(CurvesPolylineTest, ArcSegments) {
  const double q = std::tan(kPi / 8);  // a quarter circle's bulge
  const ArcCase cases[] = {
      {"centre arc", {1}, {{0, 0, 0}, {0, 10, 0}}, {{10, 0, q}, {0, 10, 0}}},
      {"centre arc the long way", {1}, {{0, 0, 0}, {0, -10, 0}}, {{10, 0, std::tan(3 * kPi / 8)}, {0, -10, 0}}},
      {"three-point arc", {2}, {{-10, 0, 0}, {0, 10, 0}}, {{10, 0, 1}, {-10, 0, 0}}},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartPolylines();
    Click(10, 0);
    for (int32_t k : c.keys) FnKey(k);
    for (const point& p : c.points) Click(p.x, p.y);
    Exit();  // back to the vertices
    Exit();  // finished
    const std::vector<EntRecord> all = Stored();
    ASSERT_FALSE(all.empty());
    ExpectChain(EntPolyline(all.back().pline).vfirst, c.chain);
    Exit();
    Exit();
  }
}

TEST_F(CurvesPolylineTest, CentreArcDirectionKeyGivesTheComplementaryArc) {
  StartPolylines();
  Click(10, 0);
  FnKey(1);
  Click(0, 0);
  FnKey(1);  // clockwise
  Click(0, 10);
  Exit();
  Exit();
  ExpectChain(Only().vfirst, {{10, 0, -std::tan(3 * kPi / 8)}, {0, 10, 0}});
}

TEST_F(CurvesPolylineTest, ArcsWithoutSolutionAreRefused) {
  StartPolylines();
  Click(0, 0);
  FnKey(2);
  Click(10, 0);
  Click(5, 0);  // on the chord's line
  EXPECT_EQ(Errors().back(), 739);
  Exit();
  FnKey(1);
  Click(5, 5);
  Click(5, 5);  // the end direction on the centre
  EXPECT_EQ(Errors().back(), 442);
  Click(5, 5.000001);
  Exit();
  Exit();
  EXPECT_EQ(Chain(Only().vfirst).size(), 2u);
}

TEST_F(CurvesPolylineTest, TangentArcContinuesTheSegmentWithoutAKink) {
  StartPolylines();
  Click(0, 0);
  Click(10, 0);
  FnKey(3);
  Click(30, 0);  // straight ahead: no arc
  EXPECT_EQ(Errors().back(), 739);
  Click(20, 10);
  Exit();
  Exit();
  ExpectChain(Only().vfirst, {{0, 0, 0}, {10, 0, std::tan(kPi / 8)}, {20, 10, 0}});
}

TEST_F(CurvesPolylineTest, TangentArcAfterAnArcFollowsThatArc) {
  const double q = std::tan(kPi / 8);
  StartPolylines();
  Click(10, 0);
  FnKey(1);
  Click(0, 0);
  Click(0, 10);
  Exit();
  FnKey(3);
  Click(-10, 0);
  Exit();
  Exit();
  ExpectChain(Only().vfirst, {{10, 0, q}, {0, 10, q}, {-10, 0, 0}});
}

// ---- the request as a caller meets it --------------------------------------------------------

struct Caller {
  uint8_t startNew;
  uint8_t closed;
  uint8_t filled;
  uint8_t mode;
  lgl_addr first;
  lgl_addr last;
  PlineRequest request;
};

class PlineRequestTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    Script(kCallerMenu, sizeof(Caller), [this](uint8_t action, void* record, void*) {
      auto* c = static_cast<Caller*>(record);
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        got = c->request;
        first = c->first;
        return kResultDone;
      }
      c->startNew = 1;
      c->closed = 0;
      c->filled = 0;
      c->mode = modeOnEntry;
      int32_t next = kResultDone;
      callGetPlin(0, 0, 1, 1, nilPointers ? nullptr : &c->startNew, &c->closed, &c->first, &c->last, &c->filled,
                  &c->mode, 0, &c->request, &next);
      c->request.key_code = 777;
      c->request.key_number = 777;
      return next;
    });
  }
  PlineRequest got{};
  lgl_addr first = NilAddr();
  uint8_t modeOnEntry = 0;
  bool nilPointers = false;
};

TEST_F(PlineRequestTest, FinishingWritesNoStaleKey) {
  mstate_result(kCallerMenu);
  Click(0, 0);
  Click(5, 0);
  Exit();
  EXPECT_EQ(Copy(got.result), kPlinFinished);
  EXPECT_EQ(Copy(got.key_code), -1);
  EXPECT_EQ(Copy(got.key_number), -1);
  EXPECT_EQ(polyvert_count(first), 2);
}

TEST_F(PlineRequestTest, ReturnedKeysFollowTheClosingKeys) {
  mstate_result(kCallerMenu);
  FnKey(7);  // the filled toggle needs a closed chain: returned while open
  EXPECT_EQ(Copy(got.result), kPlinKey);
  EXPECT_EQ(Copy(got.key_number), 7);
  EXPECT_EQ(Copy(got.key_code), kKeyF1 + 6);
}

TEST_F(PlineRequestTest, NilPointerEndsTheInputAsLost) {
  nilPointers = true;
  mstate_result(kCallerMenu);
  EXPECT_EQ(Copy(got.result), kPlinLost);
  EXPECT_EQ(Copy(got.key_code), -1);
  EXPECT_FALSE(StateOnStack(16));
}

TEST_F(PlineRequestTest, InputModeOutOfRangeReadsVertices) {
  modeOnEntry = 200;
  mstate_result(kCallerMenu);
  Click(0, 0);
  Click(5, 5);
  EXPECT_TRUE(StateOnStack(16));  // no rectangle finished
  Exit();
  EXPECT_EQ(Copy(got.result), kPlinFinished);
  EXPECT_EQ(polyvert_count(first), 2);
}

TEST(PolylineRectangle, CornersStartLowestCounterClockwise) {
  point c[4];
  plin_rect_corners(point{10, 10, 0}, point{0, 0, 0}, false, 0.0, c);
  const double want[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Copy(c[i].x), want[i][0], 1e-12);
    EXPECT_NEAR(Copy(c[i].y), want[i][1], 1e-12);
  }
}

}  // namespace
}  // namespace krvn::test

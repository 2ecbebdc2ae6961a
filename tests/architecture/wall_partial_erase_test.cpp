// Partial erase (menu 581) of walls through the driver: a straight wall is
// cut as a line, a curved one as the arc of its bulge, with the side point
// choosing the piece that goes. Do, Undo and Redo compare every wall.

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "architecture/wall_erase.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "edit2d/erase.h"
#include "edit2d/partial_erase.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class WallPartialEraseTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    Ready();
  }

  // Stores a wall of two points the way the commands do; bulge at the first.
  TKVWalls* Wall(point a, point b, double bulge = 0.0) {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(a, true, 8, false, false);
    made.AddPointEx(b, true, 8, false, false);
    made.SetPointBulge(0, bulge);
    made.SetHeight(96.0);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    return dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
  }

  struct Piece {
    point a, b;
    double bulge;
  };
  // The stored walls in chain order.
  std::vector<Piece> Walls() {
    std::vector<Piece> out;
    for (EntRecord& e : Stored()) {
      if (e.kind != kEntWall) continue;
      auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
      if (!w || w->points.Count() < 2) continue;
      Piece p{};
      w->points.GetPoint(0, p.a);
      w->points.GetPoint(1, p.b);
      p.bulge = w->PointBulge(0);
      out.push_back(p);
    }
    return out;
  }
  // Every entity's kind and every wall's stream, in chain order.
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord& e : Stored()) {
      out << int{e.kind} << ":";
      if (auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr)))
        for (uint8_t b : w->StreamToBuffer()) out << int{b} << ",";
      out << "\n";
    }
    return out.str();
  }
  static point OnCircle(double r, double degrees) {
    const double a = degrees * kPi / 180.0;
    return point{r * std::cos(a), r * std::sin(a), 0};
  }
  static void ExpectPiece(const Piece& p, point a, point b, double bulge) {
    EXPECT_TRUE(samepnt2(p.a, a, 1e-6)) << p.a.x << "," << p.a.y;
    EXPECT_TRUE(samepnt2(p.b, b, 1e-6)) << p.b.x << "," << p.b.y;
    EXPECT_NEAR(p.bulge, bulge, 1e-9);
  }
};

TEST_F(WallPartialEraseTest, AStraightWallIsPickedAndSplitInOneUndoStep) {
  Wall({0, 0, 0}, {1000, 0, 0});
  undo->AddStop();
  const std::string before = Drawing();

  mstate_result(kMenuPartialErase);
  Click(500, 0);  // the wall
  Click(600, 0);  // the far break point first
  Click(400, 0);
  EXPECT_EQ(Menu(), 3) << "a straight wall asks for no side";
  for (int n : Errors()) EXPECT_NE(n, kMsgPartialCannotCut);
  auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  ExpectPiece(w[0], {0, 0, 0}, {400, 0, 0}, 0.0);
  ExpectPiece(w[1], {600, 0, 0}, {1000, 0, 0}, 0.0);
  Exit();

  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(WallPartialEraseTest, ACurvedWallAsksForTheSideAndKeepsTheRestAsArcs) {
  // A half circle of radius 1000 over the top, counter-clockwise.
  Wall({1000, 0, 0}, {-1000, 0, 0}, 1.0);
  undo->AddStop();
  const std::string before = Drawing();

  mstate_result(kMenuPartialErase);
  Click(0, 1000);
  Click(OnCircle(1000, 60).x, OnCircle(1000, 60).y);
  Click(OnCircle(1000, 120).x, OnCircle(1000, 120).y);
  EXPECT_EQ(Walls().size(), 1u) << "nothing cut before the side is given";
  Click(OnCircle(1000, 90).x, OnCircle(1000, 90).y);
  const auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  const double b60 = std::tan(60.0 * kPi / 180.0 / 4.0);
  ExpectPiece(w[0], {1000, 0, 0}, OnCircle(1000, 60), b60);
  ExpectPiece(w[1], OnCircle(1000, 120), {-1000, 0, 0}, b60);
  Exit();

  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

// Cut directly: which piece stays in the wall and which bulge it keeps, for
// both directions and both sides.
TEST_F(WallPartialEraseTest, CurvedCutsKeepTheDirectionAndThePieceAtTheFirstPoint) {
  const double q = std::tan(kPi / 8);  // a quarter circle's bulge
  const double b60 = std::tan(60.0 * kPi / 180.0 / 4.0);
  struct Case {
    const char* name;
    point from, to;
    double bulge;
    double cut1, cut2, side;  // degrees on the circle of radius 1000
    std::vector<Piece> expect;
  };
  const std::vector<Case> cases = {
      {"ccw, side outside the gap", {1000, 0, 0}, {-1000, 0, 0}, 1.0, 60, 120, 270,
       {{OnCircle(1000, 60), OnCircle(1000, 120), b60}}},
      {"cw, split", {-1000, 0, 0}, {1000, 0, 0}, -1.0, 60, 120, 90,
       {{{-1000, 0, 0}, OnCircle(1000, 120), -b60}, {OnCircle(1000, 60), {1000, 0, 0}, -b60}}},
      {"ccw quarter, one break beyond the end", {1000, 0, 0}, {0, 1000, 0}, q, 60, 150, 80,
       {{{1000, 0, 0}, OnCircle(1000, 60), b60}}},
      {"cw quarter, gap over the first point", {0, 1000, 0}, {1000, 0, 0}, -q, 60, 120, 90,
       {{OnCircle(1000, 60), {1000, 0, 0}, -b60}}},
      {"breaks off the wall", {1000, 0, 0}, {0, 1000, 0}, q, 200, 250, 225,
       {{{1000, 0, 0}, {0, 1000, 0}, q}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (EntRecord& e : Stored()) ent_del(e);
    Wall(c.from, c.to, c.bulge);
    EntRecord e = Stored().front();
    ASSERT_TRUE(wall_is_curved(e));
    perase_wall(e, OnCircle(1000, c.cut2), OnCircle(1000, c.cut1), OnCircle(1000, c.side));
    const auto w = Walls();
    ASSERT_EQ(w.size(), c.expect.size());
    for (size_t i = 0; i < w.size(); ++i) ExpectPiece(w[i], c.expect[i].a, c.expect[i].b, c.expect[i].bulge);
  }
}

}  // namespace
}  // namespace krvn::test

// Curves that become smart walls: tangent arcs (menu 363) with both walls
// switches on, from a picked line or a picked wall, and a circle handed to
// arc_to_wall, which makes two half-circle walls.

#include <cmath>
#include <vector>

#include "architecture/arc_walls.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "draw2d/curve_fixture.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class ArcWallsTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    InstallArchitecture();
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarWallsOn(1);
    SetSavevarSmartWalls(true);
    // The reference line of the style is its first line.
    std::string name = SavevarWallStyle();
    auto* style = dynamic_cast<TWallStyleObj*>(SpaceStyleLists(&space)->Walls().GetStyle(name));
    ASSERT_NE(style, nullptr);
    style->SetWallSide(0);
    undo->AddStop();
  }
  struct WallView {
    point a, b;
    double bulge;
    TKVWalls* obj;
  };
  std::vector<WallView> Walls() {
    std::vector<WallView> out;
    for (EntRecord& e : Stored()) {
      if (e.kind != kEntWall) continue;
      auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
      EXPECT_NE(w, nullptr);
      if (!w || w->points.Count() != 2) continue;
      WallView v{{}, {}, w->PointBulge(0), w};
      w->points.GetPoint(0, v.a);
      w->points.GetPoint(1, v.b);
      out.push_back(v);
    }
    return out;
  }
  void AddLine(point a, point b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    undo->AddStop();
  }
};

TEST_F(ArcWallsTest, ATangentArcBecomesAWallOnThePickedSide) {
  AddLine({0, 0, 0}, {10, 0, 0});
  Open(9);
  Pick(9.0, 0.1);
  Pick(20.0, 10.0);
  EXPECT_TRUE(Walls().empty()) << "the arc waits for its side";
  Pick(10.0, 10.0);  // inside the arc
  const auto w = Walls();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_TRUE(samepnt2(w[0].a, {10, 0, 0}, 1e-9));
  EXPECT_TRUE(samepnt2(w[0].b, {20, 10, 0}, 1e-9));
  EXPECT_NEAR(w[0].bulge, std::tan(kPi / 8.0), 1e-9);
  EXPECT_EQ(w[0].obj->Rec.drawnLeft, 1);
  EXPECT_EQ(w[0].obj->Rec.flip, 0);
  EXPECT_EQ(w[0].obj->Height(), 96.0);
  EXPECT_TRUE(Errors().empty());
  const std::vector<uint8_t> stream = w[0].obj->StreamToBuffer();
  undo->AddStop();
  undo->UndoStep();
  EXPECT_TRUE(Walls().empty());
  EXPECT_EQ(Stored().size(), 1u) << "the line stays";
  undo->RedoStep();
  const auto again = Walls();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].obj->StreamToBuffer(), stream);
}

// A picked wall gives the tangent of its control line at the end nearer
// the pick, as a line would.
TEST_F(ArcWallsTest, APickedWallStartsTheTangentArcs) {
  TKVWalls made(nullptr, kEntWall);
  made.AddPointEx({0, 0, 0}, true, 8, false, false);
  made.AddPointEx({100, 0, 0}, true, 8, false, false);
  made.SetHeight(96.0);
  EntRecord e;
  EntInitDefault(e, kEntWall, made.Id());
  AddEntity(e, layer.addr);
  undo->AddStop();
  Open(9);
  Pick(95.0, 0.0);
  EXPECT_TRUE(Errors().empty()) << "a wall is taken";
  Pick(110.0, 10.0);
  Pick(150.0, 50.0);  // outside
  const auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_TRUE(samepnt2(w[1].a, {100, 0, 0}, 1e-9));
  EXPECT_TRUE(samepnt2(w[1].b, {110, 10, 0}, 1e-9));
  EXPECT_EQ(w[1].obj->Rec.drawnLeft, 0);
  EXPECT_EQ(w[1].obj->Rec.flip, 1);
}

TEST_F(ArcWallsTest, ACircleMakesTwoHalfCircleWalls) {
  EntRecord c;
  EntInitDefault(c, kEntCircle, 0);
  EntCircle k = c.circle;
  k.centre = point{0, 0, 0};
  k.radius = 50.0;
  k.endang = 2.0 * kPi;
  c.circle = k;
  ASSERT_TRUE(arc_to_wall(c, false));
  const auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_TRUE(samepnt2(w[0].a, {-50, 0, 0}, 1e-9));
  EXPECT_TRUE(samepnt2(w[0].b, {50, 0, 0}, 1e-9));
  EXPECT_TRUE(samepnt2(w[1].a, {50, 0, 0}, 1e-9));
  EXPECT_TRUE(samepnt2(w[1].b, {-50, 0, 0}, 1e-9));
  for (const WallView& v : w) EXPECT_EQ(v.bulge, 1.0);

  k.radius = 0.0;
  c.circle = k;
  EXPECT_FALSE(arc_to_wall(c, false)) << "no radius, no wall";
  EXPECT_EQ(Walls().size(), 2u);
}

}  // namespace
}  // namespace krvn::test

// Mirror, stretch and rectangle over hatched entities and smart walls,
// through the command driver: the hatch origin and angle follow as each
// command's rule says (and a stretch moves an origin once), walls stretch by
// their points and the rectangle draws four of them on the picked side; each
// done, undone and redone.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/chain_runs.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/mirror.h"
#include "edit2d/rectangle.h"
#include "edit2d/select_fixture.h"
#include "edit2d/stretch.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class HatchWallsEditTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    InstallLineTypeHooks();
    InstallArchitecture();
    SetSvViewMode(0);
    SetSavevarZBase(0);
    SetSavevarZHeight(96);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarMirrorByEntity(false);
    SetSavevarKeepTextReadable(false);
    SetSvCopyMode(false);
    SetSvStretchCopy(false);
    SetSavevarCopyKeepsGroups(false);
    SetSavevarStretchMode(kStretchWindow);
    SetSavevarLastOffset(point{0, 0, 0});
    SetSavevarWallStyle(msg_get(4734));
    // The style's reference line is its first line.
    std::string name = SavevarWallStyle();
    wallStyle = dynamic_cast<TWallStyleObj*>(SpaceStyleLists(&space)->Walls().GetStyle(name));
    ASSERT_NE(wallStyle, nullptr);
    wallStyle->SetWallSide(0);
  }
  TWallStyleObj* wallStyle = nullptr;
  // Each case of a table starts from an empty drawing.
  void ClearDrawing() {
    for (EntRecord e : Stored()) EXPECT_TRUE(ent_del(e));
    UndoSetStopPoint(undo.get());
  }
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(menu);
  }

  lgl_addr HatchedCircle(point c, double r, point origin, double angle, uint8_t follow) {
    const lgl_addr a = Circle(c, r);
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    WriteEntHatch(e, Def(origin, angle), follow, false);
    return a;
  }
  static HatchRec Def(point origin, double angle) {
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, "ANSI31");
    h.origin = origin;
    h.angle = angle;
    return h;
  }
  static HatchRec HatchOf(lgl_addr a) {
    EntRecord e;
    HatchRec h;
    HatchRecDefaults(h);
    EXPECT_TRUE(ent_get(e, a, false));
    EXPECT_TRUE(GetEntHatchDef(e, h));
    return h;
  }

  // A polyline turned a quarter about the origin: its own matrix is not the
  // identity, so a stretch moves it only whole, through the general
  // transform with its hatch.
  lgl_addr TurnedSquare(double side) {
    lgl_addr first, last;
    setnil(first);
    setnil(last);
    for (point p : {point{0, 0, 0}, point{side, 0, 0}, point{side, side, 0}, point{0, side, 0}}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    EntRecord pl;
    EntInitDefault(pl, kEntPolyline, 0);
    pl.pline.vfirst = first;
    pl.pline.vlast = last;
    mat4 m;
    setrotate(m, kPi / 2, 2);
    pl.matrix = m;
    AddEntity(pl, layer.addr);
    return pl.addr;
  }

  lgl_addr Wall(point a, point b) {
    TKVWalls made(nullptr, kEntWall);
    made.AddPoint(a);
    made.AddPoint(b);
    made.SetHeight(96);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    return e.addr;
  }
  struct WallView {
    std::vector<point> pts;
    uint8_t drawnLeft;
    uint8_t flip;
    double height;
    std::vector<uint8_t> stream;
    TKVWalls* obj;
  };
  std::vector<WallView> Walls() {
    std::vector<WallView> out;
    for (EntRecord& e : Stored()) {
      if (e.kind != kEntWall) continue;
      auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
      EXPECT_NE(w, nullptr);
      if (!w) continue;
      WallView v{{}, w->Rec.drawnLeft, w->Rec.flip, w->Height(), w->StreamToBuffer(), w};
      for (int32_t i = 0; i < w->points.Count(); ++i) {
        point p;
        w->points.GetPoint(i, p);
        v.pts.push_back(p);
      }
      out.push_back(v);
    }
    return out;
  }
  static std::vector<std::vector<uint8_t>> Streams(const std::vector<WallView>& v) {
    std::vector<std::vector<uint8_t>> out;
    for (const WallView& w : v) out.push_back(w.stream);
    return out;
  }

  // The drawing as text: each entity's bytes without links, addresses and
  // object handles, its hatch definition, and each wall's stream.
  std::string Whole() {
    std::ostringstream out;
    for (EntRecord c : Stored()) {
      HatchRec h;
      if (GetEntHatchDef(c, h)) {
        const point o = h.origin;
        out << "hatch " << o.x << " " << o.y << " " << h.angle << " " << int{c.hatchopts} << "\n";
      }
      c.addr = c.next = c.prev = c.atrfirst = c.atrlast = c.layer = NilAddr();
      c.ssbits = 0;
      const auto* p = reinterpret_cast<const uint8_t*>(&c);
      // A wall's own part holds its object's handle and blob: its stream
      // stands for it.
      const size_t n = kEntHeaderSize + (c.kind == kEntWall ? 0 : sizeof(EntCircle));
      for (size_t i = 0; i < n; ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    for (const auto& s : Streams(Walls())) out << "wall " << std::string(s.begin(), s.end()) << "\n";
    return out.str();
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Whole();
    undo->UndoStep();
    EXPECT_EQ(Whole(), before);
    undo->RedoStep();
    EXPECT_EQ(Whole(), after);
  }
};

// ---- mirror ----

TEST_F(HatchWallsEditTest, AMirroredHatchFollowsByItsFollowBits) {
  struct Case {
    uint8_t follow;
    point origin;  // expected
    double angle;
  };
  const double a = 0.3;
  MirrorRec r{};
  ASSERT_TRUE(mirror_rec_init(point{0, 0, 0}, point{0, 10, 0}, 0, r));  // the y axis
  double y = 0;
  for (const Case c : {Case{kHatchFollowOrigin | kHatchFollowAngle, {-5, 1, 0}, kPi - a},
                       Case{kHatchFollowAngle, {5, 1, 0}, kPi - a}, Case{kHatchFollowOrigin, {-5, 1, 0}, a}}) {
    SCOPED_TRACE(int{c.follow});
    const lgl_addr circle = HatchedCircle({5, y, 0}, 1, {5, 1, 0}, a, c.follow);
    y += 3;
    EntRecord e;
    ASSERT_TRUE(ent_get(e, circle, false));
    mirror_ent(e, r);
    ent_update(e);
    const HatchRec h = HatchOf(circle);
    EXPECT_POINT_NEAR(Copy(h.origin), c.origin, 1e-9);
    // The angle is the direction of the reflected origin and far point.
    EXPECT_NEAR(h.angle, c.angle, 1e-9);
    EXPECT_EQ(HatchRecName(h), "ANSI31");
    EXPECT_EQ(Copy(e.hatchopts), c.follow);
  }
}

TEST_F(HatchWallsEditTest, TheMirrorCommandReflectsAHatchAndUndoesItWithTheCircle) {
  HatchedCircle({5, 0, 0}, 1, {5, 1, 0}, 0.3, kHatchFollowOrigin | kHatchFollowAngle);
  const std::string before = Whole();
  Start(kMenuMirror);
  Click(0, 0);
  Click(0, 10);  // the y axis
  Click(6, 0);   // the circle
  const std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_POINT_NEAR(Copy(ents[0].circle.centre), (point{-5, 0, 0}), 1e-9);
  const HatchRec h = HatchOf(ents[0].addr);
  EXPECT_POINT_NEAR(Copy(h.origin), (point{-5, 1, 0}), 1e-9);
  EXPECT_NEAR(h.angle, kPi - 0.3, 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

// ---- stretch ----

TEST_F(HatchWallsEditTest, AStretchMovesAHatchOriginInsideOnceAndWritesEveryHatchBack) {
  // A plain circle wholly inside: its centre moves, its origin with it.
  const lgl_addr inside = HatchedCircle({10, 0, 0}, 0.5, {10, 0.2, 0}, 0.0, kHatchFollowOrigin);
  // Its origin inside, but it does not follow: the origin stays.
  const lgl_addr fixed = HatchedCircle({10, 5, 0}, 0.5, {10, 5, 0}, 0.0, kHatchFollowAngle);
  // A turned polyline wholly inside moves through the general transform,
  // which moves its origin already: the tail must not move it again.
  const lgl_addr turned = TurnedSquare(2);  // (0,0) (0,2) (-2,2) (-2,0)
  {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, turned, false));
    WriteEntHatch(e, Def({-1, 1, 0}, 0.0), kHatchFollowOrigin, false);
  }
  const std::string before = Whole();
  Start(kMenuStretch);
  Click(0, 0);
  Click(5, 0);
  Click(-3, -1);
  Click(12, 6);
  EXPECT_POINT_NEAR(Copy(HatchOf(inside).origin), (point{15, 0.2, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(HatchOf(fixed).origin), (point{10, 5, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(HatchOf(turned).origin), (point{4, 1, 0}), 1e-9);
  EntRecord c;
  ASSERT_TRUE(ent_get(c, inside, false));
  EXPECT_POINT_NEAR(Copy(c.circle.centre), (point{15, 0, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

// A stretch passes over the stretches of the chain earlier window walks
// learnt when they lie outside its region; what it changes is what it
// changes without them: a far line with an end on the region's edge, a far
// circle whose hatch origin lies inside.
TEST_F(HatchWallsEditTest, AStretchOverLearntRunsChangesWhatItChangesWithoutThem) {
  lgl_addr edge{}, hatched{};
  for (int i = 0; i < 1500; ++i) {
    const double x = i % 50, y = i / 50;
    if (i == 1030) edge = Line({30, 20, 0}, {11, 0.9, 0});
    else if (i == 1200) hatched = HatchedCircle({x, y, 0}, 0.2, {11.2, 0.4, 0}, 0.0, kHatchFollowOrigin);
    else Line({x, y, 0}, {x + 0.5, y + 0.5, 0});
  }
  {
    ModeRecord far;
    mode_init(far);
    mode_lyr(far, 2);
    mode_box(far, 100, 100, 110, 110);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, far); ent_get(e, a, false);) ent_next(a, e, far);
  }
  ASSERT_GT(ChainRunCount(&space), 0);
  auto run = [] {
    auto s = std::make_unique<StretchState>();
    s->runMode = kStretchWindow;
    s->corner1 = point{10, -1, 0};
    s->corner2 = point{12.5, 0.9, 0};
    s->disp = point{5, 0, 0};
    return stretch_run(*s);
  };
  undo->AddStop();
  const std::string before = Whole();
  const int64_t passed = ChainRunsPassed();
  const int32_t n = run();
  EXPECT_GT(ChainRunsPassed(), passed) << "the runs far from the region were passed over";
  EXPECT_EQ(n, 3 + 1 + 1);  // row 0's three lines, the edge line, the hatched circle
  EntRecord e;
  ASSERT_TRUE(ent_get(e, edge, false));
  EXPECT_POINT_NEAR(Copy(e.line.p2), (point{16, 0.9, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(HatchOf(hatched).origin), (point{16.2, 0.4, 0}), 1e-12);
  const std::string with = Whole();
  undo->UndoStep();
  EXPECT_EQ(Whole(), before);
  SetChainRunsEnabled(false);
  EXPECT_EQ(run(), n);
  SetChainRunsEnabled(true);
  EXPECT_EQ(Whole(), with);
}

TEST_F(HatchWallsEditTest, AWindowStretchesTheWallPointsInsideIt) {
  Wall({0, 0, 0}, {10, 0, 0});
  Wall({0, 20, 0}, {10, 20, 0});  // not touched
  const std::string before = Whole();
  Start(kMenuStretch);
  Click(0, 0);
  Click(5, 0);
  Click(9, -1);
  Click(12, 1);
  const auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  ASSERT_EQ(w[0].pts.size(), 2u);
  EXPECT_POINT_NEAR(w[0].pts[0], (point{0, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(w[0].pts[1], (point{15, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(w[1].pts[1], (point{10, 20, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

TEST_F(HatchWallsEditTest, APointBoxThatCatchesNoPointStretchesTheNearerWallEnd) {
  Wall({0, 0, 0}, {10, 0, 0});
  SetSavevarStretchMode(kStretchPointBox);
  SetSavevarLastOffset(point{0, 2, 0});
  const std::string before = Whole();
  Start(kMenuStretch);
  FnKey(5);
  Click(8, 0);  // on the wall, no point near
  const auto w = Walls();
  ASSERT_EQ(w.size(), 1u);
  ASSERT_EQ(w[0].pts.size(), 2u);
  EXPECT_POINT_NEAR(w[0].pts[0], (point{0, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(w[0].pts[1], (point{10, 2, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

TEST_F(HatchWallsEditTest, CopyModeCopiesOnlyTheWallsAPointOfWhichLiesInside) {
  Wall({0, 0, 0}, {10, 0, 0});
  Wall({0, 20, 0}, {10, 20, 0});
  SetSvStretchCopy(true);
  SetSavevarLastOffset(point{5, 0, 0});
  const std::string before = Whole();
  Start(kMenuStretch);
  FnKey(5);
  Click(9, -1);
  Click(12, 1);
  const auto w = Walls();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_POINT_NEAR(w[0].pts[1], (point{10, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(w[2].pts[0], (point{0, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(w[2].pts[1], (point{15, 0, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

// ---- rectangle ----

class RectWallsTest : public HatchWallsEditTest {
 protected:
  void SetUp() override {
    HatchWallsEditTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarPolyCentre(false);
    SetSavevarPolyWallstyle(true);
    SetSavevarWallsOn(1);
    SetSavevarSmartWalls(true);
    // Walls two units thick, so that they fit the rectangle (0,0)-(10,8).
    ASSERT_GE(wallStyle->LineCount(), 2);
    wallStyle->LineRec(1).offsetDistance = 2.0;
    ASSERT_NEAR(wallStyle->TotalOffset(), 2.0, 1e-12);
  }
  // Every line of the wall's first segment lies on the inside (or the
  // outside) of the rectangle (0,0)-(10,8), judged by its middle; a line on
  // the rectangle's side counts for either.
  static bool OnSide(const WallView& w, bool inside) {
    WallSegmentLines lines = w.obj->SegmentLines(w.pts[0], w.pts[1]);
    if (lines.count < 2) return false;
    for (int32_t i = 0; i < lines.count; ++i) {
      const point a = lines.lines[i].first, b = lines.lines[i].second;
      const point m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
      const bool in = m.x > -1e-9 && m.x < 10 + 1e-9 && m.y > -1e-9 && m.y < 8 + 1e-9;
      const bool within = m.x > 1e-9 && m.x < 10 - 1e-9 && m.y > 1e-9 && m.y < 8 - 1e-9;
      if (inside ? !in : within) return false;
    }
    return true;
  }
};

TEST_F(RectWallsTest, ASidePickInsideOrOutsideDrawsFourSmartWallsOnThatSide) {
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    ClearDrawing();
    const std::string before = Whole();
    Start(kMenuRect);
    Click(10, 8);
    Click(0, 0);  // from upper right to lower left
    EXPECT_TRUE(Walls().empty()) << "the walls wait for their side";
    if (inside) Click(5, 4);
    else Click(20, 4);
    const auto w = Walls();
    ASSERT_EQ(w.size(), 4u);
    const point corners[4] = {{0, 0, 0}, {0, 8, 0}, {10, 8, 0}, {10, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(w[i].pts.size(), 2u);
      EXPECT_POINT_NEAR(w[i].pts[0], corners[i], 1e-9);
      EXPECT_POINT_NEAR(w[i].pts[1], corners[(i + 1) % 4], 1e-9);
      EXPECT_EQ(w[i].height, 96.0);
      EXPECT_TRUE(OnSide(w[i], inside)) << "side " << i;
    }
    EXPECT_TRUE(Errors().empty());
    ExpectUndoRedo(before);
    EXPECT_EQ(Menu(), 3) << "the next rectangle's first corner";
    Exit();
  }
}

TEST_F(RectWallsTest, TheExitKeyAtTheSidePickStoresNothing) {
  Start(kMenuRect);
  Click(0, 0);
  Click(10, 8);
  Exit();
  EXPECT_TRUE(Walls().empty());
  EXPECT_TRUE(Stored().empty());
  Exit();
}

}  // namespace
}  // namespace krvn::test

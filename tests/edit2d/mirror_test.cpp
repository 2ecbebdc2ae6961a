#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/mirror.h"
#include "edit2d/mirror_transform.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "support/geometry_expect.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- the reflection ----

TEST(MirrorTransform, PointsOnTheLineStayAndTwiceGivesTheStart) {
  MirrorRec r{};
  ASSERT_TRUE(mirror_rec_init(point{1, 1, 0}, point{4, 3, 0}, 0, r));
  const point on{7, 5, 0};
  EXPECT_POINT_NEAR(mirror_point(on, r), on, 1e-12);
  const point p{-2.5, 8, 3};
  const point once = mirror_point(p, r);
  EXPECT_GT(pnt_dist(once, p), 1.0);
  EXPECT_POINT_NEAR(mirror_point(once, r), p, 1e-12);
  // The matrix does what the point routine does.
  point byMatrix;
  pnt_xform(p, byMatrix, r.matrix);
  EXPECT_POINT_NEAR(byMatrix, once, 1e-9);
}

TEST(MirrorTransform, CoincidentPointsAreRefusedAndTheRecordKept) {
  MirrorRec r{};
  ASSERT_TRUE(mirror_rec_init(point{0, 0, 0}, point{0, 10, 0}, 1, r));
  const MirrorRec before = r;
  EXPECT_FALSE(mirror_rec_init(point{2, 2, 0}, point{2, 2 + 1e-13, 50}, 0, r));  // same in plan
  EXPECT_FALSE(mirror_rec_init(point{NAN, 0, 0}, point{1, 1, 0}, 0, r));
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

TEST(MirrorTransform, MatrixElementsComeOutAsExactZeros) {
  mat4 M;
  mirror_matrix(M, point{0, 0, 0}, point{0, 1, 0});  // the y axis: x -> -x
  const double expected[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(M.m[i][j], expected[i][j]) << i << "," << j;
}

class MirrorEntTest : public SelectTest {};

TEST_F(MirrorEntTest, ArcsAndEllipsesKeepTheirCounterClockwiseSense) {
  MirrorRec r{};
  ASSERT_TRUE(mirror_rec_init(point{0, 0, 0}, point{0, 1, 0}, 0, r));
  EntRecord arc;
  EntInitDefault(arc, kEntArc, 0);
  arc.circle.centre = point{5, 0, 0};
  arc.circle.radius = 2;
  arc.circle.startang = 0;
  arc.circle.endang = kPi / 2;
  mirror_ent(arc, r);
  EXPECT_POINT_NEAR(Copy(arc.circle.centre), (point{-5, 0, 0}), 1e-12);
  EXPECT_NEAR(Copy(arc.circle.startang), kPi / 2, 1e-12);
  EXPECT_NEAR(Copy(arc.circle.endang), kPi, 1e-12);

  EntRecord ell;
  EntInitDefault(ell, kEntEllipse, 0);
  ell.ellipse.centre = point{3, 1, 0};
  ell.ellipse.xrad = 4;
  ell.ellipse.yrad = 2;
  ell.ellipse.rotang = 0;
  ell.ellipse.startang = 0.5;
  ell.ellipse.endang = 1.0;
  mirror_ent(ell, r);
  EXPECT_POINT_NEAR(Copy(ell.ellipse.centre), (point{-3, 1, 0}), 1e-12);
  EXPECT_NEAR(Copy(ell.ellipse.startang), 2 * kPi - 1.0, 1e-12);
  EXPECT_NEAR(Copy(ell.ellipse.endang), 2 * kPi - 0.5, 1e-12);
  EXPECT_NEAR(std::fabs(ell.ellipse.rotang), kPi, 1e-12);
}

TEST_F(MirrorEntTest, PolylineVerticesMoveAndArcSegmentsTurnTheirBulge) {
  MirrorRec r{};
  ASSERT_TRUE(mirror_rec_init(point{0, 0, 0}, point{1, 0, 0}, 0, r));  // the x axis
  lgl_addr first, last;
  setnil(first);
  setnil(last);
  const struct {
    point p;
    int32_t shape;
    double bulge;
  } verts[] = {{{0, 1, 0}, kPvertArc, 0.5}, {{4, 2, 0}, kPvertStraight, 0.0}};
  for (const auto& c : verts) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = c.p;
    v.shape = c.shape;
    v.bulge = c.bulge;
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  AddEntity(pl, layer.addr);
  mirror_ent(pl, r);
  mat4 m = pl.matrix;
  EXPECT_TRUE(mat_isident(m));
  const std::vector<PvertRecord> v = polyvert_readchain(&space, pl.pline.vfirst);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_POINT_NEAR(Copy(v[0].pnt), (point{0, -1, 0}), 1e-12);
  EXPECT_DOUBLE_EQ(v[0].bulge, -0.5);
  EXPECT_POINT_NEAR(Copy(v[1].pnt), (point{4, -2, 0}), 1e-12);
}

// ---- menu 518 ----

// A new drawing in plan view at a pixel size of 0.1, Z base 0, Z height 96;
// selections by single picks through the selection state itself.
class MirrorCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarZBase(0);
    SetSavevarZHeight(96);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarMirrorByEntity(false);
    SetSavevarKeepTextReadable(false);
    SetSvCopyMode(false);
    SetSavevarCopyKeepsGroups(false);
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(kMenuMirror);
  }
  lgl_addr Arc(point c, double r, double s, double e) {
    EntRecord a;
    EntInitDefault(a, kEntArc, 0);
    a.circle.centre = c;
    a.circle.radius = r;
    a.circle.startang = s;
    a.circle.endang = e;
    AddEntity(a, layer.addr);
    return a.addr;
  }
  static point StoredPoint(const char* name) {
    AtrRecord r;
    if (!atr_find(SavevarHeaderAtrFirst(), name, r)) return point{NAN, NAN, NAN};
    return r.value.pntVal;
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
};

TEST_F(MirrorCommandTest, TwoPointLineMirrorsAnArcAndIsKeptInTheDrawing) {
  Arc({5, 0, 0}, 2, 0, kPi / 2);
  const std::string before = Drawing();
  Start();
  EXPECT_EQ(Menu(), 3);  // the first point
  Click(0, 0);
  Click(0, 10);
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorX), (point{0, 0, 0}), 1e-12);
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorY), (point{0, 10, 96}), 1e-12);
  Click(5 + 2 * std::cos(kPi / 4), 2 * std::sin(kPi / 4));  // the arc
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_POINT_NEAR(Copy(ents[0].circle.centre), (point{-5, 0, 0}), 1e-9);
  EXPECT_NEAR(ents[0].circle.radius, 2, 1e-12);
  EXPECT_NEAR(ents[0].circle.startang, kPi / 2, 1e-9);
  EXPECT_NEAR(ents[0].circle.endang, kPi, 1e-9);
  ExpectUndoRedo(before);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(MirrorCommandTest, EqualSecondPointIsRefusedAndExitBeforeALineEnds) {
  Start();
  Click(3, 3);
  Click(3, 3);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgMirrorSamePoint);
  EXPECT_EQ(Menu(), 3);  // the second point again
  Exit();  // back to the first point
  Exit();  // no line yet: the command ends
  EXPECT_TRUE(std::isnan(StoredPoint(kAtrMirrorX).x));  // nothing stored
}

TEST_F(MirrorCommandTest, CopyModeKeepsTheSourceAndTheStoredLineIsOfferedNextTime) {
  Line({2, 0, 0}, {2, 5, 0});
  Start();
  Click(0, 0);
  Click(0, 10);
  Exit();

  const std::string before = Drawing();
  SetSvCopyMode(true);
  Start();
  FnKey(5);  // the line used last
  Click(2, 2.5);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p1), (point{2, 0, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(ents[1].line.p1), (point{-2, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(ents[1].line.p2), (point{-2, 5, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(MirrorCommandTest, TurnsAboutTheFirstPointGoBackAfterTwo) {
  Start();
  Click(0, 0);
  Click(10, 0);
  FnKey(9);  // a quarter about (0,0): the y axis
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorY), (point{0, 10, 96}), 1e-9);
  FnKey(9);
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorY), (point{10, 0, 96}), 1e-9);
  FnKey(10);  // a quarter about the middle (5,0)
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorX), (point{5, -5, 0}), 1e-9);
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorY), (point{5, 5, 96}), 1e-9);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(MirrorCommandTest, TheBisectorOfTwoLinesIsTheMirrorLine) {
  Line({1, 0, 0}, {10, 0, 0});
  Line({0, 1, 0}, {0, 10, 0});
  Start();
  FnKey(2);
  Click(5, 0);
  Click(0, 5);
  // The diagonal through the intersection (0,0).
  EXPECT_POINT_NEAR(StoredPoint(kAtrMirrorX), (point{0, 0, 0}), 1e-9);
  const point y = StoredPoint(kAtrMirrorY);
  EXPECT_NEAR(Copy(y.x), y.y, 1e-9);
  EXPECT_GT(Copy(y.x), 0);
  Click(5, 0);  // the first line turns onto the second
  const std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p1), (point{0, 1, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(ents[0].line.p2), (point{0, 10, 0}), 1e-9);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(MirrorCommandTest, TheIniKeyChoosesThePickedLineStart) {
  Write_Ini_String("General", "2D Mirror By Entity", "T");  // one character: ignored
  Start();
  EXPECT_FALSE(SavevarMirrorByEntity());
  Exit();
  Write_Ini_String("General", "2D Mirror By Entity", "TRUE");
  Line({0, 0, 0}, {0, 10, 0});
  Line({3, 1, 0}, {3, 4, 0});
  Start();
  EXPECT_TRUE(SavevarMirrorByEntity());
  Click(0, 5);  // the line itself gives the mirror line
  Click(3, 2);
  const std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_POINT_NEAR(Copy(ents[1].line.p1), (point{-3, 1, 0}), 1e-9);
  Exit();
  ExpectScratchSetsEmpty();
}

}  // namespace
}  // namespace krvn::test

#include "database/entity_transform.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using platform::Panel;
using test::P;

constexpr double kDeg = M_PI / 180.0;

// Points of the arrays of a packed record, copied as bytes.
void SetPt(EntRecord& e, size_t base, int i, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + base + static_cast<size_t>(i) * sizeof p, &p, sizeof p);
}
point GetPt(const EntRecord& e, size_t base, int i) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + base + static_cast<size_t>(i) * sizeof p, sizeof p);
  return p;
}
constexpr size_t kCurvePts = offsetof(EntRecord, curve.pts);
constexpr size_t kPolyVerts = offsetof(EntRecord, poly.verts);

class EntityTransformTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
  }

  // A stored polyline through the points, with the bulges of its segments.
  EntRecord Polyline(const std::vector<point>& pts, const std::vector<double>& bulges) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    e.pline.closed = 1;
    lgl_addr f = NilAddr(), l = NilAddr();
    for (size_t i = 0; i < pts.size(); ++i) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = pts[i];
      v.bulge = bulges[i];
      v.shape = bulges[i] != 0.0 ? kPvertArc : kPvertStraight;
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    e.pline.vfirst = f;
    e.pline.vlast = l;
    AddEntity(e, layer);
    return e;
  }
  std::vector<PvertRecord> Verts(const EntRecord& e) {
    return polyvert_readchain(&space, e.pline.vfirst);
  }
  std::vector<int> Errors() const { return sink.numbers(Panel::Error); }

  lgl_addr layer;
};

// Plan operations per kind, each read back from the drawing as stored.
TEST_F(EntityTransformTest, PlanOperationsChangeEachKindInItsOwnFields) {
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = P(1, 2, 3);
  circle.circle.radius = 5;
  circle.circle.z1 = 3;
  circle.circle.z2 = 4;
  ASSERT_TRUE(ent_movein(circle, P(10, 20, 5), true));
  EXPECT_POINT_NEAR(Copy(circle.circle.centre), P(11, 22, 3), 1e-12);
  EXPECT_DOUBLE_EQ(Copy(circle.circle.z1), 8);
  EXPECT_DOUBLE_EQ(Copy(circle.circle.z2), 9);

  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.radius = 1;
  arc.circle.startang = 350 * kDeg;
  arc.circle.endang = 370 * kDeg;
  RotRecord r = MakeRotRecord(P(0, 0, 7), 20 * kDeg);
  ASSERT_TRUE(ent_rotatein(arc, r, true));
  EXPECT_DOUBLE_EQ(Copy(r.centre.z), 0.0);
  EXPECT_NEAR(Copy(arc.circle.startang), 10 * kDeg, 1e-12);
  EXPECT_NEAR(Copy(arc.circle.endang), 30 * kDeg, 1e-12);

  EntRecord spline;
  ent_init(spline, kEntBSpline);
  spline.curve.npts = 2;
  SetPt(spline, kCurvePts, 0, P(1, 1, 0));
  SetPt(spline, kCurvePts, 1, P(3, 1, 0));
  spline.curve.z1 = 2;
  spline.curve.z2 = 5;
  ASSERT_TRUE(ent_scale(spline, P(0, 0, 0), P(1, 1, 2), true));
  EXPECT_DOUBLE_EQ(Copy(spline.curve.z1), 4);
  EXPECT_DOUBLE_EQ(Copy(spline.curve.z2), 10);

  EntRecord cl;
  ent_init(cl, kEntConstLine);
  cl.line.p1 = P(0, 0, 0);
  cl.line.p2 = P(1, 0, 0);
  const EntRecord before = cl;
  ASSERT_TRUE(ent_scale(cl, P(5, 5, 0), P(3, 3, 3), true));
  EXPECT_EQ(std::memcmp(&cl, &before, sizeof cl), 0);
  ASSERT_TRUE(ent_movein(cl, P(1, 2, 3), true));
  EXPECT_POINT_NEAR(Copy(cl.line.p1), P(1, 2, 3), 1e-12);
  EXPECT_POINT_NEAR(Copy(cl.line.p2), P(2, 2, 3), 1e-12);
}

TEST_F(EntityTransformTest, ArcMirroredAboutYKeepsItsSweepTheRightWayRound) {
  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.centre = P(2, 0, 0);
  arc.circle.radius = 1;
  arc.circle.startang = 0;
  arc.circle.endang = 60 * kDeg;
  mat4 mirror;
  setscale(mirror, -1, 1, 1);
  ASSERT_TRUE(ent_tranany(arc, mirror, false, false, 0));
  EXPECT_POINT_NEAR(Copy(arc.circle.centre), P(-2, 0, 0), 1e-12);
  // The arc ran counter-clockwise from (3, 0) to 60 degrees; mirrored it
  // runs counter-clockwise from 120 degrees to (-3, 0).
  EXPECT_NEAR(Copy(arc.circle.startang), 120 * kDeg, 1e-12);
  EXPECT_NEAR(Copy(arc.circle.endang), 180 * kDeg, 1e-12);
  EXPECT_DOUBLE_EQ(Copy(arc.circle.radius), 1.0);
}

TEST_F(EntityTransformTest, EllipseMirroredReflectsItsAngles) {
  EntRecord el;
  ent_init(el, kEntEllipse);
  el.ellipse.xrad = 4;
  el.ellipse.yrad = 2;
  el.ellipse.rotang = 30 * kDeg;
  el.ellipse.startang = 10 * kDeg;
  el.ellipse.endang = 80 * kDeg;
  mat4 mirror;
  setscale(mirror, -1, 1, 1);
  ASSERT_TRUE(ent_tranany(el, mirror, false, false, 0));
  EXPECT_NEAR(Copy(el.ellipse.rotang), 150 * kDeg, 1e-12);
  EXPECT_NEAR(Copy(el.ellipse.startang), 280 * kDeg, 1e-12);
  EXPECT_NEAR(Copy(el.ellipse.endang), 350 * kDeg, 1e-12);
}

TEST_F(EntityTransformTest, MirroredLeftTextKeptReadableBecomesRightJustified) {
  EntRecord t;
  ent_init(t, kEntText);
  t.text.p1 = P(5, 0, 0);
  t.text.size = 2;
  t.text.aspect = 1;
  t.text.halign = 0;
  t.text.text.set("ABC");
  mat4 mirror;
  setscale(mirror, -1, 1, 1);
  ASSERT_TRUE(ent_tranany(t, mirror, true, true, 0));
  EXPECT_EQ(Copy(t.text.halign), 2);
  EXPECT_NEAR(Copy(t.text.angle), 0.0, 1e-9);
  // Anchored at the same end: the mirrored insertion point.
  EXPECT_POINT_NEAR(Copy(t.text.p1), P(-5, 0, 0), 1e-9);
}

TEST_F(EntityTransformTest, MatrixKindsAppendTheMatrixAndPolygonsKeepTheirTurn) {
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  mat4 T;
  settran(T, 3, 4, 5);
  ASSERT_TRUE(ent_tranmat(inst, T, false, false, false, true, false, false));
  point o;
  mat_gettran(mat4{inst.matrix}, o);
  EXPECT_POINT_NEAR(o, P(3, 4, 5), 1e-12);

  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  SetPt(poly, kPolyVerts, 0, P(0, 0, 0));
  SetPt(poly, kPolyVerts, 1, P(1, 0, 0));
  SetPt(poly, kPolyVerts, 2, P(0, 1, 0));
  mat4 mirror;
  setscale(mirror, -1, 1, 1);
  ASSERT_TRUE(ent_tranmat(poly, mirror, false, false, false, true, true, false));
  // Mirrored vertices reversed: still counter-clockwise.
  const point a = GetPt(poly, kPolyVerts, 0), b = GetPt(poly, kPolyVerts, 1), c = GetPt(poly, kPolyVerts, 2);
  EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0);
}

TEST_F(EntityTransformTest, PolylineVerticesFollowAndMirroredBulgesChangeSign) {
  EntRecord pl = Polyline({P(0, 0), P(4, 0), P(4, 4)}, {0.5, 0, 0});
  ASSERT_TRUE(ent_movein(pl, P(1, 2, 0), true));
  std::vector<PvertRecord> v = Verts(pl);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_POINT_NEAR(Copy(v[1].pnt), P(5, 2), 1e-12);

  mat4 mirror;
  setscale(mirror, -1, 1, 1);
  ASSERT_TRUE(ent_tranany(pl, mirror, false, false, 0));
  v = Verts(pl);
  EXPECT_POINT_NEAR(Copy(v[1].pnt), P(-5, 2), 1e-12);
  EXPECT_DOUBLE_EQ(v[0].bulge, -0.5);
  EXPECT_TRUE(mat_isident(mat4{pl.matrix}));
}

TEST_F(EntityTransformTest, DamagedVertexChainLeavesThePolylineUntouched) {
  EntRecord pl = Polyline({P(0, 0), P(4, 0), P(4, 4), P(0, 4)}, {0, 0, 0, 0});
  std::vector<PvertRecord> v = Verts(pl);
  // The third vertex's next link names a block that holds nothing.
  const lgl_addr nowhere{v[2].addr.page, 8128};
  std::memcpy(Block(v[2].addr) + kPvertStoredNext, &nowhere, sizeof nowhere);
  const std::vector<PvertRecord> damaged = polyvert_readchain(&space, Copy(pl.pline.vfirst));
  const EntRecord before = pl;

  mat4 T;
  settran(T, 10, 0, 0);
  EXPECT_FALSE(ent_movein(pl, P(10, 0, 0), true));
  EXPECT_FALSE(ent_tranany(pl, T, false, false, 0));
  EXPECT_EQ(std::memcmp(&pl, &before, sizeof pl), 0);
  const std::vector<PvertRecord> after = polyvert_readchain(&space, Copy(pl.pline.vfirst));
  ASSERT_EQ(after.size(), damaged.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_POINT_NEAR(Copy(after[i].pnt), Copy(damaged[i].pnt), 0.0);
  EXPECT_EQ(Errors(), (std::vector<int>{kMsgTransformDamaged, kMsgTransformDamaged}));
}

TEST_F(EntityTransformTest, DamagedAttributeChainLeavesTheEntityUntouched) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = P(1, 0, 0);
  AddEntity(line, layer);
  for (int i = 0; i < 2; ++i) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, i == 0 ? "FIRST" : "SECOND");
    a.visible = 1;
    ASSERT_TRUE(atr_add2ent(a, line));
  }
  line = ReadEntity(line.addr);
  // The first attribute's next link loops back to itself.
  const lgl_addr first = line.atrfirst;
  std::memcpy(Block(first) + 8, &first, sizeof first);
  const EntRecord before = line;
  EXPECT_FALSE(ent_movein(line, P(1, 1, 0), true));
  EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgTransformDamaged});
}

TEST_F(EntityTransformTest, NonFiniteInputIsRefusedWhileSingularMatricesFlatten) {
  EntRecord l3;
  ent_init(l3, kEntLine3D);
  l3.line.p1 = P(1, 2, 3);
  l3.line.p2 = P(4, 5, 6);
  const EntRecord before = l3;
  for (double bad : {test::kNaN, test::kInf}) {
    mat4 M;
    setident(M);
    M.m[1][2] = bad;
    EXPECT_FALSE(ent_tranmat(l3, M, false, true, true, true, true, false));
    EXPECT_FALSE(ent_tranany(l3, M, true, true, 0));
    EXPECT_FALSE(ent_movein(l3, P(bad, 0, 0), true));
    EXPECT_FALSE(ent_scale(l3, P(0, 0, 0), P(1, bad, 1), true));
    RotRecord r = MakeRotRecord(P(0, 0, 0), bad);
    EXPECT_FALSE(ent_rotatein(l3, r, true));
  }
  EXPECT_EQ(std::memcmp(&l3, &before, sizeof l3), 0);
  EXPECT_EQ(Errors().size(), 10u);
  for (int n : Errors()) EXPECT_EQ(n, kMsgTransformNotFinite);

  mat4 flat;
  setscale(flat, 1, 1, 0);
  ASSERT_TRUE(ent_tranmat(l3, flat, false, false, false, true, true, false));
  EXPECT_POINT_NEAR(Copy(l3.line.p2), P(4, 5, 0), 0.0);
}

TEST_F(EntityTransformTest, ShownAttributesFollowAMove) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = P(1, 0, 0);
  AddEntity(line, layer);
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "SHOWN");
  a.visible = 1;
  a.dispPnt = P(1, 1, 0);
  ASSERT_TRUE(atr_add2ent(a, line));
  ASSERT_TRUE(ent_move(line, P(2, 3, 0)));
  AtrRecord r;
  ASSERT_TRUE(atr_findin(&space, line.atrfirst, "SHOWN", r));
  EXPECT_POINT_NEAR(Copy(r.dispPnt), P(3, 4, 0), 1e-12);
}

TEST_F(EntityTransformTest, AMovedPolylineComesBackOnUndoAndGoesAgainOnRedo) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  EntRecord pl = Polyline({P(0, 0), P(4, 0), P(4, 4)}, {0.5, 0, 0});
  UndoSetStopPoint(&buf);
  ASSERT_TRUE(ent_move(pl, P(1, 2, 0)));
  ASSERT_TRUE(ent_update(pl));
  UndoSetStopPoint(&buf);
  auto xs = [&] {
    std::vector<double> out;
    for (const PvertRecord& v : Verts(ReadEntity(pl.addr))) out.push_back(Copy(v.pnt.x));
    return out;
  };
  EXPECT_EQ(xs(), (std::vector<double>{1, 5, 5}));
  buf.UndoStep();
  EXPECT_EQ(xs(), (std::vector<double>{0, 4, 4}));
  buf.RedoStep();
  EXPECT_EQ(xs(), (std::vector<double>{1, 5, 5}));
}

class HatchRecorder : public StyleHooks {
 public:
  void HatchFollow(const EntRecord&, const mat4& m, double angle, double scale) override {
    point o;
    pnt_xform(P(1, 0, 0), o, m);
    calls.push_back({o.x, o.y, angle, scale});
  }
  std::vector<std::vector<double>> calls;
};

TEST_F(EntityTransformTest, TheHatchFollowsByItsOptionBits) {
  HatchRecorder hatches;
  SetStyleHooks(&hatches);
  EntRecord c;
  ent_init(c, kEntCircle);
  c.circle.radius = 1;
  c.hatched = 1;
  c.hatchopts = 2 | 4 | 8;  // origin, angle, scale
  RotRecord r = MakeRotRecord(P(0, 0, 0), M_PI / 2);
  ASSERT_TRUE(ent_rotatein(c, r, true));
  ASSERT_TRUE(ent_scale(c, P(0, 0, 0), P(2, 4, 1), true));
  c.hatchopts = 4;  // the angle only
  ASSERT_TRUE(ent_movein(c, P(5, 0, 0), true));
  ASSERT_TRUE(ent_movein(c, P(5, 0, 0), false));  // hatch flag off
  SetStyleHooks(nullptr);
  ASSERT_EQ(hatches.calls.size(), 3u);
  for (double v : hatches.calls[0]) EXPECT_FALSE(std::isnan(v));
  EXPECT_NEAR(hatches.calls[0][0], 0.0, 1e-12);
  EXPECT_NEAR(hatches.calls[0][1], 1.0, 1e-12);
  EXPECT_NEAR(hatches.calls[0][2], M_PI / 2, 1e-12);
  EXPECT_EQ(Copy(hatches.calls[1]), (std::vector<double>{2, 0, 0, 3}));
  EXPECT_EQ(Copy(hatches.calls[2]), (std::vector<double>{1, 0, 0, 1}));  // origin not moved
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// A damaged record can hold an angle far outside one turn; turning it must
// end, and leave the angle within one turn, rather than subtract 2 pi
// step by step.
TEST_F(EntityTransformTest, AnAngleFarOutsideOneTurnStillTurnsIntoOneTurn) {
  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.radius = 1;
  arc.circle.startang = 1e300;
  arc.circle.endang = 1e18;
  RotRecord r = MakeRotRecord(P(0, 0, 0), 20 * kDeg);
  ASSERT_TRUE(ent_rotatein(arc, r, true));
  for (const double a : {Copy(arc.circle.startang), Copy(arc.circle.endang)}) {
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * M_PI);
  }
}

}  // namespace
}  // namespace krvn

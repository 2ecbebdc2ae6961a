#include "database/extents.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "platform/message_sink.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::kNaN;
using test::P;
constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;

void ExpectEmpty(point min, point max) {
  EXPECT_POINT_NEAR(min, P(bigreal, bigreal, bigreal), 0.0);
  EXPECT_POINT_NEAR(max, P(-bigreal, -bigreal, -bigreal), 0.0);
}

EntRecord Make(int32_t kind) {
  EntRecord e;
  ent_init(e, kind);
  return e;
}

class ExtentsTest : public test::DrawingTest {
 protected:
  void TearDown() override {
    SetViewHooks(nullptr);
    DrawingTest::TearDown();
  }

  lgl_addr NewLayer(bool on = true) {
    LyrRecord r;
    EXPECT_EQ(lyr_new(r), 0);
    r.on = on ? 1 : 0;
    lyr_put(r);
    return r.addr;
  }
  EntRecord AddLine(lgl_addr layer, point a, point b) {
    EntRecord e = Make(kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e;
  }
  bool Wrote(platform::Panel panel, int number) const {
    const std::vector<int> n = sink.numbers(panel);
    return std::find(n.begin(), n.end(), number) != n.end();
  }
};

// ---- entity extents by kind -------------------------------------------------------------

struct KindCase {
  const char* name;
  EntRecord e;
  bool ok;
  point min;
  point max;
};

TEST_F(ExtentsTest, EntityExtentsByKind) {
  std::vector<KindCase> cases;
  {
    EntRecord e = Make(kEntLine);
    e.line.p1 = {1, 2, 3};
    e.line.p2 = {4, -1, 0};
    cases.push_back({"line", e, true, {1, -1, 0}, {4, 2, 3}});
  }
  {
    EntRecord e = Make(kEntLine3D);
    e.line.p1 = {-1, 5, 7};
    e.line.p2 = {2, 3, -4};
    cases.push_back({"3d line", e, true, {-1, 3, -4}, {2, 5, 7}});
  }
  {
    EntRecord e = Make(kEntCircle);
    e.circle.centre = {10, 10, 0};
    e.circle.radius = 5;
    e.circle.z1 = 8;
    e.circle.z2 = 0;
    cases.push_back({"circle, heights ordered", e, true, {5, 5, 0}, {15, 15, 8}});
  }
  {
    EntRecord e = Make(kEntArc);
    e.circle.centre = {0, 0, 0};
    e.circle.radius = 10;
    e.circle.startang = 0;
    e.circle.endang = kPi / 2;
    cases.push_back({"quarter arc", e, true, {0, 0, 0}, {10, 10, 0}});
    e.circle.startang = kPi / 4;
    e.circle.endang = 3 * kPi / 4;
    const double h = 10 * std::sqrt(0.5);
    cases.push_back({"arc over the top", e, true, {-h, h, 0}, {h, 10, 0}});
    e.circle.startang = 3 * kPi / 2;
    e.circle.endang = kPi / 2;
    cases.push_back({"arc through angle 0", e, true, {0, -10, 0}, {10, 10, 0}});
  }
  {
    EntRecord e = Make(kEntPoint);
    e.marker.p1 = {3, 4, 5};
    cases.push_back({"point", e, true, {2, 3, 5}, {4, 5, 5}});
  }
  {
    EntRecord e = Make(kEntBezier);
    e.curve.npts = 3;
    e.curve.pts[0] = {0, 0, 0};
    e.curve.pts[1] = {5, 9, 0};
    e.curve.pts[2] = {10, -1, 0};
    e.curve.z1 = 2;
    e.curve.z2 = 1;
    cases.push_back({"bezier control points", e, true, {0, -1, 1}, {10, 9, 2}});
    e.curve.npts = 0;
    cases.push_back({"bezier without points", e, false, {0, 0, 0}, {0, 0, 0}});
  }
  {
    EntRecord e = Make(kEntEllipse);
    e.ellipse.centre = {0, 0, 0};
    e.ellipse.xrad = 10;
    e.ellipse.yrad = 5;
    e.ellipse.startang = 0;
    e.ellipse.endang = 2 * kPi;
    cases.push_back({"ellipse", e, true, {-10, -5, 0}, {10, 5, 0}});
    e.ellipse.rotang = kPi / 2;
    cases.push_back({"ellipse turned upright", e, true, {-5, -10, 0}, {5, 10, 0}});
  }
  {
    EntRecord e = Make(kEntPolygon);
    e.poly.nverts = 3;
    e.poly.verts[0] = {0, 0, 1};
    e.poly.verts[1] = {4, 0, 2};
    e.poly.verts[2] = {0, 3, 3};
    cases.push_back({"polygon", e, true, {0, 0, 1}, {4, 3, 3}});
    e.kind = kEntSlab;
    e.poly.top = {0, 0, 11};
    cases.push_back({"slab with its top face", e, true, {0, 0, 1}, {4, 3, 13}});
  }
  {
    EntRecord e = Make(kEntBox);
    e.box.corners[0] = {0, 0, 0};
    e.box.corners[1] = {2, 0, 0};
    e.box.corners[2] = {0, 3, 0};
    e.box.corners[3] = {0, 0, 4};
    cases.push_back({"box", e, true, {0, 0, 0}, {2, 3, 4}});
  }
  {
    EntRecord e = Make(kEntCylinder);
    e.cyl.radius = 2;
    e.cyl.height = 5;
    e.cyl.startang = 0;
    e.cyl.endang = 0;
    mat4 placed;
    settran(placed, 10, 0, 1);
    e.matrix = placed;
    cases.push_back({"cylinder placed by its matrix", e, true, {8, -2, 1}, {12, 2, 6}});
  }
  {
    EntRecord e = Make(kEntSymbol);
    mat4 placed;
    settran(placed, 3, 4, 0);
    e.matrix = placed;
    cases.push_back({"symbol without its definition", e, true, {3, 4, 0}, {3, 4, 0}});
  }
  {
    EntRecord e = Make(kEntVoid);
    cases.push_back({"void", e, false, {0, 0, 0}, {0, 0, 0}});
  }

  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    point min{7, 7, 7}, max{-7, -7, -7};
    EXPECT_EQ(ent_extent_record(c.e, min, max, false), c.ok);
    if (c.ok || c.e.kind == kEntVoid || c.e.kind == kEntBezier) {
      EXPECT_POINT_NEAR(min, c.min, 1e-6);
      EXPECT_POINT_NEAR(max, c.max, 1e-6);
    }
  }
}

TEST_F(ExtentsTest, EntitiesWithoutExtentLeaveTheBoxOrEmptyIt) {
  const point lo0{1, 2, 3}, hi0{4, 5, 6};
  point min = lo0, max = hi0;

  EntRecord cl = Make(kEntConstLine);
  cl.line.p2 = {10, 10, 0};
  EXPECT_FALSE(ent_extent_measure(cl, min, max, 0, false));
  EXPECT_POINT_NEAR(min, P(1, 2, 3), kTol);

  // A coordinate that is not a number gives no extent and no NaN.
  EntRecord bad = Make(kEntLine);
  bad.line.p2 = {kNaN, 0, 0};
  EXPECT_FALSE(ent_extent_measure(bad, min, max, 0, false));
  EXPECT_POINT_NEAR(min, P(1, 2, 3), kTol);
  EXPECT_POINT_NEAR(max, P(4, 5, 6), kTol);
  EntRecord badArc = Make(kEntArc);
  badArc.circle.radius = 1;
  badArc.circle.startang = kNaN;
  EXPECT_FALSE(ent_extent_measure(badArc, min, max, 0, false));
  EXPECT_POINT_NEAR(max, P(4, 5, 6), kTol);

  // Dimensions count only while they are shown.
  EntRecord d = Make(kEntDimension);
  d.dim.p1 = {0, 0, 0};
  d.dim.p2 = {10, 0, 0};
  d.dim.p3 = {5, 5, 0};
  d.dim.txtmode = 0;
  d.dim.txtplaced = 0;
  Savevar.SetFlag(1056, false);
  EXPECT_FALSE(ent_extent_measure(d, min, max, 0, false));
  EXPECT_POINT_NEAR(min, P(1, 2, 3), kTol);
  Savevar.SetFlag(1056, true);
  ASSERT_TRUE(ent_extent_measure(d, min, max, 0, false));
  EXPECT_POINT_NEAR(min, P(0, 0, 0), kTol);
  EXPECT_POINT_NEAR(max, P(10, 5, 0), kTol);

  // An object entity that nobody measures has the empty box.
  EntRecord o;
  ent_clear(o);
  o.kind = kEntWall;
  EXPECT_FALSE(ent_extent_measure(o, min, max, 0, false));
  ExpectEmpty(min, max);

  // Clip modes outside 0..3 count nothing.
  EntRecord l = Make(kEntLine);
  EXPECT_FALSE(ent_extent_measure(l, min, max, 4, false));
}

TEST_F(ExtentsTest, TextBoxFollowsJustification) {
  EntRecord t = Make(kEntText);
  t.text.p1 = {100, 50, 0};
  t.text.size = 10;
  t.text.angle = 0;
  t.text.text.set("ABC");
  t.text.halign = 0;
  t.text.valign = 1;
  std::array<point, 4> left;
  txt_extent(t, left);
  EXPECT_POINT_NEAR(left[0], P(100, 50, 0), kTol);
  const double w = left[1].x - left[0].x;
  EXPECT_GT(w, 0.0);
  EXPECT_POINT_NEAR(left[3], P(100, 60, 0), kTol);
  EXPECT_POINT_NEAR(left[2], P(100 + w, 60, 0), kTol);

  std::array<point, 4> c;
  t.text.halign = 2;
  txt_extent(t, c);
  EXPECT_POINT_NEAR(c[1], P(100, 50, 0), kTol);
  t.text.halign = 1;
  t.text.valign = 2;
  txt_extent(t, c);
  EXPECT_POINT_NEAR(c[0], P(100 - w / 2, 45, 0), kTol);

  // Turned a quarter: the baseline runs up.
  t.text.halign = 0;
  t.text.valign = 1;
  t.text.angle = kPi / 2;
  txt_extent(t, c);
  EXPECT_POINT_NEAR(c[1], P(100, 50 + w, 0), kTol);
  EXPECT_POINT_NEAR(c[3], P(90, 50, 0), kTol);

  point min, max;
  t.text.z1 = 2;
  t.text.z2 = 5;
  ASSERT_TRUE(ent_extent_measure(t, min, max, 0, false));
  EXPECT_POINT_NEAR(min, P(90, 50, 2), kTol);
  EXPECT_POINT_NEAR(max, P(100, 50 + w, 5), kTol);
}

TEST_F(ExtentsTest, PolylineArcsWiden) {
  lgl_addr first, last;
  setnil(first);
  setnil(last);
  PvertRecord v;
  polyvert_init(v);
  v.pnt = {0, 0, 0};
  v.bulge = 1.0;  // half circle, counter-clockwise, below the chord
  v.shape = kPvertArc;
  ASSERT_TRUE(polyvert_add(v, first, last));
  polyvert_init(v);
  v.pnt = {10, 0, 0};
  ASSERT_TRUE(polyvert_add(v, first, last));

  EntRecord pl = Make(kEntPolyline);
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  pl.pline.closed = 1;
  point min, max;
  ASSERT_TRUE(ent_extent_measure(pl, min, max, 0, false));
  EXPECT_POINT_NEAR(min, P(0, -5, 0), kTol);
  EXPECT_POINT_NEAR(max, P(10, 0, 0), kTol);
}

// ---- modes, layers and the drawing -------------------------------------------------------

TEST_F(ExtentsTest, EmptyDrawingAndEmptyMode) {
  point min, max, centre;
  dwg_extents(min, max, centre, true);
  EXPECT_POINT_NEAR(min, P(0, 0, 0), 0);
  EXPECT_POINT_NEAR(max, P(0, 0, 0), 0);
  EXPECT_POINT_NEAR(centre, P(0, 0, 0), 0);

  const lgl_addr empty = NewLayer();
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, empty);
  extents_mode(m, min, max);
  ExpectEmpty(min, max);
  dwg_extents(min, max, centre, true);
  EXPECT_POINT_NEAR(centre, P(0, 0, 0), 0);

  // A layer holding only a construction line has no box of its own: the
  // drawing's extents stay at the origin rather than turning inside out.
  EntRecord cl = Make(kEntConstLine);
  cl.line.p2 = {10, 10, 0};
  ASSERT_TRUE(ent_add2lyr(cl, StateRec.props, empty));
  dwg_extents(min, max, centre, true);
  ExpectEmpty(ReadLayer(empty).extmin, ReadLayer(empty).extmax);
  EXPECT_POINT_NEAR(min, P(0, 0, 0), 0);
  EXPECT_POINT_NEAR(max, P(0, 0, 0), 0);
}

TEST_F(ExtentsTest, LayerAndDrawingExtents) {
  const lgl_addr a = NewLayer();
  const lgl_addr b = NewLayer();
  const lgl_addr off = NewLayer(false);
  AddLine(a, {0, 0, 0}, {10, 5, 0});
  AddLine(a, {-2, 1, 0}, {3, 3, 4});
  AddLine(b, {20, -8, 1}, {25, 0, 1});
  EntRecord cl = Make(kEntConstLine);
  cl.line.p1 = {-1000, -1000, 0};
  cl.line.p2 = {1000, 1000, 0};
  ASSERT_TRUE(ent_add2lyr(cl, StateRec.props, b));
  AddLine(off, {-500, -500, 0}, {500, 500, 0});

  ASSERT_TRUE(lyr_recalc_extents());
  LyrRecord ra = ReadLayer(a);
  EXPECT_POINT_NEAR(ra.extmin, P(-2, 0, 0), kTol);
  EXPECT_POINT_NEAR(ra.extmax, P(10, 5, 4), kTol);
  LyrRecord rb = ReadLayer(b);
  EXPECT_POINT_NEAR(rb.extmin, P(20, -8, 1), kTol);
  EXPECT_POINT_NEAR(rb.extmax, P(25, 0, 1), kTol);

  point min, max, centre;
  dwg_extents(min, max, centre, false);
  EXPECT_POINT_NEAR(min, P(-2, -8, 0), kTol);
  EXPECT_POINT_NEAR(max, P(25, 5, 4), kTol);
  EXPECT_POINT_NEAR(centre, P(11.5, -1.5, 2), kTol);

  // Stored extents that are not numbers (a damaged file) do not count.
  rb.extmax.y = kNaN;
  lyr_put(rb);
  dwg_extents(min, max, centre, false);
  EXPECT_POINT_NEAR(min, P(-2, 0, 0), kTol);
  EXPECT_POINT_NEAR(max, P(10, 5, 4), kTol);

  // The whole drawing through one mode: every layer, on or not.
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  mode_extents(m, min, max, 0);
  EXPECT_POINT_NEAR(min, P(-500, -500, 0), kTol);
  EXPECT_POINT_NEAR(max, P(500, 500, 4), kTol);

  // Recomputing with the message of the second form.
  dwg_extents2(min, max, centre, true);
  EXPECT_POINT_NEAR(max, P(25, 5, 4), kTol);
  EXPECT_TRUE(Wrote(platform::Panel::Message, kMsgComputingExtents));
}

TEST_F(ExtentsTest, AddingEntitiesKeepsLayerExtents) {
  const lgl_addr a = NewLayer();
  AddLine(a, {1, 2, 0}, {3, 4, 0});
  AddLine(a, {-5, 3, 1}, {0, 0, 0});
  const LyrRecord r = ReadLayer(a);
  EXPECT_POINT_NEAR(r.extmin, P(-5, 0, 0), kTol);
  EXPECT_POINT_NEAR(r.extmax, P(3, 4, 1), kTol);
}

TEST_F(ExtentsTest, ModeScanStopsOnAnswer) {
  const lgl_addr a = NewLayer();
  for (int i = 0; i < 5; ++i) AddLine(a, {double(i), 0, 0}, {double(i), 1, 0});
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, a);
  struct Count {
    int seen = 0;
  } c;
  const int32_t answer = mode_scan(
      [](EntRecord& e, void* data) -> int32_t {
        auto* n = static_cast<Count*>(data);
        ++n->seen;
        return e.line.p1.x == 2.0 ? 7 : 0;
      },
      m, &c);
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(c.seen, 3);
}

TEST_F(ExtentsTest, PerspectiveViewRefusesWhenZoomNotAllowed) {
  const lgl_addr a = NewLayer();
  AddLine(a, {0, 0, 0}, {1, 1, 0});
  const LyrRecord before = ReadLayer(a);
  struct NoPerspectiveZoom : ViewHooks {
    bool PerspectiveZoomAllowed() override { return false; }
  };
  static NoPerspectiveZoom views;
  SetViewHooks(&views);
  SetSvViewMode(kViewPerspective);
  EXPECT_FALSE(lyr_extents_all(1));
  EXPECT_TRUE(Wrote(platform::Panel::Error, kMsgNoPerspectiveZoom));
  const LyrRecord after = ReadLayer(a);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  SetSvViewMode(kViewPlan);
  EXPECT_TRUE(lyr_extents_all(1));
  EXPECT_POINT_NEAR(ReadLayer(a).extmax, P(1, 1, 0), kTol);
}

// ---- polygons -----------------------------------------------------------------------------

TEST(PolygonFix, ClockwiseSquareBecomesCounterClockwiseFromBottomLeft) {
  std::vector<point> v{{10, 10, 7}, {10, 0, 7}, {0, 0, 7}, {0, 10, 7}};
  std::vector<uint8_t> f{1, 2, 3, 4};  // edge i from vertex i to i + 1
  point min, max;
  ASSERT_TRUE(poly_fix_flags(v.data(), 4, min, max, f.data()));
  const std::vector<point> want{{0, 0, 7}, {10, 0, 7}, {10, 10, 7}, {0, 10, 7}};
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(v[i], P(want[i].x, want[i].y, want[i].z), kTol);
  // (0,0)->(10,0) was edge 2 walked backwards, and so on.
  EXPECT_EQ(f, (std::vector<uint8_t>{2, 1, 4, 3}));
  EXPECT_POINT_NEAR(min, P(0, 0, 7), kTol);
  EXPECT_POINT_NEAR(max, P(10, 10, 7), kTol);
}

TEST(PolygonFix, LowestVertexTiesAndBadInput) {
  std::vector<point> v{{5, 3, 0}, {9, 0, 0}, {12, 4, 0}, {2, 0, 0}};
  point min, max;
  ASSERT_TRUE(poly_fix(v.data(), 4, min, max));
  EXPECT_POINT_NEAR(v[0], P(2, 0, 0), kTol);

  std::vector<point> bad{{0, 0, 0}, {1, kNaN, 0}, {1, 1, 0}};
  const std::vector<point> copy = bad;
  EXPECT_FALSE(poly_fix(bad.data(), 3, min, max));
  ExpectEmpty(min, max);
  EXPECT_POINT_NEAR(bad[0], P(copy[0].x, copy[0].y, copy[0].z), kTol);
  EXPECT_FALSE(poly_fix(bad.data(), 0, min, max));
}

TEST(PolygonFix, OrientationAndReversal) {
  struct Case {
    std::vector<point> v;
    bool convex;
    int32_t orientation;
  };
  const std::vector<Case> cases{
      {{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, 1},  // one collinear vertex
      {{{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}, true, -1},
      {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 2, 0}, {0, 10, 0}}, false, 1},
      {{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, true, 0},
  };
  for (const Case& c : cases) {
    bool convex = false;
    int32_t o = 9;
    poly_orient(c.v.data(), static_cast<int32_t>(c.v.size()), convex, o);
    EXPECT_EQ(convex, c.convex);
    EXPECT_EQ(o, c.orientation);
  }

  std::vector<point> v{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  std::vector<uint8_t> f{1, 0, 0, 0, 1};
  pnts_reverse_flags(v.data(), 5, f.data());
  EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(v[0].x, 5);
  EXPECT_EQ(v[4].x, 1);

  std::vector<point> tri{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  std::vector<uint8_t> tf{7, 8, 9};
  pnts_reverse_flags(tri.data(), 3, tf.data());
  EXPECT_EQ(tri[0].x, 3);
  EXPECT_EQ(tf, (std::vector<uint8_t>{8, 7, 9}));
}

// ---- edges of polygon entities -----------------------------------------------------------

EntRecord Square(int32_t kind, bool clockwise) {
  EntRecord e = Make(kind);
  e.poly.nverts = 4;
  const std::array<point, 4> ccw{point{0, 0, 0}, point{10, 0, 0}, point{10, 10, 0}, point{0, 10, 0}};
  for (int i = 0; i < 4; ++i) e.poly.verts[i] = clockwise ? ccw[(4 - i) % 4] : ccw[i];
  for (int i = 0; i < 4; ++i) e.poly.edgeflags[i] = static_cast<uint8_t>(i + 1);
  return e;
}

TEST_F(ExtentsTest, NearEdge) {
  setident(CurMat);
  EntRecord e = Square(kEntPolygon, false);
  int32_t edge = 0;
  ASSERT_TRUE(ent_nearedge(e, edge, point{5, -1, 0}));
  EXPECT_EQ(edge, 1);
  ASSERT_TRUE(ent_nearedge(e, edge, point{-0.5, 4, 0}));
  EXPECT_EQ(edge, 4);
  EntRecord line = Make(kEntLine);
  EXPECT_FALSE(ent_nearedge(line, edge, point{0, 0, 0}));
}

TEST_F(ExtentsTest, TiltEdgeOfPolygon) {
  const lgl_addr a = NewLayer();
  EntRecord e = Square(kEntPolygon, false);
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, a));
  int32_t k = 1;  // (0,0) -> (10,0)
  ASSERT_TRUE(ent_tiltedge(e, k));
  EXPECT_EQ(k, 1);
  const double rise = 10 * std::sin(kPi / 180);
  EXPECT_POINT_NEAR(e.poly.verts[0], P(0, 0, 0), kTol);
  EXPECT_POINT_NEAR(e.poly.verts[1], P(10, 0, 0), kTol);
  EXPECT_POINT_NEAR(e.poly.verts[2], P(10, 10, rise), kTol);
  EXPECT_POINT_NEAR(e.poly.verts[3], P(0, 10, rise), kTol);
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, e.addr, false));
  EXPECT_POINT_NEAR(stored.poly.verts[2], P(10, 10, rise), kTol);

  // The closing edge pivots on vertex 1.
  EntRecord f = Square(kEntPolygon, false);
  ASSERT_TRUE(ent_add2lyr(f, StateRec.props, a));
  k = 4;  // (0,10) -> (0,0)
  ASSERT_TRUE(ent_tiltedge(f, k));
  EXPECT_POINT_NEAR(f.poly.verts[0], P(0, 0, 0), kTol);
  EXPECT_POINT_NEAR(f.poly.verts[1], P(10, 0, rise), kTol);
  EXPECT_POINT_NEAR(f.poly.verts[3], P(0, 10, 0), kTol);

  // Refused input leaves record and edge number alone.
  const EntRecord copy = f;
  for (int32_t bad : {0, 5}) {
    k = bad;
    EXPECT_FALSE(ent_tiltedge(f, k));
    EXPECT_EQ(k, bad);
  }
  EntRecord g = f;
  g.poly.verts[2].z = kNaN;
  k = 1;
  EXPECT_FALSE(ent_tiltedge(g, k));
  EXPECT_EQ(std::memcmp(&copy, &f, sizeof f), 0);
}

TEST_F(ExtentsTest, TiltEdgeOfClockwiseSlab) {
  const lgl_addr a = NewLayer();
  EntRecord s = Square(kEntSlab, true);  // (0,0) (0,10) (10,10) (10,0)
  s.poly.isslab = 1;
  s.poly.top = {0, 0, 3};
  ASSERT_TRUE(ent_add2lyr(s, StateRec.props, a));
  int32_t k = 3;  // (10,10) -> (10,0); after reversal edge 1
  ASSERT_TRUE(ent_tiltedge(s, k));
  EXPECT_EQ(k, 1);
  EXPECT_EQ(s.kind, kEntSlab);
  EXPECT_EQ(s.poly.isslab, 1);
  // Reversed: (10,0) (10,10) (0,10) (0,0); the tilt axis is x = 10.
  EXPECT_POINT_NEAR(s.poly.verts[0], P(10, 0, 0), kTol);
  EXPECT_POINT_NEAR(s.poly.verts[1], P(10, 10, 0), kTol);
  const double rise = 10 * std::sin(kPi / 180);
  EXPECT_NEAR(std::fabs(s.poly.verts[2].z), rise, 1e-9);
  EXPECT_POINT_NEAR(s.poly.top, P(10, 0, 3), kTol);
  // Each edge kept its flag: edge 1 (10,0)->(10,10) was edge 3.
  EXPECT_EQ(s.poly.edgeflags[0], 3);
  EXPECT_EQ(s.poly.edgeflags[3], 4);
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, s.addr, false));
  EXPECT_EQ(stored.kind, kEntSlab);
  EXPECT_POINT_NEAR(stored.poly.top, P(10, 0, 3), kTol);
}

// The measure of many entities of every kind measured from the record,
// with coordinates that tie at both zeros, some that are not finite
// numbers and some whose sums overflow, folded into one digest of every answer and every box bit for
// bit (the box prefilled, so boxes left untouched count as well). The
// digest is the one the point-by-point measure gave before it was made
// faster: any change of a box, of which zero wins a tie or of which
// entity is refused shows here.
TEST_F(ExtentsTest, MeasureOfEveryKindKeepsEveryBitOfItsBoxes) {
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  auto next = [&] {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  const double inf = std::numeric_limits<double>::infinity();
  uint64_t huge = 0;  // per mille, less the 14 of the values that are not finite
  auto value = [&] {
    const uint64_t r = next();
    const uint64_t pick = r % 1000;
    if (pick < 7) return kNaN;
    if (pick < 14) return (pick & 1) ? inf : -inf;
    // Finite, but sums and differences of two of them overflow.
    if (pick < huge) return (pick & 1) ? 1.7e308 : -1.7e308;
    if (pick < 450) {
      constexpr double kTies[] = {-2.0, -1.0, -0.0, 0.0, 0.0, -0.0, 1.0, 2.0};
      return kTies[(r >> 12) % 8];
    }
    return (static_cast<double>(r >> 11) / 9007199254740992.0 - 0.5) * 2000.0;
  };
  auto pnt = [&] { return point{value(), value(), value()}; };
  auto count = [&](int32_t most) { return static_cast<int32_t>(next() % (most + 1)); };
  auto matrix = [&] {
    mat4 m;
    setident(m);
    if (next() % 3 == 0) return m;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] = value();
    return m;
  };

  const int32_t kinds[] = {0,           kEntLine,   kEntCircle, kEntBezier,    kEntArc,   kEntPoint,
                           kEntEllipse, kEntLine3D, kEntBSpline, kEntArc3D,    kEntPolygon, kEntCylinder,
                           kEntCone,    kEntSpline, kEntTorus,  kEntSphere,    kEntPatch, kEntBox,
                           kEntSlab,    kEntTruncCone, kEntVoid, kEntUnused29};
  uint64_t digest = 0xcbf29ce484222325ULL;
  auto fold = [&](const void* bytes, size_t n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) digest = (digest ^ b[i]) * 0x100000001b3ULL;
  };
  int measured = 0, refused = 0, negativeZeros = 0;
  // Each kind twice: the second time the overflows are common.
  for (int32_t round = 0; round < 2 * static_cast<int32_t>(std::size(kinds)); ++round) {
    const int32_t kind = kinds[round / 2];
    huge = round % 2 == 0 ? 30 : 400;
    for (int i = 0; i < 200; ++i) {
      EntRecord e = Make(kind);
      switch (kind) {
        case kEntLine:
        case kEntLine3D:
          e.line.p1 = pnt();
          e.line.p2 = pnt();
          break;
        case kEntCircle:
        case kEntArc:
          e.circle.centre = pnt();
          e.circle.radius = value();
          e.circle.startang = value();
          e.circle.endang = value();
          e.circle.z1 = value();
          e.circle.z2 = value();
          break;
        case kEntBezier:
        case kEntBSpline:
          e.curve.npts = count(kCurveMaxPoints);
          for (int32_t k = 0; k < kCurveMaxPoints; ++k) e.curve.pts[k] = pnt();
          e.curve.z1 = value();
          e.curve.z2 = value();
          break;
        case kEntPoint:
          e.marker.p1 = pnt();
          break;
        case kEntEllipse:
          e.ellipse.centre = pnt();
          e.ellipse.xrad = value();
          e.ellipse.yrad = value();
          e.ellipse.startang = value();
          e.ellipse.endang = value();
          e.ellipse.rotang = value();
          e.ellipse.z1 = value();
          e.ellipse.z2 = value();
          break;
        case kEntArc3D:
          e.arc3d.radius = value();
          e.arc3d.startang = value();
          e.arc3d.endang = value();
          break;
        case kEntCylinder:
          e.cyl.radius = value();
          e.cyl.height = value();
          e.cyl.startang = value();
          e.cyl.endang = value();
          e.cyl.closed = next() & 1;
          break;
        case kEntCone:
          e.cone.radius = value();
          e.cone.apex = pnt();
          e.cone.startang = value();
          e.cone.endang = value();
          e.cone.closed = next() & 1;
          break;
        case kEntTruncCone:
          e.tcone.topcentre = pnt();
          e.tcone.radius1 = value();
          e.tcone.radius2 = value();
          e.tcone.startang = value();
          e.tcone.endang = value();
          e.tcone.closed = next() & 1;
          break;
        case kEntTorus:
          e.torus.radius1 = value();
          e.torus.radius2 = value();
          e.torus.startang1 = value();
          e.torus.endang1 = value();
          e.torus.startang2 = value();
          e.torus.endang2 = value();
          break;
        case kEntSphere:
          e.sphere.radius = value();
          e.sphere.startang1 = value();
          e.sphere.endang1 = value();
          e.sphere.startang2 = value();
          e.sphere.endang2 = next() & 1 ? e.sphere.startang2 : value();
          break;
        case kEntPatch:
          // sizeof, not std::size: a packed member binds to no reference.
          for (size_t i = 0; i < sizeof e.patch.cpts / sizeof(point); ++i) e.patch.cpts[i] = pnt();
          break;
        case kEntBox:
          for (size_t i = 0; i < sizeof e.box.corners / sizeof(point); ++i) e.box.corners[i] = pnt();
          break;
        case kEntPolygon:
        case kEntSlab:
          e.poly.nverts = count(8);
          e.poly.top = pnt();
          for (int32_t k = 0; k < 8; ++k) e.poly.verts[k] = pnt();
          break;
        case kEntSpline:
          e.spline.npts = count(8);
          for (int32_t k = 0; k < 8; ++k) e.spline.pts[k] = pnt();
          break;
        default:
          break;
      }
      e.matrix = matrix();
      for (int mode = -1; mode <= 4; ++mode) {
        point min{12.5, 12.5, 12.5}, max{-12.5, -12.5, -12.5};
        const bool ok = mode < 0 ? ent_extent_record(e, min, max, false) : ent_extent_measure(e, min, max, mode, false);
        const uint8_t head[2] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(ok)};
        fold(head, sizeof head);
        fold(&min, sizeof min);
        fold(&max, sizeof max);
        if (mode != -1) continue;
        (ok ? measured : refused)++;
        for (double c : {min.x, min.y, min.z, max.x, max.y, max.z})
          if (ok && c == 0.0 && std::signbit(c)) ++negativeZeros;
      }
    }
  }
  // The cases reach all three outcomes.
  EXPECT_GT(measured, 2000);
  EXPECT_GT(refused, 1000);
  EXPECT_GT(negativeZeros, 200);
  EXPECT_EQ(digest, 0x7deadfc55c60a6eaULL) << std::hex << digest << std::dec << " " << measured << " " << refused << " "
                            << negativeZeros;
}

}  // namespace
}  // namespace krvn

#include "database/entity_valid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/object_entities.h"
#include "geometry/constants.h"
#include "support/geometry_expect.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

using test::kNaN;
using test::kInf;

class EntityValidTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    entprops_init(StateRec.props);
  }
};

// A record of the kind that passes every test.
EntRecord Valid(int32_t kind) {
  EntRecord e;
  ent_init(e, kind);
  switch (kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine:
      e.line.p1 = point{0, 0, 0};
      e.line.p2 = point{384, 0, 3072};
      break;
    case kEntCircle:
    case kEntArc:
      e.circle.radius = 10;
      e.circle.endang = 1;
      break;
    case kEntBezier:
    case kEntBSpline:
      e.curve.npts = 4;
      break;
    case kEntEllipse:
      e.ellipse.xrad = 10;
      e.ellipse.yrad = 5;
      break;
    case kEntText:
    case kEntAtrText:
      e.text.size = 12;
      break;
    case kEntDimension:
      e.dim.p1 = point{0, 0, 0};
      e.dim.p2 = point{100, 0, 0};
      e.dim.p3 = point{50, 20, 0};
      e.dim.dimtxtclr = 1;
      e.dim.dimticclr = 1;
      e.dim.dimtxtsz = 4;
      break;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid:
      e.poly.nverts = 3;
      break;
    case kEntSpline:
      e.spline.npts = 3;
      break;
    case kEntPolyline:
      e.pline.vfirst = lgl_addr{1, 64};
      e.pline.vlast = lgl_addr{1, 128};
      break;
    default:
      break;
  }
  return e;
}

TEST_F(EntityValidTest, EveryKindPassesWhenSound) {
  for (int32_t kind = kEntKindMin; kind <= kEntKindMax; ++kind) {
    const EntRecord e = Valid(kind);
    EXPECT_TRUE(ent_valid(e, true, true)) << kind;
    EXPECT_TRUE(ent_valid(e, true, false)) << kind;
    EXPECT_TRUE(ent_valid(e, false, false)) << kind;
  }
  for (int32_t kind : {0, 46, 255}) {
    EntRecord e = Valid(kEntLine);
    e.kind = static_cast<uint8_t>(kind);
    EXPECT_FALSE(ent_valid(e, true, true)) << kind;
    EXPECT_FALSE(ent_valid(e, false, false)) << kind;
  }
}

struct Case {
  const char* what;
  int32_t kind;
  std::function<void(EntRecord&)> change;
  bool withNumbers;     // expected result with geometry and numbers
  bool withoutNumbers;  // expected result with geometry only
};

TEST_F(EntityValidTest, PerKindTests) {
  const std::vector<Case> cases = {
      {"line NaN end", kEntLine, [](EntRecord& e) { e.line.p2.x = kNaN; }, false, true},
      {"line huge end", kEntLine3D, [](EntRecord& e) { e.line.p1.z = 1e97; }, false, true},
      {"line coincident", kEntLine, [](EntRecord& e) { e.line.p2 = point{0, 0, 100}; }, false, true},
      {"line coincident pen 1", kEntLine, [](EntRecord& e) { e.line.p2 = point{0, 0, 0}; e.pen = 1; }, true, true},
      {"construction line coincident", kEntConstLine, [](EntRecord& e) { e.line.p2 = point{e.line.p1}; }, false, true},
      {"3D line apart in z only", kEntLine3D, [](EntRecord& e) { e.line.p2 = point{0, 0, 5}; }, true, true},
      {"3D line coincident", kEntLine3D, [](EntRecord& e) { e.line.p2 = point{0, 0, 0}; }, false, true},
      {"circle zero radius", kEntCircle, [](EntRecord& e) { e.circle.radius = 0; }, false, false},
      {"circle radius below fuzz", kEntCircle, [](EntRecord& e) { e.circle.radius = 1e-13; }, false, false},
      {"circle NaN radius", kEntCircle, [](EntRecord& e) { e.circle.radius = kNaN; }, false, false},
      {"circle NaN z", kEntCircle, [](EntRecord& e) { e.circle.z2 = kNaN; }, false, true},
      {"arc equal angles", kEntArc, [](EntRecord& e) { e.circle.startang = 2; e.circle.endang = 2; }, true, true},
      {"curve no points", kEntBezier, [](EntRecord& e) { e.curve.npts = 0; }, false, false},
      {"curve 21 points", kEntBSpline, [](EntRecord& e) { e.curve.npts = 21; }, false, false},
      {"curve 20 points", kEntBSpline, [](EntRecord& e) { e.curve.npts = 20; }, true, true},
      {"marker NaN", kEntPoint, [](EntRecord& e) { e.marker.p2.y = kNaN; }, false, true},
      {"ellipse negative radius", kEntEllipse, [](EntRecord& e) { e.ellipse.yrad = -5; }, true, true},
      {"ellipse flat", kEntEllipse, [](EntRecord& e) { e.ellipse.yrad = 0; }, false, false},
      {"text no size", kEntText, [](EntRecord& e) { e.text.size = 0; }, false, false},
      {"text huge size", kEntText, [](EntRecord& e) { e.text.size = 1e97; }, false, true},
      {"attribute text no size", kEntAtrText, [](EntRecord& e) { e.atext.size = -1; }, false, false},
      {"dimension coincident", kEntDimension, [](EntRecord& e) { e.dim.p2 = point{e.dim.p1}; }, false, false},
      {"dimension 10 extra", kEntDimension, [](EntRecord& e) { e.dim.nextra = 10; }, false, false},
      {"dimension -1 extra", kEntDimension, [](EntRecord& e) { e.dim.nextra = -1; }, false, false},
      {"dimension 9 extra", kEntDimension, [](EntRecord& e) { e.dim.nextra = 9; }, true, true},
      {"vertical dimension of level points", kEntDimension, [](EntRecord& e) { e.dim.txtmode = 1; }, false, false},
      {"vertical dimension", kEntDimension,
       [](EntRecord& e) { e.dim.txtmode = 1; e.dim.p2 = point{100, 30, 0}; }, true, true},
      {"aligned dimension", kEntDimension, [](EntRecord& e) { e.dim.txtmode = 2; }, true, true},
      {"fixed angle across", kEntDimension,
       [](EntRecord& e) { e.dim.txtmode = 3; e.dim.txtangle = halfpi; }, false, false},
      {"dimension text colour 300", kEntDimension, [](EntRecord& e) { e.dim.dimtxtclr = 300; }, false, false},
      {"dimension tick true colour", kEntDimension, [](EntRecord& e) { e.dim.dimticclr = 1255; }, true, true},
      {"dimension NaN text z ignored", kEntDimension, [](EntRecord& e) { e.dim.p4.z = kNaN; }, true, true},
      {"dimension NaN text x", kEntDimension, [](EntRecord& e) { e.dim.p4.x = kNaN; }, false, true},
      {"dimension NaN text size", kEntDimension, [](EntRecord& e) { e.dim.dimtxtsz = kNaN; }, false, true},
      {"sphere zero radius", kEntSphere, [](EntRecord& e) { e.sphere.radius = 0; }, false, false},
      {"cylinder huge radius", kEntCylinder, [](EntRecord& e) { e.cyl.radius = 1e99; }, false, true},
      {"cone infinite apex", kEntCone, [](EntRecord& e) { e.cone.apex.z = kInf; }, false, true},
      {"torus zero tube", kEntTorus, [](EntRecord& e) { e.torus.radius2 = 0; }, false, false},
      {"truncated cone NaN top", kEntTruncCone, [](EntRecord& e) { e.tcone.topcentre.x = kNaN; }, false, true},
      {"polygon no vertices", kEntPolygon, [](EntRecord& e) { e.poly.nverts = 0; }, false, false},
      {"polygon 257 vertices", kEntSlab, [](EntRecord& e) { e.poly.nverts = 257; }, false, false},
      {"polygon 256 vertices", kEntSlab, [](EntRecord& e) { e.poly.nverts = 256; }, true, true},
      {"void NaN top", kEntVoid, [](EntRecord& e) { e.poly.top.y = kNaN; }, false, true},
      {"spline 257 points", kEntSpline, [](EntRecord& e) { e.spline.npts = 257; }, false, false},
      {"spline negative count", kEntSpline, [](EntRecord& e) { e.spline.npts = -1; }, false, false},
      {"spline 256 points", kEntSpline, [](EntRecord& e) { e.spline.npts = 256; }, true, true},
      {"spline NaN point", kEntSpline, [](EntRecord& e) { e.spline.pts[2].x = kNaN; }, false, true},
      {"spline NaN beyond count", kEntSpline, [](EntRecord& e) { e.spline.pts[3].x = kNaN; }, true, true},
      {"spline NaN tension", kEntSpline, [](EntRecord& e) { e.spline.tension = kNaN; }, false, true},
      {"patch NaN point", kEntPatch, [](EntRecord& e) { e.patch.cpts[15].z = kNaN; }, false, true},
      {"polyline no vertices", kEntPolyline, [](EntRecord& e) { e.pline.vfirst = lgl_addr{-1, 0}; }, false, false},
      {"polyline page 0 first", kEntPolyline, [](EntRecord& e) { e.pline.vfirst = lgl_addr{0, 0}; }, false, false},
      {"polyline one vertex", kEntPolyline, [](EntRecord& e) { e.pline.vlast = lgl_addr{e.pline.vfirst}; }, false, false},
      {"revolution infinite", kEntRevolution, [](EntRecord& e) { e.rev.revval2 = -kInf; }, false, true},
      {"symbol anything", kEntSymbol, [](EntRecord& e) { e.matrix.m[0][0] = kNaN; }, true, true},
  };
  for (const Case& c : cases) {
    EntRecord e = Valid(c.kind);
    c.change(e);
    EntRecord copy = e;
    EXPECT_EQ(ent_valid(e, true, true), c.withNumbers) << c.what;
    EXPECT_EQ(ent_valid(e, true, false), c.withoutNumbers) << c.what;
    EXPECT_TRUE(ent_valid(e, false, true)) << c.what;  // no geometry: no kind tests
    EXPECT_EQ(std::memcmp(&e, &copy, sizeof e), 0) << c.what;
  }
}

// Palette entries and true colours (RGB plus 1000) exist; the numbers between
// and beyond do not.
TEST_F(EntityValidTest, Colours) {
  struct Colour {
    int32_t color;
    bool ok;
  };
  const Colour cases[] = {{0, true},       {1, true},        {255, true},         {256, false},
                          {999, false},    {-1, false},      {-5, false},         {1000, true},
                          {1255, true},    {1000 + 0xFFFFFF, true}, {1000 + 0x1000000, false},
                          {INT32_MAX, false}};
  for (const Colour& c : cases) {
    for (int32_t kind : {kEntCircle, kEntBox, kEntWall}) {
      EntRecord e = Valid(kind);
      e.color = c.color;
      EXPECT_EQ(ent_valid(e, true, true), c.ok) << kind << " " << c.color;
      EXPECT_TRUE(ent_valid(e, false, false)) << kind << " " << c.color;  // colour needs geometry
    }
  }
}

TEST_F(EntityValidTest, ObjectChecksComeLastForObjectKinds) {
  // Live objects: a wall whose first two points lie on one spot in plan
  // fails its object check, a door with two distinct points passes it.
  auto withPoints = [](int32_t kind, point p0, point p1) {
    EntRecord e = Valid(kind);
    TKVEntityObj* obj = objent_attach(e, kind, false, false);
    EXPECT_NE(obj, nullptr);
    if (obj) {
      obj->AddPoint(p0);
      obj->AddPoint(p1);
    }
    return e;
  };
  const EntRecord wall = withPoints(kEntWall, {5, 5, 0}, {5, 5, 30});
  EntRecord door = withPoints(kEntDoor, {0, 0, 0}, {100, 0, 0});
  EXPECT_FALSE(ent_valid(wall, true, true));
  EXPECT_TRUE(ent_valid(door, true, true));
  EXPECT_TRUE(ent_valid(Valid(kEntCircle), true, true));  // final after the colour test
  EntRecord badColour = door;
  badColour.color = 300;
  EXPECT_FALSE(ent_valid(badColour, true, true));
  EXPECT_FALSE(ent_valid(wall, false, false));  // without geometry every kind reaches the check
  EXPECT_TRUE(ent_valid(door, false, false));
  EXPECT_TRUE(ent_valid(Valid(kEntCircle), false, false));
  objent_free(ObjectFromId(wall.obj.obj));
  objent_free(ObjectFromId(door.obj.obj));
}

}  // namespace
}  // namespace krvn

// The ruled surface command (menu 1126), reached as a user reaches it: the
// polygon menu's F9, curves picked by clicks, the apex by F1 and a click;
// the triangles stored, undone and redone, and the drawing's settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "platform/paths.h"
#include "processing3d/ruled/ruled_command.h"
#include "processing3d/ruled/ruled_settings.h"
#include "processing3d/ruled/ruled_surface.h"
#include "processing3d/support_settings.h"
#include "views3d/modelling_fixture.h"
#include "commands/point3d_entry.h"

namespace krvn::test {
namespace {

constexpr int32_t kPolygonMenuF9 = 9;
constexpr int32_t kF1 = 1, kF10 = 10, kShiftF3 = 13;

using Triangle = std::array<point, 3>;

struct Vertex {
  point p;
  double bulge = 0;
};

class RuledCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{1235, "KrvnTools.ini"}});
  }

  static EntRecord AddPolyline(const std::vector<Vertex>& verts, bool closed, double top) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (const Vertex& x : verts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = x.p;
      v.bulge = x.bulge;
      v.shape = x.bulge != 0 ? kPvertArc : kPvertStraight;
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = closed ? 1 : 0;
    e.pline.z2 = top;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e;
  }
  static std::vector<Vertex> Row(int n, double y, double step, double x0 = 0) {
    std::vector<Vertex> v;
    for (int i = 0; i < n; ++i) v.push_back({point{x0 + i * step, y, 0}});
    return v;
  }

  static void StoreSettings(double size, bool even, int32_t apex = 0) {
    RuledSurfSettings s{};
    s.DivSize = size;
    s.EvenTracking = even ? 1 : 0;
    s.ApexMode = apex;
    ASSERT_TRUE(SaveRuledSettings(s));
  }
  static RuledSurfSettings StoredSettings() {
    uint8_t b[sizeof(RuledSurfSettings)] = {};
    EXPECT_TRUE(Get_AtrStruct(SavevarHeaderAtrFirst(), kRuledAttribute, b, sizeof b));
    RuledSurfSettings s{};
    std::memcpy(&s, b, sizeof s);
    return s;
  }

  void OpenRuled() {
    OpenPolygons(kPolygonMenuF9);
    ASSERT_TRUE(StateOnStack(kMenuRuledSurface));
  }

  static std::vector<Triangle> Triangles() {
    std::vector<Triangle> out;
    for (const EntRecord& e : OfKind(kEntPolygon)) {
      const std::vector<point> v = Vertices(e);
      EXPECT_EQ(v.size(), 3u);
      if (v.size() == 3) out.push_back({v[0], v[1], v[2]});
    }
    return out;
  }
  bool ErrorSince(size_t from, int number) const {
    const std::vector<int> e = Errors();
    return from <= e.size() && std::find(e.begin() + static_cast<std::ptrdiff_t>(from), e.end(), number) != e.end();
  }
  static bool Same(point a, point b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
  }
  static bool Has(const Triangle& t, point p) {
    return std::any_of(t.begin(), t.end(), [&](point q) { return Same(p, q); });
  }
  static size_t CountWith(const std::vector<Triangle>& ts, std::initializer_list<point> corners) {
    return static_cast<size_t>(std::count_if(ts.begin(), ts.end(), [&](const Triangle& t) {
      return std::all_of(corners.begin(), corners.end(), [&](point p) { return Has(t, p); });
    }));
  }
};

TEST_F(RuledCommandTest, MatchedPolylinesJoinSegmentBySegmentOthersAreDividedAndTracked) {
  struct Case {
    const char* name;
    double bulge;  // of the second polyline's first segment
    bool divided;
  } cases[] = {{"parallel straight polylines", 0, false}, {"an arc against a straight segment", 0.3, true}};
  double y0 = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ready();
    std::vector<Vertex> near = Row(3, y0, 100), far = Row(3, y0 + 100, 100);
    far[0].bulge = c.bulge;
    AddPolyline(near, false, 0);
    AddPolyline(far, false, 50);
    StoreSettings(10, true);
    const size_t had = Triangles().size();
    OpenRuled();
    Click(50, y0);
    const std::string before = Model();
    Click(150, y0 + 100);
    const std::string after = Model();
    EXPECT_TRUE(StateOnStack(kMenuRuledSurface)) << "ready for the next pair";
    std::vector<Triangle> ts = Triangles();
    ts.erase(ts.begin(), ts.begin() + static_cast<std::ptrdiff_t>(had));
    std::vector<point> corners;
    for (const Vertex& v : near) corners.push_back(point{v.p.x, v.p.y, 0});
    for (const Vertex& v : far) corners.push_back(point{v.p.x, v.p.y, 50});
    size_t offCorner = 0;
    for (const Triangle& t : ts)
      for (point x : t)
        if (std::none_of(corners.begin(), corners.end(), [&](point k) { return Same(k, x); })) ++offCorner;
    if (c.divided) {
      EXPECT_GT(ts.size(), 4u);
      EXPECT_GT(offCorner, 0u) << "points of the divided arc";
    } else {
      EXPECT_EQ(ts.size(), 4u) << "two triangles per segment pair";
      EXPECT_EQ(offCorner, 0u) << "no division";
      EXPECT_EQ(CountWith(ts, {corners[0], corners[1], corners[3]}), 1u);
      EXPECT_EQ(CountWith(ts, {corners[3], corners[4], corners[1]}), 1u);
    }
    ExpectModelUndoRedo(before, after);
    y0 += 1000;
  }
}

TEST_F(RuledCommandTest, EvenTrackingTakesItsExtraAdvanceAtTheFirstPointOfTheShorterRow) {
  AddPolyline(Row(10, 0, 30), false, 0);
  AddPolyline(Row(4, 200, 90), false, 0);
  StoreSettings(10, true);
  OpenRuled();
  Click(45, 0);
  Click(45, 200);
  const std::vector<Triangle> ts = Triangles();
  ASSERT_EQ(ts.size(), 12u) << "9 advances along the longer row, 3 along the shorter";
  const point b0{0, 200, 0}, b1{90, 200, 0};
  EXPECT_EQ(CountWith(ts, {b0}), 4u) << "three advances from the first point, then on to the second";
  EXPECT_EQ(CountWith(ts, {b0, point{60, 0, 0}, point{90, 0, 0}}), 1u) << "the extra advance";
  EXPECT_EQ(CountWith(ts, {b0, point{90, 0, 0}, b1}), 1u);
  EXPECT_EQ(CountWith(ts, {b1}), 4u) << "two advances from the second point between the two steps along its row";
}

TEST_F(RuledCommandTest, AnApexMakesAFanAtTheElevationOfItsMode) {
  SetSavevarZBase(77);
  SetSavevarZHeight(96);
  SetSvSymElevation1(10);
  SetSvSymElevation2(20);
  AddPolyline({{{0, 0, 0}}, {{200, 0, 0}}, {{200, 200, 0}}, {{0, 200, 0}}}, true, 5);
  // A plan pick comes at the base height; F1 to F4 take their heights
  // instead, a damaged mode takes the pick as it comes.
  SetSavevarZBase(0);
  struct Case {
    int32_t modeKey;  // 0: the stored mode as it is
    int32_t stored;
    double z;
  } cases[] = {{1, 0, 77}, {2, 0, 10}, {3, 0, 20}, {4, 0, 96}, {0, 99, 0}, {0, 0, 0}};
  OpenRuled();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modeKey * 100 + c.stored);
    if (c.modeKey == 0) {
      Exit();
      StoreSettings(10, true, c.stored);
      FnKey(kPolygonMenuF9);
      ASSERT_TRUE(StateOnStack(kMenuRuledSurface));
    }
    const size_t had = Triangles().size();
    Click(100, 0);
    FnKey(kF1);
    if (c.modeKey != 0) FnKey(c.modeKey);
    SetSavevarZBase(c.modeKey == 1 ? 77 : 0);
    Click(100, 100);
    SetSavevarZBase(0);
    const std::vector<Triangle> ts = Triangles();
    ASSERT_EQ(ts.size(), had + 4) << "one triangle per side";
    for (size_t i = had; i < ts.size(); ++i) EXPECT_TRUE(Has(ts[i], point{100, 100, c.z}));
    if (c.modeKey != 0) {
      EXPECT_EQ(Copy(StoredSettings().ApexMode), c.modeKey) << "the mode is the drawing's";
    }
  }
  // F6: the apex comes from the 3D point entry, as typed.
  SetSavevarUnitSystem(kUnitDecimalInch);
  SetSvInputStyle3D(1);
  SetSavevarFixedRefPoint(point{0, 0, 0});
  const size_t had = Triangles().size();
  Click(100, 0);
  FnKey(kF1);
  // Shift+F4 and Shift+F5 set the user elevations, and the apex is asked
  // for again.
  FnKey(14);
  TypeInField("2");
  FnKey(15);
  TypeInField("-1");
  EXPECT_DOUBLE_EQ(SvSymElevation1(), 64);
  EXPECT_DOUBLE_EQ(SvSymElevation2(), -32);
  EXPECT_EQ(Triangles().size(), had);
  FnKey(6);
  EXPECT_EQ(Copy(StoredSettings().ApexMode), kApex3DEntry);
  Key(kKeyTypedEntry);
  for (const char* v : {"2", "3", "4"}) TypeInField(v);
  const std::vector<Triangle> ts = Triangles();
  ASSERT_EQ(ts.size(), had + 4);
  for (size_t i = had; i < ts.size(); ++i) EXPECT_TRUE(Has(ts[i], point{64, 96, 128}));
}

TEST_F(RuledCommandTest, ADrawingWithoutSettingsTakesTheFileDefaultsAndStoresThemAtOnce) {
  SetSavevarWallWidth(12);
  struct Case {
    const char* name;
    bool damaged;  // a "RuldSurf" of another length
  } cases[] = {{"none", false}, {"another length", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ready();
    std::filesystem::remove(platform::ToNativePath(SupportSettingsPath()));
    AtrRecord r{};
    if (c.damaged) {
      ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kRuledAttribute, "short", 5));
    }
    OpenRuled();
    const RuledSurfSettings s = StoredSettings();
    EXPECT_DOUBLE_EQ(Copy(s.DivSize), 60);
    EXPECT_EQ(Copy(s.EvenTracking), 1);
    EXPECT_EQ(Copy(s.ApexMode), 0);
    TKVIniFile ini(SupportSettingsPath());
    EXPECT_EQ(ini.ReadString(kRuledSection, "EvenTracking", ""), "Y");
    std::string text = RealToText(60, RealText::Scientific23);
    text.erase(0, text.find_first_not_of(' '));
    EXPECT_EQ(ini.ReadString(kRuledSection, "DivSize", ""), text) << "scientific text";
  }
  // The file's own values are taken.
  {
    TKVIniFile ini(SupportSettingsPath());
    ini.WriteString(kRuledSection, "EvenTracking", "N");
    ini.WriteString(kRuledSection, "DivSize", "42");
    ini.UpdateFile();
  }
  Ready();
  AtrRecord r{};
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kRuledAttribute, "short", 5));
  OpenRuled();
  EXPECT_DOUBLE_EQ(Copy(StoredSettings().DivSize), 42);
  EXPECT_EQ(Copy(StoredSettings().EvenTracking), 0);
}

TEST_F(RuledCommandTest, EvenTrackingToggledAfterTheFirstPickAppliesToTheSurface) {
  const EntRecord p = AddPolyline(Row(10, 0, 30), false, 0);
  // The shorter row starts further along: the nearest points pair up.
  const EntRecord q = AddPolyline(Row(4, 200, 90, 120), false, 0);
  StoreSettings(10, true);
  OpenRuled();
  Click(45, 0);
  size_t shown = Errors().size();
  FnKey(kF10);
  EXPECT_TRUE(ErrorSince(shown, -1017)) << "off";
  EXPECT_EQ(Copy(StoredSettings().EvenTracking), 0);
  Click(165, 200);
  std::vector<Triangle> nearest;
  RuledSurfSettings s = StoredSettings();
  BuildRuledSurface(p, q, s, [&](point a, point b, point c) { nearest.push_back({a, b, c}); });
  std::vector<Triangle> even;
  s.EvenTracking = 1;
  BuildRuledSurface(p, q, s, [&](point a, point b, point c) { even.push_back({a, b, c}); });
  const std::vector<Triangle> made = Triangles();
  ASSERT_EQ(made.size(), nearest.size());
  size_t matched = 0, matchedEven = 0;
  for (const Triangle& t : nearest) matched += CountWith(made, {t[0], t[1], t[2]}) > 0;
  for (const Triangle& t : even) matchedEven += CountWith(made, {t[0], t[1], t[2]}) > 0;
  EXPECT_EQ(matched, made.size()) << "the nearest tracking's triangles";
  EXPECT_LT(matchedEven, even.size()) << "not the even tracking's";
  shown = Errors().size();
  FnKey(kF10);
  EXPECT_TRUE(ErrorSince(shown, -1016)) << "on again";
}

TEST_F(RuledCommandTest, PicksKeepToTheFirstCurvesKindAndRefuseTheSameCurve) {
  AddPolyline(Row(3, 0, 100), false, 0);
  EntRecord curve;
  EntInitDefault(curve, kEntSpline, 0);
  const point pts[4] = {{0, 300, 0}, {100, 300, 0}, {200, 300, 0}, {300, 300, 0}};
  std::memcpy(reinterpret_cast<uint8_t*>(&curve) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts), pts,
              sizeof pts);
  curve.spline.npts = 4;
  curve.spline.divs = 10;
  curve.spline.tension = 1;
  ASSERT_TRUE(ent_add2lyr(curve, StateRec.props, SavevarCurrentLayer()));
  StoreSettings(10, true);
  OpenRuled();
  Click(50, 0);
  Click(50, 0);  // the same polyline
  Click(150, 300);  // a point-list curve
  EXPECT_TRUE(Triangles().empty());
  // Shift+F3: the division size; below 1 refused, asked again.
  FnKey(kShiftF3);
  TypeInField("0");
  EXPECT_DOUBLE_EQ(Copy(StoredSettings().DivSize), 10);
  TypeInField("-40");
  const double size = Copy(StoredSettings().DivSize);
  EXPECT_GT(size, 10) << "its absolute value";
  Click(150, 300);
  EXPECT_TRUE(Triangles().empty()) << "still asking for a polyline";
  Exit();
  Click(150, 300);  // the curve first, then only curves
  Click(50, 0);
  EXPECT_TRUE(Triangles().empty());
}

TEST_F(RuledCommandTest, EmptyOrDamagedCurvesMakeNothingAndAnOpenCurveInsideAClosedOneMakesTwoParts) {
  const EntRecord square = AddPolyline({{{0, 0, 0}}, {{400, 0, 0}}, {{400, 400, 0}}, {{0, 400, 0}}}, true, 0);
  EntRecord bare;
  EntInitDefault(bare, kEntPolyline, 0);
  bare.pline.closed = 1;
  EntRecord noPoints;
  EntInitDefault(noPoints, kEntSpline, 0);
  noPoints.spline.endmode = 1;
  EntRecord apex;
  EntInitDefault(apex, kEntPoint, 0);
  RuledSurfSettings s{};
  s.DivSize = 10;
  for (uint8_t even : {uint8_t{0}, uint8_t{1}}) {
    s.EvenTracking = even;
    for (const auto& [a, b] : std::vector<std::pair<EntRecord, EntRecord>>{
             {bare, square}, {square, bare}, {noPoints, noPoints}, {bare, apex}, {noPoints, square}}) {
      size_t n = 0;
      BuildRuledSurface(a, b, s, [&](point, point, point) { ++n; });
      EXPECT_EQ(n, 0u);
    }
  }
  // A point count beyond the record's room is bounded by it: 256 points,
  // one step per segment at the curve's own divisions.
  EntRecord huge = noPoints;
  std::vector<point> line(kSplineMaxPoints);
  for (size_t k = 0; k < line.size(); ++k) line[k] = point{10.0 * static_cast<double>(k), 0, 0};
  std::memcpy(reinterpret_cast<uint8_t*>(&huge) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts), line.data(),
              sizeof(point) * line.size());
  huge.spline.npts = 1000000;
  huge.spline.endmode = 0;
  huge.spline.divs = 1;
  RuledSurfSettings own = s;
  own.DivSize = 0;
  size_t n = 0;
  BuildRuledSurface(huge, apex, own, [&](point, point, point) { ++n; });
  EXPECT_EQ(n, static_cast<size_t>(kSplineMaxPoints - 1));

  const EntRecord inside = AddPolyline({{{100, 200, 0}}, {{300, 200, 0}}}, false, 0);
  std::vector<Triangle> ts;
  BuildRuledSurface(inside, square, s, [&](point a, point b, point c) { ts.push_back({a, b, c}); });
  bool below = false, above = false;
  for (const Triangle& t : ts)
    for (point x : t) {
      below = below || x.y < 1e-9;
      above = above || x.y > 400 - 1e-9;
    }
  EXPECT_TRUE(below && above) << "one part on each side of the closed curve";
}

TEST_F(RuledCommandTest, TheIndexOfRowSegmentsFindsTheCrossingsThePlainTestFinds) {
  PointRow row;
  for (int i = 0; i < 300; ++i) row.push_back(point{i * 3.0, 40 * std::sin(i * 0.2), 0});
  row.push_back(point{-50, 0, 0});  // one long segment back across the row
  const RowSegmentIndex index(row);
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 24);
  };
  int crossing = 0;
  for (int k = 0; k < 2000; ++k) {
    point p{next() * 950 - 30, next() * 120 - 60, 0}, q{p.x + next() * 60 - 30, p.y + next() * 60 - 30, 0};
    if (k % 10 == 0) q = row[static_cast<size_t>(k % 300)];  // ending on a row point
    const bool plain = SegmentCrossesRow(p, q, row);
    crossing += plain;
    ASSERT_EQ(index.Crosses(p, q), plain) << k;
  }
  EXPECT_GT(crossing, 100);
  // A damaged point far out of range leaves the index as the plain test.
  PointRow damaged = {{0, 0, 0}, {100, 0, 0}, {1e308 * 10, 5, 0}, {200, 50, 0}, {0, 50, 0}};
  const RowSegmentIndex far(damaged);
  for (const auto& [p, q] : std::vector<std::pair<point, point>>{
           {{50, -10, 0}, {50, 10, 0}}, {{50, 40, 0}, {50, 60, 0}}, {{-10, 20, 0}, {-5, 25, 0}}})
    EXPECT_EQ(far.Crosses(p, q), SegmentCrossesRow(p, q, damaged));
}

TEST_F(RuledCommandTest, ADiagonalFromARowPointDoesNotCrossTheRowAtThatPoint) {
  // Far from the origin the crossing computed at the shared point misses
  // it by more than rounding at unit size would.
  for (double x0 : {0.0, 1e4, 3e5}) {
    SCOPED_TRACE(x0);
    PointRow row;
    for (int i = 0; i < 400; ++i) row.push_back(point{x0 + i * 10.0, 30 * std::sin(i / 50.0), 0});
    const RowSegmentIndex index(row);
    int crossings = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      const point far{row[i].x + 3 + 7.0 * static_cast<double>(i % 5), 430, 0};
      crossings += SegmentCrossesRow(row[i], far, row) + SegmentCrossesRow(far, row[i], row);
      crossings += index.Crosses(row[i], far);
    }
    EXPECT_EQ(crossings, 0);
  }
}

TEST_F(RuledCommandTest, RowsAreAlignedBeforeTheyAreJoined) {
  RuledSurfSettings s{};
  s.DivSize = 10;
  s.EvenTracking = 1;
  auto build = [&](const EntRecord& a, const EntRecord& b) {
    std::vector<Triangle> ts;
    BuildRuledSurface(a, b, s, [&](point p, point q, point r) { ts.push_back({p, q, r}); });
    return ts;
  };
  const EntRecord along = AddPolyline(Row(4, 0, 100), false, 0);
  // Opposite directions: the second row is turned round, so that every
  // triangle joins points across, not along, the strip.
  std::vector<Vertex> back = Row(4, 100, 100);
  std::reverse(back.begin(), back.end());
  double widest = 0;
  for (const Triangle& t : build(along, AddPolyline(back, false, 0))) {
    const auto [lo, hi] = std::minmax({t[0].x, t[1].x, t[2].x});
    widest = std::max(widest, hi - lo);
  }
  EXPECT_DOUBLE_EQ(widest, 100);
  // A quarter turn between the end-to-end directions is not turned round.
  const std::vector<Triangle> square =
      build(along, AddPolyline({{{400, 0, 0}}, {{400, 100, 0}}, {{400, 200, 0}}, {{400, 300, 0}}}, false, 0));
  EXPECT_EQ(CountWith(square, {point{400, 0, 0}, point{0, 0, 0}, point{100, 0, 0}}), 1u);
  // Two closed rows start at their closest pair and run the same way: the
  // inner square runs clockwise from another corner.
  const EntRecord outer = AddPolyline({{{0, 0, 0}}, {{400, 0, 0}}, {{400, 400, 0}}, {{0, 400, 0}}}, true, 0);
  const EntRecord inner = AddPolyline({{{100, 300, 0}}, {{300, 300, 0}}, {{300, 100, 0}}, {{100, 100, 0}}}, true, 0);
  const std::vector<Triangle> ring = build(outer, inner);
  ASSERT_EQ(ring.size(), 8u);
  EXPECT_EQ(CountWith(ring, {point{100, 100, 0}, point{0, 0, 0}, point{400, 0, 0}}), 1u);
  EXPECT_EQ(CountWith(ring, {point{100, 100, 0}, point{400, 0, 0}, point{300, 100, 0}}), 1u);
  EXPECT_EQ(CountWith(ring, {point{300, 300, 0}, point{400, 400, 0}}), 2u);
}

}  // namespace
}  // namespace krvn::test

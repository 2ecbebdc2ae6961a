// The polygon cut engine's division of a polygon by an outline, the
// outline's arc sampling and strips, the change records and the volumes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "database/entity_init.h"
#include "processing3d/polycut/cut_engine.h"
#include "processing3d/polycut/cut_records.h"
#include "processing3d/polycut/cut_run.h"
#include "support/geometry_expect.h"
#include "support/drawing_test.h"
#include "support/krvn_test.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Area(const PlanPoints& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const point& u = p[i];
    const point& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) / 2;
}
double Area(const CutPieceList& pieces) {
  double a = 0;
  for (const CutPiece& p : pieces) a += Area(p.pts);
  return a;
}
double AreaOfClass(const CutPieceList& pieces, const PlanPoints& outline, int32_t k) {
  double a = 0;
  for (const CutPiece& p : pieces)
    if (ClassifyPiece(p.pts.data(), p.Count(), outline) == k) a += Area(p.pts);
  return a;
}

// A sloping square 1000 x 1000: z = x / 10.
const point kSquare[4] = {{0, 0, 0}, {1000, 0, 100}, {1000, 1000, 100}, {0, 1000, 0}};

PlanPoints Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

TEST(CutEngineTest, AStripAcrossASquareSplitsItIntoInsideAndOutsidePieces) {
  const PlanPoints strip = Rect(400, -200, 600, 1200);
  CutPieceList faces, pieces;
  ASSERT_TRUE(CutPolygonByOutline(kSquare, 4, strip, faces, -50, true, pieces));
  EXPECT_NEAR(Area(pieces), 1e6, 1e-3) << "the pieces cover the polygon";
  EXPECT_NEAR(AreaOfClass(pieces, strip, 1), 200 * 1000, 1e-3);
  EXPECT_NEAR(AreaOfClass(pieces, strip, -1), 800 * 1000, 1e-3);
  for (const CutPiece& p : pieces) {
    EXPECT_EQ(p.Count(), 3);
    for (const point& v : p.pts) EXPECT_NEAR(v.z, v.x / 10, 1e-9) << "z stays on the plane";
  }
  // One side face per chain segment: two chains of one segment each, lowered
  // by 50 from the polygon's plane.
  ASSERT_EQ(faces.size(), 2u);
  for (const CutPiece& f : faces) {
    ASSERT_EQ(f.Count(), 4);
    EXPECT_NEAR(f.pts[0].z, f.pts[0].x / 10, 1e-9);
    EXPECT_NEAR(f.pts[3].z, f.pts[0].z - 50, 1e-9);
    EXPECT_NEAR(f.pts[2].z, f.pts[1].z - 50, 1e-9);
  }
}

TEST(CutEngineTest, OutlinesThatDoNotDivideLeaveThePolygonWhole) {
  struct Case {
    const char* what;
    PlanPoints outline;
  } cases[] = {
      {"apart", Rect(2000, 0, 3000, 1000)},
      {"touching one corner", {{1000, 1000, 0}, {1500, 1000, 0}, {1500, 1500, 0}}},
      {"containing the polygon", Rect(-100, -100, 1100, 1100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CutPieceList faces, pieces;
    EXPECT_FALSE(CutPolygonByOutline(kSquare, 4, c.outline, faces, 0, true, pieces));
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(faces.empty());
  }
  EXPECT_EQ(ClassifyPiece(kSquare, 4, Rect(-100, -100, 1100, 1100)), 1);
}

TEST(CutEngineTest, AnOutlineInsideThePolygonMakesARingAndItsInsideIsKeptWhenAsked) {
  const PlanPoints hole = Rect(300, 300, 700, 600);
  CutPieceList faces, pieces, inside;
  ASSERT_TRUE(CutPolygonByOutline(kSquare, 4, hole, faces, 40, true, pieces, &inside));
  EXPECT_NEAR(Area(pieces), 1e6 - 400 * 300, 1e-3) << "a ring around the outline";
  EXPECT_NEAR(AreaOfClass(pieces, hole, 1), 0, 1e-3);
  EXPECT_NEAR(Area(inside), 400 * 300, 1e-3) << "the region inside, on the polygon's plane";
  for (const CutPiece& p : inside)
    for (const point& v : p.pts) EXPECT_NEAR(v.z, v.x / 10, 1e-9);
  EXPECT_EQ(faces.size(), 4u) << "side faces all round the outline";

  CutPieceList noFaces, ring;
  ASSERT_TRUE(CutPolygonByOutline(kSquare, 4, hole, noFaces, 40, false, ring));
  EXPECT_TRUE(noFaces.empty());
  EXPECT_NEAR(Area(ring), 1e6 - 400 * 300, 1e-3);
}

TEST(CutEngineTest, ACrossingNearAnOutlinePointMarksThatPointInsteadOfAddingOne) {
  // The outline's lower corners lie 0.05 below the square's bottom edge:
  // the crossings there mark the corners.
  const PlanPoints notch = {{400, -0.05, 0}, {600, -0.05, 0}, {600, 300, 0}, {400, 300, 0}};
  const std::vector<OutlineEntry> w = OutlineToWorkList(notch, kSquare, 4);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_NEAR(w[2].p.z, 60, 1e-9);
  CutPieceList faces, pieces;
  ASSERT_TRUE(CutPolygonByOutline(kSquare, 4, notch, faces, 0, true, pieces));
  EXPECT_NEAR(Area(pieces), 1e6, 50);
  EXPECT_NEAR(AreaOfClass(pieces, notch, 1), 200 * 300, 20);
  // The chain runs corner to corner: three segments, no points added
  // beside the corners.
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_POINT_NEAR(faces[0].pts[0], (point{600, -0.05, 60}), 1e-9);
}

// ---- outlines ----

PlyCutSettings Sampling(int32_t divs, double chord) {
  PlyCutSettings s{};
  s.PlineArcDivs = divs;
  s.MaxCordLen = chord;
  return s;
}

std::vector<double> AnglesAbout(const PlanPoints& pts, point c) {
  std::vector<double> a;
  for (const point& p : pts) a.push_back(std::atan2(p.y - c.y, p.x - c.x) * 180 / kPi);
  return a;
}

TEST(CutEngineTest, ArcsAreSampledOnTheGridAboutTheirCentre) {
  const double q = std::tan(kPi / 8);  // a quarter circle
  struct Case {
    const char* what;
    point start, end;
    PlyCutSettings s;
    std::vector<double> angles;  // of the points the arc's vertex gives, about (0,0)
  } cases[] = {
      // From 5 to 95 degrees: the start, then the multiples of 10 inside.
      {"off the grid",
       {100 * std::cos(5 * kPi / 180), 100 * std::sin(5 * kPi / 180), 0},
       {100 * std::cos(95 * kPi / 180), 100 * std::sin(95 * kPi / 180), 0},
       Sampling(36, 0),
       {5, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {"starting on the grid", {100, 0, 0}, {0, 100, 0}, Sampling(36, 0), {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      {"a chord longer than the diameter: the divisions decide", {100, 0, 0}, {0, 100, 0}, Sampling(8, 500),
       {0, 45}},
      {"the chord asks for more", {100, 0, 0}, {0, 100, 0}, Sampling(4, 100.01 * 2 * std::sin(kPi / 24)),
       {0, 15, 30, 45, 60, 75}},
      {"divisions below the hint's range", {100, 0, 0}, {0, 100, 0}, Sampling(0, 0), {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PathLine line{{{c.start, 1, q}, {c.end, 0, 0}, {{-500, -500, 0}, 0, 0}}, true};
    const PlanPoints pts = OutlinePoints(line, c.s);
    ASSERT_EQ(pts.size(), c.angles.size() + 2);
    const std::vector<double> got = AnglesAbout(PlanPoints(pts.begin(), pts.begin() + c.angles.size()), {0, 0, 0});
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.angles[i], 1e-6) << i;
    EXPECT_POINT_NEAR(pts[c.angles.size()], c.end, 1e-9);
  }
}

class CutOutlineTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    UseLayer();
  }
  // The outline of a polyline path picked as an entity.
  PlanPoints Outline(const PathLine& line, uint8_t type, double width, point side = {}) {
    EntRecord pl;
    EntInitDefault(pl, kEntPolyline, 0);
    pl.pline.closed = line.closed ? 1 : 0;
    EXPECT_TRUE(WritePathLine(line, pl));
    PlyCutInput in;
    in.settings = Sampling(36, 0);
    in.settings.CutFromEntity = 1;
    in.settings.PathType = type;
    in.settings.PathWidth = width;
    in.path = &pl;
    in.sidePoint = side;
    return OutlinePoints(PlyCutOutlinePath(in), in.settings);
  }
  static void Expect(const PlanPoints& got, const PlanPoints& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_POINT_NEAR(got[i], expected[i], 1e-9) << i;
  }
};

TEST_F(CutOutlineTest, PathsBecomeStripsOfTheirWidth) {
  const PathLine line{{{{0, 0, 0}, 0, 0}, {{1000, 0, 0}, 0, 0}}, false};
  Expect(Outline(line, kPathPerimeter, 200), {{0, 0, 0}, {1000, 0, 0}});
  // The left offset, then the right one backwards, closed back to the start.
  Expect(Outline(line, kPathCenter, 200), {{0, 100, 0}, {1000, 100, 0}, {1000, -100, 0}, {0, -100, 0}});
  // The path, then its offset to the side picked, backwards.
  Expect(Outline(line, kPathSide, 200, {500, -30, 0}), {{0, 0, 0}, {1000, 0, 0}, {1000, -200, 0}, {0, -200, 0}});
  Expect(Outline(line, kPathSide, 200, {500, 30, 0}), {{0, 0, 0}, {1000, 0, 0}, {1000, 200, 0}, {0, 200, 0}});
  // A closed centre path: both rings closed explicitly and joined by a
  // zero-width bridge.
  const PathLine square{{{{0, 0, 0}, 0, 0}, {{1000, 0, 0}, 0, 0}, {{1000, 1000, 0}, 0, 0}, {{0, 1000, 0}, 0, 0}},
                        true};
  Expect(Outline(square, kPathCenter, 200),
         {{100, 100, 0}, {900, 100, 0}, {900, 900, 0}, {100, 900, 0}, {100, 100, 0},
          {-100, -100, 0}, {-100, 1100, 0}, {1100, 1100, 0}, {1100, -100, 0}, {-100, -100, 0}});
}

// ---- records and volumes ----

TEST(CutRecordsTest, RecordsLayTheirFieldsAtTheStoredOffsets) {
  static CutRecord r;
  r.verts[0] = point{1, 2, 3};
  r.visible[0] = 0;
  r.visible[1] = 1;
  r.visible[2] = 1;
  r.count = 3;
  r.role = kRoleRemaining;
  r.colour = 0x0102;
  r.addr = lgl_addr{7, 0x40};
  r.before[0] = point{-1, 0, 0};
  std::vector<uint8_t> add(kAddRecordSize, 0xEE);
  EncodeAddRecord(r, add.data());
  const uint8_t* b = add.data();
  EXPECT_EQ(Hex(b, 8), "000000000000f03f");
  EXPECT_EQ(Hex(b + 6144, 4), "000101ee") << "visibility of count edges only";
  EXPECT_EQ(Hex(b + 6400, 12), "03000000" "01" "eeeeee" "02010000");
  EXPECT_EQ(Hex(b + 6412, 8), "07000000" "40000000");
  EXPECT_EQ(Hex(b + 6420, 8), "000000000000f0bf");
  // A surface piece leaves the address bytes as the buffer held them.
  r.role = kRoleSurface;
  std::vector<uint8_t> surface(kAddRecordSize, 0xEE);
  EncodeAddRecord(r, surface.data());
  EXPECT_EQ(Hex(surface.data() + 6412, 8), "eeeeeeeeeeeeeeee");

  r.addr = lgl_addr{5, 6};
  r.verts[0] = point{1, 0, 0};
  r.count = 4;
  r.role = 0;
  r.colour = 9;
  std::vector<uint8_t> mod(kChangeRecordSize, 0);
  EncodeChangeRecord(r, mod.data());
  EXPECT_EQ(Hex(mod.data(), 16), "05000000" "06000000" "000000000000f03f");
  EXPECT_EQ(Hex(mod.data() + 6408, 12), "04000000" "00000000" "09000000");
  static CutRecord back;
  DecodeChangeRecord(mod.data(), back);
  EXPECT_EQ(back.count, 4);
  EXPECT_EQ(back.addr.page, 5);
  EXPECT_POINT_NEAR(back.verts[0], (point{1, 0, 0}), 0);

  uint8_t del[kDeleteRecordSize];
  EncodeDeleteRecord(lgl_addr{2, 128}, del);
  EXPECT_EQ(Hex(del, 8), "02000000" "80000000");

  // A damaged count reads bounded.
  int32_t huge = 100000;
  std::memcpy(mod.data() + change_record::kCount, &huge, 4);
  DecodeChangeRecord(mod.data(), back);
  EXPECT_EQ(back.count, 100000) << "kept for the reader to skip";
}

class CutVolumeTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    ASSERT_TRUE(files.Create(programDirNative() + "/"));
  }
  void TearDown() override {
    files.Close();
    KrvnTest::TearDown();
  }
  static CutRecord& Record(const std::vector<point>& now, const std::vector<point>& before) {
    static CutRecord r;
    r = CutRecord{};
    std::copy(now.begin(), now.end(), r.verts);
    std::copy(before.begin(), before.end(), r.before);
    r.count = static_cast<int32_t>(now.size());
    return r;
  }
  void Surface(const std::vector<point>& now, const std::vector<point>& before, uint8_t role = kRoleSurface) {
    CutRecord& r = Record(now, before);
    r.role = role;
    EncodeAddRecord(r, files.add.Buffer());
    ASSERT_TRUE(files.add.Append(files.add.Buffer()));
  }
  void Changed(const std::vector<point>& now, const std::vector<point>& before) {
    EncodeChangeRecord(Record(now, before), files.change.Buffer());
    ASSERT_TRUE(files.change.Append(files.change.Buffer()));
  }
  CutChangeFiles files;
};

TEST_F(CutVolumeTest, TwoRunsSharingTheTemporaryFolderGetFilesOfTheirOwnThatGoWithThem) {
  CutChangeFiles other;
  ASSERT_TRUE(other.Create(programDirNative() + "/"));
  EXPECT_NE(other.add.Path(), files.add.Path());
  EXPECT_NE(other.del.Path(), files.del.Path());
  const std::string path = other.change.Path();
  EXPECT_NE(path.find("pcutmod"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(path));
  other.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A square of 10 x 10 feet at a height.
std::vector<point> SquareFeet(double z) {
  return {{0, 0, z}, {3840, 0, z}, {3840, 3840, z}, {0, 3840, z}};
}

TEST_F(CutVolumeTest, EveryTriangleOfSurfacePiecesAndChangedPolygonsCounts) {
  PlyCutSettings s{};
  s.EditType = kCutIndent;
  // A square piece of 100 square feet lowered by 2 feet, and a polygon
  // changed in place: a triangle of 50 square feet lowered by 2 feet.
  Surface(SquareFeet(-768), SquareFeet(0));
  Changed({{0, 0, -768}, {3840, 0, -768}, {0, 3840, -768}}, {{0, 0, 0}, {3840, 0, 0}, {0, 3840, 0}});
  // Remaining pieces and side faces hold no volume.
  Surface(SquareFeet(-768), SquareFeet(0), kRoleRemaining);
  const PlyCutVolumes v = PlyCutRecordVolumes(s, files);
  EXPECT_NEAR(v.cut, 200 + 100, 1e-9);
  EXPECT_EQ(v.fill, 0);
  s.EditType = kCutUplift;
  EXPECT_NEAR(PlyCutRecordVolumes(s, files).fill, 300, 1e-9);
  s.EditType = kCutRemove;
  EXPECT_EQ(PlyCutRecordVolumes(s, files).cut, 0);
}

TEST_F(CutVolumeTest, ALevelCutSplitsATriangleWhereTheGroundMeetsTheLevel) {
  PlyCutSettings s{};
  s.EditType = kCutLevel;
  // Ground sloping from -1 ft at x = 0 to +1 ft at x = 10 ft under a level
  // at 0: half the square is cut, half fill, each a wedge of 25 cubic feet.
  Surface({{0, 0, 0}, {3840, 0, 0}, {0, 3840, 0}}, {{0, 0, -384}, {3840, 0, 384}, {0, 3840, -384}});
  Surface({{3840, 0, 0}, {3840, 3840, 0}, {0, 3840, 0}}, {{3840, 0, 384}, {3840, 3840, 384}, {0, 3840, -384}});
  const PlyCutVolumes v = PlyCutRecordVolumes(s, files);
  EXPECT_NEAR(v.cut, 25, 1e-6);
  EXPECT_NEAR(v.fill, 25, 1e-6);
}

TEST(CutFillPrismTest, ThePrismBetweenALevelAndAPlaneIsItsAreaTimesTheMeanGap) {
  // 50 square feet under gaps of 0, 1 and 2 feet: mean 1 foot.
  const point level[3] = {{0, 0, 0}, {3840, 0, 0}, {0, 3840, 0}};
  const point ground[3] = {{0, 0, 0}, {3840, 0, 384}, {0, 3840, 768}};
  EXPECT_NEAR(CutFillPrismVolume(3, level, ground), 50, 1e-6);
  const point flat[3] = {{0, 0, 768}, {1, 0, 768}, {0, 1, 768}};
  EXPECT_NEAR(CutFillPrismVolume(3, level, flat), 100, 1e-6);
  // The first vertex where ground and level meet: the gaps of the others
  // still count as they are.
  const point onLine[3] = {{0, 0, 0}, {3840, 0, 384}, {0, 3840, 0}};
  EXPECT_NEAR(CutFillPrismVolume(3, level, onLine), 50.0 / 3, 1e-6);
  const point below[3] = {{0, 0, 0}, {3840, 0, -384}, {0, 3840, 0}};
  EXPECT_NEAR(CutFillPrismVolume(3, level, below), 50.0 / 3, 1e-6);
}

}  // namespace
}  // namespace krvn::test

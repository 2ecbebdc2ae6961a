// What a section pass leaves for the background view: every polygon's
// part beyond the cut, clipped to the cut piece's band and to the far side
// of its line, split once when it is long, written to "SecBgnd.tmp" with
// its depth below the cut plane (or, for a background-only run, back in
// model coordinates).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"
#include "processing3d/section/section_background.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_pass.h"
#include "processing3d/section/section_run.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

struct BgRecord {
  std::vector<point> v;
  std::vector<uint8_t> edges;
  int whole = 0;
  int isVoid = 0;
  int colour = 0;
};

std::vector<BgRecord> BackgroundRecords() {
  std::vector<BgRecord> out;
  SectionTempFile f;
  if (!f.OpenRead(kSecBgndFile, kSecBgndSize)) return out;
  std::vector<uint8_t> buf(kSecBgndSize);
  auto r = std::make_unique<SectBgndPolygon>();
  while (f.Read(buf.data())) {
    if (!DecodeSecBgnd(buf.data(), *r)) continue;
    BgRecord b;
    b.v.assign(r->verts, r->verts + r->count);
    b.edges.assign(r->edges, r->edges + r->count);
    b.whole = r->whole;
    b.isVoid = r->isVoid;
    b.colour = r->colour;
    out.push_back(b);
  }
  return out;
}

std::vector<point> RegularPolygon(int n, point centre, double radius) {
  std::vector<point> v;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * i / n;
    v.push_back(point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z});
  }
  return v;
}

class SectionBackgroundTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    state = std::make_unique<SectionStateRecord>();
    setident(state->ViewToWorld);
    setident(state->WorldToView);
    SectnParms& p = state->Settings.parms;
    p.Direction = 0;
    p.PointType = 5;
    p.SectLineBulgeDivs = 24;
    p.Background = 1;
    SectionTempDelete(kSecBgndFile);
  }

  // A cut line along x = x0 from y0 to y1, seen looking along +x.
  void CutAlong(double x0, double y0, double y1) {
    ent_init(state->CutLine, kEntLine);
    state->CutLine.line.p1 = point{x0, y0, 0};
    state->CutLine.line.p2 = point{x0, y1, 0};
  }
  EntRecord Polygon(int32_t kind, const std::vector<point>& pts, double height, int32_t colour = 3) {
    EntRecord e;
    ent_init(e, kind);
    EntPolygon p = e.poly;
    p.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      p.verts[i] = pts[i];
      p.edgeflags[i] = 1;
    }
    p.top = point{pts[0].x, pts[0].y, pts[0].z + height};
    p.isslab = kind == kEntSlab ? 1 : 0;
    e.poly = p;
    const EntProps props = StateRec.props;
    StateRec.props.color = colour;
    AddEntity(e, layer);
    StateRec.props = props;
    return e;
  }
  void AddVoid(EntRecord& owner, const std::vector<point>& pts) {
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    v.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      v.poly.verts[i] = pts[i];
      v.poly.edgeflags[i] = 1;
    }
    ASSERT_TRUE(void_add(owner, v));
    owner = ReadEntity(owner.addr);
  }
  void Run() {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    SectionRun(*state, true, &m);
  }

  lgl_addr layer{-1, 0};
  std::unique_ptr<SectionStateRecord> state;
};

TEST_F(SectionBackgroundTest, ASlabWhollyBeyondTheCutIsWrittenWholeWithItsDepth) {
  Polygon(kEntSlab, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}, 20, 6);
  CutAlong(-50, -10, 60);
  Run();
  const std::vector<BgRecord> recs = BackgroundRecords();
  ASSERT_EQ(recs.size(), 6u);  // bottom, top and four sides
  for (const BgRecord& r : recs) {
    EXPECT_EQ(r.whole, 1);
    EXPECT_EQ(r.isVoid, 0);
    EXPECT_EQ(r.colour, 6);
    for (const point p : r.v) {
      // Section x is -y, section y the height, z the depth: 0.1 below the
      // cut plane at the cut, lower the farther.
      EXPECT_TRUE(p.x >= -50 - 1e-9 && p.x <= 1e-9) << p.x;
      EXPECT_TRUE(p.y >= -1e-9 && p.y <= 20 + 1e-9) << p.y;
      EXPECT_TRUE(std::fabs(p.z + 50.1) < 1e-9 || std::fabs(p.z + 150.1) < 1e-9) << p.z;
    }
  }
  // Nothing was cut, but the section's extents take in the background.
  EXPECT_FALSE(state->HasOutput);
  EXPECT_NEAR(state->ExtMin.x, -50, 1e-9);
  EXPECT_NEAR(state->ExtMax.x, 0, 1e-9);
  EXPECT_NEAR(state->ExtMax.y, 20, 1e-9);
}

TEST_F(SectionBackgroundTest, APolygonAcrossTheCutKeepsOnlyItsFarPartWithinTheBand) {
  // A level square from x 0 to 100, y -40 to 40, cut at x 50 over y -20..20.
  Polygon(kEntPolygon, {{0, -40, 5}, {100, -40, 5}, {100, 40, 5}, {0, 40, 5}}, 0);
  CutAlong(50, -20, 20);
  Run();
  const std::vector<BgRecord> recs = BackgroundRecords();
  ASSERT_EQ(recs.size(), 1u);
  const BgRecord& r = recs[0];
  ASSERT_EQ(r.v.size(), 4u);
  for (const point p : r.v) {
    EXPECT_TRUE(p.x >= -20 - 1e-9 && p.x <= 20 + 1e-9) << p.x;
    EXPECT_NEAR(p.y, 5, 1e-9);
    EXPECT_TRUE(p.z <= -0.1 + 1e-9 && p.z >= -50.1 - 1e-9) << p.z;
  }
  // Its extent in depth is the far half, in width the band.
  double zmin = 0, zmax = -1e9, xmin = 1e9, xmax = -1e9;
  for (const point p : r.v) {
    zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
  }
  EXPECT_NEAR(zmin, -50.1, 1e-9);
  EXPECT_NEAR(zmax, -0.1, 1e-9);
  EXPECT_NEAR(xmax - xmin, 40, 1e-9);
}

TEST_F(SectionBackgroundTest, LongClippedPolygonsAreSplitOnceOrLeftOut) {
  // A level 96-gon of radius 100 beyond the cut; the band |y| <= h leaves
  // 42 vertices for h 60 (split in two) and 74 for h 90 (left out).
  struct Case {
    double h;
    size_t records;
  } cases[] = {{60, 2}, {90, 0}};
  Polygon(kEntPolygon, RegularPolygon(96, point{300, 0, 0}, 100), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    CutAlong(50, -c.h, c.h);
    Run();
    const std::vector<BgRecord> recs = BackgroundRecords();
    ASSERT_EQ(recs.size(), c.records);
    if (c.records != 2) continue;
    EXPECT_EQ(recs[0].whole, 1);
    EXPECT_EQ(recs[1].whole, 0);
    EXPECT_EQ(recs[0].v.size() + recs[1].v.size(), 44u);
    for (const BgRecord& r : recs) {
      EXPECT_LE(r.v.size(), 37u);
      EXPECT_EQ(r.edges.back(), 0) << "the diagonal is not drawn";
    }
  }
}

TEST_F(SectionBackgroundTest, AConcavePolygonIsSplitAlongADiagonalInsideIt) {
  // Two tall arms, 10 wide, with a gap of 10 between them, joined at the
  // bottom; 46 vertices, the first halfway up the left arm's outer wall.
  // Its nearest vertex is straight across on the right arm's outer wall,
  // but that diagonal crosses both inner walls.
  std::vector<point> arms;
  for (int k = 10; k >= 1; --k) arms.push_back(point{0, 50.0 * k, 0});
  arms.push_back(point{0, 0, 0});
  arms.push_back(point{30, 0, 0});
  for (int k = 1; k <= 20; ++k) arms.push_back(point{30, 50.0 * k, 0});
  for (const point p : {point{20, 1000, 0}, point{20, 100, 0}, point{10, 100, 0}, point{10, 1000, 0}})
    arms.push_back(p);
  for (int k = 20; k >= 11; --k) arms.push_back(point{0, 50.0 * k, 0});
  ASSERT_EQ(arms.size(), 46u);
  SectionPass pass(*state);
  ASSERT_TRUE(pass.background.Create(kSecBgndFile, kSecBgndSize));
  state->BackgroundOnly = 1;  // vertices written as given (identity frame)
  setident(state->SectionMatrix);
  std::vector<uint8_t> edges(arms.size(), 1);
  SectionBgSplit(static_cast<int32_t>(arms.size()), arms.data(), edges.data(), 4, false, pass);
  pass.background.Close();
  const std::vector<BgRecord> recs = BackgroundRecords();
  ASSERT_EQ(recs.size(), 2u);
  // Two proper crossings of edges that share no vertex make a part that
  // folds over itself.
  auto side = [](point a, point b, point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (const BgRecord& r : recs) {
    EXPECT_LE(r.v.size(), 37u);
    const size_t n = r.v.size();
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1) continue;
        const point a = r.v[i], b = r.v[(i + 1) % n], c = r.v[j], d = r.v[(j + 1) % n];
        const bool crosses = side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
        EXPECT_FALSE(crosses) << "edges " << i << " and " << j;
      }
  }
  EXPECT_EQ(recs[0].v.size() + recs[1].v.size(), 48u);
}

TEST_F(SectionBackgroundTest, VoidsFollowTheirPolygonAndABackgroundOnlyRunKeepsModelCoordinates) {
  EntRecord face = Polygon(kEntPolygon, {{0, 0, 7}, {100, 0, 7}, {100, 50, 7}, {0, 50, 7}}, 0, 5);
  AddVoid(face, {{20, 10, 7}, {40, 10, 7}, {40, 30, 7}, {20, 30, 7}});
  // Seen at an angle, so that the frame is not the model's.
  state->Settings.parms.Direction = 0.3;
  state->Settings.parms.Background = 0;
  state->BackgroundOnly = 1;
  ent_init(state->CutLine, kEntLine);
  state->CutLine.line.p1 = point{-200, -200, 0};
  state->CutLine.line.p2 = point{-200, 400, 0};
  Run();
  const std::vector<BgRecord> recs = BackgroundRecords();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].isVoid, 0);
  EXPECT_EQ(recs[1].isVoid, 1);
  EXPECT_EQ(recs[1].colour, 5);
  ASSERT_EQ(recs[1].v.size(), 4u);
  EXPECT_NEAR(recs[1].v[0].x, 20, 1e-9);
  EXPECT_NEAR(recs[1].v[0].y, 10, 1e-9);
  EXPECT_NEAR(recs[1].v[0].z, 7, 1e-9);
  EXPECT_TRUE(state->HasOutput);
  EXPECT_NEAR(state->ExtMin.x, 0, 1e-9);
  EXPECT_NEAR(state->ExtMax.y, 50, 1e-9);
}

TEST_F(SectionBackgroundTest, TessellatedSolidsAreCutWhereTheyCrossOrTouchAndKeptBeyondOnlyForTheBackground) {
  // Closed cylinders of radius 10, 30 high, along a cut at x 50: one across
  // it (y 0), one whose side comes within 0.02 of it (y 100), one beyond
  // (y 200) and one before it (y 300). The polygons that cannot reach the
  // cut are turned away before the cutter; not those it takes by the
  // tolerance of a vertex on the line, nor, with the background on, those
  // beyond.
  const double xs[4] = {50, 60.02, 80, 20};
  for (int k = 0; k < 4; ++k) {
    EntRecord e;
    ent_init(e, kEntCylinder);
    EntCylinder c = e.cyl;
    c.divs = 24;
    c.radius = 10;
    c.height = 30;
    c.startang = 0;
    c.endang = kTwoPi;
    c.closed = 1;
    e.cyl = c;
    mat4 m;
    settran(m, xs[k], 100.0 * k, 0);
    e.matrix = m;
    AddEntity(e, layer);
  }
  CutAlong(50, -50, 350);
  for (const uint8_t background : {0, 1}) {
    SCOPED_TRACE(int(background));
    state->Settings.parms.Background = background;
    SectionTempDelete(kSecBgndFile);
    Run();
    std::vector<SectLine> lines;
    {
      SectionTempFile f;
      ASSERT_TRUE(f.OpenRead(kSectLnsFile, kSectLnsSize));
      uint8_t buf[kSectLnsSize];
      SectLine r;
      while (f.Read(buf)) {
        DecodeSectLine(buf, r);
        lines.push_back(r);
      }
    }
    // The touching side: one upright line at section x -100; with the
    // background on, a polygon wholly beyond goes there whole instead.
    ASSERT_EQ(lines.size(), background ? 0u : 1u);
    if (!background) {
      EXPECT_NEAR(lines[0].start.x, -100, 1e-6);
      EXPECT_NEAR(lines[0].end.x, -100, 1e-6);
      EXPECT_NEAR(std::fabs(lines[0].end.y - lines[0].start.y), 30, 1e-9);
    }
    // The one across: one closed face around section x 0.
    std::vector<SectFaceVertex> face;
    {
      SectionTempFile f;
      ASSERT_TRUE(f.OpenRead(kSectPlnsFile, kSectPlnsSize));
      uint8_t buf[kSectPlnsSize];
      SectFaceVertex v;
      while (f.Read(buf)) {
        DecodeSectFaceVertex(buf, v);
        face.push_back(v);
      }
    }
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(std::count_if(face.begin(), face.end(), [](const SectFaceVertex& v) { return v.first != 0; }), 1);
    for (const SectFaceVertex& v : face) EXPECT_LE(std::fabs(v.vertex.x), 10 + 1e-9);
    // Beyond the cut: in the background when it is on, and only then.
    const std::vector<BgRecord> recs = BackgroundRecords();
    const bool beyond = std::any_of(recs.begin(), recs.end(), [](const BgRecord& r) {
      return std::all_of(r.v.begin(), r.v.end(), [](point p) { return std::fabs(p.x + 200) <= 10 + 1e-9; });
    });
    EXPECT_EQ(beyond, background != 0);
  }
}

}  // namespace
}  // namespace krvn::test

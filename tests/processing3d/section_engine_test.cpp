// The section engine below the command: the point-in-polygon test of the
// cutter, the cut of one polygon, the assembly of an entity's segments,
// the stamps that tie section lines to their model entities and the
// temporary files between pass and placement.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "core/math_constants.h"
#include "database/entity_init.h"
#include "geometry/matrix.h"
#include "processing3d/section/section_cutter.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_pass.h"
#include "processing3d/section/section_run.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

SectPolygon Poly(std::initializer_list<point> v) {
  SectPolygon p;
  p.count = 0;
  for (const point& q : v) {
    p.edges[p.count] = 1;
    p.v[p.count++] = q;
  }
  p.Extents();
  return p;
}

class SectionEngineTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    state = std::make_unique<SectionStateRecord>();
    setident(state->ViewToWorld);
    setident(state->WorldToView);
    setident(state->SectionMatrix);
    pass = std::make_unique<SectionPass>(*state);
  }

  std::vector<SectLine> Lines() {
    std::vector<SectLine> out;
    SectionTempFile f;
    if (!f.OpenRead(kSectLnsFile, kSectLnsSize)) return out;
    uint8_t buf[kSectLnsSize];
    SectLine r;
    while (f.Read(buf)) {
      DecodeSectLine(buf, r);
      out.push_back(r);
    }
    return out;
  }

  // Writes the segments as the assembly of an entity of the kind.
  std::vector<SectLine> Assemble(const std::vector<SectLine>& segments, int32_t kind) {
    EXPECT_TRUE(pass->lines.Create(kSectLnsFile, kSectLnsSize));
    EXPECT_TRUE(pass->faces.Create(kSectPlnsFile, kSectPlnsSize));
    pass->segments = segments;
    EntRecord e;
    EntInitDefault(e, kind, 0);
    SectionCutEntity(*pass, e);
    pass->lines.Close();
    pass->faces.Close();
    return Lines();
  }

  std::unique_ptr<SectionStateRecord> state;
  std::unique_ptr<SectionPass> pass;
};

SectLine Seg(double x1, double y1, double x2, double y2) {
  SectLine r;
  r.start = point{x1, y1, 0};
  r.end = point{x2, y2, 0};
  return r;
}

TEST_F(SectionEngineTest, PointInPolygonTellsInsideFromOutsideOnLevelAndUprightPolygons) {
  // An upright rectangle in the plane x = 50: every corner is straight in
  // plan, so no corner turns; it must still be tested as a polygon.
  const SectPolygon upright = Poly({{50, 0, 0}, {50, 50, 0}, {50, 50, 20}, {50, 0, 20}});
  const SectPolygon level = Poly({{0, 0, 10}, {100, 0, 10}, {100, 100, 10}, {0, 100, 10}});
  const SectPolygon pole = Poly({{5, 5, 0}, {5, 5, 10}, {5, 5, 20}});
  struct Case {
    const SectPolygon* poly;
    point p;
    bool zCheck;
    bool inside;
  } cases[] = {
      {&upright, {50, 25, 10}, false, true},  {&upright, {50, 25, 30}, false, false},
      {&upright, {50, 60, 10}, false, false}, {&level, {50, 50, 10}, false, true},
      {&level, {150, 50, 10}, false, false},  {&level, {50, 50, 11}, true, false},
      {&level, {50, 50, 10.05}, true, true},  {&level, {50, 50, 11}, false, true},
      {&pole, {5, 5, 15}, false, true},       {&pole, {5, 5, 25}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
    EXPECT_EQ(SectionPointInPolygon(c.p, c.zCheck, *c.poly) >= 0, c.inside);
  }
}

TEST_F(SectionEngineTest, APolygonWithManyVoidsIsCutBetweenEveryVoid) {
  // 150 voids across the cut give 302 cut points, more than one ring's 256.
  const point outline[4] = {{0, 0, 0}, {10, 0, 0}, {10, 3000, 0}, {0, 3000, 0}};
  for (int k = 0; k < 150; ++k) {
    const double y = 20.0 * k + 5;
    pass->voids.push_back(std::make_unique<SectPolygon>(Poly({{2, y, 0}, {8, y, 0}, {8, y + 10, 0}, {2, y + 10, 0}})));
  }
  const uint8_t edges[4] = {1, 1, 1, 1};
  SectionCutPolygon(point{5, -10, 0}, point{5, 3010, 0}, 4, false, *pass, edges, outline);
  ASSERT_EQ(pass->segments.size(), 151u);
  // Section x is -y: the first piece runs from the outline to the first void.
  const std::vector<double> ends = {-pass->segments[0].start.x, -pass->segments[0].end.x};
  EXPECT_NEAR(std::min(ends[0], ends[1]), 0, 1e-9);
  EXPECT_NEAR(std::max(ends[0], ends[1]), 5, 1e-9);
}

TEST_F(SectionEngineTest, ALinePiercingThePlaneGivesOnePiercePointAndOneLyingInItNone) {
  const uint8_t edges[2] = {1, 1};
  const point crossing[2] = {{40, 25, 5}, {60, 25, 5}};
  SectionCutPolygon(point{50, -10, 0}, point{50, 60, 0}, 2, false, *pass, edges, crossing);
  ASSERT_EQ(pass->segments.size(), 1u);
  const SectLine r = pass->segments[0];
  EXPECT_DOUBLE_EQ(r.start.x, -25);
  EXPECT_DOUBLE_EQ(r.start.y, 5);
  EXPECT_DOUBLE_EQ(r.end.x, r.start.x);
  EXPECT_DOUBLE_EQ(r.end.y, r.start.y);
  // Beyond the piece's ends, or wholly on the viewer's side: nothing.
  pass->segments.clear();
  const point past[2] = {{40, 80, 5}, {60, 80, 5}};
  SectionCutPolygon(point{50, -10, 0}, point{50, 60, 0}, 2, false, *pass, edges, past);
  const point before[2] = {{10, 25, 5}, {20, 25, 5}};
  SectionCutPolygon(point{50, -10, 0}, point{50, 60, 0}, 2, false, *pass, edges, before);
  EXPECT_TRUE(pass->segments.empty());
}

TEST_F(SectionEngineTest, TheAssemblyMergesOverlapsAndKeepsToTheHeightLimits) {
  state->Settings.parms.Zmin = -3840;
  state->Settings.parms.Zmax = 7680;
  // Two collinear overlapping pieces of one line come out as one.
  std::vector<SectLine> out = Assemble({Seg(0, 0, 10, 0), Seg(5, 0, 20, 0)}, kEntLine3D);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(std::min(out[0].start.x, out[0].end.x), 0);
  EXPECT_DOUBLE_EQ(std::max(out[0].start.x, out[0].end.x), 20);

  struct Case {
    uint8_t limit;
    bool plan;
    double low;
  } cases[] = {{1, true, -3840}, {1, false, -5000}, {0, true, -5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.limit) << " " << c.plan);
    state->Settings.parms.LimitZ = c.limit;
    if (c.plan)
      setident(state->ViewToWorld);
    else
      setrotate(state->ViewToWorld, 0.5, 0);
    out = Assemble({Seg(3, -5000, 3, 0), Seg(9, -9000, 9, -8000)}, kEntLine3D);
    ASSERT_EQ(out.size(), c.limit && c.plan ? 1u : 2u);
    EXPECT_DOUBLE_EQ(std::min(out[0].start.y, out[0].end.y), c.low);
  }
  EXPECT_TRUE(state->HasOutput);
}

TEST_F(SectionEngineTest, ASolidsSegmentsCloseIntoOneFaceWithoutCollinearCorners) {
  // A box cut in two: bottom in two collinear pieces, top, two sides.
  pass->colour = 7;
  pass->sourceStamp = 45000.5;
  Assemble({Seg(0, 0, 20, 0), Seg(20, 0, 50, 0), Seg(50, 0, 50, 20), Seg(50, 20, 0, 20), Seg(0, 20, 0, 0.05)},
           kEntSlab);
  SectionTempFile f;
  ASSERT_TRUE(f.OpenRead(kSectPlnsFile, kSectPlnsSize));
  uint8_t buf[kSectPlnsSize];
  std::vector<SectFaceVertex> face;
  SectFaceVertex v;
  while (f.Read(buf)) {
    DecodeSectFaceVertex(buf, v);
    face.push_back(v);
  }
  ASSERT_EQ(face.size(), 5u);  // the ring closes on its first corner again
  EXPECT_EQ(face[0].first, 1);
  for (size_t i = 1; i < face.size(); ++i) {
    EXPECT_EQ(face[i].first, 0);
    EXPECT_EQ(face[i].colour, 7);
    EXPECT_DOUBLE_EQ(face[i].stamp, 45000.5);
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SectionEngineTest, EntitiesStampedInOneRunGetStampsOfTheirOwn) {
  constexpr double kMs = 0.001 / 86400.0;
  const double run = SectionNewRunStamp();
  int32_t stamped = 0;
  const double a = SectionNextEntityStamp(run, stamped);
  const double b = SectionNextEntityStamp(run, stamped);
  EXPECT_NEAR(a - run, 2 * kMs, kMs / 100);
  EXPECT_NEAR(b - a, kMs, kMs / 100);
  EXPECT_FALSE(SectionStampsEqual(a, b));
  // A run stamp never falls behind a stamp already given out, so that a
  // later run cannot give an earlier entity's stamp again.
  stamped = 100000;
  const double far = SectionNextEntityStamp(run, stamped);
  EXPECT_GT(SectionNewRunStamp(), far);
}

TEST_F(SectionEngineTest, DamagedTemporaryRecordsAreLeftOut) {
  SectLine r = Seg(1, 2, 3, 4);
  r.colour = 5;
  r.stamp = 44000.25;
  uint8_t buf[kSectLnsSize];
  EncodeSectLine(r, buf);
  {
    std::ofstream out(SectionTempPath(kSectLnsFile), std::ios::binary);
    out.write(reinterpret_cast<const char*>(buf), kSectLnsSize);
    out.write(reinterpret_cast<const char*>(buf), 30);  // a short last record
  }
  const std::vector<SectLine> read = Lines();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].colour, 5);
  EXPECT_DOUBLE_EQ(read[0].end.y, 4);
  EXPECT_EQ(buf[60], 0);

  std::vector<uint8_t> bg(kSecBgndSize, 0);
  const int32_t impossible = 100000;
  std::memcpy(bg.data(), &impossible, 4);
  SectBgndPolygon polygon;
  EXPECT_FALSE(DecodeSecBgnd(bg.data(), polygon));
  EXPECT_EQ(polygon.count, 0);
}

}  // namespace
}  // namespace krvn::test

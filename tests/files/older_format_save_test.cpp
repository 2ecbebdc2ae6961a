// Saving in the older formats 11.00 to 14.00: the copy goes through the
// older-format writer, which cuts large polygons and slabs into pieces the
// format can hold, clamps division counts, turns object entities into what
// they show for 11.00, and never reports success for a file that lost
// entities unless the user agreed.
#include <cmath>
#include <map>
#include <vector>

#include "architecture/walls.h"
#include "core/preferences.h"
#include "database/entity_voids.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "files/drawing_header.h"
#include "files/file_crunch.h"
#include "files/xref_fixture.h"
#include "platform/dialogs.h"
#include "styles/linetypes/stored_line_types.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class OlderFormatSaveTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
    InstallLineTypeHooks();
    prefs = Prefs;
  }
  void TearDown() override {
    Prefs = prefs;
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // A regular n-gon of radius 1000 at height z, as a slab 300 high or a
  // polygon.
  static EntRecord Ngon(int32_t kind, int32_t n, double z = 0) {
    EntRecord e;
    ent_init(e, kind);
    EntPolygon p = e.poly;
    p.nverts = n;
    for (int32_t i = 0; i < n; ++i)
      p.verts[i] = point{1000 * std::cos(2 * M_PI * i / n), 1000 * std::sin(2 * M_PI * i / n), z};
    if (kind == kEntSlab) {
      p.isslab = 1;
      p.top = point{1000, 0, z + 300};
    }
    e.poly = p;
    return e;
  }

  // The entities of a saved file, opened as the active drawing.
  std::vector<EntRecord> Reopened(const std::string& name) {
    EXPECT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
    keepActive();
    std::vector<EntRecord> out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) out.push_back(e);
    }
    return out;
  }

  static double PlanArea(const EntRecord& e) {
    const int32_t n = e.poly.nverts;
    double s = 0;
    for (int32_t i = 0; i < n; ++i) {
      const point a = e.poly.verts[i], b = e.poly.verts[(i + 1) % n];
      s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
  }

  TKVUndoBuf undo;
  Preferences prefs;
};

TEST_F(OlderFormatSaveTest, SlabsKeepTheirFormUpToThirtySixVerticesAndArriveAsPolygonsAbove) {
  struct Case {
    int32_t vertices;
    int32_t format;
    int32_t version;
  } cases[] = {{36, 3, 1300}, {37, 3, 1300}, {37, 1, 1100}, {200, 4, 1400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    NewDrawing(path("Plan.kvd"));
    EntRecord slab = Ngon(kEntSlab, c.vertices);
    ASSERT_TRUE(ent_add(slab));
    const std::string file = path("Old" + std::to_string(c.format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, c.format), 1);
    const std::vector<EntRecord> got = Reopened(file);
    int32_t v = 0;
    lgl_addr current;
    ASSERT_TRUE(GetVars(ActiveAddrSpace(), true, v, GlobalHeaderRecords(), current));
    EXPECT_EQ(v, c.version);
    const double whole = PlanArea(Ngon(kEntPolygon, c.vertices));
    if (c.vertices <= 36) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(Copy(got[0].kind), kEntSlab);
      EXPECT_EQ(Copy(got[0].poly.nverts), c.vertices);
      continue;
    }
    // Triangles of the bottom and the top face and one side per edge: the
    // faces cover the outline exactly, the sides stand on every edge.
    std::map<double, double> faceArea;
    int32_t sides = 0;
    for (const EntRecord& e : got) {
      ASSERT_EQ(Copy(e.kind), kEntPolygon);
      EXPECT_LE(Copy(e.poly.nverts), 36);
      if (Copy(e.poly.nverts) == 3) {
        const point p = e.poly.verts[0];
        faceArea[p.z] += PlanArea(e);
      } else {
        ++sides;
      }
    }
    ASSERT_EQ(faceArea.size(), 2u);
    EXPECT_NEAR(faceArea[0.0], whole, 1e-6 * whole);
    EXPECT_NEAR(faceArea[300.0], whole, 1e-6 * whole);
    EXPECT_EQ(sides, c.vertices);
  }
}

TEST_F(OlderFormatSaveTest, APolygonWithAVoidIsCutAroundTheVoid) {
  NewDrawing(path("Plan.kvd"));
  EntRecord outer = Ngon(kEntPolygon, 40);
  ASSERT_TRUE(ent_add(outer));
  EntRecord hole;
  void_init(outer, hole);
  EntPolygon p = hole.poly;
  p.nverts = 4;
  p.verts[0] = point{-100, -100, 0};
  p.verts[1] = point{100, -100, 0};
  p.verts[2] = point{100, 100, 0};
  p.verts[3] = point{-100, 100, 0};
  hole.poly = p;
  ASSERT_TRUE(void_add(outer, hole));
  ASSERT_EQ(AutoCrunch(path("Old.kvd"), 2), 1);
  double area = 0;
  for (const EntRecord& e : Reopened(path("Old.kvd"))) {
    ASSERT_EQ(Copy(e.kind), kEntPolygon);
    EXPECT_TRUE(isnil(Copy(e.poly.voidfirst)));
    area += PlanArea(e);
    // No piece covers the middle of the void.
    const int32_t n = e.poly.nverts;
    ASSERT_EQ(n, 3);
    const point a = e.poly.verts[0], b = e.poly.verts[1], c = e.poly.verts[2];
    auto side = [](point o, point u, point v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const point m{0, 0, 0};
    const double s1 = side(a, b, m), s2 = side(b, c, m), s3 = side(c, a, m);
    EXPECT_FALSE((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0));
  }
  EXPECT_NEAR(area, PlanArea(Ngon(kEntPolygon, 40)) - 200 * 200, 1e-3);
}

TEST_F(OlderFormatSaveTest, DivisionCountsAboveThirtySixAreClampedUpToThirteen) {
  struct Case {
    int32_t format;
    int32_t divs1;
  } cases[] = {{1, 36}, {3, 36}, {4, 48}};
  for (const Case& c : cases) {
    NewDrawing(path("Plan.kvd"));
    EntRecord s;
    ent_init(s, kEntSphere);
    s.sphere.radius = 100;
    s.sphere.divs1 = 48;
    s.sphere.divs2 = 24;
    ASSERT_TRUE(ent_add(s));
    const std::string file = path("Old" + std::to_string(c.format) + ".kvd");
    ASSERT_EQ(AutoCrunch(file, c.format), 1);
    const std::vector<EntRecord> got = Reopened(file);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Copy(got[0].sphere.divs1), c.divs1) << c.format;
    EXPECT_EQ(Copy(got[0].sphere.divs2), 24) << c.format;
  }
}

// A wall in 11.00: its plan lines with the 2D extraction on; with both
// extractions off nothing of it can be written, and the save asks before it
// keeps a file without it.
TEST_F(OlderFormatSaveTest, AWallIsWrittenAsItsLinesOrTheLossIsAskedAbout) {
  auto drawingWithWall = [&] {
    NewDrawing(path("Plan.kvd"));
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(point{0, 0, 0}, true, 8, false, true);
    made.AddPointEx(point{6000, 0, 0}, true, 8, false, true);
    made.SetHeight(3000);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    AddLines(1);
  };
  Prefs.AutoExtract2D = true;
  Prefs.AutoExtract3D = false;
  drawingWithWall();
  ASSERT_EQ(AutoCrunch(path("Lines.kvd"), 1), 1);
  EXPECT_TRUE(dialogs.empty());
  const std::vector<EntRecord> lines = Reopened(path("Lines.kvd"));
  EXPECT_GT(lines.size(), 2u);
  for (const EntRecord& e : lines) EXPECT_LT(Copy(e.kind), kEntObject);

  Prefs.AutoExtract2D = false;
  drawingWithWall();
  dialogAnswers = {platform::kMrNo};
  EXPECT_EQ(AutoCrunch(path("Refused.kvd"), 1), 2);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find(" 1 "), std::string::npos) << dialogs[0].text;
  EXPECT_FALSE(platform::PathExists(path("Refused.kvd")));

  dialogs.clear();
  dialogAnswers = {platform::kMrYes};
  EXPECT_EQ(AutoCrunch(path("Agreed.kvd"), 1), 1);
  EXPECT_EQ(dialogs.size(), 1u);
  const std::vector<EntRecord> kept = Reopened(path("Agreed.kvd"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Copy(kept[0].kind), kEntLine);
}

}  // namespace
}  // namespace krvn::test

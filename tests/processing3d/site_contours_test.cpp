// The contour command (menu 1125), reached as a user reaches it: the polygon
// menu's Shift+F4; the terrain's triangles selected by an area of two
// clicks (F3 of the selection). Also the colours and labels of the
// generation on small chains.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/display_hooks.h"
#include "platform/paths.h"
#include "processing3d/site/contour_command.h"
#include "processing3d/site/contour_settings.h"
#include "processing3d/site/contours.h"
#include "processing3d/support_settings.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kPolyShiftF4 = 14;

struct Line {
  double level;
  bool closed;
  std::vector<point> pts;
  int32_t colour;
};

class ContourCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    InstallDisplayHooks();
    setMessageTexts("KrvnWin3.Msg", {{1235, "KrvnTools.ini"}});
    SetSavevarUnitSystem(0);
    std::filesystem::remove(platform::ToNativePath(SupportSettingsPath()));
  }
  void TearDown() override {
    SetContourStyleRunner(nullptr);
    ModellingTest::TearDown();
  }
  lgl_addr Triangle(point a, point b, point c) {
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = 3;
    SetPolyVert(e, 0, a);
    SetPolyVert(e, 1, b);
    SetPolyVert(e, 2, c);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e.addr;
  }
  std::vector<Line> Lines() {
    std::vector<Line> out;
    for (EntRecord e : Stored()) {
      if (Copy(e.kind) != kEntPolyline) continue;
      Line l{Copy(e.pline.z1), Copy(e.pline.closed) != 0, {}, Copy(e.color)};
      EXPECT_EQ(Copy(e.pline.z2), l.level);
      const lgl_addr first = e.pline.vfirst;
      for (const PvertRecord& v : polyvert_readchain(&space, first)) l.pts.push_back(Copy(v.pnt));
      out.push_back(l);
    }
    return out;
  }
  void SelectArea(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
  static ContourSettings Settings() {
    uint8_t b[sizeof(ContourSettings)] = {};
    EXPECT_TRUE(Get_AtrStruct(SavevarHeaderAtrFirst(), kContourAttribute, b, sizeof b));
    ContourSettings s;
    std::memcpy(&s, b, sizeof s);
    return s;
  }
  static void Store(const ContourSettings& s) {
    AtrRecord r{};
    ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kContourAttribute, &s, sizeof s));
  }
};

TEST_F(ContourCommandTest, ShiftF4CutsTheSelectedTriangleAtTheDrawingsLevelsAsOneUndoStep) {
  Triangle({0, 0, 100}, {1000, 0, 1000}, {0, 1000, 1000});
  OpenPolygons(kPolyShiftF4);
  ASSERT_TRUE(StateOnStack(kMenuContours));
  // A drawing without the record takes the file's defaults and stores them.
  const ContourSettings s = Settings();
  EXPECT_EQ(Copy(s.CntourBase), 0);
  EXPECT_EQ(Copy(s.CntourIncrement), 384);
  EXPECT_EQ(Copy(s.HiliteInterval), 5 * 384);
  EXPECT_EQ(Copy(s.FromPnt), 1);
  EXPECT_EQ(Copy(s.NumSliceClrs), 8);
  const TKVIniFile ini(SupportSettingsPath());
  EXPECT_EQ(ini.ReadString(kContourSection, "CntourIncrement", ""), "384.0");
  EXPECT_EQ(ini.ReadString(kContourSection, "ColourSlice16", ""), "16");
  EXPECT_EQ(ini.ReadString(kContourSection, "TextFont", "none"), "none") << "never written";

  FnKey(17);  // the source: polygons
  EXPECT_EQ(Copy(Settings().FromPnt), 0);
  const std::string before = Drawing();
  SelectArea({-10, -10, 0}, {1100, 1100, 0});
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  const double c1 = 1000.0 * 284 / 900, c2 = 1000.0 * 668 / 900;
  struct Want {
    double level, c;
  } want[] = {{384, c1}, {768, c2}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].level, want[i].level);
    EXPECT_FALSE(lines[i].closed);
    ASSERT_EQ(lines[i].pts.size(), 2u);
    EXPECT_NEAR(lines[i].pts[0].x, 0, 1e-9);
    EXPECT_NEAR(lines[i].pts[0].y, want[i].c, 1e-9);
    EXPECT_NEAR(lines[i].pts[1].x, want[i].c, 1e-9);
    EXPECT_NEAR(lines[i].pts[1].y, 0, 1e-9);
  }
  EXPECT_NEAR(c1, 315.556, 1e-3);
  EXPECT_NEAR(c2, 742.222, 1e-3);
  EXPECT_TRUE(StateOnStack(kMenuContours)) << "ready for the next selection";
  const std::string after = Drawing();
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuContours));
  ExpectUndoRedo(before, after);
}

TEST_F(ContourCommandTest, PointsAreTriangulatedFirstAndAClosedContourIsClosed) {
  // A peak of 1000 in the middle of four corners at 0: one closed ring per
  // level, and the outer edges, which lie on level 0; without usable
  // entities a selection makes nothing.
  for (point p : {point{0, 0, 0}, point{300, 0, 0}, point{300, 300, 0}, point{0, 300, 0}, point{150, 150, 1000}}) {
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  OpenPolygons(kPolyShiftF4);
  FnKey(17);  // polygons: the points are no source
  const std::string none = Drawing();
  SelectArea({-10, -10, 0}, {310, 310, 0});
  EXPECT_EQ(Drawing(), none);
  FnKey(18);  // points
  SelectArea({-10, -10, 0}, {310, 310, 0});
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 3u) << "levels 0, 384 and 768";
  for (const Line& l : lines) {
    SCOPED_TRACE(l.level);
    EXPECT_TRUE(l.closed);
    EXPECT_EQ(l.pts.size(), 4u) << "a ring through the four side triangles";
    for (const point& p : l.pts) {
      if (l.level == 0) {
        EXPECT_TRUE((p.x == 0 || p.x == 300) && (p.y == 0 || p.y == 300));
      } else {
        EXPECT_NEAR(std::fabs(p.x - 150) + std::fabs(p.y - 150), 300 * (1 - l.level / 1000), 1e-9);
      }
    }
  }
}

TEST_F(ContourCommandTest, DamagedOrForeignSettingsAreMendedWhenRead) {
  // The colour count from the file is held to 2..16.
  for (auto [text, count] : {std::pair{"0", 2}, std::pair{"40", 16}, std::pair{"-3", 2}, std::pair{"5", 5}}) {
    TKVIniFile(SupportSettingsPath()).WriteString(kContourSection, "NumSliceClrs", text);
    ContourSettings s{};
    LoadContourDefaults(s);
    EXPECT_EQ(Copy(s.NumSliceClrs), count) << text;
  }
  // A record of another length is replaced by the defaults.
  AtrRecord other{};
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(other, kContourAttribute, "short", 5));
  ContourSettings loaded{};
  LoadContourSettings(loaded);
  EXPECT_EQ(Copy(loaded.CntourIncrement), 384);
  EXPECT_EQ(Copy(Settings().CntourIncrement), 384) << "stored at once";
  // A drawing's record with a count of 0 and an increment of 0: the colour
  // is taken within the colours and no contours are made (nor a loop).
  ContourSettings bad = loaded;
  bad.NumSliceClrs = 0;
  bad.CntourIncrement = 0;
  bad.FromPnt = 0;
  Store(bad);
  LoadContourSettings(loaded);
  EXPECT_EQ(Copy(loaded.NumSliceClrs), 2);
  Triangle({0, 0, 100}, {200, 0, 1000}, {0, 200, 1000});
  OpenPolygons(kPolyShiftF4);
  SelectArea({-10, -10, 0}, {250, 250, 0});
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(StateOnStack(kMenuContours));
}

TEST_F(ContourCommandTest, KeysEditTheSettingsAndRefuseWhatTheyMust) {
  OpenPolygons(kPolyShiftF4);
  // F9: an increment below 0.5 is refused and asked again.
  FnKey(9);
  TypeInField("0");
  EXPECT_EQ(Copy(Settings().CntourIncrement), 384);
  TypeInField("100");  // still asked
  EXPECT_GT(Copy(Settings().CntourIncrement), 0.5);
  // F10 highlighting on; Shift+F1 bands on switches it off.
  FnKey(10);
  EXPECT_EQ(Copy(Settings().DoHilite), 1);
  FnKey(11);
  EXPECT_EQ(Copy(Settings().DoClrSlice), 1);
  EXPECT_EQ(Copy(Settings().DoHilite), 0);
  // Shift+F3: the band keys; Shift+F8 the count, held to 2..16 and asked
  // again; a band key beyond the count does nothing.
  FnKey(13);
  FnKey(18);
  struct Case {
    const char* typed;
    int32_t stored;
  } counts[] = {{"1", 2}, {"20", 16}, {"3", 3}};
  for (const Case& c : counts) {
    TypeInField(c.typed);
    EXPECT_EQ(Copy(Settings().NumSliceClrs), c.stored) << c.typed;
  }
  FnKey(4);  // band 4 of 3
  FnKey(2);
  TypeInField("9");
  EXPECT_EQ(Copy(Settings().ColourSlice[1]), 9);
  EXPECT_EQ(Copy(Settings().ColourSlice[3]), 4) << "untouched";
  FnKey(20);
  // Shift+F1 again: neither highlighting nor bands.
  FnKey(11);
  const ContourSettings off = Settings();
  FnKey(12);
  FnKey(13);
  EXPECT_TRUE(StateOnStack(kMenuContours));
  EXPECT_EQ(Copy(Settings().DoClrSlice), Copy(off.DoClrSlice));
  // Shift+F4 labels on, Shift+F5 their keys: a size of 0 and an aspect of 0
  // are refused; Shift+F3 a position mode.
  FnKey(14);
  EXPECT_EQ(Copy(Settings().LabelContours), 1);
  FnKey(15);
  FnKey(13);
  EXPECT_EQ(Copy(Settings().LabelPosition), 2);
  FnKey(5);
  const double aspect = Copy(Settings().LabelTextAspect);
  TypeInField("0");
  EXPECT_EQ(Copy(Settings().LabelTextAspect), aspect);
  TypeInField("2");  // still asked
  EXPECT_EQ(Copy(Settings().LabelTextAspect), 2);
  // F7: the text style dialog on the label's look.
  SetContourStyleRunner([](TextAttrRec& r, TTFFillRec&) {
    r.height = 77;
    r.fontName.set("label font");
    return true;
  });
  FnKey(7);
  EXPECT_EQ(Copy(Settings().LabelTextSize), 77);
  EXPECT_EQ(Settings().TextFont.str(), "label font");
  FnKey(20);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuContours));
}

TEST(ContourColours, HighlightsEveryFifthLevelFromTheBaseAndBandsCycle) {
  ContourSettings s{};
  s.CntourBase = 100;
  s.CntourIncrement = 10;
  s.DoHilite = 1;
  s.HiliteInterval = 50;
  s.HiliteClr = 15;
  for (int k = -12; k <= 12; ++k) {
    const double level = 100 + 10 * k;
    EXPECT_EQ(ContourColour(s, level), k % 5 == 0 ? 15 : -1) << level;
  }
  s.DoHilite = 0;
  s.DoClrSlice = 1;
  s.SliceSize = 10;
  s.NumSliceClrs = 3;
  for (int i = 0; i < 16; ++i) s.ColourSlice[i] = static_cast<uint8_t>(20 + i);
  // A level on a band boundary takes the lower band's colour.
  struct Case {
    double level;
    int32_t colour;
  } cases[] = {{100, 22}, {110, 20}, {120, 21}, {130, 22}, {105, 20}, {90, 21}, {80, 20}};
  for (const Case& c : cases) EXPECT_EQ(ContourColour(s, c.level), c.colour) << c.level;
}

TEST(ContourChains, AdjacentTrianglesJoinAndEdgesOnALevelCountOnce) {
  // A square on the plane z = x, split along its diagonal.
  ContourBuckets b(0, 10);
  const point t1[3] = {{0, 0, 0}, {20, 0, 20}, {20, 20, 20}};
  const point t2[3] = {{0, 0, 0}, {20, 20, 20}, {0, 20, 0}};
  // Elsewhere, a triangle with an edge on level 20.
  const point t3[3] = {{100, 0, 20}, {110, 0, 20}, {100, 10, 30}};
  for (const point* t : {t1, t2, t3}) SliceCorners(t, 3, b);
  std::vector<ContourLevel>& levels = b.Levels();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].z, 10);
  EXPECT_EQ(levels[1].z, 20);
  EXPECT_EQ(levels[2].z, 0);
  EXPECT_EQ(levels[1].segments.size(), 2u) << "t1's edge and t3's; t2's single corner gives none";
  EXPECT_EQ(levels[2].segments.size(), 1u) << "t2's edge once, not again from its two corners";
  const std::vector<ContourChain> chains = ChainLevel(levels[0]);
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].points.size(), 3u) << "the shared crossing joins the two cuts";
  EXPECT_FALSE(chains[0].closed);
  for (const point& p : chains[0].points) EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(chains[0].points[1].y, 10, 1e-12);
}

TEST(ContourLabels, ALabelPointingLeftIsTurnedByPi) {
  ContourSettings s{};
  s.LabelPosition = 0;
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  t.text.size = 10;
  t.text.aspect = 1;
  t.text.text.set("384");
  // The end with the greater y is the last; its direction from the point
  // before points left.
  const std::vector<point> w = {{100, 0, 0}, {0, 10, 0}};
  PlaceContourLabel(s, w, false, t);
  const double a = Copy(t.text.angle);
  EXPECT_NEAR(a, std::atan2(10.0, -100.0) + std::numbers::pi, 1e-9);
  EXPECT_GT(std::cos(a), 0) << "reads from left to right";
}

}  // namespace
}  // namespace krvn::test

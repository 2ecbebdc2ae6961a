// The polygon cut (menu 1121) and the area of 3D polygons (menu 1123),
// reached as a user reaches them: the polygon menu's Shift+F2 and Shift+F5.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "platform/paths.h"
#include "processing3d/polycut/cut_command.h"
#include "processing3d/polycut/poly3_area.h"
#include "processing3d/polycut/polycut_settings.h"
#include "processing3d/support_settings.h"
#include "support/geometry_expect.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kShiftF2 = 12;
constexpr int32_t kShiftF5 = 15;
constexpr int32_t kAnswerOk = 1;
constexpr int32_t kAnswerCancel = 2;
constexpr int32_t kSurfaceColour = 5;
constexpr int32_t kSideColour = 6;
constexpr int32_t kGroundColour = 3;

class PolyCutTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{1235, "KrvnTools.ini"}, {991, "Cut: "}, {992, "Fill: "},
                                     {1203, " cubic feet"}, {1205, " cubic yards"}});
    SetSavevarUnitSystem(0);
  }

  lgl_addr Polygon(const std::vector<point>& v, int32_t colour = kGroundColour) {
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = static_cast<int32_t>(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      SetPolyVert(e, static_cast<int32_t>(i), v[i]);
      e.poly.edgeflags[i] = 1;
    }
    EntProps p = StateRec.props;
    p.color = colour;
    EXPECT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
    return e.addr;
  }

  static PlyCutSettings Settings(uint8_t type) {
    PlyCutSettings s{};
    s.EditType = type;
    s.PathType = kPathPerimeter;
    s.PathWidth = 3072;
    s.CutColour = kSurfaceColour;
    s.SideColour = kSideColour;
    s.UpliftHeight = 1152;
    s.IndentDepth = 1152;
    s.PlineArcDivs = 36;
    s.HideEdge = 1;
    s.LevelType = 'a';
    s.FillUnits = 'f';
    return s;
  }

  // Picks the polygon at p, then draws the perimeter by clicks and ends it
  // with the exit key.
  void Cut(point pick, const std::vector<point>& perimeter, int32_t answer) {
    dialogAnswers.push_back(answer);
    Click(pick.x, pick.y);
    ASSERT_TRUE(StateOnStack(kMenuPolyCut));
    for (const point& p : perimeter) Click(p.x, p.y);
    Exit();
  }

  static std::vector<EntRecord> OfColour(int32_t colour) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : OfKind(kEntPolygon))
      if (e.color == colour) out.push_back(e);
    return out;
  }
  static double PlanArea(const EntRecord& e) {
    const std::vector<point> v = Vertices(e);
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i)
      a += v[i].x * v[(i + 1) % v.size()].y - v[(i + 1) % v.size()].x * v[i].y;
    return std::fabs(a) / 2;
  }
  static double PlanArea(const std::vector<EntRecord>& list) {
    double a = 0;
    for (const EntRecord& e : list) a += PlanArea(e);
    return a;
  }

  std::string Confirmation() const { return dialogs.empty() ? std::string() : dialogs.back().text; }
};

const std::vector<point> kAround = {{-100, -100, 0}, {3000, -100, 0}, {3000, 3000, 0}, {-100, 3000, 0}};

TEST_F(PolyCutTest, ANewDrawingTakesItsSettingsFromTheFileAndCompletesIt) {
  struct Case {
    int32_t units;
    double width, height;
    char fill;
  } cases[] = {{0, 3072, 1152, 'y'}, {3, 2400 / 0.79375, 1000 / 0.79375, 'm'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    SetSavevarUnitSystem(c.units);
    std::filesystem::remove(platform::ToNativePath(SupportSettingsPath()));
    AtrRecord none{};
    // A record of another length is not taken for the settings.
    ASSERT_TRUE(Hdr_AddPut_AtrStruct(none, kPlyCutAttribute, "short", 5));
    OpenPolygons(kShiftF2);
    ASSERT_TRUE(StateOnStack(kMenuPolyCut));
    uint8_t b[74] = {};
    ASSERT_TRUE(Get_AtrStruct(SavevarHeaderAtrFirst(), kPlyCutAttribute, b, 74));
    PlyCutSettings s{};
    std::memcpy(&s, b, sizeof s);
    EXPECT_DOUBLE_EQ(Copy(s.PathWidth), c.width);
    EXPECT_DOUBLE_EQ(Copy(s.UpliftHeight), c.height);
    EXPECT_DOUBLE_EQ(Copy(s.IndentDepth), c.height);
    EXPECT_EQ(Copy(s.FillUnits), c.fill);
    EXPECT_EQ(Copy(s.PlineArcDivs), 36);
    EXPECT_EQ(Copy(s.HideEdge), 1);
    EXPECT_EQ(Copy(s.LevelType), 'a');
    EXPECT_EQ(Copy(s.EditType), 1);
    EXPECT_EQ(Copy(s.CutColour), Copy(StateRec.props.color));
    if (c.units == 0) {
      EXPECT_EQ(Hex(b + 3, 8), "000000000000a840");
      EXPECT_EQ(Hex(b + 35, 4), "24000000");
      EXPECT_EQ(b[56], 'a');
      EXPECT_EQ(b[73], 'y');
    }
    EXPECT_EQ(TKVIniFile(SupportSettingsPath()).ReadSection(kPlyCutSection).size(), 13u);
    Exit();
    EXPECT_FALSE(StateOnStack(kMenuPolyCut));
    Ready();
  }
}

TEST_F(PolyCutTest, TheFileKeepsItsOwnValuesAndTextsThatAreNoNumbersGiveTheDefault) {
  const std::string path = SupportSettingsPath();
  {
    TKVIniFile ini(path);
    ini.WriteString("PolyCut", "EditType", "4");
    ini.WriteString("PolyCut", "PathWidth", "wide");
    ini.WriteString("PolyCut", "PlineArcDivs", "12");
  }
  PlyCutSettings s{};
  PlyCutLoadDefaults(s);
  EXPECT_EQ(Copy(s.EditType), 4);
  EXPECT_EQ(Copy(s.PlineArcDivs), 12);
  EXPECT_DOUBLE_EQ(Copy(s.PathWidth), 3072);
  const TKVIniFile after(path);
  EXPECT_EQ(after.ReadString("PolyCut", "EditType", ""), "4");
  EXPECT_EQ(after.ReadString("PolyCut", "PathWidth", ""), "wide");
  EXPECT_EQ(after.ReadString("PolyCut", "UpliftHeight", ""), "1152");

  // A drawing that holds the record does not read the file.
  PlyCutSettings stored = Settings(kCutLevel);
  ASSERT_TRUE(PlyCutStoreSettings(stored));
  PlyCutSettings loaded{};
  PlyCutLoadSettings(loaded);
  EXPECT_EQ(std::memcmp(&loaded, &stored, sizeof loaded), 0);
}

TEST_F(PolyCutTest, AnIndentedTriangleReportsItsCutVolumeAndCancelLeavesTheDrawing) {
  // 10 square feet inside the outline, lowered by 3 feet: 30 cubic feet.
  const lgl_addr tri = Polygon({{0, 0, 0}, {1536, 0, 0}, {0, 1920, 0}});
  ASSERT_TRUE(PlyCutStoreSettings(Settings(kCutIndent)));
  OpenPolygons(kShiftF2);
  const std::string before = Model();
  Cut({768, 0, 0}, kAround, kAnswerCancel);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(Confirmation().find("Fill: 0.00 cubic feet"), std::string::npos) << Confirmation();
  EXPECT_NE(Confirmation().find("Cut: 30.00 cubic feet"), std::string::npos) << Confirmation();
  EXPECT_EQ(Model(), before);
  EXPECT_TRUE(StateOnStack(kMenuPolyCut)) << "a new selection";

  // Again, confirmed: the polygon is lowered in place in the surface colour.
  Cut({768, 0, 0}, kAround, kAnswerOk);
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(Copy(polys[0].color), kSurfaceColour);
  for (const point& p : Vertices(polys[0])) EXPECT_DOUBLE_EQ(p.z, -1152);
  (void)tri;
  const std::string after = Model();
  Exit();
  ExpectModelUndoRedo(before, after);
}

TEST_F(PolyCutTest, RemoveCutsAHoleAndKeepsThePiecesOutsideInThePolygonsPlace) {
  Polygon({{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}, {0, 2000, 0}});
  const lgl_addr after = Polygon({{5000, 0, 0}, {6000, 0, 0}, {6000, 1000, 0}});
  ASSERT_TRUE(PlyCutStoreSettings(Settings(kCutRemove)));
  OpenPolygons(kShiftF2);
  const std::string before = Model();
  // A strip across the square from below to above.
  Cut({1000, 0, 0}, {{800, -500, 0}, {1200, -500, 0}, {1200, 2500, 0}, {800, 2500, 0}}, kAnswerOk);
  EXPECT_NE(Confirmation().find("Cut: 0.00"), std::string::npos) << "Remove still asks, with no volume";
  const std::vector<EntRecord> ground = OfColour(kGroundColour);
  EXPECT_NEAR(PlanArea(ground) - 500000, 2000.0 * 2000 - 400 * 2000, 1e-3);
  EXPECT_TRUE(OfColour(kSurfaceColour).empty());
  // The pieces stand where the square stood: before the other polygon.
  std::vector<EntRecord> all = Stored();
  ASSERT_FALSE(all.empty());
  const lgl_addr last = all.back().addr;
  EXPECT_EQ(last.page, after.page);
  EXPECT_EQ(last.offset, after.offset);
  const std::string cut = Model();
  Exit();
  ExpectModelUndoRedo(before, cut);
}

TEST_F(PolyCutTest, AnUpliftRaisesTheInsideWithSideFacesAlongTheOutline) {
  Polygon({{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}, {0, 2000, 0}});
  ASSERT_TRUE(PlyCutStoreSettings(Settings(kCutUplift)));
  OpenPolygons(kShiftF2);
  Cut({1000, 0, 0}, {{800, -500, 0}, {1200, -500, 0}, {1200, 2500, 0}, {800, 2500, 0}}, kAnswerOk);
  const std::vector<EntRecord> surface = OfColour(kSurfaceColour);
  EXPECT_NEAR(PlanArea(surface), 400.0 * 2000, 1e-3);
  for (const EntRecord& e : surface)
    for (const point& p : Vertices(e)) EXPECT_DOUBLE_EQ(p.z, 1152);
  // 400 x 2000 units raised 3 feet: 2000/384 * 400/384 * 3 cubic feet.
  char expected[32];
  std::snprintf(expected, sizeof expected, "Fill: %.2f", 2000.0 / 384 * 400 / 384 * 3);
  EXPECT_NE(Confirmation().find(expected), std::string::npos) << Confirmation();
  EXPECT_EQ(OfColour(kSideColour).size(), 2u) << "one face per side the strip crosses";
}

TEST_F(PolyCutTest, AnOutlineInsideAPolygonKeepsItsInsideForEveryTypeButRemove) {
  const std::vector<point> square = {{0, 0, 0}, {3000, 0, 0}, {3000, 3000, 0}, {0, 3000, 0}};
  const std::vector<point> hole = {{1000, 1000, 0}, {2000, 1000, 0}, {2000, 2000, 0}, {1000, 2000, 0}};
  struct Case {
    uint8_t type;
    double surface;
    size_t sides;
  } cases[] = {{kCutRemove, 0, 0}, {kCutEdge, 1e6, 0}, {kCutIndent, 1e6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    for (const EntRecord& e : Stored()) {
      EntRecord x = e;
      ent_del(x);
    }
    Polygon(square);
    ASSERT_TRUE(PlyCutStoreSettings(Settings(c.type)));
    OpenPolygons(kShiftF2);
    Cut({1500, 0, 0}, hole, kAnswerOk);
    EXPECT_NEAR(PlanArea(OfColour(kGroundColour)), 9e6 - 1e6, 1e-3) << "a ring about the outline";
    EXPECT_NEAR(PlanArea(OfColour(kSurfaceColour)), c.surface, 1e-3);
    EXPECT_EQ(OfColour(kSideColour).size(), c.sides);
    Ready();
  }
}

TEST_F(PolyCutTest, TheExitKeyAtTheSidePointReturnsToTheSelectionWithoutCutting) {
  Polygon({{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}, {0, 2000, 0}});
  PlyCutSettings s = Settings(kCutRemove);
  s.PathType = kPathSide;
  ASSERT_TRUE(PlyCutStoreSettings(s));
  OpenPolygons(kShiftF2);
  const std::string before = Model();
  Click(1000, 0);
  Click(-500, 1000);
  Click(2500, 1000);
  Exit();  // the line ends; the side is asked for
  Exit();  // no side
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(Model(), before);
  EXPECT_TRUE(StateOnStack(kMenuPolyCut));
}

TEST_F(PolyCutTest, AMaxFillLevelLiesAboveTheLowestGroundOnTheOutlineAndSplitsSideFaces) {
  // Ground rising northwards, z = y / 10; a strip across it; the level is
  // the lowest ground where the strip's edges cross the square, plus 100.
  Polygon({{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 200}, {0, 2000, 200}});
  PlyCutSettings s = Settings(kCutLevel);
  s.LevelType = 'f';
  s.MaxFill = 100;
  ASSERT_TRUE(PlyCutStoreSettings(s));
  OpenPolygons(kShiftF2);
  Cut({1000, 0, 0}, {{800, -500, 0}, {1200, -500, 0}, {1200, 2500, 0}, {800, 2500, 0}}, kAnswerOk);
  const std::vector<EntRecord> surface = OfColour(kSurfaceColour);
  ASSERT_FALSE(surface.empty());
  for (const EntRecord& e : surface)
    for (const point& p : Vertices(e)) EXPECT_NEAR(p.z, 100, 1e-9);
  // Each side face's bottom edge crosses the level: two triangles each.
  const std::vector<EntRecord> sides = OfColour(kSideColour);
  ASSERT_EQ(sides.size(), 4u);
  for (const EntRecord& e : sides) EXPECT_EQ(Copy(e.poly.nverts), 3);
  // Half the strip lies below the level, half above: 400 x 1000 units under
  // a mean gap of 50 each, 2e7 cubic units.
  char expected[64];
  const double each = 2e7 / (384.0 * 384 * 384);
  std::snprintf(expected, sizeof expected, "Fill: %.2f cubic feet\nCut: %.2f", each, each);
  EXPECT_NE(Confirmation().find(expected), std::string::npos) << Confirmation();
}

bool g_dialogRan = false;
bool SwitchToEnteredLine(PlyCutSettings& s) {
  g_dialogRan = true;
  s.CutFromEntity = 0;
  s.PathType = kPathCenter;
  return true;
}

TEST_F(PolyCutTest, F8AtThePathStepOpensTheDialogAndItsChoiceChangesThePrompt) {
  setMessageTexts("KrvnWin3.Msg", {{1235, "KrvnTools.ini"}, {970, "PICK PATH"}, {976, "FIRST POINT "},
                                   {972, "CENTRE LINE"}});
  Polygon({{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}});
  PlyCutSettings s = Settings(kCutRemove);
  s.CutFromEntity = 1;
  ASSERT_TRUE(PlyCutStoreSettings(s));
  OpenPolygons(kShiftF2);
  Click(1000, 0);
  EXPECT_NE(sink.line(platform::Panel::Message).find("PICK PATH"), std::string::npos);
  g_dialogRan = false;
  SetPlyCutDialogRunner(&SwitchToEnteredLine);
  FnKey(8);
  SetPlyCutDialogRunner(nullptr);
  EXPECT_TRUE(g_dialogRan);
  EXPECT_EQ(sink.line(platform::Panel::Message), "FIRST POINT CENTRE LINE");
  // The choice is stored in the drawing.
  PlyCutSettings stored{};
  PlyCutLoadSettings(stored);
  EXPECT_EQ(Copy(stored.PathType), kPathCenter);
  EXPECT_EQ(Copy(stored.CutFromEntity), 0);
}

TEST_F(PolyCutTest, OnlyPolygonsOnLayersThatMayChangeAreOffered) {
  Polygon({{0, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}});
  lyr_lock(SavevarCurrentLayer(), true);
  ASSERT_TRUE(PlyCutStoreSettings(Settings(kCutRemove)));
  OpenPolygons(kShiftF2);
  Click(1000, 0);
  EXPECT_TRUE(StateOnStack(kMenuPolyCut));
  Click(-100, -100);
  Click(3000, -100);
  Click(3000, 3000);
  Exit();
  EXPECT_TRUE(dialogs.empty()) << "still at the selection: no path was asked for";
}

// ---- area of 3D polygons ----

TEST_F(PolyCutTest, AVerticalSquareShowsItsTrueArea) {
  SetSvAreaUnitSystem(0);
  Polygon({{0, 0, 0}, {3840, 0, 0}, {3840, 0, 3840}, {0, 0, 3840}});
  OpenPolygons(kShiftF5);
  ASSERT_TRUE(StateOnStack(kMenuPoly3Area));
  Click(1920, 0);
  EXPECT_NE(sink.line(platform::Panel::Error).find("100"), std::string::npos) << sink.line(platform::Panel::Error);
}

TEST(Poly3AreaTest, ThePlaneOfAPolygonWhoseFirstVerticesAreCollinearIsFound) {
  EntRecord e{};
  e.kind = kEntPolygon;
  const point v[5] = {{0, 0, 0}, {0, 500, 500}, {0, 1000, 1000}, {0, 1000, 2000}, {0, 0, 1000}};
  e.poly.nverts = 5;
  for (int i = 0; i < 5; ++i) SetPolyVert(e, i, v[i]);
  e.poly.voidfirst = NilAddr();
  double a = 0;
  ASSERT_TRUE(Poly3AreaOfEntity(e, a, false));
  // A parallelogram in the plane x = 0: base 1000 * sqrt 2, height 1000 / sqrt 2.
  EXPECT_NEAR(a, 1000.0 * 1000, 1e-6);
}

TEST_F(PolyCutTest, TheUnitKeysAndDecimalPlacesOfTheAreaCommand) {
  OpenPolygons(kShiftF5);
  FnKey(8);
  struct Case {
    int32_t key, unit;
  } cases[] = {{7, 3}, {4, 4}, {1, 0}, {11, 10}};
  for (const Case& c : cases) {
    FnKey(c.key);
    EXPECT_EQ(SvAreaUnitSystem(), c.unit) << c.key;
  }
  SetSavevarAreaFixedDecimals(false);
  FnKey(14);  // Shift+F4 while the switch is off: nothing
  EXPECT_TRUE(StateOnStack(kMenuPoly3Area));
  FnKey(13);  // Shift+F3: on
  EXPECT_TRUE(SavevarAreaFixedDecimals());
  struct Places {
    const char* typed;
    int32_t stored;
  } places[] = {{"20", 12}, {"-1", 0}, {"3", 3}};
  for (const Places& p : places) {
    FnKey(14);
    TypeInField(p.typed);
    EXPECT_EQ(SavevarAreaDecimalPlaces(), p.stored) << p.typed;
  }
}

}  // namespace
}  // namespace krvn::test

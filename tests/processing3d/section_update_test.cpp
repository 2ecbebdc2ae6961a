// Sections made earlier, as the user reaches them from the section menu:
// Shift+F9 opens the update menu, whose keys choose regenerate, re-cut,
// add, refresh or remove; a click picks an entity of a section and, for
// the entity modes, a window selects the model entities. Also the two
// background placements: F2 places the model beyond the cut as polygons,
// and the background view leaves the visible edges beyond the cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "display/display_hooks.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/section/section_bg_place.h"
#include "processing3d/section/section_command.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_place.h"
#include "processing3d/section/section_settings.h"
#include "processing3d/section/section_update.h"
#include "views3d/modelling_common.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kShiftF7 = 17, kShiftF9 = 19;
constexpr int32_t kMenuEdit3DNumber = 1063;

class SectionUpdateTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    InstallDisplayHooks();
    RegisterHiddenLineExports();  // state 1034, as the program's start-up registers it
    SetSavevarSelMode(2);  // two clicks select what lies inside their area
    SetSvHideShowHidden(false);
    std::filesystem::remove(platform::ToNativePath(SectionIniPath()));
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      dialogs.push_back(text);
      return 1;
    });
    setMessageTexts("KrvnWin3.Msg", {{1036, "Place"}, {1038, "Pick the cut line"}, {1088, "Refresh"}, {1045, "Section menu"},
                                     {1048, "Side"}, {1058, "Regenerate"}, {1059, "Not found"}, {1060, "Re-cut"},
                                     {1061, "Select"}, {1087, "Add"}, {1094, "Remove"}, {1095, "Select"},
                                     {841, "Locked"}, {842, "Locked"}});
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    ModellingTest::TearDown();
  }

  void OpenSection() {
    if (!StateOnStack(kMenuEdit3DNumber)) OpenEdit3D();
    FnKey(kShiftF7);
  }
  lgl_addr Add(EntRecord& e, int32_t colour = 3) {
    EntProps p = StateRec.props;
    p.color = colour;
    EXPECT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
    return e.addr;
  }
  lgl_addr Line(int32_t kind, point a, point b) {
    EntRecord e;
    EntInitDefault(e, kind, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    return Add(e);
  }
  // A slab over the box a-b in plan, from z up by height.
  EntRecord Slab(point a, point b, double z, double height) {
    EntRecord e;
    EntInitDefault(e, kEntSlab, 0);
    const point v[4] = {{a.x, a.y, z}, {b.x, a.y, z}, {b.x, b.y, z}, {a.x, b.y, z}};
    e.poly.nverts = 4;
    for (int i = 0; i < 4; ++i) {
      SetPolyVert(e, i, v[i]);
      e.poly.edgeflags[i] = 1;
    }
    SetPolyTop(e, point{a.x, a.y, z + height});
    e.poly.isslab = 1;
    Add(e);
    return e;
  }
  static void StoreSettings(const std::function<void(SectnParms&)>& change) {
    SectionSettings set;
    SectionSettingsLoad(set);
    SectnParms p = set.parms;
    change(p);
    set.parms = p;
    ASSERT_TRUE(SectionSettingsStore(set));
  }
  static std::vector<point> Markers() {
    std::vector<point> out;
    for (const EntRecord& e : OfKind(kEntPoint)) out.push_back(Copy(e.marker.p1));
    std::sort(out.begin(), out.end(), [](point a, point b) { return a.x < b.x; });
    return out;
  }
  static bool Has(const EntRecord& e, const std::string& name) {
    AtrRecord a{};
    return atr_findin(ActiveAddrSpace(), e.atrfirst, name, a);
  }
  // The section data of a placed entity.
  static SectionData Data(const EntRecord& e, const std::string& name = "~|SecLn0") {
    SectionData d;
    EntRecord copy = e;
    EXPECT_TRUE(SectionDataRead(copy, name, d));
    return d;
  }

  // Three 3D lines across the cut at y 10, 20 and 30 (the third only when
  // asked), a cut line along x 50 seen from +x, one section placed: the
  // lines' pierce points become markers at (995 + 10 k, 1000).
  void LinesAndSection(bool third) {
    Line(kEntLine3D, {40, 10, 5}, {60, 10, 5});
    Line(kEntLine3D, {40, 20, 5}, {60, 20, 5});
    cut = Line(kEntLine, {50, -10, 0}, {50, 60, 0});
    OpenSection();
    Click(50, 0);
    Click(60, 0);
    FnKey(1);
    Click(1000, 1000);
    if (third) Line(kEntLine3D, {40, 30, 5}, {60, 30, 5});
  }

  lgl_addr cut{-1, 0};
  std::vector<std::string> dialogs;
};

void ExpectPoints(const std::vector<point>& got, const std::vector<point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST_F(SectionUpdateTest, AMovedSectionIsRegeneratedWhereItLiesNow) {
  LinesAndSection(false);
  ExpectPoints(Markers(), {{995, 1000, 0}, {1005, 1000, 0}});
  // The section is moved by (500, 200) after it was made.
  for (EntRecord e : OfKind(kEntPoint)) {
    const point p = e.marker.p1, moved{p.x + 500, p.y + 200, 0};
    e.marker.p1 = moved;
    e.marker.p2 = moved;
    ASSERT_TRUE(ent_update(e));
  }
  // A view stored with the section that cannot be inverted is not taken.
  const mat4 zero{};
  AtrRecord r{};
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, "SnUmat0", &zero, sizeof zero));
  FnKey(kShiftF9);
  EXPECT_EQ(Prompts().back(), -1060);
  FnKey(1);
  EXPECT_EQ(Prompts().back(), -1058);
  Click(1505, 1200);
  const std::vector<point> now = Markers();
  ExpectPoints(now, {{1495, 1200, 0}, {1505, 1200, 0}});
  for (const EntRecord& e : OfKind(kEntPoint)) EXPECT_TRUE(Has(e, "~|SecLn0"));
  // The update menu's exit goes back to the section menu.
  Exit();
  EXPECT_EQ(Prompts().back(), -1045);
  Exit();
  Exit();
}

TEST_F(SectionUpdateTest, ASectionThatCannotBeFoundOrLiesOnALockedLayerIsLeftAlone) {
  Line(kEntLine3D, {40, 30, 5}, {60, 30, 5});
  LinesAndSection(false);
  const std::vector<EntRecord> markers = OfKind(kEntPoint);
  ASSERT_EQ(markers.size(), 3u);
  auto click = [&](const EntRecord& m) { Click(Copy(m.marker.p1).x, Copy(m.marker.p1).y); };
  auto notFound = [&] {
    const std::vector<int> shown = Errors();
    return std::count(shown.begin(), shown.end(), -1059);
  };
  auto data = [](const EntRecord& m, AtrRecord& a) {
    EXPECT_TRUE(atr_findin(ActiveAddrSpace(), m.atrfirst, "~|SecLn0", a));
    return AtrStructData(a);
  };
  const std::string before = Drawing();
  // A locked layer: nothing is deleted, -841 says why.
  lyr_lock(SavevarCurrentLayer(), true);
  FnKey(kShiftF9);
  FnKey(1);
  click(markers[0]);
  lyr_lock(SavevarCurrentLayer(), false);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Drawing(), before);

  // A value of the older layout (its link set) is renamed and not used.
  AtrRecord a{};
  std::vector<uint8_t> value = data(markers[0], a);
  const int32_t link[2] = {3, 64};
  std::memcpy(value.data() + 8, link, sizeof link);
  SetAtrStructData(a, value.data(), static_cast<int32_t>(value.size()));
  ASSERT_TRUE(atr_update(a));
  click(markers[0]);
  EXPECT_EQ(notFound(), 1);
  const EntRecord old = ReadEntity(markers[0].addr);
  EXPECT_TRUE(Has(old, kSecOldDataName));
  EXPECT_FALSE(Has(old, "~|SecLn0"));

  // A value cut short is not read past its end.
  value = data(markers[1], a);
  SetAtrStructData(a, value.data(), 100);
  ASSERT_TRUE(atr_update(a));
  click(markers[1]);
  EXPECT_EQ(notFound(), 2);

  // The cut line deleted: the section is not found either.
  EntRecord c = ReadEntity(cut);
  ASSERT_TRUE(ent_del(c));
  click(markers[2]);
  EXPECT_EQ(notFound(), 3);
  EXPECT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(OfKind(kEntPoint).size(), 3u);
  Exit();
  Exit();
  Exit();
}

TEST_F(SectionUpdateTest, EntitiesAreAddedToAndRemovedFromASection) {
  LinesAndSection(true);
  FnKey(kShiftF9);
  FnKey(3);  // add
  EXPECT_EQ(Prompts().back(), -1087);
  Click(1005, 1000);
  // All three lines: only the new one adds a cut.
  Click(30, 0);
  Click(70, 40);
  ExpectPoints(Markers(), {{985, 1000, 0}, {995, 1000, 0}, {1005, 1000, 0}});
  // The line at y 10 moves to y 12; a refresh of all three re-cuts the
  // two the section held before (the third is its own already).
  EntRecord moved;
  for (const EntRecord& e : OfKind(kEntLine3D))
    if (std::fabs(Copy(e.line.p1).y - 10) < 1e-9) moved = e;
  const point p1{40, 12, 5}, p2{60, 12, 5};
  moved.line.p1 = p1;
  moved.line.p2 = p2;
  ASSERT_TRUE(ent_update(moved));
  Exit();  // back to the update menu
  FnKey(4);  // refresh
  EXPECT_EQ(Prompts().back(), -1088);
  Click(995, 1000);
  Click(30, 0);
  Click(70, 40);
  ExpectPoints(Markers(), {{985, 1000, 0}, {995, 1000, 0}, {1003, 1000, 0}});
  Exit();
  FnKey(10);  // remove
  EXPECT_EQ(Prompts().back(), -1094);
  Click(1003, 1000);
  Click(30, 5);
  Click(70, 15);  // the line now at y 12 alone
  ExpectPoints(Markers(), {{985, 1000, 0}, {995, 1000, 0}});
  Exit();
  Exit();
  Exit();
  Exit();
}

TEST_F(SectionUpdateTest, ABackgroundOnlyRunPlacesTheModelBeyondTheCutAsPolygonsWithTheirVoids) {
  EntRecord slab = Slab({200, 0, 0}, {300, 50, 0}, 0, 20);
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  const point hv[4] = {{240, 20, 0}, {260, 20, 0}, {260, 30, 0}, {240, 30, 0}};
  hole.poly.nverts = 4;
  for (int i = 0; i < 4; ++i) {
    SetPolyVert(hole, i, hv[i]);
    hole.poly.edgeflags[i] = 1;
  }
  ASSERT_TRUE(void_add(slab, hole));
  Line(kEntLine, {50, -10, 0}, {50, 60, 0});
  const size_t before = OfKind(kEntPolygon).size();
  OpenSection();
  Click(50, 0);
  Click(60, 0);
  FnKey(2);
  EXPECT_EQ(Prompts().back(), -1036);
  Click(5000, 5000);
  std::vector<EntRecord> placed;
  for (const EntRecord& e : OfKind(kEntPolygon))
    if (e.kind == kEntPolygon) placed.push_back(e);
  ASSERT_GT(placed.size(), before);
  // The bottom face keeps its void; everything lies at the same offset
  // from the model, in model coordinates (z kept).
  int withVoid = 0;
  double minZ = 1e9, maxZ = -1e9;
  for (const EntRecord& e : placed) {
    if (!isnil(Copy(e.poly.voidfirst))) ++withVoid;
    for (const point& p : Vertices(e)) minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  EXPECT_GE(withVoid, 1);
  EXPECT_NEAR(minZ, 0, 1e-6);
  EXPECT_NEAR(maxZ, 20, 1e-6);
  Exit();
  Exit();
}

TEST_F(SectionUpdateTest, TheBackgroundViewShowsTheVisibleOutlineBeyondTheCut) {
  StoreSettings([](SectnParms& p) { p.Background = 1; });
  // A box wholly beyond the cut, and a slab across it whose far end lies
  // behind its own cut face.
  Slab({200, 0, 0}, {300, 50, 0}, 0, 20);
  Slab({0, 100, 0}, {100, 150, 0}, 0, 20);
  Line(kEntLine, {50, -10, 0}, {50, 160, 0});
  const int32_t layers = numlayer();
  OpenSection();
  Click(50, 0);
  Click(60, 0);
  FnKey(1);
  Click(1000, 1000);
  EXPECT_EQ(numlayer(), layers);  // the temporary layer is gone
  EXPECT_EQ(Prompts().back(), -1045);

  std::vector<std::pair<point, point>> background;
  for (const EntRecord& e : OfKind(kEntLine)) {
    if (!Has(e, "~|SecLn0")) continue;
    if (!Data(e).backgroundEntity) continue;
    background.emplace_back(Copy(e.line.p1), Copy(e.line.p2));
  }
  // The box: a rectangle 50 wide and 20 high, section x from -50 to 0 at
  // the section's offset; the slab's far end adds nothing.
  const std::vector<EntRecord> faces = OfKind(kEntPolyline);
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_GE(background.size(), 4u);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const auto& [a, b] : background) {
    x0 = std::min({x0, a.x, b.x}), x1 = std::max({x1, a.x, b.x});
    y0 = std::min({y0, a.y, b.y}), y1 = std::max({y1, a.y, b.y});
  }
  EXPECT_NEAR(x1 - x0, 50, 1e-6);
  EXPECT_NEAR(y1 - y0, 20, 1e-6);
  // The cut face spans section x -150..-100: the box lies 100 to its right.
  double fx0 = 1e9;
  for (const PvertRecord& v : polyvert_readchain(ActiveAddrSpace(), Copy(faces[0].pline.vfirst)))
    fx0 = std::min(fx0, Copy(v.pnt).x);
  EXPECT_NEAR(x0 - fx0, 100, 1e-6);
  Exit();
  Exit();
}

TEST_F(SectionUpdateTest, ARegeneratedBackgroundComesBackOnceAndTheUpdateMenuWithIt) {
  StoreSettings([](SectnParms& p) { p.Background = 1; });
  Slab({200, 0, 0}, {300, 50, 0}, 0, 20);
  Slab({0, 100, 0}, {100, 150, 0}, 0, 20);
  Line(kEntLine, {50, -10, 0}, {50, 160, 0});
  const int32_t layers = numlayer();
  OpenSection();
  Click(50, 0);
  Click(60, 0);
  FnKey(1);
  Click(1000, 1000);
  auto background = [&] {
    std::vector<EntRecord> out;
    for (const EntRecord& e : OfKind(kEntLine))
      if (Has(e, "~|SecLn0") && Data(e).backgroundEntity) out.push_back(e);
    return out;
  };
  const std::vector<EntRecord> first = background();
  ASSERT_FALSE(first.empty());
  const point a = Copy(first[0].line.p1), b = Copy(first[0].line.p2);

  FnKey(kShiftF9);
  FnKey(1);
  Click((a.x + b.x) / 2, (a.y + b.y) / 2);
  // The state as it was before the background step is back: the update
  // menu, regenerating; nothing of it went to a file.
  EXPECT_EQ(Prompts().back(), -1058);
  EXPECT_FALSE(std::filesystem::exists(SectionTempPath(kSectLFile)));
  EXPECT_EQ(background().size(), first.size());
  EXPECT_EQ(numlayer(), layers);
  Exit();
  EXPECT_EQ(Prompts().back(), -1045);
  Exit();
  Exit();
}

// The cleaning of a background line against what the cut shows.
TEST(SectionBackgroundClean, PartsOnCutLinesOrInsideCutFacesAreTakenOut) {
  SectionCutShapes cut;
  cut.lines = {{{0, 0, 0}, {10, 0, 0}}};
  cut.faces = {{{20, -5, 0}, {30, -5, 0}, {30, 5, 0}, {20, 5, 0}}};
  struct Case {
    point a, b;
    std::vector<std::pair<double, double>> pieces;
  } cases[] = {
      {{2, 0.3, 0}, {8, 0.3, 0}, {}},                        // within reach of the cut line: gone
      {{-10, 0.1, 0}, {5, 0.1, 0}, {{0, 10.0 / 15}}},        // shortened at its end
      {{-10, 0, 0}, {40, 0, 0}, {{0, 0.2}, {0.4, 0.6}, {0.8, 1}}},  // split by the line and the face
      {{0, 3, 0}, {10, 3, 0}, {{0, 1}}},                      // beside the line: kept
      {{25, -10, 0}, {25, 10, 0}, {{0, 0.25}, {0.75, 1}}},   // across the face
  };
  for (const Case& c : cases) {
    const auto got = SectionBgVisiblePieces(c.a, c.b, cut);
    ASSERT_EQ(got.size(), c.pieces.size()) << c.a.x << "," << c.a.y;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.pieces[i].first, 1e-9);
      EXPECT_NEAR(got[i].second, c.pieces[i].second, 1e-9);
    }
  }
}

}  // namespace
}  // namespace krvn::test

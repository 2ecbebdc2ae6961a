// The section command (menu 1127) as a user reaches it: Shift+F8 of the
// root opens the 3D edit menu, whose Shift+F7 starts the section; the cut
// line and the viewing side are picked, F1 cuts, a click places.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/selection_sets.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "processing3d/section/section_command.h"
#include "processing3d/section/section_numbers.h"
#include "processing3d/section/section_place.h"
#include "processing3d/section/section_run.h"
#include "processing3d/section/section_settings.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kShiftF7 = 17;
constexpr int32_t kMenuEdit3DNumber = 1063;

class SectionCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    std::filesystem::remove(platform::ToNativePath(SectionIniPath()));
    setMessageTexts("KrvnWin3.Msg", {{1036, "Place"}, {1038, "Pick the cut line"}, {1039, "No cut line"},
                                     {1045, "Section menu"}, {1048, "Side"}, {1056, "Nothing found"}});
    setMessageTexts("KrvnWin.Msg", {{4695, "Locked"}});
  }

  // From the root, or from the 3D edit menu a section ended in.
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
  lgl_addr Slab(point a, point b, double z, double height) {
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
    return Add(e);
  }
  lgl_addr Line(int32_t kind, point a, point b) {
    EntRecord e;
    EntInitDefault(e, kind, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    return Add(e);
  }

  lgl_addr Polyline(std::initializer_list<point> pts) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (const point p : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = 0;
    return Add(e);
  }
  // The section settings as the drawing will hand them to the command.
  static void StoreSettings(const std::function<void(SectnParms&)>& change) {
    SectionSettings set;
    SectionSettingsLoad(set);
    SectnParms p = set.parms;
    change(p);
    set.parms = p;
    ASSERT_TRUE(SectionSettingsStore(set));
  }

  static std::vector<uint8_t> Header(const char* name, int32_t size) {
    std::vector<uint8_t> b(static_cast<size_t>(size));
    if (!Get_AtrStruct(SavevarHeaderAtrFirst(), name, b.data(), size)) b.clear();
    return b;
  }
  // The length byte of a structure attribute of the header; -1 when none.
  static int HeaderLength(const char* name) {
    AtrRecord a{};
    if (!atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, a)) return -1;
    uint8_t value[256];
    std::memcpy(value, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, value), sizeof value);
    return value[0];
  }
  static SectnParms Parms() {
    SectnParms p{};
    const std::vector<uint8_t> b = Header(kSectnParmsAttribute, 187);
    if (b.size() == sizeof p) std::memcpy(&p, b.data(), sizeof p);
    return p;
  }
  static std::vector<uint8_t> EntityData(const EntRecord& e, const std::string& name, int32_t size) {
    std::vector<uint8_t> b(static_cast<size_t>(size));
    if (!atr_getstruct(ActiveAddrSpace(), e.atrfirst, name, size, b.data())) b.clear();
    return b;
  }
  static std::string IniText(const char* key) {
    return TKVIniFile(SectionIniPath()).ReadString(kSectionIniSection, key, "<none>");
  }
  bool Showed(std::vector<int> numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
  }

  // The model of the acceptance case: a slab over (0,0)-(100,50), 20 high,
  // and a cut line across it at x 50, seen from the side of +x.
  lgl_addr SlabAndCutLine() {
    Slab({0, 0, 0}, {100, 50, 0}, 0, 20);
    const lgl_addr cut = Line(kEntLine, {50, -10, 0}, {50, 60, 0});
    OpenSection();
    Click(50, 25);
    Click(60, 25);
    return cut;
  }
};

TEST_F(SectionCommandTest, ANewDrawingFillsItsSectionFileAndKeepsTheSettingsItself) {
  OpenSection();
  ASSERT_TRUE(StateOnStack(kMenuSection));
  const std::vector<uint8_t> b = Header(kSectnParmsAttribute, 187);
  ASSERT_EQ(b.size(), 187u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[28], 5);
  EXPECT_EQ(b[39], 0xFF);
  EXPECT_EQ(b[40], 0xFF);
  EXPECT_EQ(b[80], 24);
  EXPECT_EQ(HeaderLength(kSecHtchPrmAttribute), 63);
  EXPECT_EQ(IniText("ArrowSize"), "640.0");
  EXPECT_EQ(IniText("Zmin"), "-3840.0");
  EXPECT_EQ(IniText("SectLineBulgeDivs"), "24");
  EXPECT_EQ(IniText("DrawFoldLines"), "Y");
  EXPECT_EQ(IniText("Unfold"), "N");
  EXPECT_EQ(IniText("PointCircRadius"), "1.0");
  EXPECT_EQ(IniText("HatchPattern"), "<none>");
  EXPECT_EQ(TKVIniFile(SectionIniPath()).ReadSection(kSectionIniSection).size(), 32u);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuSection));

  // The next start reads the drawing's record, not the file; a record of
  // another length is not taken.
  SectnParms p = Parms();
  p.SectionColour = 9;
  AtrRecord r{};
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kSectnParmsAttribute, &p, sizeof p));
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kSecHtchPrmAttribute, "short", 5));
  OpenSection();
  Exit();
  EXPECT_EQ(Copy(Parms().SectionColour), 9);
  EXPECT_EQ(HeaderLength(kSecHtchPrmAttribute), 63);
}

TEST_F(SectionCommandTest, OnlyALeadingCapitalYIsYesAndUnusableValuesArePutRight) {
  TKVIniFile ini(SectionIniPath());
  ini.WriteString(kSectionIniSection, "AddArrows", "yes");
  ini.WriteString(kSectionIniSection, "LimitZ", "Yes");
  OpenSection();
  Exit();
  EXPECT_EQ(Copy(Parms().AddArrows), 0);
  EXPECT_EQ(Copy(Parms().LimitZ), 1);

  SectnParms p = Parms();
  p.PointType = 0;
  p.ArrowSize = 0;
  p.SymbolSize = -2;
  p.Unfold = 7;
  AtrRecord r{};
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kSectnParmsAttribute, &p, sizeof p));
  // Choosing a cut line and its side stores the settings the command used.
  Line(kEntLine, {50, -10, 0}, {50, 60, 0});
  OpenSection();
  Click(50, 25);
  Click(60, 25);
  Exit();
  const SectnParms q = Parms();
  EXPECT_EQ(Copy(q.PointType), 5);
  EXPECT_DOUBLE_EQ(Copy(q.ArrowSize), 640);
  EXPECT_DOUBLE_EQ(Copy(q.SymbolSize), 1.0);
  EXPECT_EQ(Copy(q.Unfold), 0);  // a line cut line is never unfolded
}

TEST_F(SectionCommandTest, ASlabCutAcrossIsPlacedAsOneClosedFaceAndUndoneAsOneStep) {
  const lgl_addr cut = SlabAndCutLine();
  EXPECT_NEAR(Copy(Parms().Direction), 0, 1e-12);
  const std::string before = Drawing();
  FnKey(1);
  // A locked target layer takes nothing.
  lyr_lock(SavevarCurrentLayer(), true);
  Click(1000, 1000);
  EXPECT_TRUE(Showed(Errors(), 4695));
  EXPECT_TRUE(OfKind(kEntPolyline).empty());
  lyr_lock(SavevarCurrentLayer(), false);
  Click(1000, 1000);

  const std::vector<EntRecord> faces = OfKind(kEntPolyline);
  ASSERT_EQ(faces.size(), 1u);
  const EntRecord face = faces[0];
  EXPECT_EQ(Copy(face.pline.closed), 1);
  EXPECT_EQ(Copy(face.color), 1);
  const lgl_addr first = face.pline.vfirst;
  const std::vector<PvertRecord> v = polyvert_readchain(ActiveAddrSpace(), first);
  ASSERT_EQ(v.size(), 4u);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const PvertRecord& q : v) {
    const point p = q.pnt;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  EXPECT_NEAR(x0, 975, 1e-9);
  EXPECT_NEAR(x1, 1025, 1e-9);
  EXPECT_NEAR(y0, 990, 1e-9);
  EXPECT_NEAR(y1, 1010, 1e-9);
  EXPECT_EQ(EntityData(face, "~|SecLn0", kSecLnSize).size(), static_cast<size_t>(kSecLnSize));

  const std::vector<uint8_t> num = EntityData(ReadEntity(cut), kSectionNumAttribute, kSectionNumSize);
  ASSERT_EQ(num.size(), static_cast<size_t>(kSectionNumSize));
  SectionNumData d;
  DecodeSectionNum(num.data(), d);
  EXPECT_EQ(d.number, 0);
  EXPECT_EQ(Copy(Parms().SectionNumber), 1);
  EXPECT_EQ(Header("SnVmat0", 128).size(), 128u);
  EXPECT_EQ(Header("SnHtch0", 63).size(), 63u);

  undo->UndoStep();
  EXPECT_TRUE(OfKind(kEntPolyline).empty());
  EXPECT_EQ(Drawing(), before);
  Exit();
}

TEST_F(SectionCommandTest, ALinePiercingTheCutIsPlacedAsTheChosenPointEntity) {
  TKVIniFile(SectionIniPath()).WriteString(kSectionIniSection, "PointType", "2");
  TKVIniFile(SectionIniPath()).WriteString(kSectionIniSection, "PointCircRadius", "3.5");
  Line(kEntLine3D, {40, 25, 5}, {60, 25, 5});
  Line(kEntLine, {50, -10, 0}, {50, 60, 0});
  OpenSection();
  Click(50, 10);
  Click(60, 10);
  FnKey(1);
  Click(1000, 1000);
  const std::vector<EntRecord> circles = OfKind(kEntCircle);
  ASSERT_EQ(circles.size(), 1u);
  const EntCircle c = circles[0].circle;
  EXPECT_NEAR(c.centre.x, 1000, 1e-9);
  EXPECT_NEAR(c.centre.y, 1000, 1e-9);
  EXPECT_DOUBLE_EQ(c.radius, 3.5);
  EXPECT_NEAR(c.endang - c.startang, 2 * std::acos(-1.0), 1e-12);
  Exit();
}

TEST_F(SectionCommandTest, ARunNeedsACutLineAndSaysWhenItFindsNothing) {
  // Exit right after the start ends the command.
  OpenSection();
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuSection));

  Slab({0, 0, 0}, {100, 50, 0}, 0, 20);
  Line(kEntLine, {500, -10, 0}, {500, 60, 0});
  OpenSection();
  Click(500, 25);
  Click(510, 25);
  FnKey(1);
  EXPECT_EQ(Prompts().back(), -1056);
  EXPECT_TRUE(OfKind(kEntPolyline).empty());
  // F3 chooses another cut line; its exit returns to the menu.
  FnKey(3);
  EXPECT_EQ(Prompts().back(), -1038);
  Exit();
  EXPECT_EQ(Prompts().back(), -1045);
  // Without a cut line F1 asks for one.
  ssClear(14);
  FnKey(1);
  EXPECT_TRUE(Showed(Errors(), -1039));
  EXPECT_EQ(Prompts().back(), -1038);
  Exit();
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuSection));
}

TEST_F(SectionCommandTest, EveryModelEntityKeepsAStampOfItsOwn) {
  Line(kEntLine3D, {40, 10, 5}, {60, 10, 5});
  Line(kEntLine3D, {40, 20, 5}, {60, 20, 5});
  Line(kEntLine3D, {40, 30, 5}, {60, 30, 5});
  Line(kEntLine, {50, -10, 0}, {50, 60, 0});
  OpenSection();
  Click(50, 0);
  Click(60, 0);
  FnKey(1);
  std::vector<double> stamps;
  for (const EntRecord& e : OfKind(kEntLine3D)) {
    AtrRecord a{};
    ASSERT_TRUE(atr_find(e.atrfirst, kSecEntIdAttribute, a));
    const double stamp = a.value.realVal;
    stamps.push_back(stamp);
  }
  ASSERT_EQ(stamps.size(), 3u);
  for (size_t i = 0; i < stamps.size(); ++i)
    for (size_t j = i + 1; j < stamps.size(); ++j) EXPECT_FALSE(SectionStampsEqual(stamps[i], stamps[j]));
  // A second run keeps them.
  Exit();
  FnKey(1);
  std::vector<double> again;
  for (const EntRecord& e : OfKind(kEntLine3D)) {
    AtrRecord a{};
    ASSERT_TRUE(atr_find(e.atrfirst, kSecEntIdAttribute, a));
    const double stamp = a.value.realVal;
    again.push_back(stamp);
  }
  EXPECT_EQ(again, stamps);
  Exit();
  Exit();
}

TEST_F(SectionCommandTest, SymbolArrowsComeFromTheirFileScaledInPlanAndAreReplacedWhenTheSideChanges) {
  // An arrow drawn once as a symbol of its own and kept in a symbol file;
  // the drawing itself does not hold it.
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec sym;
  sym_mustget(sym, at);
  SetSymName(sym, "ARROWDEF");
  sym_update(sym);
  {
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = point{0, 0, 0};
    line.line.p2 = point{4, 0, 0};
    lgl_addr first = sym.entfirst, last = sym.entlast, added;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), line, StateRec.props, SavevarCurrentLayer(), added, count, nullptr, nullptr,
                               false, last, first, true));
    sym.entfirst = first;
    sym.entlast = last;
    sym_update(sym);
  }
  const std::string file = (std::filesystem::path(platform::ToNativePath(SectionIniPath())).parent_path() /
                            "ARROWDEF.ksf").string();
  ASSERT_EQ(SaveSymbolFile(sym, file, false), kSymFileOk);
  sym_delete(sym);
  StoreSettings([&](SectnParms& p) {
    p.AddArrows = 1;
    p.SymbolArrows = 1;
    p.SymbolSize = 2.5;
    std::memset(p.ArrowSymbolFile, 0, sizeof p.ArrowSymbolFile);
    p.ArrowSymbolFile[0] = static_cast<uint8_t>(file.size());
    std::memcpy(p.ArrowSymbolFile + 1, file.data(), file.size());
  });
  ASSERT_LE(file.size(), 81u);

  Slab({0, 0, 0}, {100, 50, 0}, 0, 20);
  Line(kEntLine, {50, -10, 0}, {50, 60, 0});
  OpenSection();
  Click(50, 25);
  Click(60, 25);
  SymRec loaded;
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), kSectionArrowSymbol, loaded));
  auto arrows = [] {
    std::vector<EntRecord> out = OfKind(kEntSymbol);
    EXPECT_EQ(out.size(), 2u);
    return out;
  };
  std::vector<EntRecord> placed = arrows();
  for (const EntRecord& a : placed) {
    EXPECT_TRUE(SymbolNameMatch(Copy(a.sym.symname).str(), kSectionArrowSymbol));
    EXPECT_EQ(EntityData(a, "~|Sectn0", 8).size(), 8u);
    const mat4 m = a.matrix;
    point scales;
    mat_scales(m, scales);
    EXPECT_NEAR(scales.x, 2.5, 1e-9);
    EXPECT_NEAR(scales.y, 2.5, 1e-9);
    EXPECT_NEAR(scales.z, 1, 1e-9);
  }
  point o0, o1;
  mat_gettran(mat4{placed[0].matrix}, o0);
  mat_gettran(mat4{placed[1].matrix}, o1);
  EXPECT_NEAR(o0.x, 50, 1e-9);
  EXPECT_NEAR(std::min(o0.y, o1.y), -10, 1e-9);
  EXPECT_NEAR(std::max(o0.y, o1.y), 60, 1e-9);
  // Seen from the other side: the same section's arrows, turned round.
  FnKey(4);
  FnKey(3);
  placed = arrows();
  const mat4 turned = placed[0].matrix;
  EXPECT_NEAR(turned.m[0][0], -2.5, 1e-9);
  Exit();
}

TEST_F(SectionCommandTest, FoldLinesOvershootByTheirLengthOrByTheirLineParameter) {
  TKVIniFile ini(SectionIniPath());
  ini.WriteString(kSectionIniSection, "Unfold", "Y");
  ini.WriteString(kSectionIniSection, "FoldLines Overshoot", "5");
  Slab({0, 0, 0}, {100, 50, 0}, 0, 20);
  Polyline({{50, -10, 0}, {50, 25, 0}, {120, 25, 0}});
  OpenSection();
  Click(50, 10);
  Click(60, 10);
  struct Case {
    bool shown;
    point at;
  } cases[] = {{false, {1000, 1000, 0}}, {true, {3000, 1000, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    SetSavevarOvershootsShown(c.shown);
    FnKey(1);
    Click(c.at.x, c.at.y);
    std::vector<EntRecord> folds;
    for (const EntRecord& e : OfKind(kEntLine))
      if (Copy(e.ltype) == 3 && Copy(e.line.p1).x > c.at.x - 1000 && Copy(e.line.p1).x < c.at.x + 1000)
        folds.push_back(e);
    ASSERT_EQ(folds.size(), 1u);
    const point a = Copy(folds[0].line.p1), b = Copy(folds[0].line.p2);
    const double height = 20;  // the section's extents in y
    EXPECT_NEAR(std::fabs(b.y - a.y), c.shown ? height : height + 10, 1e-9);
    EXPECT_DOUBLE_EQ(Copy(folds[0].overshoot), c.shown ? 5.0 : Copy(StateRec.props.overshoot));
  }
  Exit();
}

TEST_F(SectionCommandTest, TheProposedLayerNameCountsUpAndGivesUpWhenNoneIsFree) {
  setMessageTexts("KrvnWin.Msg", {{4589, "AB"}, {4590, "D"}, {4591, "SECT"}});
  EXPECT_EQ(SectionProposedLayerName(), "SECTAB-AB");
  ASSERT_TRUE(lyr_create("SECTAB-AB"));
  ASSERT_TRUE(lyr_create("SECTAB-AC"));
  EXPECT_EQ(SectionProposedLayerName(), "SECTAB-AD");
  ASSERT_TRUE(lyr_create("SECTAB-AD"));
  EXPECT_EQ(SectionProposedLayerName(), "");
}

}  // namespace
}  // namespace krvn::test

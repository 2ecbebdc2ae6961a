// The triangulation (menu 1120) and the terrain edits (menus 1124 and 1122),
// reached as a user reaches them: the polygon menu's F10, Shift+F1 and
// Shift+F3. Entities are selected by an area of two clicks (F3 of the
// selection), as a user draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "display/display_hooks.h"
#include "platform/paths.h"
#include "processing3d/site/points_file.h"
#include "processing3d/site/terrain_edit.h"
#include "processing3d/site/tin_builder.h"
#include "processing3d/site/tin_command.h"
#include "processing3d/site/tin_params.h"
#include "processing3d/support_settings.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kPolyF10 = 10;
constexpr int32_t kPolyShiftF1 = 11;
constexpr int32_t kPolyShiftF3 = 13;

class TinCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    InstallDisplayHooks();  // the area walks of the selections
    setMessageTexts("KrvnWin3.Msg", {{1235, "KrvnTools.ini"}});
    SetSavevarUnitSystem(0);
  }
  void TearDown() override {
    SetTinDialogRunner(nullptr);
    SetPointsDialogRunner(nullptr);
    ModellingTest::TearDown();
  }

  lgl_addr PointAt(point p) {
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e.addr;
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
  static std::vector<point> PointEntities() {
    std::vector<point> out;
    for (const EntRecord& e : Stored()) {
      if (Copy(e.kind) != kEntPoint) continue;
      point p{};
      std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1),
                  sizeof p);
      out.push_back(p);
    }
    return out;
  }
  // F3 of the selection, then the area's two corners.
  void SelectArea(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
  static TinParams Params() {
    TinParams p{};
    LoadTinParams(p);
    return p;
  }
  static bool HasCorner(const EntRecord& e, double x, double y) {
    for (const point& v : Vertices(e))
      if (std::fabs(v.x - x) < 1e-9 && std::fabs(v.y - y) < 1e-9) return true;
    return false;
  }
};

TEST_F(TinCommandTest, F10TriangulatesTheSelectedPointsAsOneUndoStep) {
  // The command surface is 400 x 300 units.
  for (point p : {point{100, 50, 1}, point{300, 50, 2}, point{300, 250, 3}, point{100, 250, 4}, point{200, 160, 9}})
    PointAt(p);
  OpenPolygons(kPolyF10);
  ASSERT_TRUE(StateOnStack(kMenuTin));
  const std::string before = Model();
  SelectArea({50, 20, 0}, {350, 280, 0});
  const std::vector<EntRecord> tris = OfKind(kEntPolygon);
  ASSERT_EQ(tris.size(), 4u) << "a square around a centre point";
  for (const EntRecord& t : tris) {
    EXPECT_EQ(Copy(t.poly.nverts), 3);
    EXPECT_EQ(Orientation(t), 1) << "counter-clockwise";
    EXPECT_TRUE(HasCorner(t, 200, 160));
  }
  EXPECT_TRUE(StateOnStack(kMenuTin)) << "ready for the next selection";
  const std::string after = Model();
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuTin));
  ExpectModelUndoRedo(before, after);
}

TEST_F(TinCommandTest, ANewDrawingTakesTheFileDefaultsAndClampsTheColourCount) {
  struct Case {
    int32_t units;
    double dup, div;
  } cases[] = {{0, 1, 1152}, {3, 1 / 0.79375, 1000 / 0.79375}, {9, 1 / 0.79375, 1000 / 0.79375}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    SetSavevarUnitSystem(c.units);
    std::filesystem::remove(platform::ToNativePath(SupportSettingsPath()));
    TinParams p{};
    LoadTinDefaults(p);
    EXPECT_DOUBLE_EQ(Copy(p.DupMissDist), c.dup);
    EXPECT_DOUBLE_EQ(Copy(p.DivSize), c.div);
    EXPECT_DOUBLE_EQ(Copy(p.SliceSize), c.div);
    EXPECT_EQ(Copy(p.EdgeFactor), 15);
    EXPECT_EQ(Copy(p.NumDivs), 4);
    EXPECT_EQ(Copy(p.NumSliceClrs), 8);
    EXPECT_EQ(Copy(p.SliceColours[15]), 16);
    const TKVIniFile ini(SupportSettingsPath());
    EXPECT_EQ(ini.ReadSection(kTinSection).size(), 24u);
    if (c.units == 0) {
      EXPECT_NE(ini.ReadString(kTinSection, "DivSize", "").find("1.15200000000000E+0003"), std::string::npos);
    }
  }
  for (auto [text, count] : {std::pair{"0", 1}, std::pair{"40", 16}, std::pair{"-3", 1}, std::pair{"5", 5}}) {
    TKVIniFile(SupportSettingsPath()).WriteString(kTinSection, "NumSliceClrs", text);
    TinParams p{};
    LoadTinDefaults(p);
    EXPECT_EQ(Copy(p.NumSliceClrs), count) << text;
  }
  // A record of another length is not the settings: the defaults replace it.
  AtrRecord other{};
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(other, kTinAttribute, "short", 5));
  uint8_t b[76] = {};
  OpenPolygons(kPolyF10);
  ASSERT_TRUE(Get_AtrStruct(SavevarHeaderAtrFirst(), kTinAttribute, b, 76));
  TinParams stored{};
  std::memcpy(&stored, b, sizeof stored);
  EXPECT_EQ(Copy(stored.EdgeFactor), 15);
}

TEST_F(TinCommandTest, F8RunsTheDialogAndStoresTheRecordEvenWhenItIsCancelled) {
  static int runs = 0;
  runs = 0;
  SetTinDialogRunner([](TinParams& p) {
    ++runs;
    p.EdgeFactor = 40;  // as the apply button writes
    return false;
  });
  OpenPolygons(kPolyF10);
  FnKey(8);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Copy(Params().EdgeFactor), 40);
  EXPECT_TRUE(StateOnStack(kMenuTin));
}

TEST_F(TinCommandTest, ColourBandsSplitATriangleAtTheBandLevels) {
  TinParams p = Params();
  p.ColourSliceOn = 1;
  p.SliceBase = 0;
  p.SliceSize = 1;
  p.NumSliceClrs = 4;
  p.AutoCalc = 0;
  for (int i = 0; i < 16; ++i) p.SliceColours[i] = static_cast<uint8_t>(i + 1);
  const point tri[3] = {{0, 0, 2.5}, {10, 0, 2.5}, {0, 10, 3.5}};
  ColourSliceTriangle(tri, TinRunFrom(p));
  std::set<int32_t> colours;
  for (const EntRecord& e : OfKind(kEntPolygon)) {
    const int32_t colour = Copy(e.color);
    colours.insert(colour);
    for (const point& v : Vertices(e)) {
      if (colour == 3) {
        EXPECT_LE(v.z, 3 + 1e-12);
      }
      if (colour == 4) {
        EXPECT_GE(v.z, 3 - 1e-12);
      }
    }
  }
  EXPECT_EQ(colours, (std::set<int32_t>{3, 4}));
  EXPECT_EQ(OfKind(kEntPolygon).size(), 3u) << "the lower piece has four corners: two triangles";

  // A triangle within one band keeps its corners, in that band's colour.
  const point flat[3] = {{0, 0, 5.2}, {10, 0, 5.4}, {0, 10, 5.3}};
  const size_t had = OfKind(kEntPolygon).size();
  ColourSliceTriangle(flat, TinRunFrom(p));
  const std::vector<EntRecord> now = OfKind(kEntPolygon);
  ASSERT_EQ(now.size(), had + 1);
  EXPECT_EQ(Copy(now.back().color), 2) << "band 5 wraps round to the second colour";
}

TEST_F(TinCommandTest, GatheringDividesArcsAndCurvesAsTheDivisionSettingSays) {
  // A half circle of radius 100 from (0, 0) to (200, 0) at top elevation 7.
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (auto [p, bulge] : {std::pair{point{0, 0, 0}, 1.0}, std::pair{point{200, 0, 0}, 0.0}}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = p;
    v.bulge = bulge;
    v.shape = bulge != 0 ? kPvertArc : kPvertStraight;
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  pl.pline.z2 = 7;
  ASSERT_TRUE(ent_add2lyr(pl, StateRec.props, SavevarCurrentLayer()));
  // A curve of four points and one of two.
  EntRecord cv;
  EntInitDefault(cv, kEntSpline, 0);
  const point cp[4] = {{0, 500, 0}, {100, 520, 0}, {200, 480, 0}, {300, 500, 0}};
  std::memcpy(reinterpret_cast<uint8_t*>(&cv) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts), cp, sizeof cp);
  cv.spline.npts = 4;
  cv.spline.endmode = 0;
  cv.spline.divs = 10;
  cv.spline.tension = 1;
  ASSERT_TRUE(ent_add2lyr(cv, StateRec.props, SavevarCurrentLayer()));
  EntRecord two = cv;
  two.spline.npts = 2;
  ASSERT_TRUE(ent_add2lyr(two, StateRec.props, SavevarCurrentLayer()));

  struct Case {
    uint8_t flag;
    int32_t numDivs;
    double divSize;
    size_t arcPoints, curvePoints;
  } cases[] = {
      {0, 4, 30, 0, 4},        // nodes only
      {2, 4, 30, 3, 1 + 12},   // 3 per arc, 4 per span
      {3, 4, 30, 10, 0},       // 314.16 / 30 + 0.49 rounds to 11 steps
      {1, 4, 30, 3, 1 + 30},   // 10 divisions per span; the arc by the drawing's divisions
      {2, 0, 30, 0, 1 + 3},    // no divisions: one step per span
  };
  SetSvSegCount(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    TinRunSettings s;
    s.DivFlag = c.flag;
    s.NumDivs = c.numDivs;
    s.DivSize = c.divSize;
    ModeRecord m;
    mode_init1(m);
    std::vector<TinPoint> pts;
    TinCorner r;
    GatherTinPoints(m, s, pts, r);
    size_t arc = 0, curve = 0, twoPoint = 0;
    for (const TinPoint& p : pts) {
      if (p.y < 250) {
        EXPECT_EQ(p.z, 7) << "at the top elevation";
        if (std::hypot(p.x - 100, p.y) > 99.999 && p.x > 1e-6 && p.x < 200 - 1e-6) ++arc;
      } else {
        ++curve;
      }
    }
    (void)twoPoint;
    EXPECT_EQ(arc, c.arcPoints);
    if (c.flag != 3) {
      EXPECT_EQ(curve, c.curvePoints + 2) << "the two-point curve gives its points only";
    }
    EXPECT_DOUBLE_EQ(r.x, 300);
    if (c.flag == 0) {
      EXPECT_DOUBLE_EQ(r.y, 520);
    } else {
      EXPECT_GE(r.y, 520) << "the sampled curve may rise above its points";
    }
  }
}

TEST_F(TinCommandTest, ShiftF5ThinsOutDuplicatePointsKeepingTheHigher) {
  TinParams p = Params();
  p.DupMissDist = 1;
  ASSERT_TRUE(StoreTinParams(p));
  PointAt({100, 100, 1});
  PointAt({100.5, 100, 5});
  PointAt({200, 100, 3});
  PointAt({201, 100, 3});  // exactly the distance apart: the earlier stays
  OpenPolygons(kPolyF10);
  FnKey(15);
  SelectArea({50, 50, 0}, {250, 150, 0});
  const std::vector<point> left = PointEntities();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].z + left[1].z, 8);
  EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](point q) { return q.x == 200; }));

  // F8: the distance, stored at once.
  FnKey(8);
  TypeInField("2");
  EXPECT_GT(Copy(Params().DupMissDist), 1);
  Exit();
  EXPECT_TRUE(StateOnStack(kMenuTin));
}

TEST_F(TinCommandTest, ShiftF7ImportsThePointsOfAFile) {
  static std::string file;
  file = programDirNative() + "/survey.txt";
  {
    std::ofstream f(file);
    f << "E N H\n1 2 3\n4 5 6\nbad line\n7 8";
  }
  static bool confirm = true;
  SetPointsDialogRunner([](PointsFileParams& p, std::string& name) {
    p = PointsFileParams{};
    p.UnitSize = 10;
    name = file;
    return confirm;
  });
  OpenPolygons(kPolyF10);
  confirm = false;
  FnKey(17);
  EXPECT_TRUE(PointEntities().empty()) << "cancelled";
  confirm = true;
  FnKey(17);
  const std::vector<point> pts = PointEntities();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_DOUBLE_EQ(pts[1].x, 40);
  EXPECT_DOUBLE_EQ(pts[1].z, 60);
  EXPECT_TRUE(StateOnStack(kMenuTin));
}

// A survey of 300 points cut short: the points before the cut come in,
// and the error line names the lost line where the file was cut; the file
// is left as it was.
TEST_F(TinCommandTest, ShiftF7NamesTheLinesOfAPointsFileThatCouldNotBeRead) {
  static std::string file;
  file = programDirNative() + "/survey.txt";
  std::string whole;
  for (int i = 0; i < 300; ++i)
    whole += std::to_string(1000 + i) + ".25 " + std::to_string(2000 + i) + ".5 " + std::to_string(i) + ".75\r\n";
  const std::string cut = whole.substr(0, whole.size() / 2);
  ASSERT_NE(cut.back(), '\n') << "the cut falls inside a line";
  std::ofstream(file, std::ios::binary) << cut;
  SetPointsDialogRunner([](PointsFileParams& p, std::string& name) {
    p = PointsFileParams{};
    p.UnitSize = 1;
    name = file;
    return true;
  });
  OpenPolygons(kPolyF10);
  FnKey(17);
  const size_t full = static_cast<size_t>(std::count(cut.begin(), cut.end(), '\n'));
  EXPECT_EQ(PointEntities().size(), full);
  const std::string line = sink.line(platform::Panel::Error);
  EXPECT_EQ(line, msg_get(kMsgPointsLinesLost) + "1" + msg_get(kMsgPointsLinesLostFirst) + std::to_string(full + 1));
  std::ifstream in(file, std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(after, cut);
}

TEST_F(TinCommandTest, ShiftF1FlipsTheSharedEdgeAndBackAndUndoRestoresIt) {
  const lgl_addr a = Triangle({100, 100, 0}, {200, 100, 1}, {100, 200, 2});
  const lgl_addr b = Triangle({200, 100, 1}, {200, 200, 3}, {100, 200, 2});
  OpenPolygons(kPolyShiftF1);
  ASSERT_TRUE(StateOnStack(kMenuFlipEdge));
  const std::string before = Model();
  Click(151, 151);
  for (lgl_addr at : {a, b}) {
    const EntRecord t = ReadEntity(at);
    EXPECT_TRUE(HasCorner(t, 100, 100) && HasCorner(t, 200, 200)) << "the new edge";
    EXPECT_EQ(Orientation(t), 1);
    for (const point& v : Vertices(t)) {
      if (v.x == 200 && v.y == 200) {
        EXPECT_EQ(v.z, 3) << "corners keep their heights";
      }
      if (v.x == 100 && v.y == 100) {
        EXPECT_EQ(v.z, 0);
      }
    }
  }
  const std::string after = Model();
  ExpectModelUndoRedo(before, after);
  Click(151, 151);
  for (lgl_addr at : {a, b}) {
    const EntRecord t = ReadEntity(at);
    EXPECT_TRUE(HasCorner(t, 200, 100) && HasCorner(t, 100, 200)) << "flipped back";
  }
  const std::vector<int> errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), -994), 0);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuFlipEdge));
}

TEST_F(TinCommandTest, AFlipIsRefusedWhereTheQuadrilateralIsNotConvexOrTheTrianglesShareNoEdge) {
  // Concave across the shared edge (100,100)-(200,200).
  Triangle({100, 100, 0}, {200, 200, 0}, {150, 190, 0});
  Triangle({100, 100, 0}, {200, 200, 0}, {400, 300, 0});
  // One corner in common.
  Triangle({600, 100, 0}, {700, 100, 0}, {600, 200, 0});
  Triangle({700, 100, 0}, {800, 100, 0}, {800, 200, 0});
  OpenPolygons(kPolyShiftF1);
  const std::string before = Model();
  for (point pick : {point{150, 151, 0}, point{700, 101, 0}}) {
    SCOPED_TRACE(pick.x);
    const size_t had = Errors().size();
    Click(pick.x, pick.y);
    EXPECT_EQ(Model(), before);
    ASSERT_GT(Errors().size(), had);
    EXPECT_EQ(Errors().back(), -994);
  }
  EXPECT_TRUE(StateOnStack(kMenuFlipEdge));
}

TEST_F(TinCommandTest, ShiftF3DropsPicksOntoThePlaneOfTheTriangleUnderThem) {
  Triangle({100, 50, 0}, {300, 50, 0}, {100, 250, 200});  // z = y - 50
  Triangle({300, 50, 50}, {300, 250, 50}, {100, 250, 50});  // flat at 50
  OpenPolygons(kPolyShiftF3);
  ASSERT_TRUE(StateOnStack(kMenuDropPoints));
  SelectArea({50, 20, 0}, {350, 280, 0});
  Click(150, 130);
  Click(280, 230);
  Click(150, 70);
  const std::vector<point> pts = PointEntities();
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_NEAR(pts[0].z, 80, 1e-9);
  EXPECT_NEAR(pts[1].z, 50, 1e-9);
  EXPECT_NEAR(pts[2].z, 20, 1e-9);
  Exit();  // back to the selection
  EXPECT_TRUE(StateOnStack(kMenuDropPoints));
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuDropPoints));
}

TEST_F(TinCommandTest, TheUndoStepCommandUndoesOneStepAndEnds) {
  undo->AddStop();
  PointAt({10, 10, 0});
  undo->AddStop();
  PointAt({20, 10, 0});
  undo->AddStop();
  // No menu item or key leads here yet: the command is entered as a caller
  // that chains to it would enter it.
  mstate_result(kMenuUndoStep);
  EXPECT_EQ(PointEntities().size(), 1u);
  EXPECT_FALSE(StateOnStack(kMenuUndoStep));
}

}  // namespace
}  // namespace krvn::test

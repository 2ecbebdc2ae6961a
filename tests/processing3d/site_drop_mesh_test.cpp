// The drop mesh command (menu 1105), reached as a user reaches it: the
// polygon menu's F8; point entities gathered by an area of two clicks (F3
// of the selection), then Shift+F8 drapes the mesh. Also the engine's
// pieces that a run cannot show one by one: exponents, octants, skirts.

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/drop_mesh_settings.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "display/display_hooks.h"
#include "processing3d/site/drop_mesh.h"
#include "processing3d/site/drop_mesh_command.h"
#include "processing3d/site/drop_mesh_dialog.h"
#include "processing3d/site/tin_command.h"
#include "support/real_window.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kPolyF8 = 8;

class DropMeshTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    InstallDisplayHooks();
    SetSavevarUnitSystem(0);
    SetSvMeshDivX(2);
    SetSvMeshDivY(2);
    SetSvMeshStiffness(50);
    SetSvMeshSmooth(false);
    SetSvMeshPasses(1);
    SetSvMeshShowDiag(false);
    SetSvMeshDropEdge(true);
    SetSvMeshEdgeHeight(3840);
  }
  void TearDown() override {
    SetMeshDialogRunner(nullptr);
    SetPointsDialogRunner(nullptr);
    ModellingTest::TearDown();
  }
  void PointAt(point p) {
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  void SelectArea(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
  // Opens the command, selects everything and runs.
  void RunOver(point lo, point hi) {
    OpenPolygons(kPolyF8);
    ASSERT_TRUE(StateOnStack(kMenuDropMesh));
    SelectArea(lo, hi);
    FnKey(18);
  }
};

TEST_F(DropMeshTest, ShiftF8DrapesTheMeshOverTheSelectedPointsAsOneUndoStep) {
  const double s = 3840;
  for (point p : {point{0, 0, 0}, point{s, 0, 0}, point{0, s, 0}, point{s, s, 12}}) PointAt(p);
  OpenPolygons(kPolyF8);
  ASSERT_TRUE(StateOnStack(kMenuDropMesh));
  SelectArea({-10, -10, 0}, {s + 10, s + 10, 0});
  const std::string before = Model();
  FnKey(18);
  EXPECT_TRUE(StateOnStack(kMenuDropMesh)) << "ready for more";
  std::vector<EntRecord> tris, skirts;
  for (const EntRecord& e : OfKind(kEntPolygon)) (Copy(e.poly.nverts) == 3 ? tris : skirts).push_back(e);
  ASSERT_EQ(tris.size(), 8u);
  std::vector<point> nodes;
  for (const EntRecord& t : tris) {
    for (const point& v : Vertices(t))
      if (std::none_of(nodes.begin(), nodes.end(), [&](point q) { return q.x == v.x && q.y == v.y; }))
        nodes.push_back(v);
    EXPECT_EQ(Copy(t.poly.edgeflags[0]), 1);
    EXPECT_EQ(Copy(t.poly.edgeflags[1]), 0) << "the diagonal stays hidden";
    EXPECT_EQ(Copy(t.poly.edgeflags[2]), 1);
  }
  ASSERT_EQ(nodes.size(), 9u);
  for (const point& n : nodes) {
    if (n.x == s && n.y == s) {
      EXPECT_EQ(n.z, 12) << "a corner node is its point's height";
    } else if ((n.x == 0 || n.x == s) && (n.y == 0 || n.y == s)) {
      EXPECT_EQ(n.z, 0);
    } else {
      EXPECT_GT(n.z, 0);
      EXPECT_LT(n.z, 12);
    }
  }
  ASSERT_EQ(skirts.size(), 4u);
  for (const EntRecord& k : skirts) {
    const std::vector<point> v = Vertices(k);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v.front().z, -3840);
    EXPECT_EQ(v.back().z, -3840);
  }
  const std::string after = Model();
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuDropMesh));
  ExpectModelUndoRedo(before, after);
}

TEST_F(DropMeshTest, TooFewPointsAFlatSetAndAMissingFileAreReported) {
  struct Case {
    std::vector<point> pts;
    int32_t code;
  } cases[] = {
      {{{0, 0, 0}, {1000, 0, 5}, {0, 1000, 9}}, -853},
      {{{0, 0, 7}, {1000, 0, 7}, {0, 1000, 7}, {1000, 1000, 7.5}}, -864},
      {{{0, 0, 0}, {1000, 0, 5}, {0, 100, 9}, {1000, 100, 9}}, -853},  // 100 deep: below one foot
  };
  OpenPolygons(kPolyF8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (point p : c.pts) PointAt(p);
    SelectArea({-10, -10, 0}, {1010, 1010, 0});
    FnKey(18);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), c.code);
    EXPECT_TRUE(OfKind(kEntPolygon).empty());
    FnKey(19);  // the set is emptied
    for (EntRecord e : Stored()) ent_del(e);
  }
  // Nothing selected: Shift+F8 asks for a points file.
  SetPointsDialogRunner([](PointsFileParams& p, std::string& name) {
    p = PointsFileParams{};
    p.UnitSize = 1;
    name = "/nonexistent/survey.txt";
    return true;
  });
  FnKey(18);
  EXPECT_EQ(Errors().back(), -862);
  EXPECT_TRUE(StateOnStack(kMenuDropMesh));
}

TEST_F(DropMeshTest, TheDivisionCeilingComesFromTheIniAndHoldsTheDialogToo) {
  EnsureApplication();
  struct Case {
    const char* ini;
    int32_t cap;
  } cases[] = {{"", 100}, {"-60", 60}, {"abc", 100}};
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    Write_Ini_String("DropMesh", "MaxDivisions", c.ini);
    SetSvMeshDivX(500);
    SetSvMeshDivY(30);
    if (first)
      OpenPolygons(kPolyF8);
    else
      FnKey(8);  // the polygon menu's key again
    first = false;
    ASSERT_TRUE(StateOnStack(kMenuDropMesh));
    EXPECT_EQ(SvMeshDivX(), c.cap);
    EXPECT_EQ(SvMeshDivY(), 30);
    if (std::string(c.ini).empty()) {
      EXPECT_EQ(Read_Ini_String("DropMesh", "MaxDivisions"), "100") << "written back";
    }
    // The dialog stores no more than the ceiling either.
    TFDMeshSettings dlg;
    dlg.CBDivX->setEditText(QStringLiteral("400"));
    dlg.CBDivY->setEditText(QStringLiteral("7"));
    dlg.ApplyMeshSettings();
    EXPECT_EQ(SvMeshDivX(), std::min(400, MeshMaxDivisions()));
    EXPECT_EQ(SvMeshDivY(), 7);
    Exit();
  }
}

TEST_F(DropMeshTest, TheDialogHoldsItsFieldsAndStoresWhatApplyAndOKTake) {
  EnsureApplication();
  SetSvMeshStiffness(3);
  TFDMeshSettings dlg;
  EXPECT_EQ(dlg.CBStiffness->currentText(), QStringLiteral("3"));
  EXPECT_FALSE(dlg.CBSmoothPass->isEnabled());
  EXPECT_TRUE(dlg.DDDEdgeHeight->isEnabled());
  struct Case {
    QComboBox* box;
    const char* typed;
    const char* shown;
  } cases[] = {{dlg.CBDivX, "0", "1"}, {dlg.CBDivY, "x", "1"}, {dlg.CBStiffness, "15", "10"},
               {dlg.CBStiffness, "0", "1"}, {dlg.CBSmoothPass, "12", "10"}, {dlg.CBDivX, "30", "30"}};
  dlg.CBDivX->setFocus();
  for (const Case& c : cases) {
    c.box->setEditText(QString::fromLatin1(c.typed));
    Q_EMIT c.box->lineEdit()->editingFinished();
    EXPECT_EQ(c.box->currentText(), QString::fromLatin1(c.shown)) << c.typed;
  }
  dlg.ChBSmooth->click();
  EXPECT_TRUE(dlg.CBSmoothPass->isEnabled());
  dlg.ChBDropEdge->click();
  EXPECT_FALSE(dlg.DDDEdgeHeight->isEnabled());
  // Stiffness 0 may be stored; the command's start makes it 5.
  dlg.CBStiffness->setEditText(QStringLiteral("0"));
  dlg.BtnApply->click();
  EXPECT_EQ(SvMeshDivX(), 30);
  EXPECT_EQ(SvMeshStiffness(), 0);
  EXPECT_TRUE(SvMeshSmooth());
  EXPECT_EQ(SvMeshPasses(), 10);
  EXPECT_FALSE(SvMeshDropEdge());
  OpenPolygons(kPolyF8);
  EXPECT_EQ(SvMeshStiffness(), 5);
}

TEST_F(DropMeshTest, AStoredStiffnessOrPassCountOutOfRangeIsHeldWhereTheMeshReadsIt) {
  for (point p : {point{0, 0, 0}, point{2000, 0, 10}, point{0, 2000, 30}, point{2000, 2000, 50}, point{700, 900, 80}})
    PointAt(p);
  SetSvMeshDropEdge(false);
  auto middle = [&](uint8_t stiffness, uint8_t passes) {
    for (EntRecord e : Stored())
      if (Copy(e.kind) == kEntPolygon) ent_del(e);
    SetSvMeshStiffness(stiffness);
    SetSvMeshPasses(passes);
    DropMeshParams p{};
    p.source = 1;
    p.selectionSet = 10;
    ssClear(10);
    for (EntRecord e : Stored()) ssAdd(10, e);
    bool aborted = false;
    DropMesh(p, aborted);
    EXPECT_EQ(p.errorCode, 0);
    for (const EntRecord& t : OfKind(kEntPolygon))
      for (const point& v : Vertices(t))
        if (v.x == 1000 && v.y == 1000) return v.z;
    return -1e9;
  };
  const double five = middle(5, 1);
  EXPECT_DOUBLE_EQ(middle(0, 1), five);
  EXPECT_DOUBLE_EQ(middle(200, 0), five);
  EXPECT_NE(middle(1, 1), five) << "a stiffness in range changes it";
}

TEST(DropMeshPieces, ExponentsOctantsAndSkirtPieces) {
  for (auto [s, p] : {std::pair{1, 3.0}, std::pair{5, 2.0}, std::pair{6, 1.8}, std::pair{10, 1.0}})
    EXPECT_DOUBLE_EQ(MeshExponent(s), p) << s;
  struct Oct {
    point q;
    int32_t k;
  } octs[] = {{{0, 0, 0}, 1}, {{0, 5, 0}, 3}, {{0, -5, 0}, 7}, {{5, 0, 0}, 1}, {{-5, 0, 0}, 5},
              {{2, 1, 0}, 1}, {{1, 1, 0}, 2}, {{-1, 2, 0}, 3}, {{-1, 1, 0}, 4}, {{-1, -1, 0}, 6},
              {{-2, -1, 0}, 5}, {{1, -2, 0}, 7}, {{1, -1, 0}, 8}};
  for (const Oct& o : octs) EXPECT_EQ(OctantOf(point{0, 0, 0}, o.q), o.k) << o.q.x << "," << o.q.y;
}

TEST_F(DropMeshTest, ALongEdgeSkirtIsSplitIntoPiecesThatShareAPoint) {
  std::vector<point> edge;
  for (int i = 0; i <= 300; ++i) edge.push_back(point{10.0 * i, 0, 5.0 + i % 3});
  DropEdgeSkirt(edge, false, false, -100);
  const std::vector<EntRecord> pieces = OfKind(kEntPolygon);
  ASSERT_EQ(pieces.size(), 2u);
  const std::vector<point> a = Vertices(pieces[0]), b = Vertices(pieces[1]);
  ASSERT_EQ(a.size(), 256u);
  ASSERT_EQ(b.size(), 50u);
  EXPECT_EQ(b[1].x, edge[253].x) << "the second starts again at the 254th point";
  EXPECT_EQ(Copy(pieces[0].poly.edgeflags[254]), 0) << "the joint is hidden";
  EXPECT_EQ(Copy(pieces[1].poly.edgeflags[0]), 0);
  EXPECT_EQ(Copy(pieces[1].poly.edgeflags[48]), 1) << "the far end shows";
}

}  // namespace
}  // namespace krvn::test

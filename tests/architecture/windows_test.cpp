// Windows: the object by its point count and side pick, the sizes a 3D sash
// symbol gives, the division into units, the sashes of the window types and
// the guards against counts and sizes that leave nothing to draw; a window
// placed in a wall cuts it like a door.

#include <algorithm>
#include <cmath>
#include <vector>

#include "architecture/arch_emit.h"
#include "architecture/opening_settings.h"
#include "architecture/window.h"
#include "database/entity_voids.h"
#include "geometry/view_pixel.h"
#include "database/symbol_table.h"
#include "styles/arch/style_objects.h"
#include "wall_fixture.h"

namespace krvn::test {
namespace {

class WindowTest : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    InstallWindows();
    SetSavevarWindowStyle(msg_get(4736));
    SetWindowZAtSill(false);
    SetSvOpeningWallLayerSearch(false);
    SetSvOpeningSearchAllLayers(true);
    SetSavevarPickBoxHalfSize(5);
    SetPixSize(1.0);
    // Free windows take the width picked unless a case asks for the fixed one.
    WindowStyle()->Rec().doFixedWidth = 0;
  }

  TWindowStyleObj* WindowStyle() {
    std::string name = SavevarWindowStyle();
    return dynamic_cast<TWindowStyleObj*>(SpaceStyleLists(&space)->Windows().GetStyle(name));
  }

  TKVWindow* StoreWindow(std::initializer_list<point> picks, bool cut, EntRecord* record = nullptr) {
    TKVWindow made(nullptr, kEntWindow);
    made.Rec.wallHosted = 1;
    made.Rec.cutWalls = cut ? 1 : 0;
    made.Rec.sillRef = 1;
    for (point p : picks) made.AddPoint(p);
    EntRecord e;
    EntInitDefault(e, kEntWindow, made.Id());
    AddEntity(e, layer.addr);
    if (record) *record = e;
    return dynamic_cast<TKVWindow*>(space.objects->ObjectOf(e.addr));
  }

  // A free window 1,200 wide in a 200 thick wall, its sill at 0.
  TKVWindow* FreeWindow() { return StoreWindow({{0, 0, 0}, {1200, 0, 0}, {0, 200, 0}}, false); }

  static WindowStyleRecord& StyleOf(TKVWindow& w) { return dynamic_cast<TWindowStyleObj*>(w.GetStyle())->Rec(); }

  static std::vector<EntRecord> Generated(TKVArch& o) {
    o.ClearEntities(false, false);
    o.GenerateEntities();
    std::vector<EntRecord> out;
    for (bool alternate : {false, true}) {
      ObjDrawContext ctx;
      ctx.alternate = alternate;
      ctx.callback = [&](const EntRecord& e, ObjDrawContext&) {
        if (!alternate || e.options != 0) out.push_back(e);
      };
      o.EnumEntities(nullptr, ctx);
    }
    return out;
  }
  static int Count(const std::vector<EntRecord>& g, int kind, int colour = -1) {
    return static_cast<int>(std::count_if(g.begin(), g.end(), [&](const EntRecord& e) {
      return e.kind == kind && (colour < 0 || e.color == colour);
    }));
  }

  void DefineSymbol(const std::string& name, point lo, point hi) {
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    r.extmin = lo;
    r.extmax = hi;
    sym_update(r);
  }
};

TEST_F(WindowTest, AWindowByItsPointCountAndSidePick) {
  // Two points: one plain line, a placeholder.
  TKVWindow* two = StoreWindow({{0, 5000, 0}, {800, 5000, 0}}, false);
  const auto g2 = Generated(*two);
  ASSERT_EQ(g2.size(), 1u);
  EXPECT_EQ(g2[0].kind, kEntLine);

  // A side point on the line of the first two: nothing, and the builder says so.
  TKVWindow* flat = StoreWindow({{0, 500, 0}, {1000, 500, 0}, {3000, 500, 0}}, false);
  EXPECT_TRUE(Generated(*flat).empty());
  EXPECT_FALSE(BuildWindowGeometry(*flat, point{0, 500, 0}, point{1000, 500, 0}, 0, false, point{3000, 500, 0}));
  EXPECT_FALSE(BuildWindowGeometry(*flat, point{0, 500, 0}, point{0, 500, 0}, 0, false, point{0, 900, 0}));

  // The side picked to the right of the ends equals the side to the left
  // with the ends exchanged; five points use the last three.
  TKVWindow* left = StoreWindow({{0, 1000, 0}, {1200, 1000, 0}, {0, 1200, 0}}, false);
  TKVWindow* right = StoreWindow({{1200, 1000, 0}, {0, 1000, 0}, {0, 1200, 0}}, false);
  TKVWindow* five =
      StoreWindow({{7000, 7000, 0}, {8200, 7000, 0}, {0, 1000, 0}, {1200, 1000, 0}, {0, 1200, 0}}, false);
  const auto gl = Generated(*left), gr = Generated(*right), g5 = Generated(*five);
  ASSERT_GT(gl.size(), 20u);
  for (const auto* other : {&gr, &g5}) {
    ASSERT_EQ(gl.size(), other->size());
    for (size_t i = 0; i < gl.size(); ++i) {
      EXPECT_EQ(gl[i].kind, (*other)[i].kind);
      if (gl[i].kind == kEntLine) {
        EXPECT_TRUE(samepnt2(point{gl[i].line.p1}, point{(*other)[i].line.p1}, 1e-6));
        EXPECT_TRUE(samepnt2(point{gl[i].line.p2}, point{(*other)[i].line.p2}, 1e-6));
      }
    }
  }
}

TEST_F(WindowTest, ASashSymbolSizesTheWindow) {
  DefineSymbol("Sash", point{0, 0, 0}, point{600, 40, 900});
  WindowStyleRecord s{};
  s.windowType = 4;
  s.quantity = 2;
  s.jambThickness = 32;
  s.doJamb = 1;
  s.doJambIn = 1;
  double w = -1, t = -1, h = -1;
  ASSERT_TRUE(WindowSymbolSize("SASH.SM3", s, &space, w, t, h));
  EXPECT_DOUBLE_EQ(w, 1328);
  EXPECT_DOUBLE_EQ(t, 40);
  EXPECT_DOUBLE_EQ(h, 1800);

  // Missing everywhere: outputs untouched, and the window falls back to the
  // parametric sashes of the picked width and the style's height.
  w = -1;
  EXPECT_FALSE(WindowSymbolSize("Nowhere", s, &space, w, t, h));
  EXPECT_EQ(w, -1);
  TKVWindow* win = FreeWindow();
  WindowStyleRecord& style = StyleOf(*win);
  style.sashUserDefined = 1;
  style.sashSymbol3D.set("Nowhere.sm3");
  const auto g = Generated(*win);
  EXPECT_EQ(Count(g, kEntSymbol), 0);
  EXPECT_GT(Count(g, kEntSlab, style.sash.color), 0);

  // Present, a fixed sash places its symbol once.
  style.sashSymbol3D.set("Sash.sm3");
  style.windowType = 0;
  EXPECT_EQ(Count(Generated(*win), kEntSymbol), 1);
  // A side-hung pair places it twice, the second one mirrored.
  style.windowType = 1;
  EXPECT_EQ(Count(Generated(*win), kEntSymbol), 2);
}

TEST_F(WindowTest, JambPlanDepthFollowsThePlanSymbol) {
  TKVWindow* win = FreeWindow();
  WindowStyleRecord& style = StyleOf(*win);
  style.doJamb = 1;
  style.doJambIn = 0;
  style.jambThickness = 32;
  EXPECT_DOUBLE_EQ(win->JambDepth(), 32);
  EXPECT_DOUBLE_EQ(win->JambPlanDepth(), 32);
  style.sashUserDefined2D = 1;
  EXPECT_DOUBLE_EQ(win->JambDepth(), 32);
  EXPECT_DOUBLE_EQ(win->JambPlanDepth(), 0);
  style.doJambIn = 1;
  EXPECT_DOUBLE_EQ(win->JambDepth(), 0);
}

// The units of a window and the jambs between them, by the style's quantity.
TEST_F(WindowTest, UnitsAreSeparatedByMullionsOfTwoJambs) {
  TKVWindow* win = FreeWindow();
  WindowStyleRecord& style = StyleOf(*win);
  style.windowType = 0;
  style.doJamb = 0;
  style.jambThickness = 32;
  style.doSash = 1;
  style.doMuntins = 0;
  struct Case {
    int32_t quantity;
    int boxes;       // jamb boxes: two per mullion
    int sashes;      // sash frame rings
  };
  for (const Case& c : {Case{3, 4, 3}, Case{1, 0, 1}, Case{0, 0, 1}, Case{-4, 0, 1}}) {
    style.quantity = c.quantity;
    const auto g = Generated(*win);
    SCOPED_TRACE(c.quantity);
    EXPECT_EQ(Count(g, kEntBox, style.jamb.color), c.boxes);
    std::vector<double> sashLeft;
    for (const EntRecord& e : g)
      if (e.kind == kEntSlab && e.color == style.sash.color && void_count(e) == 1) {
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < e.poly.nverts; ++i) {
          const point p{e.poly.verts[i]};
          lo = std::min(lo, p.x);
          hi = std::max(hi, p.x);
        }
        sashLeft.push_back(lo);
        // Three units in 1,200 less two mullions of 64: 357.33 each.
        const double unit = c.quantity == 3 ? (1200 - 128) / 3.0 : 1200;
        EXPECT_NEAR(hi - lo, unit, 1e-6);
      }
    EXPECT_EQ(static_cast<int>(sashLeft.size()), c.sashes);
  }
}

TEST_F(WindowTest, PaneCountsBelowOneAndSmallSashesDrawWhatFits) {
  TKVWindow* win = FreeWindow();
  WindowStyleRecord& style = StyleOf(*win);
  style.windowType = 4;
  style.doMuntins = 1;
  style.doGlass = 1;
  style.glassThickness = 0;
  style.doSash2d = 1;
  for (int32_t n : {0, -3}) {
    style.paneHorz = n;
    style.paneVert = n;
    style.paneHorzLower = n;
    style.paneVertLower = n;
    const auto g = Generated(*win);
    // One pane in each of the two sashes, no muntin bars.
    int panes = 0;
    for (const EntRecord& e : g)
      if (e.kind == kEntPolygon && e.color == style.glass.color) ++panes;
    EXPECT_EQ(panes, 4) << "two-sided: two faces per pane";
    int muntins = 0;
    for (const EntRecord& e : g) muntins += e.color == style.muntins.color;
    EXPECT_EQ(muntins, 2) << "the two edge rings alone";
  }

  // A sash narrower than its two frame widths: no ring, muntins or glass,
  // its plan lines all the same.
  style.windowType = 0;
  style.sashWidth = 700;
  const auto g = Generated(*win);
  EXPECT_EQ(Count(g, kEntSlab, style.sash.color), 0);
  EXPECT_EQ(Count(g, kEntPolygon, style.glass.color), 0);
  EXPECT_EQ(Count(g, kEntLine, style.sash.color), 6);
}

// The side-hung pair's swings in plan by the plan opening value.
TEST_F(WindowTest, ASideHungPairSwingsByItsPlanOpening) {
  TKVWindow* win = FreeWindow();
  WindowStyleRecord& style = StyleOf(*win);
  style.windowType = 1;
  style.doSash2d = 1;
  style.doJamb = 0;
  style.doCasingAtJamb = 0;
  style.doTrimAtJamb = 0;
  struct Case {
    uint8_t open;
    int arcs;
  };
  for (const Case& c : {Case{0, 0}, Case{100, 2}, Case{50, 2}}) {
    win->PlanOpening() = c.open;
    const auto g = Generated(*win);
    SCOPED_TRACE(c.open);
    int arcs = 0, upright = 0;
    for (const EntRecord& e : g) {
      if (e.kind == kEntArc) {
        ++arcs;
        EXPECT_NEAR(Copy(e.circle.radius), 600, 1e-6);
        EXPECT_EQ(Copy(e.ltype), 3);
      }
      if (e.kind == kEntLine && e.ltype == 3) {
        const point a{e.line.p1}, b{e.line.p2};
        if (std::fabs(a.x - b.x) < 1e-6 && std::fabs(std::fabs(a.y - b.y) - 600) < 1e-6) ++upright;
      }
    }
    EXPECT_EQ(arcs, c.arcs);
    EXPECT_EQ(upright, c.open == 100 ? 2 : 0) << "fully open leaves stand at right angles to the wall";
  }
}

TEST_F(WindowTest, TwoPicksOnAWallPlaceAWindowThatCutsTheWall) {
  WallSpec spec;
  spec.pts = {{0, 0, 0}, {4000, 0, 0}};
  spec.height = 3000;
  TKVWalls* w = Store(spec);
  WindowStyle()->Rec().doFixedWidth = 1;
  TKVWindow* win = StoreWindow({{1000, 72, 0}, {1500, 300, 0}}, true);  // the first pick on a face
  ASSERT_NE(win, nullptr);
  ASSERT_EQ(win->points.Count(), 5);
  EXPECT_EQ(win->Attached, 1);
  point p1;
  win->points.GetPoint(1, p1);
  EXPECT_NEAR(p1.x, 2152, 1e-9) << "the style's fixed width along the wall";
  int voided = 0;
  for (const EntRecord& e : Generated(*w))
    if (e.kind == kEntPolygon && void_count(e) == 1) ++voided;
  EXPECT_EQ(voided, 2) << "one face per wall line holds the opening";
  EXPECT_GT(Count(Generated(*win), kEntSlab), 0);
  double width = 0;
  EntRecord rec;
  ASSERT_TRUE(ReadEntityRecord(rec, win->entAddr, &space, false));
  EXPECT_TRUE(Arch().OpeningWidth(rec, width));
  EXPECT_NEAR(width, 1152, 1e-9);
}

}  // namespace
}  // namespace krvn::test

// The point walk the store's tolerance is taken with: instances stream the
// points of their members placed by the instance's matrix.
#include "display/point_walk_3d.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/entity_init.h"
#include "database/iteration_modes.h"
#include "database/settings_defaults.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/hidden_line/hide_store.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class HidePointWalkTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    SvApplyDefaults(Sv, Savevar);
    layer = UseLayer().addr;
  }
  void TearDown() override {
    hide_tmp_close();
    DrawingTest::TearDown();
  }
  static EntRecord Line3(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  }
  SymRec Define(const std::vector<EntRecord>& members) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec d;
    sym_mustget(d, a);
    SetSymName(d, "WALKED");
    sym_update(d);
    for (EntRecord e : members) {
      sym_mustget(d, d.addr);
      lgl_addr first = d.entfirst, last = d.entlast, at;
      int32_t count = 0;
      EXPECT_TRUE(
          WriteNewEntity(&space, e, StateRec.props, layer, at, count, nullptr, nullptr, false, last, first, true));
      d.entfirst = first;
      d.entlast = last;
      sym_update(d);
    }
    return d;
  }
  static void Collect(PipeCtx& c, point& p, const mat4& m, int32_t) {
    point q;
    pnt_xform(p, q, m);
    static_cast<std::vector<point>*>(c.owner_aux)->push_back(q);
  }
  std::vector<point> Walk(const EntRecord& e) {
    std::vector<point> pts;
    PipeCtx c;
    pipe_ctx_init(c);
    c.owner_aux = &pts;
    mat4 I;
    setident(I);
    ent_draw_3d(c, e, 0, &Collect, I);
    return pts;
  }

  lgl_addr layer{-1, 0};
};

TEST_F(HidePointWalkTest, AnInstanceStreamsItsMembersPlacedByItsMatrix) {
  const SymRec d = Define({Line3({0, 0, 0}, {10, 0, 0}), Line3({0, 0, 0}, {0, 5, 0})});
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set(SymName(d));
  inst.sym.symaddr = d.addr;
  mat4 m;
  settran(m, 100, 200, 0);
  inst.matrix = m;
  const std::vector<point> pts = Walk(inst);
  ASSERT_FALSE(pts.empty());
  for (const point& p : pts) {
    EXPECT_GE(+p.x, 100);
    EXPECT_LE(+p.x, 110);
    EXPECT_GE(+p.y, 200);
    EXPECT_LE(+p.y, 205);
  }
  EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [](const point& p) { return p.x == 110 && p.y == 200; }));
  EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [](const point& p) { return p.x == 100 && p.y == 205; }));

  // The run's tolerance takes the instance's placed extent: 10 wide.
  AddEntity(inst, layer);
  ModeRecord mode;
  mode_init(mode);
  mode_1lyr(mode, layer);
  ASSERT_TRUE(hide_tmp_open(mode));
  EXPECT_EQ(SvHideEntTotal(), 1);
  EXPECT_DOUBLE_EQ(SvHideTolerance(), 10.0 / 10000);
}

// An instance of a definition that holds an instance of itself ends.
TEST_F(HidePointWalkTest, AnInstanceInsideItsOwnDefinitionIsWalkedOnce) {
  SymRec d = Define({Line3({0, 0, 0}, {10, 0, 0})});
  EntRecord inner;
  ent_init(inner, kEntSymbol);
  inner.sym.symname.set(SymName(d));
  inner.sym.symaddr = d.addr;
  sym_mustget(d, inner.sym.symaddr);
  lgl_addr first = d.entfirst, last = d.entlast, at;
  int32_t count = 0;
  ASSERT_TRUE(WriteNewEntity(&space, inner, StateRec.props, layer, at, count, nullptr, nullptr, false, last, first, true));
  d.entfirst = first;
  d.entlast = last;
  sym_update(d);
  const std::vector<point> pts = Walk(inner);
  EXPECT_FALSE(pts.empty());
  EXPECT_LT(pts.size(), 100u);
}

TEST_F(HidePointWalkTest, A2DLineOfPenOneStreamsOnlyWithHatchesShown) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{10, 0, 0};
  e.pen = 1;
  std::vector<point> pts;
  PipeCtx c;
  pipe_ctx_init(c);
  c.owner_aux = &pts;
  mat4 I;
  setident(I);
  c.show_hatch = 0;
  ent_draw_3d(c, e, 0, &Collect, I);
  EXPECT_TRUE(pts.empty());
  c.show_hatch = 1;
  ent_draw_3d(c, e, 0, &Collect, I);
  EXPECT_FALSE(pts.empty());
}

}  // namespace
}  // namespace krvn

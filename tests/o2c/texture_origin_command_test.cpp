// The texture-origin command run headless: a polygon picked, its origin set
// at the height the keys choose, and the show mode's single-entity pick.
#include "o2c/export/texture_origin_command.h"

#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "edit2d/select_fixture.h"
#include "o2c/export/texture_origins.h"

namespace krvn::test {
namespace {

class TextureOriginCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarPickBoxHalfSize(20);
  }
  lgl_addr Square(double x0, double y0) {
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = 4;
    e.poly.verts[0] = point{x0, y0, 0};
    e.poly.verts[1] = point{x0 + 4, y0, 0};
    e.poly.verts[2] = point{x0 + 4, y0 + 4, 0};
    e.poly.verts[3] = point{x0, y0 + 4, 0};
    AddEntity(e, layer.addr);
    return e.addr;
  }
  // The stored relative origin; false without one.
  bool Origin(lgl_addr at, point& p) {
    EntRecord e;
    AtrRecord a;
    if (!ent_get(e, at, false) || !atr_find(e.atrfirst, kTexOriginAtrName, a)) return false;
    const point stored = a.value.pntVal;
    p = stored;
    return true;
  }
};

TEST_F(TextureOriginCommandTest, HeightKeysGiveTheClickedOriginItsZ) {
  SetSavevarZBase(0);
  SetSavevarZHeight(8);
  SetSvSymElevation1(1);
  SetSvSymElevation2(2);
  const lgl_addr square = Square(10, 10);
  dwg_redraw(1, false, false);
  undo->AddStop();
  mstate_result(kMenuTextureOrigin);
  Pick(14, 12);  // on its right edge: selects it
  point p;
  Pick(11, 11);
  ASSERT_TRUE(Origin(square, p));
  EXPECT_EQ(p.z, 0.0) << "the base height first";
  EXPECT_EQ(p.x, 1.0);

  FnKey(7);  // the top height
  Pick(12, 11);
  ASSERT_TRUE(Origin(square, p));
  EXPECT_EQ(p.z, 8.0);
  EXPECT_EQ(p.x, 2.0);

  FnKey(10);  // the first further height typed (in the drawing's units), then chosen
  TypeInField("3");
  const double typed = SvSymElevation1();
  EXPECT_GT(typed, 1.0);
  FnKey(5);
  Pick(13, 11);
  ASSERT_TRUE(Origin(square, p));
  EXPECT_EQ(p.z, typed);
  EXPECT_EQ(p.x, 3.0);

  FnKey(20);  // back to the selection
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuTextureOrigin));
  EXPECT_FALSE(window_overlay_shown());

  undo->AddStop();
  int steps = 0;
  for (; Origin(square, p) && steps < 6; ++steps) undo->UndoStep();
  EXPECT_FALSE(Origin(square, p));
  for (int i = 0; i < steps; ++i) undo->RedoStep();
  ASSERT_TRUE(Origin(square, p));
  EXPECT_EQ(p.z, typed);
}

TEST_F(TextureOriginCommandTest, ShowModePicksTheNearestEntityAlone) {
  Square(0, 0);
  const lgl_addr right = Square(10, 0);
  dwg_redraw(1, false, false);
  mstate_result(kMenuTextureOrigin);
  FnKey(11);
  EXPECT_FALSE(window_overlay_shown());
  Pick(14.5, 2);  // nearest the right square
  EXPECT_TRUE(window_overlay_shown());
  EXPECT_TRUE(StateOnStack(kMenuTextureOrigin));
  FnKey(12);  // remove mode: the shown marker goes
  EXPECT_FALSE(window_overlay_shown());
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuTextureOrigin));
  point p;
  EXPECT_FALSE(Origin(right, p)) << "showing stores nothing";
}

}  // namespace
}  // namespace krvn::test

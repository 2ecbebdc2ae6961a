#include "database/paper_scale.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "geometry/matrix.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

using PaperScaleTest = test::KrvnTest;

TEST_F(PaperScaleTest, MatrixScaledAboutTheImageOfTheOrigin) {
  SetScreenPixelSize(0.5);
  scale_setentry(ScaleTable, 5, 8.0);  // paper factor 4
  ScaleTable.currentIndex = 5;

  mat4 m;
  settran(m, 10, 20, 0);
  matpaperscale(m, true, false);  // one unit on paper: 4 / 32, about (10, 20)
  point p{};
  pnt_xform(point{8, 16, 0}, p, m);
  EXPECT_DOUBLE_EQ(p.x, 11);  // (18, 36) scaled by 1/8 about (10, 20)
  EXPECT_DOUBLE_EQ(p.y, 22);
}

TEST_F(PaperScaleTest, FixScaleDependentEntities) {
  SetScreenPixelSize(0.5);
  scale_setentry(ScaleTable, 5, 8.0);  // paper factor 4
  SetSavevarPlotScaleIndex(5);
  static EntRecord e;
  std::memset(&e, 0, sizeof e);
  e.kind = 7;
  e.text.size = 8.0;
  EXPECT_FALSE(ent_fixpaperscale(e, false));  // not scale dependent
  e.scaledep = 1;
  EXPECT_TRUE(ent_fixpaperscale(e, false));
  EXPECT_DOUBLE_EQ(e.text.size, 1.0);
  EXPECT_EQ(e.scaledep, 0);

  e.kind = 11;
  e.scaledep = 1;
  mat4 m;
  settran(m, 10, 20, 0);
  e.matrix = m;
  EXPECT_TRUE(ent_fixpaperscale(e, false));
  point p{};
  const mat4 fixed = e.matrix;
  pnt_xform(point{32, 0, 0}, p, fixed);
  EXPECT_DOUBLE_EQ(p.x, 14);
  EXPECT_DOUBLE_EQ(p.y, 20);

  e.kind = 1;
  e.scaledep = 1;
  EXPECT_FALSE(ent_fixpaperscale(e, false));
  EXPECT_EQ(e.scaledep, 1);
}

}  // namespace
}  // namespace krvn

#include "database/paper_scale.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "geometry/matrix.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_text.h"
#include "support/drawing_test.h"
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
  EXPECT_DOUBLE_EQ(Copy(p.x), 11);  // (18, 36) scaled by 1/8 about (10, 20)
  EXPECT_DOUBLE_EQ(Copy(p.y), 22);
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
  EXPECT_EQ(Copy(e.scaledep), 0);

  static EntRecord d;
  ent_init(d, kEntDimension);
  d.scaledep = 1;
  d.dim.dimtxtsz = 8.0;
  EXPECT_TRUE(ent_fixpaperscale(d, false));
  EXPECT_DOUBLE_EQ(Copy(d.dim.dimtxtsz), 1.0);
  EXPECT_EQ(Copy(d.scaledep), 0);

  e.kind = 11;
  e.scaledep = 1;
  mat4 m;
  settran(m, 10, 20, 0);
  e.matrix = m;
  EXPECT_TRUE(ent_fixpaperscale(e, false));
  point p{};
  const mat4 fixed = e.matrix;
  pnt_xform(point{32, 0, 0}, p, fixed);
  EXPECT_DOUBLE_EQ(Copy(p.x), 14);
  EXPECT_DOUBLE_EQ(Copy(p.y), 20);

  e.kind = 1;
  e.scaledep = 1;
  EXPECT_FALSE(ent_fixpaperscale(e, false));
  EXPECT_EQ(Copy(e.scaledep), 1);
}

using PaperScaleDrawingTest = test::DrawingTest;

// The head size kept in the arrow record of the attribute's display area.
double ArrowSize(const AtrRecord& a) {
  double size;
  std::memcpy(&size, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispPnt) + kArrowSizeInRecord,
              sizeof size);
  return size;
}

TEST_F(PaperScaleDrawingTest, ArrowPolylinesFixTheirHeadSize) {
  SetScreenPixelSize(0.5);
  scale_setentry(ScaleTable, 5, 8.0);  // paper factor 4
  SetSavevarPlotScaleIndex(5);

  static EntRecord plain, arrow;
  ent_init(plain, kEntPolyline);
  plain.scaledep = 1;
  EXPECT_FALSE(ent_fixpaperscale(plain, false)) << "a polyline without an arrow has no paper size";
  EXPECT_EQ(Copy(plain.scaledep), 1);

  ent_init(arrow, kEntPolyline);
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "*KV-ARROW");
  a.positioned = 1;  // the display area is stored
  const int32_t style = 1;
  const double size = 8.0;
  const double widthFactor = 0.5;
  auto* area = reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispPnt);
  std::memcpy(area + kArrowStyleOffset, &style, sizeof style);
  std::memcpy(area + kArrowSizeInRecord, &size, sizeof size);
  std::memcpy(area + 20, &widthFactor, sizeof widthFactor);
  ASSERT_TRUE(atr_link2ent(a, arrow));
  arrow.scaledep = 1;

  EXPECT_TRUE(ent_fixpaperscale(arrow, false));
  EXPECT_EQ(Copy(arrow.scaledep), 0);
  AtrRecord stored;
  ASSERT_TRUE(ent_getarrow(arrow, stored));
  EXPECT_DOUBLE_EQ(ArrowSize(stored), 1.0);  // 8 paper units at a paper factor of 4
  double keptFactor;
  std::memcpy(&keptFactor, reinterpret_cast<const uint8_t*>(&stored) + offsetof(AtrRecord, dispPnt) + 20,
              sizeof keptFactor);
  EXPECT_EQ(keptFactor, 0.5) << "only the size is a paper size";
}

}  // namespace
}  // namespace krvn

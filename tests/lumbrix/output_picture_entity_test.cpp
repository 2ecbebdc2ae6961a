// A picture placed in the host drawing by the sun-shading plug-in, through
// the program's exported API: the polygon, its file attribute and its
// picture fill as the drawing stores them.
#include <gtest/gtest.h>

#include <cstring>

#include "database/attributes.h"
#include "database/export_registry.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/view/picture_entity.h"
#include "macro/api/api_exports.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"

namespace lumbrix {
namespace {

class OutputPictureEntity : public krvn::test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
    krvn::RegisterProgramExports();
    bindHostApi(krvn::TheKrvnHost());
  }
  void TearDown() override {
    bindHostApi(nullptr);
    DrawingTest::TearDown();
  }
};

TEST_F(OutputPictureEntity, TheFillBlockHoldsTheFourValuesAndTheNameAsAShortString) {
  unsigned char block[kBitmapFillBlockSize];
  buildBitmapFillBlock("/pics/a.png", block);
  const unsigned char head[] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 1, 0, 1, 0, 11};
  EXPECT_EQ(std::memcmp(block, head, sizeof head), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + 15, 11), "/pics/a.png");
  EXPECT_EQ(block[26], 0);

  // The host reads the same bytes as an image fill of that file.
  krvn::FillSettings s;
  std::memcpy(&s, block, sizeof s);
  EXPECT_EQ(s.fillColour, -1);
  EXPECT_EQ(s.patternColour, -1);
  EXPECT_EQ(s.bitmapFill, 1);
  EXPECT_EQ(krvn::FillImageName(s), "/pics/a.png");

  // A name longer than a short string is cut at 255.
  buildBitmapFillBlock(std::string(300, 'p'), block);
  EXPECT_EQ(block[14], 255);
  std::memcpy(&s, block, sizeof s);
  EXPECT_EQ(krvn::FillImageName(s), std::string(255, 'p'));
}

TEST_F(OutputPictureEntity, OnePolygonOfFourVisibleEdgesWithItsFileAndThePictureFill) {
  const std::string file(120, 'f');  // longer than a short attribute string
  EXPECT_TRUE(insertPictureEntity(file, 100.5f, -20, 3000, 1500, 64));
  const std::vector<krvn::EntRecord> stored = krvn::test::StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  const krvn::EntRecord& e = stored[0];
  EXPECT_EQ(e.kind, 14);
  const int32_t n = e.poly.nverts;  // read out of the packed record by value
  ASSERT_EQ(n, 4);
  const double corners[4][3] = {{100.5, -20, 64}, {3100.5, -20, 64}, {3100.5, 1480, 64}, {100.5, 1480, 64}};
  for (int i = 0; i < 4; ++i) {
    const krvn::point v = e.poly.verts[i];
    EXPECT_DOUBLE_EQ(v.x, corners[i][0]) << i;
    EXPECT_DOUBLE_EQ(v.y, corners[i][1]) << i;
    EXPECT_DOUBLE_EQ(v.z, corners[i][2]) << i;
    EXPECT_EQ(e.poly.edgeflags[i] & 1, 1) << i;
  }
  krvn::AtrRecord a;
  ASSERT_TRUE(krvn::atr_findin(&space, e.atrfirst, "KV_FILE", a));
  EXPECT_EQ(krvn::AtrString(a), file);
  ASSERT_TRUE(krvn::EntityHasImageFill(e));
  ASSERT_TRUE(krvn::FindFillAttribute(e, a));
  EXPECT_EQ(krvn::AtrString(a), file);

  // A host that lacks an entry gets nothing.
  bindHostApi(nullptr);
  EXPECT_FALSE(insertPictureEntity(file, 0, 0, 1, 1, 0));
  EXPECT_EQ(krvn::test::StoredEntities().size(), 1u);
}

}  // namespace
}  // namespace lumbrix

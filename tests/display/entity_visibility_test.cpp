// Layer visibility by view kind and display scale, with the per-window
// caches that remember each layer's answer until the layer changes.
#include "display/entity_visibility.h"

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/upcalls.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

class EntityVisibilityTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    SetSavevarLayer2D3DTags(true);
    // Scales 1, 2, 4, 8; the current one is the first.
    SetSavevarScaleCount(4);
    const double factors[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) ScaleTable.factors[i] = factors[i];
    SetCurrentScale(1, 1);
  }
  static void SetCurrentScale(int32_t index, double factor) {
    ScaleTable.currentIndex = index;
    ScaleTable.currentFactor = factor;
  }
  // A line on a fresh layer with the given tags and scale limits (0: none).
  EntRecord OnLayer(bool show2d, bool show3d, int32_t minIdx = 0, int32_t maxIdx = 0) {
    LyrRecord r = NewLayer();
    if (show2d || show3d) lyr_setshow2d3d(r, show2d, show3d);
    if (minIdx || maxIdx) lyr_setminmaxscale(r, minIdx, maxIdx);
    EntRecord e = Line(10, 10, 20, 20);
    e.layer = r.addr;
    return e;
  }
};

TEST_F(EntityVisibilityTest, TaggedLayersShowInTheirViewKindOnly) {
  const EntRecord plain = OnLayer(false, false);
  const EntRecord only2d = OnLayer(true, false);
  const EntRecord only3d = OnLayer(false, true);
  struct Case {
    const EntRecord* e;
    int32_t view;
    bool shown;
  } cases[] = {{&plain, 0, true}, {&plain, 3, true},    {&only2d, 0, true},
               {&only2d, 3, false}, {&only3d, 0, false}, {&only3d, 3, true}};
  for (const Case& k : cases) {
    EXPECT_EQ(ent_vis_check(*k.e, k.view, 0, false, false), k.shown) << k.view;
    EXPECT_EQ(ent_vis_attr(*k.e, k.view), k.shown) << k.view;
    EXPECT_EQ(ent_vis_kind(*k.e, k.view), k.shown) << k.view;
    EXPECT_EQ(ent_vis_scale(*k.e, k.view), k.shown) << k.view;
  }
  SetSavevarLayer2D3DTags(false);
  EXPECT_TRUE(ent_vis_attr(only3d, 0));
}

TEST_F(EntityVisibilityTest, TheCachesFollowALayerThatChanged) {
  const EntRecord e = OnLayer(false, true);
  ASSERT_FALSE(ent_vis_check(e, 0, 0, false, false));
  ASSERT_FALSE(ent_vis_scale(e, 0));
  LyrRecord r = ReadLayer(e.layer);
  lyr_setshow2d3d(r, false, false);
  // Until told, the caches keep what they read.
  EXPECT_FALSE(ent_vis_check(e, 0, 0, false, false));
  Display().LayerVisibilityChanged(e.layer, true);
  EXPECT_TRUE(ent_vis_check(e, 0, 0, false, false));
  EXPECT_TRUE(ent_vis_scale(e, 0));
  // Printing never trusts the cache.
  lyr_setshow2d3d(r, true, false);
  EXPECT_TRUE(ent_vis_check(e, 3, 0, false, false));
  EXPECT_FALSE(ent_vis_check(e, 3, 0, false, true));
}

TEST_F(EntityVisibilityTest, AnEntityOnALayerSwitchedOffIsHidden) {
  const EntRecord e = OnLayer(false, true);
  EXPECT_FALSE(Display().EntVisCheck(e));  // 3D only, seen in plan
  LyrRecord r = ReadLayer(e.layer);
  lyr_setshow2d3d(r, false, false);
  Display().LayerVisibilityChanged(e.layer, true);
  EXPECT_TRUE(Display().EntVisCheck(e));
  r = ReadLayer(e.layer);
  r.on = 0;
  WriteLayerRecord(r, true);
  Display().LayerVisibilityChanged(e.layer, false);
  EXPECT_FALSE(Display().EntVisCheck(e));
  r.on = 1;
  WriteLayerRecord(r, true);
  Display().LayerVisibilityChanged(e.layer, true);
  EXPECT_TRUE(Display().EntVisCheck(e));
}

TEST_F(EntityVisibilityTest, ALayerTaggedForBothViewKindsLosesBothTags) {
  LyrRecord r = NewLayer();
  lyr_setshow2d3d(r, true, false);
  lyr_setshow2d3d(r, false, true);
  // Both tags at once cannot be set through the layer's own setter.
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "*Show2DOnly");
  r = ReadLayer(r.addr);
  ASSERT_TRUE(atr_add2lyr(a, r));
  WriteLayerRecord(r, false);
  bool show2d = false;
  bool show3d = false;
  lyr_show2d3d(ReadLayer(r.addr), show2d, show3d);
  ASSERT_TRUE(show2d && show3d);

  EntRecord e = Line(1, 1, 2, 2);
  e.layer = r.addr;
  EXPECT_TRUE(ent_vis_attr(e, 0));
  EXPECT_TRUE(ent_vis_attr(e, 3));
  lyr_show2d3d(ReadLayer(r.addr), show2d, show3d);
  EXPECT_FALSE(show2d || show3d);
}

TEST_F(EntityVisibilityTest, ScaleLimitsPassAtTheScaleOrHalfwayToItsNeighbour) {
  struct Case {
    int32_t minIdx;
    int32_t maxIdx;
    int32_t current;
    double factor;
    bool shown;
  } cases[] = {
      {2, 0, 2, 2.0, true},   // the current scale is the limit: shown from it on
      {2, 0, 1, 2.9, false},  // otherwise halfway to the next scale, 3
      {2, 0, 1, 3.0, true},
      {4, 0, 1, 7.9, false},  // the last scale has no next: its own factor
      {4, 0, 1, 8.0, true},
      {9, 0, 1, 1.0, true},   // an index the list lacks sets no limit
      {0, 3, 1, 3.0, true},   // maximum halfway to the previous scale, 3
      {0, 3, 1, 3.1, false},
      {0, -2, 1, 100, true},
  };
  for (const Case& k : cases) {
    const EntRecord e = OnLayer(false, false, k.minIdx, k.maxIdx);
    SetCurrentScale(k.current, k.factor);
    EXPECT_EQ(ent_vis_attr(e, 0), k.shown) << k.minIdx << " " << k.maxIdx << " " << k.factor;
    EXPECT_EQ(ent_vis_scale(e, 0), k.shown) << k.minIdx << " " << k.maxIdx << " " << k.factor;
  }
}

TEST_F(EntityVisibilityTest, TheWindowTogglesDecideForWholeLayers) {
  LyrRecord r = NewLayer();
  lyr_setshow2d3d(r, false, true);
  r = ReadLayer(r.addr);
  EXPECT_TRUE(lyr_vis_view(r));
  lyr_vis_toggles_set(surface.get(), true, false);
  EXPECT_FALSE(lyr_vis_view(r));
  lyr_vis_toggles_set(surface.get(), false, true);
  EXPECT_TRUE(lyr_vis_view(r));
  EXPECT_TRUE(lyr_vis_view(NewLayer()));
}

TEST_F(EntityVisibilityTest, TheSmallTestsOfTheDispatcher) {
  EntRecord e;
  for (int32_t kind : {kEntPlainText, kEntRtfText, kEntWall, kEntDoor, kEntWindow}) {
    ent_init(e, kind);
    EXPECT_TRUE(ent_is_boxed_obj(e)) << kind;
    EXPECT_TRUE(ent_printable(e, false)) << kind;
  }
  ent_init(e, kEntCircle);
  EXPECT_FALSE(ent_is_boxed_obj(e));
  EXPECT_FALSE(ent_printable(e, false));
  EXPECT_TRUE(ent_printable(e, true));
  ent_init(e, kEntDimension);
  EXPECT_TRUE(ent_printable(e, false));
  EXPECT_FALSE(ent_is_text_like(e, false));
  EXPECT_TRUE(ent_is_text_like(e, true));
  ent_init(e, kEntText);
  EXPECT_TRUE(ent_is_text_like(e, false));
}

}  // namespace
}  // namespace krvn

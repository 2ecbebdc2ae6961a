// Knock-out masks: the mask polygon of a text box with and without its
// margins, the area a text's mask clears (pixels), its border, the cases
// that draw nothing, and the outline polygons of closed entities.
#include "display/knockout_masks.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "display/entity_flags.h"
#include "database/extents.h"
#include "display/entity_draw.h"
#include "display/text_draw.h"
#include "display_list_fixture.h"
#include "text/font_test_bytes.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_regen.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

// A new drawing's display switches: fills, images and knock-out areas shown.
void ShowFills() {
  SetSavevarFillsShown(true);
  SetSavevarImageFillsShown(true);
  Savevar.SetFlag(1948, true);
}

using platform::DevicePixel;
using test::kBlue;
using test::kRed;
using test::kWhite;

constexpr double kTwoPi = 2 * std::numbers::pi;

class KnockOutMaskTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    ShowFills();
  }
  uint32_t Px(int x, int y) { return DevicePixel(surface->BackBuffer(), x, y); }
  void Paint(uint32_t rgb) { surface->BackDevice().FillRect(0, 0, 199, 99, rgb); }
  // A stored text whose box is handed over as the text routine finds it.
  EntRecord Text(uint8_t knockout) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.size = 10;
    e.text.aspect = 1;
    e.color = 5;
    AddEntity(e, layer);
    ent_set_knockout(e, knockout);
    e.color = 5;
    EXPECT_TRUE(ent_update(e));
    return e;
  }
  void Enlarge(EntRecord& e, double fx, double fy) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, "KnockOut_ENL");
    a.value.pntVal = point{fx, fy, 0};
    ASSERT_TRUE(atr_link2ent(a, e));
    ASSERT_TRUE(ent_update(e));
  }
  void Knock(const EntRecord& e, const std::array<point, 4>& box) {
    PipeCtx c = Context();
    mat4 m;
    setident(m);
    txt_knockout_draw(c, e, box, m, 1);
  }
  // The box (50, 40) - (150, 60) in round order.
  static std::array<point, 4> Box() { return {point{50, 40, 0}, {150, 40, 0}, {150, 60, 0}, {50, 60, 0}}; }
};

TEST_F(KnockOutMaskTest, TheMaskPolygonGrowsByItsMarginsAroundTheBox) {
  const point a{0, 0, 0}, b{10, 0, 0}, c{10, 2, 0}, d{0, 2, 0};
  const struct {
    bool far, margin;
    point want[4];
  } cases[] = {
      {true, true, {{-0.5, -0.5, 0}, {10.125, -0.5, 0}, {10.125, 2.5, 0}, {-0.5, 2.5, 0}}},
      {false, true, {{-0.5, -0.5, 0}, {10.125, -0.5, 0}, {10.125, 2, 0}, {-0.5, 2, 0}}},
      {true, false, {a, b, c, d}},
  };
  for (const auto& k : cases) {
    EntRecord out;
    mask_polygon(a, b, c, d, k.far, k.margin, out);
    EXPECT_EQ(static_cast<int32_t>(out.kind), kEntPolygon);
    EXPECT_EQ(ent_knockout(out), 1);
    ASSERT_EQ(static_cast<int32_t>(out.poly.nverts), 4);
    for (int i = 0; i < 4; ++i) {
      const point v = out.poly.verts[i];
      EXPECT_NEAR(v.x, k.want[i].x, 1e-12) << k.far << k.margin << " vertex " << i;
      EXPECT_NEAR(v.y, k.want[i].y, 1e-12) << k.far << k.margin << " vertex " << i;
    }
  }
}

TEST_F(KnockOutMaskTest, ATextWithItsEnlargementClearsThatShareOfItsBoxAboutItsCentre) {
  Paint(kRed);
  EntRecord e = Text(1);
  Enlarge(e, 1.2, 1.5);
  Knock(e, Box());
  // 120 wide (40 .. 160) and 30 high (35 .. 65) about the centre (100, 50).
  EXPECT_EQ(Px(100, 50), kWhite);
  EXPECT_EQ(Px(42, 50), kWhite);
  EXPECT_EQ(Px(158, 50), kWhite);
  EXPECT_EQ(Px(100, 37), kWhite);
  EXPECT_EQ(Px(100, 63), kWhite);
  EXPECT_EQ(Px(37, 50), kRed);
  EXPECT_EQ(Px(163, 50), kRed);
  EXPECT_EQ(Px(100, 32), kRed);
  EXPECT_EQ(Px(100, 68), kRed);
  EXPECT_EQ(Px(150, 50), kWhite) << "no border for byte 1";
}

TEST_F(KnockOutMaskTest, ATextWithoutEnlargementClearsItsBoxAndByteTwoOutlinesIt) {
  for (uint8_t knockout : {1, 2}) {
    Paint(kRed);
    Knock(Text(knockout), Box());
    EXPECT_EQ(Px(100, 50), kWhite) << int{knockout};
    EXPECT_EQ(Px(52, 42), kWhite) << int{knockout};
    EXPECT_EQ(Px(47, 50), kRed) << int{knockout};
    EXPECT_EQ(Px(100, 63), kRed) << int{knockout};
    int border = 0;
    for (int x = 50; x <= 150; ++x) border += Px(x, 40) == kBlue;
    if (knockout == 2)
      EXPECT_GT(border, 90) << "the border in the text's colour";
    else
      EXPECT_EQ(border, 0);
  }
}

TEST_F(KnockOutMaskTest, NothingIsClearedWhileHighlightingOrWithKnockOutFillsHidden) {
  for (int k = 0; k < 2; ++k) {
    Paint(kRed);
    PipeCtx c = Context();
    c.highlight = k == 0;
    Savevar.SetFlag(1948, k == 0);
    mat4 m;
    setident(m);
    const auto box = Box();
    EntProps props{};
    txt_mask_draw(c, m, box[0], box[1], box[2], box[3], props, 1, false, false, true, 1, 1, 0);
    EXPECT_EQ(Px(100, 50), kRed) << k;
    EXPECT_EQ(Px(50, 40), kRed) << k;
  }
}

TEST_F(KnockOutMaskTest, FactorsWorkAlongAndAcrossATurnedBox) {
  Paint(kRed);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  // A box 40 long and 10 high, turned a quarter: along is up the screen.
  const point a{105, 10, 0}, b{105, 50, 0}, cc{95, 50, 0}, d{95, 10, 0};
  EntProps props{};
  txt_mask_draw(c, m, a, b, cc, d, props, 1, false, false, false, 2, 1, 0);
  EXPECT_EQ(Px(100, 30), kWhite);
  EXPECT_EQ(Px(100, 2), kWhite) << "twice as long";
  EXPECT_EQ(Px(100, 59), kWhite);
  EXPECT_EQ(Px(93, 30), kRed) << "as wide as before";
  EXPECT_EQ(Px(107, 30), kRed);
}

// The text routine itself clears the area, with a vector font of its own.
class TextKnockOutTest : public KnockOutMaskTest {
 protected:
  void SetUp() override {
    KnockOutMaskTest::SetUp();
    writeFile("Fonts/tiny.shx", test::ShapesFile({{0, test::FontInfo(10, 2, "tiny")},
                                                  {32, test::Shape(test::Bytes({2, 0x50}))},
                                                  {'I', test::Shape(test::Bytes({0x14, 2, 0x50}))}}));
    ASSERT_TRUE(ResetFontCache("tiny"));
    RegisterTextDrawRoutines();
  }
  void TearDown() override {
    set_ent_draw_routine(kEntText, nullptr);
    set_ent_draw_routine(kEntAtrText, nullptr);
    ClearFontCache();
    KnockOutMaskTest::TearDown();
  }
};

TEST_F(TextKnockOutTest, ADrawnTextWithItsEnlargementClearsThatShareOfItsBox) {
  Paint(kRed);
  EntRecord e = Text(1);
  e.text.p1 = point{60, 40, 0};
  e.text.p2 = point{60, 40, 0};
  e.text.size = 20;
  e.text.font.set("tiny");
  e.text.fontkind = 0;
  e.text.fontidx = GetFontIndex("tiny", kFontKindVector);
  e.text.valign = 1;
  e.text.text.set("IIII");
  ASSERT_TRUE(ent_update(e));
  Enlarge(e, 1.2, 1.5);
  std::array<point, 4> box;
  txt_extent(e, box);
  const double w = box[1].x - box[0].x, h = box[3].y - box[0].y;
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 10);
  const double cx = (box[0].x + box[2].x) / 2, cy = (box[0].y + box[2].y) / 2;
  PipeCtx c = Context();
  c.boxed_text = 0;  // texts shown as characters
  draw_ent(c, e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  // Inside the enlarged box but outside the text's own: cleared.
  const auto at = [&](double fx, double fy) {
    return Px(static_cast<int>(std::lround(cx + fx * w / 2)), static_cast<int>(std::lround(cy + fy * h / 2)));
  };
  EXPECT_EQ(at(1.15, 0), kWhite);
  EXPECT_EQ(at(-1.15, 0), kWhite);
  EXPECT_EQ(at(0.5, 1.4), kWhite);
  EXPECT_EQ(at(0.5, -1.4), kWhite);
  EXPECT_EQ(at(1.3, 0), kRed);
  EXPECT_EQ(at(-1.3, 0), kRed);
  EXPECT_EQ(at(0.5, 1.65), kRed);
  EXPECT_EQ(at(0.5, -1.65), kRed);
}

class EntToPolygonTest : public KnockOutMaskTest {};

TEST_F(EntToPolygonTest, ACircleIsTracedAtMostAtQualityFiveAndTheSettingReadsAsBefore) {
  EntRecord e;
  ent_init(e, kEntCircle);
  e.circle.centre = point{0, 0, 0};
  e.circle.radius = 1000;
  e.circle.startang = 0;
  e.circle.endang = kTwoPi;
  int32_t counts[3] = {};
  const double qualities[3] = {8, 5, 3};
  for (int i = 0; i < 3; ++i) {
    SetSavevarCurveQuality(qualities[i]);
    EntRecord out;
    ent_to_polygon(e, out);
    EXPECT_EQ(static_cast<int32_t>(out.kind), kEntPolygon);
    EXPECT_EQ(ent_knockout(out), 1);
    counts[i] = out.poly.nverts;
    EXPECT_EQ(SavevarCurveQuality(), qualities[i]);
    const point v = out.poly.verts[1];
    EXPECT_NEAR(std::hypot(v.x, v.y), 1000, 1e-6);
  }
  EXPECT_GT(counts[0], 3);
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_NE(counts[2], counts[1]);
  EXPECT_EQ(Savevar.Get<uint8_t>(1949), 0);
}

TEST_F(EntToPolygonTest, OutlinesStopAt256PointsAndOtherKindsLeaveTheRecordAlone) {
  EntRecord e;
  ent_init(e, kEntPolygon);
  e.poly.nverts = 256;
  for (int i = 0; i < 256; ++i) {
    const double a = kTwoPi * i / 256;
    e.poly.verts[i] = point{100 * std::cos(a), 100 * std::sin(a), 0};
    e.poly.edgeflags[i] = 1;
  }
  EntRecord out;
  ent_to_polygon(e, out);
  ASSERT_EQ(static_cast<int32_t>(out.poly.nverts), 256) << "the first start point and 255 end points";
  const point first = out.poly.verts[0];
  const point last = out.poly.verts[255];
  const point want = e.poly.verts[0];
  EXPECT_NEAR(first.x, want.x, 1e-9);
  EXPECT_NEAR(last.x, 100 * std::cos(kTwoPi * 255 / 256), 1e-9);

  EntRecord text;
  ent_init(text, kEntText);
  EntRecord untouched;
  ent_init(untouched, kEntLine);
  untouched.line.p2 = point{7, 7, 7};
  const EntRecord before = untouched;
  ent_to_polygon(text, untouched);
  EXPECT_EQ(std::memcmp(&before, &untouched, sizeof before), 0);

  EntRecord none;
  ent_init(none, kEntPolygon);
  none.poly.nverts = 0;
  ent_to_polygon(none, out);
  EXPECT_EQ(static_cast<int32_t>(out.poly.nverts), 0);
}

}  // namespace
TEST_F(EntToPolygonTest, ADimensionGivesTheMaskOfItsMeasurementTextAtAQuarterMoreSize) {
  RegisterDimensionDrawRoutine();  // as at start-up: dimensions place their texts
  SetSavevarDimtxtsz(4);
  const auto mask = [](double length) {
    EntRecord d;
    DimEntInit(d, point{0, 0, 0}, point{length, 0, 0}, point{length / 2, 20, 0});
    EntRecord out;
    ent_to_polygon(d, out);
    return out;
  };
  const EntRecord shortDim = mask(100);
  ASSERT_EQ(static_cast<int32_t>(shortDim.kind), kEntPolygon);
  ASSERT_EQ(static_cast<int32_t>(shortDim.poly.nverts), 4);
  EXPECT_EQ(ent_knockout(shortDim), 1);
  const point a = shortDim.poly.verts[0], b = shortDim.poly.verts[1], c = shortDim.poly.verts[2],
              d = shortDim.poly.verts[3];
  // A level text: its box height 1.25 times the text size, and a quarter
  // of that as margin on both sides of it.
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(c.y, d.y, 1e-9);
  EXPECT_NEAR(d.y - a.y, 1.5 * 1.25 * 4, 1e-6);
  EXPECT_LT(a.x, 50);
  EXPECT_GT(b.x, 50);

  // A longer measurement has more digits: the mask grows along the line.
  const EntRecord longDim = mask(100000);
  const point la = longDim.poly.verts[0], lb = longDim.poly.verts[1];
  EXPECT_GT(lb.x - la.x, b.x - a.x);

  // The drawing's record is not touched.
  EXPECT_EQ(SavevarDimtxtsz(), 4);
}

}  // namespace krvn

// A string's characters share one composed matrix: each character is
// placed by its own translation row instead of a whole matrix product, and
// its segments go straight into the display list. The record and the
// pixels must be exactly those of the general path, where each character's
// matrix is multiplied out and each segment goes through the pipeline.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/entity_draw.h"
#include "display/text_draw.h"
#include "display_list_fixture.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

class TextGlyphPlanTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    std::string shx;
    ASSERT_EQ(platform::ReadWholeFile(fixturePath("../../support/fonts/romans.shx"), shx), 0);
    writeFile("Fonts/romans.shx", shx);
    ASSERT_TRUE(ResetFontCache("romans"));
    RegisterTextDrawRoutines();
  }
  void TearDown() override {
    set_ent_draw_routine(kEntText, nullptr);
    set_ent_draw_routine(kEntAtrText, nullptr);
    ClearFontCache();
    DisplayListTest::TearDown();
  }

  struct Drawn {
    std::vector<double> listed;
    QImage pixels;
  };
  // Draws the stored text through the dispatcher into a fresh list, with the
  // default sink or the same sink reached through another function.
  Drawn DrawListed(const EntRecord& e, const mat4& m, bool general) {
    dl_clear(List());
    ClearBackBuffer();
    PipeCtx c = Context();
    c.boxed_text = 0;
    c.min_text_px = 0;
    if (general) c.line_out = &ForwardingSink;
    draw_ent(c, e, 1, true, m, &pipe_line_cb, &pipe_poly_cb);
    const DLEntity* d = dl_entity_at(List(), e.addr);
    return Drawn{d ? Listed(*d) : std::vector<double>{}, surface->BackBuffer().copy()};
  }
};

TEST_F(TextGlyphPlanTest, CharactersPlacedByOneMatrixListAndDrawAsThroughThePipeline) {
  struct Case {
    const char* name;
    const char* text;
    double x, y, z, size, angle, slant, aspect;
    bool underline;
  };
  const Case cases[] = {
      {"digits and capitals", "TEXT000123", 3.37, 41.9, 0, 13.71, 0, 0, 1, false},
      {"small", "TEXT004711", 120.2, 7.3, 0, 8.04, 0, 0, 1, false},
      {"turned", "Wq8&@gjy{}", 40.6, 20.1, 0, 15.3, 0.47, 0, 1, false},
      {"slanted, wide, raised", "Mixed case 9", 10.25, 60.5, 3.75, 11.9, 0, 0.26, 1.6, false},
      {"mirrored", "MIRROR", 150.5, 30.5, 0, 14.2, 0, 0, -1.0, false},
      {"turned over, slanted back", "OVER 42", 160.5, 80.5, 0, 12.6, 3.05, -0.2, 1, false},
      {"underlined across the view's edge", "EDGE of view", 150.3, 90.2, 0, 19.7, -0.35, 0, 1, true},
  };
  mat4 placed;
  setident(placed);
  catrotate(placed, 0.13, 2);
  catscale(placed, 0.83, 0.83, 1);
  cattran(placed, 12.5, -4.25, 0);
  catmat(placed, view_matrix);
  for (const Case& k : cases) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{k.x, k.y, 0};  // one at a time: the record is packed
    e.text.p2 = point{k.x, k.y, 0};
    e.text.z1 = k.z;
    e.text.z2 = k.z;
    e.text.size = k.size;
    e.text.angle = k.angle;
    e.text.slant = k.slant;
    e.text.aspect = k.aspect;
    e.text.underline = k.underline ? 1 : 0;
    e.text.font.set("romans");
    e.text.text.set(k.text);
    e.color = 1;
    AddEntity(e, layer);
    const mat4* matrices[] = {&view_matrix, &placed};
    for (const mat4* m : matrices) {
      const std::string name = std::string(k.name) + (m == &view_matrix ? "" : ", in a placed symbol");
      const Drawn direct = DrawListed(e, *m, false);
      const Drawn general = DrawListed(e, *m, true);
      ASSERT_GT(direct.listed.size(), 40u) << name;
      EXPECT_EQ(direct.listed, general.listed) << name;
      EXPECT_GT(Inked(direct.pixels), 0) << name;
      EXPECT_TRUE(direct.pixels == general.pixels) << name;
    }
  }
}

}  // namespace
}  // namespace krvn

// TrueType texts drawn through the text routine onto a drawing's back
// buffer, and turned into polylines.
#include <QtGui/QImage>

#include <cmath>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/polyline_voids.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/text_draw.h"
#include "display/view_window.h"
#include "platform/font_service.h"
#include "support/drawing_test.h"
#include "text/font_test_bytes.h"
#include "text/commands/ttf_text_to_polys.h"
#include "fonts/font_cache.h"
#include "fonts/default_fonts.h"
#include "fonts/ttf_fonts.h"

namespace krvn::test {
namespace {

constexpr int kW = 200;
constexpr int kH = 100;

class TTFDrawTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer_ = UseLayer();
    savedDefault_ = DefaultFonts.trueTypeFont;
    DefaultFonts.trueTypeFont = "No Default Family Krvn";
  }
  void TearDown() override {
    SetActiveSurface(nullptr);
    surface_.reset();
    DefaultFonts.trueTypeFont = savedDefault_;
    DrawingTest::TearDown();
  }
  static EntRecord Text(const std::string& text, const std::string& family, double size, double x, double y) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{x, y, 0};
    e.text.p2 = point{x, y, 0};
    e.text.size = size;
    e.text.angle = 0;
    e.text.aspect = 1;
    e.text.slant = 0;
    e.text.halign = 0;
    e.text.valign = 1;
    e.text.font.set(family);
    e.text.fontkind = kFontKindTrueType;
    e.text.text.set(text);
    e.color = 1;
    e.weight = 1;
    return e;
  }
  // Draws the text onto a white plan view where one drawing unit is one
  // pixel; the box of the pixels it painted.
  QRect Draw(EntRecord e) {
    PaletteSetRGB(1, 0x0000ff);
    if (!surface_) {
      surface_ = std::make_unique<DrawingSurface>(kW, kH, 0xffffff);
      SetActiveSurface(surface_.get());
      view_window_set(0, 0, kW, kH);
      view_clip_select(1);
      view_setup();
    }
    PipeCtx ctx;
    pipe_ctx_draw(ctx);
    ctx.boxed_text = 0;
    ctx.min_text_px = 0;
    mat4 ident;
    setident(ident);
    txt_draw(ctx, e, 1, ident, &pipe_line_cb, &pipe_poly_cb);
    const QImage& img = surface_->BackBuffer();
    QRect box;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xffffff) != 0xffffff) box |= QRect(x, y, 1, 1);
    return box;
  }

  LyrRecord layer_{};
  std::unique_ptr<DrawingSurface> surface_;
  std::string savedDefault_;
};

TEST_F(TTFDrawTest, ACapitalIsFilledAsTallAsTheTextSizeAndCachedForTheNextDrawing) {
  const QRect box = Draw(Text("H", "DejaVu Sans", 40, 20, 20));
  ASSERT_FALSE(box.isEmpty());
  // Image rows count down from the top: the baseline at y 20 is row 79.
  EXPECT_NEAR(box.height(), 40, 2);
  EXPECT_NEAR(box.bottom(), kH - 1 - 20, 1);
  EXPECT_NEAR(box.left(), 20 + 4, 3);  // the H's left bearing
  const int64_t before = platform::FontFace::OutlineRequests();
  Draw(Text("H", "DejaVu Sans", 40, 120, 20));
  EXPECT_EQ(platform::FontFace::OutlineRequests(), before);
}

TEST_F(TTFDrawTest, WithoutTheFamilyOrADefaultOneTheVectorFontDraws) {
  writeFile("Fonts/tiny.shx", ShapesFile({{0, FontInfo(10, 3)}, {72, Shape(Bytes({1, 0x84, 0x40, 0x8C}))}}));
  ASSERT_TRUE(ResetFontCache("tiny"));
  // Nothing is measured: the text falls back and its box is the vector
  // font's.
  EntRecord e = Text("H", "No Such Family Krvn", 40, 20, 20);
  e.text.fontidx = GetFontIndex("No Such Family Krvn", kFontKindTrueType);
  const QRect box = Draw(e);
  EXPECT_FALSE(box.isEmpty());
  ClearFontCache();
}

TEST_F(TTFDrawTest, OoBecomesOnePolylineWithThreeVoids) {
  EntRecord e = Text("oo", "DejaVu Sans", 20, 0, 0);
  AddEntity(e, layer_.addr);
  ASSERT_TRUE(TTFTextToPolys(e, true, false, 0, false));
  std::vector<EntRecord> all;
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  EntRecord r;
  for (ent_first(a, m); ent_get(r, a, false);) {
    ent_next(a, r, m);
    all.push_back(r);
  }
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntPolyline);
  EXPECT_EQ(plvoid_count(all[0]), 3);
  EXPECT_EQ(Copy(all[0].pline.closed), 1);
}

TEST_F(TTFDrawTest, OnlyTrueTypeTextsConvert) {
  EntRecord e = Text("o", "DejaVu Sans", 20, 0, 0);
  e.text.fontkind = kFontKindVector;
  AddEntity(e, layer_.addr);
  EXPECT_FALSE(TTFTextToPolys(e, true, false, 0, false));
  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_FALSE(TTFTextToPolys(line, true, false, 0, false));
}

}  // namespace
}  // namespace krvn::test

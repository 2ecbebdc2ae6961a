// The pixels of TrueType texts drawn through the text routine, compared
// with images kept from an earlier drawing: a faster way of drawing the
// same glyphs must paint exactly the same pixels. The scene covers what
// takes a path of its own: turned, slanted and bold, mirrored, outlined in
// a colour of its own, cut by each edge of the view, glyphs packed closer
// than their cells (each filled on its own), and an exclusive-or highlight
// on the window image.
#include <QtGui/QImage>

#include <string>

#include "core/palette.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/text_draw.h"
#include "display/view_window.h"
#include "support/drawing_test.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"
#include "fonts/ttf_fonts.h"

namespace krvn::test {
namespace {

constexpr int kW = 320;
constexpr int kH = 160;

struct SceneText {
  const char* text;
  double x, y, size, angle, slant, aspect;
  int32_t weight;
};

// Heights 10 to 26 pixels, as plans show texts; the last four reach past
// the left, top, bottom and right edges.
const SceneText kScene[] = {
    {"Krvn 12.5m", 6, 8, 20, 0, 0, 1, 1},      {"Rotated 7", 170, 10, 14, 0.6, 0, 1, 1},
    {"Slant Bold", 8, 50, 18, 0, 0.3, 1, 3},   {"Mirrored", 310, 40, 16, 0, 0, -1, 1},
    {"wide@%&", 150, 100, 12, -0.3, 0, 0.6, 1}, {"Cut at left", -30, 90, 22, 0, 0, 1, 1},
    {"Top edge", 200, 140, 26, 0.35, 0, 1, 1}, {"Bottom", 40, -9, 20, 0.1, 0, 1, 1},
    {"Right side", 262, 70, 15, 1.2, 0, 1, 1},
};

class TTFDrawPixelsTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (!TrueTypeFamilyFind("DejaVu Sans", metric_)) GTEST_SKIP() << "DejaVu Sans is not installed";
    PaletteSetRGB(1, 0x0000ff);
    PaletteSetRGB(2, 0x00a000);
    surface_ = std::make_unique<DrawingSurface>(kW, kH, 0xffffff);
    SetActiveSurface(surface_.get());
    view_window_set(0, 0, kW, kH);
    view_clip_select(1);
    view_setup();
  }
  void TearDown() override {
    SetActiveSurface(nullptr);
    surface_.reset();
    DrawingTest::TearDown();
  }
  EntRecord Text(const SceneText& s) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{s.x, s.y, 0};
    e.text.p2 = point{s.x, s.y, 0};
    e.text.size = s.size;
    e.text.angle = s.angle;
    e.text.aspect = s.aspect;
    e.text.slant = s.slant;
    e.text.halign = 0;
    e.text.valign = 1;
    e.text.font.set("DejaVu Sans");
    e.text.fontkind = kFontKindTrueType;
    e.text.text.set(s.text);
    e.color = 1;
    e.weight = s.weight;
    return e;
  }
  void Draw(EntRecord e, int32_t mode) {
    PipeCtx ctx;
    pipe_ctx_draw(ctx);
    ctx.boxed_text = 0;
    ctx.min_text_px = 0;
    mat4 ident;
    setident(ident);
    txt_draw(ctx, e, mode, ident, &pipe_line_cb, &pipe_poly_cb);
  }
  // The number of pixels that differ from the kept image; the drawn image
  // is left in the temporary folder when any do, to be looked at.
  int Differing(const QImage& drawn, const std::string& name) {
    const QImage kept = QImage(QString::fromStdString(std::string(KRVN_TEST_FIXTURES_DIR) + "/text/" + name))
                            .convertToFormat(QImage::Format_RGB32);
    const QImage now = drawn.convertToFormat(QImage::Format_RGB32);
    if (now.size() != kept.size()) return kW * kH;
    int differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if ((now.pixel(x, y) & 0xffffff) == (kept.pixel(x, y) & 0xffffff)) continue;
        ++differ;
      }
    if (differ > 0) now.save(QString::fromStdString(testing::TempDir() + name));
    return differ;
  }

  TFontLogMetric metric_;
  std::unique_ptr<DrawingSurface> surface_;
};

TEST_F(TTFDrawPixelsTest, TheSceneOnTheBackBufferAndAHighlightOnTheWindowImage) {
  for (const SceneText& s : kScene) Draw(Text(s), 1);

  // Outlined in a colour of its own around the fill.
  EntRecord outlined = Text({"Outlined", 110, 64, 24, 0, 0, 1, 1});
  TTFFillRec fill;
  SetTTFFill(fill, 1, 1, 2, -1);
  outlined.text.ttf = fill;
  Draw(outlined, 1);

  // Packed closer than the cells: the glyphs overlap and fill one by one.
  EntRecord packed = Text({"Packed WAVE", 20, 118, 20, 0, 0, 1, 1});
  packed.space = AddrSpaceIdOf(&space);
  packed.atrfirst = packed.atrlast = lgl_addr{-1, 0};
  AtrRecord spacing;
  atr_init(spacing, kAtrReal);
  SetAtrName(spacing, kAtrTTFChSpace);
  spacing.value.realVal = 0.75;
  lgl_addr first = packed.atrfirst, last = packed.atrlast;
  ASSERT_TRUE(atr_linkin(&space, spacing, first, last));
  packed.atrfirst = first;
  packed.atrlast = last;
  Draw(packed, 1);

  EXPECT_EQ(Differing(surface_->BackBuffer(), "ttf_scene_back.png"), 0);

  dwg_restore_image();
  Draw(Text({"Highlight", 4, 20, 22, 0.2, 0, 1, 1}), 2);
  EXPECT_EQ(Differing(surface_->WindowImage(), "ttf_scene_window.png"), 0);
}

}  // namespace
}  // namespace krvn::test

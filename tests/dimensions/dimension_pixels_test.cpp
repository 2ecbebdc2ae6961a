// A stored dimension drawn through the entity dispatcher inks exactly the
// pixels of its pieces made real entities (output mode 1) and drawn one by
// one: the drawing path makes its pieces without records of their own, the
// stored path through whole records, so the two must agree for every kind
// of piece: lines, ticks, open and filled arrow heads, open and filled
// dots, DIN bars, broken and whole dimension lines, text inside, above and
// outside, fractions, tolerances and limits.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <vector>

#include "dimension_fixture.h"
#include "display/display_fixture.h"
#include "display/entity_draw.h"
#include "platform/draw_device.h"

namespace krvn::test {
namespace {

constexpr int kW = 400;
constexpr int kH = 200;

struct PixelCase {
  const char* name;
  std::function<void()> settings;
  point p1, p2, p3;
};

class DimensionPixelsTest : public DimensionTest {
 protected:
  void TearDown() override {
    SetActiveSurface(nullptr);
    DimensionTest::TearDown();
  }
  // The back buffer after drawing ents on a fresh white surface, one
  // drawing unit a pixel.
  static QImage Drawn(const std::vector<EntRecord>& ents) {
    auto surface = std::make_unique<DrawingSurface>(kW, kH, kWhite);
    SetActiveSurface(surface.get());
    view_window_set(0, 0, kW, kH);
    view_clip_select(1);
    view_setup();
    PipeCtx c;
    pipe_ctx_draw(c);
    for (const EntRecord& e : ents) draw_ent(c, e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    QImage image = surface->BackBuffer().copy();
    SetActiveSurface(nullptr);
    return image;
  }
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += platform::DevicePixel(a, x, y) != platform::DevicePixel(b, x, y);
    return n;
  }
  static int Inked(const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += platform::DevicePixel(a, x, y) != kWhite;
    return n;
  }
};

TEST_F(DimensionPixelsTest, ADrawnDimensionInksThePixelsOfItsStoredPieces) {
  const std::vector<PixelCase> cases = {
      {"ticks, text in the broken line", [] {}, {40, 60, 0}, {320, 60, 0}, {40, 120, 0}},
      {"filled arrow heads, text above",
       [] {
         SetSavevarDimtic(kDimArrowHead);
         SetSavevarFilledarrow(true);
         SetSavevarDimtad(true);
       },
       {40, 60, 0}, {320, 60, 0}, {40, 120, 0}},
      {"open arrow heads, text outside a short line",
       [] {
         SetSavevarDimtic(kDimArrowHead);
         SetSavevarDimtxtsz(16);
       },
       {180, 60, 0}, {196, 60, 0}, {180, 120, 0}},
      {"filled dots, aligned",
       [] {
         SetSavevarDimtic(kDimDot);
         SetSavevarFilledarrow(true);
         SetSavevarDimasz(2);
         SetSavevarDimOrientation(2);
       },
       {60, 40, 0}, {300, 110, 0}, {40, 120, 0}},
      {"open dots, vertical, plus and minus tolerances",
       [] {
         SetSavevarDimtic(kDimDot);
         SetSavevarDimasz(2);
         SetSavevarDimOrientation(1);
         SetSavevarDimtol(true);
         SetSavevarDimtp(0.5);
         SetSavevarDimtm(0.25);
       },
       {200, 20, 0}, {240, 180, 0}, {120, 20, 0}},
      {"one tolerance both ways, extended line",
       [] {
         SetSavevarDimtol(true);
         SetSavevarDimtp(0.5);
         SetSavevarDimtm(0.5);
         SetSavevarDimmovr(6);
       },
       {40, 60, 0}, {320, 60, 0}, {40, 140, 0}},
      {"limits",
       [] {
         SetSavevarDimlim(true);
         SetSavevarDimtm(1.5);
         SetSavevarDimtp(2.5);
       },
       {40, 60, 0}, {320, 60, 0}, {40, 110, 0}},
      {"DIN end bars", [] { SetSavevarDinstd(true); }, {40, 60, 0}, {320, 60, 0}, {40, 120, 0}},
      {"stacked feet and inch fraction",
       [] {
         SetSavevarUnitSystem(kUnitFeetInchFraction);
         SetSavevarNoUnitMarks(false);
         SetSavevarStackedFractions(true);
         SetSavevarFractionFactor(1);
       },
       {40.0, 60, 0}, {320.5, 60, 0}, {40, 120, 0}},
      {"text turned by the line", [] { SetSavevarDimOrientation(2); }, {300, 30, 0}, {60, 170, 0}, {320, 160, 0}},
  };
  for (const PixelCase& k : cases) {
    SCOPED_TRACE(k.name);
    Settings();
    SetSavevarDimmovr(0);
    SetSavevarDimtp(0);
    SetSavevarDimtm(0);
    SetSavevarStackedFractions(false);
    k.settings();
    EntRecord dim = Dim(k.p1, k.p2, k.p3);
    const QImage asDimension = Drawn({dim});
    EntRecord copy = dim;
    const std::vector<EntRecord> pieces = Explode(copy);
    ASSERT_FALSE(pieces.empty());
    const QImage asPieces = Drawn(pieces);
    EXPECT_GT(Inked(asDimension), 100);
    EXPECT_EQ(Differing(asDimension, asPieces), 0);
    for (EntRecord e : pieces) ASSERT_TRUE(ent_del(e));
  }
}

}  // namespace
}  // namespace krvn::test

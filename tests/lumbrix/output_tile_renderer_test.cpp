// The tile renderer: an image larger than the GL surface drawn tile by
// tile, each tile with its part of the full viewing volume, its pixels read
// into their place in the image buffer.
#include "lumbrix/view/tile_renderer.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/offscreen_gl.h"
#include "support/real_window.h"

namespace lumbrix {
namespace {

TEST(OutputTileRenderer, ANullRendererIsAcceptedEverywhere) {
  setTileSize(nullptr, 512, 512, 0);
  setImageSize(nullptr, 100, 100);
  setTileBuffer(nullptr, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  setImageBuffer(nullptr, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  setTileOrtho(nullptr, 0, 1, 0, 1, -1, 1);
  setTilePerspective(nullptr, 0, 1, 0, 1, 1, 2);
  beginTile(nullptr);
  EXPECT_EQ(endTile(nullptr), 0);
  for (int code = 99; code <= 112; ++code) EXPECT_EQ(tileParameter(nullptr, code), 0) << code;
  deleteTileRenderer(nullptr);
}

TEST(OutputTileRenderer, CountsFollowTheInnerTileSizeAndAFreshRendererHasNoTiles) {
  TileRenderer* tr = createTileRenderer();
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tileParameter(tr, kTileWidth), 256);
  EXPECT_EQ(tileParameter(tr, kRowOrder), 113);
  EXPECT_EQ(tileParameter(tr, kCurrentRow), -1);
  EXPECT_EQ(tileParameter(tr, kCurrentColumn), -1);
  // The image size before any tile size: no tile, no division by zero.
  setImageSize(tr, 1200, 700);
  EXPECT_EQ(tileParameter(tr, kColumns), 0);
  EXPECT_EQ(tileParameter(tr, kRows), 0);
  const struct {
    int tile, border, width, height, columns, rows;
  } cases[] = {{512, 0, 1200, 700, 3, 2}, {512, 16, 1200, 700, 3, 2}, {512, 0, 512, 512, 1, 1},
               {512, 0, 513, 1, 2, 1},    {100, 10, 161, 80, 3, 1}};
  for (const auto& c : cases) {
    setTileSize(tr, c.tile, c.tile, c.border);
    setImageSize(tr, c.width, c.height);
    EXPECT_EQ(tileParameter(tr, kColumns), c.columns) << c.width;
    EXPECT_EQ(tileParameter(tr, kRows), c.rows) << c.height;
    EXPECT_EQ(tileParameter(tr, kTileBorder), c.border);
    EXPECT_EQ(tileParameter(tr, kImageWidth), c.width);
    EXPECT_EQ(tileParameter(tr, kImageHeight), c.height);
  }
  EXPECT_EQ(tileParameter(tr, 99), 0);
  EXPECT_EQ(tileParameter(tr, 112), 0);
  deleteTileRenderer(tr);
}

// On the X server's OpenGL: a quad over the whole volume whose red follows
// x and whose green follows y, drawn once per tile into a 512-pixel frame
// buffer; the assembled image must show the one gradient of the full size.
class LumbrixWindowTileRenderer : public ::testing::Test {
 protected:
  static constexpr int kW = 1200, kH = 700;
  void SetUp() override {
    krvn::test::EnsureApplication();
    ASSERT_TRUE(gl.Create(512, 512)) << "no OpenGL context: " << static_cast<int>(gl.failure());
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  static void drawGradient() {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor3f(0, 0, 0);
    glVertex2d(0, 0);
    glColor3f(1, 0, 0);
    glVertex2d(kW, 0);
    glColor3f(1, 1, 0);
    glVertex2d(kW, kH);
    glColor3f(0, 1, 0);
    glVertex2d(0, kH);
    glEnd();
  }
  krvn::platform::OffscreenGL gl;
};

TEST_F(LumbrixWindowTileRenderer, TilesAssembleTheFullGradientInEitherRowOrderWithOrWithoutBorder) {
  const struct {
    int border, rowOrder;
  } cases[] = {{0, kBottomToTop}, {0, kTopToBottom}, {16, kBottomToTop}, {16, kTopToBottom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "border " << c.border << " order " << c.rowOrder);
    std::vector<uint8_t> image(static_cast<size_t>(kW) * kH * 4, 0);
    TileRenderer* tr = createTileRenderer();
    ASSERT_NE(tr, nullptr);
    tr->rowOrder = c.rowOrder;
    setTileSize(tr, 512, 512, c.border);
    setImageSize(tr, kW, kH);
    setImageBuffer(tr, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    setTileOrtho(tr, 0, kW, 0, kH, -1, 1);
    glViewport(3, 4, 50, 60);
    std::vector<std::array<int, 4>> tiles;  // row, column, width, height
    int ends = 0, more = 1;
    while (more && ends < 20) {
      beginTile(tr);
      tiles.push_back({tileParameter(tr, kCurrentRow), tileParameter(tr, kCurrentColumn),
                       tileParameter(tr, kCurrentTileWidth), tileParameter(tr, kCurrentTileHeight)});
      drawGradient();
      more = endTile(tr);
      ++ends;
    }
    EXPECT_EQ(ends, 6);
    EXPECT_EQ(tileParameter(tr, kCurrentRow), -1);
    EXPECT_EQ(tileParameter(tr, kCurrentColumn), -1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<int, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<int, 4>{3, 4, 50, 60}));
    if (c.border == 0) {
      // The last column 176 wide, the top row 188 high.
      const int firstRow = c.rowOrder == kBottomToTop ? 0 : 1;
      const std::vector<std::array<int, 4>> expected = {
          {firstRow, 0, 512, firstRow ? 188 : 512}, {firstRow, 1, 512, firstRow ? 188 : 512},
          {firstRow, 2, 176, firstRow ? 188 : 512}, {1 - firstRow, 0, 512, firstRow ? 512 : 188},
          {1 - firstRow, 1, 512, firstRow ? 512 : 188}, {1 - firstRow, 2, 176, firstRow ? 512 : 188}};
      EXPECT_EQ(tiles, expected);
    }
    int worst = 0;
    for (int y = 0; y < kH; y += 3)
      for (int x = 0; x < kW; x += 3) {
        const uint8_t* p = &image[(static_cast<size_t>(y) * kW + x) * 4];
        const int red = static_cast<int>(std::lround((x + 0.5) / kW * 255));
        const int green = static_cast<int>(std::lround((y + 0.5) / kH * 255));
        worst = std::max({worst, std::abs(p[0] - red), std::abs(p[1] - green), static_cast<int>(p[2])});
      }
    EXPECT_LE(worst, 2);
    deleteTileRenderer(tr);
  }
}

TEST_F(LumbrixWindowTileRenderer, AnImageWithinOneTileIsOneTileAndTheTileBufferGetsTheInnerPixels) {
  std::vector<uint8_t> tile(64 * 64 * 4, 0);
  TileRenderer* tr = createTileRenderer();
  setTileSize(tr, 64 + 2 * 8, 64 + 2 * 8, 8);
  setImageSize(tr, 64, 64);
  EXPECT_EQ(tileParameter(tr, kColumns), 1);
  setTileBuffer(tr, GL_RGBA, GL_UNSIGNED_BYTE, tile.data());
  setTileOrtho(tr, 0, kW, 0, kH, -1, 1);
  beginTile(tr);
  drawGradient();
  EXPECT_EQ(endTile(tr), 0);
  // The volume reaches 8 pixels beyond the image on every side; only the
  // image's own 64 x 64 are copied, its corners at the gradient's ends.
  const int low = static_cast<int>(std::lround(0.5 / 64 * 255)), high = static_cast<int>(std::lround(63.5 / 64 * 255));
  EXPECT_NEAR(tile[0], low, 2);
  EXPECT_NEAR(tile[1], low, 2);
  EXPECT_EQ(tile[2], 0);
  const uint8_t* top = &tile[(63 * 64 + 63) * 4];
  EXPECT_NEAR(top[0], high, 2);
  EXPECT_NEAR(top[1], high, 2);
  deleteTileRenderer(tr);
}

}  // namespace
}  // namespace lumbrix

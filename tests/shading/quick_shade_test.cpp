// The quick shader: the rasteriser through its driver commands (chunked
// depth buffer, depth order, marking), the shade ramp, and the run over a
// drawing in a plan view of the headless surface, checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shading/quick/qs_driver.h"
#include "shading/quick/qs_run.h"
#include "shading/quick/qs_settings.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class QuickShadeTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    SetSvQuickShadeAmbient(5);
    // Sixteen drawing colours that tell apart.
    for (int32_t n = 1; n <= 16; ++n)
      PaletteSetRGB(n, static_cast<uint32_t>(n * 15) | (static_cast<uint32_t>(255 - n * 13) << 8) |
                           (static_cast<uint32_t>(n * 37 % 256) << 16));
    ASSERT_NE(ClrDisplayRGB(2), ClrDisplayRGB(3));
  }
  void TearDown() override {
    QsDriverClose();
    CommandTest::TearDown();
  }

  static void Frame(int32_t l, int32_t t, int32_t r, int32_t b) {
    int32_t res = 0;
    const int32_t rect[4] = {l, t, r, b};
    ASSERT_EQ(QsDriverCall(kQsCmdBeginFrame, res, sizeof rect, rect), 0);
  }
  // A square of pixels at one depth, sent as the producer sends it.
  static void Square(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, uint8_t style0, int32_t colour) {
    QsPixelPolygon p;
    p.n = 4;
    const double xs[4] = {double(x0), double(x1), double(x1), double(x0)};
    const double ys[4] = {double(y0), double(y0), double(y1), double(y1)};
    for (int k = 0; k < 4; ++k) {
      p.x[k] = xs[k];
      p.y[k] = ys[k];
      p.z[k] = z;
    }
    const uint8_t edges[4] = {1, 1, 1, 1};
    QsStyle s{{static_cast<uint8_t>(style0 | 3), static_cast<uint8_t>(colour), static_cast<uint8_t>(colour), 0}};
    EXPECT_EQ(QsSendPolygon(p, edges, s, nullptr), 0);
  }
  uint32_t Pixel(int32_t x, int32_t y) { return platform::DevicePixel(surface->WindowImage(), x, y) & 0xffffff; }

  EntRecord Polygon(const std::vector<point>& v) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    p.nverts = static_cast<int32_t>(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = v[0];
    e.poly = p;
    AddEntity(e, layer.addr);
    return e;
  }
  ModeRecord Mode() {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer.addr);
    return m;
  }
  void Run(int32_t style = 1) {
    ASSERT_TRUE(QsDriverOpen());
    ASSERT_TRUE(QsDriverBeginFrame());
    ASSERT_TRUE(QsDriverClose());
    ModeRecord m = Mode();
    QuickShadeRun(m, 0, style, 0, 0);
  }
  QPoint Dev(double x, double y) {
    double px = 0, py = 0;
    view_dwg_to_dev(px, py, x, y);
    return QPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
  }
  uint32_t At(double x, double y) {
    const QPoint p = Dev(x, y);
    return Pixel(p.x(), p.y());
  }
};

TEST(QuickShadeLayout, PacketAndStyleBytes) {
  const int32_t f[10] = {1, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  const QsStyle s = QsStyleBytes(f, 27, 4);
  EXPECT_EQ(s.bytes[0], 1 + 2 + 8 + 32 + 128);
  EXPECT_EQ(s.bytes[1], 27);
  EXPECT_EQ(s.bytes[2], 4);
  EXPECT_EQ(s.bytes[3], 32);
}

TEST_F(QuickShadeTest, BeginFrameAllocatesNPlusOneChunksForAnyFrameSize) {
  QsDriverOpen();
  Frame(0, 0, 640, 480);
  EXPECT_EQ(QsChunkCount(), 152);
  EXPECT_EQ(QsBaseBottom(), 480);
  // A frame beyond the old table of 999 chunks (1920 x 1080 needs 1,014).
  Frame(0, 0, 1920, 1080);
  EXPECT_EQ(QsChunkCount(), 1014);
  EXPECT_EQ(QsBaseBottom(), 480) << "only the first frame after open fixes the base";
  int32_t res = 0;
  const int32_t bad[4] = {10, 10, 0, 0};
  EXPECT_EQ(QsDriverCall(kQsCmdBeginFrame, res, sizeof bad, bad), 1);
  EXPECT_EQ(res, -1);
}

TEST_F(QuickShadeTest, LaterCoplanarPolygonShowsAndMarkedPixelsStayUntilUnmarked) {
  QsDriverOpen();
  Frame(0, 0, surface->Width(), surface->Height());
  SetSvQuickShadeEdges(1);
  const uint32_t back = surface->Background();
  Square(10, 10, 60, 60, 1000, 0, 1);
  Square(10, 10, 60, 60, 1000, 0, 3);
  EXPECT_EQ(Pixel(30, 30), ClrDisplayRGB(3));
  // A nearer square behind a farther one does not show where they overlap.
  Square(20, 20, 40, 40, 500, 0, 5);
  EXPECT_EQ(Pixel(30, 30), ClrDisplayRGB(3));

  Square(100, 100, 140, 140, 0, kQsStyleMark, 0);
  EXPECT_NE(QsDepthEntry(120, 120) & kQsProtectBit, 0);
  Square(90, 90, 150, 150, 32000, 0, 2);
  EXPECT_EQ(Pixel(120, 120), back);
  EXPECT_EQ(Pixel(95, 95), ClrDisplayRGB(2));
  Square(100, 100, 140, 140, 0, kQsStyleUnmark, 0);
  EXPECT_EQ(QsDepthEntry(120, 120) & ~kQsDepthMax, 0);
  Square(90, 90, 150, 150, 32000, 0, 2);
  EXPECT_EQ(Pixel(120, 120), ClrDisplayRGB(2));
}

TEST_F(QuickShadeTest, ShadeIndexFollowsAmbientLightAndColour) {
  QsState st{};
  st.light = QsLightDirection(0);
  SetSvQuickShadeAmbient(5);
  EXPECT_EQ(QsShadeIndex(st, point{0, 0, 1}, 1), 27);
  EXPECT_EQ(QsShadeIndex(st, point{0, 0, 1}, 3), 57);
  // Colours beyond the first sixteen take a ramp of one of those, never
  // entry 255.
  const int32_t far = QsShadeIndex(st, point{0, 0, 1}, 200);
  EXPECT_GE(far, 16);
  EXPECT_LE(far, 255);
  EXPECT_EQ((far - 16) % 15, 11);
}

TEST_F(QuickShadeTest, RunWithoutThreeDEntitiesShowsNothingVisible) {
  const QImage before = surface->WindowImage().copy();
  Run();
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), -775), errors.end());
  EXPECT_EQ(surface->WindowImage(), before);
  EXPECT_EQ(ViewDependentTess, 0);
}

TEST_F(QuickShadeTest, RunShadesAFaceAndKeepsItsVoid) {
  SetSvQuickShadeEdges(1);
  EntRecord face = Polygon({{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}});
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  v.poly.nverts = 4;
  const point hole[4] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
  for (int k = 0; k < 4; ++k) {
    v.poly.verts[k] = hole[k];
    v.poly.edgeflags[k] = 1;
  }
  ASSERT_TRUE(void_add(face, v));
  const uint32_t back = surface->Background();
  const uint8_t cull = Sv.Get<uint8_t>(kSvCullBackFaces);
  Run();
  EXPECT_EQ(Sv.Get<uint8_t>(kSvCullBackFaces), cull);
  EXPECT_NE(At(150, 150), back) << "the face is shaded";
  EXPECT_EQ(At(0, 0), back) << "the void keeps what was there";
  EXPECT_EQ(At(300, 300), back);
  EXPECT_EQ(QsColourRGB(27, true) != back, true);
}

TEST_F(QuickShadeTest, TheNearerOfTwoFacesShows) {
  SetSvQuickShadeEdges(1);
  Polygon({{-200, -200, 0}, {0, -200, 0}, {0, 0, 0}, {-200, 0, 0}});
  EntRecord upper = Polygon({{-100, -100, 50}, {100, -100, 50}, {100, 100, 50}, {-100, 100, 50}});
  upper.color = 3;
  ent_update(upper);
  Run();
  const uint32_t nearColour = At(50, 50);

  EXPECT_EQ(At(-50, -50), nearColour) << "the overlap shows the upper face";
  EXPECT_NE(At(-150, -150), nearColour);
}

// The run closes its frame before it returns; one entity drawn afterwards
// opens its own over the drawing rectangle, and shows.
TEST_F(QuickShadeTest, AnEntityAfterTheRunDrawsIntoAFrameOfItsOwn) {
  Run();
  EntRecord face = Polygon({{100, 100, 0}, {300, 100, 0}, {300, 300, 0}, {100, 300, 0}});
  const uint32_t back = surface->Background();
  ASSERT_EQ(At(200, 200), back);
  QuickShadeEntity(face, 3, 3);
  EXPECT_NE(At(200, 200), back);
  EXPECT_EQ(At(-200, -200), back);
}

}  // namespace
}  // namespace krvn::test

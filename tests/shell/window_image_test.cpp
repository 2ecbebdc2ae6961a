// Saving what a drawing window shows as an image, and the drawing's window
// transparency, on real widgets under the offscreen platform.
#include "shell/window_image.h"

#include <QtGui/QImage>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QWidget>

#include "core/drawing_state.h"
#include "display/drawing_surface.h"
#include "platform/draw_device.h"
#include "shell/shell_test.h"

namespace krvn::test {
namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kRed = 0x0000ff;

class WindowImageTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
    // A red band along the bottom rows, one red pixel high in the top row.
    surface.BackDevice().FillRect(0, 0, 39, 4, kRed);
    surface.BackDevice().FillRect(10, 29, 10, 29, kRed);
  }
  // The saved image's pixel, with y counted up from the bottom as the
  // device does.
  static uint32_t At(const QImage& image, int x, int y) { return platform::DevicePixel(image, x, y); }

  DrawingSurface surface{40, 30, kWhite};
};

TEST_F(WindowImageTest, TheGivenFileGetsTheDrawingRectangleOfTheBackBufferWithoutAsking) {
  int asked = 0;
  const ImageFileAsk ask = [&asked](QWidget*, const std::string&) {
    ++asked;
    return std::string();
  };
  ASSERT_TRUE(SaveWindowImage(surface, path("shot.png"), "Plan", nullptr, ask));
  EXPECT_EQ(asked, 0);
  QImage saved(QString::fromStdString(nativePath("shot.png")));
  ASSERT_EQ(saved.size(), QSize(40, 30));
  EXPECT_EQ(At(saved, 5, 2), kRed);
  EXPECT_EQ(At(saved, 10, 29), kRed) << "rows kept the right way up";
  EXPECT_EQ(At(saved, 5, 15), kWhite);

  // Only the drawing rectangle is copied; the rest of the client is the
  // background.
  SetBlastRect(surface, DevRect{0, 0, 20, 30});
  ASSERT_TRUE(SaveWindowImage(surface, path("half.bmp"), "Plan", nullptr, ask));
  saved = QImage(QString::fromStdString(nativePath("half.bmp")));
  ASSERT_EQ(saved.size(), QSize(40, 30));
  EXPECT_EQ(At(saved, 5, 2), kRed);
  EXPECT_EQ(At(saved, 30, 2), kWhite);
}

TEST_F(WindowImageTest, AnEmptyNameAsksPresetToTheTitleAndACancelWritesNothing) {
  std::string preset;
  std::string answer = path("asked");  // no extension: a bitmap
  const ImageFileAsk ask = [&](QWidget*, const std::string& name) {
    preset = name;
    return answer;
  };
  ASSERT_TRUE(SaveWindowImage(surface, "", "Ground floor", nullptr, ask));
  EXPECT_EQ(preset, "Ground floor");
  EXPECT_EQ(QImage(QString::fromStdString(nativePath("asked.bmp"))).size(), QSize(40, 30));

  answer.clear();
  EXPECT_FALSE(SaveWindowImage(surface, "", "Ground floor", nullptr, ask));
}

TEST_F(WindowImageTest, AFormatThatCannotBeWrittenFailsAndLeavesAnOlderFileAlone) {
  writeFile("old.xyz", "keep");
  EXPECT_FALSE(SaveWindowImage(surface, path("old.xyz"), "Plan"));
  EXPECT_EQ(readFile("old.xyz"), "keep");
  EXPECT_FALSE(SaveWindowImage(surface, path("missing/shot.png"), "Plan")) << "a folder that is not there";
}

TEST_F(WindowImageTest, TransparencyFollowsTheDrawingOnTopLevelAndInnerWindows) {
  struct Case {
    bool blend;
    uint8_t alpha;
    double opacity;
  } cases[] = {{false, 0, 1.0}, {false, 128, 1.0}, {true, 255, 1.0}, {true, 128, 128 / 255.0}, {true, 0, 0.10}};
  QWidget top;
  QMdiArea area;
  QMdiSubWindow* inner = area.addSubWindow(new QWidget);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.blend << " " << int{k.alpha});
    Savevar.SetFlag(2500, k.blend);  // the transparency bytes of the drawing
    Savevar.Set<uint8_t>(2501, k.alpha);
    EXPECT_NEAR(DrawingWindowOpacity(), k.opacity, 1e-9);
    ApplyWindowTransparency(&top);
    EXPECT_NEAR(top.windowOpacity(), k.opacity, 0.01);
    ApplyWindowTransparency(inner);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(inner->graphicsEffect());
    if (k.opacity >= 1.0) {
      EXPECT_EQ(effect, nullptr) << "no effect while opaque";
    } else {
      ASSERT_NE(effect, nullptr);
      EXPECT_NEAR(effect->opacity(), k.opacity, 1e-9);
    }
  }
  ApplyWindowTransparency(nullptr);  // no window: nothing
}

}  // namespace
}  // namespace krvn::test

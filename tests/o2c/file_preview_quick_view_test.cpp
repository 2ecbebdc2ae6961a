// The quick view of the file preview in the real main window: a drawing
// file selected with the box checked shows its scene in the frame's own
// quick viewer (what its layers that are on hold, in its colours, under
// the file's title); a raster file afterwards hides it; closing it only
// hides it and unchecks the box, which brings it back when clicked.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "o2c/export/file_preview_frame.h"
#include "o2c/export/scene_export.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/quick_viewer.h"
#include "platform/paths.h"
#include "support/named_layers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FilePreviewOnScreenTest : public RealWindowTest {
 protected:
  // The probe's answer goes with the case: the cases after it may run on
  // a platform without OpenGL widgets.
  void beforeMainWindow() override {
    playerBefore_ = PlayerAvailable;
    if (QGuiApplication::platformName() == "xcb") DetectPlayerAvailable();
  }
  void TearDown() override {
    RealWindowTest::TearDown();
    PlayerAvailable = playerBefore_;
  }
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
    if (!PlayerAvailable) GTEST_SKIP() << "no OpenGL context here";
  }
  // A red box of 1500 units on the current layer, another 3000 along x on
  // a second layer, and one 9000 along y on a layer that is off.
  void SaveBoxes(const std::string& name) {
    ASSERT_NE(newDrawing(name), nullptr);
    LyrRecord current;
    lyr_fetchcurr(current);
    const lgl_addr second = NamedLayer("Second", true);
    const lgl_addr off = NamedLayer("Hidden", false);
    for (const auto& [layer, at] : {std::pair{current.addr, point{0, 0, 0}}, std::pair{second, point{3000, 0, 0}},
                                    std::pair{off, point{0, 9000, 0}}}) {
      EntRecord box;
      ent_init(box, kEntBox);
      EntBox b{};
      b.corners[0] = at;
      b.corners[1] = point{at.x + 1500, at.y, 0};
      b.corners[2] = point{at.x, at.y + 1500, 0};
      b.corners[3] = point{at.x, at.y, 1500};
      box.box = b;
      EntProps props = StateRec.props;
      props.color = 1;
      ASSERT_TRUE(ent_add2lyr(box, props, layer));
    }
    menu("mSave");
  }
  static int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) {
        const QColor c(image.pixel(x, y));
        n += c.red() > 80 && c.red() > c.green() + 50 && c.red() > c.blue() + 50;
      }
    return n;
  }
  // The largest side of the box of the scene's points, in drawing units.
  static double LongestSide(const std::string& file) {
    Scene s;
    std::string error;
    EXPECT_TRUE(ReadSceneFile(file, s, error)) << error;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const SceneObject& o : s.objects)
      for (const ScenePoint& p : o.points) {
        const float v[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
      }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) / kSceneMetresPerUnit;
  }

  bool playerBefore_ = false;
};

TEST_F(FilePreviewOnScreenTest, ADrawingShowsInTheQuickViewerUntilARasterFileOrClosingHidesIt) {
  SaveBoxes("Boxes.kvd");
  const std::string drawing = drawingFile("Boxes.kvd");
  ASSERT_TRUE(std::filesystem::exists(drawing));
  // The open drawing is another one: the scene is the file's.
  ASSERT_NE(newDrawing("Other.kvd"), nullptr);
  QImage raster(60, 60, QImage::Format_RGB32);
  raster.fill(Qt::white);
  const std::string picture = drawingFile("picture.png");
  ASSERT_TRUE(raster.save(QString::fromStdString(picture)));

  Write_Ini_Bool("File Dialog", "o2c Preview", true);
  auto frame = std::make_unique<TFrFilePreview>();
  frame->ChkPreview->setChecked(true);
  frame->show();
  QPointer<TFo2cQuickForm> quick = frame->QuickViewer();
  ASSERT_FALSE(quick.isNull());
  EXPECT_FALSE(quick->isVisible());
  ASSERT_TRUE(frame->Chko2cViewer->isChecked()) << "read from the settings";

  const std::string scene = platform::ToNativePath(TFrFilePreview::TempFolder()) + "Boxes.$o2c";
  const auto expectShown = [&](const char* step) {
    ASSERT_TRUE(quick->isVisible()) << step;
    EXPECT_EQ(quick->windowTitle(), "Boxes") << step;
    ASSERT_TRUE(quick->ObjViewer()->ObjectIsLoaded(0)) << step;
    ASSERT_TRUE(std::filesystem::exists(scene)) << step;
    // Both boxes on layers that are on (4500 along x), not the one on the
    // layer that is off (10500 along y).
    EXPECT_NEAR(LongestSide(scene), 4500, 10) << step;
    QTest::qWait(100);
    EXPECT_GT(RedPixels(quick->ObjViewer()->grabFramebuffer()), 50) << step << ": the boxes in their colour";
  };
  const auto expectHidden = [&](const char* step) {
    EXPECT_FALSE(quick->isVisible()) << step;
    EXPECT_FALSE(quick->ObjViewer()->ObjectIsLoaded(0)) << step;
    EXPECT_TRUE(quick->windowTitle().isEmpty()) << step;
  };

  frame->ShowFilePreview(drawing);
  ASSERT_EQ(frame->State(), kFilePreviewSymbol);
  EXPECT_TRUE(frame->Chko2cViewer->isEnabled());
  expectShown("drawing selected");

  frame->ShowFilePreview(picture);
  EXPECT_EQ(frame->State(), kFilePreviewImage);
  EXPECT_FALSE(frame->Chko2cViewer->isEnabled());
  expectHidden("raster selected");
  EXPECT_FALSE(std::filesystem::exists(scene)) << "the folder of preview files is emptied";

  frame->ShowFilePreview(drawing);
  expectShown("drawing selected again");
  // Closed by its title bar: hidden, kept, and the box unchecked.
  quick->close();
  ASSERT_FALSE(quick.isNull());
  EXPECT_FALSE(quick->isVisible());
  EXPECT_FALSE(frame->Chko2cViewer->isChecked());

  QTest::mouseClick(frame->Chko2cViewer, Qt::LeftButton, Qt::NoModifier, QPoint(8, frame->Chko2cViewer->height() / 2));
  ASSERT_TRUE(frame->Chko2cViewer->isChecked());
  expectShown("box clicked");
  QTest::mouseClick(frame->Chko2cViewer, Qt::LeftButton, Qt::NoModifier, QPoint(8, frame->Chko2cViewer->height() / 2));
  expectHidden("box cleared");

  frame.reset();
  EXPECT_TRUE(quick.isNull()) << "freed with the frame";
}

}  // namespace
}  // namespace krvn::test

// The scene export in the real main window: View > Object Viewer shows the
// model in the object viewer (or, with Ctrl, in the quick viewer) and the
// temporary scene goes once the viewer is closed; File > Export > O2C
// writes a file the viewer opens.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <string>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "o2c/export/scene_export.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/quick_viewer.h"
#include "platform/paths.h"
#include "shell/drawing_windows.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// A box of 1500 units on the current layer.
bool AddBox(const EntProps& props) {
  EntRecord box;
  ent_init(box, kEntBox);
  EntBox b{};
  b.corners[1] = point{1500, 0, 0};
  b.corners[2] = point{0, 1500, 0};
  b.corners[3] = point{0, 0, 1500};
  box.box = b;
  LyrRecord layer;
  lyr_fetchcurr(layer);
  return ent_add2lyr(box, props, layer.addr);
}

class SceneExportOnScreenTest : public RealWindowTest {
 protected:
  void beforeMainWindow() override {
    DetectPlayerAvailable();
    Write_Ini_Integer("o2cViewer", "Launch Pause", 0);
  }
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
    if (!PlayerAvailable) GTEST_SKIP() << "no OpenGL context here";
    ASSERT_NE(newDrawing("Scene.kvd"), nullptr);
    // A red box of one metre and a bit.
    EntProps props = StateRec.props;
    props.color = 1;
    ASSERT_TRUE(AddBox(props));
    UndoSetStopPoint(GetCurrentUndoBuf());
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
  std::string SwapScene() const { return GetPathFolder(PATH_SWAP, false) + DwgFileTitle() + ".o2c"; }
};

TEST_F(SceneExportOnScreenTest, ObjectViewerItemShowsTheModelAndTheSceneFileGoesAfterClosing) {
  int red = -1;
  bool fileWhileShown = false;
  whenModalShows([&](QWidget* w) {
    auto* viewer = qobject_cast<TfObjViewer*>(w);
    ASSERT_NE(viewer, nullptr) << "the object viewer was expected";
    fileWhileShown = platform::FileExists(SwapScene());
    QTest::qWait(100);
    if (viewer->Player()) red = RedPixels(viewer->Player()->grabFramebuffer());
    viewer->close();
  });
  menu("mObjViewer");
  EXPECT_TRUE(fileWhileShown);
  EXPECT_GT(red, 50) << "the box in its colour";
  EXPECT_FALSE(platform::FileExists(SwapScene()));
}

TEST_F(SceneExportOnScreenTest, WithCtrlTheQuickViewerShowsTheScene) {
  QTest::keyPress(canvas(), Qt::Key_Control, Qt::ControlModifier);
  menu("mObjViewer");
  QTest::keyRelease(canvas(), Qt::Key_Control);
  QPointer<TFo2cQuickForm> quick = TFo2cQuickForm::Registered();
  ASSERT_FALSE(quick.isNull());
  EXPECT_TRUE(quick->isVisible());
  ASSERT_NE(quick->ObjViewer(), nullptr);
  EXPECT_TRUE(quick->ObjViewer()->ObjectIsLoaded(0));
  EXPECT_FALSE(platform::FileExists(SwapScene())) << "given to the player, then deleted";
  quick->close();
  delete quick.data();
}

TEST_F(SceneExportOnScreenTest, ExportO2cWritesAFileTheViewerOpens) {
  const std::string file = drawingFile("Exported.o2c");
  answerFileDialog(file);
  menu("mExporto2c");
  ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
  Scene s;
  std::string error;
  ASSERT_TRUE(ReadSceneFile(file, s, error)) << error;
  EXPECT_FALSE(s.objects.empty());
  auto viewer = std::make_unique<TfObjViewer>(nullptr);
  viewer->LoadObjectFile(platform::FromNativePath(file), false);
  EXPECT_TRUE(viewer->ObjectLoaded());
}

// The export without a dialog names its file by the whole path, however
// long: cut at 80 characters it would lose its extension here.
class SceneExportFolderTest : public RealWindowTest {};

TEST_F(SceneExportFolderTest, TheDxfFolderExportKeepsTheWholePath) {
  const std::string title = "A drawing whose name runs on well past eighty characters, as names of drawings do";
  ASSERT_NE(newDrawing(title + ".kvd"), nullptr);
  ASSERT_EQ(DwgFileTitle(), title);
  ASSERT_TRUE(AddBox(StateRec.props));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(nativePath("Exports of scenes"))));
  SetPathFolder(path("Exports of scenes\\"), PATH_DXF, true);
  std::string file;
  TViewVazez v(false);
  ASSERT_TRUE(v.ExportToDxfFolder(file));
  EXPECT_EQ(file, GetPathFolder(PATH_DXF, false) + title + ".o2c");
  EXPECT_GT(file.size(), 80u);
  Scene s;
  std::string error;
  ASSERT_TRUE(ReadSceneFile(platform::ToNativePath(file), s, error)) << error;
  EXPECT_FALSE(s.objects.empty());
}

}  // namespace
}  // namespace krvn::test

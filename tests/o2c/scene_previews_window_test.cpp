// The scene previews in the real main window: the symbol browser's 3D view
// of a cell shows the symbol in the object viewer, in its colour, and the
// scene goes once the viewer is closed; the door style dialog, opened by
// the types toolbar's door button, shows its working copy in the preview
// panel's player and takes the scene away when it closes.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <string>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "dialogs/door_style_dialog.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_previews.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/object_viewer.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/symbol_browser_frame.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

class ScenePreviewOnScreenTest : public RealWindowTest {
 protected:
  void beforeMainWindow() override { DetectPlayerAvailable(); }
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
    if (!PlayerAvailable) GTEST_SKIP() << "no OpenGL context here";
    ASSERT_NE(newDrawing("Previews.kvd"), nullptr);
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    RealWindowTest::TearDown();
  }
  static int Pixels(const QImage& image, bool (*test)(const QColor&)) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) n += test(QColor(image.pixel(x, y)));
    return n;
  }
  static QAction* Item(QMenu* menu, const char* name) {
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
  }
};

TEST_F(ScenePreviewOnScreenTest, TheBrowsersThreeDViewShowsTheSymbolInItsColourAndDropsTheSceneAfterwards) {
  // A red box of a metre and a bit as the one symbol of a folder.
  SymRec sym;
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  sym_mustget(sym, a);
  SetSymName(sym, "CRATE");
  sym_update(sym);
  EntRecord box;
  ent_init(box, kEntBox);
  EntBox b{};
  b.corners[1] = point{1500, 0, 0};
  b.corners[2] = point{0, 1500, 0};
  b.corners[3] = point{0, 0, 1500};
  box.box = b;
  EntProps props = StateRec.props;
  props.color = 1;
  StateRec.props = props;
  LyrRecord layer;
  lyr_fetchcurr(layer);
  AppendToSymbol(sym, box, layer.addr);
  const std::string folder = programDir() + "Crates\\";
  ASSERT_EQ(platform::MakeFolder(folder), 0);
  ASSERT_EQ(SaveSymbolFile(sym, folder + "CRATE.ksf", false), kSymFileOk);

  menu("mSymbolBrowser");
  TFrameSymBrowse* browser = SymBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->OpenPath(folder));
  settle();
  QWidget* panel = browser->Panel();
  const QPoint cell(panel->width() / 2, panel->height() / 4);
  QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, cell);
  settle();
  QMenu* popup = browser->PopupMenu();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->isVisible());
  QAction* view = Item(popup, "mo2c");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isEnabled());

  const std::string scene = GetPathFolder(PATH_TEMP, false) + "CRATE.o2c";
  int red = -1;
  bool fileWhileShown = false;
  whenModalShows([&](QWidget* w) {
    auto* viewer = qobject_cast<TfObjViewer*>(w);
    ASSERT_NE(viewer, nullptr) << "the object viewer was expected";
    fileWhileShown = platform::FileExists(scene);
    QTest::qWait(100);
    if (viewer->Player())
      red = Pixels(viewer->Player()->grabFramebuffer(), [](const QColor& c) {
        return c.red() > 80 && c.red() > c.green() + 50 && c.red() > c.blue() + 50;
      });
    viewer->close();
  });
  QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(view).center());
  settle();
  EXPECT_TRUE(fileWhileShown);
  EXPECT_GT(red, 50) << "the crate in its colour";
  EXPECT_FALSE(platform::FileExists(scene)) << "the scene goes after showing";
}

TEST_F(ScenePreviewOnScreenTest, TheDoorStyleDialogShowsItsDoorInThePreviewPanel) {
  TMainToolbars* bars = mainWindow().Toolbars();
  ASSERT_NE(bars, nullptr);
  QAction* doorButton = bars->Types()->Button(35);
  ASSERT_NE(doorButton, nullptr);
  auto* button = qobject_cast<QToolButton*>(bars->Bar("TBTypes")->widgetForAction(doorButton));
  ASSERT_NE(button, nullptr);

  std::string shown;
  int drawn = -1;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFSmartDoorStyle*>(w);
    ASSERT_NE(dialog, nullptr) << "the door style dialog was expected";
    QTest::qWait(100);
    auto* player = dialog->Panel1->findChild<TO2CPlayer*>();
    if (player && player->ObjectIsLoaded(0)) {
      shown = player->toolTip().toStdString();
      const QImage image = player->grabFramebuffer();
      const QRgb ground = image.pixel(1, 1);
      drawn = 0;
      for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) drawn += image.pixel(x, y) != ground;
    }
    QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "Cancel left the dialog open";
      dialog->BtnCancelClick();
    }
  });
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_FALSE(shown.empty()) << "the panel's player shows a scene";
  EXPECT_NE(shown.find("Preview01.o2c"), std::string::npos) << shown;
  EXPECT_GT(drawn, 100) << "the door drawn in the panel";
  EXPECT_FALSE(platform::FileExists(shown)) << "closing the dialog takes its scene away";
}

}  // namespace
}  // namespace krvn::test

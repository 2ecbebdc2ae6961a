// The model shown in the viewers from each place that starts it in the real
// main window: the dialog commands, the global key and the entity popup.
// Each writes the drawing's scene to the swap folder, opens the object
// viewer (or, with Ctrl held, the quick viewer) on it and deletes the file.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "attributes/links/entity_links.h"
#include "commands/dialog_commands.h"
#include "commands/shell_services.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/quick_viewer.h"
#include "platform/paths.h"
#include "shell/context_entity_actions.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/menu_items.h"
#include "support/real_window.h"

#include <QtWidgets/QTreeWidget>

namespace krvn::test {
namespace {

class ObjectViewerOnScreenGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
    ASSERT_NE(newDrawing("Viewer.kvd"), nullptr);
    Write_Ini_Integer("o2cViewer", "Launch Pause", 0);
    AddBox();
  }
  // One face of a box is enough for the writer: a quad on the current layer.
  void AddBox() {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 4;
    const point v[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
    for (int k = 0; k < 4; ++k) {
      e.poly.verts[k] = v[k];
      e.poly.edgeflags[k] = 1;
    }
    LyrRecord layer;
    lyr_fetchcurr(layer);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    lyr_endgroup(layer.addr);
    face_ = e;
  }
  static std::string SceneFile() { return GetPathFolder(PATH_SWAP, true) + DwgFileTitle() + ".o2c"; }
  EntRecord face_;
};

// The object viewer: the tree's two roots read as words, without the
// menu's hot-key marks.
TEST_F(ObjectViewerOnScreenGuiTest, TheTreesRootsShowNoHotKeyMarks) {
  QStringList roots;
  whenModalShows([&](QWidget* w) {
    auto* viewer = qobject_cast<TfObjViewer*>(w);
    if (viewer)
      for (int i = 0; i < viewer->TreeView->topLevelItemCount(); ++i) roots << viewer->TreeView->topLevelItem(i)->text(0);
    w->close();
  });
  // The menu item's handler is bound when the menus are built, before this
  // fixture knows the player: the command the item runs is entered instead.
  menu_cmd_run(1039);
  settle();
  ASSERT_EQ(roots.size(), 2);
  for (const QString& r : roots) EXPECT_FALSE(r.contains('&')) << r.toStdString();
}

struct ViewerCase {
  const char* path;
  bool ctrl;
  bool quick;
};

TEST_F(ObjectViewerOnScreenGuiTest, EachEntryShowsTheSceneInItsViewerAndDeletesTheFile) {
  const ViewerCase cases[] = {
      {"dialog command 1039", false, false}, {"dialog command 1039", true, true},
      {"dialog command 3049", false, true},  {"key 243", false, false},
      {"key 243", true, true},               {"popup mCrco2c", false, false},
  };
  for (const ViewerCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.ctrl ? " with Ctrl" : ""));
    const std::string path = c.path;
    bool modalLoaded = false;
    bool modalShown = false;
    if (!c.quick)
      whenModalShows([&](QWidget* w) {
        auto* viewer = qobject_cast<TfObjViewer*>(w);
        modalShown = viewer != nullptr;
        if (viewer && viewer->Player()) modalLoaded = viewer->Player()->ObjectIsLoaded(0);
        if (viewer) viewer->close();
        else w->close();
      });
    if (c.ctrl) QTest::keyPress(window(), Qt::Key_Control, Qt::ControlModifier);
    if (path == "dialog command 1039") menu_cmd_run(1039);
    else if (path == "dialog command 3049") menu_cmd_run(3049);
    else if (path == "key 243") CommandShell().DispatchKey(243);
    else {
      RightClickEntity() = face_;
      RightClickAddress() = face_.addr;
      ssClear(kSelSetContext);
      ssAdd(kSelSetContext, face_);
      MenuHandler handler = EntityContextHandler("mCrco2c");
      ASSERT_TRUE(handler) << "enabled where the player can draw";
      QAction item;
      item.setObjectName("mCrco2c");
      SetMenuTag(&item, 1);
      handler(&item);
      EXPECT_EQ(ssLength(kSelSetContext), 0) << "the popup's set empties afterwards";
    }
    if (c.ctrl) QTest::keyRelease(window(), Qt::Key_Control, Qt::NoModifier);
    settle();
    if (c.quick) {
      TFo2cQuickForm* form = TFo2cQuickForm::Registered();
      ASSERT_NE(form, nullptr) << "the quick viewer opened";
      EXPECT_EQ(form->windowTitle().toStdString(), DwgFileTitle());
      ASSERT_NE(form->ObjViewer(), nullptr);
      EXPECT_TRUE(form->ObjViewer()->ObjectIsLoaded(0));
      form->close();
      settle();
    } else {
      EXPECT_TRUE(modalShown) << "the object viewer opened";
      EXPECT_TRUE(modalLoaded) << "with the scene loaded";
      EXPECT_EQ(TFo2cQuickForm::Registered(), nullptr);
    }
    EXPECT_FALSE(platform::FileExists(SceneFile())) << "the scene file is gone";
  }
}

}  // namespace
}  // namespace krvn::test

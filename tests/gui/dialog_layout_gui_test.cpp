// The dialogs of the 3D, shading and site commands laid out as a user sees
// them, with the main window at 1600 x 1000 and at 1280 x 800: each opened
// from its menu item or key, grabbed as shown, and every child readable:
// none cut off by its parent, none over a sibling, no text squeezed.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/object_viewer.h"
#include "support/layout_check.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class DialogLayoutGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Layouts.kvd"), nullptr);
  }
  // Opens the dialog by the step, grabs it and closes it; its faults.
  std::vector<std::string> FaultsOf(const std::function<void()>& open, std::string& shownClass) {
    std::vector<std::string> faults;
    shownClass.clear();
    whenModalShows([&](QWidget* w) {
      settle();
      shownClass = w->metaObject()->className();
      const QImage grabbed = w->grab().toImage();
      EXPECT_FALSE(grabbed.isNull());
      if (const char* dump = std::getenv("KRVN_LAYOUT_SHOTS"))
        grabbed.save(QString::fromLatin1(dump) + "/" + w->objectName() + ".png");
      faults = LayoutFaults(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    open();
    settle();
    return faults;
  }
  static std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
  }
};

TEST_F(DialogLayoutGuiTest, EveryDialogIsReadableAtBothScreenSizes) {
  struct Dialog {
    const char* what;
    std::function<void()> open;
  };
  const Dialog dialogs[] = {
      {"Render Settings", [this] { menu("mRenderSettings"); }},
      {"layer manager", [this] { menu("mLayers"); }},
      {"terrain points",
       [this] {
         menu("mTinSurface");
         key(Qt::Key_F7, Qt::ShiftModifier);
       }},
  };
  for (const QSize screen : {QSize(1600, 1000), QSize(1280, 800)}) {
    mainWindow().resize(screen);
    settle();
    for (const Dialog& d : dialogs) {
      SCOPED_TRACE(std::string(d.what) + " at " + std::to_string(screen.width()));
      std::string shown;
      const std::vector<std::string> faults = FaultsOf(d.open, shown);
      EXPECT_FALSE(shown.empty()) << "the dialog showed";
      EXPECT_TRUE(faults.empty()) << shown << Joined(faults);
      for (int i = 0; i < 4; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
      settle();
    }
  }
}


// The object viewer at each screen size with its material tool windows
// opened from its Toolbars menu: the 3D view, Edit Material and Edit Color
// each read whole.
// The check itself on small windows: each fault a user met is found, and
// the forms that read well pass.
TEST_F(DialogLayoutGuiTest, TheCheckFindsControlsWithoutCaptionsEmptyPanelsAndStrips) {
  struct Case {
    const char* what;
    std::function<QWidget*()> build;
    const char* fault;  // nullptr: none
  };
  auto form = [](auto fill) {
    return [fill]() -> QWidget* {
      auto* w = new QWidget;
      auto* grid = new QGridLayout(w);
      fill(w, grid);
      w->resize(300, 200);
      return w;
    };
  };
  const Case cases[] = {
      {"a check box without text", form([](QWidget* w, QGridLayout* g) { g->addWidget(new QCheckBox(w), 0, 0); }),
       "has no caption"},
      {"a check box with text", form([](QWidget* w, QGridLayout* g) { g->addWidget(new QCheckBox("Self-lit", w), 0, 0); }),
       nullptr},
      {"bars with value read-outs only", form([](QWidget* w, QGridLayout* g) {
         for (int r = 0; r < 2; ++r) {
           g->addWidget(new QScrollBar(Qt::Horizontal, w), r, 0);
           g->addWidget(new QLabel("50", w), r, 1);
         }
       }),
       "has no caption"},
      {"bars with captions on their rows", form([](QWidget* w, QGridLayout* g) {
         for (int r = 0; r < 2; ++r) {
           g->addWidget(new QLabel(r ? "Diffuse" : "Ambient", w), r, 0);
           g->addWidget(new QScrollBar(Qt::Horizontal, w), r, 1);
         }
       }),
       nullptr},
      {"one bare bar in a titled group", form([](QWidget* w, QGridLayout* g) {
         auto* group = new QGroupBox("Opacity", w);
         auto* in = new QGridLayout(group);
         in->addWidget(new QScrollBar(Qt::Horizontal, group), 0, 0);
         in->addWidget(new QLabel("Refraction", group), 1, 0);
         in->addWidget(new QScrollBar(Qt::Horizontal, group), 1, 1);
         g->addWidget(group, 0, 0);
       }),
       nullptr},
      {"a label with nothing to show", form([](QWidget* w, QGridLayout* g) { g->addWidget(new QLabel(w), 0, 0); }),
       "is an empty panel"},
      {"a colour swatch", form([](QWidget* w, QGridLayout* g) {
         auto* swatch = new QLabel(w);
         swatch->setAutoFillBackground(true);
         g->addWidget(swatch, 0, 0);
       }),
       nullptr},
      {"a view pressed by its docks", [] {
         auto* m = new QMainWindow;
         m->setCentralWidget(new QLabel("view"));
         for (Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
           auto* dock = new QDockWidget("Tools", m);
           auto* page = new QLabel("tools", dock);
           page->setMinimumWidth(280);
           dock->setWidget(page);
           m->addDockWidget(area, dock);
         }
         m->resize(800, 600);
         return static_cast<QWidget*>(m);
       },
       "squeezed to a strip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWidget> w(c.build());
    w->show();
    settle();
    const std::string all = Joined(LayoutFaults(w.get()));
    if (c.fault) EXPECT_NE(all.find(c.fault), std::string::npos) << all;
    else EXPECT_TRUE(all.empty()) << all;
  }
}

// The player draws only on the X server of the test run.
class ObjectViewerOnScreenLayoutGuiTest : public DialogLayoutGuiTest {};

TEST_F(ObjectViewerOnScreenLayoutGuiTest, TheViewerAndItsMaterialWindowsAreReadableAtBothScreenSizes) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
  if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
  Write_Ini_Integer("o2cViewer", "Launch Pause", 0);
  // One face for the scene the viewer opens on.
  EntRecord e;
  ent_init(e, kEntPolygon);
  e.poly.nverts = 4;
  const point corners[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
  for (int k = 0; k < 4; ++k) e.poly.verts[k] = corners[k];
  LyrRecord layer;
  lyr_fetchcurr(layer);
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
  lyr_endgroup(layer.addr);
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* viewer = qobject_cast<TfObjViewer*>(w);
    if (!viewer) return w->close(), void();
    shown = true;
    for (const char* item : {"mTEditMaterial", "mTEditColor"}) {
      QAction* a = viewer->Item(item);
      ASSERT_NE(a, nullptr) << item;
      if (!a->isChecked()) a->trigger();
    }
    settle();
    for (const char* bar : {"TBEditMaterial", "TBMaterialColor"}) EXPECT_TRUE(viewer->Bar(bar)->isVisible()) << bar;
    auto look = [&](const QString& what) {
      SCOPED_TRACE(what.toStdString());
      if (const char* dump = std::getenv("KRVN_LAYOUT_SHOTS"))
        viewer->grab().save(QString::fromLatin1(dump) + "/viewer-" + what + ".png");
      // The sizes below stand for other screens than the test server's, whose
      // own size only the opening placement must fit.
      if (what == "opened") {
        EXPECT_TRUE(viewer->screen()->availableGeometry().contains(viewer->frameGeometry())) << "fits on its screen";
      }
      const std::vector<std::string> faults = LayoutFaults(viewer);
      EXPECT_TRUE(faults.empty()) << Joined(faults);
      const auto* gradient = viewer->Control<QWidget>("PanelColorGrad");
      const auto* picture = viewer->Control<QLabel>("ImageColorGrad");
      ASSERT_TRUE(gradient && picture);
      EXPECT_EQ(picture->pixmap().height(), gradient->contentsRect().height()) << "the gradient fills its panel";
      const auto* dropper = viewer->Control<QLabel>("ImgEyeDropperIcon");
      ASSERT_NE(dropper, nullptr);
      EXPECT_FALSE(dropper->pixmap().isNull()) << "the eye dropper shows its picture";
    };
    look("opened");
    // Maximized on a screen of each size.
    for (const QSize screen : {QSize(1600, 1000), QSize(1280, 800)}) {
      viewer->resize(screen);
      settle();
      EXPECT_LE(viewer->height(), screen.height()) << "the tool windows leave the viewer room to fit";
      look(QString::number(screen.width()));
    }
    viewer->close();
  });
  menu_cmd_run(1039);
  settle();
  EXPECT_TRUE(shown) << "the object viewer opened";
}

}  // namespace
}  // namespace krvn::test

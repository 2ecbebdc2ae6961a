// What the object viewer writes of a red block, as the user saves it from
// its File menu: Save Image as a TGA picture, read by ImageMagick, shows
// what the viewer shows, top face included; Save Object offers the formats
// it writes, and a ".3ds" name gets a 3DS file that assimp reads, with the
// block's colour as its material.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/object_viewer.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

std::string RunTool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

class ObjectViewerOnScreenOutputGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the player needs the xcb platform";
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
    ASSERT_NE(newDrawing("Block.kvd"), nullptr);
    Write_Ini_Integer("o2cViewer", "Launch Pause", 0);
    SetSvViewerObjectsBy(1);  // materials by colour
    EntRecord e;
    EntInitDefault(e, kEntBox, 0);
    EntBox b{};
    b.corners[0] = point{0, 0, 0};
    b.corners[1] = point{3000, 0, 0};
    b.corners[2] = point{0, 3000, 0};
    b.corners[3] = point{0, 0, 3000};
    e.box = b;
    EntProps props = StateRec.props;
    props.color = 1;  // red
    ASSERT_TRUE(ent_add2lyr(e, props, SavevarCurrentLayer()));
  }

  // The viewer opened on the drawing; fn runs while it shows.
  void inViewer(const std::function<void(TfObjViewer&)>& fn) {
    bool shown = false;
    whenModalShows([&](QWidget* w) {
      auto* viewer = qobject_cast<TfObjViewer*>(w);
      shown = viewer && viewer->Player();
      if (shown) {
        settle();
        fn(*viewer);
      }
      w->close();
    });
    menu_cmd_run(1039);
    settle();
    ASSERT_TRUE(shown) << "the object viewer opened";
  }

  static QAction* item(TfObjViewer& viewer, const char* name) {
    for (QAction* a : viewer.findChildren<QAction*>())
      if (a->objectName() == name) return a;
    return nullptr;
  }
};

TEST_F(ObjectViewerOnScreenOutputGuiTest, TheSavedTgaShowsWhatTheViewerShows) {
  const std::string tga = drawingFile("block.tga");
  QImage shown;
  inViewer([&](TfObjViewer& viewer) {
    TO2CPlayer& player = *viewer.Player();
    shown = static_cast<QWidget&>(player).grab().toImage().convertToFormat(QImage::Format_RGB32);
    QAction* save = item(viewer, "mSaveImage");
    ASSERT_NE(save, nullptr);
    whenModalShows([&](QWidget* form) {
      auto* ok = form->findChild<QPushButton*>("BtnOK");
      ASSERT_NE(ok, nullptr);
      answerFileDialog(tga);
      ok->click();
    });
    save->trigger();
    settle();
  });
  ASSERT_TRUE(fs::exists(tga));
  const std::string png = tga + ".png";
  RunTool("convert '" + tga + "' '" + png + "'");
  QImage saved(QString::fromStdString(png));
  ASSERT_FALSE(saved.isNull());
  ASSERT_FALSE(shown.isNull());
  ASSERT_EQ(saved.size(), shown.size());
  saved = saved.convertToFormat(QImage::Format_RGB32);
  // Colour by colour the two pictures agree but for the edges' smoothing,
  // clear of the viewer's scroll bars at the right and the bottom.
  const QRgb back = shown.pixel(1, 1);
  int inked = 0, differ = 0;
  for (int y = 0; y + 24 < shown.height(); ++y)
    for (int x = 0; x + 24 < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = saved.pixel(x, y);
      if (a != back) ++inked;
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60) ++differ;
    }
  ASSERT_GT(inked, shown.width() * shown.height() / 50) << "the block shows";
  EXPECT_LT(differ, inked / 20) << differ << " of " << inked << " pixels differ";
}

TEST_F(ObjectViewerOnScreenOutputGuiTest, SaveObjectWritesA3dsFileWithTheBlocksColour) {
  const std::string file = drawingFile("block.3ds");
  QStringList filters;
  inViewer([&](TfObjViewer& viewer) {
    QAction* save = item(viewer, "mSaveObject");
    ASSERT_NE(save, nullptr);
    whenModalShows([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      filters = dialog->nameFilters();
      dialog->selectFile(QString::fromStdString(file));
      static_cast<QDialog*>(dialog)->accept();
    });
    save->trigger();
    settle();
  });
  EXPECT_TRUE(filters.filter("*.3ds").size() == 1) << filters.join(";").toStdString();
  EXPECT_TRUE(filters.filter("*.o2c").size() == 1) << filters.join(";").toStdString();
  ASSERT_TRUE(fs::exists(file));
  const std::string info = RunTool("assimp info '" + file + "'");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Faces:\\s+(\\d+)"))) << info;
  EXPECT_EQ(std::stoi(m[1]), 12) << info;  // six faces of two triangles
  RunTool("assimp export '" + file + "' '" + file + ".obj'");
  const std::string mtl = readFile("Drawings/block.3ds.mtl");
  EXPECT_NE(mtl.find("Kd 1 0 0"), std::string::npos) << mtl;
}

}  // namespace
}  // namespace krvn::test

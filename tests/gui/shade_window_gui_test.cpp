// The shade run and its window in the real window: the "OpenGL Shader"
// button opens a shade window with the shaded model and leaves menu 5011
// waiting; its keys switch a light, open the settings dialog and shade
// with what it wrote, and clamp the ambient light. The shade windows of a
// drawing are named after it, save once without a dialog, ask before an
// unsaved one closes, and close on a right click when nothing is asked.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shading/glshade/shade_window.h"
#include "shading/settings/gl_setting_dialog.h"
#include "shading/settings/shade_command.h"
#include "database/shade_settings.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class ShadeWindowGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    drawing = newDrawing("HOUSE.kvd");
    ASSERT_NE(drawing, nullptr);
    gridSnapOff();
    // A red square in the middle of the view, facing the viewer.
    const point lo = drawingAt(QPoint(150, 200)), hi = drawingAt(QPoint(250, 100));
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.color = 1;
    e.poly.nverts = 4;
    const point v[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
    for (int k = 0; k < 4; ++k) {
      e.poly.verts[k] = v[k];
      e.poly.edgeflags[k] = 1;
    }
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  void Fn(int n) { key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier); }
  QToolButton* ShaderButton() {
    QToolBar* bar = mainWindow().Toolbars()->Bar("TBView");
    if (!bar) return nullptr;
    bar->show();
    settle();
    const QString hint = platform::Cp1252ToQString(msg_get(-1299));
    for (QAction* a : bar->actions())
      if (a->toolTip() == hint) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
    return nullptr;
  }
  void BackToDrawing() {
    mainWindow().MdiArea()->setActiveSubWindow(drawing);
    settle();
  }
  TDrawform* drawing = nullptr;
  static int RedPixels(const QImage& img) {
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (qRed(c) > 60 && qGreen(c) < 40 && qBlue(c) < 40) ++red;
      }
    return red;
  }
  static std::string ShaderFolderNative() { return platform::ToNativePath(GetPathFolder(PATH_SHADER, false)); }
};

TEST_F(ShadeWindowGuiTest, TheShaderButtonShadesAndTheCommandsKeysWorkUntilShiftF10) {
  QToolButton* button = ShaderButton();
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  ASSERT_EQ(ShadeWindows().size(), 1u);
  TShadeFrm* shade = ShadeWindows()[0];
  EXPECT_EQ(ActiveShadeWindow(), shade);
  EXPECT_EQ(ActiveDrawingWindow(), nullptr) << "no drawing window is the active one";
  EXPECT_EQ(mainWindow().MenuMode(), kMenuModeShading);
  EXPECT_FALSE(ShadeRendererExists()) << "the window took the image";
  const QImage shown = shade->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(RedPixels(shown), 1000) << "the square, shaded";
  EXPECT_LT(RedPixels(shown), shown.width() * shown.height() / 2) << "and the background around it";

  BackToDrawing();
  EXPECT_EQ(ActiveDrawingWindow(), drawing);
  EXPECT_TRUE(StateOnStack(kMenuShadeCommand)) << "menu 5011 still waits";
  Fn(2);
  Fn(2);
  EXPECT_EQ(GetGLShadeInt("glLtOn1", 0), 1);
  Fn(20);  // back to the main menu

  whenModalShows([](QWidget* w) {
    auto* dialog = dynamic_cast<TFGlSetting*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->AmbInt->setValue(60);
    dialog->BtnShade->click();
  });
  Fn(10);
  settle();
  EXPECT_EQ(GetGLShadeInt("glAmbInt", 0), 60);
  EXPECT_EQ(ShadeWindows().size(), 2u) << "Shade Current View shaded";

  BackToDrawing();
  Fn(11);  // Shift+F1: ambient
  type("150");
  key(Qt::Key_Return);
  EXPECT_EQ(GetGLShadeInt("glAmbInt", 0), 100);
  Fn(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
}

// A wall of a line drawn with the drawing's Z height after the toolbar's
// colour box is set to Blue is shaded blue beside the red square: the shade
// window keeps each entity's colour.
TEST_F(ShadeWindowGuiTest, ALineDrawnAfterTheColourBoxIsSetToBlueIsShadedBlue) {
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  ASSERT_NE(status, nullptr);
  QComboBox* box = status->ColorCombo();
  box->showPopup();
  settle();
  bool chosen = false;
  for (int i = 0; i < box->count() && !chosen; ++i) {
    if (box->itemText(i).trimmed() != "Blue") continue;
    box->view()->setCurrentIndex(box->model()->index(i, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    settle();
    chosen = true;
  }
  ASSERT_TRUE(chosen);
  SetSavevarZHeight(96 * 32.0);
  click(QPoint(300, 150));
  click(QPoint(450, 150));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  // In plan the wall stands edge on: it is shaded as seen from the side.
  menu("mViewIsometric");
  settle();
  QToolButton* button = ShaderButton();
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  ASSERT_EQ(ShadeWindows().size(), 1u);
  const QImage shown = ShadeWindows()[0]->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int blue = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb c = shown.pixel(x, y);
      if (qBlue(c) > 60 && qRed(c) < 40 && qGreen(c) < 40) ++blue;
    }
  EXPECT_GT(blue, 300) << "the blue line's wall";
  EXPECT_GT(RedPixels(shown), 1000) << "the red square";
}

// F9 of the shade command asks for the entities that receive shadows in
// one sentence: the way of picking and the command's own ending.
TEST_F(ShadeWindowGuiTest, F9AsksForTheShadowReceiversInOneSentence) {
  QToolButton* button = ShaderButton();
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  BackToDrawing();
  ASSERT_TRUE(StateOnStack(kMenuShadeCommand));
  Fn(9);
  ASSERT_TRUE(StateOnStack(503));
  const std::string line = messageLine();
  ASSERT_FALSE(line.empty());
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_FALSE(std::islower(static_cast<unsigned char>(line[i - 1])) &&
                 std::isupper(static_cast<unsigned char>(line[i])))
        << "two prompts run together: " << line;
  EXPECT_EQ(line.find(": "), std::string::npos) << "a second prompt after the first: " << line;
  Fn(20);
  Fn(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
}

TEST_F(ShadeWindowGuiTest, ShadeWindowsAreNamedAfterTheDrawingAndSaveOnceWithoutADialog) {
  Write_Ini_Bool("General", "SHADER_SAVE_PROMPT", true);
  menu("mglShade");
  BackToDrawing();
  menu("mglShade");
  ASSERT_EQ(ShadeWindows().size(), 2u);
  TShadeFrm* first = ShadeWindows()[0];
  EXPECT_EQ(first->Caption(), "HOUSE0.png");
  EXPECT_EQ(ShadeWindows()[1]->Caption(), "HOUSE1.png");

  const fs::path file = fs::path(ShaderFolderNative()) / "HOUSE0.png";
  fs::remove(file);
  ASSERT_NE(first->PopupMenu(), nullptr);
  QAction* save = first->PopupMenu()->findChild<QAction*>(QStringLiteral("sSaveBmp"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  settle();
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_TRUE(first->Saved());
  EXPECT_NE(first->Caption().find("HOUSE0.png"), std::string::npos);
  EXPECT_GT(first->Caption().size(), std::string("HOUSE0.png").size()) << "the full name now";
  EXPECT_TRUE(QImage(QString::fromStdString(file.string())).size() == first->Image().size());
  fs::remove(file);
  save->trigger();
  settle();
  EXPECT_FALSE(fs::exists(file)) << "a second Save Bitmap writes nothing";

  // The unsaved second window asks once: Cancel keeps it, No closes it.
  TShadeFrm* second = ShadeWindows()[1];
  dialogs.clear();
  dialogAnswers = {platform::kMrCancel};
  second->close();
  settle();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(ShadeWindows().size(), 2u);
  dialogAnswers = {platform::kMrNo};
  second->close();
  settle();
  EXPECT_EQ(ShadeWindows().size(), 1u);
  // The saved one closes without asking.
  dialogs.clear();
  first->close();
  settle();
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(ShadeWindows().empty());
}

TEST_F(ShadeWindowGuiTest, WithoutTheSavePromptARightClickClosesTheWindowAtOnce) {
  Write_Ini_Bool("General", "SHADER_SAVE_PROMPT", false);
  menu("mglShade");
  ASSERT_EQ(ShadeWindows().size(), 1u);
  TShadeFrm* shade = ShadeWindows()[0];
  EXPECT_EQ(shade->PopupMenu(), nullptr);
  auto* view = qobject_cast<QAbstractScrollArea*>(shade->widget());
  ASSERT_NE(view, nullptr);
  dialogs.clear();
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
  settle();
  EXPECT_TRUE(ShadeWindows().empty());
  EXPECT_TRUE(dialogs.empty());
  // The drawing window is the active one again.
  EXPECT_EQ(ActiveDrawingWindow(), drawing);
  EXPECT_EQ(mainWindow().MenuMode(), kMenuModeDrawing);
}

TEST_F(ShadeWindowGuiTest, TheShaderFileMenuSavesTheActiveShadeWindowAndSaveAllTheOthers) {
  menu("mglShade");
  BackToDrawing();
  menu("mglShade");
  ASSERT_EQ(ShadeWindows().size(), 2u);
  EXPECT_EQ(ActiveShadeWindow(), ShadeWindows()[1]);
  const fs::path folder(ShaderFolderNative());
  fs::remove(folder / "HOUSE0.png");
  fs::remove(folder / "HOUSE1.png");
  menu("mShaderSave");
  EXPECT_TRUE(fs::exists(folder / "HOUSE1.png"));
  EXPECT_FALSE(fs::exists(folder / "HOUSE0.png"));
  menu("mShaderSaveAll");
  EXPECT_TRUE(fs::exists(folder / "HOUSE0.png"));
  EXPECT_TRUE(ShadeWindows()[0]->Saved());
}

TEST_F(ShadeWindowGuiTest, TheImageIsTheDrawingAreaScaledByTheOutputSize) {
  int32_t w = 0, h = 0;
  ShadeImageSize(401, 300, 50, w, h);
  EXPECT_EQ(w, 200) << "200.5 rounds to even";
  EXPECT_EQ(h, 150);
  ShadeImageSize(403, 300, 50, w, h);
  EXPECT_EQ(w, 202);
  GLLights lights;
  GLShadeSettings settings;
  ReadGLShadeSettings(lights, settings);
  SetGLShadeInt("glScale", 200);
  const QSize area = canvas()->size();
  menu("mglShade");
  ASSERT_EQ(ShadeWindows().size(), 1u);
  TShadeFrm* shade = ShadeWindows()[0];
  EXPECT_EQ(shade->Image().width(), 2 * area.width());
  EXPECT_EQ(shade->Image().height(), 2 * area.height());
  // The drawing window was maximised: so is the shade window, with bars.
  EXPECT_TRUE(shade->isMaximized());
  EXPECT_TRUE(shade->ScrollBarsShown());
}

}  // namespace
}  // namespace krvn::test

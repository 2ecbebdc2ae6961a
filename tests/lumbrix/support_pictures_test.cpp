// The built program folder holds every picture the sun-shading plug-in asks
// for, found the way each of its windows looks it up, and the material files
// the view takes by default. The test program sits in that folder; a
// temporary program folder links to its picture and material folders, so
// the plug-in's log goes there and the build tree is only read.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <filesystem>
#include <string>

#include "lumbrix/core/material_file.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/tools/tool_support.h"
#include "lumbrix/ui/page_support.h"
#include "support/krvn_test.h"

namespace lumbrix {
namespace {

namespace fs = std::filesystem;

fs::path builtProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class SupportPictures : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    const fs::path built = builtProgramFolder();
    images = built / "Lumbrix/NX/Support Files/Images";
    ASSERT_TRUE(fs::is_directory(images)) << images << " missing: the support tree was not copied";
    ASSERT_TRUE(fs::is_directory(built / "Materials")) << "no Materials folder in " << built;
    writeFile("Lumbrix/NX/Support Files/messages.txt", "0|zero|\n");
    fs::create_directory_symlink(images, nativePath("Lumbrix/NX/Support Files/Images"));
    fs::create_directory_symlink(built / "Materials", nativePath("Materials"));
    config = std::make_unique<PluginConfig>(QString::fromStdString(programDirNative()));
    state().config = config.get();
  }
  void TearDown() override {
    state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }
  fs::path images;
  std::unique_ptr<PluginConfig> config;
};

// How a window finds its picture: by its exact name in the image folder
// (main window, tool dialogs, insert-picture dialog, view cursors), through
// the settings pages' look-up in "Images/" or the sun study's "images/",
// both matched without regard to case.
enum class Lookup { Exact, Page, Study };

TEST_F(SupportPictures, EveryPictureThePlugInNamesLoads) {
  const struct {
    Lookup lookup;
    const char* name;
  } cases[] = {
      // The main window's actions, menus and rotate buttons.
      {Lookup::Exact, "camera.png"}, {Lookup::Exact, "addImage.png"}, {Lookup::Exact, "exit.png"},
      {Lookup::Exact, "settings.png"}, {Lookup::Exact, "about.png"}, {Lookup::Exact, "front_view.png"},
      {Lookup::Exact, "back_view.png"}, {Lookup::Exact, "top_view.png"}, {Lookup::Exact, "bottom_view.png"},
      {Lookup::Exact, "right_view.png"}, {Lookup::Exact, "left_view.png"}, {Lookup::Exact, "iso_view.png"},
      {Lookup::Exact, "Suns_Eye_View.png"}, {Lookup::Exact, "ortho.png"}, {Lookup::Exact, "perspective.png"},
      {Lookup::Exact, "fovPlus.png"}, {Lookup::Exact, "fovMinus.png"}, {Lookup::Exact, "checkFaceWinding.png"},
      {Lookup::Exact, "faceNormals.png"}, {Lookup::Exact, "vertexNormals.png"},
      {Lookup::Exact, "positiveNormals.png"}, {Lookup::Exact, "negativeNormals.png"},
      {Lookup::Exact, "enableSmoothing.png"}, {Lookup::Exact, "shadedMode.png"},
      {Lookup::Exact, "shadedModeWithEdges.png"}, {Lookup::Exact, "wireFrameMode.png"},
      {Lookup::Exact, "useEdgeColor.png"}, {Lookup::Exact, "useEntityColor.png"},
      {Lookup::Exact, "setEdgeColor.png"}, {Lookup::Exact, "shadowStudySettings.png"},
      {Lookup::Exact, "results.png"}, {Lookup::Exact, "shadowStudy.png"}, {Lookup::Exact, "shadowsStudyOff.png"},
      {Lookup::Exact, "shadowCastingOn.png"}, {Lookup::Exact, "shadowCastingOff.png"},
      {Lookup::Exact, "playanimation.png"}, {Lookup::Exact, "PlayFast.png"}, {Lookup::Exact, "PlayFastFast.png"},
      {Lookup::Exact, "stopanimation.png"}, {Lookup::Exact, "pauseanimation.png"},
      {Lookup::Exact, "zoomExtents.png"}, {Lookup::Exact, "zoomWindow.png"}, {Lookup::Exact, "addView.png"},
      {Lookup::Exact, "updateView.png"}, {Lookup::Exact, "deleteView.png"}, {Lookup::Exact, "layers.png"},
      {Lookup::Exact, "edgeWidth.png"}, {Lookup::Exact, "edgeWidth_1px.png"}, {Lookup::Exact, "edgeWidth_2px.png"},
      {Lookup::Exact, "edgeWidth_3px.png"}, {Lookup::Exact, "edgeWidth_5px.png"},
      {Lookup::Exact, "edgeWidth_8px.png"}, {Lookup::Exact, "renderMode.png"},
      {Lookup::Exact, "generate2DShadowDiagram.png"}, {Lookup::Exact, "reloadMessageFile.png"},
      {Lookup::Exact, "rotate_Z_CCW.png"}, {Lookup::Exact, "rotate_Z_CW.png"}, {Lookup::Exact, "rotate_X_CCW.png"},
      {Lookup::Exact, "rotate_X_CW.png"}, {Lookup::Exact, "LumbrixNX.png"},
      // The layer manager and the graphics-support window.
      {Lookup::Exact, "selectAll.png"}, {Lookup::Exact, "deselectAll.png"}, {Lookup::Exact, "invert.png"},
      {Lookup::Exact, "allLayersOn.png"}, {Lookup::Exact, "activeLayerOnly.png"}, {Lookup::Exact, "layerOn.png"},
      {Lookup::Exact, "layerOff.png"}, {Lookup::Exact, "layerActive.png"}, {Lookup::Exact, "hideEmpty.png"},
      {Lookup::Exact, "supported.png"}, {Lookup::Exact, "notsupported.png"},
      // The insert-picture dialog.
      {Lookup::Exact, "refresh.png"}, {Lookup::Exact, "bitmapGeom.png"}, {Lookup::Exact, "SplashDefault.png"},
      // The view's cursors.
      {Lookup::Exact, "pan.png"}, {Lookup::Exact, "zoom.png"}, {Lookup::Exact, "rotate.png"},
      {Lookup::Exact, "panDisabled.png"}, {Lookup::Exact, "zoomDisabled.png"},
      {Lookup::Exact, "rotateDisabled.png"}, {Lookup::Exact, "zoomWindowCursor.png"},
      // The settings pages, whose light buttons ask in either case.
      {Lookup::Page, "lighton.png"}, {Lookup::Page, "lightoff.png"}, {Lookup::Page, "lightOn.png"},
      {Lookup::Page, "material.png"}, {Lookup::Page, "backgrndcolor.png"}, {Lookup::Page, "background.png"},
      {Lookup::Page, "EarthT.png"}, {Lookup::Page, "EarthBL.png"},
      // The sun study's tabs and place list.
      {Lookup::Study, "images/addLoc.png"}, {Lookup::Study, "images/delLoc.png"},
      {Lookup::Study, "images/manageLocations.png"}, {Lookup::Study, "images/currentDate.png"},
      {Lookup::Study, "images/currentTime.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    const QString path = c.lookup == Lookup::Exact  ? toolImagePath(name)
                         : c.lookup == Lookup::Page ? pageImageFile(name)
                                                    : study::supportPath(name);
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    // The toolbars and cursors take 32 x 32 pictures; the dialog's sketch, the
    // splash picture and the compass's earth pictures have sizes of their own.
    if (name != QStringLiteral("bitmapGeom.png") && name != QStringLiteral("SplashDefault.png") &&
        !name.startsWith(QStringLiteral("Earth"))) {
      EXPECT_EQ(image.size(), QSize(32, 32)) << path.toStdString();
    }
  }
}

TEST_F(SupportPictures, DefaultGroundMaterialsReadWithTheirColours) {
  // Diffuse = kdiffus x RGBDiffus; both materials are fully opaque.
  const struct {
    const char* file;
    float r, g, b;
  } cases[] = {
      {"Matte/Brown/Dark_Brown_Matte.ini", 0.7f * 0.33f, 0.7f * 0.2f, 0.7f * 0.12f},
      {"default.ini", 0.4f * 0.75f, 0.4f * 0.75f, 0.4f * 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LMX::Material m;
    ASSERT_TRUE(loadMaterialFile(c.file, m));
    EXPECT_NEAR(m.diffuse().red(), c.r, 1e-5);
    EXPECT_NEAR(m.diffuse().green(), c.g, 1e-5);
    EXPECT_NEAR(m.diffuse().blue(), c.b, 1e-5);
    EXPECT_NEAR(m.diffuse().alpha(), 1.0f, 1e-6);
    EXPECT_FALSE(m.useTexture());
    EXPECT_TRUE(m.renderBothFaces());
  }
  // A dark brown: red above green above blue, none of them bright.
  LMX::Material brown;
  ASSERT_TRUE(loadMaterialFile("Matte/Brown/Dark_Brown_Matte.ini", brown));
  EXPECT_GT(brown.diffuse().red(), brown.diffuse().green());
  EXPECT_GT(brown.diffuse().green(), brown.diffuse().blue());
  EXPECT_LT(brown.diffuse().red(), 0.4f);
}

}  // namespace
}  // namespace lumbrix

// The scene player on a small scene: a red cube, a textured quad beside it
// and a lamp, seen from the scene's start view.
#include "o2c/player/o2c_player.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "o2c/materials/material_files.h"
#include "database/material_record.h"
#include "scene_fixture.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

constexpr int kW = 320, kH = 240;

class O2CPlayerTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    KrvnTest::SetUp();
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
    texture = nativePath("grass.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(texture)));
    SceneWriter w;
    w.options().background = 0x00C0C0C0;
    test::AddBox(w, 1, 1, 1, test::SolidMaterial(1, 0, 0));
    w.BeginObject(30);
    SceneMaterialBlock textured;
    textured.options = kSceneMatTextured;
    w.Quad({2, 0, 0, 0, 0}, {3, 0, 0, 1, 0}, {3, 0, 1, 1, 1}, {2, 0, 1, 0, 1}, 15, textured, texture);
    w.EndObject();
    const float lampAt[3] = {0.5f, -2, 2}, white[3] = {1, 1, 1};
    w.Lamp(lampAt, white);
    w.Instance(0, SceneObject{}.matrix);
    w.Instance(1, SceneObject{}.matrix);
    file = nativePath("scene.o2c");
    std::string error;
    ASSERT_TRUE(w.Write(file, error)) << error;
    player = std::make_unique<TO2CPlayer>();
    player->resize(kW, kH);
    QSignalSpy loaded(player.get(), &TO2CPlayer::ObjectLoaded);
    ASSERT_TRUE(player->LoadObject(file));
    EXPECT_EQ(loaded.count(), 1);
  }
  void TearDown() override {
    player.reset();
    KrvnTest::TearDown();
  }
  // Where a scene point shows in a picture of the size.
  QPoint At(std::array<double, 3> p, int w = kW, int h = kH) {
    double x = 0, y = 0;
    EXPECT_TRUE(PlayerProject(player->camera(), w, h, p, x, y));
    return QPoint(static_cast<int>(x), static_cast<int>(y));
  }
  QColor Pixel(const QImage& image, std::array<double, 3> p) {
    return QColor(image.pixel(At(p, image.width(), image.height())));
  }
  // Off the cube's diagonal, so that no edge behind shows through in wire mode.
  const std::array<double, 3> cubeFace{0.7, 0, 0.3};
  const std::array<double, 3> quadFace{2.3, 0, 0.6};
  std::string texture, file;
  std::unique_ptr<TO2CPlayer> player;
};

TEST_F(O2CPlayerTest, DisplayModesMaterialsAndLights) {
  QImage image = player->RenderImage(0, kW, kH);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(0xC0, 0xC0, 0xC0)) << "BackColor around the scene";
  for (int32_t mode : {1, 2}) {
    player->SetBackPictureURL(texture);
    player->SetBackPicMode(mode);
    const QColor corner(player->RenderImage(0, kW, kH).pixel(2, 2));
    EXPECT_EQ(corner, QColor(0, 200, 0)) << "the background picture, mode " << mode;
  }
  player->SetBackPicMode(0);
  QColor cube = Pixel(image, cubeFace), quad = Pixel(image, quadFace);
  EXPECT_GT(cube.red(), 2 * std::max(cube.green(), cube.blue())) << "the cube is red";
  EXPECT_GT(quad.green(), 2 * std::max(quad.red(), quad.blue())) << "the quad shows its texture";
  const QPoint cubeAt = At(cubeFace), quadAt = At(quadFace);
  EXPECT_EQ(player->MaterialAt(cubeAt.x(), cubeAt.y()), 0);
  EXPECT_EQ(player->MaterialAt(quadAt.x(), quadAt.y()), 1);
  EXPECT_EQ(player->MaterialAt(2, 2), -1);

  player->SetDisplayMode(0);
  image = player->RenderImage(0, kW, kH);
  EXPECT_EQ(Pixel(image, cubeFace), QColor(0xC0, 0xC0, 0xC0)) << "wire mode fills nothing";
  EXPECT_EQ(Pixel(image, quadFace), QColor(0xC0, 0xC0, 0xC0));
  int lines = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lines += QColor(image.pixel(x, y)) == QColor(Qt::black);
  EXPECT_GT(lines, 100) << "the edges are drawn";

  player->SetDisplayMode(5);
  image = player->RenderImage(0, kW, kH);
  EXPECT_EQ(Pixel(image, cubeFace), QColor(0xC0, 0xC0, 0xC0)) << "hidden lines fill with the background";
  EXPECT_EQ(Pixel(image, {0.5, 1, 0.5}), QColor(0xC0, 0xC0, 0xC0)) << "the back face is hidden";

  player->SetDisplayMode(3);
  ASSERT_TRUE(player->ReplaceMaterial(0, 0xFF0000, 0xFFFFFF, 0, 0.8, 0.5, 0, 0));
  cube = Pixel(player->RenderImage(0, kW, kH), cubeFace);
  EXPECT_GT(cube.blue(), 2 * std::max(cube.red(), cube.green())) << "the cube turned blue";
  uint32_t diffuse = 0, specular = 0;
  double alpha = 0, d = 0, a = 0, s = 0;
  int32_t flags = -1;
  ASSERT_TRUE(player->GetMaterial(0, diffuse, specular, alpha, d, a, s, flags));
  EXPECT_EQ(diffuse, 0xFF0000u);
  EXPECT_EQ(alpha, 1) << "alpha 0 is opaque";
  EXPECT_FALSE(player->ReplaceMaterial(2, 0, 0, 0, 0, 0, 0, 0)) << "no third material";

  player->SetLights(31);
  const QColor lit = Pixel(player->RenderImage(0, kW, kH), cubeFace);
  player->SetLights(0);
  const QColor dark = Pixel(player->RenderImage(0, kW, kH), cubeFace);
  EXPECT_LT(dark.blue() + 20, lit.blue()) << "no lights is darker than all lights";
}

// The player's own mouse, as a user drags on it.
TEST_F(O2CPlayerTest, DraggingOrbitsPansAndZooms) {
  auto drag = [&](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), player->mapToGlobal(QPointF(from)), button, button,
                      mods);
    QApplication::sendEvent(player.get(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), player->mapToGlobal(QPointF(to)), Qt::NoButton, button, mods);
    QApplication::sendEvent(player.get(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), player->mapToGlobal(QPointF(to)), button,
                        Qt::NoButton, mods);
    QApplication::sendEvent(player.get(), &release);
  };
  struct Case {
    const char* what;
    int32_t disabled;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    bool phi, pan, zoom;
  };
  for (const Case& c : {Case{"left drag orbits", 0, Qt::LeftButton, Qt::NoModifier, true, false, false},
                        Case{"right drag pans", 0, Qt::RightButton, Qt::NoModifier, false, true, false},
                        Case{"Ctrl+left zooms", 0, Qt::LeftButton, Qt::ControlModifier, false, false, true},
                        Case{"rotation disabled", 1, Qt::LeftButton, Qt::NoModifier, false, false, false},
                        Case{"panning disabled", 2, Qt::RightButton, Qt::NoModifier, false, false, false},
                        Case{"zooming disabled", 4, Qt::LeftButton, Qt::ControlModifier, false, false, false}}) {
    SCOPED_TRACE(c.what);
    player->DisableUserMovements(c.disabled);
    const double phi = player->Phi(), panX = player->PanX(), zoom = player->Zoom();
    drag(c.button, c.mods, QPoint(100, 100), QPoint(140, 60));
    EXPECT_EQ(std::abs(player->Phi() - phi) > 1, c.phi);
    EXPECT_EQ(std::abs(player->PanX() - panX) > 1e-6, c.pan);
    EXPECT_EQ(std::abs(player->Zoom() - zoom) > 1e-6, c.zoom);
  }
  // The scroll bars turn the view.
  player->DisableUserMovements(0);
  player->SetHideControls(false);
  const QList<QScrollBar*> bars = player->findChildren<QScrollBar*>();
  ASSERT_EQ(bars.size(), 2);
  QScrollBar* phiBar = bars[0]->orientation() == Qt::Horizontal ? bars[0] : bars[1];
  phiBar->setValue(40);
  EXPECT_NEAR(player->Phi(), 40, 1e-6);
}

TEST_F(O2CPlayerTest, SaveObjectKeepsTheCurrentMaterials) {
  ASSERT_TRUE(player->ReplaceMaterial(0, 0xFF0000, 0xFFFFFF, 0.5, 0.8, 0.5, 0, kSceneMatTwoSided));
  ASSERT_TRUE(player->SaveObject(nativePath("saved.o2c")));
  Scene s;
  std::string error;
  ASSERT_TRUE(ReadSceneFile(nativePath("saved.o2c"), s, error)) << error;
  ASSERT_EQ(s.materials.size(), 2u);
  EXPECT_EQ(s.materials[0].block.diffuse[2], 1);
  EXPECT_EQ(s.materials[0].block.diffuse[0], 0);
  EXPECT_EQ(s.materials[0].block.opacity, 0.5f);
  EXPECT_EQ(s.materials[0].block.options & 0x7F, kSceneMatTwoSided);
  EXPECT_EQ(s.materials[1].block.texture, 1);
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_EQ(s.objects[0].hard.size(), 24u);
  EXPECT_EQ(s.lamps.size(), 1u);
  // A material file read into a material.
  writeFile("steel.ini", "[Material]\r\nName=steel\r\n[steel]\r\nkdiffus=0.45\r\nRGBDiffus=1,0.5\r\n");
  ASSERT_TRUE(player->LoadMaterial(1, path("steel.ini")));
  uint32_t diffuse = 0, specular = 0;
  double alpha = 0, d = 0, a = 0, sp = 0;
  int32_t flags = 0;
  ASSERT_TRUE(player->GetMaterial(1, diffuse, specular, alpha, d, a, sp, flags));
  EXPECT_EQ(diffuse, 0x0080FFu);
  EXPECT_NEAR(d, 0.45, 1e-6);
  EXPECT_FALSE(player->LoadMaterial(1, path("missing.ini")));
}

// Shown in a window: Qt's offscreen platform has no OpenGL widgets, so
// these run on the X server of the test run (a CTest entry of their own).
class O2CPlayerOnScreenTest : public O2CPlayerTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "OpenGL widgets need the xcb platform";
    O2CPlayerTest::SetUp();
  }
  void MoveTo(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), player->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(player.get(), &move);
  }
};

TEST_F(O2CPlayerOnScreenTest, TheMouseOverAMaterialPicksIt) {
  player->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get()));
  QSignalSpy picked(player.get(), &TO2CPlayer::SubObjectPicked);
  MoveTo(At(cubeFace));
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).toInt(), 0);
  MoveTo(At({0.6, 0, 0.4}));
  EXPECT_EQ(picked.count(), 1) << "the same material again raises nothing";
  MoveTo(At(quadFace));
  ASSERT_EQ(picked.count(), 2);
  EXPECT_EQ(picked.at(1).at(0).toInt(), 1);
  EXPECT_EQ(player->LastPickedTexture(), 0);
  MoveTo(QPoint(2, 2));
  ASSERT_EQ(picked.count(), 3);
  EXPECT_EQ(picked.at(2).at(0).toInt(), -1);
  // The window shows what the pictures show.
  const QImage shown = player->grabFramebuffer();
  const QColor cube = Pixel(shown, cubeFace);
  EXPECT_GT(cube.red(), 2 * std::max(cube.green(), cube.blue()));
}

TEST_F(O2CPlayerTest, SaveBitmapWritesTheViewAtTheSizeAsked) {
  const std::string bmp = nativePath("view.bmp");
  ASSERT_TRUE(player->SaveBitmap(1, false, 640, 480, bmp));
  QImage saved(QString::fromStdString(bmp), "BMP");
  ASSERT_EQ(saved.size(), QSize(640, 480));
  const QColor cube = Pixel(saved, cubeFace);
  EXPECT_GT(cube.red(), 2 * std::max(cube.green(), cube.blue()));
  EXPECT_EQ(QColor(saved.pixel(3, 3)), QColor(0xC0, 0xC0, 0xC0));
  // Beyond any framebuffer: false, and nothing written.
  const std::string huge = nativePath("huge.bmp");
  EXPECT_FALSE(player->SaveBitmap(0, false, 1 << 20, 10, huge));
  EXPECT_FALSE(player->SaveBitmap(0, false, 0, 10, huge));
  EXPECT_FALSE(std::filesystem::exists(huge));
}

TEST_F(O2CPlayerTest, AnUnreadableTextureLeavesItsMaterialUntextured) {
  ASSERT_EQ(player->GetTextureCount(), 1);
  ASSERT_TRUE(player->ReplaceTexture(0, nativePath("missing.png")));
  const QColor quad = Pixel(player->RenderImage(0, kW, kH), quadFace);
  EXPECT_LT(std::abs(quad.red() - quad.green()), 8) << "white, lit";
  EXPECT_GT(quad.red(), 60);
}

TEST_F(O2CPlayerTest, ATruncatedSceneLoadsNothing) {
  const std::string bytes = readFile("scene.o2c");
  writeFile("cut.o2c", bytes.substr(0, bytes.size() - 9));
  QSignalSpy loaded(player.get(), &TO2CPlayer::ObjectLoaded);
  EXPECT_FALSE(player->LoadObject(nativePath("cut.o2c")));
  EXPECT_EQ(loaded.count(), 0);
  EXPECT_EQ(player->GetMaterialCount(), 2) << "the scene shown stays";
}

TEST_F(O2CPlayerTest, CameraReadOutsAndMoves) {
  EXPECT_NEAR(player->Phi(), 225, 1e-6);
  EXPECT_NEAR(player->Psi(), 30, 1e-6);
  player->SetPhi(90);
  EXPECT_NEAR(player->Phi(), 90, 1e-6);
  player->SetPhiPsiRanges(0, 360, 10, 20);
  EXPECT_NEAR(player->Psi(), 20, 1e-6) << "held within the ranges";
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  player->GetViewing3D(focal, eye, tanHalf);
  // Forward is along focal minus eye in the ground plane; up lifts both.
  struct Walk {
    int32_t direction;
    double dx, dy, dz;
  };
  player->SetViewing3D({0, 0, 0}, {0, -10, 0}, tanHalf);
  for (const Walk w : {Walk{2, 0, 1, 0}, Walk{6, 0, -1, 0}, Walk{0, -1, 0, 0}, Walk{4, 1, 0, 0}, Walk{8, 0, 0, 1},
                       Walk{9, 0, 0, -1}}) {
    player->GetViewing3D(focal, eye, tanHalf);
    player->WalkThroughStep(w.direction, 1);
    std::array<double, 3> f2{}, e2{};
    player->GetViewing3D(f2, e2, tanHalf);
    EXPECT_NEAR(f2[0] - focal[0], w.dx, 1e-9) << w.direction;
    EXPECT_NEAR(f2[1] - focal[1], w.dy, 1e-9) << w.direction;
    EXPECT_NEAR(e2[2] - eye[2], w.dz, 1e-9) << w.direction;
  }
}

}  // namespace
}  // namespace krvn

// The object viewer window on a small scene written through the scene
// writer, driven by Qt's own key and mouse events: the last view kept in
// the drawing, the Views bar with undo, held movement buttons, the light
// keys and display modes, full screen, and the window without a player.
#include "o2c/viewer/object_viewer.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "commands/key_input.h"
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QPushButton>
#include "database/attributes.h"
#include "database/undo_buffer.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/background_dialog.h"
#include "o2c/viewer/o2c_view.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "scene_fixture.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

using Vec = std::array<double, 3>;

double Distance(const Vec& a, const Vec& b) {
  return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
}

// Header attributes of a name, in chain order.
std::vector<AtrRecord> Named(const std::string& name) {
  std::vector<AtrRecord> out;
  for (const AtrRecord& r : HeaderAttributes())
    if (SameTextIgnoringCase(AtrName(r), name)) out.push_back(r);
  return out;
}

class ObjectViewerTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    DrawingTest::SetUp();
  }
  void TearDown() override {
    viewer.reset();
    PlayerAvailable = false;
    DrawingTest::TearDown();
  }

  // A red box, 2 x 1 x 1 metres, as the scene export would write it.
  std::string WriteScene(const std::string& name = "scene.o2c") {
    SceneWriter w;
    test::AddBox(w, 2, 1, 1, test::SolidMaterial(1, 0, 0));
    w.Instance(0, SceneObject{}.matrix);
    std::string error;
    EXPECT_TRUE(w.Write(nativePath(name), error)) << error;
    return programDir() + name;
  }

  // A viewer shown on the scene, as the scene export opens it (but not
  // modally: the test drives it).
  TfObjViewer& Open(bool remember, const std::string& scene) {
    SetSvViewerRememberLastView(remember);
    viewer = std::make_unique<TfObjViewer>();
    viewer->SetRememberView(remember);
    EXPECT_EQ(viewer->RememberView(), remember);
    viewer->resize(900, 700);
    // Shortcuts serve the active window; asked again while the server misses it.
    (void)test::ShowActive(viewer.get());
    EXPECT_TRUE(viewer->isVisible());
    viewer->LoadObjectFile(scene, false);
    if (viewer->Player()) viewer->Player()->setFocus();
    return *viewer;
  }
  void Close() {
    viewer->close();
    viewer.reset();
  }

  QToolButton* Button(const char* name) {
    QAction* a = viewer->Item(name);
    EXPECT_NE(a, nullptr) << name;
    for (QToolBar* bar : viewer->findChildren<QToolBar*>())
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) return b;
    ADD_FAILURE() << name << " has no button";
    return nullptr;
  }
  void ClickButton(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(viewer->Player(), Qt::Key(key), mods); }

  struct Camera {
    Vec focal{}, eye{};
    double tanHalf = 0;
    bool parallel = false;
  };
  Camera View() const {
    Camera c;
    viewer->Player()->GetViewing3DEx(c.focal, c.eye, c.tanHalf, c.parallel);
    return c;
  }

  std::unique_ptr<TfObjViewer> viewer;
};

// ---- the stored block and its names (no window needed) ----------------------------------

TEST_F(ObjectViewerTest, TheViewBlockLiesAsStoredAndOnlyAWholeBlockIsRead) {
  To2cView v;
  O2cViewBlock b = v.block;
  b.psi = 1.0f;      // 00 00 80 3F
  b.phi = -2.0f;     // 00 00 00 C0
  b.keepSpinning = -1;
  b.lights = 0x11;
  b.backColor = 0x00A0B0C0;
  b.backPicMode = 2;
  v.block = b;
  v.SetName(std::string(90, 'n'));
  const std::vector<uint8_t> bytes = v.Bytes();
  ASSERT_EQ(bytes.size(), 246u);
  EXPECT_EQ(Hex(bytes.data(), 8), "0000803f000000c0");
  EXPECT_EQ(Hex(bytes.data() + 40, 2), "ffff");
  EXPECT_EQ(Hex(bytes.data() + 48, 4), "11000000");
  EXPECT_EQ(bytes[52], 80) << "a name is cut to 80 characters";
  EXPECT_EQ(Hex(bytes.data() + 134, 8), "c0b0a00002000000");
  EXPECT_EQ(v.Name(), std::string(80, 'n'));

  // Values of other lengths are ignored, never read past their end.
  for (size_t n : {0u, 100u, 245u, 247u}) {
    To2cView other;
    AtrRecord r;
    atr_init(r, kAtrLongString);
    const std::vector<uint8_t> data(n, 0x5A);
    SetAtrStructData(r, data.data(), static_cast<int32_t>(n));
    EXPECT_FALSE(ReadViewAttribute(r, other)) << n;
    EXPECT_EQ(Copy(other.block.lights), 0) << n;
  }
  AtrRecord whole;
  atr_init(whole, kAtrLongString);
  SetAtrStructData(whole, bytes.data(), 246);
  To2cView read;
  ASSERT_TRUE(ReadViewAttribute(whole, read));
  EXPECT_EQ(read.Bytes(), bytes);
}

TEST_F(ObjectViewerTest, AddViewProposesTheFirstFreeNumber) {
  std::vector<std::string> ninetyNine;
  for (int i = 1; i <= 99; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "View_%03d", i);
    ninetyNine.push_back(name);
  }
  struct Case {
    std::vector<std::string> names;
    std::string proposal;
  };
  for (const Case& c : {Case{{}, "View_001"}, Case{{"Front"}, "View_002"}, Case{{"view_002"}, "View_003"},
                        Case{ninetyNine, "View_100"}})
    EXPECT_EQ(TfObjViewer::ProposedViewName(c.names), c.proposal) << c.names.size();
}

// ---- without a player ---------------------------------------------------------------------

TEST_F(ObjectViewerTest, WithoutAPlayerTheWindowOpensAndItsCommandsDoNothing) {
  PlayerAvailable = false;
  SetSvViewerLights(31);
  const std::string scene = WriteScene();
  TfObjViewer& v = Open(false, scene);
  ASSERT_EQ(v.Player(), nullptr);
  auto* text = v.findChild<QLabel*>("NoPlayerText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text().toStdString(), "o2c Player Control Not Found: O2CPlayer.OCX.");
  // Every command that drives the scene runs without one.
  for (const char* item : {"mPlan", "mSouthWest", "mPerspective", "mShowAll", "mWalkthrough", "mAutoRot",
                           "mWireframe", "mShowAllEdges", "mRaytrace", "mFilter", "mpScrollbars", "mBackground",
                           "mSaveScreen", "mAddView", "mFullScreenMode", "mFullScreenMode"}) {
    QAction* a = v.Item(item);
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
  }
  for (const char* button : {"BtnGoFwd", "BtnRotLft", "BtnPanUp", "BtnParallel", "BtnPlan", "BtnLt2"}) {
    QTest::mousePress(Button(button), Qt::LeftButton);
    QTest::qWait(20);
    QTest::mouseRelease(Button(button), Qt::LeftButton);
  }
  EXPECT_FALSE(v.TimerCone.isActive());
  v.TimerConeTimer();
  v.SetStandardView(8);
  v.UpdateViewStats();
  EXPECT_FALSE(v.IsParallel());
  EXPECT_EQ(v.LightsMask(), 29) << "the light button still switches the window's lights";
  EXPECT_TRUE(v.Item("mShowAllEdges")->isChecked());
  Close();
  EXPECT_EQ(SvViewerLights(), 29) << "without Remember Last View the program-wide lights take the window's";
  EXPECT_TRUE(Named(kLastViewAtrName).empty());
}

TEST_F(ObjectViewerTest, TextsAndChecksComeFromTheDrawingThePlayerSettingsAndTheLayoutFile) {
  PlayerAvailable = false;
  writeFile("o2c_vistamo!.ini", "");  // the player's settings stay in the program folder
  SetHeaderSwitch("KV_o2cLimAng", true);
  SetHeaderSwitch("KV_o2cAutRay", false);
  struct Case {
    const char* value;  // the player's "Use3DHardware", nullptr for none
    bool checked;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"1", true}, Case{"0", false}, Case{"2", false}}) {
    if (c.value) SetPlayerSettingInt("Use3DHardware", std::atoi(c.value));
    viewer = std::make_unique<TfObjViewer>();
    EXPECT_EQ(viewer->Item("mUse3DHardware")->isChecked(), c.checked) << (c.value ? c.value : "none");
    EXPECT_EQ(viewer->Item("mpUse3DHardware")->isChecked(), c.checked);
    EXPECT_TRUE(viewer->Item("mLimitRotAng")->isChecked());
    EXPECT_TRUE(viewer->Item("mpLimitRotAng")->isChecked());
    EXPECT_FALSE(viewer->Item("mAutoRaytrace")->isChecked());
    EXPECT_FALSE(viewer->Item("mFixedDistance")->isChecked()) << "no attribute: off";
    EXPECT_FALSE(viewer->Item("mWebPublish")->isVisible());
    EXPECT_EQ(viewer->Item("mAddView")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_FALSE(viewer->Item("mTLockToolbars")->isChecked());
    viewer.reset();
  }
  EXPECT_EQ(PlayerSettingInt("Use4DVision", -7), 0) << "with hardware drawing the viewer switches the other mode off";

  // The lock of "ObjectViewer.ini", and a layout file of garbage.
  const std::string gui = GetPathFolder(PATH_GUI_FILES, true);
  ASSERT_EQ(platform::WriteWholeFile(gui + "ObjectViewer.ini", "[Toolbars]\r\nLocked=True\r\n"), 0);
  ASSERT_EQ(platform::WriteWholeFile(gui + "ObjectViewer.GUI",
                                     std::string("\x01\xff[ObjectViewer]\nState=@@@\n[TBPan]\nPPI=-5\n\0x", 40)),
            0);
  viewer = std::make_unique<TfObjViewer>();
  EXPECT_TRUE(viewer->Item("mTLockToolbars")->isChecked());
  for (QToolBar* bar : viewer->findChildren<QToolBar*>()) {
    if (bar->parent() == viewer.get()) {
      EXPECT_FALSE(bar->isMovable()) << bar->objectName().toStdString();
    }
  }
  viewer->Item("mTLockToolbars")->trigger();
  EXPECT_FALSE(viewer->Item("mpTLockToolbars")->isChecked());
  viewer.reset();
  std::string lock;
  ASSERT_EQ(platform::ReadWholeFile(gui + "ObjectViewer.ini", lock), 0);
  EXPECT_NE(lock.find("Locked=False"), std::string::npos);
  std::string layout;
  ASSERT_EQ(platform::ReadWholeFile(gui + "ObjectViewer.GUI", layout), 0);
  for (const char* section : {"[ObjectViewer]", "[TBPan]", "[TBEditMaterial]"})
    EXPECT_NE(layout.find(section), std::string::npos) << section;
  EXPECT_NE(layout.find("PPI=96"), std::string::npos) << "each bar's PPI";
  viewer = std::make_unique<TfObjViewer>();  // the layout written at destruction opens again
  EXPECT_FALSE(viewer->Item("mTLockToolbars")->isChecked());
}

TEST_F(ObjectViewerTest, AllLightsAndDayNight) {
  PlayerAvailable = false;
  viewer = std::make_unique<TfObjViewer>();
  struct Case {
    int32_t before;
    bool dayNight;  // else All lights
    int32_t after;
  };
  for (const Case& c : {Case{16, true, 15}, Case{1, true, 16}, Case{31, true, 16}, Case{0, true, 15},
                        Case{31, false, 0}, Case{0, false, 31}, Case{5, false, 31}}) {
    viewer->SetLights(c.before, false);
    if (c.dayNight) QTest::mouseClick(Button("BtnDayNight"), Qt::LeftButton);
    else viewer->SBLtAllToggleClick(true);
    EXPECT_EQ(viewer->LightsMask(), c.after) << c.before << (c.dayNight ? " day/night" : " all");
    for (int bit = 0; bit < 5; ++bit) {
      const std::string name = "BtnLt" + std::to_string(bit + 1);
      EXPECT_EQ(viewer->Item(name.c_str())->isChecked(), ((c.after >> bit) & 1) != 0) << name;
    }
  }
}

TEST_F(ObjectViewerTest, TheSceneAreaKeepsItsSizeLimitsAndTheKeyHandlingIsGivenBack) {
  PlayerAvailable = false;
  struct Case {
    int32_t maxWidth, minWidth;
    int expectMax, expectMin;
  };
  for (const Case& c : {Case{-100, 100, 256, 256}, Case{0, 0, QWIDGETSIZE_MAX, 256}, Case{-1000, -300, 1000, 300}}) {
    Write_Ini_Integer("o2cViewer", "o2c Max Width", c.maxWidth);
    Write_Ini_Integer("o2cViewer", "o2c Min Width", c.minWidth);
    viewer = std::make_unique<TfObjViewer>();
    EXPECT_EQ(viewer->PanelO2CContainer->maximumWidth(), c.expectMax) << c.maxWidth;
    EXPECT_EQ(viewer->PanelO2CContainer->minimumWidth(), c.expectMin) << c.minWidth;
    EXPECT_EQ(viewer->PanelO2CContainer->maximumHeight(), QWIDGETSIZE_MAX);
    viewer.reset();
  }
  // The window's key handling replaces the program's while it lives.
  SetAppMessageHook(true);
  viewer = std::make_unique<TfObjViewer>();
  EXPECT_EQ(AppMessageHookMode(), 0);
  viewer.reset();
  EXPECT_EQ(AppMessageHookMode(), 1);
  RemoveAppMessageHook();
}

// ---- on the X server, with the player ------------------------------------------------------

class ObjectViewerOnScreenTest : public ObjectViewerTest {
 protected:
  void SetUp() override {
    ObjectViewerTest::SetUp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "OpenGL widgets need the xcb platform";
    if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
    scene = WriteScene();
  }
  std::string scene;
};

TEST_F(ObjectViewerOnScreenTest, RememberLastViewKeepsTheCameraAndLightsInTheDrawing) {
  SetSvViewerLights(31);
  Open(true, scene);
  ASSERT_TRUE(viewer->ObjectLoaded());
  for (int i = 0; i < 7; ++i) Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  Key(Qt::Key_PageDown);
  ClickButton("BtnLt3");
  EXPECT_EQ(viewer->Player()->Lights(), 27);
  const Camera before = View();
  const double phi = viewer->Player()->Phi();
  Close();

  const std::vector<AtrRecord> kept = Named(kLastViewAtrName);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(AtrStructData(kept[0]).size(), 246u);

  Open(true, scene);
  const Camera after = View();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(after.focal[i], before.focal[i], 1e-5);
    EXPECT_NEAR(after.eye[i], before.eye[i], 1e-5);
  }
  EXPECT_NEAR(after.tanHalf, before.tanHalf, 1e-6);
  EXPECT_NEAR(viewer->Player()->Phi(), phi, 1e-3);
  EXPECT_EQ(viewer->Player()->Lights(), 27);
  EXPECT_EQ(viewer->LightsMask(), 27);
  EXPECT_FALSE(viewer->Item("BtnLt3")->isChecked());
  Close();
  EXPECT_EQ(SvViewerLights(), 31) << "remembering the view leaves the program-wide lights alone";

  // A kept value of another length is not a view: the scene's own view shows.
  AtrRecord r;
  const std::vector<uint8_t> shortValue(100, 0x7F);
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, kLastViewAtrName, shortValue.data(), 100));
  Open(true, scene);
  const Camera fresh = View();
  EXPECT_GT(Distance(fresh.eye, before.eye), 1e-3);
  for (double v : fresh.eye) EXPECT_TRUE(std::isfinite(v));
  viewer.reset();
}

TEST_F(ObjectViewerOnScreenTest, WithoutRememberLastViewNothingIsWrittenAndTheLightsGoProgramWide) {
  SetSvViewerLights(31);
  Open(false, scene);
  ClickButton("BtnLt1");
  ClickButton("BtnLt5");
  EXPECT_EQ(viewer->LightsMask(), 14);
  Key(Qt::Key_Left);
  viewer->Item("mpScrollbars")->trigger();  // scroll bars hidden
  Close();
  EXPECT_TRUE(Named(kLastViewAtrName).empty());
  EXPECT_EQ(SvViewerLights(), 14);
  EXPECT_EQ(Read_Ini_String("o2cViewer", "Scroll Bars"), "FALSE");
  EXPECT_EQ(Read_Ini_String("o2cViewer", "Filter"), "FALSE");
}

TEST_F(ObjectViewerOnScreenTest, ViewsBarAddsSelectsAndDeletesViewsWithTheirPictureWithUndo) {
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  QImage sky(4, 4, QImage::Format_RGB32);
  sky.fill(Qt::blue);
  ASSERT_TRUE(sky.save(QString::fromStdString(nativePath("sky.png"))));
  Open(false, scene);
  TO2CPlayer& player = *viewer->Player();
  player.SetBackPicMode(2);
  player.SetBackPictureURL(nativePath("sky.png"));
  const std::string pictureAtr = crc16str(player.BackPictureURL());

  auto addView = [&](const std::string& name) {
    test::WhenModalShows([name](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("Edit");
      ASSERT_NE(edit, nullptr);
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromStdString(name));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    ClickButton("AddView");
  };
  addView("Front");
  const Camera front = View();
  const double frontPhi = player.Phi();
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Right);
  Key(Qt::Key_PageUp);
  addView("Back");
  undo.AddStop();
  ASSERT_EQ(Named(kNamedViewAtrName).size(), 2u);
  ASSERT_EQ(Named(pictureAtr).size(), 1u) << "views that use the same picture share its attribute";
  EXPECT_EQ(viewer->CBo2cViews->count(), 2);
  EXPECT_EQ(viewer->CBo2cViews->itemText(0).toStdString(), "Back") << "the list is sorted";

  // Selecting "Front" restores focal point, eye and azimuth.
  viewer->CBo2cViews->setCurrentIndex(-1);
  viewer->CBo2cViews->setFocus();
  QTest::keyClick(viewer->CBo2cViews, Qt::Key_Down);
  QTest::keyClick(viewer->CBo2cViews, Qt::Key_Down);
  ASSERT_EQ(viewer->CBo2cViews->currentText().toStdString(), "Front");
  const Camera restored = View();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(restored.focal[i], front.focal[i], 1e-5);
    EXPECT_NEAR(restored.eye[i], front.eye[i], 1e-5);
  }
  EXPECT_NEAR(player.Phi(), frontPhi, 1e-3);

  // Deleting one of two views that share the picture keeps it; deleting
  // the last one removes it too.
  dialogAnswers.push_back(platform::kMrOk);
  ClickButton("DeleteView");
  undo.AddStop();
  EXPECT_EQ(Named(kNamedViewAtrName).size(), 1u);
  EXPECT_EQ(Named(pictureAtr).size(), 1u);
  viewer->CBo2cViews->setCurrentIndex(0);
  dialogAnswers.push_back(platform::kMrOk);
  ClickButton("DeleteView");
  undo.AddStop();
  EXPECT_TRUE(Named(kNamedViewAtrName).empty());
  EXPECT_TRUE(Named(pictureAtr).empty());

  undo.UndoStep();
  EXPECT_EQ(Named(kNamedViewAtrName).size(), 1u);
  EXPECT_EQ(Named(pictureAtr).size(), 1u) << "Undo brings the view and its picture back";
  viewer->GetMyViews();
  EXPECT_EQ(viewer->CBo2cViews->count(), 1);
}

TEST_F(ObjectViewerOnScreenTest, HeldGoForwardDolliesOnePercentPerTickUntilTheMouseMoves) {
  Open(false, scene);
  const Camera start = View();
  const double d0 = Distance(start.eye, start.focal);
  QToolButton* forward = Button("BtnGoFwd");
  QTest::mousePress(forward, Qt::LeftButton);
  QTest::qWait(120);
  const Camera held = View();
  const double ticks = std::log(Distance(held.eye, held.focal) / d0) / std::log(0.99);
  EXPECT_GE(ticks, 1.0);
  EXPECT_NEAR(ticks, std::round(ticks), 1e-6) << "each tick takes the eye 1 % nearer";
  // The focal point and the direction stay.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(held.focal[i], start.focal[i], 1e-9);
  QTest::mouseMove(viewer->Player(), QPoint(30, 30));
  const double stopped = Distance(View().eye, View().focal);
  QTest::qWait(60);
  EXPECT_DOUBLE_EQ(Distance(View().eye, View().focal), stopped) << "a mouse move stops it";
  QTest::mouseRelease(forward, Qt::LeftButton);

  // In a parallel view the walk buttons do nothing, and Walkthrough stays off.
  ClickButton("BtnParallel");
  ASSERT_TRUE(viewer->IsParallel());
  const Camera parallel = View();
  for (const char* walk : {"BtnGoFwd", "BtnWalkFwd", "BtnWalkUp", "BtnWalkthrough"}) {
    QTest::mousePress(Button(walk), Qt::LeftButton);
    QTest::qWait(40);
    QTest::mouseRelease(Button(walk), Qt::LeftButton);
    EXPECT_EQ(View().eye, parallel.eye) << walk;
  }
  EXPECT_FALSE(viewer->Player()->Walkthrough());
  EXPECT_FALSE(viewer->Item("BtnWalkFwd")->isEnabled());
  EXPECT_TRUE(viewer->Item("BtnPerspective")->isEnabled());

  // The back view's azimuth is not quite 0.
  ClickButton("BtnBack");
  EXPECT_NEAR(viewer->Player()->Phi(), 0.0001, 1e-6);
}

TEST_F(ObjectViewerOnScreenTest, LightKeysOfBothRowsAndShowAllEdges) {
  SetSvViewerLights(31);
  Open(false, scene);
  struct Press {
    Qt::KeyboardModifiers mods;
    int lights;
  };
  // The digit 3 and numeric-pad 3 toggle light 3 in the window only.
  for (const Press& p : {Press{Qt::NoModifier, 27}, Press{Qt::KeypadModifier, 31}, Press{Qt::KeypadModifier, 27},
                         Press{Qt::NoModifier, 31}}) {
    Key(Qt::Key_3, p.mods);
    EXPECT_EQ(viewer->LightsMask(), p.lights) << int(p.mods);
    EXPECT_EQ(viewer->Item("BtnLt3")->isChecked(), p.lights == 31);
    EXPECT_EQ(viewer->Player()->Lights(), 31);
  }

  // S switches selection mode; F2 leaves Walkthrough off while it is on.
  Key(Qt::Key_S);
  EXPECT_TRUE(viewer->Item("BtnSelection")->isChecked());
  viewer->Player()->SetWalkthrough(true);
  Key(Qt::Key_F2);
  EXPECT_FALSE(viewer->Player()->Walkthrough());
  EXPECT_FALSE(viewer->Item("mWalkthrough")->isChecked());
  Key(Qt::Key_S);
  EXPECT_FALSE(viewer->Item("BtnSelection")->isChecked());
  Key(Qt::Key_F2);
  EXPECT_TRUE(viewer->Player()->Walkthrough()) << "F2 is Walkthrough's key";
  EXPECT_TRUE(viewer->Item("BtnWalkthrough")->isChecked());
  EXPECT_FALSE(viewer->Item("BtnOrbit")->isChecked());

  struct Mode {
    const char* item;
    int32_t displayMode;
    bool edgesStored;
  };
  for (const Mode& m : {Mode{"mWireframe", 0, false}, Mode{"mShowAllEdges", 16, true}, Mode{"mFlatShaded", 1, true},
                        Mode{"mpHLR", 23, true}, Mode{"mpShowAllEdges", 5, false}, Mode{"mShadedTextured", 3, false}}) {
    viewer->Item(m.item)->trigger();
    EXPECT_EQ(viewer->Player()->DisplayMode(), m.displayMode) << m.item;
    EXPECT_EQ(HeaderSwitch("KV_o2cShoEdg"), m.edgesStored) << m.item;
    EXPECT_EQ(viewer->Item("mShowAllEdges")->isChecked(), viewer->Item("mpShowAllEdges")->isChecked());
  }
  EXPECT_EQ(Named("KV_o2cShoEdg").size(), 1u) << "the switch is updated, not added again";
}

TEST_F(ObjectViewerOnScreenTest, ReadOutsTakeNumbersAndShowTheirValueAgainOtherwise) {
  Open(false, scene);
  viewer->Item("mTViewStatsZoom")->trigger();
  viewer->Item("mTViewStatsZoom")->trigger();  // off and on again
  auto* zoom = viewer->findChild<QLineEdit*>("EditZoom");
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(zoom->isVisible());
  const double before = viewer->Player()->Zoom();
  const QString shown = zoom->text();
  for (const char* typed : {"-", ".", "abc"}) {
    zoom->setFocus();
    zoom->selectAll();
    QTest::keyClick(zoom, Qt::Key_Delete);
    QTest::keyClicks(zoom, typed);
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_EQ(viewer->Player()->Zoom(), before) << typed;
    EXPECT_EQ(zoom->text(), shown) << typed;
  }
  zoom->setFocus();
  zoom->selectAll();
  QTest::keyClicks(zoom, "2.5x");
  QTest::keyClick(zoom, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(viewer->Player()->Zoom(), 2.5) << "letters are not taken";
}

TEST_F(ObjectViewerOnScreenTest, FullScreenGivesBackBarsMenuCaptionAndBounds) {
  Open(false, scene);
  viewer->showNormal();
  viewer->setGeometry(120, 90, 880, 640);
  QTest::qWait(50);
  viewer->Item("mTPan")->trigger();  // a layout of the user's own
  const QRect bounds = viewer->geometry();
  std::vector<bool> shown;
  for (QWidget* bar : viewer->Bars()) shown.push_back(!bar->isHidden());
  EXPECT_FALSE(shown[5]);

  QTest::keyClick(viewer->Player(), Qt::Key_F11);
  QTest::qWait(50);
  ASSERT_TRUE(viewer->FullScreen());
  EXPECT_TRUE(viewer->Item("mpFullScreenMode")->isChecked());
  EXPECT_TRUE(viewer->menuBar()->isHidden());
  EXPECT_TRUE(viewer->windowFlags() & Qt::FramelessWindowHint);
  for (QWidget* bar : viewer->Bars()) EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();

  viewer->Player()->setFocus();
  QTest::keyClick(viewer->Player(), Qt::Key_F11);
  QTest::qWait(50);
  EXPECT_FALSE(viewer->FullScreen());
  EXPECT_FALSE(viewer->menuBar()->isHidden());
  EXPECT_FALSE(viewer->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(viewer->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(viewer->geometry(), bounds);
  std::vector<bool> again;
  for (QWidget* bar : viewer->Bars()) again.push_back(!bar->isHidden());
  EXPECT_EQ(again, shown);
}

TEST_F(ObjectViewerOnScreenTest, DroppedFilesAddScenesAndBadDropsAreIgnored) {
  Write_Ini_Bool("o2cViewer", "DragDrop", true);
  Open(false, scene);
  const std::string second = WriteScene("second.o2c");
  writeFile("broken.o2c", "not a scene");
  auto drop = [&](const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(nativePath(f)));
    data.setUrls(urls);
    // The drop as the window receives it at the end of a drag (a drag of
    // the desktop's cannot be made here).
    QDropEvent e(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(viewer.get())->event(&e);
  };
  drop({"broken.o2c"});
  drop({"missing.o2c"});
  drop({"scene.o2c", "second.o2c"});
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "You can only drop one file at a time!");
  EXPECT_FALSE(viewer->Player()->ObjectIsLoaded(1)) << "nothing was added";
  drop({"second.o2c"});
  EXPECT_TRUE(viewer->Player()->ObjectIsLoaded(1));
  EXPECT_EQ(viewer->Player()->CurrentObject(), 1);

  // The scene export's next file replaces the shown one and deletes it.
  viewer->LoadObjectFile(second, true);
  EXPECT_FALSE(platform::FileExists(scene));
  EXPECT_TRUE(viewer->Player()->ObjectIsLoaded(0));
  EXPECT_FALSE(viewer->Player()->ObjectIsLoaded(1));
}


TEST_F(ObjectViewerOnScreenTest, TheViewRecordAppliesWhatItMayAndRestoresEverything) {
  TO2CPlayer player;
  player.resize(200, 150);
  To2cView view;
  view.ReadFromPlayer(player);
  EXPECT_FALSE(view.valid) << "no scene, no view";
  ASSERT_TRUE(player.LoadObject(nativePath("scene.o2c")));
  view.ApplyToPlayer(player);  // still invalid: nothing happens
  EXPECT_EQ(player.Lights(), 31);

  player.SetLights(5);
  player.SetBackColor(0x112233);
  player.SetBackPicMode(0);
  view.ReadFromPlayer(player);
  ASSERT_TRUE(view.valid);
  O2cViewBlock b = view.block;
  EXPECT_EQ(Copy(b.lights), 5);
  EXPECT_EQ(Copy(b.backColor), 0x112233);
  EXPECT_EQ(b.pictureAtr[0], 0) << "the colour mode names no picture";
  b.backPicMode = 1;
  b.backColor = 0x445566;
  view.block = b;
  player.SetLights(31);
  view.ApplyToPlayer(player);
  EXPECT_EQ(player.Lights(), 5);
  EXPECT_EQ(player.BackColor(), 0x112233u) << "applying leaves colour and single picture alone";
  EXPECT_EQ(player.BackPicMode(), 0);

  player.SetBackPictureURL(nativePath("missing.png"));
  b.backPicMode = 0;
  view.block = b;
  view.RestoreToPlayer(player);
  EXPECT_EQ(player.BackColor(), 0x445566u);
  EXPECT_EQ(player.BackPictureURL(), "") << "restoring the colour mode clears the picture";

  // Non-finite values of a damaged block leave those parts of the view.
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  player.GetViewing3D(focal, eye, tanHalf);
  b.eye[1] = std::numeric_limits<float>::quiet_NaN();
  b.phi = std::numeric_limits<float>::infinity();
  b.zoom = std::numeric_limits<float>::quiet_NaN();
  view.block = b;
  view.RestoreToPlayer(player);
  std::array<double, 3> f2{}, e2{};
  player.GetViewing3D(f2, e2, tanHalf);
  for (double v : e2) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(player.Phi()));
  EXPECT_TRUE(std::isfinite(player.Zoom()));
}

TEST_F(ObjectViewerOnScreenTest, FixedDistanceZoomsAndIsKeptWithUndo) {
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  Open(false, scene);
  viewer->Item("mpFixedDistance")->trigger();
  undo.AddStop();
  EXPECT_TRUE(viewer->Item("mFixedDistance")->isChecked());
  EXPECT_TRUE(HeaderSwitch("KV_o2cFixDis"));
  const Camera before = View();
  const double zoom = viewer->Player()->Zoom();
  Key(Qt::Key_PageDown);
  EXPECT_NEAR(viewer->Player()->Zoom(), zoom / 1.1, 1e-12) << "nearer by the walk buttons' factor";
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_NEAR(viewer->Player()->Zoom(), zoom, 1e-12);
  EXPECT_EQ(View().eye, before.eye) << "with a fixed distance the eye stays";
  undo.UndoStep();
  EXPECT_TRUE(Named("KV_o2cFixDis").empty());

  // The wheel: forward divides the zoom, with Ctrl and Shift by 1.5.
  const double z = viewer->Player()->Zoom();
  const QPointF at(40, 40);
  QWheelEvent wheel(at, viewer->Player()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewer->Player(), &wheel);
  EXPECT_NEAR(viewer->Player()->Zoom(), z / 1.5, 1e-12);
}

TEST_F(ObjectViewerOnScreenTest, BackgroundAndUpdateViewAndSaveScreenFromTheirItems) {
  QImage sky(4, 4, QImage::Format_RGB32);
  sky.fill(Qt::blue);
  ASSERT_TRUE(sky.save(QString::fromStdString(nativePath("sky.jpg"))));
  Open(false, scene);
  TO2CPlayer& player = *viewer->Player();
  player.SetBackPictureURL(nativePath("sky.jpg"));
  player.SetBackPicMode(1);

  // Background: the dialog shows the player's state; OK sets both.
  test::WhenModalShows([](QWidget* w) {
    auto* dialog = qobject_cast<TfO2cBackground*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->RadioBitmap->isChecked());
    QTest::mouseClick(dialog->RadioTiled, Qt::LeftButton, {}, QPoint(6, dialog->RadioTiled->height() / 2));
    dialog->EditX->setText("7");
    dialog->EditY->setText("-2");
    QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
  });
  viewer->Item("mpBackground")->trigger();
  EXPECT_EQ(player.BackPicMode(), 2);
  EXPECT_EQ(player.BackPicOffsetX(), 7);
  EXPECT_EQ(player.BackPicOffsetY(), -2);
  EXPECT_FALSE(SavevarViewerBackgroundBitmap().empty()) << "the picture becomes the program-wide one";
  EXPECT_EQ(static_cast<uint32_t>(SvViewerBackgroundColor()), player.BackColor());

  // Update View over a view of that name, after a confirmation.
  test::WhenModalShows([](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    edit->setText("North");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  ClickButton("AddView");
  for (int i = 0; i < 30; ++i) Key(Qt::Key_Left);
  const double phi = player.Phi();
  viewer->CBo2cViews->setCurrentIndex(0);
  dialogAnswers.push_back(platform::kMrOk);
  ClickButton("UpdateView");
  ASSERT_EQ(Named(kNamedViewAtrName).size(), 1u) << "updated, not added";
  To2cView stored;
  ASSERT_TRUE(ReadViewAttribute(Named(kNamedViewAtrName)[0], stored));
  EXPECT_EQ(stored.Name(), "North");
  EXPECT_NEAR(Copy(stored.block.phi), phi, 1e-3);

  // Save Screen: the player's picture through the image save dialog.
  const std::string shot = nativePath("shot.png");
  test::WhenModalShows([shot](QWidget* w) {
    QTest::qWait(50);  // the dialog finishes showing first
    auto* name = w->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Set, not typed: typed keys open the name's completion list, which
    // takes the Return when the machine is slow and leaves the dialog up.
    name->setText(QString::fromStdString(shot));
    QTest::keyClick(name, Qt::Key_Return);
  });
  viewer->Item("mSaveScreen")->trigger();
  const QImage written(QString::fromStdString(shot));
  EXPECT_EQ(written.size(), player.size());
  EXPECT_TRUE(SameTextIgnoringCase(GetPathFolder(PATH_SHADER, false), programDir())) << "the folder is remembered";
}

}  // namespace
}  // namespace krvn

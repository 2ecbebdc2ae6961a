// The quick viewer window and the background dialog, driven as a user
// drives them.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <string>

#include "controls/image_open_dialogs.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/background_dialog.h"
#include "o2c/viewer/quick_viewer.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

class ViewerWindowsTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    KrvnTest::SetUp();
  }
  void TearDown() override {
    SetImageOpenRunner(nullptr);
    KrvnTest::TearDown();
  }
  // On the radio's circle, where a user clicks.
  static void Click(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }
};

// The quick viewer holds the player's OpenGL widget: on the X server of the
// test run only (Qt's offscreen platform has no OpenGL widgets).
using QuickViewerOnScreenTest = ViewerWindowsTest;

TEST_F(QuickViewerOnScreenTest, KeepsItsViewWhenResized) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "OpenGL widgets need the xcb platform";
  if (!DetectPlayerAvailable()) GTEST_SKIP() << "no OpenGL context here";
  SceneWriter w;
  w.BeginObject(0);
  w.Triangle({0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {0, 3, 2, 0, 0}, 7, SceneMaterialBlock{}, "");
  w.EndObject();
  w.Instance(0, SceneObject{}.matrix);
  std::string error;
  ASSERT_TRUE(w.Write(nativePath("quick.o2c"), error)) << error;

  auto* form = new TFo2cQuickForm;
  QPointer<TFo2cQuickForm> alive(form);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->LoadFile(programDir() + "quick.o2c");
  ASSERT_TRUE(form->ObjViewer()->ObjectIsLoaded(0));
  std::array<double, 3> focal{}, eye{}, f2{}, e2{};
  double tanHalf = 0, t2 = 0;
  bool parallel = false, p2 = true;
  form->ObjViewer()->GetViewing3DEx(focal, eye, tanHalf, parallel);
  for (QSize size : {QSize(500, 300), QSize(200, 400)}) {
    form->resize(size);
    QTest::qWait(20);
    form->ObjViewer()->GetViewing3DEx(f2, e2, t2, p2);
    EXPECT_EQ(f2, focal);
    EXPECT_EQ(e2, eye);
    EXPECT_EQ(t2, tanHalf);
    EXPECT_EQ(p2, parallel);
  }
  form->showMaximized();
  QTest::qWait(20);
  form->showNormal();
  QTest::qWait(20);
  form->ObjViewer()->GetViewing3DEx(f2, e2, t2, p2);
  EXPECT_EQ(e2, eye);

  // The wheel over the scene zooms: forward divides by 1.1, with Shift 1.2.
  struct Wheel {
    int delta;
    Qt::KeyboardModifiers mods;
    double factor;
  };
  for (const Wheel& w : {Wheel{120, Qt::NoModifier, 1 / 1.1}, Wheel{-120, Qt::NoModifier, 1.1},
                         Wheel{120, Qt::ShiftModifier, 1 / 1.2}, Wheel{-120, Qt::ControlModifier, 1.05}}) {
    const double zoom = form->ObjViewer()->Zoom();
    const QPointF at(50, 50);
    QWheelEvent wheel(at, form->ObjViewer()->mapToGlobal(at), QPoint(), QPoint(0, w.delta), Qt::NoButton, w.mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->ObjViewer(), &wheel);
    EXPECT_NEAR(form->ObjViewer()->Zoom(), zoom * w.factor, 1e-9) << w.delta;
  }

  form->LoadFile(programDir() + "missing.o2c");
  EXPECT_FALSE(form->ObjViewer()->ObjectIsLoaded(0)) << "a missing file unloads the scene";
  form->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(ViewerWindowsTest, BitmapWithoutAFileGivesTheColourMode) {
  int asked = 0;
  SetImageOpenRunner([&](const ImageOpenRequest&, std::string&) {
    ++asked;
    return false;  // cancelled
  });
  TfO2cBackground dialog;
  dialog.SetButtonColour(0x123456);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  Click(dialog.RadioBitmap);
  EXPECT_EQ(asked, 1) << "the picture choice opens at once";
  EXPECT_TRUE(dialog.RadioBitmap->isChecked()) << "cancelling leaves the radio selected";
  EXPECT_TRUE(dialog.EditBitmapName->text().isEmpty());
  EXPECT_FALSE(dialog.BtnColor->isEnabled());
  EXPECT_FALSE(dialog.EditX->isEnabled());
  QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.mode, 0);
  EXPECT_EQ(dialog.bitmap, "");
  EXPECT_EQ(dialog.colour, 0x123456u);
}

TEST_F(ViewerWindowsTest, ATiledBitmapWithItsOffsets) {
  SetImageOpenRunner([&](const ImageOpenRequest&, std::string& chosen) {
    chosen = programDir() + "Textures\\sky.JPG";
    return true;
  });
  TfO2cBackground dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  Click(dialog.RadioTiled);
  EXPECT_TRUE(dialog.EditX->isEnabled());
  dialog.EditX->setText("x");
  QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible()) << "an offset that is no number keeps the dialog open";
  dialog.EditX->setText("12");
  dialog.EditY->setText("-3");
  QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.mode, 2);
  EXPECT_EQ(dialog.bitmap, programDir() + "Textures\\sky.JPG");
  EXPECT_EQ(dialog.offsetX, 12);
  EXPECT_EQ(dialog.offsetY, -3);
}

}  // namespace
}  // namespace krvn

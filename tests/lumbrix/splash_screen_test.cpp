#include "lumbrix/core/splash_screen.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "support/krvn_test.h"
#include "support/real_window.h"

namespace lumbrix {
namespace {

class SplashScreenTest : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    folder = QString::fromStdString(nativePath("Images"));
    QDir().mkpath(folder + "/SplashScreen");
  }
  void picture(const QString& name) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + "/" + name, "PNG"));
  }
  QString folder;
};

TEST_F(SplashScreenTest, PicksAPictureOfTheFolderOrTheDefault) {
  picture("SplashDefault.png");
  writeFile("Images/SplashScreen/readme.txt", "not a picture");
  {
    SplashScreen splash(QPixmap(), folder);
    EXPECT_TRUE(splash.pictureFile().endsWith("/SplashDefault.png")) << splash.pictureFile().toStdString();
    EXPECT_FALSE(splash.pictureLabel()->pixmap().isNull());
    EXPECT_EQ(splash.size(), QSize(824, 500));
  }
  picture("SplashScreen/Only.png");
  for (int i = 0; i < 3; ++i) {
    SplashScreen splash(QPixmap(), folder);
    EXPECT_TRUE(splash.pictureFile().endsWith("/SplashScreen/Only.png")) << splash.pictureFile().toStdString();
  }
  // Without any picture the label stays empty; nothing fails.
  SplashScreen empty(QPixmap(), folder + "/missing");
  EXPECT_TRUE(empty.pictureFile().isEmpty());
}

TEST_F(SplashScreenTest, AStatusWithoutProgressHidesTheBar) {
  SplashScreen splash(QPixmap(), folder);
  splash.show();
  splash.showStatus("Reading layers", 40, Qt::white);
  EXPECT_TRUE(splash.progressBar()->isVisible());
  EXPECT_EQ(splash.progressBar()->value(), 40);
  splash.showStatus("Importing model...", 0, Qt::white);
  EXPECT_FALSE(splash.progressBar()->isVisible());
  EXPECT_EQ(splash.messageLabel()->text(), "Importing model...");
}

}  // namespace
}  // namespace lumbrix

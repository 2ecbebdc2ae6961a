#include "shell/splash_screen.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

#include "core/program_folder.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "core/version_info.h"

namespace krvn {

namespace {

constexpr int kWidth = 511;
constexpr int kHeight = 159;

// The built-in picture: the product title on a plain ground.
QPixmap BuiltInPicture() {
  QPixmap pm(kWidth, kHeight);
  pm.fill(QColor(32, 64, 112));
  QPainter p(&pm);
  p.setPen(Qt::white);
  QFont f(QStringLiteral("Segoe UI"), 28, QFont::Bold);
  p.setFont(f);
  p.drawText(QRect(0, 0, kWidth, kHeight - 30), Qt::AlignCenter, platform::Cp1252ToQString(ProductTitle()));
  p.setFont(QFont(QStringLiteral("Segoe UI"), 9));
  p.drawText(QRect(0, kHeight - 40, kWidth, 30), Qt::AlignCenter, platform::Cp1252ToQString(VersionText()));
  return pm;
}

}  // namespace

int SplashDisplayMs() {
  const int ms = Read_Ini_Integer("General", "Splash Screen", 2500);
  return ms < 750 ? 750 : ms;
}

TSplashScreen::TSplashScreen(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
  setObjectName(QStringLiteral("SplashScreen"));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);
  Image1->setPixmap(BuiltInPicture());
  resize(kWidth, kHeight);
  Image1->setGeometry(rect());
  // FormCreate
  SetAlpha(0);
  phase_ = 0;
  FadeTimer = new QTimer(this);
  FadeTimer->setInterval(1);
  connect(FadeTimer, &QTimer::timeout, this, [this] { FadeTimerTimer(); });
  KVTimer1 = new QTimer(this);
  KVTimer1->setSingleShot(true);
  KVTimer1->setInterval(SplashDisplayMs());
  connect(KVTimer1, &QTimer::timeout, this, [this] { close(); });
}

int TSplashScreen::DisplayMs() const { return KVTimer1->interval(); }

void TSplashScreen::SetAlpha(int alpha) {
  alpha_ = alpha;
  setWindowOpacity(alpha / 255.0);
}

void TSplashScreen::showEvent(QShowEvent* event) {
  const std::string logo = ExeFolder() + "KV_Logo_Splash.bmp";
  if (platform::FileExists(logo)) {
    QPixmap pm(QString::fromStdString(platform::ToNativePath(logo)));
    if (!pm.isNull()) {
      Image1->setPixmap(pm);
      resize(pm.size());
      Image1->setGeometry(rect());
    }
  }
  FadeTimer->start();
  KVTimer1->start();
  QDialog::showEvent(event);
}

void TSplashScreen::FadeTimerTimer() {
  if (phase_ == 0) {
    if (alpha_ >= 255) FadeTimer->stop();
    else SetAlpha(std::min(255, alpha_ + 5));
    return;
  }
  if (alpha_ <= 0) {
    FadeTimer->stop();
    done(QDialog::Accepted);
  } else if (alpha_ < 4) {
    SetAlpha(0);
  } else {
    SetAlpha(alpha_ - 3);
  }
}

void TSplashScreen::closeEvent(QCloseEvent* event) {
  // Every close first fades out.
  if (phase_ == 0) {
    event->ignore();
    phase_ = 1;
    SetAlpha(255);
    FadeTimer->start();
    return;
  }
  QDialog::closeEvent(event);
}

void ShowSplashScreen() {
  TSplashScreen splash;
  splash.exec();
}

}  // namespace krvn

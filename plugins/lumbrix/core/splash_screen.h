// The window shown while the plug-in starts and imports the drawing: a
// picture, a status line and a progress bar over the splash background.
#pragma once

#include <QColor>
#include <QSplashScreen>
#include <QStringList>

class QLabel;
class QProgressBar;

namespace lumbrix {

class SplashScreen : public QSplashScreen {
  Q_OBJECT

 public:
  // pictureFolder holds "SplashScreen/" with the pictures to pick from and
  // the default picture.
  SplashScreen(const QPixmap& background, const QString& pictureFolder);
  ~SplashScreen() override;

  // A progress of 0 hides the bar.
  void showStatus(const QString& text, int progress, const QColor& color);

  QLabel* noticeLabel() const { return noticeLabel_; }
  QLabel* pictureLabel() const { return pictureLabel_; }
  QLabel* messageLabel() const { return messageLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  // The file the picture came from; empty when none could be shown.
  QString pictureFile() const { return pictureFile_; }

 private:
  QLabel* noticeLabel_ = nullptr;
  QLabel* pictureLabel_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QColor messageColor_;
  QStringList pictureNames_;
  QString pictureFile_;
};

}  // namespace lumbrix

#include "splash_screen.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <ctime>

namespace lumbrix {
namespace {

void setTextColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(group, QPalette::WindowText, colour);
  label->setPalette(p);
}

}  // namespace

SplashScreen::SplashScreen(const QPixmap& background, const QString& pictureFolder)
    : QSplashScreen(background) {
  noticeLabel_ = new QLabel(QStringLiteral("Lumbrix NX sun shading"), this);
  setTextColour(noticeLabel_, Qt::white);
  QFont bold = noticeLabel_->font();
  bold.setWeight(QFont::Bold);
  noticeLabel_->setFont(bold);
  auto* noticeRow = new QHBoxLayout;
  noticeRow->addStretch();
  noticeRow->addWidget(noticeLabel_);

  const QDir pictures(pictureFolder + QStringLiteral("/SplashScreen"));
  pictureNames_ = pictures.entryList({"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.ppm", "*.tiff", "*.xbm"},
                                     QDir::Files, QDir::Unsorted);
  if (pictureNames_.isEmpty()) {
    pictureFile_ = pictureFolder + QStringLiteral("/SplashDefault.png");
  } else {
    QRandomGenerator random(static_cast<quint32>(std::time(nullptr)));
    pictureFile_ = pictures.filePath(pictureNames_.at(static_cast<int>(random.bounded(pictureNames_.size()))));
  }
  pictureLabel_ = new QLabel(this);
  const QPixmap picture(pictureFile_);
  if (picture.isNull())
    pictureFile_.clear();
  else
    pictureLabel_->setPixmap(picture);
  pictureLabel_->setFixedSize(800, 400);
  pictureLabel_->setFrameShadow(QFrame::Sunken);
  pictureLabel_->setAlignment(Qt::AlignCenter);
  pictureLabel_->setStyleSheet(
      "background-color: white; border-style: outset; border-width: 2px; border-radius: 10px;  "
      "border-color: grey; padding: 2px; alignment: center;");

  messageLabel_ = new QLabel(this);

  progressBar_ = new QProgressBar(this);
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(true);
  progressBar_->setStyleSheet(
      "QProgressBar {border: 2px solid grey; border-radius: 5px; text-align: center;}"
      "QProgressBar::chunk {background-color: rgb(90, 90, 90); width: 10px; margin: 0.5px;}");
  progressBar_->hide();

  auto* column = new QVBoxLayout;
  column->addLayout(noticeRow);
  column->addWidget(pictureLabel_);
  column->addWidget(messageLabel_);
  column->addWidget(progressBar_);
  column->addStretch();
  auto* outer = new QHBoxLayout(this);
  outer->addLayout(column);
  setFixedSize(824, 500);
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::showStatus(const QString& text, int progress, const QColor& color) {
  messageColor_ = color;
  setTextColour(messageLabel_, color);
  messageLabel_->setText(text);
  if (progress != 0) {
    progressBar_->setValue(progress);
    progressBar_->show();
  } else {
    progressBar_->hide();
  }
  // The caller is busy importing and does not return to the event loop.
  repaint();
}

}  // namespace lumbrix

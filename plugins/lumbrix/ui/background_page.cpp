#include "lumbrix/ui/background_page.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/ui/page_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kPlainMode = 0, kGradientMode = 1, kPictureMode = 3;

QString colourLabel(int n) { return QLatin1Char('\t') + pageLabel(n); }

QToolButton* colourButton(const QColor& colour) {
  auto* button = new QToolButton;
  button->setStyleSheet(colourStyleSheet(colour));
  button->setIcon(pageIcon(QStringLiteral("backgrndcolor.png")));
  return button;
}

}  // namespace

BackgroundPage::BackgroundPage(QWidget* parent) : QWidget(parent) {
  GraphicsPanel* view = pageView();
  const int mode = view ? view->backgroundMode() : kGradientMode;

  gradientRB_ = new QRadioButton(pageText(272));
  gradientRB_->setChecked(mode == kGradientMode);
  topColourLabel_ = new QLabel(colourLabel(273));
  topColourTB_ = colourButton(view ? view->gradientTopColour() : QColor(Qt::white));
  connect(topColourTB_, &QToolButton::clicked, this, &BackgroundPage::setTopColSlot);
  bottomColourLabel_ = new QLabel(colourLabel(274));
  bottomColourTB_ = colourButton(view ? view->gradientBottomColour() : QColor(0, 0, 100));
  connect(bottomColourTB_, &QToolButton::clicked, this, &BackgroundPage::setBottomColSlot);

  // A mode that is none of the three leaves every button unchecked.
  plainColourRB_ = new QRadioButton(pageText(172));
  plainColourRB_->setChecked(mode == kPlainMode);
  pictureRB_ = new QRadioButton(pageText(173));
  pictureRB_->setChecked(mode == kPictureMode);
  modeGroup_ = new QButtonGroup(this);
  for (QRadioButton* button : {gradientRB_, plainColourRB_, pictureRB_}) {
    connect(button, &QRadioButton::toggled, this, &BackgroundPage::toggleBackGroundSlot);
    modeGroup_->addButton(button);
  }

  plainColourTB_ = colourButton(view ? view->backgroundColour() : QColor());
  plainColourTB_->setToolTip(pageTip(174));
  connect(plainColourTB_, &QToolButton::clicked, this, &BackgroundPage::setBackGroundColSlot);

  pictureTB_ = new QToolButton;
  pictureTB_->setIcon(pageIcon(QStringLiteral("background.png")));
  pictureTB_->setStyleSheet(QStringLiteral("background-color: white"));
  pictureTB_->setToolTip(pageTip(175));
  connect(pictureTB_, &QToolButton::clicked, this, &BackgroundPage::setBackGroundImageSlot);

  pictureFileEdit_ = new QLineEdit(view ? view->backgroundImageFile() : QString());
  pictureFileEdit_->setFixedWidth(255);

  group_ = new QGroupBox(pageText(176));
  auto* grid = new QGridLayout(group_);
  grid->addWidget(gradientRB_, 0, 0);
  grid->addWidget(topColourLabel_, 1, 0);
  grid->addWidget(topColourTB_, 1, 1);
  grid->addWidget(bottomColourLabel_, 2, 0);
  grid->addWidget(bottomColourTB_, 2, 1);
  grid->addWidget(plainColourRB_, 3, 0);
  grid->addWidget(plainColourTB_, 3, 1);
  grid->addWidget(pictureRB_, 4, 0);
  grid->addWidget(pictureTB_, 4, 1);
  grid->addWidget(pictureFileEdit_, 5, 0, 1, 2);
  auto* pageGrid = new QGridLayout(this);
  pageGrid->addWidget(group_, 0, 0);
  setFixedSize(sizeHint());
}

// The chosen colours show at the view's next repaint.
void BackgroundPage::setTopColSlot() {
  GraphicsPanel* view = pageView();
  if (!view) return;
  view->chooseGradientTopColour();
  topColourTB_->setStyleSheet(colourStyleSheet(view->gradientTopColour()));
}

void BackgroundPage::setBottomColSlot() {
  GraphicsPanel* view = pageView();
  if (!view) return;
  view->chooseGradientBottomColour();
  bottomColourTB_->setStyleSheet(colourStyleSheet(view->gradientBottomColour()));
}

void BackgroundPage::setBackGroundColSlot() {
  GraphicsPanel* view = pageView();
  if (!view) return;
  view->chooseBackgroundColour();
  plainColourTB_->setStyleSheet(colourStyleSheet(view->backgroundColour()));
}

void BackgroundPage::toggleBackGroundSlot() {
  GraphicsPanel* view = pageView();
  if (!view) return;
  const int mode = gradientRB_->isChecked() ? kGradientMode : pictureRB_->isChecked() ? kPictureMode : kPlainMode;
  view->setBackgroundMode(mode);
  view->update();
}

void BackgroundPage::setBackGroundImageSlot() {
  // The host's folder of background pictures, whatever the case of its names.
  const QString folder = resolveNoCase(QCoreApplication::applicationDirPath(), QStringLiteral("Textures/BackGrounds"));
  const QString file = QFileDialog::getOpenFileName(
      pageDialogParent(), pageText(253), folder,
      pageText(254) + QStringLiteral(" (*.png *.jpeg *.jpg *.bmp *.ppm *.tiff *.xbm *.xpm)"));
  if (file.isEmpty()) return;  // cancelled: picture and edit stay
  GraphicsPanel* view = pageView();
  if (!view) return;
  view->setBackgroundImageFile(file);
  // A file Qt cannot read gives an empty picture, which the view draws as none.
  view->setBackgroundImage(QImage(file));
  view->update();
  pictureFileEdit_->setText(view->backgroundImageFile());
}

void BackgroundPage::retranslate() {
  gradientRB_->setText(pageText(272));
  topColourLabel_->setText(colourLabel(273));
  bottomColourLabel_->setText(colourLabel(274));
  plainColourRB_->setText(pageText(172));
  pictureRB_->setText(pageText(173));
  plainColourTB_->setToolTip(pageTip(174));
  pictureTB_->setToolTip(pageTip(175));
  group_->setTitle(pageText(176));
}

}  // namespace lumbrix

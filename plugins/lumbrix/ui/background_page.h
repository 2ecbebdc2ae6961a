// The settings dialog's page of what the view draws behind the model: a
// vertical gradient between two colours, one plain colour, or a picture.
// The colour buttons show their colours; choices take effect at once.
#pragma once

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace lumbrix {

class BackgroundPage : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundPage(QWidget* parent);

  void retranslate();

  QRadioButton* gradientRadioButton() const { return gradientRB_; }
  QToolButton* topColourButton() const { return topColourTB_; }
  QToolButton* bottomColourButton() const { return bottomColourTB_; }
  QRadioButton* plainColourRadioButton() const { return plainColourRB_; }
  QToolButton* plainColourButton() const { return plainColourTB_; }
  QRadioButton* pictureRadioButton() const { return pictureRB_; }
  QToolButton* pictureButton() const { return pictureTB_; }
  QLineEdit* pictureFileEdit() const { return pictureFileEdit_; }

 private Q_SLOTS:
  void setTopColSlot();
  void setBottomColSlot();
  void setBackGroundColSlot();
  void setBackGroundImageSlot();
  void toggleBackGroundSlot();

 private:
  QRadioButton* gradientRB_ = nullptr;
  QLabel* topColourLabel_ = nullptr;
  QLabel* bottomColourLabel_ = nullptr;
  QToolButton* topColourTB_ = nullptr;
  QToolButton* bottomColourTB_ = nullptr;
  QRadioButton* plainColourRB_ = nullptr;
  QToolButton* plainColourTB_ = nullptr;
  QRadioButton* pictureRB_ = nullptr;
  QToolButton* pictureTB_ = nullptr;
  QLineEdit* pictureFileEdit_ = nullptr;
  QButtonGroup* modeGroup_ = nullptr;
  QGroupBox* group_ = nullptr;
};

}  // namespace lumbrix

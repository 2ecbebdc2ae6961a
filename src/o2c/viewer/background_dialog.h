// The viewer's background dialog: a plain colour, a picture shown once, or
// a tiled picture with an offset. The caller sets the controls, shows it
// modally and reads the results after OK.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace krvn {

class FormDpi;

class TfO2cBackground : public QDialog {
  Q_OBJECT

 public:
  explicit TfO2cBackground(QWidget* owner = nullptr);
  ~TfO2cBackground() override;

  // Results, set by OK: 0 colour, 1 picture once, 2 tiled (BackPicMode).
  int32_t mode = 0;
  uint32_t colour = 0;
  std::string bitmap;
  int32_t offsetX = 0, offsetY = 0;

  // The colour the colour button shows (Windows RGB).
  uint32_t ButtonColour() const { return buttonColour_; }
  void SetButtonColour(uint32_t rgb);

  QRadioButton* RadioColor = nullptr;
  QRadioButton* RadioBitmap = nullptr;
  QRadioButton* RadioTiled = nullptr;
  QPushButton* BtnColor = nullptr;
  QLineEdit* EditBitmapName = nullptr;
  QPushButton* BtnBitmap = nullptr;
  QLabel* LabelOffset = nullptr;
  QLineEdit* EditX = nullptr;
  QLineEdit* EditY = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;

  void RadioClick();
  void BtnColorClick();
  void BtnBitmapClick();
  void BtnOKClick();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::unique_ptr<FormDpi> dpi_;
  uint32_t buttonColour_ = 0;
};

}  // namespace krvn

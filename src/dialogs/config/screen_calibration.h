// The calibration dialog: two lines of known logical length that the user
// measures with a ruler; the lengths typed become the screen's unit size.
#pragma once

#include <QtWidgets/QDialog>

#include "core/screen_config.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace krvn {

class TScreenCalibration : public QDialog {
 public:
  explicit TScreenCalibration(const ScreenCalibrationRecord& rec, QWidget* parent = nullptr);

  // The lines' logical lengths in hundredths of an inch, as last painted.
  int LineWidthUnits() const { return widthUnits_; }
  int LineHeightUnits() const { return heightUnits_; }
  uint8_t Units() const;

  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QButtonGroup* UnitsGroup = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowUnitNames();
  QLabel* widthUnit_ = nullptr;
  QLabel* heightUnit_ = nullptr;
  QWidget* area_ = nullptr;
  int widthUnits_ = 0;
  int heightUnits_ = 0;
};

// Runs the dialog on the record; true when the user confirmed.
bool ScreenCalibrate(ScreenCalibrationRecord& rec);

// Confirmation or cancel on a record (what the dialog does on closing).
void ApplyCalibrationAnswer(ScreenCalibrationRecord& rec, bool confirmed, uint8_t units, const std::string& width,
                            const std::string& height, int widthUnits, int heightUnits);

}  // namespace krvn

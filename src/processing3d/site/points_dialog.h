// The points-file dialog: the column layout, the size of one file unit and
// the meaning of the angles, then the file itself. Every run stores the
// settings in the drawing, also when the file choice is cancelled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtWidgets/QDialog>

#include "controls/small_controls.h"
#include "processing3d/site/points_file.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace krvn {

class FormDpi;

class TFPntsSettings : public QDialog {
 public:
  explicit TFPntsSettings(QWidget* parent = nullptr);
  ~TFPntsSettings() override;

  void Load(const PointsFileParams& p);
  void RGDataTypeClick();
  void BtnOkClick();

  QGroupBox *RGDataType, *GBScaling, *RGHorizAng, *RGVertAng;
  QRadioButton* DataItems[5];
  QRadioButton* HorizItems[2];
  QRadioButton* VertItems[2];
  QLabel* LblScaling;
  TDistDropDown* CBUnitDistance;
  QPushButton *BtnOk, *BtnCancel;
  PointsFileParams params{};
  std::string fileName;

 private:
  void SetCaptions();
  std::unique_ptr<FormDpi> dpi_;
};

// The file choice of the dialog (the common open dialog with the filter of
// message -1227); tests may put their own in its place. False: cancelled.
using PointsFileChooser = bool (*)(QWidget* parent, std::string& name);
void SetPointsFileChooser(PointsFileChooser chooser);

// Edits the drawing's settings and asks for a file; true when the user
// confirmed an existing file. The record takes the dialog's settings,
// which are stored whatever the result.
bool RunPointsFileDialog(PointsFileParams& p, std::string& fileName);

}  // namespace krvn

// The Drawing page of the configuration dialog: how drawing windows look
// and react. The drawing-area font and background colour, dynamic snapping
// and its tips, display options, hot keys, distance-input keys, double-click
// actions, screen calibration, the reference-point, snap-point and
// absolute-zero markers, the clip cube, the display of external references,
// PgUp/PgDn in text menus, the area selection box and the mouse wheel.
//
// Most boxes are switches of the running program: the page shows their
// running values and sets them with their keys when stored. Reset only sets
// the controls; nothing changes before OK or Apply.
#pragma once

#include <QtWidgets/QWidget>
#include <map>
#include <string>

#include "core/screen_config.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QSlider;

namespace krvn {

class TfConfig;
class TFrameColorCaption;

// The colour text of the settings files: red, green and blue as three
// decimal numbers separated by blanks.
std::string ColorRefToIniText(uint32_t color);

class TDrawingPage : public QWidget {
 public:
  TDrawingPage(TfConfig& owner, QWidget* parent);
  void LoadDrawingPage();
  // reset: only the controls take their reset values.
  void StoreDrawingPage(bool reset);
  void DynamicSnapCheckClick();
  void TipBarChange(QSlider* moved);
  void ScreenCalibrationButtonClick();

  QCheckBox* Check(const std::string& name) const;

  TFrameColorCaption* FrDwgFont = nullptr;
  TFrameColorCaption* FrDwgClr = nullptr;
  TFrameColorCaption* FrTipClr = nullptr;
  QCheckBox* DynamicSnapCheck = nullptr;
  QCheckBox* DynamicSnapHintCheck = nullptr;
  QCheckBox* InferenceCheck = nullptr;
  QButtonGroup* SnapTypeRadio = nullptr;
  QSlider* TipDelayBar = nullptr;
  QSlider* TipHideDelayBar = nullptr;
  QCheckBox* AbsZeroChk = nullptr;
  QCheckBox* DoNestingChk = nullptr;
  QCheckBox* ChkClipCube = nullptr;
  QCheckBox* ChkScrollWheel = nullptr;
  QCheckBox* ChkRevWheel = nullptr;
  QPushButton* ScreenCalibrationButton = nullptr;

  int TipPauseMs = 250;
  int TipHidePauseMs = 2500;
  ScreenCalibrationRecord CalibrationRecord;
  bool CalibrationRan = false;
  bool NestingAtLoad = false;
  bool AbsZeroAtLoad = true;

 private:
  QCheckBox* AddCheck(QWidget* parent, const char* name, int32_t caption);
  TfConfig& owner_;
  std::map<std::string, QCheckBox*> checks_;
};

}  // namespace krvn

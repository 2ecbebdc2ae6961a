// The screen's physical unit size, measured by the user with the calibration
// dialog, so that a named scale means the same on the screen as on paper;
// and the dialog-size percentage that every dialog's DPI is multiplied by.
#pragma once

#include <cstdint>

namespace krvn {

class TKVIniFile;

inline constexpr double kDefaultPixelSize = 0.4725;  // drawing units (1/32 inch)

// The dialog size, INI Dialogs/"Size" in percent (default 100), and its factor.
int32_t DialogSizePercent();
double DialogScale();
void SetDialogSizePercent(int32_t percent);
// Reads Dialogs/"Size" again (the start-up does so after the splash screen).
void ReadDialogScale();

struct ScreenCalibrationRecord {
  bool Calibrated = false;
  uint8_t Units = 0;  // 0 inches, 1 millimetres
  double CalLineWidth = 0;
  double CalLineHeight = 0;
  int32_t CalLineWidthPixels = 0;   // logical hundredths of an inch
  int32_t CalLineHeightPixels = 0;
};

class TScreenConfig {
 public:
  // Reads the dialog size and the calibration and applies it.
  TScreenConfig();
  bool Loading = false;
  double PixelSize = kDefaultPixelSize;
  double AspectRatio = 1.0;
};

// The one instance, made at program start; null before.
TScreenConfig* ScreenConfig();
void CreateScreenConfig();

// ini null: the main INI file.
void LoadScreenCalibration(const TKVIniFile* ini, ScreenCalibrationRecord& rec);
void SaveScreenCalibration(const ScreenCalibrationRecord& rec, TKVIniFile& ini);
// Sets PixelSize and AspectRatio from a plausible calibration; an implausible
// one is switched off. Outside the constructor the new pixel size reaches
// the session (SetScreenPixelSize).
void ApplyScreenCalibration(TScreenConfig& config, ScreenCalibrationRecord& rec);
double unitsize(int32_t pixels, double length);

}  // namespace krvn

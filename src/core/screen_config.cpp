#include "core/screen_config.h"

#include <cmath>
#include <memory>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/settings.h"

namespace krvn {

namespace {

constexpr const char* kSection = "Screen Calibration";

struct ScreenState {
  int32_t dialogSizePercent = 100;
  std::unique_ptr<TScreenConfig> config;
};
ScreenState g_screen;

void ResetScreenConfig() { g_screen = ScreenState(); }
KRVN_GLOBAL_RESET(&ResetScreenConfig);

}  // namespace

int32_t DialogSizePercent() { return g_screen.dialogSizePercent; }
double DialogScale() { return g_screen.dialogSizePercent / 100.0; }
void SetDialogSizePercent(int32_t percent) { g_screen.dialogSizePercent = percent; }
void ReadDialogScale() { SetDialogSizePercent(Read_Ini_Integer("Dialogs", "Size", 100)); }

TScreenConfig::TScreenConfig() {
  ReadDialogScale();
  Loading = true;
  PixelSize = kDefaultPixelSize;
  AspectRatio = Read_Ini_aFloat("General", "Aspect Ratio", 1.0);
  ScreenCalibrationRecord rec;
  LoadScreenCalibration(nullptr, rec);
  ApplyScreenCalibration(*this, rec);
  Loading = false;
}

TScreenConfig* ScreenConfig() { return g_screen.config.get(); }

void CreateScreenConfig() {
  g_screen.config = std::make_unique<TScreenConfig>();
  SetScreenPixelSize(g_screen.config->PixelSize);
}

void LoadScreenCalibration(const TKVIniFile* ini, ScreenCalibrationRecord& rec) {
  std::unique_ptr<TKVIniFile> own;
  if (!ini) {
    own = OpenMainIni();
    ini = own.get();
  }
  rec.Units = static_cast<uint8_t>(ini->ReadInteger(kSection, "Units", 0) == 1 ? 1 : 0);
  rec.Calibrated = IniStrToBool(ini->ReadString(kSection, "Calibrated", ""), false);
  rec.CalLineWidth = ini->ReadFloat(kSection, "CalLineWidth", 0);
  rec.CalLineHeight = ini->ReadFloat(kSection, "CalLineHeight", 0);
  rec.CalLineWidthPixels = ini->ReadInteger(kSection, "CalLineWidthPixels", 0);
  rec.CalLineHeightPixels = ini->ReadInteger(kSection, "CalLineHeightPixels", 0);
}

void SaveScreenCalibration(const ScreenCalibrationRecord& rec, TKVIniFile& ini) {
  ini.WriteInteger(kSection, "Units", rec.Units);
  ini.WriteString(kSection, "Calibrated", BoolToIniStr(rec.Calibrated));
  ini.WriteFloat(kSection, "CalLineWidth", rec.CalLineWidth);
  ini.WriteFloat(kSection, "CalLineHeight", rec.CalLineHeight);
  ini.WriteInteger(kSection, "CalLineWidthPixels", rec.CalLineWidthPixels);
  ini.WriteInteger(kSection, "CalLineHeightPixels", rec.CalLineHeightPixels);
  ini.UpdateFile();
}

void ApplyScreenCalibration(TScreenConfig& config, ScreenCalibrationRecord& rec) {
  if (!rec.Calibrated) return;
  // A count below 1 (from an edited INI file) would give a negative or
  // infinite unit size; it is as implausible as a count of 0.
  if (rec.CalLineWidthPixels <= 0 || rec.CalLineHeightPixels <= 0 || !(rec.CalLineWidth >= 0.1) ||
      !(rec.CalLineHeight >= 0.1)) {
    rec.Calibrated = false;
    return;
  }
  const double u = rec.Units == 1 ? 32.0 / 25.4 : 32.0;
  config.PixelSize = rec.CalLineWidth * u / rec.CalLineWidthPixels;
  const double h = rec.CalLineHeight * u / rec.CalLineHeightPixels;
  config.AspectRatio = config.PixelSize / h;
  // The drawing windows take the new pixel size from the session value when
  // they next compute their screen scales.
  if (!config.Loading) SetScreenPixelSize(config.PixelSize);
}

double unitsize(int32_t pixels, double length) { return pixels == 0 ? kDefaultPixelSize : length / pixels; }

}  // namespace krvn

#include "plotting/plotter/plot_settings_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/sheet_preview_settings.h"
#include "database/plot_scale.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "commands/drawing_context.h"
#include "commands/active_drawing.h"

namespace krvn {

PlotPlacementRecord PlotPlacement;

namespace {

constexpr const char* kSection = "Printer";
constexpr int32_t kMsgQuestionFile = 401;
constexpr int32_t kMsgQuestionExists = 96;
constexpr int32_t kMsgQuestionReplace = 2671;

void ResetPlotPlacement() { PlotPlacement = PlotPlacementRecord(); }
KRVN_GLOBAL_RESET(&ResetPlotPlacement);

std::string FilePart(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool HasFolder(const std::string& path) { return path.find_first_of("\\/:") != std::string::npos; }

// Reals are written with "." whatever the locale (15 significant digits);
// reading takes "." or "," and falls back to the default.
std::string RealText(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

double ReadReal(const TKVIniFile& ini, const char* key, double def) {
  const double v = ini.ReadFloat(kSection, key, def);
  return std::isfinite(v) ? v : def;
}

bool ReadBool(const TKVIniFile& ini, const char* key, bool def) {
  return IniStrToBool(ini.ReadString(kSection, key, ""), def);
}

int32_t ReadInt(const TKVIniFile& ini, const char* key, int32_t def) { return ini.ReadInteger(kSection, key, def); }

}  // namespace

void RegisterPlotPlacementContext() { RegisterContextGlobal(PlotPlacement); }

point PlotCentre() { return point{SavevarSheetCentreX(), SavevarSheetCentreY(), 0}; }

void SetPlotCentre(double x, double y) {
  SetSavevarSheetCentreX(x);
  SetSavevarSheetCentreY(y);
  SetSavevarSheetCentrePlaced(true);
}

std::string PlotSettingsSafeName(const std::string& printer) {
  std::string s = FilePart(printer);
  for (char& c : s) {
    if (c == '<') c = '(';
    else if (c == '>') c = ')';
    else if (c == '"' || c == '/' || c == '\\' || c == '|') c = '-';
  }
  return s;
}

bool WritePlotSettingsFile(const std::string& fileName) {
  // Written as a whole into a copy that replaces the file, so that a
  // failure leaves the old one.
  const std::string temp = fileName + ".tmp";
  platform::DeleteFile(temp);
  if (platform::FileExists(fileName) && platform::CopyFile(fileName, temp) != 0) return false;
  try {
    TKVIniFile ini(temp);
    ini.WriteString(kSection, "LastX", RealText(PlotCentre().x));
    ini.WriteString(kSection, "LastY", RealText(PlotCentre().y));
    ini.WriteString(kSection, "Last Printer", SetupPrinterName());
    ini.WriteString(kSection, "Last Check Printer", SetupFitToPrinterName());
    ini.WriteInteger(kSection, "Last Paper Size", PrintSetup.paperIndex);
    ini.WriteInteger(kSection, "Last Check Printer Paper Size", PrintSetup.fitToPaperIndex);
    ini.WriteInteger(kSection, "Last Plot Scale", SavevarPlotScaleIndex());
    ini.WriteString(kSection, "Last Rotation", BoolToIniStr(PrintSetup.deviceRotated != 0));
    ini.WriteString(kSection, "Last Check Printer Rotation", BoolToIniStr(PrintSetup.fitToDeviceRotated != 0));
    ini.WriteString(kSection, "Last Custom Paper Width", RealText(PrintSetup.customWidth));
    ini.WriteString(kSection, "Last Custom Paper Length", RealText(PrintSetup.customLength));
    ini.WriteInteger(kSection, "Last FitTo", PrintSetup.checkPlotMode);
    ini.WriteInteger(kSection, "Last Factor", PrintSetup.factor);
    ini.WriteString(kSection, "Last Pen Table", FilePart(pentable_file_get()));
    ini.WriteString(kSection, "Last Layout Rotated", BoolToIniStr(PrintSetup.layoutRotated != 0));
    ini.WriteString(kSection, "Last Rotated", BoolToIniStr(PlotPlacement.rotated != 0));
    ini.WriteString(kSection, "Last Rotation Angle", RealText(PlotPlacement.angle));
    ini.WriteString(kSection, "Last Rotation CenterX", RealText(PlotPlacement.rotationCentre.x));
    ini.WriteString(kSection, "Last Rotation CenterY", RealText(PlotPlacement.rotationCentre.y));
    ini.WriteString(kSection, "Last Rotation CenterZ", RealText(PlotPlacement.rotationCentre.z));
    ini.WriteString(kSection, "Use Imperial Units", PrintSetup.englishUnits ? "1" : "0");
  } catch (const EIniFileError&) {
    platform::DeleteFile(temp);
    return false;
  }
  if (platform::RenameFile(temp, fileName) != 0) {
    platform::DeleteFile(temp);
    return false;
  }
  return true;
}

bool LoadPlotSettingsFile(const std::string& fileName, bool loadCentre, bool keepScale) {
  const TKVIniFile ini(fileName);
  if (loadCentre) {
    SetPlotCentre(ReadReal(ini, "LastX", 0), ReadReal(ini, "LastY", 0));
  }
  SetSetupPrinterName(ini.ReadString(kSection, "Last Printer", SetupPrinterName()));
  SetSetupFitToPrinterName(ini.ReadString(kSection, "Last Check Printer", SetupFitToPrinterName()));
  PrintSetup.paperIndex = ReadInt(ini, "Last Paper Size", -1);
  PrintSetup.fitToPaperIndex = ReadInt(ini, "Last Check Printer Paper Size", -1);
  const std::string scale = ini.ReadString(kSection, "Last Plot Scale", "");
  if (!scale.empty() && scale.find_first_not_of(" \t") != std::string::npos) {
    int32_t index = 1;
    if (!IniTextToInteger(scale, index)) index = 1;
    index = std::clamp(index, 1, std::max(1, SavevarScaleCount()));
    if (!keepScale) scale_setcurr(index, false);
  }
  PrintSetup.deviceRotated = ReadBool(ini, "Last Rotation", false);
  PrintSetup.fitToDeviceRotated = ReadBool(ini, "Last Check Printer Rotation", false);
  PrintSetup.customWidth = std::clamp(ReadReal(ini, "Last Custom Paper Width", 0), 0.0, 32767.0);
  PrintSetup.customLength = std::clamp(ReadReal(ini, "Last Custom Paper Length", 0), 0.0, 32767.0);
  const int32_t mode = ReadInt(ini, "Last FitTo", 0);
  PrintSetup.checkPlotMode = mode >= 0 && mode <= 2 ? mode : 0;
  PrintSetup.factor = std::clamp(ReadInt(ini, "Last Factor", 100), 1, 100000);
  std::string pen = FilePart(ini.ReadString(kSection, "Last Pen Table", ""));
  if (pen.empty()) pen = DefaultPenTableName();
  pentable_attr_set(PathInFolder(PATH_PENTABLE, pen));
  PrintSetup.layoutRotated = ReadBool(ini, "Last Layout Rotated", false);
  PlotPlacement.rotated = ReadBool(ini, "Last Rotated", false);
  PlotPlacement.angle = ReadReal(ini, "Last Rotation Angle", 0);
  PlotPlacement.rotationCentre = point{ReadReal(ini, "Last Rotation CenterX", 0),
                                       ReadReal(ini, "Last Rotation CenterY", 0),
                                       ReadReal(ini, "Last Rotation CenterZ", 0)};
  PrintSetup.englishUnits = ReadBool(ini, "Use Imperial Units", true);
  PrintSetup.status = 0;

  int32_t index = -1, toIndex = -1;
  bool found = false;
  if (PrintSetup.checkPlotMode != 0) {
    found = FindPrinter(SetupFitToPrinterName(), toIndex) && FindPrinter(SetupPrinterName(), index);
  } else {
    found = FindPrinter(SetupPrinterName(), index);
  }
  if (!found) return false;
  platform::ResetDeviceMode();
  printer_attrs_store();
  return true;
}

void SavePlotSettings() {
  DrawingFileDialog d;
  d.save = true;
  d.title = msg_get(kMsgSavePlotSettingsTitle);
  d.filter = msg_get(kMsgPlotSettingsFilter);
  d.defaultExt = "KPS";
  d.folder = GetPathFolder(PATH_PLOTTERSETTINGSPATH, true);
  d.fileName = PlotSettingsSafeName(SetupPrinterName());
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty()) return;
  const std::string file = names.front();
  const size_t at = file.find_last_of("\\/");
  if (at != std::string::npos) SetPathFolder(file.substr(0, at + 1), PATH_PLOTTERSETTINGSPATH, true);
  if (platform::FileExists(file)) {
    const std::string text = msg_get(kMsgQuestionFile) + file + msg_get(kMsgQuestionExists) + "\r" +
                             msg_get(kMsgQuestionReplace);
    if (platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbYesNoCancel) != platform::kMrYes) return;
  }
  if (!WritePlotSettingsFile(file))
    platform::ShowMessageDialog("Unable to write to " + file, platform::kMtError, platform::kMbOK);
}

bool OpenPlotSettings() {
  DrawingFileDialog d;
  d.title = msg_get(kMsgOpenPlotSettingsTitle);
  d.filter = msg_get(kMsgPlotSettingsFilter);
  d.defaultExt = "KPS";
  d.folder = GetPathFolder(PATH_PLOTTERSETTINGSPATH, true);
  d.fileName = "*.KPS";
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty()) return false;
  const std::string file = names.front();
  const size_t at = file.find_last_of("\\/");
  if (at != std::string::npos) SetPathFolder(file.substr(0, at + 1), PATH_PLOTTERSETTINGSPATH, true);
  return LoadPlotSettingsFile(file, true, false);
}

bool LoadPlotSettingsByName(const std::string& name, bool keepScale) {
  if (name.empty()) return false;
  const std::string file = HasFolder(name) ? name : PathInFolder(PATH_PLOTTERSETTINGSPATH, name);
  if (!platform::FileExists(file)) return false;
  return LoadPlotSettingsFile(file, false, keepScale);
}

void AutoLoadPlotSettings(bool newDrawing) {
  LoadPlotSettingsByName(Read_Ini_String(kSection, "Settings Auto Load"), newDrawing);
}

}  // namespace krvn

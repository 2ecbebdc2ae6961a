#include "plotting/setup/print_setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/setup/printer_routines.h"
#include "commands/drawing_context.h"
#include "commands/active_drawing.h"

namespace krvn {

PrintSetupType PrintSetup = [] {
  PrintSetupType p{};
  p.englishUnits = 1;
  p.factor = 100;
  return p;
}();
double CheckPlotFactorInEffect = 1.0;
int32_t PrintCopies = 1;
PrintSetupPrinters SetupPrinters;

namespace {

CheckPlotFactorField* ActiveField = nullptr;


std::string ShortString(const uint8_t (&s)[256]) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}
void SetShortString(uint8_t (&s)[256], const std::string& v) {
  const size_t n = std::min<size_t>(v.size(), 255);
  std::memset(s, 0, sizeof s);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, v.data(), n);
}

void ResetPrintSetupGlobals() {
  PrintSetupDefaults();
  CheckPlotFactorInEffect = 1.0;
  PrintCopies = 1;
  SetupPrinters = PrintSetupPrinters();
  ActiveField = nullptr;
}
KRVN_GLOBAL_RESET(&ResetPrintSetupGlobals);

void NoDeviceModeWarning(const std::string& printer) {
  std::string text = msg_get(kMsgNoDeviceMode1) + printer + msg_get(kMsgNoDeviceMode2) + msg_get(kMsgNoDeviceMode3);
  platform::ShowMessageDialog(msg_get(kMsgNoDeviceModeTitle) + "\n" + text, platform::kMtWarning, platform::kMbOK);
}

}  // namespace

std::string SetupPrinterName() { return ShortString(PrintSetup.printer); }
void SetSetupPrinterName(const std::string& name) { SetShortString(PrintSetup.printer, name); }
std::string SetupFitToPrinterName() { return ShortString(PrintSetup.fitToPrinter); }
void SetSetupFitToPrinterName(const std::string& name) { SetShortString(PrintSetup.fitToPrinter, name); }

void RegisterPrintSetupContext() {
  RegisterContextGlobal(PrintSetup);
  RegisterContextGlobal(CheckPlotFactorInEffect);
  RegisterContextGlobal(PrintCopies);
}

void PrintSetupDefaults() {
  std::memset(&PrintSetup, 0, sizeof PrintSetup);
  PrintSetup.englishUnits = 1;
  PrintSetup.factor = 100;
}

void SetActiveFactorField(CheckPlotFactorField* field) { ActiveField = field; }

// ---- paper routines ----------------------------------------------------------------------

int32_t PaperNameCount() {
  DeviceCapsOut out;
  const int32_t n = GuardedDeviceCapabilities(platform::CurrentPrinterName(), kDcPaperNames, &out);
  return std::max(0, n);
}

bool SupportsCustomPaper() {
  DeviceCapsOut out;
  if (GuardedDeviceCapabilities(platform::CurrentPrinterName(), kDcPapers, &out) <= 0) return false;
  return std::any_of(out.codes.begin(), out.codes.end(),
                     [](int16_t code) { return code == platform::kPaperUser || code == platform::kPaperUser + 1; });
}

int16_t PaperCodeAt(int32_t position) {
  DeviceCapsOut out;
  if (GuardedDeviceCapabilities(platform::CurrentPrinterName(), kDcPapers, &out) <= 0 || out.codes.empty()) return 0;
  // Positions come from the named papers; a code listed past them (the
  // user-defined paper of a queue) is no position of the list.
  const int32_t named = std::clamp(PaperNameCount(), 1, static_cast<int32_t>(out.codes.size()));
  const size_t i = static_cast<size_t>(std::clamp<int32_t>(position, 1, named) - 1);
  return out.codes[i];
}

int32_t PaperPositionOf(int16_t code) {
  DeviceCapsOut out;
  if (GuardedDeviceCapabilities(platform::CurrentPrinterName(), kDcPapers, &out) <= 0) return 1;
  for (size_t i = 0; i < out.codes.size(); ++i)
    if (out.codes[i] == code) return static_cast<int32_t>(i) + 1;
  return 1;
}

// ---- device mode ----------------------------------------------------------------------

bool IsRotated() {
  return PrintSetup.checkPlotMode == 0 ? PrintSetup.deviceRotated != 0 : PrintSetup.fitToDeviceRotated != 0;
}

void SetPrinterOrientation(int16_t orientation) {
  if (!platform::HasDeviceMode()) return;
  platform::DeviceMode& m = platform::CurrentDeviceMode();
  m.orientation = orientation;
  m.fields |= platform::kDmOrientation;
}

static int16_t JobCopies() {
  // A batch run plots the copies its setup asked for.
  const int32_t run = Batcher().Copies();
  return static_cast<int16_t>(std::clamp<int32_t>(run > 0 ? run : PrintCopies, 1, 9999));
}

void ApplySetupToPrinter(int32_t paperCount) {
  if (!platform::HasDeviceMode()) return;
  platform::DeviceMode& m = platform::CurrentDeviceMode();
  m.copies = JobCopies();
  m.orientation = IsRotated() ? 2 : 1;
  TBatcher& b = Batcher();
  if (b.IsDriven() && b.CustomPaperWanted()) {
    m.paperSize = static_cast<int16_t>(b.PaperCode());
    m.fields |= platform::kDmPaperSize | platform::kDmCopies;
    if (b.CustomPaperValid()) {
      m.paperLength = static_cast<int16_t>(std::clamp(b.CustomPaperLength(), 0, 32767));
      m.paperWidth = static_cast<int16_t>(std::clamp(b.CustomPaperWidth(), 0, 32767));
      m.fields |= platform::kDmPaperLength | platform::kDmPaperWidth;
    }
  } else if (paperCount < PrintSetup.paperIndex + 1 && PrintSetup.customWidth > 0 && PrintSetup.customLength > 0) {
    m.paperSize = platform::kPaperUser;
    m.paperWidth = static_cast<int16_t>(std::clamp(PrintSetup.customWidth, 0.0, 32767.0));
    m.paperLength = static_cast<int16_t>(std::clamp(PrintSetup.customLength, 0.0, 32767.0));
    m.fields |= platform::kDmPaperSize | platform::kDmPaperLength | platform::kDmPaperWidth | platform::kDmCopies;
  } else {
    if (paperCount < PrintSetup.paperIndex + 1 || PrintSetup.paperIndex < 0) PrintSetup.paperIndex = 0;
    m.paperSize = PaperCodeAt(PrintSetup.paperIndex + 1);
    m.fields |= platform::kDmPaperSize | platform::kDmCopies;
  }
  if (b.SourceKind() == 1) m.bin = b.PrinterBinName();
}

void ApplyFitToSetup() {
  const int32_t previous = platform::CurrentPrinterIndex();
  if (!platform::SelectPrinter(SetupPrinters.fitToPrinterIndex) || !platform::HasDeviceMode()) {
    platform::SelectPrinter(previous);
    return;
  }
  platform::DeviceMode& m = platform::CurrentDeviceMode();
  m.copies = JobCopies();
  m.orientation = IsRotated() ? 2 : 1;
  const int32_t item = ActiveField ? ActiveField->FitToPaperItem() : PrintSetup.fitToPaperIndex;
  m.paperSize = PaperCodeAt(item + 1);
  m.fields |= platform::kDmCopies | platform::kDmPaperSize | platform::kDmOrientation;
  // The mode lives with the selection: the job selects the check-plot
  // printer again and applies it there (PreparePrinter).
  if (previous != SetupPrinters.fitToPrinterIndex) platform::SelectPrinter(previous);
}

void ResetPrinterDeviceMode() {
  if (Prefs.StrongPrinterChecks) platform::ResetDeviceMode();
}

void SelectSetupPrinter() {
  int32_t index = -1;
  if (!FindPrinter(SetupPrinterName(), index)) return;
  SetupPrinters.printerIndex = index;
  SetupPrinters.paperCount = PaperNameCount();
  ResetPrinterDeviceMode();
  ApplySetupToPrinter(SetupPrinters.paperCount);
  RefreshMainPrinter();
}

void ReadCustomPaperLimits(const std::string& printerName) {
  const int32_t previous = platform::CurrentPrinterIndex();
  int32_t index = -1;
  FindPrinter(printerName, index);
  if (!platform::HasDeviceMode()) {
    SetupPrinters.customMin = SetupPrinters.customMax = 0;
  } else if (SupportsCustomPaper()) {
    ResetPrinterDeviceMode();
    DeviceCapsOut out;
    SetupPrinters.customMin = GuardedDeviceCapabilities(printerName, kDcMinExtent, &out);
    SetupPrinters.customMax = GuardedDeviceCapabilities(printerName, kDcMaxExtent, &out);
  }
  if (previous != platform::CurrentPrinterIndex()) platform::SelectPrinter(previous);
}

// ---- check-plot factor ----------------------------------------------------------------

double NewFitToFactor() {
  SelectSetupPrinter();
  double l1 = 0, w1 = 0;
  GetPrintablePageSize(l1, w1, true);
  const int32_t setupIndex = platform::CurrentPrinterIndex();
  double l2 = 0, w2 = 0;
  int32_t to = -1;
  if (FindPrinter(SetupFitToPrinterName(), to)) {
    SetupPrinters.fitToPrinterIndex = to;
    ResetPrinterDeviceMode();
    platform::DeviceMode& m = platform::CurrentDeviceMode();
    const int32_t item = ActiveField ? ActiveField->FitToPaperItem() : PrintSetup.fitToPaperIndex;
    m.paperSize = PaperCodeAt(item + 1);
    m.fields |= platform::kDmPaperSize;
    RefreshFitToPrinter();
    GetPrintablePageSize(l2, w2, true);
  }
  platform::SelectPrinter(setupIndex);
  double factor = 1.0;
  if (l1 > 0 && w1 > 0 && l2 > 0 && w2 > 0) factor = std::min(w2 / w1, l2 / l1);
  factor += Read_Ini_Integer("Printer", "FitTo Adjustment", 0) / 100.0;
  SelectSetupPrinter();
  return factor;
}

double CheckPlotFactor() {
  const int32_t saved = platform::CurrentPrinterIndex();
  double factor = 1.0;
  if (PrintSetup.checkPlotMode == 2) {
    factor = (ActiveField ? ActiveField->FactorValue() : PrintSetup.factor) / 100.0;
  } else if (PrintSetup.checkPlotMode == 1) {
    if (Read_Ini_Bool("Printer", "New FitTo", true)) {
      factor = NewFitToFactor();
    } else {
      int32_t i1 = -1, i2 = -1;
      DeviceCapsOut a, b;
      if (FindPrinter(SetupPrinterName(), i1) &&
          GuardedDeviceCapabilities(SetupPrinterName(), kDcPaperSize, &a) > 0 &&
          FindPrinter(SetupFitToPrinterName(), i2) &&
          GuardedDeviceCapabilities(SetupFitToPrinterName(), kDcPaperSize, &b) > 0) {
        const size_t t = static_cast<size_t>(std::clamp<int32_t>(PrintSetup.fitToPaperIndex, 0,
                                                                 static_cast<int32_t>(b.sizes.size()) - 1));
        double sw = PrintSetup.customWidth, sl = PrintSetup.customLength;
        if (PrintSetup.paperIndex >= 0 && PrintSetup.paperIndex < static_cast<int32_t>(a.sizes.size())) {
          sw = a.sizes[static_cast<size_t>(PrintSetup.paperIndex)].first;
          sl = a.sizes[static_cast<size_t>(PrintSetup.paperIndex)].second;
        }
        if (sw > 0 && sl > 0) factor = std::min(b.sizes[t].first / sw, b.sizes[t].second / sl);
      }
      factor += Read_Ini_Integer("Printer", "FitTo Adjustment", 0) / 100.0;
      SelectSetupPrinter();
    }
    if (ActiveField) ActiveField->ShowFactor(static_cast<int32_t>(std::lround(factor * 100)));
  }
  if (saved != platform::CurrentPrinterIndex()) platform::SelectPrinter(saved);
  return factor;
}

// ---- jobs -------------------------------------------------------------------------------

bool PreparePrinter(bool askFile, std::string& fileName) {
  fileName.clear();
  SetupPrinters.savedIndex = platform::CurrentPrinterIndex();
  if (PrintSetup.checkPlotMode != 0) {
    int32_t index = -1;
    if (FindPrinter(SetupFitToPrinterName(), index)) {
      SetupPrinters.fitToPrinterIndex = index;
      platform::ResetDeviceMode();
      ApplyFitToSetup();
      platform::SelectPrinter(index);
      platform::DeviceMode& m = platform::CurrentDeviceMode();
      m.paperSize = PaperCodeAt(PrintSetup.fitToPaperIndex + 1);
      m.orientation = IsRotated() ? 2 : 1;
      m.copies = JobCopies();
    } else if (index >= 0) {
      platform::SelectPrinter(SetupPrinters.savedIndex);
      NoDeviceModeWarning(SetupFitToPrinterName());
      return false;
    }
  } else {
    if (!platform::HasDeviceMode()) {
      NoDeviceModeWarning(platform::CurrentPrinterName());
      return false;
    }
    ApplySetupToPrinter(PaperNameCount());
  }
  if (askFile && !AskPlotFileName(fileName)) return false;
  ReportPrintTarget();
  return true;
}

bool AskPlotFileName(std::string& fileName) {
  if (platform::CurrentPrinterIndex() < 0) return false;
  TBatcher& b = Batcher();
  if (b.IsDriven()) {
    // The run names each drawing's file after the drawing (and its view);
    // a macro gives its own. A source that names none plots into the plot
    // files folder under the drawing's title.
    fileName = b.DrivenFileName(DwgFileTitle(), "PLT");
    if (fileName.empty()) fileName = PathInFolder(PATH_OUTPUT, DwgFileTitle() + ".PLT");
    b.SetPlotFileName(fileName);
    return !fileName.empty();
  }
  DrawingFileDialog d;
  d.save = true;
  d.title = "Save plotter output to:";
  d.filter = "Plot files *.PLT|*.plt|Print files *.PRN|*.prn|All files *.*|*.*";
  d.defaultExt = "plt";
  d.folder = GetPathFolder(PATH_OUTPUT, true);
  d.fileName = DwgFileTitle();
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty()) return false;
  fileName = names.front();
  SetPathFolder(std::filesystem::path(fileName).parent_path().string(), PATH_OUTPUT, true);
  return true;
}

void RestorePrinter() {
  if (IsRotated()) SetPrinterOrientation(1);
  if (PrintSetup.checkPlotMode != 0) {
    platform::SelectPrinter(SetupPrinters.savedIndex);
    ResetPrinterDeviceMode();
    ApplySetupToPrinter(SetupPrinters.paperCount);
  }
}

}  // namespace krvn

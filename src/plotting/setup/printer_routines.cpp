#include "plotting/setup/printer_routines.h"

#include <cfenv>

#include <QtCore/QCoreApplication>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrinter>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"
#include "plotting/preview/krvn_printer.h"
#include "plotting/stamps/plot_stamper.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "database/upcalls.h"

namespace krvn {

uint8_t PrinterFpuMode = 2;
bool PrintJobRunning = false;
int32_t PrinterResolution = 0;
double PrinterDotsPerMm = 0.0;
double LastSheetSize[2] = {0.0, 0.0};

namespace {

void ResetPrinterRoutines() {
  PrinterFpuMode = 2;
  PrintJobRunning = false;
  PrinterResolution = 0;
  PrinterDotsPerMm = 0.0;
  LastSheetSize[0] = LastSheetSize[1] = 0.0;
}
KRVN_GLOBAL_RESET(&ResetPrinterRoutines);

struct SheetRow {
  double shorter, longer;
  bool inches;
};
constexpr SheetRow kSheets[23] = {
    {8.5, 11, true},    {11, 17, true},     {18, 24, true},     {24, 36, true},     {36, 48, true},
    {148, 210, false},  {210, 297, false},  {297, 420, false},  {420, 594, false},  {594, 841, false},
    {841, 1189, false}, {176, 250, false},  {250, 353, false},  {353, 500, false},  {500, 707, false},
    {707, 1000, false}, {1000, 1414, false}, {162, 229, false}, {229, 324, false},  {324, 458, false},
    {458, 648, false},  {648, 917, false},  {917, 1297, false},
};

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return chupcase(x) == chupcase(y); });
}

// A QPrinter carrying the current printer's device mode, for the driver's
// page dialog; the answers go back into the mode.
bool RunPageSetup(QWidget* parent) {
  if (!platform::HasDeviceMode()) return false;
  std::unique_ptr<QPrinter> printer = platform::MakePrintJob(platform::CurrentPrinterName(), std::string());
  if (!printer) return false;
  QPageSetupDialog dialog(printer.get(), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  platform::DeviceMode& m = platform::CurrentDeviceMode();
  const QPageLayout layout = printer->pageLayout();
  m.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
  const int id = layout.pageSize().windowsId();
  if (id > 0 && id < platform::kPaperUser) {
    m.paperSize = static_cast<int16_t>(id);
  } else {
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    m.paperSize = platform::kPaperUser;
    m.paperWidth = static_cast<int16_t>(std::lround(mm.width() * 10));
    m.paperLength = static_cast<int16_t>(std::lround(mm.height() * 10));
  }
  m.copies = static_cast<int16_t>(std::max(1, printer->copyCount()));
  m.fields |= platform::kDmOrientation | platform::kDmPaperSize | platform::kDmCopies;
  return true;
}

}  // namespace

// ---- floating-point protection ---------------------------------------------------------

void ReadPrinterDriverProtection() {
  std::string v = Read_Ini_String("GENERAL", "PrinterDriverProtection");
  v.erase(0, v.find_first_not_of(" \t"));
  v.erase(v.find_last_not_of(" \t") + 1);
  strupcase(v, 255, true);
  PrinterFpuMode = 2;
  if (v == "0") PrinterFpuMode = 0;
  else if (v == "1") PrinterFpuMode = 1;
}

void FpuReset() { std::fesetenv(FE_DFL_ENV); }

bool PrinterFpuCheck() {
  switch (PrinterFpuMode) {
    case 2:
      FpuReset();
      return true;
    case 1:
      // Disturbed when a driver left traps enabled or another rounding in
      // force: the next harmless comparison or sum would behave otherwise.
      return fegetexcept() != 0 || fegetround() != FE_TONEAREST;
    default:
      return false;
  }
}

int32_t GuardedGetDeviceCaps(int32_t index) {
  int32_t w = 0, h = 0, ox = 0, oy = 0, value = 0;
  switch (index) {
    case kCapHorzRes:
    case kCapVertRes:
      platform::PrintablePage(w, h);
      value = index == kCapHorzRes ? w : h;
      break;
    case kCapLogPixelsX: value = platform::PrinterResolution(); break;
    case kCapPhysicalWidth:
    case kCapPhysicalHeight:
    case kCapPhysicalOffsetX:
    case kCapPhysicalOffsetY:
      platform::PhysicalPage(w, h, ox, oy);
      value = index == kCapPhysicalWidth ? w : index == kCapPhysicalHeight ? h : index == kCapPhysicalOffsetX ? ox : oy;
      break;
    default: break;
  }
  PrinterFpuCheck();
  return value;
}

int32_t GuardedDeviceCapabilities(const std::string& device, int32_t capability, DeviceCapsOut* out) {
  int32_t result = -1;
  if (platform::HasDeviceMode() && device == platform::CurrentPrinterName()) {
    const std::vector<platform::PrinterPaper> papers = platform::PrinterPapers();
    int32_t lo = 0, hi = 0;
    switch (capability) {
      case kDcPapers: {
        std::vector<int16_t> codes;
        for (const auto& p : papers) codes.push_back(p.code);
        // A queue that takes page sizes of its own lists the user-defined
        // paper among its codes, as a driver does, though it has no name.
        const bool listed = std::find(codes.begin(), codes.end(), platform::kPaperUser) != codes.end() ||
                            std::find(codes.begin(), codes.end(), platform::kPaperUser + 1) != codes.end();
        if (!listed && platform::CustomPaperLimits(lo, hi)) codes.push_back(platform::kPaperUser);
        if (out) out->codes.insert(out->codes.end(), codes.begin(), codes.end());
        result = static_cast<int32_t>(codes.size());
        break;
      }
      case kDcPaperNames:
        if (out)
          for (const auto& p : papers) out->names.push_back(p.name.substr(0, 63));
        result = static_cast<int32_t>(papers.size());
        break;
      case kDcPaperSize:
        if (out)
          for (const auto& p : papers) out->sizes.emplace_back(p.width, p.length);
        result = static_cast<int32_t>(papers.size());
        break;
      case kDcMinExtent:
      case kDcMaxExtent:
        result = platform::CustomPaperLimits(lo, hi) ? (capability == kDcMinExtent ? lo : hi) : -1;
        break;
      case kDcBinNames: {
        const std::vector<std::string> bins = platform::PrinterBins();
        if (out) out->names = bins;
        result = static_cast<int32_t>(bins.size());
        break;
      }
      default: break;
    }
  }
  PrinterFpuCheck();
  return result;
}

bool GuardedDocumentProperties(QWidget* parent) {
  const bool ok = RunPageSetup(parent);
  PrinterFpuCheck();
  return ok;
}

bool GuardedPrinterProperties(QWidget* parent) {
  const bool ok = RunPageSetup(parent);
  PrinterFpuCheck();
  return ok;
}

// ---- printers ---------------------------------------------------------------------------

bool PrintersPresent() {
  if (!platform::PrinterList().empty()) return true;
  std::string text;
  for (int32_t n = kMsgNoPrinter1; n <= kMsgNoPrinter4; ++n) strcati(text, 255, n);
  platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbOK);
  return false;
}

void ReportPrintTarget() {
  std::string text = PrintSetup.checkPlotMode == 0 ? msg_get(kMsgPrintingTo) + SetupPrinterName() + "."
                                                   : msg_get(kMsgCheckPlottingTo) + SetupFitToPrinterName() + ".";
  if (text.size() > 80) text.resize(80);
  wrterr(text, true);
}

bool FindPrinter(const std::string& name, int32_t& index) {
  const std::vector<std::string> names = platform::PrinterList();
  if (names.empty()) return false;
  index = -1;
  bool found = false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!SameName(names[i], name)) continue;
    index = static_cast<int32_t>(i);
    platform::SelectPrinter(index);
    found = platform::HasDeviceMode();
    if (found) break;
  }
  return found;
}

bool CheckPrinter(bool reset) {
  if (!Prefs.StrongPrinterChecks || PrintJobRunning) return true;
  const std::string device = platform::CurrentPrinterName();
  const bool hadMode = platform::HasDeviceMode();
  const platform::DeviceMode kept = platform::CurrentDeviceMode();
  try {
    if (reset) platform::ResetDeviceMode();
    if (device.empty() || !platform::OpenPrinter(device)) return false;
    int32_t index = -1;
    const bool ok = FindPrinter(device, index) && hadMode;
    if (!reset && platform::HasDeviceMode()) platform::CurrentDeviceMode() = kept;
    return ok;
  } catch (...) {
    return false;
  }
}

void GetPrintablePageSize(double& length, double& width, bool useRotation) {
  const double r = PrinterResolution > 0 ? PrinterResolution : std::max(1, platform::PrinterResolution());
  if (useRotation && PrintSetup.deviceRotated) {
    SetPrinterOrientation(2);
    length = GuardedGetDeviceCaps(kCapHorzRes) / r * 32;
    width = GuardedGetDeviceCaps(kCapVertRes) / r * 32;
    SetPrinterOrientation(1);
  } else {
    if (useRotation) SetPrinterOrientation(1);
    length = GuardedGetDeviceCaps(kCapVertRes) / r * 32;
    width = GuardedGetDeviceCaps(kCapHorzRes) / r * 32;
  }
  if (useRotation && PrintSetup.layoutRotated) std::swap(length, width);
}

void RefreshMainPrinter() {
  if (!platform::HasDeviceMode()) return;
  PrinterResolution = GuardedGetDeviceCaps(kCapLogPixelsX);
  ApplySetupToPrinter(PaperNameCount());
}

void RefreshFitToPrinter() {
  if (!platform::HasDeviceMode()) return;
  PrinterResolution = GuardedGetDeviceCaps(kCapLogPixelsX);
}

void PaperSizeByIndex(int32_t index, double& first, double& second, bool useRotation, double customA,
                      double customB) {
  RefreshMainPrinter();
  if (index < 0) {
    // The printable page as the sheets below give theirs and the print
    // pass lays the plot window on it: first across the page as the
    // printer prints it, second up it. The page's length is its height
    // upright and its width in landscape; a turned layout is the plot
    // matrix's business, not the page's.
    double length = 0, width = 0;
    GetPrintablePageSize(length, width, useRotation);
    const bool lengthAcross = (useRotation && PrintSetup.deviceRotated) != (useRotation && PrintSetup.layoutRotated);
    first = lengthAcross ? length : width;
    second = lengthAcross ? width : length;
    return;
  }
  if (index == 0) {
    first = customB * 32;
    second = customA * 32;
    return;
  }
  const SheetRow& row = kSheets[(index >= 1 && index <= 23 ? index : 11) - 1];
  const double unit = row.inches ? 32.0 : 32.0 / 25.4;
  first = row.shorter * unit;
  second = row.longer * unit;
}

static std::string JobTitle() {
  if (!Shell().HasActiveDrawing()) return "krvnwin";
  return std::filesystem::path(Shell().ActiveDrawingName()).filename().string();
}

bool StartPrintJob(bool toFile, bool preview) {
  if (!PrintJobRunning) {
    std::string fileName;
    if (PreparePrinter(toFile, fileName)) {
      PrintJobRunning = true;
      // Every stamp of one plot shows the same moment.
      RefreshPlotStamps();
      if (PrintSetup.checkPlotMode != 0) RefreshFitToPrinter();
      else RefreshMainPrinter();
      PrinterDotsPerMm = PrinterResolution * 10.0 / 254.0;
      PlotterPen() = PlotterPosition();
      if (!KRVNPrinter().BeginDoc(JobTitle(), toFile ? fileName : std::string(), preview && !toFile)) {
        // The printer went away between the setup and the job.
        PrintJobRunning = false;
        platform::ShowMessageDialog(msg_get(kMsgNoDeviceModeTitle) + "\n" + msg_get(kMsgNoDeviceMode1) +
                                        platform::CurrentPrinterName() + msg_get(kMsgNoDeviceMode2) +
                                        msg_get(kMsgNoDeviceMode3),
                                    platform::kMtWarning, platform::kMbOK);
        RestorePrinter();
      }
    } else {
      QCoreApplication::processEvents();
    }
  }
  return PrintJobRunning;
}

bool EndPrintJob() {
  if (!PrintJobRunning) return false;
  // Pen tables chosen for single views or scales do not outlive the job.
  LoadColorAssignments(std::string());
  LoadPenTable(std::string());
  QCoreApplication::processEvents();
  ReleasePlotPen();
  KRVNPrinter().EndDoc();
  PrintJobRunning = false;
  RestorePrinter();
  return true;
}

void PlotterLineTo(platform::DrawDevice& dc, platform::DevPoint start, platform::DevPoint end) {
  PlotterPosition& at = PlotterPen();
  const auto d2 = [](platform::DevPoint a, platform::DevPoint b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
  };
  const bool known = at.known && at.device == &dc;
  if (known && d2(at.at, start) > d2(at.at, end)) std::swap(start, end);
  if (!known || at.at.x != start.x || at.at.y != start.y) dc.MoveTo(start);
  dc.PolylineTo(&end, 1);
  at = PlotterPosition{true, &dc, end};
}

PlotterPosition& PlotterPen() {
  static PlotterPosition position;
  return position;
}

}  // namespace krvn

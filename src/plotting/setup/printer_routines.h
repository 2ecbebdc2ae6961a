// Between the print setup and the system's printers: finding a printer by
// its stored name, deciding whether it is really usable, measuring its
// printable page, the sheet size of a drawing's paper index, and opening
// and closing the print job around a plot.
//
// Printer drivers have been known to leave the floating-point environment
// changed (traps enabled, another rounding); every printer call that may
// load a driver goes through a guarded wrapper that checks or resets it
// afterwards, as the "PrinterDriverProtection" key asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "platform/printers/printer_service.h"

class QWidget;

namespace krvn {

// 0 off, 1 check, 2 reset (the default).
extern uint8_t PrinterFpuMode;
// From INI GENERAL "PrinterDriverProtection", at program start.
void ReadPrinterDriverProtection();
bool PrinterFpuCheck();
void FpuReset();

extern bool PrintJobRunning;
// The current printer's horizontal dots per inch.
extern int32_t PrinterResolution;
// Resolution x 10 / 254, set when a job starts.
extern double PrinterDotsPerMm;
// The sheet size the layout command used last.
extern double LastSheetSize[2];

// What GuardedGetDeviceCaps measures.
enum DeviceCapIndex : int32_t {
  kCapHorzRes = 8,
  kCapVertRes = 10,
  kCapLogPixelsX = 88,
  kCapPhysicalWidth = 110,
  kCapPhysicalHeight = 111,
  kCapPhysicalOffsetX = 112,
  kCapPhysicalOffsetY = 113,
};
// What GuardedDeviceCapabilities lists.
enum DeviceCapability : int32_t {
  kDcPapers = 2,
  kDcPaperSize = 3,
  kDcMinExtent = 4,
  kDcMaxExtent = 5,
  kDcBinNames = 12,
  kDcPaperNames = 16,
};
struct DeviceCapsOut {
  std::vector<int16_t> codes;
  std::vector<std::string> names;
  std::vector<std::pair<int32_t, int32_t>> sizes;  // width, length in tenths of a millimetre
};

int32_t GuardedGetDeviceCaps(int32_t index);
// The count of entries (or the packed extent for the extents) of the
// current printer, which must be device; -1 when it is not or has no
// device mode.
int32_t GuardedDeviceCapabilities(const std::string& device, int32_t capability, DeviceCapsOut* out);
// The driver's page setup on the current printer's device mode; true when
// the user accepted it.
bool GuardedDocumentProperties(QWidget* parent);
bool GuardedPrinterProperties(QWidget* parent);

// Message numbers.
inline constexpr int32_t kMsgNoPrinter1 = 2764;
inline constexpr int32_t kMsgNoPrinter4 = 2767;
inline constexpr int32_t kMsgPrintingTo = 1854;
inline constexpr int32_t kMsgCheckPlottingTo = 4365;
inline constexpr int32_t kMsgNoDeviceModeTitle = 4089;
inline constexpr int32_t kMsgNoDeviceMode1 = 4082;
inline constexpr int32_t kMsgNoDeviceMode2 = 4083;
inline constexpr int32_t kMsgNoDeviceMode3 = 4084;

// True when a printer is listed; else says so (2764-2767) and is false.
bool PrintersPresent();
void ReportPrintTarget();
// Selects the printer of that name (any case) that has a device mode.
bool FindPrinter(const std::string& name, int32_t& index);
bool CheckPrinter(bool reset);
// Length and width of the printable page, 32 per inch.
void GetPrintablePageSize(double& length, double& width, bool useRotation);
void RefreshMainPrinter();
void RefreshFitToPrinter();
// The sheet of a drawing's paper index, 32 per inch; customA and customB
// in inches.
void PaperSizeByIndex(int32_t index, double& first, double& second, bool useRotation, double customA,
                      double customB);
bool StartPrintJob(bool toFile, bool preview);
bool EndPrintJob();
// Draws start-end from wherever the pen stands, without lifting it when
// the segment continues the last one (either way round).
void PlotterLineTo(platform::DrawDevice& dc, platform::DevPoint start, platform::DevPoint end);
// Where PlotterLineTo left the pen on which device. Whoever draws on that
// device otherwise clears it (the job's start does).
struct PlotterPosition {
  bool known = false;
  const platform::DrawDevice* device = nullptr;
  platform::DevPoint at{0, 0};
};
PlotterPosition& PlotterPen();

}  // namespace krvn

// The print setup of the active drawing: which printer a plot goes to, its
// paper and orientation, the copies, and the optional check plot (a reduced
// plot of the same sheet on a second printer, fitted to its paper or scaled
// by a typed factor). The record is stored with the drawing
// (printer_attrs.h) and turned into the printer's device mode before a job
// and undone after it.
//
// The record, the factor in effect and the copies belong to the active
// drawing: they are per-drawing context globals, swapped with its window.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

struct PrintSetupType {
  uint8_t printer[256];       // short string: device name of the printer
  uint8_t fitToPrinter[256];  // short string: the check-plot printer
  int32_t paperIndex;         // position in the printer's papers; at or past their count: custom
  int32_t fitToPaperIndex;
  uint8_t deviceRotated;
  uint8_t fitToDeviceRotated;
  uint8_t layoutRotated;
  double customWidth;   // tenths of a millimetre
  double customLength;
  uint8_t englishUnits;
  int32_t checkPlotMode;  // 0 none, 1 fit to, 2 factor
  int32_t factor;         // percent
  int32_t status;         // 1 from the drawing, 0 none stored, -1 printer missing, -2 check-plot printer missing
};

extern PrintSetupType PrintSetup;
// The scale a check plot applies (pen widths are multiplied by it).
extern double CheckPlotFactorInEffect;
extern int32_t PrintCopies;

std::string SetupPrinterName();
void SetSetupPrinterName(const std::string& name);
std::string SetupFitToPrinterName();
void SetSetupFitToPrinterName(const std::string& name);

// Program-wide values beside the record.
struct PrintSetupPrinters {
  int32_t savedIndex = -1;     // selection put back on Cancel and after a check-plot job
  int32_t paperCount = 0;
  int32_t fitToPaperCount = 0;
  int32_t printerIndex = -1;
  int32_t fitToPrinterIndex = -1;
  int32_t customMin = 0;       // (length << 16) | width, tenths of a millimetre
  int32_t customMax = 0;
};
extern PrintSetupPrinters SetupPrinters;

// Registers the record, the factor in effect and the copies with the
// drawing context.
void RegisterPrintSetupContext();
// A fresh record: no printers, first paper, no check plot, factor 100.
void PrintSetupDefaults();

// Paper routines over the current printer. Positions are 1-based.
bool SupportsCustomPaper();
int16_t PaperCodeAt(int32_t position);
int32_t PaperPositionOf(int16_t code);
int32_t PaperNameCount();

// Whether a check plot is set: the device rotated flag in force.
bool IsRotated();
void SetPrinterOrientation(int16_t orientation);
void ApplySetupToPrinter(int32_t paperCount);
// The check-plot printer with the check-plot paper at fitToPaperPosition
// (1-based; the record's fit-to paper index + 1 when 0).
void ApplyFitToSetup();
void ResetPrinterDeviceMode();
// The setup's printer selected, reset, with the record applied.
void SelectSetupPrinter();
void ReadCustomPaperLimits(const std::string& printerName);

double CheckPlotFactor();
double NewFitToFactor();

bool PreparePrinter(bool askFile, std::string& fileName);
bool AskPlotFileName(std::string& fileName);
void RestorePrinter();

// Where the check-plot factor is typed while the setup dialog is open; the
// factor routines read and show it there.
class CheckPlotFactorField {
 public:
  virtual ~CheckPlotFactorField() = default;
  virtual int32_t FactorValue() = 0;
  virtual void ShowFactor(int32_t percent) = 0;
  // Position of the chosen check-plot paper in its list, -1 when none.
  virtual int32_t FitToPaperItem() = 0;
};
void SetActiveFactorField(CheckPlotFactorField* field);


}  // namespace krvn

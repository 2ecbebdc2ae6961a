// The source that drives a plot when the user does not: the project batch
// plot run or macro plotting. TBatcher answers the plotter, the print setup
// and the drawing's printer settings without their knowing which source it
// is; the kind is worked out afresh at every question, so it follows the
// run and the macro from one plot to the next.
//
// The two sources reach TBatcher through the interfaces below, which the
// batch plot run and macro plotting install when they exist. Until then
// neither runs, and every answer is the interactive one.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/iteration_modes.h"

namespace krvn {

// What the batch plot run keeps for the drawing it plots.
class BatchPlotRunSource {
 public:
  virtual ~BatchPlotRunSource() = default;
  virtual bool IsRunning() { return false; }
  virtual int32_t PrinterIndex() { return -1; }
  virtual std::string PrinterName() { return {}; }
  virtual std::string BinName() { return {}; }
  virtual std::string PenTableName() { return {}; }
  // 0 printer, 1 and 2 plot files, 3 PDF file.
  virtual int32_t OutputKind() { return 0; }
  virtual bool StopAfterChecks() { return false; }
  virtual void SetErrorText(const std::string& /*text*/) {}
  virtual void SetPlotFileName(const std::string& /*name*/) {}
  // Where its plot files go (ending in a backslash) and what follows the
  // drawing's title in their names.
  virtual std::string OutputFolder() { return {}; }
  virtual std::string NameSuffix() { return {}; }
  // The optional-content mode of its PDF files (1 none, 2 layers, 4 views).
  virtual uint8_t PdfLayering() { return 1; }
  // The copies of every plot; 0 leaves the print setup's.
  virtual int32_t Copies() { return 0; }
};

// What an open macro plot sets for its plot: the window on the drawing
// (used when both its sides are longer than 0.1), the origin and the paper
// (32 units an inch), the rotation, its own selection (null: the
// plotter's) and the copies (0: the print setup's).
struct MacroPlotRequest {
  point low{0, 0, 0};
  point high{0, 0, 0};
  point origin{0, 0, 0};
  double paperWidth = 0;
  double paperHeight = 0;
  double angle = 0;  // radians
  point centre{0, 0, 0};
  const ModeRecord* selection = nullptr;
  int32_t copies = 0;
};

// What an open macro plot asked for.
class MacroPlotSource {
 public:
  virtual ~MacroPlotSource() = default;
  // A macro plot is open.
  virtual bool IsOpen() { return false; }
  // The macro that opened it still runs.
  virtual bool OwnerRunning() { return false; }
  virtual void Close() {}
  virtual int32_t PrinterIndex() { return -1; }
  virtual std::string PrinterName() { return {}; }
  virtual int32_t PaperCode() { return 0; }
  virtual int32_t PaperWidth() { return 0; }
  virtual int32_t PaperLength() { return 0; }
  virtual bool Preview() { return false; }
  virtual bool StopAfterChecks() { return false; }
  virtual bool PlotToFile() { return false; }
  virtual std::string PenTableName() { return {}; }
  virtual void SetErrorText(const std::string& /*text*/) {}
  virtual MacroPlotRequest PlotRequest() { return {}; }
  // The plot file the macro named.
  virtual std::string PlotFileName() { return {}; }
};

// Installers; nullptr puts back the one that never runs. Each returns the
// one it replaced.
BatchPlotRunSource* SetBatchPlotRunSource(BatchPlotRunSource* source);
MacroPlotSource* SetMacroPlotSource(MacroPlotSource* source);

class TBatcher {
 public:
  // 0 none (interactive), 1 the batch plot run, 2 macro plotting.
  int32_t SourceKind();
  bool IsDriven() { return SourceKind() != 0; }
  int32_t PrinterIndex();
  std::string PrinterName();
  std::string PrinterBinName();
  int32_t PaperCode();
  int32_t CustomPaperWidth();
  int32_t CustomPaperLength();
  bool CustomPaperWanted();
  bool CustomPaperValid();
  bool Preview();
  bool StopAfterPrinterChecks();
  bool PlotToFile();
  std::string PenTableName();
  void SetErrorText(const std::string& text);
  void SetPlotFileName(const std::string& name);
  // The open macro plot's request; false when no macro drives the plot.
  bool MacroPlot(MacroPlotRequest& request);
  // The file a driven plot goes to: the run's output folder, the title,
  // the run's name suffix and "." ext; the macro's own file name. Empty
  // when nothing drives.
  std::string DrivenFileName(const std::string& title, const std::string& ext);
  // The PDF layering mode of the run (1 otherwise).
  uint8_t PdfLayering();
  // The run's copies; 0 when no run drives or it leaves them.
  int32_t Copies();
  const std::string& PlotFileName() const { return plotFileName_; }

 private:
  std::string plotFileName_;  // at most 255 characters
};

// The one instance.
TBatcher& Batcher();

}  // namespace krvn

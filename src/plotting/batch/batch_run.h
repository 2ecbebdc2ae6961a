// The batch plot run: a window that works through a list of commands, built
// by the setup dialog from the user's choice or from a project plot file,
// that opens drawings, changes plot settings, selects views and sheets,
// plots each through the plotter command and closes the drawings again. A
// timer drives it, one command a tick (commands that fail chain on within
// the tick); every command's outcome is a row result and a log line, and
// the run never stops on its own for an error. While it runs the plotter,
// the print setup and the preview ask it (through TBatcher) for printer,
// bin, pen table, output folder and file naming.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "plotting/batch/batch_session.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace krvn {

// Messages of the run.
inline constexpr int32_t kMsgRunViewSuffixCurrent = 2900;
inline constexpr int32_t kMsgRunOpening = 2906;
inline constexpr int32_t kMsgRunPlotting = 2915;
inline constexpr int32_t kMsgRunStopped = 2918;
inline constexpr int32_t kMsgRunPlotDone = 2919;
inline constexpr int32_t kMsgRunPlotTo = 2920;
inline constexpr int32_t kMsgRunErrorPrefix = 2921;
inline constexpr int32_t kMsgRunSkipped = 2922;
inline constexpr int32_t kMsgRunOpenFailed = 2923;
inline constexpr int32_t kMsgRunNoDrawing = 2928;
inline constexpr int32_t kMsgRunNoDrawingToClose = 2939;
inline constexpr int32_t kMsgRunStopQuestion = 2947;

// What the setup dialog hands the run.
struct BatchRunOptions {
  // 0 printer, 1 PLT file, 3 PDF file.
  int32_t outputKind = 0;
  int32_t copies = 1;
  bool log = false;
  bool skipRedraws = true;
  std::string skipRedrawsCaption;
  // 1 none, 2 drawing layers, 4 layout views.
  uint8_t pdfLayering = 1;
};

class TBatchPlotRun : public QDialog {
 public:
  explicit TBatchPlotRun(QWidget* parent = nullptr);
  ~TBatchPlotRun() override;

  BatchCommandList& Commands() { return commands_; }
  BatchRunOptions& Options() { return options_; }

  bool IsRunning() const { return (flags_ & kRunning) != 0; }
  // Lets the window handle what waits for it first.
  bool StopRequested();
  bool SkipRedraws() const;
  bool PlotToFile() const { return outputMode_ == 1 || outputMode_ == 2; }
  bool PlotToPDF() const { return outputMode_ == 3; }
  int32_t OutputMode() const { return outputMode_; }
  // The output folder (the plot files folder when none), ending in "\".
  std::string OutputFolder() const;
  std::string NameSuffix() const;
  void SetPlotName(const std::string& name) { plotName_ = name; }
  void SetErrorText(const std::string& text) { errorText_ = text; }
  const std::string& ErrorText() const { return errorText_; }
  bool Preparing() const { return prepare_; }
  int32_t PrinterIndex() const { return printerIndex_; }
  const std::string& PrinterName() const { return printerName_; }
  const std::string& BinName() const { return bin_; }
  const std::string& PenTable() const { return penTable_; }
  uint8_t PdfLayering() const { return options_.pdfLayering; }
  int32_t Copies() const { return IsRunning() ? options_.copies : 0; }
  // Input meant for the program's other windows is dropped while it runs.
  void InstallQuietHook();

  // The run's counts and its closing status line.
  int32_t PlotsDone() const { return plotsDone_; }
  int32_t FailedDrawings() const { return failedDrawings_; }
  bool Finished() const { return finished_; }
  std::string StatusText() const;
  // Asks nothing: the stop of the Stop button after its question.
  void RequestStop() { flags_ |= kStopRequested; }
  // The layers AddLayerFile made for the open drawing.
  void AddLayerFileLayer(lgl_addr layer) { layerFileLayers_.push_back(layer); }

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  enum : uint8_t {
    kRunning = 1,
    kDrawingOpen = 2,
    kDrawingError = 4,
    kStopRequested = 8,
    kPlotterError = 16,
  };

  void StartShown();
  void StartTimerFired();
  void Step();
  void FinishRow(int32_t index);
  void Execute(BatchRow& row);
  void FinishRun();
  void ResetDrawingSettings();
  void Fail(const std::string& text);
  void EnterPlotter(bool prepare);
  void CloseDrawing();
  void OpenDrawingRow(const BatchRow& row);
  void SelectView(int32_t n, const std::string& suffix);
  void ShowRow(int32_t index);
  void StopClicked();
  void DetailsClicked();
  void RemoveQuietHook();

  BatchCommandList commands_;
  BatchRunOptions options_;
  QTreeWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* details_ = nullptr;
  QPushButton* close_ = nullptr;
  QCheckBox* suppressRedraws_ = nullptr;
  QTimer startTimer_;
  QTimer stepTimer_;

  uint8_t flags_ = 0;
  int32_t current_ = -1;
  bool retry_ = false;
  int32_t openTries_ = 0;
  std::string errorText_;
  int32_t plotsDone_ = 0;
  int32_t failedDrawings_ = 0;
  std::string drawingPath_;
  std::string viewSuffix_;
  std::string plotName_;
  bool prepare_ = false;
  bool startedWithDrawing_ = false;
  lgl_addr savedView_{-1, 0};
  bool viewChanged_ = false;
  bool finished_ = false;
  bool quiet_ = false;
  std::vector<std::string> systemLines_;
  std::vector<lgl_addr> layerFileLayers_;
  ValueRequest viewRequest_{};
  // Per drawing.
  bool dateTimeStamp_ = false;
  bool projectOpened_ = false;
  int32_t outputMode_ = 0;
  bool nameSuffixOn_ = true;
  int32_t macroKey_ = 0;
  int32_t printerIndex_ = -1;
  std::string printerName_, bin_, penTable_, outputFolder_;
};

// The one run window, made on first use.
TBatchPlotRun& BatchPlotRun();
// True while a run exists and runs (never makes the window).
bool BatchPlotRunning();

// The sheet number of the active drawing's layout sheet whose display name
// equals name without regard to case.
bool FindSheetByName(const std::string& name, int32_t& number);

// File > Batch plot and the plotter's F2: the setup dialog, then the run
// when it closes with its Plot result.
void MenuBatchPlot();

// Binds menu 603 and the batch sources; called with the plotting hooks.
void RegisterBatchPlotting();

}  // namespace krvn

// What one batch run plots, in the three forms it reaches the run: a plain
// session file (a list of drawings), a project plot file (a command line per
// drawing whose option words override printer, bin, pen table, output
// folder, views and display settings, with operating-system command lines
// between drawings), and the selection each drawing keeps in its header
// attributes "KV-BATCHP000" onwards. The option words become the commands of
// the run's list (BatchCommandList), which the run window executes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace krvn {

// Messages of the session files.
inline constexpr int32_t kMsgBatchBadHeader = 2888;
inline constexpr int32_t kMsgBatchSessionHeader = 2889;
inline constexpr int32_t kMsgBatchLogFileName = 2890;
inline constexpr int32_t kMsgBatchSessionExt = 2895;
inline constexpr int32_t kMsgBatchFilterText = 2896;
inline constexpr int32_t kMsgBatchFilterAll = 2897;
inline constexpr const char* kProjectPlotHeader = "VAVARO Project Plot File Version 1.0";
inline constexpr const char* kProjectOptionsFile = "VAVARO.OPT";
inline constexpr const char* kBatchStatePrefix = "KV-BATCHP";

// The commands of a run, in the order of their captions.
enum class BatchCmd : uint8_t {
  OpenDrawing,
  PreparePlot,
  UseCurrentView,
  SelectSheet,
  AddLayerFile,
  SelectNamedView,
  SelectView,
  Select3DView,
  Plot,
  CloseDrawing,
  EndOfRun,
  BeginDOSCommands,
  DOSCommand,
  EndDOSCommands,
  SetPlotToFile,
  SetPlotToPLTFile,
  SetPlotToPDFFile,
  SetPenWidth,
  SetOvershoot,
  ShowLineWeight,
  ShowHatch,
  DateTimeStamp,
  Pause,
  KeyboardMacro,
  LoadPenTable,
  SetPrinter,
  SetPrinterBin,
  SetOutputFolder,
  GetViewsToPlot,
};

// The command's caption as the list shows it (the project form of
// OpenDrawing between underscores).
std::string BatchCmdCaption(BatchCmd cmd, bool projectForm);
// The command's word as tests and logs of the program spell it.
const char* BatchCmdName(BatchCmd cmd);

// One row of the run's list: the command, its argument and, once run, its
// result text and outcome image (0 done, 1 error, 2 stopped; -1 not run).
struct BatchRow {
  BatchCmd cmd = BatchCmd::EndOfRun;
  bool projectForm = false;
  std::string argument;
  std::string result;
  int32_t image = -1;
};

// The run's list. Commands are appended, or inserted after the row being
// run while its stored selection is expanded; every Plot added counts as a
// planned plot.
class BatchCommandList {
 public:
  void Clear();
  void Add(BatchCmd cmd, const std::string& argument = std::string(), bool projectForm = false);
  // New commands go in at index (moving on with each) until AppendMode.
  void InsertMode(int32_t index);
  void AppendMode();
  std::vector<BatchRow>& Rows() { return rows_; }
  const std::vector<BatchRow>& Rows() const { return rows_; }
  int32_t PlannedPlots() const { return planned_; }
  void SetPlannedPlots(int32_t n) { planned_ = n; }

 private:
  std::vector<BatchRow> rows_;
  int32_t planned_ = 0;
  bool append_ = true;
  int32_t insertAt_ = 0;
};

// The overrides of one drawing of a list.
class TBPFileOverrides {
 public:
  TBPFileOverrides();
  // 1 from a plain list or added by hand, 2 from a project plot file.
  int32_t kind = 1;
  std::string drawingFile;
  // Each a prefix character and text: "*" and an option word, or "_" and
  // an operating-system command line.
  std::vector<std::string> lines;
  std::string printer;
  int32_t lastPlotItem = -1;
  int32_t firstPlotItem = -1;
  bool systemCommandsAllowed = false;

  void AddLine(char prefix, const std::string& text);
  bool HasPlotItem() const { return firstPlotItem >= 0; }
  bool HasLines() const { return !lines.empty(); }
};

// The batch selection of one drawing.
struct batchstates {
  // Bit 0 the current view; bits 2 to 11 the 2D views 1 to 10.
  int32_t flags = 0;
  // "3DV-" + saved view name or "Sheet-" + sheet name.
  std::vector<std::string> items;
  std::vector<std::string> layerFiles;
};

// A selection built while the setup dialog walks its tree.
struct logplotsvar {
  batchstates states;
  int32_t count2d = 0;
};

// The words of a project line: blanks outside double quotes separate them,
// the quotes go, every word is upper-cased; an unclosed quote runs to the
// end of the line.
std::vector<std::string> SplitBatchWords(const std::string& line);
// The plot command word (INI "BatchPlot"/"VAVAROCommand").
std::string BatchPlotCommandWord();
// Which header a session file's first line is: 1 plain, 2 project, 0 none.
int32_t SessionFileKind(const std::string& firstLine);

// One line after the header. True when it named a drawing: the caller adds
// a node for drawingFile holding current (which may have become a new
// record).
bool ParseSessionLine(int32_t kind, const std::string& line, std::string& drawingFile,
                      std::shared_ptr<TBPFileOverrides>& current);

// The run commands of a project record's lines (nothing for kind 1).
void AppendOverrideCommands(const TBPFileOverrides& record, BatchCommandList& list);

// "KV-BATCHP" and n in three digits.
std::string BatchStateName(int32_t n);
void LoadBatchStates(batchstates& states);
void SaveBatchStates(const batchstates& states);
// The items of the active drawing that a run can plot, prefixed "2DV-",
// "3DV-" or "Sheet-".
std::vector<std::string> ListPlotItems();

}  // namespace krvn

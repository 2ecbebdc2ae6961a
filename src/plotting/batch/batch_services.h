// The services of the batch run that stand on their own: the run's log
// file, finding an installed printer by the leading words of its name,
// running a file of operating-system command lines without waiting for it,
// and the command state of menu 603, which loads a layer file into a new
// layer "BATCHPLT" for the drawing being plotted. The printer's bins are
// listed and chosen by plotting/setup/printer_bins.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "plotting/batch/batch_session.h"

namespace krvn {

inline constexpr int32_t kMenuBatchLayerFile = 603;
inline constexpr int32_t kMsgBatchLogFirstLine = 2905;
inline constexpr const char* kBatchLayerName = "BATCHPLT";
inline constexpr const char* kBatchCommandFilePrefix = "BPL";

// The log of a run: the plot files folder and the setup's log file name.
class TBatchLog {
 public:
  ~TBatchLog() { Close(); }
  // Opens for appending, else creates; false leaves logging off.
  bool Open();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  void WriteLine(const std::string& text);
  // The text, a blank and the date and time ("M/DD/YYYY  H:MM AM").
  void WriteStamped(const std::string& text);
  // The row's caption, then two blanks and each further column it has.
  void LogRow(const std::string& caption, const std::string& argument, const std::string& result);
  // The program path of the log file.
  static std::string FileName();

 private:
  std::FILE* file_ = nullptr;
};

// The one log of the program.
TBatchLog& BatchLog();

// "M/DD/YYYY  H:MM AM" of the local time given (seconds since the epoch).
std::string BatchLogStamp(int64_t when);

// The index of the first installed printer whose upper-case name with a
// trailing blank begins with the upper-case, right-trimmed name and a
// blank; -1 when none.
int32_t PrinterIndexByName(const std::string& name);

// Writes the lines to a new "BPL" shell file in the temporary folder and
// starts it without waiting; with deleteAfter its last line removes it.
// True when it started or there was nothing to run. startedFile receives
// the file's program path (empty when none was made).
bool RunCommandFile(const std::vector<std::string>& lines, bool deleteAfter, std::string* startedFile = nullptr);

// The hand-over of the run's AddLayerFile to menu 603.
struct BatchLayerFileRequest {
  uint8_t requested = 0;
  std::string fileName;
  lgl_addr layer{-1, 0};
};
BatchLayerFileRequest& BatchLayerFile();

// The error texts of the layer-file state's result codes ("" for 0).
std::string BatchLayerFileError(int32_t code);

void RegisterBatchLayerFileState();

}  // namespace krvn

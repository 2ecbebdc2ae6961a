// The plug-ins' numbered message file and the status lines of a run: each
// line goes to the program's message line, the standard output and the
// run's log, which becomes a log file when the run fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skp {

struct SkpMessage {
  int32_t number = -1;
  std::string text;
  std::string extra;  // read and carried, never shown
};

// Message N is line N of the file (counting from 0), whatever number the
// line carries. Throws std::invalid_argument or std::out_of_range (the
// standard library's texts) for a line whose part before the first bar is
// not a decimal int32.
SkpMessage ParseMessageLine(const std::string& line);
std::vector<SkpMessage>& MessageTable();
// Entry N when the table holds it, else number -1 and the default text.
SkpMessage LookupMessage(const std::string& defaultText, int32_t n);

// A text for the program: whole up to 254 characters, "INVALID" from 255 on
// (with a line on the standard output).
std::string CopyToShortString(const std::string& text);
void CopyToShortString(const std::string& text, char (&out)[255]);

// The state of one run's status lines.
struct StatusLog {
  std::string logText;
  bool failed = false;
  SkpMessage* current = nullptr;  // the run's current message
  std::string logFileName = "SketchUp/Import-Export/Import Log.txt";
  // The date line, the closing request and the log-file failure: their
  // message numbers and the closing request's default (the importer's
  // unless a plug-in sets its own).
  int32_t dateMessage = 73;
  int32_t closingMessage = 74;
  std::string closingDefault =
      "Please send the SketchUp file which fails to import along with this log file to "
      "support@korvane.example for troubleshooting.";
  int32_t logFailedMessage = 75;
  // The message line gets a zero-terminated copy of at most 255 characters
  // instead of the short-string copy ("INVALID" from 255 characters on).
  bool cutForMessageLine = false;
};

// The program's folder 30, with its separator.
std::string InstallFolder();
// A path in the program's form as the system names it: separators turned,
// a drive letter dropped, existing components found without regard to case.
std::string ProgramPathToNative(std::string path);
// Shows, echoes and logs the line; a failed run also writes the log file.
void WriteLog(StatusLog& log, const std::string& text);
// Reads the file once per load: a missing file leaves the table empty so
// that the next run tries again. Exceptions of bad lines pass on.
void ReadMessageFile(StatusLog& log, const std::string& relativePath);

}  // namespace skp

#include "macro/builtins/program_runs.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include "core/key_queue.h"
#include "database/export_registry.h"
#include "database/export_form.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

// How often the wait looks at the break keys and lets the window repaint.
constexpr int kRunPollMs = 50;

// A program named without a folder is looked up as the system looks it up.
std::string ProgramPath(const std::string& program) {
  if (program.find_first_of("\\/") == std::string::npos) return program;
  return platform::ToNativePath(program);
}

// The program of a command line in the program's path form becomes a
// native path; the arguments are passed as they are.
bool SplitProgramLine(const std::string& commandLine, QString& program, QStringList& arguments) {
  arguments = QProcess::splitCommand(platform::Cp1252ToQString(commandLine));
  if (arguments.isEmpty()) return false;
  const std::string first = platform::QStringToCp1252(arguments.takeFirst());
  program = platform::Cp1252ToQString(ProgramPath(first));
  return !program.isEmpty();
}

int32_t ExecProgC(const char* folder, const char* program, const char* arguments, int32_t* result) {
  int32_t r = StartProgram(api::CIn(folder), api::CIn(program), api::CIn(arguments)) ? 1 : 0;
  if (result) *result = r;
  return r;
}

int32_t WinExecAndWait32C(const char* commandLine, int32_t /*show*/) {
  return RunProgramAndWait(api::CIn(commandLine));
}

}  // namespace

bool StartProgram(const std::string& folder, const std::string& program, const std::string& arguments) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += program;
  if (program.empty()) return false;
  const QString native = platform::Cp1252ToQString(ProgramPath(path));
  const QStringList args = QProcess::splitCommand(platform::Cp1252ToQString(arguments));
  return QProcess::startDetached(native, args);
}

int32_t RunProgramAndWait(const std::string& commandLine) {
  QString program;
  QStringList arguments;
  if (!SplitProgramLine(commandLine, program, arguments)) return -1;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(-1)) return -1;
  process.closeWriteChannel();
  // The program has no time limit; meanwhile the window repaints and the
  // break keys are noted (the answer stays the program's own).
  while (!process.waitForFinished(kRunPollMs)) {
    if (process.state() == QProcess::NotRunning) break;
    brkpoll();
  }
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

int32_t ExecProg(const uint8_t* folder, const uint8_t* program, const uint8_t* arguments, int32_t& result) {
  result = StartProgram(api::ShortIn(folder), api::ShortIn(program), api::ShortIn(arguments)) ? 1 : 0;
  return result;
}

int32_t WinExecAndWait(const uint8_t* commandLine, int32_t /*show*/) {
  return RunProgramAndWait(api::ShortIn(commandLine));
}

void RegisterProgramRunExports() {
  KRVN_REGISTER_EXPORT_FORM("ExecProg", &ExecProg,
                            "int32_t ExecProg(const uint8_t* folder, const uint8_t* program, const uint8_t* arguments, "
                            "int32_t& result)");
  KRVN_REGISTER_EXPORT_FORM("WinExecAndWait", &WinExecAndWait,
                            "int32_t WinExecAndWait(const uint8_t* commandLine, int32_t show)");
  KRVN_REGISTER_EXPORT_FORM("ExecProg_C", &ExecProgC,
                            "int32_t ExecProg_C(const char* folder, const char* program, const char* arguments, "
                            "int32_t* result)");
  KRVN_REGISTER_EXPORT_FORM("WinExecAndWait32_C", &WinExecAndWait32C,
                            "int32_t WinExecAndWait32_C(const char* commandLine, int32_t show)");
}

}  // namespace krvn

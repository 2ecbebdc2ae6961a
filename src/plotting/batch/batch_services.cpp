#include "plotting/batch/batch_services.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <cerrno>
#include <ctime>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/layers.h"
#include "layers_symbols/layer_delete.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/batch/batch_run.h"

namespace krvn {

namespace {

void ResetBatchServices() {
  BatchLog().Close();
  BatchLayerFile() = BatchLayerFileRequest();
}
KRVN_GLOBAL_RESET(&ResetBatchServices);

// The record of menu 603: whether it works, and the request it hands the
// layer-file state.
struct BatchLayerFileState {
  uint8_t active;
  LayerFileRequest request;
};
static_assert(std::is_trivially_copyable_v<BatchLayerFileState>);

int32_t BatchLayerFileStateProc(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(BatchLayerFileState);
    return kResultDone;
  }
  auto& s = *static_cast<BatchLayerFileState*>(*record);
  BatchLayerFileRequest& r = BatchLayerFile();
  if (action == kActionEnter) {
    s.active = BatchPlotRunning() && r.requested == 1 ? 1 : 0;
    if (!s.active) return kResultDone;
    LyrRecord layer;
    if (lyr_new(layer) != 0) {
      s.active = 0;
      return kResultDone;
    }
    SetLyrName(layer, kBatchLayerName);
    lyr_put(layer);
    const lgl_addr made = layer.addr;
    r.layer = made;
    int32_t next = 0;
    const uint8_t draw = BatchPlotRun().SkipRedraws() ? 0 : 1;
    callMenu578(made, r.fileName, 1, draw, &s.request, &next);
    return next;
  }
  if (action == kActionContinue && s.active) {
    const int32_t code = s.request.result;
    const std::string error = BatchLayerFileError(code);
    if (!error.empty()) BatchPlotRun().SetErrorText(error);
    if (!BatchPlotRun().ErrorText().empty() && !isnil(r.layer)) {
      lgl_addr doomed = r.layer;
      lyr_delete(doomed);
      r.layer = NilAddr();
    }
  }
  s.active = 0;
  return kResultDone;
}

}  // namespace

// ---- the log ----

TBatchLog& BatchLog() {
  static TBatchLog log;
  return log;
}

std::string TBatchLog::FileName() {
  return GetPathFolder(PATH_OUTPUT, true) + msg_get(kMsgBatchLogFileName);
}

bool TBatchLog::Open() {
  Close();
  const std::string native = platform::ToNativePath(FileName());
  file_ = std::fopen(native.c_str(), "ab");
  if (!file_) file_ = std::fopen(native.c_str(), "wb");
  if (file_) WriteLine(msg_get(kMsgBatchLogFirstLine));
  return file_ != nullptr;
}

void TBatchLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void TBatchLog::WriteLine(const std::string& text) {
  if (!file_) return;
  // A log that cannot be written is given up: the run goes on without it.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputs("\r\n", file_) < 0 ||
      std::fflush(file_) != 0)
    Close();
}

void TBatchLog::WriteStamped(const std::string& text) { WriteLine(text + " " + BatchLogStamp(std::time(nullptr))); }

void TBatchLog::LogRow(const std::string& caption, const std::string& argument, const std::string& result) {
  std::string line = caption;
  line += "  " + argument;
  line += "  " + result;
  WriteLine(line);
}

std::string BatchLogStamp(int64_t when) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&t, &local);
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%d/%02d/%04d  %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

// ---- printers ----

int32_t PrinterIndexByName(const std::string& name) {
  std::string wanted = AnsiUpperCase(name);
  while (!wanted.empty() && static_cast<unsigned char>(wanted.back()) <= ' ') wanted.pop_back();
  if (wanted.empty()) return -1;
  wanted += ' ';
  const std::vector<std::string>& printers = platform::PrinterList();
  for (size_t i = 0; i < printers.size(); ++i)
    if ((AnsiUpperCase(printers[i]) + " ").rfind(wanted, 0) == 0) return static_cast<int32_t>(i);
  return -1;
}

// ---- system commands ----

bool RunCommandFile(const std::vector<std::string>& lines, bool deleteAfter, std::string* startedFile) {
  if (startedFile) startedFile->clear();
  if (lines.empty()) return true;
  const std::string folder = GetPathFolder(PATH_TEMP, true);
  std::string file;
  for (int32_t n = 0; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%04X.SH", kBatchCommandFilePrefix,
                  static_cast<unsigned>((std::time(nullptr) + n * 7919) & 0xFFFF));
    if (!platform::PathExists(folder + name)) {
      file = folder + name;
      break;
    }
  }
  if (file.empty()) return false;
  std::string text = "#!/bin/sh\n";
  for (const std::string& line : lines) text += line + "\n";
  if (deleteAfter) text += "rm -f -- \"$0\"\n";
  if (platform::WriteWholeFile(file, text) != 0) return false;
  const QString native = QString::fromStdString(platform::ToNativePath(file));
  if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {native})) {
    platform::DeleteFile(file);
    return false;
  }
  if (startedFile) *startedFile = file;
  return true;
}

// ---- the layer file of a run ----

BatchLayerFileRequest& BatchLayerFile() {
  static BatchLayerFileRequest request;
  return request;
}

std::string BatchLayerFileError(int32_t code) {
  switch (code) {
    case 0: return {};
    case -98: return "Target Layer is Locked";
    case -5: return "Layer File Invalid format";
    case 2: return "Layer File Not Found";
    default: return "Unknown Error loading layer file";
  }
}

void RegisterBatchLayerFileState() { RegisterStateProc(kMenuBatchLayerFile, &BatchLayerFileStateProc); }

}  // namespace krvn

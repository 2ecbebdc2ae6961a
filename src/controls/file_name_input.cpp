#include "controls/file_name_input.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "commands/entity_highlight.h"
#include "controls/file_select_dialogs.h"
#include "controls/preview_open_dialog.h"
#include "core/path_parts.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/drawing_context.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

struct InputGlobals {
  FileDialogRunner runner;
};
InputGlobals g_in;

void ResetFileNameInput() { g_in = InputGlobals{}; }
KRVN_GLOBAL_RESET(&ResetFileNameInput);

// The state's own record: its stage, 1 while the input runs.
struct FileNameStateRecord {
  int32_t Stage;
};

// Cuts to the capacity; true when something was cut.
bool CutTo(std::string& s, int32_t capacity) {
  const size_t n = static_cast<size_t>(std::clamp<int32_t>(capacity, 0, kShortMax));
  if (s.size() <= n) return false;
  s.resize(n);
  return true;
}

std::string Lower(std::string s) { return AnsiLowerCase(s); }

std::string ExtensionOf(const std::string& name) {
  const size_t folder = FolderOf(name).size();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot < folder ? std::string() : name.substr(dot);
}

bool IsDrawingKindExt(const std::string& ext) {
  const std::string dotted = "." + ext;
  for (int32_t n : {4145, 15, 2853})
    if (SameTextIgnoringCase(dotted, msg_get(n))) return true;
  return SameTextIgnoringCase(dotted, ".o2c") || SameTextIgnoringCase(dotted, ".aco");
}

FileDialogKind ChooseDialog(const std::string& ext) {
  if (FileDialogMode() != 1) return FileDialogKind::Save;
  const bool old = Read_Ini_Bool("General", "Old File Dialogs", false);
  const bool preview = IsDrawingKindExt(ext);
  if (old) return preview ? FileDialogKind::OldPreviewOpen : FileDialogKind::OldFileSelectOpen;
  return preview ? FileDialogKind::PreviewOpen : FileDialogKind::FileSelectOpen;
}


// The program's dialogs: the preview dialog (newer or older form) for
// drawings and scenes, the file-select dialog for the rest, Qt's own save
// dialog for saves. The preview dialog sets its own DPI awareness.
bool RunProgramDialog(const FileDialogQuestion& q, std::string& chosen, int32_t& filterIndex) {
  const int32_t progress = CommandProgressState();
  SetCommandProgressState(3);
  const bool preview = q.kind == FileDialogKind::PreviewOpen || q.kind == FileDialogKind::OldPreviewOpen;
  const bool systemAware = q.kind == FileDialogKind::FileSelectOpen || q.kind == FileDialogKind::Save;
  const int32_t dpi = systemAware ? DpiSetAwareness(1) : 0;
  std::unique_ptr<QFileDialog> dialog;
  if (q.kind == FileDialogKind::Save) {
    dialog = std::make_unique<QFileDialog>();
    SetStandardFileDialogOptions(*dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  } else if (preview) {
    dialog = std::make_unique<TPreviewOpenDialog>(nullptr, q.kind == FileDialogKind::OldPreviewOpen);
  } else {
    dialog = std::make_unique<TFileSelectOpenDialog>(nullptr, q.kind == FileDialogKind::OldFileSelectOpen);
  }
  dialog->setWindowTitle(platform::Cp1252ToQString(q.title));
  dialog->setDefaultSuffix(platform::Cp1252ToQString(q.defaultExt));
  const QStringList filters = NameFilters(q.filter);
  dialog->setNameFilters(filters);
  if (q.filterIndex >= 1 && q.filterIndex <= filters.size()) dialog->selectNameFilter(filters[q.filterIndex - 1]);
  if (!q.folder.empty()) dialog->setDirectory(QString::fromStdString(platform::ToNativePath(q.folder)));
  dialog->selectFile(platform::Cp1252ToQString(q.fileName));
  const bool ok = preview ? static_cast<TPreviewOpenDialog*>(dialog.get())->Execute()
                          : dialog->exec() == QDialog::Accepted;
  if (ok) {
    chosen = CurrentDialogFile(*dialog);
    filterIndex = static_cast<int32_t>(filters.indexOf(dialog->selectedNameFilter())) + 1;
  }
  dialog.reset();
  if (systemAware) DpiSetAwareness(dpi);
  SetCommandProgressState(progress);
  return ok && !chosen.empty();
}

void DialogInput(FileNameInput& io, const std::string& ext, const std::string& filter) {
  do {
    io.cut = false;
    std::string title;
    if (io.titleMessage != 0) title = msg_get(io.titleMessage);
    else getmsgline(title);
    std::string offered = FileNameOf(io.name);
    CutTo(offered, io.capacity);
    offered = ChangeFileExt(offered, "");
    io.resultKind = 2;
    io.keyCode = kKeyExit;
    // Drawing previews borrow the program's drawing state: the active
    // drawing's copy of it goes back once the dialog is gone.
    TMDIVars drawState;
    const bool keepState = Shell().HasActiveDrawing();
    if (keepState) SaveContext(drawState);
    const FileDialogQuestion q{ChooseDialog(ext), ext, title, filter, 1, io.folder, offered};
    std::string chosen;
    int32_t index = 1;
    const bool ok = g_in.runner ? g_in.runner(q, chosen, index) : RunProgramDialog(q, chosen, index);
    if (keepState) RestoreContext(drawState);
    if (!ok) chosen.clear();
    else io.filterIndex = index;
    if (chosen.empty()) break;
    io.resultKind = 0;
    io.done = true;
    if (!io.keepExtension) chosen = ChangeFileExt(chosen, "");
    io.fullPath = chosen;
    io.cut = CutTo(io.fullPath, io.capacity);
    io.folder = FolderOf(chosen);
    CutTo(io.folder, kShortMax);
    io.name = ChangeFileExt(FileNameOf(chosen), "");
    CutTo(io.name, io.capacity);
    if (io.cut)
      platform::ShowMessageDialog(msg_get(kMsgNameTooLong1) + std::to_string(io.capacity) + msg_get(kMsgNameTooLong2),
                                  platform::kMtError, platform::kMbOK);
  } while (io.cut);
  SetFileDialogMode(0);
}

void MacroInput(FileNameInput& io, const std::string& ext) {
  std::string typed;
  while (keyqueue_haskeys()) {
    const int32_t key = keyqueue_get();
    if (key == kKeyExit) {
      io.resultKind = 2;
      io.keyCode = kKeyExit;
      return;
    }
    typed += static_cast<char>(key);
    if (key == 13) break;
  }
  typed = TrimBlanks(typed);
  if (io.keepExtension) {
    const bool keepOwn = !ext.empty() && SameTextIgnoringCase(ExtensionOf(typed), msg_get(4616)) &&
                         Lower(msg_get(1153)).find(ext) != std::string::npos;
    if (!keepOwn) typed = ChangeFileExt(typed, "." + ext);
  } else {
    typed = ChangeFileExt(typed, "");
  }
  const bool absolute = (typed.size() >= 3 && typed.compare(1, 2, ":\\") == 0) || typed.rfind("\\\\", 0) == 0;
  if (absolute) {
    io.fullPath = typed;
    io.cut = CutTo(io.fullPath, io.capacity);
    io.name = FileNameOf(typed);
    CutTo(io.name, io.capacity);
  } else {
    io.name = typed;
    CutTo(io.name, io.capacity);
    // A name with a folder part is below the program folder, a bare one in
    // the request's folder.
    const std::string base = typed.find('\\') != std::string::npos ? GetPathFolder(INSTALL_DIR, false) : io.folder;
    io.fullPath = base + typed;
    io.cut = CutTo(io.fullPath, std::min<int32_t>(io.capacity, 254));
  }
  io.resultKind = 0;
  io.done = true;
}

// The fixed part of a request; menu 504's filters follow it, as many as
// its count names, so a caller's record ends after the last of them.
template <typename Request>
Request ReadRequest(const void* args, size_t fixed = sizeof(Request)) {
  Request r{};
  std::memcpy(&r, args, fixed);
  return r;
}

template <typename T>
void Put(void* args, size_t offset, T value) {
  std::memcpy(static_cast<uint8_t*>(args) + offset, &value, sizeof value);
}

// Only the answer fields are written back: the rest of the caller's record
// is the caller's.
template <typename Request>
void WriteResults(void* args, const Request& r, const FileNameInput& io) {
  Put<uint8_t>(args, offsetof(Request, Cut), io.cut ? 1 : 0);
  Put<uint8_t>(args, offsetof(Request, ResultKind), io.resultKind);
  Put<int32_t>(args, offsetof(Request, KeyCode), io.keyCode);
  Put<int32_t>(args, offsetof(Request, FilterIndex), io.filterIndex);
  if (io.resultKind == 0) {
    if (char* name = r.Name) WriteShortString(name, io.name);
    if (char* path = r.FullPath) WriteShortString(path, io.fullPath);
  }
}

// The common frame of both states: the size query, and the stage around
// the input that runs at once on entering.
template <typename Run>
int32_t RunState(uint8_t action, void** record, Run&& run) {
  if (action == kActionSize) {
    MState().local_size = sizeof(FileNameStateRecord);
    return kResultAgain;
  }
  if (action != kActionEnter) return kResultDone;
  auto* r = static_cast<FileNameStateRecord*>(*record);
  r->Stage = 1;
  run();
  r->Stage = 0;
  return kResultDone;
}

}  // namespace

std::string ReadShortString(const char* s) {
  if (!s) return {};
  return std::string(s + 1, static_cast<uint8_t>(s[0]));
}

void WriteShortString(char* s, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kShortMax);
  s[0] = static_cast<char>(n);
  std::memcpy(s + 1, text.data(), n);
}

void SetFileDialogRunner(FileDialogRunner runner) { g_in.runner = std::move(runner); }
bool AskFileDialog(const FileDialogQuestion& q, std::string& chosen, int32_t& filterIndex) {
  return g_in.runner ? g_in.runner(q, chosen, filterIndex) : RunProgramDialog(q, chosen, filterIndex);
}

QStringList NameFilters(const std::string& filter) {
  QStringList parts = platform::Cp1252ToQString(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out;
}

std::string FilterDefaultExt(const std::string& filter) {
  const size_t bar = filter.find('|');
  if (bar == std::string::npos) return {};
  const size_t dot = filter.find('.', bar + 1);
  if (dot == std::string::npos) return {};
  const size_t end = filter.find_first_of(";|", dot + 1);
  std::string ext = filter.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
  if (ext.size() > 3) ext.resize(3);
  return TrimBlanks(ext);
}

void GetFileNameInput(FileNameInput& io) {
  io.cut = false;
  io.done = false;
  io.filterIndex = 1;
  const std::string spec = TrimBlanks(io.spec);
  std::string ext, filter;
  if (!spec.empty() && spec[0] == '.') {
    ext = spec.substr(1, 3);
    filter = "*" + spec + "|*" + spec;
  } else {
    ext = FilterDefaultExt(spec);
    filter = spec;
  }
  ext = Lower(ext);
  uint8_t comment = 0;
  keyqueue_showcomment(comment);
  if (comment || keyqueue_empty()) DialogInput(io, ext, filter);
  else MacroInput(io, ext);
  keyqueue_endcomment(comment);
}

int32_t FileNameInputState(int32_t, uint8_t action, void** record, void** args) {
  return RunState(action, record, [&] {
    if (!*args) return;
    const auto req = ReadRequest<FileNameSpecRequest>(*args);
    FileNameInput io;
    io.spec = ReadShortString(reinterpret_cast<const char*>(req.Spec));
    io.titleMessage = req.TitleMessage;
    char* folder = req.Folder;
    io.folder = ReadShortString(folder);
    io.name = ReadShortString(req.Name);
    io.capacity = req.Capacity;
    io.keepExtension = req.KeepExtension != 0;
    GetFileNameInput(io);
    if (folder && io.resultKind == 0) WriteShortString(folder, io.folder);
    WriteResults(*args, req, io);
  });
}

int32_t FileNameMessagesInputState(int32_t, uint8_t action, void** record, void** args) {
  return RunState(action, record, [&] {
    if (!*args) return;
    const auto req = ReadRequest<FileNameRequest>(*args, offsetof(FileNameRequest, Filters));
    FileNameInput io;
    const int32_t entry = req.FolderEntry;
    if (entry >= 0) io.folder = GetPathFolder(entry, true);
    const int32_t stored = req.FilterCount;
    const int32_t count = std::clamp<int32_t>(stored, 0, kMaxFilterMessages);
    const auto* filters = static_cast<const uint8_t*>(*args) + offsetof(FileNameRequest, Filters);
    for (int32_t i = 0; i < count; ++i) {
      int32_t filter = 0;
      std::memcpy(&filter, filters + sizeof(int32_t) * static_cast<size_t>(i), sizeof filter);
      strappend(io.spec, kShortMax, msg_get(filter));
    }
    io.titleMessage = req.TitleMessage;
    io.name = ReadShortString(req.Name);
    io.capacity = req.Capacity;
    io.keepExtension = req.KeepExtension != 0;
    // Later: a paused keyboard macro keeps its pause key out of the name.
    GetFileNameInput(io);
    if (io.done && entry >= 0 && io.fullPath.size() <= static_cast<size_t>(kShortMax))
      SetPathFolder(io.fullPath, entry, false);
    WriteResults(*args, req, io);
  });
}

void RegisterDialogStates() {
  RegisterHighlightExports();
  RegisterStateProc(kMenuFileNameInputMessages, &FileNameMessagesInputState);
  RegisterStateProc(kMenuFileNameInput, &FileNameInputState);
}

}  // namespace krvn

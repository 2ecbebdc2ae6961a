#include "shell/file_handoff.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>

#include "commands/dialog_commands.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "shell/drawform.h"
#include "shell/symbol_file_edit.h"
#include "shell/drawing_windows.h"
#include "files/exchange_services.h"
#include "commands/key_input.h"
#include "shell/main_window.h"

namespace krvn {

namespace {

FileHandoffTargets g_none;

struct HandoffState {
  FileHandoffTargets* targets = &g_none;
  std::vector<std::string> pending;
};
HandoffState g_handoff;

void ResetFileHandoff() { g_handoff = HandoffState{}; }
KRVN_GLOBAL_RESET(&ResetFileHandoff);

FileHandoffTargets& Targets() { return *g_handoff.targets; }

std::string ExtOf(const std::string& file) {
  const size_t folder = FolderOf(file).size();
  const size_t dot = file.rfind('.');
  return dot == std::string::npos || dot < folder ? std::string() : file.substr(dot);
}

// The extension equals the text of one of the messages; an empty message
// matches nothing, so a file without extension never counts as one.
bool IsMessageExt(const std::string& ext, std::initializer_list<int32_t> messages, bool addPoint) {
  for (int32_t n : messages) {
    const std::string text = msg_get(n);
    if (!text.empty() && SameTextIgnoringCase(ext, addPoint ? "." + text : text)) return true;
  }
  return false;
}

bool IsDrawingExt(const std::string& ext) { return !ext.empty() && IsAecFileExt(ext, true); }

std::string CanonicalNative(const std::string& programPath) {
  return QFileInfo(QString::fromStdString(platform::ToNativePath(programPath))).canonicalFilePath().toStdString();
}

// The forwarded names, from the head, until none is left.
void WorkOffPending() {
  auto& pending = g_handoff.pending;
  while (!pending.empty()) {
    const std::string item = pending.front();
    if (platform::FileExists(item)) {
      Targets().OpenIfExists(item, true, false);
    } else {
      // A name without a file becomes a new drawing of that name.
      const std::string templateFile =
          GetPathFolder(PATH_DEFAULT_DWG, false) + Read_Ini_String("General", "DEFAULT_DRAWING_NAME");
      Targets().OpenDrawing(item, templateFile, true, Read_Ini_Bool("General", "USE_DFLT_DWG", false));
    }
    pending.erase(pending.begin());
  }
}

void TempCopyReceived(const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return;
  const std::string name = text.substr(0, eq), path = text.substr(eq + 1);
  // A copy named as a symbol file is a symbol opened for editing: its window
  // saves the symbol, not a drawing.
  const bool symbol = IsMessageExt(ExtOf(name), {4145}, false);
  if (!name.empty() && !path.empty() && platform::FileExists(path) &&
      Targets().OpenDrawingWindow(path, name, false, !symbol))
    DispatchKey(kKeyTempCopyOpened);
  // The copy is gone once the attempt is over, but only a copy in the
  // program's temporary folder: the text may come from another process, and
  // no other file is the hand-over's to delete.
  if (!path.empty() && IsInTempFolder(path)) platform::DeleteFile(path);
}

}  // namespace

void SetFileHandoffTargets(FileHandoffTargets* targets) { g_handoff.targets = targets ? targets : &g_none; }

namespace {

// The drawing's extents are taken again after an import.
constexpr int32_t kKeyImportedExtents = 6500;

class DrawingWindowTargets final : public FileHandoffTargets {
 public:
  bool DrawingWindowActive() override { return ActiveDrawingWindow() != nullptr; }
  bool OpenIfExists(const std::string& file, bool reportMissing, bool /*windowFlag*/) override {
    return krvn::OpenIfExists(file, reportMissing);
  }
  bool OpenDrawing(const std::string& file, const std::string& templateFile, bool create,
                   bool useTemplate) override {
    krvn::OpenDrawing(file, templateFile, create, useTemplate);
    return FindDrawingWindow(file) != nullptr;
  }
  bool OpenDrawingWindow(const std::string& source, const std::string& name, bool isNew, bool isDrawing) override {
    return krvn::OpenDrawingWindow(source, name, isNew, isDrawing);
  }
  void ImportDxfDwg(const std::string& file) override { Exchange().ImportFile(file); }
  // The symbol named like the file, brought in from it when the drawing
  // lacks it, opened in a window of its own.
  void EditSymbolFile(const std::string& file) override {
    EditSymbolOfFile(ChangeFileExt(FileNameOf(file), ""), file);
  }
  // The drawing import of the file-crunch window, on the dropped drawing.
  void OpenFileCrunch(const std::string& file) override {
    {
      TfFileCrunch crunch(MainWindow());
      crunch.ImportDrawing(file);
    }
    if (ActiveDrawingWindow()) DispatchKey(kKeyImportedExtents);
  }
  // The command takes the name as its pending text, a short string: a
  // longer name could only reach it cut, naming another file.
  void RunDialogCommand(int32_t n, const std::string& file, bool withInsertion) override {
    if (file.size() > static_cast<size_t>(kShortMax)) return;
    if (withInsertion)
      menu_cmd_run_text_pt(n, file, pending_point);
    else
      menu_cmd_run_text(n, file);
  }
};

DrawingWindowTargets g_drawingWindowTargets;

}  // namespace

void InstallFileHandoffTargets() { SetFileHandoffTargets(&g_drawingWindowTargets); }

std::string NormalisePath(const std::string& text) {
  const std::string native = CanonicalNative(text);
  return native.empty() ? text : platform::FromNativePath(native);
}

bool IsInTempFolder(const std::string& file) {
  const std::string canonical = CanonicalNative(file);
  const std::string temp = CanonicalNative(GetPathFolder(PATH_TEMP, false));
  if (canonical.empty() || temp.empty() || !QFileInfo(QString::fromStdString(canonical)).isFile()) return false;
  return QFileInfo(QString::fromStdString(canonical)).absolutePath().toStdString() == temp;
}

void CopyDataReceived(int32_t kind, const std::string& data, int32_t length) {
  std::string text = data.substr(0, data.find('\0'));
  text.resize(std::min(text.size(), static_cast<size_t>(std::max(length, 0))));
  if (kind == kHandOverTempCopy) {
    TempCopyReceived(text);
    return;
  }
  if (kind != kHandOverFile) return;
  text = NormalisePath(text);
  const std::string ext = ExtOf(text);
  const bool accepted = IsDrawingExt(ext) || IsMessageExt(ext, {274, 873, 2332}, false);
  if (accepted) {
    g_handoff.pending.push_back(text);
    // Only the call that found the list empty works it off; a nested one
    // (opening processes events) has appended its name for that loop.
    if (g_handoff.pending.size() == 1) WorkOffPending();
    return;
  }
  if (IsMessageExt(ext, {4145, 15}, false) && Targets().DrawingWindowActive()) Targets().EditSymbolFile(text);
}

const std::vector<std::string>& PendingDrawingList() { return g_handoff.pending; }

DropAction DropActionFor(const std::string& ext, bool ctrl, bool alt, bool dw) {
  const auto command = [](int32_t n, bool insertion = false) {
    return DropAction{DropKind::DialogCommand, n, insertion, false};
  };
  if (IsDrawingExt(ext) || IsMessageExt(ext, {274}, false)) {
    if (ctrl && dw) return {DropKind::FileCrunch};
    if (alt && dw) return command(5008);
    return {DropKind::Open};
  }
  if (IsMessageExt(ext, {4146}, false) && dw) return command(ctrl && alt ? 5022 : ctrl ? 5021 : 5020);
  if (IsMessageExt(ext, {873, 2332}, false)) {
    if (ctrl && dw) return {DropKind::ImportDxfDwg};
    return {DropKind::Open};
  }
  if (!dw) return {};
  if (IsMessageExt(ext, {4763}, true)) return command(alt ? 5009 : 5005);
  if (IsMessageExt(ext, {4884}, true)) return command(5011);
  if (IsMessageExt(ext, {3192, 5743, 4760}, true)) return command(5006);
  if (IsMessageExt(ext, {4074}, true)) return command(5007);
  if (IsMessageExt(ext, {4145, 15}, false)) {
    if (ctrl) return {DropKind::EditSymbol};
    return DropAction{DropKind::DialogCommand, 5004, false, true};
  }
  if (IsMessageExt(ext, {627}, false)) return ctrl && alt ? command(5015) : command(5012, true);
  if (IsMessageExt(ext, {5740, 5741}, true)) return command(5013);
  if (IsMessageExt(ext, {2986, 3487, 5742, 5734, 5735, 5736, 5737, 5738, 5739}, true))
    return ctrl && alt ? command(5014) : command(138, true);
  return {};
}

void FilesDropped(const std::vector<std::string>& files, int32_t modifiers) {
  const bool ctrl = modifiers & platform::kModCtrl, alt = modifiers & platform::kModAlt;
  for (const std::string& dropped : files) {
    if (!platform::FileExists(dropped)) continue;
    const std::string file = NormalisePath(dropped);
    const DropAction a = DropActionFor(ExtOf(file), ctrl, alt, Targets().DrawingWindowActive());
    switch (a.kind) {
      case DropKind::None: break;
      case DropKind::Open: Targets().OpenIfExists(file, true, false); break;
      case DropKind::FileCrunch: Targets().OpenFileCrunch(file); break;
      case DropKind::ImportDxfDwg: Targets().ImportDxfDwg(AnsiUpperCase(file)); break;
      case DropKind::EditSymbol: Targets().EditSymbolFile(file); break;
      case DropKind::DialogCommand:
        Targets().RunDialogCommand(a.command, a.withoutExtension ? ChangeFileExt(file, "") : file, a.withInsertion);
        break;
    }
  }
}

}  // namespace krvn

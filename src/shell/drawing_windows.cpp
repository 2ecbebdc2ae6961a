#include "shell/drawing_windows.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMdiArea>
#include <filesystem>
#include <memory>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/undo_buffer.h"
#include "controls/file_name_input.h"
#include "controls/file_select_dialogs.h"
#include "controls/preview_open_dialog.h"
#include "files/drawing_audit.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/file_crunch.h"
#include "files/lock_file.h"
#include "files/open_drawing.h"
#include "files/pak_n_go.h"
#include "files/save_drawing.h"
#include "files/version_probe.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/plotter/plot_settings_file.h"
#include "shell/drawform.h"
#include "files/exchange_services.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "core/version_info.h"

namespace krvn {

namespace {

std::string ReplaceAll(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

// The drawing filters name the program's version for "??".
std::string VersionFilter(int32_t msg) { return ReplaceAll(msg_get(msg), "??", "21"); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Zooms to the recalculated extents, as the View menu's item does.
constexpr int32_t kKeyZoomToNewExtents = 6500;

// The extension is that of the interchange files (messages 873 and 2332);
// an empty message matches nothing.
bool IsInterchangeFile(const std::string& file) {
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot < FolderOf(file).size()) return false;
  const std::string ext = Upper(file.substr(dot));
  for (const int32_t n : {kMsgInterchangeDxfExt, kMsgInterchangeDwgExt}) {
    const std::string text = msg_get(n);
    if (!text.empty() && Upper(text) == ext) return true;
  }
  return false;
}

int Ask(const std::string& text, int type, int buttons) { return platform::ShowMessageDialog(text, type, buttons); }

// Whether the in-use file beside the drawing is held open by a window.
bool LockHeld(const std::string& drawingName) {
  const std::string lock = LockFileName(drawingName);
  return platform::FileExists(lock) && FileLockedElsewhere(lock);
}

std::filesystem::file_time_type FileTime(const std::string& name) {
  std::error_code ec;
  return std::filesystem::last_write_time(platform::ToNativePath(name), ec);
}

// A newer autosave of the drawing, left behind by a session that ended
// without saving; "" when there is none.
std::string RecoveryCandidate(const std::string& file, bool exists) {
  for (const std::string& candidate : {AutosaveFileName(file), PrevAutosaveFileName(file)}) {
    int32_t version = 0;
    if (!platform::FileExists(candidate) || !ProbeDrawingVersion(candidate, version, kDrawingSignatureOffset))
      continue;
    if (exists && !(FileTime(file) < FileTime(candidate))) continue;
    return candidate;
  }
  return "";
}

// A new drawing's clocks start now.
void StampNewDrawing() {
  int32_t now = 0;
  timestamp_now(now);
  for (size_t at : {size_t{596}, size_t{600}, size_t{1468}, size_t{1472}, size_t{1476}}) Savevar.Set<int32_t>(at, 0);
  Savevar.Set<int32_t>(1138, now);
  Savevar.Set<int32_t>(1142, now);
  StateRec.startStamp = now;
  StateRec.activeStamp = now;
}

// "210309" as "21.03.09".
std::string VersionLabel(int32_t version) {
  std::string digits = std::to_string(version);
  if (digits.size() > 2) digits.insert(digits.size() - 2, ".");
  if (digits.size() > 5) digits.insert(digits.size() - 5, ".");
  return digits;
}

// Whether a drawing saved by a newer program may be opened.
bool AcceptNewerVersion(const std::string& source) {
  const int32_t version = SavevarVersion();
  if (version <= kDrawingFormatVersion) return true;
  const std::string head = msg_get(kMsgNewer1) + Upper(source) + msg_get(kMsgNewer2);
  if (Read_Ini_Bool("General", "OpenNewer", true)) {
    return Ask(head + " (v" + VersionLabel(version) + ") \n" + msg_get(kMsgNewer3) + "\n\n" + msg_get(kMsgNewer4),
               platform::kMtWarning, platform::kMbYesNo) == platform::kMrYes;
  }
  Ask(head + "\n" + VersionFilter(kMsgNewerRefused), platform::kMtWarning, platform::kMbOK);
  return false;
}



}  // namespace

bool AskDrawingFilesInWindow(const DrawingFileDialog& d, std::vector<std::string>& names, int& filterIndex,
                             DefaultDrawingChoice* choice) {
  names.clear();
  filterIndex = 1;
  const int32_t progress = CommandProgressState();
  SetCommandProgressState(3);
  bool ok = false;
  // Drawings open through the preview open dialog; saves go through a
  // plain non-native one.
  std::unique_ptr<QFileDialog> dialog;
  if (d.save) {
    dialog = std::make_unique<QFileDialog>(MainWindow());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    const bool old = Read_Ini_Bool("General", "Old File Dialogs", false);
    auto preview = std::make_unique<TPreviewOpenDialog>(MainWindow(), old);
    if (d.multiSelect) preview->setFileMode(QFileDialog::ExistingFiles);
    if (d.newDrawing) {
      preview->setFileMode(QFileDialog::AnyFile);
      preview->AddDefaultDrawingRow();
    }
    dialog = std::move(preview);
  }
  dialog->setWindowTitle(platform::Cp1252ToQString(d.title));
  dialog->setDirectory(QString::fromStdString(platform::ToNativePath(d.folder)));
  dialog->setNameFilters(NameFilters(d.filter));
  if (!d.defaultExt.empty()) dialog->setDefaultSuffix(platform::Cp1252ToQString(d.defaultExt).toLower());
  if (!d.fileName.empty()) dialog->selectFile(platform::Cp1252ToQString(d.fileName));
  if (dialog->exec() == QDialog::Accepted) {
    for (const QString& f : dialog->selectedFiles())
      names.push_back(platform::FromNativePath(platform::QStringToCp1252(f)));
    const QStringList filters = dialog->nameFilters();
    filterIndex = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
    ok = !names.empty();
    if (auto* preview = dynamic_cast<TPreviewOpenDialog*>(dialog.get()); preview && choice && d.newDrawing) {
      choice->templateFile = preview->DefaultDrawingName;
      choice->useTemplate = preview->UseDefaultDrawing;
    }
  }
  SetCommandProgressState(progress);
  return ok;
}

bool FindOpenDrawing(const std::string& name, bool bringToFront) {
  TDrawform* w = FindDrawingWindow(name);
  if (w && bringToFront && w->mdiArea()) w->mdiArea()->setActiveSubWindow(w);
  return w != nullptr;
}

int InUseNotice(const std::string& drawingName, int buttons, int32_t extraMessage) {
  const std::vector<std::string> lines = ReadLockFile(drawingName);
  std::string version = LockFileValue(lines, "Version");
  if (version.empty()) version = "11";
  std::string text = FileTitleOf(drawingName) + msg_get(kMsgInUseBy) + "\n\n" + msg_get(kMsgInUseUser) + "\t\t" +
                     LockFileValue(lines, "User name") + "\n" + msg_get(kMsgInUseWorkstation) + "\t\t" +
                     LockFileValue(lines, "Workstation name") + "\n" + msg_get(kMsgInUseVersion) + "\t\t" + version +
                     "\n" + msg_get(kMsgInUseDate) + "\t\t" + LockFileValue(lines, "Date opened") + "\n" +
                     msg_get(kMsgInUseTime) + "\t\t" + LockFileValue(lines, "Time opened");
  if (extraMessage != 0) text += "\n\n" + msg_get(extraMessage);
  return Ask(msg_get(kMsgInUseCaption) + "\n" + text, platform::kMtWarning, buttons);
}

bool OpenDrawingWindow(const std::string& source, const std::string& nameIn, bool isNew, bool isDrawing) {
  TfTalvex* main = MainWindow();
  if (!main) return false;
  platform::BusyCursor busy;
  std::string name = nameIn;
  if (isDrawing) name = ChangeFileExt(name, DwgExtension(true, false));
  const std::string workFile = WorkFileName(name);
  QPointer<TDrawform> previous(ActiveDrawingWindow());

  // A file of the interchange formats is imported into a new drawing of
  // its name; the window goes again when the import fails.
  const bool interchange = isDrawing && !isNew && IsInterchangeFile(source);
  auto* form = new TDrawform(main->MdiArea());
  form->SetCaption(name);
  form->SetLockFile(CreateLockFile(name));
  // The references the opening loads are logged into the new window's log,
  // not into the window that was active.
  DrawingLogs* activeLogs = ActiveDrawingLogs();
  if (isDrawing && LogOpeningXRefs()) {
    form->CreateXRefLog(name);
    SetActiveDrawingLogs(&form->Logs());
  }
  bool ok = isNew || interchange ? CreateNewDrawing(workFile) : LoadDrawing(source, workFile, true, isDrawing);
  if (ActiveDrawingLogs() == &form->Logs()) SetActiveDrawingLogs(activeLogs);
  form->AdoptActiveSpace();
  if (ok && !interchange) ok = AcceptNewerVersion(source);
  if (!ok) {
    // The copy of a drawing that could not be read holds nothing of the
    // user's; the autosave files beside the drawing are left alone.
    form->SetCloseMode(kCloseAbandon);
    if (TKVAddrSpace* space = form->Space(); space && space->isSetUp) {
      addrSpcClose(space, false, true);
    }
    delete form;
    if (previous) previous->FormActivate();
    return false;
  }
  if (TKVAddrSpace* space = form->Space()) {
    space->symbolEditor = !isDrawing;
    if (space->journal) space->journal->Rename(name);
  }
  form->CreateDrawingLog();
  form->MakeReady();
  // The file comes into the new drawing as File > Import brings a file into
  // a drawing: once its window is ready, at its size and view. Drawn into a
  // window not yet ready, what the import draws stayed on the canvas as it
  // was drawn there (solid fills of the file's hatches missing).
  if (interchange && !Exchange().ImportFile(Upper(source))) {
    // The new drawing holds nothing of the user's: it goes with its window.
    if (TKVAddrSpace* space = form->Space(); space && space->isSetUp) addrSpcClose(space, false, true);
    CloseDrawingWindow(form, false);
    if (previous) previous->FormActivate();
    return false;
  }
  if (interchange) DispatchKey(kKeyZoomToNewExtents);
  if (isDrawing && platform::FileExists(name)) AddRecentFile(name);
  // The plot set-up the user wants in every drawing (a new one keeps its
  // plot scale).
  if (isDrawing) AutoLoadPlotSettings(isNew);
  return true;
}

void OpenDrawing(const std::string& file, const std::string& templateFile, bool create, bool useTemplate) {
  if (FindOpenDrawing(file, true)) return;
  const bool exists = platform::FileExists(file);
  if (platform::FileExists(LockFileName(file))) {
    const bool inUse = LockHeld(file);
    const bool own = IsOwnLock(file);
    // No window here has it (that was looked for first): another running
    // copy holds it, perhaps still unsaved. Nothing opens, and the user is
    // told who has it.
    if (inUse && (own || !exists)) {
      InUseNotice(file, platform::kMbOK, 0);
      return;
    }
    if (inUse) {
      if (InUseNotice(file, platform::kMbOK | platform::kMbCancel, kMsgInUseOpenCopy) == platform::kMrOk) {
        const std::string ext = DwgExtension(false, false);
        const std::string copy =
            NumberedFreeName(ChangeFileExt(file, "") + msg_get(kMsgCopyName), msg_get(kMsgNumberEnd2) + "." + ext);
        OpenDrawingWindow(file, copy, false, true);
      }
      return;
    }
  }
  // Crash recovery: the autosave is loaded under the drawing's own name, and
  // the drawing file is kept as a numbered copy first.
  if (const std::string candidate = RecoveryCandidate(file, exists); !candidate.empty()) {
    Ask(msg_get(kMsgRecoverCaption) + "\n" + FileTitleOf(file) + msg_get(kMsgRecover1) + msg_get(kMsgRecover2),
        platform::kMtWarning, platform::kMbOK);
    const std::string temp = GetPathFolder(PATH_TEMP, false);
    if (const std::string log = temp + FileTitleOf(file) + ".log"; platform::FileExists(log))
      CopyFileReport(log, UniqueFileInFolder(PATH_RECOVERY, FileTitleOf(file) + ".log", true), 0);
    const std::string recovery = GetPathFolder(PATH_RECOVERY, true);
    ForceFolder(recovery);
    if (exists)
      CopyFileReport(file,
                     NumberedFreeName(recovery + FileTitleOf(file) + msg_get(kMsgRecoveredCopy),
                                      msg_get(kMsgNumberEnd2) + msg_get(kMsgRecoveredExt)),
                     0);
    OpenDrawingWindow(candidate, file, false, true);
    return;
  }
  // A ".KV5" file opens under its name with the drawing extension, so the
  // next save writes over a drawing of that name: only after a yes.
  if (const size_t dot = file.rfind('.'); dot != std::string::npos && AnsiUpperCase(file.substr(dot)) == ".KV5") {
    const std::string named = ChangeFileExt(file, DwgExtension(true, false));
    if (platform::FileExists(named) &&
        Ask(msg_get(kMsgKv5Replaces1) + AnsiUpperCase(file) + msg_get(kMsgKv5Replaces2) + AnsiUpperCase(named) +
                msg_get(kMsgKv5Replaces3) + "\n\n" + msg_get(kMsgKv5Replaces4),
            platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes)
      return;
  }
  // A folder of the drawing's name is neither a drawing to open nor a name
  // a new one could take.
  if (platform::FolderExists(file)) {
    ShowOpenRefused(file, kMsgOpenIsFolder);
    return;
  }
  bool open = false, make = false;
  if (!create) {
    open = exists;
    make = !exists && Ask(msg_get(kMsgFileQuestion) + file + msg_get(kMsgFileMissing) + "\n" + msg_get(kMsgCreateNew),
                          platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
  } else if (exists) {
    open = Ask(msg_get(kMsgFileQuestion) + file + msg_get(kMsgFileExistsAlready) + "\n" + msg_get(kMsgOpenExisting),
               platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
  } else {
    make = true;
  }
  if (open) {
    OpenDrawingWindow(file, file, false, true);
  } else if (make) {
    const bool made = useTemplate && !templateFile.empty() && platform::FileExists(templateFile)
                          ? OpenDrawingWindow(templateFile, file, false, true)
                          : OpenDrawingWindow(file, file, true, true);
    if (made) StampNewDrawing();
  }
}

bool OpenIfExists(const std::string& file, bool reportMissing) {
  if (platform::FileExists(file)) {
    OpenDrawing(file, "", false, false);
    return true;
  }
  if (reportMissing)
    Ask(msg_get(kMsgNotFound1) + "\n" + msg_get(kMsgNotFound2), platform::kMtWarning, platform::kMbOK);
  return false;
}

void OpenDrawingCommand(bool isNew, const std::string& folder, bool audit) {
  DrawingFileDialog d;
  d.defaultExt = DwgExtension(false, true);
  for (const std::string& f : {folder, GetPathFolder(PATH_DRAWING, false), GetPathFolder(INSTALL_DIR, false)}) {
    if (!f.empty() && platform::FolderExists(f)) {
      d.folder = f;
      break;
    }
  }
  std::string proposed;
  if (isNew) {
    d.title = msg_get(kMsgNewTitle);
    d.filter = VersionFilter(kMsgDrawingFilter);
    d.newDrawing = true;
    for (int n = 1;; ++n) {
      proposed = d.folder + msg_get(kMsgNewName) + std::to_string(n);
      if (!platform::FileExists(proposed + DwgExtension(true, false)) &&
          !FindDrawingWindow(proposed + DwgExtension(true, false)))
        break;
    }
    d.fileName = FileNameOf(proposed);
  } else if (audit) {
    d.title = msg_get(kMsgAuditTitle);
    d.filter = VersionFilter(kMsgAuditFilter);
  } else {
    d.title = msg_get(kMsgOpenTitle);
    d.filter = VersionFilter(kMsgDrawingFilter);
    d.multiSelect = true;
  }
  std::vector<std::string> names;
  int filterIndex = 1;
  DefaultDrawingChoice choice;
  if (!RunDrawingFileDialog(d, names, filterIndex, &choice)) return;
  // A name typed without an extension takes the dialog's default one.
  for (std::string& file : names)
    if (FileNameOf(file).find('.') == std::string::npos) file += DwgExtension(true, false);
  SetPathFolder(FolderOf(names.front()), PATH_DRAWING, true);
  const size_t before = DrawingWindows().size();
  // The audit form of Open asks for the drawing audit of what it opens.
  for (const std::string& file : names) {
    // A Pack-and-Go archive is unpacked and its drawing opened.
    const std::string title = FileNameOf(file);
    const size_t dot = title.find_last_of('.');
    if (!isNew && dot != std::string::npos &&
        AnsiUpperCase(title.substr(dot + 1)) == AnsiUpperCase(msg_get(kMsgPakExt))) {
      UnpackArchive(false, file);
      continue;
    }
    DrawingAuditFlags().request = audit;
    OpenDrawing(file, choice.templateFile, isNew, choice.useTemplate);
  }
  DrawingAuditFlags().request = false;
  if (DrawingWindows().size() > before) SetPathFolder(FolderOf(names.front()), PATH_DRAWING, true);
}

int32_t SaveDrawing(bool closing) {
  TDrawform* w = ActiveDrawingWindow();
  if (!w || !w->Space()) return 2;
  const std::string name = w->Caption();
  const std::string work = w->Space()->fileName;
  // A symbol editor writes its symbol back into the drawing it came from.
  if (w->Space()->symbolEditor) {
    if (Exchange().SymbolEditSave(name, false) != 1) return SaveDrawingAs(closing, false);
    addrSpcMarkSaved(w->Space());
    return 1;
  }
  // Its folder was removed while it was open: say so before Save As asks
  // for another place.
  if (ReportMissingDrawingFolder(name)) return SaveDrawingAs(closing, false);
  if (!IsOwnLock(name)) {
    if (platform::FileExists(LockFileName(name))) InUseNotice(name, platform::kMbOK, 0);
    return SaveDrawingAs(closing, false);
  }
  if (platform::FileExists(name) && !FileWritable(name, false)) {
    Ask(msg_get(kMsgReadOnly1) + msg_get(kMsgReadOnly2) + msg_get(kMsgReadOnly3), platform::kMtWarning,
        platform::kMbOK);
    wrterri(kMsgReadOnlyLine, true);
    return SaveDrawingAs(closing, false);
  }
  bool flushed = false;
  try {
    flushed = FlushDrawing(false);
  } catch (const EKorvaneInvalidOperation&) {
    flushed = false;  // reported by the database; the drawing file stays as it was
  }
  // The save of a closing window first purges the drawing in place (not a
  // symbol edited as a drawing, which is saved as a symbol). A purge that
  // fails leaves the drawing and its working file as they were, and the
  // drawing is saved as it is.
  if (flushed && closing && (PurgeDrawingsOnExit() & 1) != 0 && ActiveAddrSpace() == w->Space() &&
      !w->Space()->symbolEditor)
    AutoCrunch("", 0);
  int32_t result = 2;
  if (flushed) result = WriteDrawingFile(name, work, closing);
  if (result == 1) {
    // The working file, flushed for the save, is what a crash now leaves,
    // and holds nothing the drawing file does not.
    try {
      addrSpcCommit(w->Space(), false);
    } catch (const EKorvaneInvalidOperation&) {
      // Reported by the database; the commit before stands.
    }
    addrSpcMarkSaved(w->Space());
    if (Read_Ini_Bool("File Dialog", "Drawing Preview", true) &&
        (closing || Read_Ini_Bool("File Dialog", "Preview Forced Save", false)))
      SaveDrawingPreview(name);
    wrterri(kMsgSaved, true);
    AddRecentFile(name);
    return 1;
  }
  return SaveDrawingAs(closing, false);
}

namespace {

// The references of the drawing to itself point at the copy's name while a
// copy is written, inside one nested undo step; whatever way the save ends,
// both are put back.
class CopyBracket {
 public:
  explicit CopyBracket(bool copy) : copy_(copy), buf_(copy ? GetCurrentUndoBuf() : nullptr) {
    if (buf_) UndoBeginNested(buf_, token_);
  }
  ~CopyBracket() { End(); }
  CopyBracket(const CopyBracket&) = delete;
  CopyBracket& operator=(const CopyBracket&) = delete;
  void End() {
    if (!copy_) return;
    copy_ = false;
    if (buf_) UndoEndNested(buf_, token_);
  }

 private:
  bool copy_;
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

}  // namespace

int32_t SaveDrawingAs(bool closing, bool copy) {
  for (;;) {
    TDrawform* w = ActiveDrawingWindow();
    if (!w || !w->Space()) return 2;
    std::string name;
    int32_t format = 0;
    if (!AskSaveAsFile(name, w->Space()->symbolEditor, format)) return 2;
    if (w->Space()->symbolEditor) {
      // A symbol editor's Save As writes a symbol file and goes on under
      // its name; nothing written asks again.
      if (Exchange().SymbolEditSave(name, true) != 1) continue;
      addrSpcMarkSaved(w->Space());
      w->SetLockFile(platform::FileDescriptor());
      w->SetCaption(name);
      w->SetLockFile(CreateLockFile(name));
      SetPathFolder(FolderOf(name), PATH_SYM_INSERT, true);
      return 1;
    }
    if (format >= 1 && format <= 4) {
      // An older format is a reduced copy of everything through the
      // older-format writer; the window keeps its drawing and name.
      if (AutoCrunch(name, format) == 1) return 6;
      continue;
    }
    if (!copy && FindDrawingWindow(name) == w) {
      // Its own name: saved in place, the window keeps its drawing and undo.
      const int32_t saved = SaveDrawing(closing);
      return saved == 1 ? 6 : saved;
    }
    const std::string drawingName = w->Caption();
    const std::string work = w->Space()->fileName;
    int32_t result = 2;
    {
      CopyBracket bracket(copy);
      bool flushed = false;
      try {
        flushed = FlushDrawing(false);
      } catch (const EKorvaneInvalidOperation&) {
        flushed = false;
      }
      // A copy keeps the drawing as it is (its undo step stays open).
      if (flushed && closing && !copy && (PurgeDrawingsOnExit() & 1) != 0 && ActiveAddrSpace() == w->Space() &&
          !w->Space()->symbolEditor)
        AutoCrunch("", 0);
      if (flushed && CheckDiskSpace(work, name) && GetFileCompressor().Compress(work, name, w->Space()->saveFormat))
        result = 6;
      if (result == 6 && Read_Ini_Bool("File Dialog", "Drawing Preview", true) &&
          (closing || Read_Ini_Bool("File Dialog", "Preview Forced Save", false))) {
        w->SetCaption(name);
        SaveDrawingPreview(name);
        w->SetCaption(drawingName);
      }
    }
    if (result == 6) {
      if (!closing && !copy) {
        // The drawing goes on under its new name from a fresh load.
        RenameCompanions(drawingName, name);
        CloseDrawingWindow(w, true);
        OpenDrawingWindow(name, name, false, true);
      }
      return 6;
    }
    // Nothing was written: the dialog comes again.
  }
}

bool AskSaveAsFile(std::string& name, bool symbolEditor, int32_t& format) {
  DrawingFileDialog d;
  if (symbolEditor) {
    // A symbol editor saves a symbol file.
    constexpr int32_t kMsgSymbolSaveTitle = 4478, kMsgSymbolSaveFilter = 4479, kMsgSymbolExt = 4145;
    const std::string ext = msg_get(kMsgSymbolExt);
    d.save = true;
    d.title = msg_get(kMsgSymbolSaveTitle);
    d.filter = VersionFilter(kMsgSymbolSaveFilter);
    d.folder = GetPathFolder(PATH_SYM_INSERT, false);
    d.fileName = DwgFileTitle();
    d.defaultExt = ext.rfind('.', 0) == 0 ? ext.substr(1) : ext;
    std::vector<std::string> names;
    int filterIndex = 1;
    if (!RunDrawingFileDialog(d, names, filterIndex) || names.empty()) return false;
    name = ChangeFileExt(names.front(), ext);
    format = 0;
    return true;
  }
  d.save = true;
  d.title = msg_get(kMsgSaveAsTitle);
  // Entry 1 the current format, then 14.00, 13.00, 12.00 and 11.00; with an
  // older format asked for only the one entry.
  if (format == 1) {
    d.filter = msg_get(kMsgSaveAsOlderOnly);
  } else {
    d.filter = VersionFilter(kMsgSaveAsFilter);
    for (const int32_t m : {kMsgSaveAs14, kMsgSaveAs13, kMsgSaveAs12, kMsgSaveAs11}) d.filter += "|" + msg_get(m);
  }
  d.folder = Read_Ini_Bool("General", "SaveAs Uses Current Drawing Folder", false) ? DwgFolder()
                                                                                    : GetPathFolder(PATH_DRAWING, false);
  d.fileName = DwgFileTitle();
  const std::string ext = DwgExtension(true, false);
  for (;;) {
    std::vector<std::string> names;
    int filterIndex = 1;
    if (!RunDrawingFileDialog(d, names, filterIndex) || names.empty()) return false;
    std::string chosen = names.front();
    // The program forces the extension itself.
    if (chosen.size() >= 4 && chosen[chosen.size() - 4] == '.') {
      const std::string tail = Upper(chosen.substr(chosen.size() - 4));
      if (tail == Upper(ext) || tail == ".D14" || tail == ".D13" || tail == ".D12" || tail == ".D11")
        chosen.resize(chosen.size() - 4);
    }
    static const char* const kOlderTags[] = {"", ".d14", ".d13", ".d12", ".d11"};
    if (format != 1 && filterIndex >= 2 && filterIndex <= 5) {
      // "Plan.d13.kvd": the older tag stays before the drawing extension.
      const std::string tag = kOlderTags[filterIndex - 1];
      if (chosen.size() >= 4 && Upper(chosen.substr(chosen.size() - 4)) == Upper(tag)) chosen.resize(chosen.size() - 4);
      chosen += tag;
    }
    chosen += ext;
    // Only another window's drawing blocks the name: the drawing's own name
    // saves it.
    if (TDrawform* open = FindDrawingWindow(chosen); open && open != ActiveDrawingWindow()) {
      Ask(msg_get(kMsgFileQuestion) + FileNameOf(chosen) + msg_get(kMsgNameIsOpen), platform::kMtInformation,
          platform::kMbOK);
      continue;
    }
    if (platform::FileExists(LockFileName(chosen)) && !IsOwnLock(chosen)) {
      InUseNotice(chosen, platform::kMbOK, kMsgInUseSaveAs);
      continue;
    }
    if (platform::FileExists(chosen) && !FileWritable(chosen, true)) {
      d.fileName = DwgFileTitle();
      continue;
    }
    name = chosen;
    // Entries 1..5 are the formats 0, 4, 3, 2, 1 (the single older entry
    // gives the current format).
    static const int32_t kFormats[] = {0, 4, 3, 2, 1};
    format = format != 1 && filterIndex >= 1 && filterIndex <= 5 ? kFormats[filterIndex - 1] : 0;
    return true;
  }
}

int32_t SaveChangesQuestion(bool closing) {
  // A drawing that matches its file has nothing to lose: no question, and
  // nothing written (Yes to all included).
  TDrawform* active = ActiveDrawingWindow();
  if (active && active->Space() && !addrSpcModified(active->Space())) return platform::kMrNo;
  const uint8_t state = CloseAllState();
  int32_t answer = 0;
  if (state == 2) {
    answer = platform::kMrYes;
  } else if (state == 3) {
    answer = platform::kMrNo;
  } else {
    TDrawform* w = ActiveDrawingWindow();
    const std::string text =
        msg_get(kMsgSaveChanges1) + (w ? FileNameOf(w->Caption()) : std::string()) + msg_get(kMsgSaveChanges2);
    int buttons = platform::kMbYesNoCancel;
    if (state == 1) buttons |= platform::kMbNoToAll | platform::kMbYesToAll;
    answer = Ask(text, platform::kMtConfirmation, buttons);
    if (state == 1 && answer == platform::kMrYesToAll) SetCloseAllState(2);
    if (state == 1 && answer == platform::kMrNoToAll) SetCloseAllState(3);
  }
  if (answer == platform::kMrYes || answer == platform::kMrYesToAll) return SaveDrawing(closing);
  if (answer == platform::kMrNo || answer == platform::kMrNoToAll) return answer;
  return 2;
}

}  // namespace krvn

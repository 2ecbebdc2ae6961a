#include "files/open_drawing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/drawing_init.h"
#include "database/layer_chain_check.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "database/viewer_defaults.h"
#include "files/atomic_file.h"
#include "files/drawing_audit.h"
#include "files/drawing_chains.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/drawing_palette.h"
#include "files/file_compressor.h"
#include "files/lock_file.h"
#include "files/new_drawing.h"
#include "files/version_probe.h"
#include "files/work_file_copy.h"
#include "files/work_file_recovery.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

// Whether two files hold the same bytes, read a piece at a time.
bool SameFileContents(const std::string& a, const std::string& b) {
  const int64_t size = platform::FileSize(a);
  if (size < 0 || size != platform::FileSize(b)) return false;
  const platform::FileDescriptor fa = platform::OpenFile(platform::ToNativePath(a), platform::FileAccess::Read);
  const platform::FileDescriptor fb = platform::OpenFile(platform::ToNativePath(b), platform::FileAccess::Read);
  if (!fa.valid() || !fb.valid()) return false;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  for (int64_t at = 0; at < size;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(size - at, static_cast<int64_t>(ba.size())));
    const platform::IoResult ra = platform::ReadFullAt(fa.get(), ba.data(), want, at);
    const platform::IoResult rb = platform::ReadFullAt(fb.get(), bb.data(), want, at);
    if (ra.error != 0 || rb.error != 0 || ra.bytes != static_cast<int64_t>(want) || rb.bytes != ra.bytes ||
        std::memcmp(ba.data(), bb.data(), want) != 0)
      return false;
    at += static_cast<int64_t>(want);
  }
  return true;
}

// A left-over working file that no window holds: the only copy of the
// edits of a program that ended without closing the drawing. One that
// still reads as a drawing is kept in the recovery folder, and the user is
// told where; one that does not is removed. Never deleted unread, never
// moved without a word.
bool RescueWorkFile(const std::string& workFile, const std::string& source = std::string()) {
  if (!platform::FileExists(workFile)) return true;
  // One that holds exactly what is being loaded (the autosave a recovery
  // opens), or by its journal nothing its drawing file does not, keeps
  // nothing that would be lost.
  LeftOverWorkFile f;
  if (!SettleLeftOverWorkFile(workFile, f) || (!source.empty() && SameFileContents(workFile, source)))
    return RemoveLeftOverWorkFile(workFile) == 0;
  const std::string kept = KeepRecoveredCopy(workFile);
  if (kept.empty()) return false;
  platform::ShowMessageDialog(msg_get(kMsgRecoveredKept) + kept, platform::kMtInformation, platform::kMbOK);
  return true;
}

// A failed load leaves no working file: the copy holds nothing of the user's,
// and the window that asked for it only cleans up an address space that
// opened. The guard covers every failing return and an escaping exception
// alike, and removes only a working file this load made, never one that
// another window holds. An address space open on it keeps its descriptor
// and stays with its owner, the window, which closes it.
class WorkFileGuard {
 public:
  explicit WorkFileGuard(const std::string& workFile) : workFile_(workFile) {}
  WorkFileGuard(const WorkFileGuard&) = delete;
  WorkFileGuard& operator=(const WorkFileGuard&) = delete;
  ~WorkFileGuard() {
    if (made_ && !kept_) platform::DeleteFile(workFile_);
  }
  void Made() { made_ = true; }
  void Keep() { kept_ = true; }

 private:
  const std::string& workFile_;
  bool made_ = false;
  bool kept_ = false;
};

// The version of a drawing file: a paged or older version text, or that of
// a paged drawing saved by a newer program.
bool ProbeOpenable(const std::string& file, int32_t& version, bool& newer) {
  newer = false;
  if (ProbeDrawingVersion(file, version, kDrawingSignatureOffset)) return true;
  newer = ProbeNewerDrawing(file, version);
  return newer;
}

std::string UpperText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "1600" as "16.00".
std::string VersionTextOf(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d", number / 100, number % 100);
  return text;
}

// A drawing whose signature names a newer format than its settings do: the
// question a drawing of a newer program gets, asked here because the
// settings' version, which the window asks about, does not show it.
bool AcceptNewerSignature(const std::string& file, int32_t version) {
  const std::string head = msg_get(kMsgNewerDrawing1) + UpperText(file) + msg_get(kMsgNewerDrawing2);
  if (Read_Ini_Bool("General", "OpenNewer", true)) {
    return platform::ShowMessageDialog(head + " (v" + VersionTextOf(version) + ") \n" + msg_get(kMsgNewerDrawing3) +
                                           "\n\n" + msg_get(kMsgNewerDrawing4),
                                       platform::kMtWarning, platform::kMbYesNo) == platform::kMrYes;
  }
  std::string refused = msg_get(kMsgNewerDrawingRefused);
  for (size_t at = refused.find("??"); at != std::string::npos; at = refused.find("??", at + 2))
    refused.replace(at, 2, "21");
  platform::ShowMessageDialog(head + "\n" + refused, platform::kMtWarning, platform::kMbOK);
  return false;
}

}  // namespace

void ShowOpenRefused(const std::string& file, int32_t why) {
  platform::ShowMessageDialog(msg_get(kMsgOpenRefused) + platform::ShownPath(file) + msg_get(why), platform::kMtError,
                              platform::kMbOK);
}

namespace {

// Why a file the unpacking could not read is no drawing, in the user's
// words.
int32_t UnpackFailure(const std::string& file, int32_t code, bool cutShort) {
  if (code == kExtractOpenError) {
    const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(file), platform::FileAccess::Read);
    if (!fd.valid() && (errno == EACCES || errno == EPERM)) return kMsgOpenNoPermission;
  }
  return cutShort ? kMsgOpenCutShort : kMsgOpenDamaged;
}

}  // namespace

std::string LayerLossText(const std::vector<LayerChainLoss>& losses) {
  std::string text = msg_get(kMsgDrawingDamaged);
  for (const LayerChainLoss& l : losses) {
    if (l.layer.empty() && l.stored == 0) {
      text += "\n" + msg_get(kMsgLayerChainBroken);
      continue;
    }
    text += "\n" + msg_get(kMsgLayerEntitiesRead) + l.layer + ": " + std::to_string(l.readable) +
            msg_get(kMsgLayerEntitiesOf) + std::to_string(l.stored);
  }
  return text;
}

namespace {

// Whether the working file's name may be given a copy of file: writable,
// held by no other window, a left-over file under it rescued.
bool WorkFileFree(const std::string& file, const std::string& workFile) {
  return FileWritable(workFile, false) && !FileLockedElsewhere(workFile) && RescueWorkFile(workFile, file);
}

}  // namespace

bool CopyToWorkFile(const std::string& file, const std::string& workFile) {
  bool ok = WorkFileFree(file, workFile) && CopyFileAtomic(file, workFile) == 0;
  // The copy goes through a temporary file, so a failure leaves no partial
  // working file to delete.
  if (!ok) wrterri(kMsgWorkFileCopy, true);
  return ok;
}

bool LoadDrawing(const std::string& file, const std::string& workFile, bool full, bool isDrawing) {
  int32_t version = 0;
  bool ok = false;
  bool newer = false;
  if (platform::FolderExists(file)) {
    ShowOpenRefused(file, kMsgOpenIsFolder);
    return false;
  }
  WorkFileGuard guard(workFile);
  // A drawing of the current formats is read from its own file while its
  // copy into the working file is made; the open need not wait for the
  // copy, which the first write into the working file does.
  std::unique_ptr<PendingWorkFile> pending;
  const bool plainCopy = ProbeOpenable(file, version, newer);
  // A drawing of the paged formats copied as it is: its size is its pages'.
  const bool pagedCopy = plainCopy && version > 1099;
  if (plainCopy) {
    // An older drawing is converted, and the working file made from that.
    if (version <= 1099) {
      ok = CopyToWorkFile(file, workFile);
    } else {
      int error = 0;
      if (WorkFileFree(file, workFile)) pending = StartWorkFileCopy(file, workFile, error);
      ok = pending != nullptr || (error == kWorkCopyNotInBackground && CopyFileAtomic(file, workFile) == 0);
      // As CopyToWorkFile says it.
      if (!ok) wrterri(kMsgWorkFileCopy, true);
    }
    if (ok) guard.Made();
  } else {
    int32_t code = 0;
    // Unpacking goes through a temporary file: a left-over working file is
    // rescued before it is replaced.
    if (!RescueWorkFile(workFile)) {
      wrterri(kMsgWorkFileCopy, true);
    } else if (bool cutShort = false; GetFileCompressor().Extract(file, workFile, code, &cutShort)) {
      guard.Made();
      ok = ProbeOpenable(workFile, version, newer);
      // Unpacked, but not a drawing: said, not passed over.
      if (!ok) platform::ShowMessageDialog(msg_get(kMsgHeaderDamaged), platform::kMtError, platform::kMbOK);
    } else {
      ShowOpenRefused(file, UnpackFailure(file, code, cutShort));
    }
  }
  if (!NewDrawingSpace() || !ok) return false;
  // Ctrl and Alt held while a drawing opens ask for the audit where allowed.
  if (full && isDrawing && KeyDown(0x11) && KeyDown(0x12) && Read_Ini_Bool("Debug", "Allow Drawing Audit", false))
    DrawingAuditFlags().modifierKey = true;
  TKVAddrSpace* space = ActiveAddrSpace();
  int32_t convertedFrom = 0;
  if (version <= 1099) {
    if (!ConvertOldDrawing(file, FolderOf(file), true, Read_Ini_Bool("XRefs", "Auto Convert", false), false))
      return false;
    convertedFrom = version;
    // The converted drawing beside the old file becomes the working file.
    const std::string converted = ChangeFileExt(file, DwgExtension(true, false));
    int32_t code = 0;
    int32_t newVersion = 0;
    const bool copied = ProbeDrawingVersion(converted, newVersion, kDrawingSignatureOffset)
                            ? CopyToWorkFile(converted, workFile)
                            : GetFileCompressor().Extract(converted, workFile, code);
    if (!copied || !ProbeDrawingVersion(workFile, newVersion, kDrawingSignatureOffset) || newVersion <= 1099)
      return false;
    version = newVersion;
  }
  const int32_t rc = pending ? addrSpcOpenPending(workFile, file, std::move(pending), space)
                             : addrSpcOpen(workFile, space, nullptr);
  SetActiveAddrSpace(space);  // set up anew under another handle
  // Not whole pages: a plain drawing cut short (its copy is), or an
  // unpacked one that is no drawing.
  if (rc == -2) ShowOpenRefused(file, pagedCopy && platform::FileSize(file) % kPageSize != 0 ? kMsgOpenCutShort : kMsgOpenDamaged);
  if (rc != 0) return false;
  // From here on a crash leaves the working file as its last commit made
  // it, or as the copy it is now.
  addrSpcStartJournal(space, "");
  // A pending copy holds the working file's name locked itself.
  if (space->fileHandle > 0 && !space->pending) LockDescriptor(space->fileHandle);
  bool read = false;
  try {
    ReserveHeaderPage(space);
    read = GetVarsGlobal(version);
  } catch (const EKorvaneInvalidOperation&) {
    read = false;
  }
  if (!read) {
    // A header that fails its check is reported, not passed over in silence.
    platform::ShowMessageDialog(msg_get(kMsgHeaderDamaged), platform::kMtError, platform::kMbOK);
    return false;
  }
  if (newer && SavevarVersion() <= kDrawingFormatVersion && !AcceptNewerSignature(file, version)) return false;
  // A damaged chain met while the drawing is made ready fails the open
  // like a damaged header: the database error must not reach the window.
  try {
    // Every redraw starts from the current layer: one that cannot be read
    // is damage found here, not in a paint event.
    LyrRecord current;
    lyr_fetchcurr(current);
    if (!Files().PostOpenFixups(convertedFrom, full, isDrawing)) return false;
    space->symbolEditor = !isDrawing;
    // The colours the drawing names or stores, as when it was made.
    PaletteOnOpen(true);
    // A chain that saving writes along must be whole now: found at the
    // first save instead, it would keep the user's work from being saved.
    if (!SavedChainsSound(space)) {
      platform::ShowMessageDialog(msg_get(kMsgDrawingDamaged), platform::kMtError, platform::kMbOK);
      return false;
    }
    // Entities lost from a layer's chain would be gone for good with the
    // next save: the drawing is refused, saying what could be read, while
    // its file still holds them.
    // The chains are checked together in the order their records lie in
    // the store, so that the check costs one read of the drawing.
    if (const std::vector<LayerChainFault> faults = LayerChainFaults(space); !faults.empty()) {
      std::vector<LayerChainLoss> losses;
      for (const LayerChainFault& f : faults) losses.push_back({f.layer, f.readable, f.stored});
      platform::ShowMessageDialog(LayerLossText(losses), platform::kMtError, platform::kMbOK);
      return false;
    }
  } catch (const EKorvaneInvalidOperation&) {
    platform::ShowMessageDialog(msg_get(kMsgDrawingDamaged), platform::kMtError, platform::kMbOK);
    return false;
  }
  guard.Keep();
  return true;
}

bool CreateNewDrawing(const std::string& workFile) {
  bool ok = NewDrawingSpace() && RescueWorkFile(workFile) && CreateDrawingFile(workFile) == 0;
  // A crash before the first commit leaves nothing of a new drawing.
  if (ok) addrSpcStartJournal(ActiveAddrSpace(), "");
  ok = ok && InitDrawingState(true) == 0 && CreateFirstLayer();
  if (ok) {
    PaletteOnOpen(false);
    ObjViewerDefaults(true);
    // The current wall, door and window styles exist from the start.
    SpaceStyleLists(ActiveAddrSpace())->EnsureDefaultStyles();
  } else {
    platform::ShowMessageDialog(msg_get(kMsgNewDrawingFailed), platform::kMtWarning, platform::kMbOK);
  }
  return ok;
}

}  // namespace krvn

#include "files/open_drawing.h"

#include "commands/input_delivery.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/drawing_init.h"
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
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

// Moves a left-over working file into the recovery folder.
bool RescueWorkFile(const std::string& workFile) {
  if (!platform::FileExists(workFile)) return true;
  ForceFolder(GetPathFolder(PATH_RECOVERY, true));
  const std::string rescue = UniqueFileInFolder(PATH_RECOVERY, FileNameOf(workFile), true);
  if (platform::RenameFile(workFile, rescue) == 0) return true;
  return CopyFileAtomic(workFile, rescue) == 0 && platform::DeleteFile(workFile) == 0;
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

}  // namespace

bool CopyToWorkFile(const std::string& file, const std::string& workFile) {
  bool ok = FileWritable(workFile, false) && !FileLockedElsewhere(workFile) && RescueWorkFile(workFile) &&
            CopyFileAtomic(file, workFile) == 0;
  // The copy goes through a temporary file, so a failure leaves no partial
  // working file to delete.
  if (!ok) wrterri(kMsgWorkFileCopy, true);
  return ok;
}

bool LoadDrawing(const std::string& file, const std::string& workFile, bool full, bool isDrawing) {
  int32_t version = 0;
  bool ok = false;
  WorkFileGuard guard(workFile);
  if (ProbeDrawingVersion(file, version, kDrawingSignatureOffset)) {
    ok = CopyToWorkFile(file, workFile);
    if (ok) guard.Made();
  } else {
    int32_t code = 0;
    // Unpacking goes through a temporary file: a left-over working file is
    // rescued before it is replaced.
    if (!RescueWorkFile(workFile)) {
      wrterri(kMsgWorkFileCopy, true);
    } else if (GetFileCompressor().Extract(file, workFile, code)) {
      guard.Made();
      ok = ProbeDrawingVersion(workFile, version, kDrawingSignatureOffset);
    } else {
      platform::ShowMessageDialog(msg_get(kMsgUnpackFailed) + std::to_string(code), platform::kMtError, platform::kMbOK);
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
  const int32_t rc = addrSpcOpen(workFile, space, nullptr);
  SetActiveAddrSpace(space);  // set up anew under another handle
  if (rc == -2) platform::ShowMessageDialog(msg_get(kMsgNotPageFile), platform::kMtError, platform::kMbOK);
  if (rc != 0) return false;
  if (space->fileHandle > 0) LockDescriptor(space->fileHandle);
  bool read = false;
  try {
    read = GetVarsGlobal(version);
  } catch (const EKorvaneInvalidOperation&) {
    read = false;
  }
  if (!read) {
    // A header that fails its check is reported, not passed over in silence.
    platform::ShowMessageDialog(msg_get(kMsgHeaderDamaged), platform::kMtError, platform::kMbOK);
    return false;
  }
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
  } catch (const EKorvaneInvalidOperation&) {
    platform::ShowMessageDialog(msg_get(kMsgDrawingDamaged), platform::kMtError, platform::kMbOK);
    return false;
  }
  guard.Keep();
  return true;
}

bool CreateNewDrawing(const std::string& workFile) {
  bool ok = NewDrawingSpace() && RescueWorkFile(workFile) && CreateDrawingFile(workFile) == 0 &&
            InitDrawingState(true) == 0 && CreateFirstLayer();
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

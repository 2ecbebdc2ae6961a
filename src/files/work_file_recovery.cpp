#include "files/work_file_recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/folders.h"
#include "core/messages.h"
#include "core/path_parts.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/work_journal.h"
#include "files/atomic_file.h"
#include "files/drawing_names.h"
#include "files/lock_file.h"
#include "files/version_probe.h"
#include "platform/dialogs.h"
#include "platform/directory_list.h"
#include "platform/file_status.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// The working-file folder, as WorkFileName makes it.
std::string WorkFolder() { return GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP)); }

bool EndsWithIgnoringCase(const std::string& s, const std::string& end) {
  return !end.empty() && s.size() > end.size() && SameTextIgnoringCase(s.substr(s.size() - end.size()), end);
}

// The first free numbered name in the recovery folder; "" when none is.
std::string RecoveredCopyName(const std::string& workFile) {
  const std::string folder = RecoveryFolder();
  const std::string base = FileTitleOf(workFile);
  for (int n = 1; n < 1000; ++n) {
    char num[16];
    std::snprintf(num, sizeof num, "%.2d", n);
    const std::string name = folder + base + msg_get(kMsgRecoveredName) + num + msg_get(kMsgRecoveredNameEnd) +
                             DwgExtension(true, false);
    if (!platform::PathExists(name)) return name;
  }
  return "";
}

// Whether a file of the folder is one nothing holds: a regular file that no
// window, of this program or another, keeps locked.
bool HeldByNoOne(const std::string& file) {
  platform::FileStatus st;
  return platform::StatusOfLink(platform::ToNativePath(file), st) == 0 && st.IsRegular() &&
         !FileLockedElsewhere(file);
}

// What a purge in place ended part-way leaves beside the working files. The
// copy's working file is of no use: the working file under the drawing's
// name holds the drawing whole at every step of the exchange. The old
// content's second name beside its working file is that file itself or the
// content the copy replaced, and goes too. One that stands alone (the old
// content renamed aside where hard links fail, or by an older program,
// killed before the copy took its place) is the drawing as its last commit
// left it, with the journal of that file: it takes the working file's name
// back.
void SettleInterruptedExchanges(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  if (platform::ListFolder(platform::ToNativePath(folder), names) != 0) return;
  for (const std::string& nativeName : names) {
    const std::string name = platform::FromNativePath(nativeName);
    const std::string file = folder + name;
    if (EndsWithIgnoringCase(name, kCopyWorkExt)) {
      if (HeldByNoOne(file)) platform::DeleteFile(file);
      continue;
    }
    if (!EndsWithIgnoringCase(name, kAsideExt) || !HeldByNoOne(file)) continue;
    const std::string base = name.substr(0, name.size() - std::strlen(kAsideExt));
    std::vector<std::string> works{folder + base + ext};
    // A numbered second name: the unnumbered one was taken when it was made.
    const size_t open = base.rfind('(');
    if (open != std::string::npos && open > 0 && base.size() > open + 2 && base.back() == ')' &&
        std::all_of(base.begin() + static_cast<std::ptrdiff_t>(open) + 1, base.end() - 1,
                    [](char c) { return c >= '0' && c <= '9'; }))
      works.push_back(folder + base.substr(0, open) + ext);
    const bool besideItsWorkFile =
        std::any_of(works.begin(), works.end(), [](const std::string& w) { return platform::PathExists(w); });
    if (besideItsWorkFile)
      platform::DeleteFile(file);
    else
      platform::RenameFile(file, works.front());
  }
}

}  // namespace

int RemoveLeftOverWorkFile(const std::string& workFile) {
  platform::DeleteFile(WorkJournalName(workFile));
  return platform::DeleteFile(workFile);
}

bool UsableWorkFile(const std::string& file) {
  const int64_t size = platform::FileSize(file);
  int32_t version = 0;
  return size > 0 && size % kPageSize == 0 && ProbeDrawingVersion(file, version, kDrawingSignatureOffset) &&
         version >= 1100;
}

std::vector<LeftOverWorkFile> FindLeftOverWorkFiles() {
  std::vector<LeftOverWorkFile> out;
  const std::string ext = msg_get(kMsgWorkFileExt);
  if (ext.empty()) return out;
  const std::string folder = WorkFolder();
  SettleInterruptedExchanges(folder, ext);
  std::vector<std::string> names;
  if (platform::ListFolder(platform::ToNativePath(folder), names) != 0) return out;
  std::vector<std::pair<int64_t, std::string>> found;
  for (const std::string& nativeName : names) {
    const std::string name = platform::FromNativePath(nativeName);
    // A drawing's working file, or a conversion's ("c" after it).
    if (!EndsWithIgnoringCase(name, ext) && !EndsWithIgnoringCase(name, ext + "c")) continue;
    const std::string file = folder + name;
    platform::FileStatus st;
    if (platform::StatusOfLink(platform::ToNativePath(file), st) != 0 || !st.IsRegular()) continue;
    if (FileLockedElsewhere(file)) continue;  // a window, here or in another instance, holds it
    found.emplace_back(st.modified.seconds, file);
  }
  std::sort(found.begin(), found.end());
  for (const auto& [time, file] : found) {
    LeftOverWorkFile f;
    SettleLeftOverWorkFile(file, f);
    // A conversion's working file is never a drawing's work.
    if (!EndsWithIgnoringCase(file, ext)) f.usable = false;
    out.push_back(f);
  }
  // A journal whose working file is gone guards nothing.
  for (const std::string& nativeName : names) {
    const std::string name = platform::FromNativePath(nativeName);
    const std::string journalEnd = WorkJournalName(ext);
    if (!EndsWithIgnoringCase(name, journalEnd)) continue;
    const std::string work = folder + name.substr(0, name.size() - (journalEnd.size() - ext.size()));
    if (!platform::FileExists(work)) platform::DeleteFile(folder + name);
  }
  return out;
}

bool SettleLeftOverWorkFile(const std::string& file, LeftOverWorkFile& out) {
  out = LeftOverWorkFile();
  out.file = file;
  WorkJournalFacts facts;
  const JournalRollBack rolled = RollBackWorkFile(file, facts);
  out.drawingName = facts.drawingName;
  // A journal that broke could not keep what was written after its last
  // commit: that work is the user's, and it is lost.
  out.unsaved = rolled != JournalRollBack::Restored || facts.unsaved;
  out.usable = rolled != JournalRollBack::Broken && UsableWorkFile(file);
  // The empty file that holds a working file's name while the drawing is
  // still being copied into it: nothing was ever written there, so nothing
  // was lost, and the user is not told that something was.
  if (rolled == JournalRollBack::None && platform::FileSize(file) == 0) out.unsaved = false;
  return out.usable && out.unsaved;
}

std::string RecoveryFolder() {
  const std::string folder = GetPathFolderDef(PATH_RECOVERY, PathDefaultFolder(PATH_RECOVERY));
  ForceFolder(folder);
  return folder;
}

std::string KeepRecoveredCopy(const std::string& workFile) {
  const std::string name = RecoveredCopyName(workFile);
  if (name.empty()) return "";
  if (platform::RenameFile(workFile, name) != 0) {
    // Another file system: copied whole, then the working file goes.
    if (CopyFileAtomic(workFile, name) != 0) return "";
    platform::DeleteFile(workFile);
  }
  platform::DeleteFile(WorkJournalName(workFile));
  return name;
}

std::vector<RecoveredDrawing> OfferLeftOverWorkFiles() {
  std::vector<LeftOverWorkFile> offered;
  std::vector<std::string> lost;
  auto shown = [](const std::string& file, const std::string& drawingName) {
    return platform::ShownPath(drawingName.empty() ? file : drawingName);
  };
  for (const LeftOverWorkFile& f : FindLeftOverWorkFiles()) {
    // Nothing in it that the drawing file does not hold.
    if (!f.unsaved) {
      RemoveLeftOverWorkFile(f.file);
      continue;
    }
    if (!f.usable) {
      if (RemoveLeftOverWorkFile(f.file) == 0) lost.push_back(shown(f.file, f.drawingName));
      continue;
    }
    offered.push_back(f);
  }
  // The working files stay where they are, with their journals' heads,
  // until the user answers: a program that ends while the question is open
  // leaves them to be offered again at the next start, and nothing else.
  // A drawing of no known name is named by the copy it will be kept as.
  std::string text;
  if (!offered.empty()) {
    text = msg_get(kMsgRecoveredAsk);
    for (const LeftOverWorkFile& f : offered) {
      const std::string copy = f.drawingName.empty() ? RecoveredCopyName(f.file) : "";
      text += "\n" + shown(copy.empty() ? f.file : copy, f.drawingName);
    }
  }
  if (!lost.empty()) {
    text += (text.empty() ? "" : "\n\n") + msg_get(kMsgRecoveredLost);
    for (const std::string& l : lost) text += "\n" + l;
  }
  if (offered.empty()) {
    if (!text.empty()) platform::ShowMessageDialog(text, platform::kMtInformation, platform::kMbOK);
    return {};
  }
  text += "\n\n" + msg_get(kMsgRecoveredOpenNow);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) {
    for (const LeftOverWorkFile& f : offered) RemoveLeftOverWorkFile(f.file);
    return {};
  }
  // Out of the way of the working files the drawings' windows make.
  std::vector<RecoveredDrawing> kept;
  for (const LeftOverWorkFile& f : offered) {
    const std::string copy = KeepRecoveredCopy(f.file);
    if (!copy.empty()) kept.push_back({copy, f.drawingName});
  }
  return kept;
}

}  // namespace krvn

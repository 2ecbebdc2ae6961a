#include "files/work_file_recovery.h"

#include <algorithm>
#include <cstdio>

#include "core/folders.h"
#include "core/messages.h"
#include "core/path_parts.h"
#include "core/short_strings.h"
#include "database/address_space.h"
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

}  // namespace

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
  for (const auto& [time, file] : found)
    out.push_back({file, EndsWithIgnoringCase(file, ext) && UsableWorkFile(file)});
  return out;
}

std::string RecoveryFolder() {
  const std::string folder = GetPathFolderDef(PATH_RECOVERY, PathDefaultFolder(PATH_RECOVERY));
  ForceFolder(folder);
  return folder;
}

std::string KeepRecoveredCopy(const std::string& workFile) {
  const std::string folder = RecoveryFolder();
  const std::string base = FileTitleOf(workFile);
  for (int n = 1; n < 1000; ++n) {
    char num[16];
    std::snprintf(num, sizeof num, "%.2d", n);
    const std::string name = folder + base + msg_get(kMsgRecoveredName) + num + msg_get(kMsgRecoveredNameEnd) +
                             DwgExtension(true, false);
    if (platform::PathExists(name)) continue;
    if (platform::RenameFile(workFile, name) == 0) return name;
    // Another file system: copied whole, then the working file goes.
    if (CopyFileAtomic(workFile, name) == 0) {
      platform::DeleteFile(workFile);
      return name;
    }
    return "";
  }
  return "";
}

std::vector<std::string> OfferLeftOverWorkFiles() {
  std::vector<std::string> kept;
  int removed = 0;
  for (const LeftOverWorkFile& f : FindLeftOverWorkFiles()) {
    if (!f.usable) {
      if (platform::DeleteFile(f.file) == 0) ++removed;
      continue;
    }
    const std::string copy = KeepRecoveredCopy(f.file);
    if (!copy.empty()) kept.push_back(copy);
  }
  std::string text;
  if (!kept.empty()) {
    text = msg_get(kMsgRecoveredFound);
    for (const std::string& k : kept) text += "\n" + k;
  }
  if (removed > 0) text += (text.empty() ? "" : "\n\n") + msg_get(kMsgRecoveredRemoved) + std::to_string(removed);
  if (kept.empty()) {
    if (!text.empty()) platform::ShowMessageDialog(text, platform::kMtInformation, platform::kMbOK);
    return {};
  }
  text += "\n\n" + msg_get(kMsgRecoveredOpen);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) return {};
  return kept;
}

}  // namespace krvn

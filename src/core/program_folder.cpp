#include "core/program_folder.h"

#include "platform/paths.h"
#include "platform/program_folder_copy.h"

namespace krvn {

namespace {
std::string& Override() {
  static std::string folder;
  return folder;
}
std::string& DocumentsOverride() {
  static std::string folder;
  return folder;
}
std::string WithBackslash(const std::string& folder) {
  std::string f = platform::ToBackslashes(folder);
  if (!f.empty() && f.back() != '\\') f += '\\';
  return f;
}
}  // namespace

std::string ExeFolder() {
  if (!Override().empty()) return Override();
  static const std::string own = platform::ExecutableFolder();
  return own;
}

void SetProgramFolder(const std::string& folder) { Override() = WithBackslash(folder); }

bool SettleProgramFolder(std::string& error) {
  error.clear();
  if (!Override().empty()) return true;
  std::string exe = platform::ToNativePath(platform::ExecutableFolder());
  while (exe.size() > 1 && exe.back() == '/') exe.pop_back();
  std::string folder;
  if (!platform::ChooseProgramFolder(exe, folder, error)) return false;
  if (folder != exe) SetProgramFolder(platform::FromNativePath(folder));
  return true;
}

std::string UserDocumentsFolder() {
  if (!DocumentsOverride().empty()) return DocumentsOverride();
  return platform::DocumentsFolder();
}

void SetUserDocumentsFolder(const std::string& folder) { DocumentsOverride() = WithBackslash(folder); }

}  // namespace krvn

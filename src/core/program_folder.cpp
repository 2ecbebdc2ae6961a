#include "core/program_folder.h"

#include "platform/paths.h"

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

std::string UserDocumentsFolder() {
  if (!DocumentsOverride().empty()) return DocumentsOverride();
  return platform::DocumentsFolder();
}

void SetUserDocumentsFolder(const std::string& folder) { DocumentsOverride() = WithBackslash(folder); }

}  // namespace krvn

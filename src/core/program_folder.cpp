#include "core/program_folder.h"

#include "platform/paths.h"

namespace krvn {

namespace {
std::string& Override() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string ExeFolder() {
  if (!Override().empty()) return Override();
  static const std::string own = platform::ExecutableFolder();
  return own;
}

void SetProgramFolder(const std::string& folder) {
  std::string f = platform::ToBackslashes(folder);
  if (!f.empty() && f.back() != '\\') f += '\\';
  Override() = f;
}

}  // namespace krvn

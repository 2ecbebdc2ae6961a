// Placeholder until the folder table lands: the program folder plus the default sub-folder.
#include "core/folders.h"

#include "core/program_folder.h"

namespace krvn {

std::string GetPathFolder(int32_t n, bool) {
  if (n == 71) return ExeFolder() + "Support Files\\Messages and Labels\\";
  return ExeFolder();
}

}  // namespace krvn
